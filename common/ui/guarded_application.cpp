/*
 * Hands events on to Qt and shows an escaped exception in a message box, reporting that event as
 * not handled.
 */
#include "common/ui/guarded_application.h"

#include "common/messages/ui_guard.h"
#include "platform/c_numbers.h"

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {
  platform::UseCNumbers();
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowExceptionBox(std::current_exception());
  }
  return false;
}
