#include "app/end_signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QSocketNotifier>

namespace {

int gPipe[2] = {-1, -1};

void OnEndSignal(int signal) {
  const char byte = char(signal);
  // Nothing else is safe in a signal handler: the main thread does the rest.
  [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
}

}  // namespace

void InstallEndSignals(std::function<void()> end) {
  if (gPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) return;
  auto *notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, end = std::move(end)] {
    char bytes[16];
    while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
    }
    notifier->setEnabled(false);  // one end is enough
    end();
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
