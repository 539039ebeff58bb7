// Long statements that give way to the end of the program (a logout, a
// shutdown: end_request.h): while a StopOnEnd lives, a statement of its
// connection is broken off within moments once the end is asked for, one
// under way as well as one begun afterwards. On SQLite the engine looks at
// the end between the steps of its program and ends the statement with its
// "interrupted" error (the integrity check's first pass over the file's
// pages takes no steps and runs to its end); on PostgreSQL a thread of its
// own sends the server a cancel, again and again while the end stands, and
// the statement fails with "canceling statement due to user request". The
// work that holds it checks EndRequested() between its statements and
// stops, rolling back what it had begun: end the StopOnEnd before that
// rollback, which a cancel must not reach. Other engines' statements run to
// their end.
#pragma once

#include <atomic>
#include <memory>

class DbConnection;
class PgCancelWhile;
struct sqlite3;

class StopOnEnd {
 public:
  explicit StopOnEnd(DbConnection &connection);
  // The same, also once *stop is true (work given up by its owner: a count
  // of a search that a new search replaced). Stop must outlive this.
  StopOnEnd(DbConnection &connection, const std::atomic<bool> *stop);
  ~StopOnEnd();
  StopOnEnd(const StopOnEnd &) = delete;
  StopOnEnd &operator=(const StopOnEnd &) = delete;

 private:
  sqlite3 *sqlite_ = nullptr;
  const std::atomic<bool> *stop_ = nullptr;
  std::unique_ptr<PgCancelWhile> server_;
};
