/*
 * Runs the dialog that obtains a picture, lets the user zoom, turn and erase in it behind a fixed
 * frame, and hands over the cut. GetImageTw, ReCrop and ImportImage each choose a destination,
 * open the source and show the dialog; SaveCapturedImage delivers there on OK. ImOrgRot holds the
 * still before turning, ImCopy the base that Im is reset from, Im what is shown and saved, and
 * undoCut_ one step back. geom_ maps picture to frame, so a change of picture size must reach it
 * too. AcquireImage fetches a picture without the editing and uses the dialog just for the live
 * camera.
 */
#include "capture/ui/capture_dialog.h"

#include "capture/pdf_import.h"
#include "common/files/input_limits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QImageWriter>
#include <algorithm>

#include "capture/adjust_settings.h"
#include "capture/camera_service.h"
#include "capture/plugins/canon_plugin.h"
#include "capture/plugins/epad_plugin.h"
#include "capture/twain_service.h"
#include "common/messages/message_boxes.h"
#include "capture/colour_adjust.h"
#include "capture/ui/adjust_widgets.h"
#include "capture/ui/capture_video_panel.h"
#include "capture/proportion.h"
#include "capture/ui/new_foto_dialog.h"
#include "capture/ui/pdf_page_select.h"
#include "common/files/save_file.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/rounding.h"
#include "common/text/system_names.h"
#include "common/text/tagged_records.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/rotation.h"

namespace {

constexpr int kColumnWidth = 86;
constexpr double kZoomFactor = 1.1;
// The step used while Shift is held, both for the zoom buttons and for clicks in the frame.
constexpr double kFineZoomFactor = 1.01;

const QString kOpenFilter = QStringLiteral(
    "Bilder (*.jpg *.jpeg *.png *.bmp *.pdf);;JPEG-bilder (*.jpg *.jpeg);;PNG-bilder (*.png);;BMP-bilder (*.bmp);;"
    "PDF-filer (*.pdf)");
// PDF is left out because AcquireImage reads the chosen file with LoadPictureEx alone. kOpenFilter
// can offer it since LoadImageFromFile has a branch that renders a page.
const QString kAcquireFilter =
    QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp);;JPEG-bilder (*.jpg *.jpeg);;PNG-bilder (*.png);;BMP-bilder (*.bmp)");

void Log(const QString &text) { WriteLogFile(text, true, QStringLiteral("log.txt")); }

QToolButton *ToolButton(QWidget *parent, const char *name, const QString &text, const QString &hint) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(hint);
  button->setAutoRaise(true);
  // A click on a tool leaves the keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// These methods deliver a picture file that TakeCameraPluginPicture loads. The signature pad is
// not among them, because it hands over an image directly.
bool IsCameraPlugin(CaptureMethodCode method) {
  return method == CaptureMethodCode::CanonCd || method == CaptureMethodCode::CanonQz ||
         method == CaptureMethodCode::CanonEos;
}

// The caption of the capture button for a method.
QString CaptureButtonCaption(CaptureMethodCode method) {
  switch (method) {
    case CaptureMethodCode::DirectShow:
    case CaptureMethodCode::VideoDriver:
      return QStringLiteral("Video");
    case CaptureMethodCode::Twain:
      return QStringLiteral("Skanna");
    case CaptureMethodCode::CanonCd:
    case CaptureMethodCode::CanonQz:
    case CaptureMethodCode::CanonEos:
      return QStringLiteral("Canon");
    case CaptureMethodCode::SignaturePad:
      return QStringLiteral("ePad");
    default:
      return QStringLiteral("Öppna fil");
  }
}

}  // namespace

// The image area: centres the frame's border panel and draws the outline of
// the displayed picture's full extent around the frame.
class CaptureImageArea : public QWidget {
 public:
  CaptureImageArea(TdlgCapture *dialog, QWidget *parent) : QWidget(parent), dialog_(dialog) {}

  void Centre() {
    // pImRam is created after this area, so a call that comes earlier has nothing to centre. A
    // frame larger than the area gets a negative position and is clipped about equally on both
    // sides: 100 wide with a frame of 120 gives -10.
    if (!dialog_->pImRam) return;
    const QSize size = dialog_->pImRam->size();
    dialog_->pImRam->move((width() - size.width()) / 2, (height() - size.height()) / 2);
    update();
  }

 protected:
  void resizeEvent(QResizeEvent *) override {
    // The live picture fills the image area.
    if (dialog_->paVideo) dialog_->paVideo->setGeometry(rect());
    Centre();
  }
  void paintEvent(QPaintEvent *) override {
    if (dialog_->displayedPicture().isNull()) return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    // displayRect() is in the coordinates of pIm, which sits one pixel inside the border of
    // pImRam, hence the added (1, 1). The outline is then widened by one pixel so that it runs
    // just outside the picture instead of over its edge.
    const QPoint origin = dialog_->pImRam->pos() + QPoint(1, 1);
    painter.drawRect(dialog_->geometry().displayRect().translated(origin).adjusted(-1, -1, 0, 0));
  }

 private:
  TdlgCapture *dialog_;
};

// The frame: the displayed picture at its offset and size, clipped, and the
// marking rectangle.
class CaptureFrameView : public QWidget {
 public:
  CaptureFrameView(TdlgCapture *dialog, QWidget *parent) : QWidget(parent), dialog_(dialog) {
    // Moves then arrive only while a button is held, which is the only time FrameMouseMove does
    // anything with them.
    setMouseTracking(false);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QImage &picture = dialog_->displayedPicture();
    if (!picture.isNull()) {
      const CropGeometry &g = dialog_->geometry();
      const QRect display = g.displayRect();
      // Only the part of the picture inside the frame is drawn, mapped back to picture pixels.
      // With Scale() at 2, a display rectangle starting at -100 and a frame 200 wide, the source
      // starts at 200 and is 400 wide. The vertical factor is worked out from the heights on their
      // own, and only after the empty check, so display.height() cannot be zero there.
      const QRect visible = display.intersected(rect());
      if (!visible.isEmpty()) {
        const double s = g.Scale();
        const double sy = double(picture.height()) / display.height();
        const QRectF source((visible.left() - display.left()) * s, (visible.top() - display.top()) * sy,
                            visible.width() * s, visible.height() * sy);
        painter.drawImage(QRectF(visible), picture, source);
      }
    }
    if (dialog_->previewShown()) painter.drawImage(dialog_->previewRegion().topLeft(), dialog_->previewImage());
    if (dialog_->outlineVisible() && !dialog_->previewRegion().isEmpty()) {
      const QRect region = dialog_->previewRegion();
      painter.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(region.adjusted(0, 0, -1, -1));
      // right() and bottom() are the last pixels inside the region, so the handle covers its last
      // six columns and rows.
      painter.fillRect(QRect(region.right() - 5, region.bottom() - 5, 6, 6), Qt::yellow);
    }
    if (dialog_->markShown()) {
      painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(dialog_->mark().adjusted(0, 0, -1, -1));
    }
  }
  void mousePressEvent(QMouseEvent *event) override {
    dialog_->clickModifiers_ = event->modifiers();
    GuardUi([&] { dialog_->FrameMousePress(event->button(), event->position().toPoint()); });
  }
  void mouseMoveEvent(QMouseEvent *event) override {
    GuardUi([&] { dialog_->FrameMouseMove(event->position().toPoint()); });
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // Zooming happens on release, so the modifiers are taken again here before FrameMouseRelease
    // asks ShiftHeld().
    dialog_->clickModifiers_ = event->modifiers();
    GuardUi([&] { dialog_->FrameMouseRelease(event->button(), event->position().toPoint()); });
  }

 private:
  TdlgCapture *dialog_;
};

TdlgCapture::TdlgCapture(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgCapture"));
  setWindowTitle(QStringLiteral("Hämta bild"));
  // Must exist before the first SetMode(false) at the end of the constructor, which dereferences
  // it. The dialog owns it and deletes it in the destructor.
  zoomCursor_ = new QCursor(QPixmap(QStringLiteral(":/capture/images/zoom2.png")), 12, 12);
  FSys256 = GetScreenColorCount() == 256;

  paImage = new CaptureImageArea(this, this);
  paImage->setObjectName(QStringLiteral("paImage"));
  pImRam = new QFrame(paImage);
  pImRam->setObjectName(QStringLiteral("pImRam"));
  pImRam->setFrameShape(QFrame::Box);
  pImRam->setLineWidth(1);
  pIm = new CaptureFrameView(this, pImRam);
  pIm->setObjectName(QStringLiteral("pIm"));
  // Leaves room for the one-pixel box line of pImRam, which SizeFrame makes two pixels larger than
  // pIm each way.
  pIm->move(1, 1);

  paRight = new QWidget(this);
  paRight->setObjectName(QStringLiteral("paRight"));
  paRight->setFixedWidth(kColumnWidth);
  auto *column = new QVBoxLayout(paRight);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(3);

  spCap = new QPushButton(QStringLiteral("Öppna fil"), paRight);
  spCap->setObjectName(QStringLiteral("spCap"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Return would then press
  // one of them. It is turned off for OK and Cancel as well.
  spCap->setAutoDefault(false);
  column->addWidget(spCap);

  paTools = new QWidget(paRight);
  paTools->setObjectName(QStringLiteral("paTools"));
  auto *tools = new QVBoxLayout(paTools);
  tools->setContentsMargins(0, 0, 0, 0);
  tools->setSpacing(3);
  column->addWidget(paTools);

  auto *modeBar = new QHBoxLayout;
  modeBar->setSpacing(1);
  btZoomMode = ToolButton(paRight, "btZoomMode", QStringLiteral("Zoom"), QStringLiteral("Zooma och flytta"));
  btCutMode = ToolButton(paRight, "btCutMode", QStringLiteral("Sudd"),
                         QStringLiteral("Markera område för att ta bort"));
  for (QToolButton *b : {btZoomMode, btCutMode}) {
    b->setCheckable(true);
    // Exclusive among the buttons with the same parent, so both mode buttons must stay children of
    // paRight for one to release the other.
    b->setAutoExclusive(true);
    modeBar->addWidget(b);
  }
  btZoomMode->setChecked(true);
  tools->addLayout(modeBar);

  paCutBar = new QWidget(paRight);
  paCutBar->setObjectName(QStringLiteral("paCutBar"));
  auto *cutBar = new QHBoxLayout(paCutBar);
  cutBar->setContentsMargins(0, 0, 0, 0);
  cutBar->setSpacing(1);
  spMarkCut = ToolButton(paCutBar, "spMarkCut", QStringLiteral("X"), QStringLiteral("Ta bort markerat"));
  spMarkUndo = ToolButton(paCutBar, "spMarkUndo", QStringLiteral("<"), QStringLiteral("Ångra ta bort"));
  spMarkCutNot = ToolButton(paCutBar, "spMarkCutNot", QStringLiteral("[ ]"), QStringLiteral("Ta bort omarkerat"));
  for (QToolButton *b : {spMarkCut, spMarkUndo, spMarkCutNot}) {
    b->setEnabled(false);
    cutBar->addWidget(b);
  }
  paCutBar->hide();
  tools->addWidget(paCutBar);

  auto *rotateBar = new QHBoxLayout;
  rotateBar->setSpacing(0);
  btRotLeft90 = ToolButton(paRight, "btRotLeft90", QStringLiteral("«"), QStringLiteral("Rotera 90 grader vänster"));
  laAng = new QLabel(QStringLiteral("0"), paRight);
  laAng->setObjectName(QStringLiteral("laAng"));
  laAng->setAlignment(Qt::AlignCenter);
  // A label has no clicked signal; eventFilter turns a mouse release on it into SetAngle(0).
  laAng->installEventFilter(this);
  btRotRight90 = ToolButton(paRight, "btRotRight90", QStringLiteral("»"), QStringLiteral("Rotera 90 grader höger"));
  rotateBar->addWidget(btRotLeft90);
  rotateBar->addWidget(laAng, 1);
  rotateBar->addWidget(btRotRight90);
  tools->addLayout(rotateBar);
  auto *fineRotateBar = new QHBoxLayout;
  fineRotateBar->setSpacing(0);
  btRotLeft1 = ToolButton(paRight, "btRotLeft1", QStringLiteral("‹"), QStringLiteral("Rotera 1 grad vänster"));
  btRotReset = ToolButton(paRight, "btRotReset", QStringLiteral("0"), QStringLiteral("Nollställ rotering"));
  btRotRight1 = ToolButton(paRight, "btRotRight1", QStringLiteral("›"), QStringLiteral("Rotera 1 grad höger"));
  for (QToolButton *b : {btRotLeft1, btRotReset, btRotRight1}) fineRotateBar->addWidget(b);
  tools->addLayout(fineRotateBar);

  btZoomUndo = ToolButton(paRight, "btZoomUndo", QStringLiteral("1:1"), QStringLiteral("Återställ zoom"));
  btZoomUndo->setEnabled(false);
  tools->addWidget(btZoomUndo);
  auto *zoomBar = new QHBoxLayout;
  spZoomIn = ToolButton(paRight, "spZoomIn", QStringLiteral("+"), QStringLiteral("Zooma in"));
  spZoomOut = ToolButton(paRight, "spZoomOut", QStringLiteral("-"), QStringLiteral("Zooma ut"));
  // The filter notes the modifiers of the click before the button emits clicked, so ZoomBy can
  // tell whether Shift was held.
  spZoomIn->installEventFilter(this);
  spZoomOut->installEventFilter(this);
  spZoomIn->setProperty("tag", 1);
  spZoomOut->setProperty("tag", 2);
  zoomBar->addWidget(spZoomIn);
  zoomBar->addWidget(spZoomOut);
  tools->addLayout(zoomBar);
  BuildAdjustTools(paRight);

  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setAutoDefault(false);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setAutoDefault(false);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  laOrgSize = new QLabel(StatusBar1);
  laOrgSize->setObjectName(QStringLiteral("laOrgSize"));
  laSize = new QLabel(StatusBar1);
  laSize->setObjectName(QStringLiteral("laSize"));
  laZoom = new QLabel(StatusBar1);
  laZoom->setObjectName(QStringLiteral("laZoom"));
  laColours = new QLabel(StatusBar1);
  laColours->setObjectName(QStringLiteral("laColours"));
  QFont small = StatusBar1->font();
  // A font set in pixels reports a point size of -1; the lower bound then gives 6 instead of an
  // invalid -2. A 9-point font becomes 8.
  small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
  StatusBar1->setFont(small);
  for (QLabel *l : {laOrgSize, laSize, laZoom, laColours}) StatusBar1->addWidget(l);

  // Created after pImRam in the same parent, so it lies above the frame when it is shown.
  // CaptureImageArea::resizeEvent keeps it filling the area.
  paVideo = new CaptureVideoPanel(this, paImage);
  paVideo->hide();

  auto *top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(paImage, 1);
  top->addWidget(paRight);
  auto *buttons = new QHBoxLayout;
  buttons->setContentsMargins(4, 0, 4, 0);
  buttons->addStretch(1);
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(2);
  outer->addLayout(top, 1);
  outer->addLayout(buttons);
  outer->addWidget(StatusBar1);

  connect(spCap, &QPushButton::clicked, this, [this] { GuardUi([this] { spCapClick(); }); });
  connect(btZoomMode, &QToolButton::clicked, this, [this] { GuardUi([this] { SetMode(false); }); });
  connect(btCutMode, &QToolButton::clicked, this, [this] { GuardUi([this] { SetMode(true); }); });
  connect(spMarkCut, &QToolButton::clicked, this, [this] { GuardUi([this] { CutMarked(true); }); });
  connect(spMarkCutNot, &QToolButton::clicked, this, [this] { GuardUi([this] { CutMarked(false); }); });
  connect(spMarkUndo, &QToolButton::clicked, this, [this] { GuardUi([this] { UndoCut(); }); });
  // The number is added to the current angle, except 0, which stands for going back to angle 0.
  const std::pair<QToolButton *, int> turns[] = {
      {btRotLeft90, -90}, {btRotLeft1, -1}, {btRotRight1, 1}, {btRotRight90, 90}, {btRotReset, 0}};
  for (const auto &[button, tag] : turns) {
    button->setProperty("tag", tag);
    // A plain copy, because a lambda cannot capture a structured binding before C++20. It is
    // captured by value since the table is gone once the constructor returns.
    const int step = tag;
    connect(button, &QToolButton::clicked, this,
            [this, step] { GuardUi([this, step] { SetAngle(step == 0 ? 0 : MAngle + step); }); });
  }
  connect(btZoomUndo, &QToolButton::clicked, this, [this] { GuardUi([this] { ZoomReset(); }); });
  connect(spZoomIn, &QToolButton::clicked, this, [this] { GuardUi([this] { ZoomBy(true); }); });
  connect(spZoomOut, &QToolButton::clicked, this, [this] { GuardUi([this] { ZoomBy(false); }); });
  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { btOkClick(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });

  // SizeFrame sets the frame in geom_ and SizeWindow reads it from there, so these two must keep
  // this order.
  SetMode(false);
  SizeFrame();
  SizeWindow();
  UpdateButtons();
}

TdlgCapture::~TdlgCapture() { delete zoomCursor_; }

QRect TdlgCapture::ImageAreaRect() const { return paImage->rect(); }

// Stores the wanted ratio for the current kind of picture, so FCapTyp must already be set. An
// empty text changes nothing: the ratios and target size of an earlier call on the same dialog
// stay in force. A target size counts in SaveCapturedImage only when both sides are above zero.
void TdlgCapture::ApplyProportion(const QString &proportion) {
  if (proportion.isEmpty()) return;
  int w = 0;
  int h = 0;
  ParseProportion(proportion, w, h);
  targetWidth_ = std::max(w, 0);
  targetHeight_ = std::max(h, 0);
  const double ratio = ProportionRatio(proportion);
  if (FCapTyp == int(CaptureKind::Signature))
    signatureRatio_ = ratio;
  else
    photoRatio_ = ratio;
}

// Reads the kind, the method and the ratio, so it has to follow TakeSource and ApplyProportion. It
// must come before LoadStill, which fits the picture to the frame held in geom_.
void TdlgCapture::SizeFrame() {
  const double ratio = FCapTyp == int(CaptureKind::Signature) ? signatureRatio_ : photoRatio_;
  const QSize frame = CropGeometry::FrameSize(FCapTyp, FCapMethod, ratio);
  geom_.setFrame(frame);
  pIm->setFixedSize(frame);
  pImRam->setFixedSize(frame + QSize(2, 2));
  paImage->Centre();
}

void TdlgCapture::SizeWindow() {
  const QSize frame = geom_.frame();
  // Wide enough for the status bar's four panels in the fonts of this system.
  const int status = laOrgSize->fontMetrics().horizontalAdvance(QStringLiteral("Orginalstorlek: 00000 x 00000 ")) +
                     laSize->fontMetrics().horizontalAdvance(QStringLiteral("Storlek: 00000 x 00000 (0000 dpi) ")) +
                     laZoom->fontMetrics().horizontalAdvance(QStringLiteral("Zoom: 000% ")) +
                     laColours->fontMetrics().horizontalAdvance(QStringLiteral("Färger: 000000 ")) + 24;
  // The widest need wins. A frame 300 wide asks for 300 + 36 + 86 = 422 unless the status texts
  // need more. For the height, a frame of 400 with a status bar of 24 asks for 482 and gets the
  // minimum of 544.
  const int width = std::max({188, frame.width() + 36 + kColumnWidth, status});
  const int height = std::max(544, frame.height() + 58 + StatusBar1->sizeHint().height());
  setFixedSize(width, height);
  paImage->Centre();
}

bool TdlgCapture::RunAcquisition(const std::function<bool()> &work) {
  // The choosers wait by processing events: nothing may accept, cancel or
  // start another acquisition meanwhile.
  if (acquiring_) return false;
  acquiring_ = true;
  UpdateButtons();
  bool ok = false;
  // Without the catch, an exception would leave acquiring_ set, and the dialog could then neither
  // be accepted, cancelled nor closed. The exception goes on to the caller once the state is
  // restored.
  try {
    ok = work();
  } catch (...) {
    acquiring_ = false;
    UpdateButtons();
    throw;
  }
  acquiring_ = false;
  UpdateButtons();
  return ok;
}

// Gets the first picture according to the method, before the dialog is shown. File, signature pad
// and camera plugins load a still here; the scanner and the live methods pass through the checks
// and leave the work to OpenSource. False means that the dialog must not be shown.
bool TdlgCapture::Acquire() {
  SizeFrame();
  geom_.setSplit(FSplit, FVert);
  // A split of 100 opens no device. It takes the signature from the scan that LoadStill kept in
  // ImKeep during an earlier call with a split from 1 to 99, so that call has to come first.
  if (FSplit == 100) {
    if (ImKeep.isNull() || !LoadStill(ImKeep)) {
      Log(QStringLiteral("Bildimport: ingen sparad skanning att ta signaturen från."));
      return false;
    }
    return OpenCaptureSource();
  }
  if (FCapMethod == CaptureMethodCode::File) {
    if (!RunAcquisition([this] { return OpenDialog(); })) return false;
  } else if (FCapMethod == CaptureMethodCode::SignaturePad) {
    QImage signature;
    if (!GetEpadSignatureImage(signature) || !LoadStill(signature)) return false;
  } else if (IsCameraPlugin(FCapMethod)) {
    if (!TakeCameraPluginPicture()) return false;
  } else if (FCapMethod != CaptureMethodCode::Twain && FCapMethod != CaptureMethodCode::DirectShow &&
             FCapMethod != CaptureMethodCode::VideoDriver) {
    Log(QStringLiteral("Bildimport: metoden %1 finns inte i denna version.").arg(int(FCapMethod)));
    return false;
  }
  if (!OpenSource()) return false;
  SizeFrame();
  return true;
}

void TdlgCapture::TakeSource(CaptureMethodCode method, int kind, int split, bool vertical, bool keep) {
  FCapMethod = method;
  FCapTyp = kind;
  FSplit = split;
  FVert = vertical;
  FKeepImage = keep;
}

// GetIm is written only when the user accepts; a cancelled or failed call leaves it as it was. The
// dialog keeps just a pointer to it, which is cleared before returning because the picture belongs
// to the caller. A call during an acquisition or while the dialog is visible is refused at once.
bool TdlgCapture::GetImageTw(const CaptureRequest &request, QImage &GetIm) {
  if (acquiring_ || isVisible()) return false;
  TakeSource(request.method, request.kind, request.split, request.vertical, request.keep);
  fShowUI = request.showScannerUi;
  FtwDriver = request.driver;
  FFileMethod = request.fileMethod;
  FCapOpenAng = request.angle;
  FDsFormat = request.dsFormat;
  FGetIm = &GetIm;
  ThisIsGetIm = true;
  FReIm = nullptr;
  FSaveName.clear();
  QString suffix = FtwDriver;
  if (FCapMethod == CaptureMethodCode::DirectShow && !FDsFormat.isEmpty())
    suffix = FtwDriver + QStringLiteral(", Format: ") + FDsFormat;
  ApplyProportion(request.proportion);
  if (!request.fileSource.isEmpty()) fileName_ = request.fileSource;
  // An already loaded source manager is unloaded first so that the scan starts with the driver of
  // this request. A split of 100 works from the kept scan and needs no scanner at all.
  if (FCapMethod == CaptureMethodCode::Twain && FSplit != 100) {
    if (TwainState > 0) UnloadTwain();
    if (!FtwDriver.isEmpty()) SelectTwainSourceByName(FtwDriver);
    InitTwain();
  }
  if (!Acquire()) {
    EndSource();
    FGetIm = nullptr;
    return false;
  }
  // The frame size is read after Acquire, when the source has been opened. With driver Cam, format
  // YUY2 and 640 by 480 the title ends in "Cam, Format: YUY2 (640 x 480)".
  if (FCapMethod == CaptureMethodCode::DirectShow)
    suffix += QStringLiteral(" (%1 x %2)").arg(DsFrameWidth).arg(DsFrameHeight);
  QString caption = request.caption.isEmpty() ? QStringLiteral("Hämta bild") : request.caption;
  if (!suffix.isEmpty()) caption += QStringLiteral(" - ") + suffix;
  setWindowTitle(caption);
  const bool ok = ShowModal();
  EndSource();
  FGetIm = nullptr;
  ThisIsGetIm = false;
  return ok;
}

bool TdlgCapture::ReCrop(int aCapTyp, QImage &xreIm, const QString &params) {
  return ReCrop(aCapTyp, xreIm, 30, QString(), params);
}

// The picture is both input and destination. LoadStill works on its own converted copy and
// SaveCapturedImage overwrites xreIm on OK, so cancelling leaves the caller's picture unchanged.
// The pointer also serves ZoomReset, which can fetch the unpadded picture from it, and is
// therefore kept while the dialog is open.
bool TdlgCapture::ReCrop(int aCapTyp, QImage &xreIm, double imlaysize, const QString &aCaption,
                         const QString &params) {
  if (xreIm.isNull() || acquiring_ || isVisible()) return false;
  FCapTyp = aCapTyp;
  FImLaySize = imlaysize;
  FSplit = 0;
  FReIm = &xreIm;
  ThisIsGetIm = false;
  FGetIm = nullptr;
  FSaveName.clear();
  ApplyProportion(GetTagValue(QStringLiteral("Proportion"), params));
  // Each setting passes its present value along as the fallback, so a tag that is absent keeps
  // what the dialog already had.
  classic_.contrast = int(GetTagInt(QStringLiteral("Contrast"), params, classic_.contrast));
  classic_.brightness = int(GetTagInt(QStringLiteral("Brightness"), params, classic_.brightness));
  classic_.red = int(GetTagInt(QStringLiteral("Red"), params, classic_.red));
  classic_.green = int(GetTagInt(QStringLiteral("Green"), params, classic_.green));
  classic_.blue = int(GetTagInt(QStringLiteral("Blue"), params, classic_.blue));
  SizeFrame();
  geom_.setSplit(0, false);
  if (!LoadStill(xreIm) || !OpenCaptureSource()) {
    FReIm = nullptr;
    return false;
  }
  setWindowTitle(aCaption.isEmpty() ? QStringLiteral("Hämta bild") : aCaption);
  const bool ok = ShowModal();
  FReIm = nullptr;
  return ok;
}

// Delivers to a file instead of a picture in memory, which is why both picture pointers are
// cleared and FSaveName is set. FSaveName is emptied again afterwards so that it cannot act as the
// destination of a later call.
bool TdlgCapture::ImportImage(const ImportImageRequest &request) {
  if (acquiring_ || isVisible()) return false;
  TakeSource(request.method, request.kind, request.split, request.vertical, request.keep);
  FSaveName = request.fileName;
  FSaveQuality = request.quality;
  FGetIm = nullptr;
  ThisIsGetIm = false;
  FReIm = nullptr;
  if (!Acquire()) {
    EndSource();
    return false;
  }
  if (!request.caption.isEmpty()) setWindowTitle(request.caption);
  // SaveCapturedImage accepts the dialog even when writing fails, so Accepted alone does not prove
  // that the file was written. This flag carries the failure to the return value.
  saveFailed_ = false;
  const bool ok = ShowModal();
  EndSource();
  FSaveName.clear();
  return ok && !saveFailed_;
}

bool TdlgCapture::ShowModal() {
  UpdateButtons();
  UpdateStatus();
  return HookModalDialog(this) == QDialog::Accepted;
}

// The chosen name is remembered and proposed the next time; GetImageTw can also preset it. An
// empty list means that nothing was chosen, and the picture already in the dialog stays.
bool TdlgCapture::OpenDialog() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = LangText(QStringLiteral("Öppna"), QStringLiteral("Öppna"));
  request.fileName = fileName_;
  request.filter = kOpenFilter;
  const QStringList files = HookChooseFiles(request);
  if (files.isEmpty()) return false;
  fileName_ = files.first();
  return LoadImageFromFile(fileName_, FCapOpenAng);
}

// The plugins answer in two forms. CanonEos gives a tagged record, where an angle of 0 counts as
// not reported. The others give the file name and the angle separated by a tab: "a.jpg", a tab and
// "90" yield that file and a reported 90, while a missing or unreadable second field leaves
// reported false. CameraPluginTurn then settles the turn from this and FCapOpenAng.
bool TdlgCapture::TakeCameraPluginPicture() {
  QString file;
  int angle = 0;
  bool reported = false;
  if (FCapMethod == CaptureMethodCode::CanonEos) {
    QString record;
    if (!CanonEosGetImage(record, false, false)) return false;
    file = GetTagValue(QStringLiteral("fil"), record);
    angle = int(GetTagInt(QStringLiteral("Angle"), record, 0));
    reported = angle != 0;
  } else {
    QString result;
    if (FCapMethod == CaptureMethodCode::CanonCd)
      CanonGetImage(result);
    else
      CanonQzGetImage(false, result);
    file = result.section(QLatin1Char('\t'), 0, 0);
    angle = result.section(QLatin1Char('\t'), 1, 1).trimmed().toInt(&reported);
  }
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    Log(QStringLiteral("Bildimport: kameran gav ingen bild (%1).").arg(file));
    return false;
  }
  const bool loaded = LoadImageFromFile(file, CameraPluginTurn(reported, angle, FCapOpenAng));
  // The command-line program's picture lies in the private temporary folder.
  if (file == GetTempFolder() + QStringLiteral("temp.jpg")) QFile::remove(file);
  return loaded;
}

namespace {

// A file past the program's limits is refused before it is read, with its
// name and the limit.
bool RefusedPictureFile(const QString &file) {
  // The kind is judged by the suffix alone. A PDF has its own file size limit and skips the check
  // of picture dimensions. True means refused and already told to the user, so callers just stop
  // without a message of their own.
  const bool pdf = QFileInfo(file).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0;
  QString refusal = FileSizeRefusal(file, pdf ? kAttachmentFileLimitBytes : kPictureFileLimitBytes);
  if (refusal.isEmpty() && !pdf) refusal = PictureSizeRefusal(file);
  if (refusal.isEmpty()) return false;
  WriteLogFile(QStringLiteral("Bildimport: ") + refusal, true, QStringLiteral("log.txt"));
  MsgInfo(refusal);
  return true;
}

}  // namespace

bool TdlgCapture::LoadImageFromFile(const QString &file, int angle) {
  QImage bitmap;
  if (RefusedPictureFile(file)) return false;
  if (QFileInfo(file).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
    QString params = SetTagValue(QStringLiteral("Fil"), file, QString());
    params = SetTagValue(QStringLiteral("Resolution"), QStringLiteral("300"), params);
    if (!LoadPdfPageToBitmap(bitmap, params)) {
      Log(QStringLiteral("Bildimport: kunde inte läsa sidan ur \"%1\".").arg(file));
      // A page the helper was stopped on (a limit passed): said, with the limit.
      if (!LastPdfRefusal().isEmpty()) {
        WriteLogFile(QStringLiteral("Bildimport: ") + LastPdfRefusal(), true, QStringLiteral("log.txt"));
        MsgInfo(LastPdfRefusal());
      }
      return false;
    }
  } else if (!LoadPictureEx(file, bitmap) && !LoadPictureGdiPlus(file, bitmap)) {
    Log(QStringLiteral("Bildimport: kunde inte läsa bilden \"%1\".").arg(file));
    return false;
  }
  // Turned before LoadStill, so this orientation becomes the still in ImOrgRot and the angle shown
  // in the dialog starts from 0.
  if (angle != 0) RotateBitmap(angle, bitmap);
  return LoadStill(bitmap);
}

bool TdlgCapture::LoadStill(QImage still) {
  if (still.isNull()) return false;
  if (FSys256) still = ReduceToOptimisedPalette(still);
  // Painting needs a true-colour format, since QPainter cannot draw on a palette image. After the
  // reduction above the picture keeps its few colours but is stored with 32 bits per pixel.
  still = still.convertToFormat(QImage::Format_RGB32);
  // Fitted on a copy, so a still that does not fit leaves both the geometry and the current
  // pictures untouched.
  CropGeometry fitted = geom_;
  fitted.setSplit(FSplit, FVert);
  if (!fitted.Fit(still.size())) return false;
  geom_ = fitted;
  // The three pictures share their pixels until one of them is written to, so these assignments
  // are cheap and a later change to Im does not reach the others.
  ImOrgRot = still;
  ImCopy = still;
  Im = still;
  undoCut_ = QImage();
  ImColOrg = QImage();
  colOrgHeld_ = false;
  previewStale_ = true;
  previewShown_ = false;
  MAngle = 0;
  laAng->setText(QStringLiteral("0"));
  markShown_ = false;
  // Kept for a following call with split 100, which takes the signature from the same scan.
  if (FSplit >= 1 && FSplit <= 99) ImKeep = still;
  CountColours();
  UpdateButtons();
  UpdateStatus();
  pIm->update();
  paImage->update();
  return true;
}

bool TdlgCapture::OpenCaptureSource() {
  SizeWindow();
  CountColours();
  UpdateButtons();
  UpdateStatus();
  return true;
}

// Counts the colours for the status line within a time budget. The first count that goes over it
// sets FNoColCheck, which makes later calls skip the work, and 0 is shown instead. A negative
// count is shown as 0 too.
void TdlgCapture::CountColours() {
  if (FNoColCheck || Im.isNull()) {
    FColCount = 0;
  } else {
    QElapsedTimer timer;
    timer.start();
    const int count = CountBitmapColours(Im);
    if (timer.elapsed() > colourCountBudgetMs) {
      FNoColCheck = true;
      FColCount = 0;
    } else {
      FColCount = std::max(count, 0);
    }
  }
  UpdateStatus();
}

void TdlgCapture::UpdateStatus() {
  if (Im.isNull() || live_) {
    for (QLabel *l : {laOrgSize, laSize, laZoom, laColours}) l->clear();
    return;
  }
  const QSize cut = geom_.CutSize();
  // This is the size of the working picture, so it changes when the picture is turned or when
  // zooming out pads it.
  laOrgSize->setText(QStringLiteral("Orginalstorlek: %1 x %2").arg(Im.width()).arg(Im.height()));
  laSize->setText(QStringLiteral("Storlek: %1 x %2 (%3 dpi)")
                      .arg(cut.width())
                      .arg(cut.height())
                      .arg(geom_.Dpi(FImLaySize)));
  laZoom->setText(QStringLiteral("Zoom: %1%").arg(geom_.ZoomPercent()));
  laColours->setText(QStringLiteral("Färger") + QStringLiteral(": ") + QString::number(FColCount));
}

void TdlgCapture::UpdateButtons() {
  // Everything below depends on Im, live_, acquiring_ and FCapMethod, so this method has to run
  // after a change to one of them. OK needs a frozen or loaded still and no acquisition in
  // progress.
  const bool still = !Im.isNull() && !live_;
  btOK->setEnabled(still && !acquiring_);
  btCancel->setEnabled(!acquiring_);
  spCap->setText(live_ ? QStringLiteral("Frys") : CaptureButtonCaption(FCapMethod));
  spCap->setEnabled(!acquiring_ && (FCapMethod == CaptureMethodCode::File || FCapMethod == CaptureMethodCode::Twain ||
                                    IsCameraPlugin(FCapMethod) ||
                                    FCapMethod == CaptureMethodCode::DirectShow ||
                                    FCapMethod == CaptureMethodCode::VideoDriver));
  spZoomIn->setEnabled(still);
  btClZoomIn->setEnabled(still);
  spZoomOut->setEnabled(still);
}

void TdlgCapture::SetMode(bool erase) {
  eraseMode_ = erase;
  btZoomMode->setChecked(!erase);
  btCutMode->setChecked(erase);
  paCutBar->setVisible(erase);
  pIm->setCursor(erase ? QCursor(Qt::CrossCursor) : *zoomCursor_);
  // The mark means an area to erase in one mode and an area to zoom to in the other, so it must
  // not survive the change.
  markShown_ = false;
  pIm->update();
}

void TdlgCapture::spCapClick() {
  // While the live picture runs, the same button freezes it; otherwise it fetches a new picture by
  // the current method. The calls that wait in a chooser, scanner or camera go through
  // RunAcquisition, which blocks the other buttons meanwhile.
  if (live_) {
    Freeze();
    return;
  }
  switch (FCapMethod) {
    case CaptureMethodCode::File: RunAcquisition([this] { return OpenDialog(); }); break;
    case CaptureMethodCode::Twain: RunAcquisition([this] { return ScanIntoDialog(); }); break;
    case CaptureMethodCode::DirectShow:
    case CaptureMethodCode::VideoDriver: GoLive(); break;
    case CaptureMethodCode::CanonCd:
    case CaptureMethodCode::CanonQz:
    case CaptureMethodCode::CanonEos: RunAcquisition([this] { return TakeCameraPluginPicture(); }); break;
    default: break;
  }
}

void TdlgCapture::ApplyZoom(const CropGeometry::ZoomResult &result) {
  if (result.padded) {
    // The still as it arrived grows by the same factor about its middle.
    const double grow = double(result.paddedSize.width()) / std::max(1, Im.width());
    // ImOrgRot can differ in size from Im once the picture is turned, so it is scaled by factor
    // rather than given the padded size. If Im grows from 800 to 1000 wide, the factor is 1.25 and
    // a still of 600 by 400 becomes 750 by 500, placed at (75, 50). Without this, the next
    // SetAngle would start from the unpadded still.
    const QSize arrived(std::max(ImOrgRot.width(), int(RoundHalfEven(ImOrgRot.width() * grow))),
                        std::max(ImOrgRot.height(), int(RoundHalfEven(ImOrgRot.height() * grow))));
    ImOrgRot = PadPicture(ImOrgRot, arrived,
                          QPoint((arrived.width() - ImOrgRot.width()) / 2, (arrived.height() - ImOrgRot.height()) / 2));
    Im = PadPicture(Im, result.paddedSize, result.paddedOffset);
    ImCopy = PadPicture(ImCopy, result.paddedSize, result.paddedOffset);
    // The undo picture has the size from before the padding and would no longer match geom_.
    undoCut_ = QImage();
    spMarkUndo->setEnabled(false);
  }
  previewStale_ = true;
  previewShown_ = false;
  UpdateButtons();
  UpdateStatus();
  pIm->update();
  paImage->update();
}

bool TdlgCapture::ShiftHeld() const {
  // Either source is enough: the keyboard as it is now, or the modifiers stored with the latest
  // click, so letting go of Shift just after the click still gives the fine step.
  return ((QGuiApplication::keyboardModifiers() | clickModifiers_) & Qt::ShiftModifier) != 0;
}

void TdlgCapture::ZoomBy(bool in) {
  if (Im.isNull()) return;
  ApplyZoom(geom_.Zoom(ShiftHeld() ? kFineZoomFactor : kZoomFactor, !in));
}

void TdlgCapture::ZoomReset() {
  if (Im.isNull()) return;
  // When the caller's picture in ReCrop has fewer pixels than ImCopy, as after padding, the work
  // restarts from the caller's picture. The products are 64-bit because 50000 by 50000 is
  // 2500000000, which is more than an int holds.
  if (FReIm && !FReIm->isNull() &&
      qint64(FReIm->width()) * FReIm->height() < qint64(ImCopy.width()) * ImCopy.height()) {
    ImCopy = FReIm->convertToFormat(QImage::Format_RGB32);
    Im = ImCopy;
    geom_.Refit();
    ReapplyAdjustments();
  }
  geom_.Refit();
  previewStale_ = true;
  btZoomUndo->setEnabled(false);
  UpdateStatus();
  pIm->update();
  paImage->update();
}

void TdlgCapture::SetAngle(int angle) {
  if (ImOrgRot.isNull()) return;
  MAngle = NormaliseAngle(angle);
  laAng->setText(QString::number(MAngle));
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Each turn starts from ImOrgRot and not from the picture shown, so five steps of one degree
  // resample the still once for the final angle instead of five times over. It also means that
  // ImCopy is rebuilt and erased areas come back.
  QImage turned = ImOrgRot;
  if (MAngle != 0) RotateBitmapByAngle(MAngle, turned);
  ImCopy = turned.convertToFormat(QImage::Format_RGB32);
  Im = ImCopy;
  // Turning can change the size of the picture, so an older undo step would not match the geometry
  // set below.
  undoCut_ = QImage();
  spMarkUndo->setEnabled(false);
  // Tells the geometry the new picture size, which can differ from the old one as soon as the
  // angle is not a multiple of 180.
  geom_.Turned(ImCopy.size(), MAngle != 0);
  ReapplyAdjustments();
  QApplication::restoreOverrideCursor();
  CountColours();
  pIm->update();
  paImage->update();
}

void TdlgCapture::CutMarked(bool inside) {
  if (Im.isNull() || !markShown_) return;
  // Holds one step only; the next erasure replaces it. The pixels are shared until the painting
  // below gives Im its own copy, so the undo picture is not affected.
  undoCut_ = Im;
  spMarkUndo->setEnabled(true);
  // The mark is in frame pixels and has to be converted to picture pixels before Im is changed.
  const QRect rect = geom_.EraseRect(mark_);
  if (inside) {
    QPainter painter(&Im);
    painter.fillRect(rect, Qt::white);
  } else {
    // Keeping only the marked part means saving it first, whitening everything and then putting it
    // back in the same place, so the picture keeps its size and geom_ stays valid.
    const QImage part = Im.copy(rect);
    Im.fill(Qt::white);
    QPainter painter(&Im);
    painter.drawImage(rect.topLeft(), part);
  }
  // The base takes over the erasure, so rebuilding Im from ImCopy does not bring the erased parts
  // back.
  ImCopy = Im;
  previewStale_ = true;
  markShown_ = false;
  spMarkCut->setEnabled(false);
  spMarkCutNot->setEnabled(false);
  CountColours();
  pIm->update();
}

void TdlgCapture::UndoCut() {
  if (undoCut_.isNull()) return;
  // Restores Im and ImCopy together, as CutMarked changed both, and empties the undo picture so
  // that a second call does nothing.
  Im = undoCut_;
  ImCopy = undoCut_;
  undoCut_ = QImage();
  spMarkUndo->setEnabled(false);
  ReapplyAdjustments();
  CountColours();
  pIm->update();
}

void TdlgCapture::FrameMousePress(Qt::MouseButton button, QPoint pos) {
  if (Im.isNull()) return;
  bool handle = false;
  // The preview outline comes first: a left press on it starts moving or resizing the region and
  // returns before a mark or a pan can begin.
  if (button == Qt::LeftButton && OutlineHit(pos, handle)) {
    outlineDrag_ = handle ? OutlineDrag::Resize : OutlineDrag::Move;
    pressed_ = button;
    lastPos_ = pos;
    return;
  }
  pressed_ = button;
  moved_ = false;
  lastPos_ = pos;
  markStart_ = pos;
  // The mark belongs to the left button in erase mode and to the right button in zoom mode, where
  // the left button pans instead.
  if (eraseMode_ ? button == Qt::LeftButton : button == Qt::RightButton) {
    mark_ = QRect(pos, QSize(0, 0));
    markShown_ = true;
    if (eraseMode_) {
      // The erase buttons stay off while the mark is being drawn; the release turns them on again.
      spMarkCut->setEnabled(false);
      spMarkCutNot->setEnabled(false);
    }
  } else if (!eraseMode_ && button == Qt::LeftButton) {
    pIm->setCursor(Qt::ClosedHandCursor);
  }
  pIm->update();
}

void TdlgCapture::FrameMouseMove(QPoint pos) {
  if (pressed_ == Qt::NoButton || Im.isNull()) return;
  // A single pixel of movement makes the press a drag, and the release then does not count as a
  // click that zooms.
  if (pos != lastPos_) moved_ = true;
  if (outlineDrag_ != OutlineDrag::None) {
    // Movement is measured from the previous event, so lastPos_ must be updated each time.
    // Resizing stops at 8 pixels: a region 20 wide pulled 15 to the left becomes 8 and not 5.
    const QPoint delta = pos - lastPos_;
    QRect region = previewRegion_;
    if (outlineDrag_ == OutlineDrag::Move)
      region.translate(delta);
    else
      region.setSize(QSize(std::max(8, region.width() + delta.x()), std::max(8, region.height() + delta.y())));
    previewRegion_ = region;
    // The finished preview belongs to the old place, so it is hidden during the drag and its
    // source is rebuilt on release.
    previewShown_ = false;
    lastPos_ = pos;
    pIm->update();
    return;
  }
  if (markShown_) {
    // Ordered by the smaller coordinates so that the mark can be drawn in any direction. From (50,
    // 40) to (20, 60) it becomes a rectangle at (20, 40), 30 wide and 20 high.
    mark_ = QRect(QPoint(std::min(pos.x(), markStart_.x()), std::min(pos.y(), markStart_.y())),
                  QSize(std::abs(pos.x() - markStart_.x()), std::abs(pos.y() - markStart_.y())));
  } else if (!eraseMode_ && pressed_ == Qt::LeftButton) {
    geom_.Move(pos.x() - lastPos_.x(), pos.y() - lastPos_.y());
    paImage->update();
  }
  lastPos_ = pos;
  pIm->update();
}

void TdlgCapture::FrameMouseRelease(Qt::MouseButton button, QPoint pos) {
  // Releasing a button other than the one that started the action must not end it.
  if (pressed_ != button) return;
  // Takes the last position into account in case no move event came for it. This has to happen
  // before pressed_ is cleared, since FrameMouseMove ignores calls without a pressed button.
  FrameMouseMove(pos);
  pressed_ = Qt::NoButton;
  if (Im.isNull()) return;
  if (outlineDrag_ != OutlineDrag::None) {
    outlineDrag_ = OutlineDrag::None;
    // A reference, so the region is written to the current settings themselves. PlacePreviewRegion
    // and RebuildPreviewSource come after that.
    CaptureAdjustSettings &settings = CurrentCaptureAdjustSettings();
    settings.preview = PreviewRecordFromRect(previewRegion_);
    settings.previewChanged = true;
    PlacePreviewRegion();
    RebuildPreviewSource();
    return;
  }
  if (eraseMode_) {
    if (button == Qt::LeftButton && markShown_) {
      spMarkCut->setEnabled(true);
      spMarkCutNot->setEnabled(true);
    }
    return;
  }
  const double factor = ShiftHeld() ? kFineZoomFactor : kZoomFactor;
  if (button == Qt::LeftButton) {
    pIm->setCursor(*zoomCursor_);
    // After a drag the picture has already been panned by FrameMouseMove, so only a click in place
    // zooms in.
    if (!moved_) ApplyZoom(geom_.Zoom(factor, false));
  } else if (button == Qt::RightButton) {
    // A right click zooms out, and its empty mark zooms out once more.
    if (!moved_) ApplyZoom(geom_.Zoom(factor, true));
    // Copied and hidden before ApplyZoom asks for a repaint, so the mark is not drawn over the
    // zoomed picture.
    const QRect mark = mark_;
    markShown_ = false;
    ApplyZoom(geom_.ZoomToMark(mark, factor));
  }
  btZoomUndo->setEnabled(true);
  pIm->update();
}

void TdlgCapture::btOkClick() {
  if (acquiring_ || Im.isNull()) return;
  SaveCapturedImage();
}

// Cuts what the frame shows out of Im and delivers it to the destination the entry point chose.
// The dialog is accepted in the end whether or not a file could be written; ImportImage learns of
// a failure through saveFailed_.
bool TdlgCapture::SaveCapturedImage() {
  const QRect source = geom_.SourceRect();
  const QSize cutSize = geom_.CutSize();
  // The position comes from SourceRect but the size from CutSize, the same size that the status
  // line shows.
  QImage result = Im.copy(QRect(source.topLeft(), cutSize)).convertToFormat(QImage::Format_RGB32);
  // Only shrinks, and only the width decides. With a target of 300 by 400, a cut of 900 by 1200 is
  // scaled to exactly 300 by 400, while a cut 200 wide is kept as it is.
  if (targetWidth_ > 0 && targetHeight_ > 0 && result.width() > targetWidth_)
    result = result.scaled(targetWidth_, targetHeight_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGB32);
  // The first destination that is set wins. The entry points clear the ones they do not use, and a
  // new entry point must do the same.
  if (FReIm) {
    *FReIm = result;
    FReIm = nullptr;
  } else if (ThisIsGetIm && FGetIm) {
    *FGetIm = result;
  } else if (!FSaveName.isEmpty()) {
    bool write = true;
    // The user is asked only when a photo or signature would replace an existing file; without a
    // file to replace, writing goes ahead.
    if (QFileInfo::exists(FSaveName)) {
      if (FCapTyp == int(CaptureKind::Photo))
        write = ConfirmReplacePhoto(FSaveName, result);
      else if (FCapTyp == int(CaptureKind::Signature))
        write = ConfirmReplaceSignature(FSaveName, result);
    }
    if (write) {
      const QString suffix = QFileInfo(FSaveName).suffix().toLower();
      const bool jpeg = suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg");
      // The folder has to exist first, because QSaveFile does not create it.
      QDir().mkpath(QFileInfo(FSaveName).absolutePath());
      // The data goes to a temporary file that takes the place of the target only when committed,
      // so a failed write leaves an existing picture intact.
      QSaveFile file(FSaveName);
      bool ok = file.open(QIODevice::WriteOnly);
      if (ok) {
        QImageWriter writer(&file, jpeg ? "jpg" : "bmp");
        if (jpeg) writer.setQuality(FSaveQuality);
        ok = writer.write(result);
        if (ok)
          ok = CommitSaveFile(file);
        else
          file.cancelWriting();
      }
      if (!ok) {
        saveFailed_ = true;
        Log(QStringLiteral("Bildimport: kunde inte skriva \"%1\".").arg(FSaveName));
      }
    }
  }
  accept();
  return true;
}

void TdlgCapture::keyPressEvent(QKeyEvent *event) {
  // Holding the key down repeats the event; the flag limits the repaint to the first one.
  if (event->key() == Qt::Key_Control && !ctrlHeld_) {
    ctrlHeld_ = true;
    pIm->update();
  }
  // With the column hidden there are no tools to use, so Enter freezes the live picture and
  // accepts it in one go. If no still came out of it, btOkClick returns without closing.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && paRight->isHidden()) {
    GuardUi([this] {
      spCapClick();
      btOkClick();
    });
    return;
  }
  QDialog::keyPressEvent(event);
}

void TdlgCapture::closeEvent(QCloseEvent *event) {
  // The work started by RunAcquisition is still on the call stack, so the dialog must stay open
  // until it returns.
  if (acquiring_) {
    event->ignore();
    return;
  }
  undoCut_ = QImage();
  QDialog::closeEvent(event);
}

void TdlgCapture::reject() {
  // Disabling Cancel is not enough, since Escape also ends up here.
  if (acquiring_) return;
  undoCut_ = QImage();
  QDialog::reject();
}

bool TdlgCapture::eventFilter(QObject *watched, QEvent *event) {
  // Only notes the modifiers for ShiftHeld and lets the event continue. The cast is valid because
  // both event types are mouse events.
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
    clickModifiers_ = static_cast<QMouseEvent *>(event)->modifiers();
  if (watched == laAng && event->type() == QEvent::MouseButtonRelease) {
    GuardUi([this] { SetAngle(0); });
    // The release on the angle label is used up here and does not go on to the label itself.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

QString &LastTwainSource() {
  // Created on the first call and kept until the program ends. It is empty until a scan outside
  // the dialog has succeeded.
  static QString name;
  return name;
}

// A scan without the dialog; the messages as in the dialog.
bool ScanWithoutDialog(const QString &record, QImage &acquired) {
  const QString source = GetTagValue(QStringLiteral("TwainDriver"), record);
  // Unloading first gives this scan a fresh manager, also when the dialog had left one loaded.
  if (TwainState > 0) UnloadTwain();
  if (!InitTwain()) {
    MsgInfo(QStringLiteral("Misslyckades att öppna twainhanteraren."));
    return false;
  }
  // Stays at -1 when the source cannot be selected, so that case gets a failure message as well.
  // Only -2 ends without one.
  int code = -1;
  if (SelectTwainSourceByName(source)) {
    SetTwainShowUI(GetTagValue(QStringLiteral("TwainUI"), record) != QLatin1String("0"));
    code = AcquireTwainWithSettings(acquired);
    // The name is read while the manager is still loaded, and only a successful scan replaces the
    // remembered one.
    if (code == 0) LastTwainSource() = SelectedTwainSourceName();
  }
  // Waiting events are handled before the manager is unloaded.
  QCoreApplication::processEvents();
  UnloadTwain();
  if (code != 0) {
    if (code != -2) MsgInfo(TwainAcquireFailureText(code));
    return false;
  }
  return true;
}

// The live picture in the dialog without its column and status bar; the
// first freeze accepts.
bool CameraWithoutDialog(const QString &record, QImage &acquired) {
  TdlgCapture dialog;
  // The hidden column is also what keyPressEvent looks at to let Enter freeze and accept at once.
  dialog.paRight->hide();
  dialog.StatusBar1->hide();
  // No proportion is passed on, because AcquireImage cuts the picture itself afterwards.
  CaptureRequest request;
  request.method = CaptureMethodCode::DirectShow;
  request.kind = -1;
  request.driver = GetTagValue(QStringLiteral("ds-source"), record);
  request.dsFormat = GetTagValue(QStringLiteral("ds-format"), record);
  request.caption = QStringLiteral("ds");
  return dialog.GetImageTw(request, acquired);
}

}  // namespace

QString LastAcquiredTwainSource() { return LastTwainSource(); }

// Fetches a picture by the given method and cuts it to the wanted proportion. The camera plugins
// and the older video driver are not handled here; they are logged and give false.
bool AcquireImage(CaptureMethodCode method, const QString &params, QImage &bitmap, int kind) {
  QString record = params;
  // The older keys stand for the newer ones when only they are present.
  if (!HasTag(QStringLiteral("TwainDriver"), record) && HasTag(QStringLiteral("Driver"), record))
    record = SetTagValue(QStringLiteral("TwainDriver"), GetTagValue(QStringLiteral("Driver"), record), record);
  if (!HasTag(QStringLiteral("TwainUI"), record) && HasTag(QStringLiteral("ScanUI"), record))
    record = SetTagValue(QStringLiteral("TwainUI"), GetTagValue(QStringLiteral("ScanUI"), record), record);
  // Filled in place of bitmap, so a cancelled or failed acquisition leaves the caller's picture as
  // it was.
  QImage acquired;
  if (method == CaptureMethodCode::File) {
    FileChooserRequest request;
    request.mode = FileChooserRequest::Mode::Open;
    request.caption = LangText(QStringLiteral("Öppna"), QStringLiteral("Öppna"));
    request.filter = kAcquireFilter;
    const QStringList files = HookChooseFiles(request);
    if (files.isEmpty()) return false;
    if (RefusedPictureFile(files.first())) return false;
    if (!LoadPictureEx(files.first(), acquired)) {
      Log(QStringLiteral("Bildimport: kunde inte läsa bilden \"%1\".").arg(files.first()));
      return false;
    }
  } else if (method == CaptureMethodCode::Twain) {
    if (!ScanWithoutDialog(record, acquired)) return false;
  } else if (method == CaptureMethodCode::SignaturePad) {
    if (!GetEpadSignatureImage(acquired)) return false;
  } else if (method == CaptureMethodCode::DirectShow) {
    if (!CameraWithoutDialog(record, acquired)) return false;
  } else {
    Log(QStringLiteral("Bildimport: metoden %1 finns inte i denna version.").arg(int(method)));
    return false;
  }
  // Brings pictures from file, scanner, pad and camera to one format before the common cut, so the
  // caller need not care where the picture came from.
  acquired = acquired.convertToFormat(QImage::Format_RGB32);
  bitmap = CutMiddleToProportion(acquired, GetTagValue(QStringLiteral("Proportion"), record), kind);
  return true;
}
