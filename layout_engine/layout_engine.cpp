/*
 * Holds the one LayoutEngine, built on the first Engine() call, and counts message pumps even when
 * no events are processed.
 */
#include "layout_engine/layout_engine.h"

#include <QCoreApplication>
#include <QThread>

void LayoutEngine::pumpMessages() {
  ++PumpCount;
  if (PumpEnabled && QCoreApplication::instance()) QCoreApplication::processEvents();
}

void LayoutEngine::resetForTests() { *this = LayoutEngine(); }

LayoutEngine &Engine() {
  Q_ASSERT(!QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread());
  static LayoutEngine engine;
  return engine;
}
