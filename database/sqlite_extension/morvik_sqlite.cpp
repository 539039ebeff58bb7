// The loadable SQLite extension "morvik-sqlite": registers on the loading
// connection the collation SWEDISH and the SQL functions that the program
// registers on its own connections (database/sqlite_functions.cpp, built
// into this library from the same source), so that a standard program such
// as the sqlite3 shell can check, repair and edit a register whose sort
// indexes use that collation:
//
//   sqlite3 Morvik.sqlite -cmd '.load /usr/lib/morvik/morvik-sqlite' 'PRAGMA integrity_check'
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "database/sqlite_functions.h"

// SQLite derives the entry point's name from the file name "morvik-sqlite".
extern "C" __attribute__((visibility("default"))) int sqlite3_morviksqlite_init(
    sqlite3 *db, char **errorMessage, const sqlite3_api_routines *api) {
  SQLITE_EXTENSION_INIT2(api);
  if (RegisterUnicodeFunctions(db)) return SQLITE_OK;
  if (errorMessage)
    *errorMessage = sqlite3_mprintf("morvik-sqlite: the collation SWEDISH and the functions could not be registered");
  return SQLITE_ERROR;
}
