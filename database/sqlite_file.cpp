#include "database/sqlite_file.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// The first size bytes of the handle's main file, read through the handle's
// own file; false when the file is shorter or cannot be read.
bool ReadHeader(sqlite3 *db, char *header, int size) {
  if (!db) return false;
  sqlite3_file *file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  return file->pMethods->xRead(file, header, size, 0) == SQLITE_OK;
}

}  // namespace

bool SQLiteHandleHasHeader(sqlite3 *db) {
  char header[16] = {};
  return ReadHeader(db, header, sizeof header) && std::memcmp(header, "SQLite format 3\0", sizeof header) == 0;
}

bool SQLiteHandleInWalMode(sqlite3 *db) {
  char header[20] = {};
  return ReadHeader(db, header, sizeof header) && std::memcmp(header, "SQLite format 3\0", 16) == 0 &&
         header[18] == 2 && header[19] == 2;
}

bool SQLiteFileHasHeader(const QString &filePath) {
  if (filePath.isEmpty()) return false;
  sqlite3 *db = nullptr;
  const bool opened =
      sqlite3_open_v2(filePath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  const bool header = opened && SQLiteHandleHasHeader(db);
  sqlite3_close(db);
  return header;
}
