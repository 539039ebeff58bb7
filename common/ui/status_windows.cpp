/*
 * Keeps a user informed while work occupies the main thread, through three windows driven by free
 * functions. Each window hangs on a QPointer in static state that outlives it, so a show routine
 * creates the window when the pointer is null and a close routine just deletes it. Cancel stops
 * nothing by itself: it sets a flag that the working code has to poll, and a click is only noticed
 * while events are processed. The status windows repaint at once, whereas a progress step switches
 * painting of its parts off, changes them and lets a 100 ms throttle switch it on again.
 */
#include "common/ui/status_windows.h"

#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/messages/ui_guard.h"
#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Caption, cancel text and flag sit outside the window, so they can be set before it exists and
// the flag can still be read after it has closed.
struct DispStatusState {
  QPointer<TdlgDispStatus> window;
  QString caption;
  QString cancelText = QStringLiteral("Avbryt");
  bool aborted = false;
};

struct ProgressState {
  QPointer<TdlgProgress> window;
  // When the window was last let paint, and the timer that lets it paint
  // again (a child of the window).
  QElapsedTimer painted;
  QPointer<QTimer> paintTimer;
  // Counts as stepped, without a bound; only the value handed to the bar is limited.
  int counter = 0;
  int max = 0;
  QDateTime started;
  QString baseCaption;
  QString cancelText = QStringLiteral("Avbryt");
  bool aborted = false;
};

struct ImStatusState {
  QPointer<TdlgImStatus> window;
  QString versionText;
};

// Built on first use and kept until the process ends. The QPointer inside turns null however the
// window is destroyed, so callers test it instead of tracking the window's life.
DispStatusState &dispStatus() {
  static DispStatusState state;
  return state;
}

ProgressState &progress() {
  static ProgressState state;
  return state;
}

ImStatusState &imStatus() {
  static ImStatusState state;
  return state;
}

constexpr int kDispStatusWidth = 392;
constexpr int kDispStatusHeight = 67;
constexpr int kDispStatusAbortableHeight = 100;
constexpr int kProgressWidth = 392;
constexpr int kProgressHeight = 51;
constexpr int kProgressAbortableHeight = 87;
constexpr int kButtonWidth = 75;
constexpr int kButtonRightGap = 9;

void CentreOnScreen(QWidget *window) {
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // The window needs its final size before this. On a 1920 by 1040 area the centre is (959, 519),
  // so a 392 by 67 window goes to (763, 486).
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

// A small label in the system's grey-text colour.
void MakeSmallGrey(QLabel *label) {
  QFont small = label->font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  label->setFont(small);
  QPalette grey = label->palette();
  grey.setColor(QPalette::WindowText, grey.color(QPalette::Disabled, QPalette::WindowText));
  label->setPalette(grey);
}

// Shows the window and paints it now: the main thread is busy and the event
// loop does not run meanwhile.
void ShowAndPaint(QWidget *window) {
  // Only a window that was hidden needs a round of events, so that the platform can put it on the
  // screen before the repaint. User input stays queued meanwhile, so no click is handled in the
  // middle of a show routine.
  const bool wasVisible = window->isVisible();
  window->show();
  if (!wasVisible) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  window->repaint();
}

}  // namespace

// --- Status window ----------------------------------------------------------

TdlgDispStatus::TdlgDispStatus()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("dlgDispStatus"));
  // Paired with the call in the destructor, so the note is withdrawn whichever way the window
  // goes.
  NoteLongWorkWindow(true);
  // The close box destroys the window rather than hiding it. The QPointer then reads null and the
  // next text creates a new window; the cancel flag is not touched by this.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kDispStatusWidth, kDispStatusHeight);

  pStatus = new QFrame(this);
  pStatus->setObjectName(QStringLiteral("pStatus"));
  // As tall as the window with Cancel: the 67 pixel window cuts off the lower part, and growing to
  // 100 uncovers it without a new layout.
  pStatus->setGeometry(0, 0, kDispStatusWidth, kDispStatusAbortableHeight);

  lStat = new QLabel(pStatus);
  lStat->setObjectName(QStringLiteral("lStat"));
  lStat->setGeometry(6, 5, 380, 60);
  lStat->setAlignment(Qt::AlignCenter);
  lStat->setWordWrap(true);
  lStat->setTextFormat(Qt::PlainText);

  pbStat2 = new QProgressBar(pStatus);
  pbStat2->setObjectName(QStringLiteral("pbStat2"));
  // Lies over the middle of the text label and, created after it, is drawn on top.
  pbStat2->setGeometry(12, 24, 369, 21);
  pbStat2->setRange(0, 100);
  pbStat2->setTextVisible(false);
  pbStat2->hide();

  Bevel1 = new QFrame(pStatus);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::HLine);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(0, 60, kDispStatusWidth, 3);
  Bevel1->hide();

  btAbort = new QPushButton(pStatus);
  btAbort->setObjectName(QStringLiteral("btAbort"));
  btAbort->setGeometry(308, 70, kButtonWidth, 25);
  btAbort->hide();
  connect(btAbort, &QPushButton::clicked, this, [this] { GuardUi([this] { btAbortClick(); }); });
  CentreOnScreen(this);
}

// The button is greyed and painted first, so that the click shows even if the work goes on for a
// while. The flag is set before events run, so whatever they start already sees it. No member is
// used after that call, since an event may delete the window.
void TdlgDispStatus::btAbortClick() {
  btAbort->setEnabled(false);
  repaint();
  dispStatus().aborted = true;
  QCoreApplication::processEvents();
}

namespace {

TdlgDispStatus *PrepareDispStatus(bool stayOnTop) {
  DispStatusState &state = dispStatus();
  if (!state.window) state.window = new TdlgDispStatus;
  TdlgDispStatus *window = state.window;
  // Qt hides a visible window when its flags change, so the caller must show it again afterwards,
  // as ShowDispStatusText does.
  if (stayOnTop && !(window->windowFlags() & Qt::WindowStaysOnTopHint))
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return window;
}

void ShowDispStatusText(TdlgDispStatus *window, const QString &text) {
  window->setWindowTitle(dispStatus().caption);
  window->lStat->setText(text);
  ShowAndPaint(window);
}

}  // namespace

// Stored only: an open window keeps its title until the next show, or until SetDispStatusText is
// called with setCaption.
void SetDispStatusCaption(const QString &caption) {
  dispStatus().caption = caption.isEmpty() ? QStringLiteral("Status") : caption;
}

void SetDispStatusCancelText(const QString &text) { dispStatus().cancelText = text; }

void ShowDispStatus(const QString &text, bool stayOnTop) {
  TdlgDispStatus *window = PrepareDispStatus(stayOnTop);
  // At 67 pixels the button at y 70 falls below the window's edge, but the line at y 60 would
  // still be seen and has to be hidden. A cancel flag from earlier work is kept here;
  // ShowDispStatusAbortable is what clears it.
  window->setFixedSize(kDispStatusWidth, kDispStatusHeight);
  window->Bevel1->hide();
  ShowDispStatusText(window, text);
}

void ShowDispStatusAbortable(const QString &text, bool stayOnTop) {
  dispStatus().aborted = false;
  TdlgDispStatus *window = PrepareDispStatus(stayOnTop);
  // An earlier click left the button disabled, and the same window may be in use again.
  window->btAbort->setEnabled(true);
  window->setFixedSize(kDispStatusWidth, kDispStatusAbortableHeight);
  window->Bevel1->show();
  window->btAbort->show();
  window->btAbort->setText(dispStatus().cancelText);
  // 392 - 75 - 9 gives x 308, the place the constructor chose; y is kept.
  window->btAbort->move(window->width() - kButtonWidth - kButtonRightGap, window->btAbort->y());
  ShowDispStatusText(window, text);
}

void SetDispStatusText(const QString &text, bool setCaption) {
  TdlgDispStatus *window = dispStatus().window;
  // Without a visible window the text opens the plain one, titled with the stored caption whatever
  // setCaption says. A visible window keeps its size and its Cancel button, and no events are
  // processed for it here, so a waiting click is not picked up by this call.
  if (!window || !window->isVisible()) {
    ShowDispStatus(text, false);
    return;
  }
  if (setCaption) window->setWindowTitle(dispStatus().caption);
  window->lStat->setText(text);
  window->repaint();
}

void SetDispStatusProgress(int percent) {
  TdlgDispStatus *window = dispStatus().window;
  if (!window) return;
  if (percent < 0) {
    window->pbStat2->hide();
  } else {
    // A value above 100, say 130, fills the gauge. Once shown, the gauge stays through later texts
    // until a negative value hides it or the window is deleted.
    window->pbStat2->setValue(qMin(percent, 100));
    window->pbStat2->show();
  }
  window->repaint();
}

// Deleting null does nothing, so closing twice or without a window is harmless. The flag survives
// for a caller that asks after closing.
void CloseDispStatus() { delete dispStatus().window.data(); }

bool DispStatusAborted() { return dispStatus().aborted || EndRequested(); }

TdlgDispStatus *DispStatusDlg() { return dispStatus().window; }

TdlgDispStatus::~TdlgDispStatus() { NoteLongWorkWindow(false); }

// --- Progress window ---------------------------------------------------------

TdlgProgress::TdlgProgress()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("dlgProgress"));
  NoteLongWorkWindow(true);
  // Modal for the whole program (shown, not executed: the caller goes on
  // with its work): nobody starts other work while this runs.
  setWindowModality(Qt::ApplicationModal);
  // The button is placed at y 54, below this 51 pixel height, and comes into view when
  // ShowProgressWindow chooses 87.
  setFixedSize(kProgressWidth, kProgressHeight);

  laEstimated = new QLabel(this);
  laEstimated->setObjectName(QStringLiteral("laEstimated"));
  laEstimated->setGeometry(200, 0, 183, 12);
  laEstimated->setAlignment(Qt::AlignRight | Qt::AlignTop);
  MakeSmallGrey(laEstimated);

  lStat = new QLabel(this);
  lStat->setObjectName(QStringLiteral("lStat"));
  lStat->setGeometry(8, 10, 375, 17);
  lStat->setAlignment(Qt::AlignCenter);
  lStat->setTextFormat(Qt::PlainText);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(8, 28, 375, 16);
  ProgressBar1->setTextVisible(false);

  btAbort = new QPushButton(this);
  btAbort->setObjectName(QStringLiteral("btAbort"));
  btAbort->setGeometry(308, 54, kButtonWidth, 25);
  btAbort->hide();
  connect(btAbort, &QPushButton::clicked, this, [this] { GuardUi([this] { btAbortClick(); }); });
  CentreOnScreen(this);
}

// The flag goes up before events are processed, so that code run by them already finds the work
// cancelled.
void TdlgProgress::btAbortClick() {
  progress().aborted = true;
  QCoreApplication::processEvents();
}

namespace {

// The progress window shows every step's values but paints at most ten
// times a second, and only from the event loop, never from the work that
// steps it: its values are set with the updates of the parts a step changes
// off (a progress bar would repaint at once), and they are let on again only
// 100 ms after they last were, by a timer when a step comes sooner. The
// window's own updates stay on: Qt handles a request to paint a window
// whose updates are off (a request asked for before a step turned them off
// and handled after) by keeping what was to be painted and forgetting the
// request, and asks for none again: the window would paint no more.
constexpr int kProgressPaintMs = 100;

// Switching updates on again makes Qt schedule a paint of the part, so the values set in between
// need no update call of their own.
void SetStepPartsPainting(TdlgProgress *window, bool paint) {
  for (QWidget *part : {static_cast<QWidget *>(window->lStat), static_cast<QWidget *>(window->ProgressBar1),
                        static_cast<QWidget *>(window->laEstimated)})
    part->setUpdatesEnabled(paint);
}

void HoldProgressPaint(TdlgProgress *window) { SetStepPartsPainting(window, false); }

// Ends a hold, now or later. If painting was last let on 30 ms ago, the timer is started for the
// remaining 70 ms and the parts stay held until it calls this again. Should it fire slightly
// early, the same test starts it for the rest.
void LetProgressPaint(ProgressState &state) {
  TdlgProgress *window = state.window;
  if (!window) return;
  const qint64 since = state.painted.isValid() ? state.painted.elapsed() : kProgressPaintMs;
  if (since >= kProgressPaintMs) {
    SetStepPartsPainting(window, true);  // asks for one paint, which the event loop makes
    state.painted.restart();
    return;
  }
  // The timer dies with its window and the pointer turns null, so a new window gets a timer of its
  // own.
  if (!state.paintTimer) {
    state.paintTimer = new QTimer(window);
    state.paintTimer->setSingleShot(true);
    QObject::connect(state.paintTimer, &QTimer::timeout, window, [] { LetProgressPaint(progress()); });
  }
  // A running timer is left alone: restarting it at each step would push the paint ahead for as
  // long as steps keep coming quickly.
  if (!state.paintTimer->isActive()) state.paintTimer->start(int(kProgressPaintMs - since));
}

// Starts a count from zero. A window already open is reused and, if visible, goes through the same
// throttle as a step; a hidden or new one is painted at once. Either way the cancel flag of
// earlier work is cleared.
void ShowProgressWindow(const QString &caption, int max, bool abortable,
                        const QString &cancelText) {
  ProgressState &state = progress();
  if (!state.window) state.window = new TdlgProgress;
  TdlgProgress *window = state.window;
  const bool shown = window->isVisible();
  if (shown) HoldProgressPaint(window);
  state.aborted = false;
  state.counter = 0;
  state.max = max;
  state.started = QDateTime::currentDateTime();
  state.baseCaption = caption;
  window->setFixedSize(kProgressWidth, abortable ? kProgressAbortableHeight : kProgressHeight);
  window->btAbort->setVisible(abortable);
  window->btAbort->setText(cancelText.isEmpty() ? state.cancelText : cancelText);
  window->setWindowTitle(caption);
  window->lStat->clear();
  window->laEstimated->clear();
  // A maximum below 1 still gives an empty bar (not a busy indicator).
  window->ProgressBar1->setRange(0, qMax(max, 1));
  window->ProgressBar1->setValue(0);
  if (shown) {
    LetProgressPaint(state);
  } else {
    // A window hidden during a hold may still have its parts switched off, and they would stay
    // blank.
    SetStepPartsPainting(window, true);
    ShowAndPaint(window);
    state.painted.restart();
  }
}

}  // namespace

void SetProgressCancelText(const QString &text) { progress().cancelText = text; }

void ShowProgressDlg(const QString &caption, int max) {
  ShowProgressWindow(caption, max, false, QString());
}

void ShowProgressDlgAbortable(const QString &caption, int max, const QString &cancelText) {
  ShowProgressWindow(caption, max, true, cancelText);
}

void StepProgressDlg(const QString &text) { StepProgressBy(1, text); }

// Does nothing without a window. With a maximum of 10 and a count of 12 the bar stands at 10 while
// the text reads "12/10".
void StepProgressBy(int steps, const QString &text) {
  ProgressState &state = progress();
  TdlgProgress *window = state.window;
  if (!window) return;
  state.counter += steps;
  HoldProgressPaint(window);
  window->ProgressBar1->setValue(qBound(0, state.counter, window->ProgressBar1->maximum()));
  const QString count = QStringLiteral("%1/%2").arg(state.counter).arg(state.max);
  // A text takes the label, so the count moves to the title, as in "Caption (3/10)". Without one
  // the label carries the count and the title stays as it was.
  if (!text.isEmpty()) {
    window->setWindowTitle(state.baseCaption + QStringLiteral(" (") + count + QLatin1Char(')'));
    window->lStat->setText(text);
  } else {
    window->lStat->setText(count);
  }
  window->laEstimated->clear();
  // Comes before the events are processed, so that a paint it asks for is made in that same round.
  // The window is not used afterwards, as an event may close it.
  LetProgressPaint(state);
  // A Cancel click arrives here.
  QCoreApplication::processEvents();
}

void StepProgress() { StepProgressDlg(QString()); }

// The timer goes with the window as its child; the cancel flag stays readable until the next show.
void CloseProgressDlg() { delete progress().window.data(); }

bool ProgressAborted() { return progress().aborted || EndRequested(); }

TdlgProgress *ProgressDlg() { return progress().window; }

TdlgProgress::~TdlgProgress() { NoteLongWorkWindow(false); }

// --- Start-up status window -------------------------------------------------

TdlgImStatus::TdlgImStatus()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("dlgImStatus"));
  setFixedSize(472, 175);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
  outer->setSpacing(0);

  paImage = new QFrame(this);
  paImage->setObjectName(QStringLiteral("paImage"));
  auto *imageLayout = new QVBoxLayout(paImage);
  imageLayout->setContentsMargins(0, 0, 0, 0);
  Image1 = new QLabel(paImage);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  imageLayout->addWidget(Image1);
  // The picture panel takes the spare height, as the two lines below are fixed.
  outer->addWidget(paImage, 1);

  paSecondLine = new QLabel(this);
  paSecondLine->setObjectName(QStringLiteral("paSecondLine"));
  paSecondLine->setAlignment(Qt::AlignCenter);
  paSecondLine->setTextFormat(Qt::PlainText);
  paSecondLine->setFixedHeight(kPanelHeight);
  outer->addWidget(paSecondLine);

  paStatus = new QFrame(this);
  paStatus->setObjectName(QStringLiteral("paStatus"));
  paStatus->setFixedHeight(kPanelHeight);
  auto *statusLayout = new QGridLayout(paStatus);
  statusLayout->setContentsMargins(0, 0, 4, 0);
  laStatusText = new QLabel(paStatus);
  laStatusText->setObjectName(QStringLiteral("laStatusText"));
  laStatusText->setAlignment(Qt::AlignCenter);
  laStatusText->setTextFormat(Qt::PlainText);
  laVer = new QLabel(paStatus);
  laVer->setObjectName(QStringLiteral("laVer"));
  laVer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MakeSmallGrey(laVer);
  statusLayout->addWidget(laStatusText, 0, 0);
  // Shares the cell of the status text, which therefore stays centred over the full width with the
  // version drawn at its right end.
  statusLayout->addWidget(laVer, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
  outer->addWidget(paStatus);
}

void SetStatusVersionText(const QString &text) { imStatus().versionText = text; }

void ShowStatus(const QString &caption, const QString &text, const QString &secondLine,
                const QImage &picture, const QString &options) {
  // Caption, second line, picture and options count only when the window is created; if it is
  // already open, just the text changes.
  ImStatusState &state = imStatus();
  if (!state.window) {
    auto *window = new TdlgImStatus;
    state.window = window;
    const bool noBorder = GetTagValue(QStringLiteral("NoBorder"), options) == QLatin1String("1");
    if (noBorder) window->setWindowFlag(Qt::FramelessWindowHint, true);
    if (HasTag(QStringLiteral("Color"), options)) {
      // A cosmetic option: a value that is no colour keeps the default.
      qint32 color = -1;
      try {
        color = HexRgbToColor(GetTagValue(QStringLiteral("Color"), options));
      } catch (const ConversionError &) {
      }
      // The lowest byte is red: 0x0080FF gives red 255, green 128, blue 0. The starting value -1
      // marks that no colour was read.
      if (color >= 0) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window,
                         QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
      }
    }
    window->setWindowTitle(caption.isEmpty() ? ApplicationTitle() : caption);
    window->laVer->setText(state.versionText);

    window->paSecondLine->setText(secondLine);
    // An empty second line is squeezed to height 0 and left out of the sum. A 400 by 200 picture
    // gives 408 by 240 without it and 408 by 272 with it.
    const int secondHeight = secondLine.isEmpty() ? 0 : TdlgImStatus::kPanelHeight;
    window->paSecondLine->setFixedHeight(secondHeight);
    if (!picture.isNull()) {
      window->paImage->show();
      window->Image1->setPixmap(QPixmap::fromImage(picture));
      window->setFixedSize(picture.width() + 2 * TdlgImStatus::kBorder,
                           picture.height() + TdlgImStatus::kPanelHeight + secondHeight +
                               2 * TdlgImStatus::kBorder);
    } else {
      window->paImage->hide();
      // The border belongs to the picture; without one the window is just the 32 pixel panel, or
      // 64 with a second line.
      window->layout()->setContentsMargins(0, 0, 0, 0);
      window->setFixedSize(window->width(), TdlgImStatus::kPanelHeight + secondHeight);
    }
    // Has to follow the sizing above, as the position is worked out from the window's width and
    // height.
    CentreOnScreen(window);
    if (noBorder) window->move(window->x(), window->y() + 20);
    ShowAndPaint(window);
  }
  UpdateStatus(text);
}

// Calls ShowStatus when there is no window, and ShowStatus calls back here; that ends because the
// new window has been stored by then.
void UpdateStatus(const QString &text) {
  TdlgImStatus *window = imStatus().window;
  if (!window) {
    ShowStatus(ApplicationTitle(), text, QString(), QImage(), QString());
    return;
  }
  window->laStatusText->setText(text);
  window->repaint();
}

void CloseStatus() { delete imStatus().window.data(); }

TdlgImStatus *StatusDlg() { return imStatus().window; }
