/*
 * Lays out and runs the print preview window. ShowPreviewWindow creates a TdlgPreview, shrinks the
 * page in proportion if it exceeds the room the screen leaves, and places the window before
 * showing it. Then either an installed responder answers, or the dialog runs modally until
 * something ends it. The answer travels two ways: as a modal result and through three global
 * flags, from which ShowPreview takes its return value. A change to Image1's size has to be
 * followed by placeShadow, because the outline, the shadow and the scrolled page are all placed
 * from the image's geometry.
 */
#include "layout_engine/view/preview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "layout_engine/images/resample.h"

bool PreviewPrintPressed = false;
bool PreviewClosePressed = false;
bool PreviewNextPressed = false;
TdlgPreview *dlgPreview = nullptr;

namespace {

// The window's frame and margins around the page, and the shadow's width.
constexpr int kExtraWidth = 86;
constexpr int kExtraHeight = 114;
constexpr int kExtraHeightSetSize = 126;
constexpr int kShadow = 9;
constexpr int kButtonBarHeight = 54;

// Held in a function so that it is built at first use; the reference lets SetPreviewResponder
// replace it in place.
PreviewResponder &Responder() {
  static PreviewResponder responder;
  return responder;
}

QSize &ScreenOverride() {
  static QSize size;
  return size;
}

QSize ScreenSize(const QWidget *window) {
  // A default QSize is empty, and so is one with either side zero or less; each leaves the real
  // screen in charge.
  if (!ScreenOverride().isEmpty()) return ScreenOverride();
  const QScreen *screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

QFrame *Bevel(QWidget *parent, QFrame::Shape shape) {
  auto *line = new QFrame(parent);
  line->setFrameShape(shape);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QFrame *ShadowBar(QWidget *parent) {
  auto *bar = new QFrame(parent);
  // A child widget does not fill its background by default, so without this the gray set below
  // would not show.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, Qt::gray);
  bar->setPalette(palette);
  return bar;
}

}  // namespace

TdlgPreview::TdlgPreview(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgPreview"));
  setWindowTitle(LangText(QStringLiteral("Print preview"), QStringLiteral("Förhandsgranska")));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ScrollBox = new QScrollArea(this);
  ScrollBox->setFrameShape(QFrame::NoFrame);
  // The page keeps the size placeShadow gives it, and scroll bars appear once it outgrows the
  // view.
  ScrollBox->setWidgetResizable(false);
  // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
  Page = new QWidget;
  Image1 = new QLabel(Page);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setScaledContents(true);
  Image1->move(32, 16);
  Shape1 = new QFrame(Page);
  Shape1->setFrameShape(QFrame::Box);
  // The outline covers the image, so mouse events have to pass through it.
  Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
  Shape1->move(Image1->pos());
  shRight = ShadowBar(Page);
  shBottom = ShadowBar(Page);
  ScrollBox->setWidget(Page);
  layout->addWidget(ScrollBox, 1);

  paButtons = new QFrame(this);
  paButtons->setFixedHeight(kButtonBarHeight);
  auto *barLayout = new QVBoxLayout(paButtons);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->setSpacing(0);
  barLayout->addWidget(Bevel(paButtons, QFrame::HLine));
  auto *row = new QHBoxLayout;
  row->setContentsMargins(8, 8, 8, 8);
  barLayout->addLayout(row, 1);

  tbStretch = new QToolBar(paButtons);
  tbStretch->setObjectName(QStringLiteral("tbStretch"));
  btStretch = new QToolButton(tbStretch);
  btStretch->setCheckable(true);
  btStretch->setChecked(true);
  btStretch->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
  btScroll = new QToolButton(tbStretch);
  btScroll->setCheckable(true);
  btScroll->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  btScroll->setToolTip(QStringLiteral("100 %"));
  auto *group = new QButtonGroup(tbStretch);
  group->setExclusive(true);
  group->addButton(btStretch);
  group->addButton(btScroll);
  tbStretch->addWidget(btStretch);
  tbStretch->addWidget(btScroll);
  // Stays hidden unless ShowPreviewWindow has to reduce the page; a page that fits has no second
  // size to switch to.
  tbStretch->setVisible(false);
  connect(btStretch, &QToolButton::clicked, this, [this] { btStretchClick(); });
  connect(btScroll, &QToolButton::clicked, this, [this] { btStretchClick(); });
  row->addWidget(tbStretch);
  row->addStretch(1);

  btNext = new QPushButton(LangText(QStringLiteral("Next page >"), QStringLiteral("Nästa sida >")), paButtons);
  btPrint = new QPushButton(LangText(QStringLiteral("Print"), QStringLiteral("Skriv ut")), paButtons);
  btClose = new QPushButton(LangText(QStringLiteral("Close"), QStringLiteral("Stäng")), paButtons);
  Bevel3 = Bevel(paButtons, QFrame::VLine);
  Bevel2 = Bevel(paButtons, QFrame::VLine);
  btNext->setVisible(false);
  btPrint->setVisible(false);
  // The casts give the list one element type; the pointers differ in class, so it could not be
  // deduced otherwise.
  for (QWidget *widget : {static_cast<QWidget *>(btNext), static_cast<QWidget *>(Bevel3),
                          static_cast<QWidget *>(btPrint), static_cast<QWidget *>(Bevel2),
                          static_cast<QWidget *>(btClose)})
    row->addWidget(widget);
  connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
  connect(btPrint, &QPushButton::clicked, this, [this] { btPrintClick(); });
  connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });
  layout->addWidget(paButtons);

  // FormCreate: room for an A4 page at four pixels per millimetre.
  setSize(1188, 840);
  PreviewPrintPressed = false;
  TranslateForm(this, QString());
}

// The window gets the page size plus margins, cut down to the screen. On a 1920 x 1080 screen, a
// page 840 wide and 1188 high asks for 926 x 1314; as 1314 exceeds 1027, the height becomes 1026
// and the top 12. Any picture on display is cleared.
bool TdlgPreview::setSize(int pageHeight, int pageWidth) {
  const QSize screen = ScreenSize(this);
  Image1->resize(pageWidth, pageHeight);
  Shape1->resize(pageWidth, pageHeight);
  Image1->setPixmap(QPixmap());
  int width = pageWidth + kExtraWidth;
  int height = pageHeight + kExtraHeightSetSize;
  if (screen.width() < width) width = screen.width() - 24;
  int top = (screen.height() - height) / 2;
  if (height > screen.height() - 53) {
    height = screen.height() - 54;
    top = 12;
  }
  setGeometry((screen.width() - width) / 2, top, width, height);
  placeShadow();
  return true;
}

void TdlgPreview::placeShadow() {
  Shape1->setGeometry(Image1->geometry());
  // Both bars start 9 pixels in from the image's corner and are as long as its side, so they meet
  // at the bottom right like a cast shadow.
  shBottom->setGeometry(Image1->x() + kShadow, Image1->y() + Image1->height(), Image1->width(), kShadow);
  shRight->setGeometry(Image1->x() + Image1->width(), Image1->y() + kShadow, kShadow, Image1->height());
  Page->resize(Image1->x() + Image1->width() + kShadow + 16, Image1->y() + Image1->height() + kShadow + 16);
}

void TdlgPreview::showPicture(const QImage &picture, QSize size) {
  Image1->resize(size);
  Image1->setPixmap(QPixmap::fromImage(picture));
  placeShadow();
}

void TdlgPreview::showEvent(QShowEvent *event) {
  PreviewPrintPressed = false;
  // Each divider shows only with its button. isVisibleTo tells whether the button is shown within
  // the window, whatever the state of the window itself.
  Bevel2->setVisible(btPrint->isVisibleTo(this));
  Bevel3->setVisible(btNext->isVisibleTo(this));
  QDialog::showEvent(event);
}

void TdlgPreview::changeEvent(QEvent *event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Window systems deactivate a new window before the user has seen it:
  // only a window that has been active closes when another one takes over.
  if (isActiveWindow()) {
    wasActive_ = true;
  } else if (wasActive_ && isVisible()) {
    // Ends with the Close result but leaves PreviewClosePressed false, as no button was pressed.
    done(kPreviewClose);
  }
}

void TdlgPreview::btPrintClick() {
  // Set before done(), so the flag is already in place when the caller gets the result.
  PreviewPrintPressed = true;
  done(kPreviewPrint);
}

void TdlgPreview::btNextClick() {
  PreviewNextPressed = true;
  done(kPreviewNext);
}

void TdlgPreview::btCloseClick() {
  PreviewClosePressed = true;
  done(kPreviewClose);
}

void TdlgPreview::btStretchClick() {
  const QSize screen = ScreenSize(this);
  if (btScroll->isChecked()) {
    imSmooth = Image1->pixmap().toImage();
    showPicture(imOrg, imOrg.size());
    if (Image1->width() > width() - kExtraWidth) {
      // A page wider than this leaves the window at that width and scrolls. On a 1920 screen the
      // limit is 1834: a page 1800 wide gets a window of 1886, one 2480 wide gets 1834.
      const int widest = screen.width() - kExtraWidth;
      resize(widest < Image1->width() ? widest : Image1->width() + kExtraWidth, height());
    }
  } else {
    showPicture(imSmooth, QSize(FitWidth, FitHeight));
    resize(FitWidth + kExtraWidth, height());
  }
  // Only the horizontal position is centred again; the window keeps its top.
  move((screen.width() - width()) / 2, y());
}

int ShowPreviewWindow(QImage &bitmap, bool showPrint, bool showNext) {
  auto *dialog = new TdlgPreview(qobject_cast<QWidget *>(QApplication::activeWindow()));
  dlgPreview = dialog;
  PreviewPrintPressed = PreviewClosePressed = PreviewNextPressed = false;

  const QSize screen = ScreenSize(dialog);
  int w = bitmap.width(), h = bitmap.height();
  const int maxW = screen.width() - kExtraWidth;
  // With the 114 added for the frame, a page reduced to this height makes a window 60 pixels
  // shorter than the screen, placed 8 from the top.
  const int maxH = screen.height() - 174;
  if (w > maxW || h > maxH) {
    double ratio;
    // The side that overshoots more sets the ratio, so the other one fits too. On a 1920 x 1080
    // screen the room is 1834 x 906; a page of 840 x 1188 takes the height branch with ratio 906 /
    // 1188 = 0.763 and becomes 641 x 906, shown as 76 % in the tooltip.
    if (double(h) / maxH < double(w) / maxW) {
      ratio = double(maxW) / w;
      h = int(RoundHalfEven(h * ratio));
      w = maxW;
    } else {
      ratio = double(maxH) / h;
      w = int(RoundHalfEven(w * ratio));
      h = maxH;
    }
    // Kept before the reduction, because bitmap may be replaced by the smaller copy below.
    dialog->imOrg = bitmap.copy();
    QImage reduced(w, h, QImage::Format_RGB32);
    // A new image starts with a default resolution, so the page's own is carried over.
    reduced.setDotsPerMeterX(bitmap.dotsPerMeterX());
    reduced.setDotsPerMeterY(bitmap.dotsPerMeterY());
    // If resampling fails, bitmap stays full size and the label scales it to w x h while drawing.
    if (ResizeBitmapWithFilter(bitmap, reduced, int(ResampleFilter::Mitchell))) bitmap = reduced;
    dialog->tbStretch->setVisible(true);
    dialog->btStretch->setToolTip(FormatText(QStringLiteral("%d %%"), {int(RoundHalfEven(ratio * 100))}));
    dialog->setGeometry((screen.width() - (w + kExtraWidth)) / 2, 8, w + kExtraWidth, h + kExtraHeight);
  } else {
    dialog->setGeometry((screen.width() - (w + kExtraWidth)) / 2, (screen.height() - (h + kExtraHeight)) / 2,
                        w + kExtraWidth, h + kExtraHeight);
  }
  dialog->FitWidth = w;
  dialog->FitHeight = h;
  dialog->showPicture(bitmap.copy(), QSize(w, h));
  dialog->btPrint->setVisible(showPrint);
  dialog->btNext->setVisible(showNext);

  int result = kPreviewClose;
  if (const PreviewResponder &responder = Responder()) {
    // The planned geometry is applied again after show(), and pending events are handled, before
    // the responder sees the window. Its flag is set only after that, since showEvent clears
    // PreviewPrintPressed.
    const QRect placed = dialog->geometry();
    dialog->show();
    dialog->setGeometry(placed);
    QCoreApplication::processEvents();
    switch (responder(*dialog)) {
      case PreviewAnswer::Print: PreviewPrintPressed = true, result = kPreviewPrint; break;
      case PreviewAnswer::Next: PreviewNextPressed = true, result = kPreviewNext; break;
      case PreviewAnswer::Close: PreviewClosePressed = true, result = kPreviewClose; break;
    }
  } else {
    result = HookModalDialog(dialog);
    // Any other result, such as the 0 that Esc gives, counts as Close; the three flags then stay
    // false.
    if (result != kPreviewPrint && result != kPreviewNext) result = kPreviewClose;
  }
  // Another preview opened meanwhile may have taken over the pointer, so it is cleared only if it
  // still names this window.
  if (dlgPreview == dialog) dlgPreview = nullptr;
  delete dialog;
  return result;
}

bool ShowPreview(QImage &bitmap, bool showPrint, bool showNext) {
  ShowPreviewWindow(bitmap, showPrint, showNext);
  return PreviewPrintPressed;
}

PreviewResponder SetPreviewResponder(PreviewResponder responder) {
  // The moved-from slot is assigned at once, so its unspecified state is never used.
  PreviewResponder previous = std::move(Responder());
  Responder() = std::move(responder);
  return previous;
}

void SetPreviewScreenSize(QSize size) { ScreenOverride() = size; }
