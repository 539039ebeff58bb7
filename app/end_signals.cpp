#include "app/end_signals.h"

#include <errno.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QSocketNotifier>
#include <memory>

#include "common/messages/end_request.h"
#include "common/ui/window_wait_reporter.h"

namespace {

int gPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const int saved = errno;
  RequestEnd();
  const char byte = 1;
  // Nothing else is safe in a signal handler: the main thread does the rest.
  [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void InstallEndSignals(std::function<void()> end) {
  if (gPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) return;
  auto *notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  struct State {
    std::function<void()> end;
    bool asked = false;
    bool running = false;
  };
  auto state = std::make_shared<State>();
  state->end = std::move(end);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, state] {
    char bytes[16];
    while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    // A signal that comes while End runs (it closes windows, which may run
    // event loops of their own) is covered by the End under way; every later
    // one runs it again.
    if (state->running || state->asked) return;
    state->asked = true;
    // Not inside a wait for a statement (the wait has cancelled it), but
    // once the statement has given way.
    AfterWindowWait(notifier, [state] {
      state->asked = false;
      state->running = true;
      state->end();
      state->running = false;
    });
  });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

void EndAsQuit() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible()) dialog->reject();
  for (QWidget *window : QApplication::topLevelWidgets())
    if (auto *main = qobject_cast<QMainWindow *>(window); main && main->isVisible()) main->close();
  // Every loop ends, also a modal one still running; none starts again.
  QCoreApplication::exit(0);
}
