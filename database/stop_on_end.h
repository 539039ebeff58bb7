// Long statements that give way to the end of the program (a logout, a
// shutdown: end_request.h): while a StopOnEnd lives, a statement of its
// SQLite connection ends with the engine's "interrupted" error once the end
// is asked for, one under way within moments. The engine looks at the end
// between the steps of its program; the integrity check's first pass over
// the file's pages takes none and runs to its end. The work that holds it
// checks EndRequested() between its statements and stops, rolling back what
// it had begun. Other engines' statements run to their end.
#pragma once

class DbConnection;
struct sqlite3;

class StopOnEnd {
 public:
  explicit StopOnEnd(DbConnection &connection);
  ~StopOnEnd();
  StopOnEnd(const StopOnEnd &) = delete;
  StopOnEnd &operator=(const StopOnEnd &) = delete;

 private:
  sqlite3 *sqlite_ = nullptr;
};
