#include "common/ui/window_wait_reporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "common/messages/end_request.h"

namespace {

int waitsUnderWay = 0;

// How often work put off by a wait looks again.
constexpr int kAfterWaitRetryMs = 20;

// How long a wait goes on before its window shows.
constexpr int kWaitWindowAfterMs = 1000;

// The window of a wait: what the program waits for, and "Avbryt".
class TdlgWait : public QWidget {
 public:
  explicit TdlgWait(const QString &what)
      : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("dlgWait"));
    setWindowTitle(what);
    if (QApplication::activeModalWidget()) setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(this);
    lText = new QLabel(what, this);
    lText->setMinimumWidth(260);
    layout->addWidget(lText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btAbort = new QPushButton(QStringLiteral("Avbryt"), this);
    buttons->addWidget(btAbort);
    layout->addLayout(buttons);
    QObject::connect(btAbort, &QPushButton::clicked, this, [this] {
      aborted = true;
      btAbort->setEnabled(false);
    });
  }
  QLabel *lText;
  QPushButton *btAbort;
  bool aborted = false;
};

}  // namespace

void WindowWaitReporter::WaitFor(const QString &what, const std::function<bool()> &finished,
                                     const std::function<void()> &cancel) {
  // Seen by the end's signal handler, which waits for the statement.
  ++waitsUnderWay;
  struct Ended {
    ~Ended() { --waitsUnderWay; }
  } ended;
  QElapsedTimer waited;
  waited.start();
  std::unique_ptr<TdlgWait> window;
  // A wait begun after the end was asked for is the end's own work: only
  // "Avbryt" cancels it.
  const bool endedBefore = EndRequested();
  bool cancelled = false;
  // Wakes the loop below to look at the statement again.
  QTimer tick;
  tick.start(10);
  while (!finished()) {
    if (!cancelled && ((!endedBefore && EndRequested()) || (window && window->aborted))) {
      cancelled = true;
      cancel();
    }
    if (!window && !cancelled && waited.elapsed() >= kWaitWindowAfterMs) {
      window = std::make_unique<TdlgWait>(what);
      window->show();
      window->raise();
      window->activateWindow();
    }
    // Every event, also the end's signal: what needs the register puts
    // itself off (AfterWindowWait; the event dispatcher of GLib, the
    // program's, does not leave socket notifiers out when asked to).
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool WindowWaitUnderWay() { return waitsUnderWay > 0; }

void AfterWindowWait(QObject *context, std::function<void()> work) {
  if (!WindowWaitUnderWay()) {
    work();
    return;
  }
  QTimer::singleShot(kAfterWaitRetryMs, context, [context, work = std::move(work)]() mutable {
    AfterWindowWait(context, std::move(work));
  });
}

void InstallWindowWaitReporter() {
  static WindowWaitReporter reporter;
  SetWaitReporter(&reporter);
}
