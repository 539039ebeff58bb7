// bench/sqlite-client: the SQLite yardstick of make bench. Runs the SQL
// statements of standard input on a register through the SQLite C API, with
// the program's collation SWEDISH and its functions registered (the sqlite3
// shell knows neither, so it cannot use the register's sort indexes), and
// reads every column of every row as text, as a command-line client does to
// print them. Stops at the first statement that fails. Prints the seconds
// the statements took (from the first statement's start to the last one's
// end: the process's start and the opening are not counted, as psql's
// timing counts neither) and the bytes of text read.
//
//   sqlite-client FILE < statements.sql
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "database/sqlite_functions.h"

int main(int argc, char *argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sqlite-client FILE < statements.sql\n");
    return 2;
  }
  sqlite3 *db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK || !RegisterUnicodeFunctions(db)) {
    std::fprintf(stderr, "sqlite-client: %s\n", db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return 1;
  }
  const std::string script((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  // The collation's first use loads its locale: done before the clock
  // starts, as the program has done it long before.
  sqlite3_exec(db, "SELECT 'a' < 'b' COLLATE SWEDISH", nullptr, nullptr, nullptr);
  const char *next = script.c_str();
  const auto start = std::chrono::steady_clock::now();
  unsigned long long characters = 0;
  int result = 0;
  while (*next && result == 0) {
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, next, -1, &statement, &tail) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite-client: %s\n", sqlite3_errmsg(db));
      result = 1;
      break;
    }
    next = tail;
    if (!statement) continue;  // blank or a comment
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
      for (int column = 0; column < sqlite3_column_count(statement); ++column)
        if (sqlite3_column_text(statement, column))
          characters += static_cast<unsigned long long>(sqlite3_column_bytes(statement, column));
    if (step != SQLITE_DONE) {
      std::fprintf(stderr, "sqlite-client: %s\n", sqlite3_errmsg(db));
      result = 1;
    }
    sqlite3_finalize(statement);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  sqlite3_close(db);
  // The bytes read too, so that no reading is left out as unused.
  std::printf("%.3f\t%llu\n", took.count(), characters);
  return result;
}
