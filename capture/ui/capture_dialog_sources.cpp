// The capture dialog's scanner and camera sources: the scan into the dialog,
// the live video with its freeze, and the video's menu.
#include <QCoreApplication>
#include <QFrame>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>

#include "capture/camera_service.h"
#include "capture/crop_geometry.h"
#include "capture/twain_service.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/capture_video_panel.h"
#include "common/messages/message_boxes.h"
#include "common/text/hotkey_marks.h"
#include "common/messages/ui_guard.h"
#include "common/ui/status_windows.h"
#include "layout_engine/images/rotation.h"

namespace {

constexpr QSize kVideoWindow(800, 600);
// Cameras past the tenth are left out of the driver submenu.
constexpr int kMaxVideoDrivers = 10;

}  // namespace

CaptureVideoPanel::CaptureVideoPanel(TdlgCapture *dialog, QWidget *parent) : QWidget(parent), dialog_(dialog) {
  setObjectName(QStringLiteral("paVideo"));
  setCursor(Qt::PointingHandCursor);
}

// Although const, this also updates the clear area that goes with the returned size. With a panel
// 800 wide and camera frames of 1600x1200, the display height is 800 * 1200 / 1600 = 600; a crop
// frame of 300x400 then gets a clear area of 450x600.
QSize CaptureVideoPanel::targetSize() const {
  // The part of the display that the frame will show stays clear: the
  // largest rectangle of the frame's shape within the display.
  if (frame_.isValid() && DsFrameWidth > 0 && DsFrameHeight > 0) {
    // The check above keeps a zero DsFrameWidth out of this division; when it fails, the clear
    // size keeps its earlier values.
    const int displayHeight = qRound(double(width()) * DsFrameHeight / DsFrameWidth);
    const QSize clear = FitSizeKeepRatio(frame_, QSize(width(), displayHeight));
    DsClearWidth = clear.width();
    DsClearHeight = clear.height();
  }
  return size();
}

// Stores the picture and asks for a repaint; the drawing itself happens later in paintEvent.
void CaptureVideoPanel::showDisplay(const QImage &display, int offset) {
  display_ = display;
  offset_ = offset;
  update();
}

// The offset is vertical: 60 starts the picture 60 pixels below the top edge, and the black fill
// shows wherever the picture does not reach.
void CaptureVideoPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!display_.isNull()) painter.drawImage(0, offset_, display_);
}

void CaptureVideoPanel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) GuardUi([this] { dialog_->VideoClicked(); });
}

// exec returns after the menu has closed and the chosen action has run, so the menu can be deleted
// here. Without the delete, each right click would leave another menu owned by the dialog.
void CaptureVideoPanel::contextMenuEvent(QContextMenuEvent *event) {
  QMenu *menu = dialog_->BuildVideoMenu();
  if (!menu) return;
  menu->exec(event->globalPos());
  delete menu;
}

// A TWAIN source scans first and continues to OpenCaptureSource only when the scan put an image
// into the dialog; video sources take their own path and do not reach that call.
bool TdlgCapture::OpenSource() {
  switch (FCapMethod) {
    case CaptureMethodCode::DirectShow:
    case CaptureMethodCode::VideoDriver:
      return OpenVideoSource();
    case CaptureMethodCode::Twain:
      paVideo->hide();
      pImRam->show();
      SizeWindow();
      if (!RunAcquisition([this] { return ScanIntoDialog(); })) return false;
      return OpenCaptureSource();
    default:
      return OpenCaptureSource();
  }
}

bool TdlgCapture::ScanIntoDialog() {
  if (TwainState < 1 && !InitTwain()) {
    MsgInfo(QStringLiteral("Misslyckades att öppna twainhanteraren."));
    return false;
  }
  SetTwainShowUI(fShowUI);
  QImage scanned;
  // Stays -1 when no source can be selected, so that case is reported below like a failed scan.
  int code = -1;
  // A source that is already selected wins; FtwDriver is tried only when none is.
  if (!SelectedTwainSourceName().isEmpty() || SelectTwainSourceByName(FtwDriver))
    code = AcquireTwainWithSettings(scanned);
  // Pending events are handled and TWAIN is unloaded before the result is looked at, so success
  // and failure both leave it unloaded.
  QCoreApplication::processEvents();
  UnloadTwain();
  if (code != 0) {
    // Code -2 ends the scan without a message; other nonzero codes are explained to the user.
    if (code != -2) MsgInfo(TwainAcquireFailureText(code));
    return false;
  }
  // The scan is brought to 32 bits and turned before LoadStill, so the still is placed in its
  // final orientation.
  scanned = scanned.convertToFormat(QImage::Format_RGB32);
  if (FCapOpenAng != 0) RotateBitmap(FCapOpenAng, scanned);
  return LoadStill(scanned);
}

bool TdlgCapture::OpenVideoSource() {
  setFixedSize(kVideoWindow);
  pImRam->hide();
  paVideo->setGeometry(ImageAreaRect());
  paVideo->setFrameSize(geom_.frame());
  paVideo->show();
  const bool directShow = FCapMethod == CaptureMethodCode::DirectShow;
  // A stored video driver names a camera; without a name the first serves.
  QString device = FtwDriver;
  // The device list is separated by tabs, so "A\tB" gives "A". A stored name without a device id
  // is still passed to DsOpen; with no name and an empty list, device stays empty and the opening
  // fails below.
  if (device.isEmpty() || DsDeviceId(device).isEmpty()) {
    const QString list = DsDeviceList();
    if (device.isEmpty()) device = list.section(QLatin1Char('\t'), 0, 0);
  }
  ShowDispStatus(directShow ? QStringLiteral("Öppnar DS-källa...") : QStringLiteral("Öppnar video..."), true);
  // The status window is closed right after this, whatever the outcome, so the failure branch need
  // not do it.
  const bool opened = !device.isEmpty() && DsOpen(directShow ? FDsFormat : QString(), paVideo, device, 0);
  CloseDispStatus();
  if (!opened) {
    DsFree();
    return false;
  }
  live_ = true;
  // The handler holds a pointer to this dialog, so EndSource has to remove it before the dialog
  // goes away.
  SetDsStoppedHandler([this] {
    live_ = false;
    UpdateButtons();
  });
  if (paClassic) paClassic->hide();
  UpdateButtons();
  UpdateStatus();
  return true;
}

// The handler is removed before DsStop, so stopping the video here cannot call back into the
// dialog.
void TdlgCapture::EndSource() {
  if (TwainState > 0) UnloadTwain();
  if (FCapMethod == CaptureMethodCode::DirectShow || FCapMethod == CaptureMethodCode::VideoDriver) {
    SetDsStoppedHandler(nullptr);
    DsStop();
    DsFree();
    live_ = false;
  }
}

void TdlgCapture::Freeze() {
  // Until a first frame has arrived there is nothing to freeze, and the video simply stays live.
  if (!live_ || DsLastFrame.isNull()) return;
  // The frame is taken before DsStop, so the still does not depend on what stopping does to
  // DsLastFrame.
  const QImage still = DsLastFrame;
  DsStop();
  live_ = false;
  paVideo->hide();
  pImRam->show();
  ShowControlSet(controlSet_);
  LoadStill(still);
  UpdateButtons();
  UpdateStatus();
}

void TdlgCapture::GoLive() {
  if (live_) return;
  paVideo->setGeometry(ImageAreaRect());
  paVideo->setFrameSize(geom_.frame());
  // On failure the still remains visible, because the widgets are swapped only after a successful
  // opening.
  if (!DsOpen(QString(), paVideo, QString(), 0)) return;
  live_ = true;
  pImRam->hide();
  paVideo->show();
  if (paClassic) paClassic->hide();
  UpdateButtons();
  UpdateStatus();
}

// When paRight is hidden, one click both freezes and confirms. Freeze can return without a still,
// so live_ and Im are checked again before btOkClick; otherwise a click before the first frame
// would confirm nothing.
void TdlgCapture::VideoClicked() {
  if (!live_) return;
  Freeze();
  if (paRight->isHidden() && !live_ && !Im.isNull()) btOkClick();
}

QMenu *TdlgCapture::BuildVideoMenu() {
  if (FCapMethod != CaptureMethodCode::VideoDriver) return nullptr;
  auto *menu = new QMenu(this);
  QMenu *drivers = menu->addMenu(QStringLiteral("Drivrutin"));
  const QStringList cameras = DsDeviceList().split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  for (int i = 0; i < cameras.size() && i < kMaxVideoDrivers; ++i) {
    // Escaping keeps a hotkey mark in a camera's name from being taken as a menu shortcut.
    QAction *entry = drivers->addAction(EscapeHotkeyMarks(cameras[i]));
    entry->setCheckable(true);
    entry->setChecked(cameras[i].compare(DsCurrentDevice(), Qt::CaseInsensitive) == 0);
    // The handler runs after this function has returned and its list is gone, so it captures its
    // own copy of the name.
    const QString camera = cameras[i];
    connect(entry, &QAction::triggered, this, [this, camera] {
      GuardUi([this, camera] {
        // The running video is stopped before the new camera is tried. FtwDriver changes only on
        // success; on failure the dialog is no longer live but keeps the earlier name.
        DsStop();
        if (DsOpen(QString(), paVideo, camera, 0)) {
          FtwDriver = camera;
          live_ = true;
          pImRam->hide();
          paVideo->show();
        } else {
          live_ = false;
        }
        UpdateButtons();
      });
    });
  }
  // The driver dialogs of the older video interface do not exist here.
  for (const char *text : {"Källa...", "Format...", "Visning..."})
    connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
            [] { MsgInfo(QStringLiteral("fel")); });
  QMenu *connectAs = menu->addMenu(QStringLiteral("Anslut som"));
  connect(connectAs->addAction(QStringLiteral("Överlagring")), &QAction::triggered, this,
          [] { MsgInfo(QStringLiteral("Överlagring är inte möjlig")); });
  QAction *preview = connectAs->addAction(QStringLiteral("Förhandsvisning"));
  preview->setCheckable(true);
  preview->setChecked(true);
  return menu;
}
