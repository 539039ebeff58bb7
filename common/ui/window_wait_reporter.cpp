#include "common/ui/window_wait_reporter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <vector>

#include "common/messages/end_request.h"

namespace {

// How often work put off by a wait looks again.
constexpr int kAfterWaitRetryMs = 20;

// How long a wait goes on before its window shows.
constexpr int kWaitWindowAfterMs = 1000;

// The window of a wait: what the program waits for, and "Avbryt". Within
// the window of an outer wait (Parent) it is a window of that one's, so
// that neither keeps the other from answering.
class TdlgWait : public QWidget {
 public:
  TdlgWait(const QString &what, QWidget *parent)
      : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("dlgWait"));
    setWindowTitle(what);
    // Over the modal window open (the editor that saves): modal itself, or
    // the modal window would keep "Avbryt" from answering.
    if (!parent && QApplication::activeModalWidget()) setWindowModality(Qt::ApplicationModal);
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

// One wait under way; waits begun by an event handled during another
// nest, the innermost last.
struct WaitFrame {
  const std::function<bool()> &finished;
  const std::function<void()> &cancel;
  QString what;
  QElapsedTimer waited;
  // A wait begun after the end was asked for is the end's own work: only
  // "Avbryt" cancels it.
  bool endedBefore = false;
  bool cancelled = false;
  std::unique_ptr<TdlgWait> window;
};

std::vector<WaitFrame *> &Frames() {
  static std::vector<WaitFrame *> frames;
  return frames;
}

bool IsWaitWindow(const QWidget *widget) {
  for (const QWidget *at = widget; at; at = at->parentWidget())
    if (at->objectName() == QLatin1String("dlgWait") && dynamic_cast<const TdlgWait *>(at)) return true;
  return false;
}

// The widget of a top-level window of the platform's, if any.
QWidget *WidgetOf(const QWindow *window) {
  for (QWidget *widget : QApplication::topLevelWidgets())
    if (widget->windowHandle() == window) return widget;
  return nullptr;
}

bool IsPress(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Shortcut:
      return true;
    default:
      return false;
  }
}

bool IsInput(QEvent::Type type) {
  if (IsPress(type)) return true;
  switch (type) {
    case QEvent::MouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// Installed on the application for the time of the outermost wait: input
// to any window but a wait's own or an open menu is set aside (a beep for
// a press), and a window's close request with it; painting, moving and
// resizing go on. The main window's close request is taken up again once
// the wait has ended, so that the end of the program saves what it saves
// outside the wait.
class InputAside : public QObject {
 public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
      // The platform's close request (the close button, Alt+F4) comes to
      // the window first; a widget closed by the program itself goes on.
      auto *window = qobject_cast<QWindow *>(watched);
      if (!window) return false;
      QWidget *widget = WidgetOf(window);
      if (!widget || IsWaitWindow(widget)) return false;
      event->ignore();
      if (qobject_cast<QMainWindow *>(widget) && !closePutOff_.contains(widget)) {
        closePutOff_.append(widget);
        QPointer<QWidget> target(widget);
        AfterWindowWait(widget, [this, target] {
          closePutOff_.removeAll(target.data());
          if (target) target->close();
        });
      } else {
        QApplication::beep();
      }
      return true;
    }
    if (!IsInput(type)) return false;
    // A menu open answers (Escape closes it); the command chosen in it is
    // put off or refused where commands are run.
    if (qobject_cast<QMenu *>(QApplication::activePopupWidget())) return false;
    const QWidget *target = nullptr;
    if (auto *window = qobject_cast<QWindow *>(watched)) {
      target = WidgetOf(window);
    } else if (watched->isWidgetType()) {
      // Sent by the program itself (a click it makes): not the user's.
      if (!event->spontaneous() && type != QEvent::Shortcut) return false;
      target = static_cast<QWidget *>(watched);
    } else if (type != QEvent::Shortcut) {
      return false;
    }
    if (target && IsWaitWindow(target)) return false;
    if (IsPress(type) && !(type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->isAutoRepeat()))
      QApplication::beep();
    event->accept();
    return true;
  }

 private:
  QList<QWidget *> closePutOff_;
};

InputAside &TheInputAside() {
  static InputAside *filter = new InputAside;
  return *filter;
}

// What a wait does each time round the loop of the innermost one: cancels
// when asked, shows its window after a second, and lets its Finished look
// after the statement (a cancel's grace).
bool LookAfter(WaitFrame &frame, QWidget *parent) {
  if (!frame.cancelled && ((!frame.endedBefore && EndRequested()) || (frame.window && frame.window->aborted))) {
    frame.cancelled = true;
    frame.cancel();
  }
  if (!frame.window && !frame.cancelled && frame.waited.elapsed() >= kWaitWindowAfterMs) {
    frame.window = std::make_unique<TdlgWait>(frame.what, parent);
    frame.window->show();
    frame.window->raise();
    frame.window->activateWindow();
  }
  return frame.finished();
}

}  // namespace

void WindowWaitReporter::WaitFor(const QString &what, const std::function<bool()> &finished,
                                     const std::function<void()> &cancel) {
  WaitFrame frame{finished, cancel, what, {}, EndRequested(), false, nullptr};
  frame.waited.start();
  std::vector<WaitFrame *> &frames = Frames();
  // Seen by the end's signal handler, which waits for the statement, and by
  // what puts itself off (AfterWindowWait).
  if (frames.empty()) qApp->installEventFilter(&TheInputAside());
  frames.push_back(&frame);
  struct Ended {
    std::vector<WaitFrame *> &frames;
    ~Ended() {
      frames.pop_back();
      if (frames.empty()) qApp->removeEventFilter(&TheInputAside());
    }
  } ended{frames};
  // Wakes the loop below to look at the statement again.
  QTimer tick;
  tick.start(10);
  for (;;) {
    // The outer waits first: their windows come before this one's, which
    // is then a window of theirs; their "Avbryt" answers now.
    QWidget *parent = nullptr;
    bool done = false;
    for (WaitFrame *at : frames) {
      done = LookAfter(*at, parent);
      if (at->window) parent = at->window.get();
    }
    if (done) break;
    // Every event but input to the other windows, also the end's signal:
    // what needs the register puts itself off (AfterWindowWait; the event
    // dispatcher of GLib, the program's, does not leave socket notifiers
    // out when asked to).
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool WindowWaitUnderWay() { return !Frames().empty(); }

bool WindowWaitReporter::UnderWay() const { return WindowWaitUnderWay(); }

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
