#include "database/sqlite_file.h"

#include <sqlite3.h>

#include <cstring>

bool SQLiteHandleHasHeader(sqlite3 *db) {
  if (!db) return false;
  sqlite3_file *file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  char header[16] = {};
  // A file shorter than the header reads as a short read (the rest zeros).
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return false;
  return std::memcmp(header, "SQLite format 3\0", sizeof header) == 0;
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
