/*
 * Keeps one QElapsedTimer per thread, so a thread measures only from its own start.
 */
#include "common/text/tick_timer.h"

#include <QElapsedTimer>

namespace {
thread_local QElapsedTimer tickTimer;
}

void StartTickTimer() { tickTimer.start(); }

quint32 TickTimerElapsed() {
  if (!tickTimer.isValid()) return 0;
  return static_cast<quint32>(tickTimer.elapsed());
}
