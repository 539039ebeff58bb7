/*
 * Shows free memory, and free system resources where they can be read, as narrow gauges in a
 * status bar, in a detail window with two pages and in an about box. One detail window, held by
 * Shared(), also serves as the state behind the gauges: it keeps the pointers to them and runs the
 * one-second timer that refreshes them, even while the window itself is hidden. AttachStatusGauges
 * has to run before the gauges can be positioned, refreshed or detached. Memory readings pass
 * through MemoryDisplayOf, which turns raw byte counts into the texts, percentages and colour that
 * the widgets show.
 */
#include "designer/ui/resource_display.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/text/rounding.h"
#include "common/ui/about_parts.h"
#include "common/ui/dialog_parts.h"
#include "common/ui/maker_contact.h"
#include "platform/memory_status.h"

namespace {

constexpr qint64 kMegabyte = 1048576;
constexpr int kGaugeWidth = 8;
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kOrange = qRgb(255, 128, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kGreen = qRgb(0, 128, 0);

QString MbText(qint64 bytes) {
  return FormatText(QStringLiteral("%.0n"), {double(RoundHalfEven(double(bytes) / double(kMegabyte)))});
}

// A whole of zero or less gives 0 instead of a division by zero. The result is not limited to 100:
// 512 of 2048 gives 25, but a part larger than the whole gives more than 100.
int Percent(double part, double whole) { return whole > 0 ? int(RoundHalfEven(part / whole * 100.0)) : 0; }

// A status-bar gauge that runs onPress when pressed.
class GaugeBar : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;
  std::function<void()> onPress;

 protected:
  void mousePressEvent(QMouseEvent *event) override {
    // The callback runs before the base class sees the press. For a callback that opens a modal
    // window, the base handler therefore runs only after that window has closed.
    if (event->button() == Qt::LeftButton && onPress) GuardUi(onPress);
    QProgressBar::mousePressEvent(event);
  }
};

// Returns the pointer by reference so that AttachStatusGauges can assign it. As a QPointer it
// turns null by itself when the window is destroyed together with its parent, so callers test it
// each time.
QPointer<TdlgSysresourcesDisp> &Shared() {
  static QPointer<TdlgSysresourcesDisp> shared;
  return shared;
}

void SetBarColour(QProgressBar *bar, QRgb colour) {
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Highlight, QColor(colour));
  bar->setPalette(palette);
}

QProgressBar *NewPageBar(QWidget *page, const char *name) {
  auto *bar = new QProgressBar(page);
  bar->setObjectName(QLatin1String(name));
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  bar->setFixedHeight(16);
  return bar;
}

QLabel *NewFigureLabel(QWidget *page, const QString &caption) {
  auto *label = new QLabel(caption, page);
  // The tool tip doubles as storage for the caption. The update methods build each new text as
  // tool tip plus figures, so repeated refreshes do not pile up old figures; changing the tool tip
  // changes the label's text as well.
  label->setToolTip(caption + u' ');
  return label;
}

// The gauge is a plain child of the status bar, not added through addWidget, so no layout places
// it: PositionStatusGauges sets its x. Its height is taken from the bar once, here, and is at
// least 1 even for a very low bar. The explicit show() is needed because a child created under an
// already visible parent stays hidden.
GaugeBar *CreateStatusGauge(QStatusBar *statusBar) {
  auto *gauge = new GaugeBar(statusBar);
  gauge->setGeometry(0, 2, kGaugeWidth, qMax(1, statusBar->height() - 2));
  gauge->setOrientation(Qt::Vertical);
  gauge->setTextVisible(false);
  gauge->setRange(0, 100);
  gauge->setAttribute(Qt::WA_AlwaysShowToolTips);
  gauge->show();
  return gauge;
}

void RunDetailWindow(int page) {
  QPointer<TdlgSysresourcesDisp> window = Shared();
  // Without a shared window a temporary one is built, which is destroyed when this function
  // returns. Its timer is never started, so it keeps the figures read on opening, while the shared
  // window goes on refreshing as long as its timer runs.
  std::unique_ptr<TdlgSysresourcesDisp> temporary;
  if (!window) {
    temporary = std::make_unique<TdlgSysresourcesDisp>();
    window = temporary.get();
  }
  window->setWindowTitle(page == 0 ? QStringLiteral("Systemresurser") : QStringLiteral("Minne"));
  // Both pages are filled before the window opens, so that it does not first appear with bare
  // captions.
  window->UpdateResourceDisplay(true);
  window->UpdateMemoryDisplay(true);
  // The index relies on the order in which the constructor adds the pages: 0 is "Res", 1 is "Mem".
  window->nbResMem->setCurrentIndex(page);
  HookModalDialog(window);
}

}  // namespace

// Gives -1 for every kind, which is no percentage. The callers here ask ResourcesAvailable first
// and read no figure when it says false.
int GetFreeResources(int kind) {
  Q_UNUSED(kind);
  return -1;
}

// While this is false no resource gauge is created, UpdateResourceDisplay returns at once, and the
// about box hides its resource row.
bool ResourcesAvailable() { return false; }

MemoryFigures CurrentMemoryFigures() {
  // The values are matched by position, so the order of these calls has to follow the order of the
  // fields in MemoryFigures.
  return {platform::GetMemoryStatus(0), platform::GetMemoryStatus(1), platform::GetMemoryStatus(2),
          platform::GetMemoryStatus(3)};
}

MemoryDisplay MemoryDisplayOf(const MemoryFigures &f) {
  MemoryDisplay d;
  d.physicalPercent = Percent(double(f.availablePhysical), double(f.totalPhysical));
  d.physicalText = MbText(f.availablePhysical) + QStringLiteral(" MB / ") + MbText(f.totalPhysical) +
                   QStringLiteral(" MB (") + QString::number(d.physicalPercent) + QStringLiteral("%) ledigt");
  d.virtualPercent = Percent(double(f.availableVirtual), double(f.totalVirtual));
  d.virtualText = MbText(f.availableVirtual) + QStringLiteral(" MB / ") + MbText(f.totalVirtual) +
                  QStringLiteral(" MB (") + QString::number(d.virtualPercent) + QStringLiteral("%) ledigt");
  // The gauge shows physical and virtual memory together, weighted by size rather than as the mean
  // of two percentages: 1000 of 4000 MB and 3000 of 6000 MB free give 4000 of 10000, so 40. The
  // division by 100 cancels out in the ratio.
  d.gaugePercent = Percent(f.availablePhysical / 100.0 + f.availableVirtual / 100.0,
                           f.totalPhysical / 100.0 + f.totalVirtual / 100.0);
  const qint64 free = f.availablePhysical + f.availableVirtual;
  d.gaugeHint = MbText(free) + QStringLiteral(" MB ledigt") + QStringLiteral(" (") + MbText(f.availablePhysical) +
                QStringLiteral(" + ") + MbText(f.availableVirtual) + u')';
  // The colour follows the absolute amount free, not the percentage: 9 MB is red, 10 MB up to just
  // under 20 MB is yellow, and from 20 MB it is green. A nearly empty gauge can thus still be
  // green.
  d.gaugeColour = free < 10 * kMegabyte ? kRed : free < 20 * kMegabyte ? kYellow : kGreen;
  return d;
}

// Builds both pages and the timer but does not start it; AttachStatusGauges does that once there
// is a gauge to refresh.
TdlgSysresourcesDisp::TdlgSysresourcesDisp(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgSysresourcesDisp"));
  setWindowTitle(QStringLiteral("Systemresurser"));
  SetFixedDialogFrame(this);
  nbResMem = new QStackedWidget(this);
  nbResMem->setObjectName(QStringLiteral("nbResMem"));

  auto *res = new QWidget(nbResMem);
  res->setObjectName(QStringLiteral("Res"));
  auto *resGrid = new QGridLayout(res);
  laS = NewFigureLabel(res, QStringLiteral("Systemresurser:"));
  laU = NewFigureLabel(res, QStringLiteral("Användarresurser:"));
  laG = NewFigureLabel(res, QStringLiteral("GDI resurser:"));
  pbS = NewPageBar(res, "pbS");
  pbU = NewPageBar(res, "pbU");
  pbG = NewPageBar(res, "pbG");
  int row = 0;
  // Each pair takes two rows, the label above its bar: rows 0 and 1, 2 and 3, 4 and 5.
  for (auto [label, bar] : {std::pair{laS, pbS}, std::pair{laU, pbU}, std::pair{laG, pbG}}) {
    resGrid->addWidget(label, row++, 0);
    resGrid->addWidget(bar, row++, 0);
  }
  nbResMem->addWidget(res);

  auto *mem = new QWidget(nbResMem);
  mem->setObjectName(QStringLiteral("Mem"));
  auto *memGrid = new QGridLayout(mem);
  laF = NewFigureLabel(mem, QStringLiteral("Fysiskt minne:"));
  laV = NewFigureLabel(mem, QStringLiteral("Virtuellt minne: "));
  pbF = NewPageBar(mem, "pbF");
  pbV = NewPageBar(mem, "pbV");
  memGrid->addWidget(laF, 0, 0);
  memGrid->addWidget(pbF, 1, 0);
  memGrid->addWidget(laV, 2, 0);
  memGrid->addWidget(pbV, 3, 0);
  nbResMem->addWidget(mem);

  btOK = NewOkButton(this);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(nbResMem);
  layout->addWidget(btOK, 0, Qt::AlignCenter);
  setMinimumWidth(360);

  timRes = new QTimer(this);
  timRes->setInterval(1000);
  connect(timRes, &QTimer::timeout, this, [this] {
    // Visibility is passed as the details flag, so a hidden window costs only the gauge update.
    UpdateResourceDisplay(isVisible());
    UpdateMemoryDisplay(isVisible());
  });
}

void TdlgSysresourcesDisp::UpdateResourceDisplay(bool details) {
  if (!ResourcesAvailable()) return;
  const int system = GetFreeResources(0);
  if (details) {
    const int user = GetFreeResources(2), graphics = GetFreeResources(1);
    pbS->setValue(system);
    pbU->setValue(user);
    pbG->setValue(graphics);
    laS->setText(laS->toolTip() + QString::number(system) + QStringLiteral("% ledigt"));
    laU->setText(laU->toolTip() + QString::number(user) + QStringLiteral("% ledigt"));
    laG->setText(laG->toolTip() + QString::number(graphics) + QStringLiteral("% ledigt"));
  }
  // An unchanged reading ends here, since the tool tip and the colour depend on nothing but this
  // value.
  if (!FpbRes || FpbRes->value() == system) return;
  FpbRes->setValue(system);
  FpbRes->setToolTip(QString::number(system) + QStringLiteral("% ledigt"));
  // Tested from the lowest band up: under 10 is red, 10 to 19 orange, 30 and above green, and what
  // remains, 20 to 29, yellow.
  const QRgb colour = system < 10 ? kRed : system < 20 ? kOrange : system >= 30 ? kGreen : kYellow;
  if (colour != FpbResCol) {
    SetBarColour(FpbRes, colour);
    FpbResCol = colour;
  }
}

void TdlgSysresourcesDisp::UpdateMemoryDisplay(bool details) {
  const MemoryDisplay d = MemoryDisplayOf(CurrentMemoryFigures());
  if (details) {
    pbF->setValue(d.physicalPercent);
    laF->setText(laF->toolTip() + d.physicalText);
    pbV->setValue(d.virtualPercent);
    laV->setText(laV->toolTip() + d.virtualText);
  }
  // The details above are filled even with no gauge attached, as when a temporary window is shown.
  if (!FpbMem) return;
  FpbMem->setValue(d.gaugePercent);
  FpbMem->setToolTip(d.gaugeHint);
  if (d.gaugeColour != FpbMemCol) {
    SetBarColour(FpbMem, d.gaugeColour);
    FpbMemCol = d.gaugeColour;
  }
}

void AttachStatusGauges(QStatusBar *statusBar) {
  // The status bar's top-level window becomes the parent, so the shared window is destroyed with
  // it. An existing shared window is reused.
  if (!Shared()) Shared() = new TdlgSysresourcesDisp(statusBar->window());
  TdlgSysresourcesDisp *shared = Shared();
  shared->FsbResMem = statusBar;
  if (ResourcesAvailable()) {
    GaugeBar *gauge = CreateStatusGauge(statusBar);
    gauge->setObjectName(QStringLiteral("pbRes"));
    gauge->onPress = ShowResourceWindow;
    shared->FpbRes = gauge;
    shared->UpdateResourceDisplay(false);
  }
  GaugeBar *gauge = CreateStatusGauge(statusBar);
  gauge->setObjectName(QStringLiteral("pbMem"));
  gauge->onPress = ShowMemoryWindow;
  shared->FpbMem = gauge;
  // Fills the gauge at once instead of leaving it empty until the first timer tick a second later.
  shared->UpdateMemoryDisplay(false);
  shared->timRes->start();
  PositionStatusGauges();
}

// Has to be called again whenever the status bar changes width, since no layout moves the gauges.
// With a bar 800 wide and gauges 8 wide, the memory gauge goes to x 776 and the resource gauge to
// 768, directly to its left.
void PositionStatusGauges() {
  TdlgSysresourcesDisp *shared = Shared();
  if (!shared || !shared->FsbResMem) return;
  const int width = shared->FsbResMem->width();
  if (shared->FpbMem) shared->FpbMem->move(width - shared->FpbMem->width() - 16, shared->FpbMem->y());
  if (shared->FpbRes) shared->FpbRes->move(width - 2 * shared->FpbRes->width() - 16, shared->FpbRes->y());
}

void DetachStatusGauges() {
  TdlgSysresourcesDisp *shared = Shared();
  if (!shared || !shared->FsbResMem) return;
  // The timer stops before the gauges go. The window itself stays and can still be opened, but
  // then shows the figures read on opening.
  shared->timRes->stop();
  // Deleting a null pointer does nothing, so a resource gauge that was never created needs no
  // test.
  delete shared->FpbRes.data();
  delete shared->FpbMem.data();
  // Marks the gauges as detached: PositionStatusGauges and a second detach return early from now
  // on.
  shared->FsbResMem = nullptr;
}

QProgressBar *MemoryGauge() { return Shared() ? Shared()->FpbMem.data() : nullptr; }
QProgressBar *ResourceGauge() { return Shared() ? Shared()->FpbRes.data() : nullptr; }

void ShowResourceWindow() { RunDetailWindow(0); }
void ShowMemoryWindow() { RunDetailWindow(1); }

TdlgAbout::TdlgAbout(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgAbout"));
  setWindowTitle(QStringLiteral("Om"));
  SetFixedDialogFrame(this);
  const auto label = [this](const char *name, const QString &text) {
    auto *result = new QLabel(text, this);
    result->setObjectName(QLatin1String(name));
    return result;
  };
  ProgIcon = label("ProgIcon", QString());
  ProgIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  ProgIcon->setFixedSize(32, 32);
  ProgLabel = label("ProgLabel", ApplicationTitle());
  QFont big = ProgLabel->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  ProgLabel->setFont(big);
  Version = label("Version", QStringLiteral("Version "));
  laWeb = label("laWeb", QStringLiteral("Websida:"));
  auto *web = new TLinkLabel(this);
  web->setObjectName(QStringLiteral("VogLabel1"));
  // The address is read from the label at the click, not here, because the text is set only
  // further down. The first argument of AboutLinkUrl tells the web link (false) from the mail link
  // (true).
  web->onClick = [web] { HookOpenUrl(AboutLinkUrl(false, web->text()).toString()); };
  VogLabel1 = web;
  laEmail = label("laEmail", QStringLiteral("E-post:"));
  auto *email = new TLinkLabel(this);
  email->setObjectName(QStringLiteral("VogLabel2"));
  email->onClick = [email] { HookOpenUrl(AboutLinkUrl(true, email->text()).toString()); };
  VogLabel2 = email;
  laMemCaption = label("laMemCaption", QStringLiteral("Fysiskt minne tillgängligt:"));
  // Read once when the dialog is built; no timer refreshes it.
  laMem = label("laMem", PhysicalMemoryText(platform::GetMemoryStatus(0)));
  laResCaption = label("laResCaption", QStringLiteral("Systemresurser:"));
  laRes = label("laRes", QString());
  if (ResourcesAvailable()) {
    laRes->setText(QString::number(GetFreeResources(0)) + u'%');
  } else {
    laRes->hide();
    laResCaption->hide();
  }
  // The maker's addresses; an empty one hides its row.
  VogLabel1->setText(MakerWebAddress());
  VogLabel2->setText(MakerEmailAddress());
  for (auto [caption, link] : {std::pair{laWeb, VogLabel1}, std::pair{laEmail, VogLabel2}}) {
    caption->setVisible(!link->text().isEmpty());
    link->setVisible(!link->text().isEmpty());
  }
  btOK = NewOkButton(this);

  auto *grid = new QGridLayout(this);
  // Keeps the dialog at the size its layout asks for, so it follows hidden rows and the version
  // text that is appended after construction.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->addWidget(ProgIcon, 0, 0);
  grid->addWidget(ProgLabel, 0, 1);
  grid->addWidget(Version, 1, 1);
  grid->addWidget(laWeb, 2, 0);
  grid->addWidget(VogLabel1, 2, 1);
  grid->addWidget(laEmail, 3, 0);
  grid->addWidget(VogLabel2, 3, 1);
  grid->addWidget(laMemCaption, 4, 0);
  grid->addWidget(laMem, 4, 1);
  grid->addWidget(laResCaption, 5, 0);
  grid->addWidget(laRes, 5, 1);
  grid->addWidget(btOK, 6, 0, 1, 2, Qt::AlignCenter);
  grid->setRowMinimumHeight(6, 40);
}

void ShowDesignerAbout(const QString &versionText) {
  TdlgAbout dialog;
  dialog.Version->setText(dialog.Version->text() + u' ' + versionText);
  HookModalDialog(&dialog);
}
