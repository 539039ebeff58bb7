// Simulating a full disk: files may not grow beyond a limit while work runs.
#pragma once

#include <sys/resource.h>

#include <csignal>

// Runs work while files may not grow beyond limit bytes (writes past it fail
// instead of raising SIGXFSZ); returns work's result, false when the limit
// cannot be read.
template <typename Work>
bool WithFileSizeLimit(rlim_t limit, Work work) {
  rlimit saved{};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &limited);
  const bool result = work();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  return result;
}
