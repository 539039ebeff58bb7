// The relay of pg_relay.h as a program, for tests/stress/run.sh and the
// journeys:
//
//   pg_relay --port-file FILE [--upstream SOCKET] [--mode pass|random]
//            [--per-million N] [--seed S] [--seconds MAX] [--state-file STATE]
//
// Listens on a free loopback port, writes its number into FILE, and relays
// until SIGTERM or SIGINT, or MAX seconds (default 1800) have passed. At its
// end it prints how many connections it broke ("breaks N, after COMMIT M").
// Without --upstream it relays to the server of tests/pg/with-pg.sh.
//
// While it runs, SIGUSR1 breaks the connection that passes the next COMMIT
// right after the server answered it (then everything passes again),
// SIGUSR2 stops passing anything, and SIGHUP passes everything again. With
// --state-file the relay writes, whenever they change, its mode and counts
// into STATE as one line ("mode=stall breaks=1 after-commit=1": the mode,
// one of pass, random, before-commit, after-commit, stall, refuse; the
// connections broken, and how many of them after a COMMIT passed), so that
// the one who sent a signal can wait until the relay acts on it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/pg_relay.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t modeAsked = 0;  // 1 break after COMMIT, 2 stall, 3 pass

void AskStop(int) { stopAsked = 1; }
void AskMode(int signal) { modeAsked = signal == SIGUSR1 ? 1 : signal == SIGUSR2 ? 2 : 3; }

const char *ModeName(PgRelay::Mode mode) {
  switch (mode) {
    case PgRelay::Mode::Pass: return "pass";
    case PgRelay::Mode::BreakBeforeCommit: return "before-commit";
    case PgRelay::Mode::BreakAfterCommit: return "after-commit";
    case PgRelay::Mode::BreakWhileCommitting: return "while-commit";
    case PgRelay::Mode::Stall: return "stall";
    case PgRelay::Mode::Refuse: return "refuse";
    case PgRelay::Mode::BreakAtRandom: return "random";
    case PgRelay::Mode::BreakAtStatement: return "at-statement";
    case PgRelay::Mode::HoldAnswer: return "hold-answer";
    case PgRelay::Mode::HoldNew: return "hold-new";
    case PgRelay::Mode::StallAtCommit: return "stall-at-commit";
    case PgRelay::Mode::HoldCommitAnswer: return "hold-commit-answer";
  }
  return "?";
}

// Writes Text into Path whole (a reader never sees half of it).
bool WriteWhole(const std::string &path, const std::string &text) {
  const std::string temporary = path + ".new";
  FILE *file = std::fopen(temporary.c_str(), "w");
  if (!file) return false;
  const bool written = std::fputs(text.c_str(), file) >= 0;
  const bool closed = std::fclose(file) == 0;
  return written && closed && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string portFile, stateFile, upstream = PgRelay::TestServerSocket(), mode = "pass";
  int perMillion = 2000;
  unsigned seed = 1;
  int seconds = 1800;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char *value = argv[i + 1];
    if (option == "--port-file") portFile = value;
    else if (option == "--upstream") upstream = value;
    else if (option == "--mode") mode = value;
    else if (option == "--per-million") perMillion = std::atoi(value);
    else if (option == "--seed") seed = unsigned(std::strtoul(value, nullptr, 10));
    else if (option == "--seconds") seconds = std::atoi(value);
    else if (option == "--state-file") stateFile = value;
    else {
      std::fprintf(stderr, "pg_relay: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (portFile.empty() || upstream.empty() || (mode != "pass" && mode != "random")) {
    std::fprintf(stderr, "usage: pg_relay --port-file FILE [--upstream SOCKET] [--mode pass|random] "
                         "[--per-million N] [--seed S] [--seconds MAX] [--state-file STATE]\n");
    return 2;
  }
  std::signal(SIGTERM, AskStop);
  std::signal(SIGINT, AskStop);
  std::signal(SIGUSR1, AskMode);
  std::signal(SIGUSR2, AskMode);
  std::signal(SIGHUP, AskMode);
  PgRelay relay(upstream);
  relay.setRandomBreaks(perMillion, seed);
  if (!relay.start()) {
    std::fprintf(stderr, "pg_relay: no loopback port\n");
    return 1;
  }
  relay.setMode(mode == "random" ? PgRelay::Mode::BreakAtRandom : PgRelay::Mode::Pass);
  if (!WriteWhole(portFile, std::to_string(relay.port()) + "\n")) {
    std::fprintf(stderr, "pg_relay: cannot write %s\n", portFile.c_str());
    return 1;
  }
  std::string stateWritten;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!stopAsked && std::chrono::steady_clock::now() < end) {
    if (const int asked = modeAsked) {
      modeAsked = 0;
      relay.setMode(asked == 1 ? PgRelay::Mode::BreakAfterCommit
                    : asked == 2 ? PgRelay::Mode::Stall
                                 : PgRelay::Mode::Pass);
    }
    if (!stateFile.empty()) {
      const std::string state = std::string("mode=") + ModeName(relay.mode()) + " breaks=" +
                                std::to_string(relay.breaks()) + " after-commit=" +
                                std::to_string(relay.breaksAfterCommit()) + "\n";
      if (state != stateWritten) {
        if (!WriteWhole(stateFile, state)) {
          std::fprintf(stderr, "pg_relay: cannot write %s\n", stateFile.c_str());
          relay.stop();
          return 1;
        }
        stateWritten = state;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  relay.stop();
  std::printf("breaks %d, after COMMIT %d\n", relay.breaks(), relay.breaksAfterCommit());
  return 0;
}
