// What the program reads of an SQLite file itself goes through SQLite. On
// POSIX, closing any handle on a file drops every lock the process holds on
// it, so a plain open and close of the register while a connection to it is
// open would let another process take the register for unused: it would
// empty and delete the WAL file under the open connection. SQLite keeps its
// own handles on a file open while any connection of the process holds a
// lock on it.
#pragma once

#include <QString>

struct sqlite3;

// True when the main database file of the open handle begins with the
// SQLite header "SQLite format 3" and a zero byte (read through the handle's
// own file, never through a second one).
bool SQLiteHandleHasHeader(sqlite3 *db);

// True when the header of the open handle's main file marks it as kept in
// WAL mode (its read and write versions both 2), read the same way.
bool SQLiteHandleInWalMode(sqlite3 *db);

// The same for a file that may or may not be open elsewhere in the process:
// opened read-only through SQLite, its header read, closed again.
bool SQLiteFileHasHeader(const QString &filePath);
