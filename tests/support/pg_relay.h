// A relay between the program and the tests' PostgreSQL server, for tests
// of what the program does when the network fails it: it listens on a
// loopback TCP port, passes every connection on to the server's Unix
// socket, reads the protocol's messages as they pass, and on demand breaks
// connections at chosen moments or stops passing anything.
//
// Modes:
//   Pass               everything passes.
//   BreakBeforeCommit  the next COMMIT a client sends is not passed; its
//                      connection is closed on both sides (the server rolls
//                      back). Then Pass again.
//   BreakAfterCommit   the next COMMIT is passed, the server's answer is
//                      awaited and not passed on, and the connection is
//                      closed on both sides (the server has committed; the
//                      client never hears it). Then Pass again.
//   BreakWhileCommitting  the next COMMIT is passed and the connection is
//                      closed on both sides at once, before the server
//                      answers: the server may still be committing (a
//                      deferred trigger at work). Then Pass again.
//   Stall              nothing passes, in either direction, on any
//                      connection, old or new; connections stay open.
//   Refuse             new connections are closed at once; old ones pass.
//   BreakAtRandom      each message a client sends breaks its connection
//                      with a small chance: before it passes, or for a
//                      COMMIT also after the server answered it.
//   BreakAtStatement   the next statement a client sends (a simple query or
//                      one it prepares) whose text holds the words of
//                      breakAtStatement() is not passed; its connection is
//                      closed on both sides. Then the mode after a break.
//   HoldAnswer         the next statement a client sends whose text holds
//                      the words of holdAnswerTo() passes, and the server's
//                      answer to it is held, whole (answerHeld()), until
//                      passHeldAnswer(); everything else passes.
//   HoldNew            connections made from now on are taken and held:
//                      nothing passes on them until the mode changes; old
//                      ones pass (a cancel request that is slow to arrive).
//   StallAtCommit      the next COMMIT a client sends is kept in the relay,
//                      and from then on nothing passes (Stall), as if the
//                      network stopped under the COMMIT; once the mode
//                      changes, the COMMIT passes on.
//   HoldCommitAnswer   the next COMMIT passes and the server commits, but
//                      nothing the server sends on that connection reaches
//                      the client any more; the connection stays open until
//                      the client ends it. Then Pass for the others.
//
// The relay runs on a thread of its own from start() until it is destroyed
// (or stop()), and closes every connection then.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class PgRelay {
 public:
  enum class Mode {
    Pass, BreakBeforeCommit, BreakAfterCommit, BreakWhileCommitting, Stall, Refuse, BreakAtRandom,
    BreakAtStatement, HoldAnswer, HoldNew, StallAtCommit, HoldCommitAnswer
  };

  // Upstream: the path of the server's socket (".../.s.PGSQL.<port>").
  explicit PgRelay(std::string upstream);
  ~PgRelay();
  PgRelay(const PgRelay &) = delete;
  PgRelay &operator=(const PgRelay &) = delete;

  // Listens on 127.0.0.1 (Port 0: a free port) and starts passing; false
  // when the port cannot be had.
  bool start(int port = 0);
  void stop();
  int port() const { return port_; }

  void setMode(Mode mode) { mode_.store(mode); }
  Mode mode() const { return mode_.load(); }
  // The mode BreakBeforeCommit, BreakAfterCommit, BreakWhileCommitting and
  // BreakAtStatement leave after their break (Pass unless set; Refuse: the
  // client cannot connect again).
  void setModeAfterBreak(Mode mode) { afterBreak_.store(mode); }
  // BreakAtStatement with the words (compared without regard to case) that
  // the statement to break at holds.
  void breakAtStatement(const std::string &words);
  // HoldAnswer with the words (compared without regard to case) that the
  // statement whose answer is held holds.
  void holdAnswerTo(const std::string &words);
  // True once the server's whole answer to that statement (up to its
  // ReadyForQuery) is held.
  bool answerHeld() const { return answerHeld_.load(); }
  // Passes the held answer on to the client (then Pass).
  void passHeldAnswer();
  // Breaks every connection now, in any mode (then Pass).
  void breakAll() { breakAll_.store(true); }
  // BreakAtRandom's chance per message, in parts per million, and the seed
  // of its random numbers.
  void setRandomBreaks(int perMillion, unsigned seed);

  // Connections broken so far, and how many of them after a COMMIT passed.
  int breaks() const { return breaks_.load(); }
  int breaksAfterCommit() const { return breaksAfterCommit_.load(); }

  // The upstream socket of the server tests/pg/with-pg.sh started, read
  // from MORVIK_TEST_PG; empty when it is not running.
  static std::string TestServerSocket();

  struct State;

 private:
  void run();

  std::string upstream_;
  int listener_ = -1;
  int port_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::atomic<Mode> mode_{Mode::Pass};
  std::atomic<int> breaks_{0};
  std::atomic<int> breaksAfterCommit_{0};
  std::atomic<Mode> afterBreak_{Mode::Pass};
  std::atomic<bool> breakAll_{false};
  std::atomic<bool> answerHeld_{false};
  std::atomic<bool> passHeld_{false};
  std::atomic<bool> stopping_{false};
  std::unique_ptr<State> state_;
  std::thread thread_;
};
