// The relay of pg_relay.h as a program, for tests/stress/run.sh:
//
//   pg_relay --port-file FILE [--upstream SOCKET] [--mode pass|random]
//            [--per-million N] [--seed S] [--seconds MAX]
//
// Listens on a free loopback port, writes its number into FILE, and relays
// until SIGTERM or SIGINT, or MAX seconds (default 1800) have passed. At its
// end it prints how many connections it broke ("breaks N, after COMMIT M").
// Without --upstream it relays to the server of tests/pg/with-pg.sh.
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

void AskStop(int) { stopAsked = 1; }

}  // namespace

int main(int argc, char **argv) {
  std::string portFile, upstream = PgRelay::TestServerSocket(), mode = "pass";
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
    else {
      std::fprintf(stderr, "pg_relay: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (portFile.empty() || upstream.empty() || (mode != "pass" && mode != "random")) {
    std::fprintf(stderr, "usage: pg_relay --port-file FILE [--upstream SOCKET] [--mode pass|random] "
                         "[--per-million N] [--seed S] [--seconds MAX]\n");
    return 2;
  }
  std::signal(SIGTERM, AskStop);
  std::signal(SIGINT, AskStop);
  PgRelay relay(upstream);
  relay.setRandomBreaks(perMillion, seed);
  if (!relay.start()) {
    std::fprintf(stderr, "pg_relay: no loopback port\n");
    return 1;
  }
  relay.setMode(mode == "random" ? PgRelay::Mode::BreakAtRandom : PgRelay::Mode::Pass);
  const std::string temporary = portFile + ".new";
  FILE *file = std::fopen(temporary.c_str(), "w");
  if (!file || std::fprintf(file, "%d\n", relay.port()) < 0 || std::fclose(file) != 0 ||
      std::rename(temporary.c_str(), portFile.c_str()) != 0) {
    std::fprintf(stderr, "pg_relay: cannot write %s\n", portFile.c_str());
    return 1;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!stopAsked && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  relay.stop();
  std::printf("breaks %d, after COMMIT %d\n", relay.breaks(), relay.breaksAfterCommit());
  return 0;
}
