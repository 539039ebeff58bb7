// While a LogSession lives, the lines WriteLogFile writes go through log
// files opened once: the file a name goes to is chosen (and looked up
// without regard to case) at its first line and stays open until the
// outermost session ends. A print job holds one, so its lines cost no
// folder listing each, and a line for a log that is not there costs a
// look-up of the name only: it is not even formatted.
#pragma once

class LogSession {
 public:
  LogSession();
  ~LogSession();
  LogSession(const LogSession &) = delete;
  LogSession &operator=(const LogSession &) = delete;
};
