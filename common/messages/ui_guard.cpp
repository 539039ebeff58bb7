/*
 * Runs a body under a catch-all and turns what it throws into one box, with stderr as the fallback
 * when the box itself throws.
 */
#include "common/messages/ui_guard.h"

#include "common/messages/message_boxes.h"
#include "common/messages/wait_reporter.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"

#include <cstdio>

namespace {

// Counts nested bodies: a slot run from another body's dialog makes it 2, and its end leaves 1,
// not none.
int guardedBodies = 0;

QString ExceptionMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppError &e) {
    const QString shown = e.userMessage();
    // The technical text, when the box says it in other words, to the log.
    if (shown != e.message()) WriteLogFile(e.message(), true, QStringLiteral("log.txt"));
    return shown;
  } catch (const std::exception &e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  return LangText(QStringLiteral("An unknown error occurred."),
                  QStringLiteral("Ett okänt fel inträffade."));
}

}  // namespace

void ShowExceptionBox(std::exception_ptr error) {
  if (!error) return;
  try {
    // Built outside the inner try so that the text is still at hand for stderr if the box throws.
    const QString message = ExceptionMessage(error);
    try {
      MsgBoxEx(message, QString(), MB_ICONERROR | MB_OK, 0);
    } catch (...) {
      std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
  } catch (...) {
    // Out of memory while building the message: nothing more can be shown.
  }
}

bool GuardUiCall(const std::function<void()> &body) {
  if (Waiting().UnderWay()) return false;
  // The destructor takes the count back on each way out; declared before the try, it also covers
  // the error box.
  struct UnderWay {
    UnderWay() { ++guardedBodies; }
    ~UnderWay() { --guardedBodies; }
  } underWay;
  try {
    body();
    return true;
  } catch (...) {
    ShowExceptionBox(std::current_exception());
  }
  return false;
}

bool GuardedBodyUnderWay() { return guardedBodies > 0; }
