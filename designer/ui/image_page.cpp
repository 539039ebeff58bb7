// The property panel's page "Image": the settings of fixed pictures (the
// picture file) and variable pictures (their data and anchoring), the
// proportions, a transparent colour taken from a corner of the picture or
// chosen, with its tolerance (edited on a floating slider) and edge search,
// and the grey-scale and line effects. Pictures are redrawn with the
// engine's display effects, so the card shows what will be printed.

#include <functional>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/ui/field_tokens.h"
#include "designer/core/undo_history.h"
#include "designer/ui/colour_box.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/field_menu.h"
#include "designer/ui/image_dialogs.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/images/rotation.h"

namespace {

// Names of dynamic properties that carry state on the controls. "tag" holds the tolerance on
// btTolerance, but on paFloating it holds the button being edited. "imageIndex" is the icon shown,
// and "hint" is the anchoring name of a menu item.
const char kTagProperty[] = "tag";
const char kIconProperty[] = "imageIndex";
const char kHintProperty[] = "hint";

// The icon indexes of the page's image list.
constexpr int kIconUpperLeft = 24;
constexpr int kIconUpperRight = 25;
constexpr int kIconCenter = 26;
constexpr int kIconLowerLeft = 27;
constexpr int kIconLowerRight = 28;
// The effect icons are also the state of btImageFX: cbTransparentColorChange decides by the icon
// index which effect to write.
constexpr int kIconGrey = 38;
constexpr int kIconNoEffect = 45;
constexpr int kIconLines = 46;

// The first colour item of the transparency box: after "(Ingen)" and the
// four corners.
constexpr int kFirstColourItem = 5;

// The box's standard colours in the order of its items: item 5 is "000000" and item 20 is
// "FFFFFF". The order must follow the box, since the drawing finds a colour by its position.
const char *const kTableHex[] = {"000000", "800000", "008000", "808000", "000080", "800080", "008080", "808080",
                                 "C0C0C0", "FF0000", "00FF00", "FFFF00", "0000FF", "FF00FF", "00FFFF", "FFFFFF"};

QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

// Returns a new key text and leaves the object as it is. The callers store the result through
// document_.ChangeObject.
QString PutEntry(const QString &keyText, const QString &key, const QString &value) {
  return PutTagValueSep(key, value, keyText, QStringLiteral("\t"));
}

bool IsImageObjectKind(int kind) { return kind == DesignKind::FixedPicture || kind == DesignKind::Photo; }

int IconOf(const QObject *object) { return object->property(kIconProperty).toInt(); }

void SetIcon(QToolButton *button, int index) {
  // The index is kept beside the icon because a QIcon cannot be asked which picture it shows.
  // IconOf reads it back when a choice has to be written or ticked.
  button->setProperty(kIconProperty, index);
  button->setIcon(TPropertyPanel::ImageListIcon(index));
}

int TagOf(const QObject *object) { return object->property(kTagProperty).toInt(); }

// An integer text or the fallback (the layout keys' numbers).
int IntOfText(const QString &text, int fallback) {
  bool ok = false;
  // The ok flag of toInt is needed as well as the text test: a text of digits too large for an int
  // passes as an integer text but gives the fallback.
  const int value = IsIntegerStr(text) ? text.toInt(&ok) : 0;
  return ok ? value : fallback;
}

// A hex colour text as a colour value; -1 for anything that is not six hex
// digits.
qint32 HexColourOrNone(const QString &text) {
  try {
    return HexRgbToColor(text);
  } catch (const ConversionError &) {
    return -1;
  }
}

QColor ColourOfValue(qint32 value) { return QColor(ColorValueToRgb(value)); }

// The corner of an anchor item's swatch: the inner square's offset.
QPoint AnchorCorner(int anchor, int outer, int inner) {
  // The anchors lie as on a numeric keypad: 7 upper left, 9 upper right, 1 lower left, 3 lower
  // right. For an outer side of 11 and an inner one of 6, far is 5, so anchor 3 gives (5, 5).
  const int far = outer - inner;
  switch (anchor) {
    case 7: return QPoint(0, 0);
    case 9: return QPoint(far, 0);
    case 3: return QPoint(far, far);
    default: return QPoint(0, far);  // 1, lower left
  }
}

// The transparency box: the colour box with the corners, drawn by the
// window (the corners show the picture's colours there).
class TransparentColourBox : public TColourCombo {
 public:
  using Drawer = std::function<void(QPainter &, const QRect &, int, bool)>;
  TransparentColourBox(QWidget *parent, Drawer drawer) : TColourCombo(parent, true), drawer_(std::move(drawer)) {}
  void DrawItem(QPainter &painter, const QRect &rect, int index, bool selected) const override {
    // The box knows nothing of the document; the drawer handed in by the panel looks up the
    // current object. It captures the panel, so the box must not outlive it.
    drawer_(painter, rect, index, selected);
  }

 private:
  Drawer drawer_;
};

// A page of a notebook, its controls in a row.
QHBoxLayout *AddRowPage(QStackedWidget *notebook, const char *name) {
  auto *page = new QWidget(notebook);
  page->setObjectName(QLatin1String(name));
  auto *row = new QHBoxLayout(page);
  row->setContentsMargins(0, 0, 0, 0);
  // Pages are later chosen by index in the order they were added: FillImagePage counts on "Logo"
  // being 0 and "Photo" 1. The page itself is reached through the parentWidget of the layout
  // returned.
  notebook->addWidget(page);
  return row;
}

// Hides the floating slider when it loses the focus or a tool bar is
// clicked.
class FloatingSliderWatcher : public QObject {
 public:
  FloatingSliderWatcher(TPropertyPanel &panel) : QObject(&panel), panel_(panel) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // One filter serves two kinds of widget. The slider is watched for the loss of focus, the
    // others for a mouse press. It returns false throughout, so the watched widget still gets the
    // event and a press also does its normal work.
    if (watched == panel_.tbFloating && event->type() == QEvent::FocusOut)
      GuardUi([this] { panel_.tbFloatingExit(); });
    else if (watched != panel_.tbFloating && event->type() == QEvent::MouseButtonPress)
      GuardUi([this] { panel_.tbLayoutEditClick(); });
    return false;
  }

 private:
  TPropertyPanel &panel_;
};

// A click on the tolerance label opens the slider as its button does.
class ToleranceLabelClick : public QObject {
 public:
  explicit ToleranceLabelClick(TPropertyPanel &panel) : QObject(&panel), panel_(panel) {}

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    // The label is enabled together with btTolerance, so testing it here keeps the slider closed
    // for an object without a transparent colour.
    if (event->type() == QEvent::MouseButtonRelease && panel_.laTolerance->isEnabled())
      GuardUi([this] { panel_.laToleranceClick(); });
    return false;
  }

 private:
  TPropertyPanel &panel_;
};

// The picture-data panel's resizes.
class PhotoDataResize : public QObject {
 public:
  explicit PhotoDataResize(TPropertyPanel &panel) : QObject(&panel), panel_(panel) {}

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    // The frame edPhotoData belongs to no layout, so nothing else would make it follow the width
    // of its panel.
    if (event->type() == QEvent::Resize) panel_.paPhotoDataResize();
    return false;
  }

 private:
  TPropertyPanel &panel_;
};

QLabel *PageLabel(QWidget *parent, const char *name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

QToolButton *PageButton(QWidget *parent, const char *name, const QString &text, bool checkable = false) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  // The caption doubles as the tool tip. Buttons made with an empty text are given a tool tip and
  // an icon by the caller.
  button->setToolTip(text);
  button->setCheckable(checkable);
  return button;
}

// The pictures of the variable picture kinds on nbTypImage: a person, a
// signature, "DB".
QLabel *KindPicture(QWidget *parent, int page) {
  // Page 0 is the person, 1 the signature and 2 "DB", the same numbers FillImagePage passes to
  // nbTypImage.
  QPixmap pixmap(22, 22);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x40, 0x40, 0x80), 1.5));
  if (page == 0) {
    painter.setBrush(QColor(0x90, 0x90, 0xB0));
    painter.drawEllipse(QRectF(7, 2, 8, 9));
    QPainterPath body;
    body.moveTo(3, 21);
    body.cubicTo(3, 11, 19, 11, 19, 21);
    painter.drawPath(body);
  } else if (page == 1) {
    QPainterPath scribble;
    scribble.moveTo(1, 15);
    scribble.cubicTo(5, 3, 8, 20, 11, 11);
    scribble.cubicTo(14, 4, 17, 18, 21, 9);
    painter.drawPath(scribble);
    painter.drawLine(1, 19, 21, 19);
  } else {
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawRect(QRectF(0.5, 0.5, 21, 21));
    painter.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, QStringLiteral("DB"));
  }
  // Painting has to end before the pixmap is handed on, as a pixmap must not be shared while a
  // painter is still active on it.
  painter.end();
  auto *label = new QLabel(parent);
  label->setPixmap(pixmap);
  label->setObjectName(QLatin1String(page == 0 ? "Default" : page == 1 ? "Sign" : "DB"));
  return label;
}

}  // namespace

QIcon TPropertyPanel::ImageListIcon(int index) {
  // The icons are drawn in code, so no image files are needed. An index not listed gives the empty
  // frame, the same picture as kIconNoEffect.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const QColor frame(0x60, 0x60, 0x60);
  switch (index) {
    case kIconUpperLeft:
    case kIconUpperRight:
    case kIconCenter:
    case kIconLowerLeft:
    case kIconLowerRight: {
      painter.setPen(frame);
      painter.setBrush(Qt::white);
      painter.drawRect(1, 1, 13, 13);
      const QPoint at = index == kIconUpperLeft    ? QPoint(3, 3)
                        : index == kIconUpperRight ? QPoint(8, 3)
                        : index == kIconCenter     ? QPoint(5, 5)
                        : index == kIconLowerLeft  ? QPoint(3, 8)
                                                   : QPoint(8, 8);
      painter.fillRect(QRect(at, QSize(5, 5)), QColor(0x20, 0x40, 0xA0));
      break;
    }
    case kIconGrey:
      // Four bars of 3 pixels, with saturation 0 and the brightness 40, 100, 160 and 220, so they
      // run from dark to light grey.
      for (int i = 0; i < 4; ++i) painter.fillRect(QRect(1 + i * 3, 2, 3, 12), QColor::fromHsv(0, 0, 40 + i * 60));
      painter.setPen(frame);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(1, 2, 12, 11);
      break;
    case kIconLines:
      painter.setPen(frame);
      painter.drawRect(1, 1, 13, 13);
      for (int y = 4; y <= 12; y += 3) painter.drawLine(3, y, 12, y);
      break;
    default:  // no effect
      painter.setPen(frame);
      painter.drawRect(1, 1, 13, 13);
      break;
  }
  painter.end();
  return QIcon(pixmap);
}

void TPropertyPanel::BuildImagePage(QWidget *keyTrap) {
  // Kept for ShowFloatingSlider, which parks the focus there. This method has to run before
  // HideSliderOnPress and the filling of the page, since it creates the watcher and the controls
  // they use.
  keyTrap_ = keyTrap;
  QWidget *page = widget(8);
  // The cast is not checked: page 8 must already have a horizontal layout when this runs.
  auto *row = static_cast<QHBoxLayout *>(page->layout());
  row->setSpacing(3);
  // Wraps a slot's body in GuardUi. The body is copied into the returned lambda because the
  // connection outlives this method. The lambda takes no arguments, so the values that some
  // signals carry are dropped.
  const auto guarded = [](auto body) { return [body] { GuardUi(body); }; };

  // The picture file of a fixed picture, the data of a variable one.
  nbImage = new QStackedWidget(page);
  nbImage->setObjectName(QStringLiteral("nbImage"));
  QHBoxLayout *logoRow = AddRowPage(nbImage, "Logo");
  QWidget *logo = logoRow->parentWidget();
  laFileNameLabel = PageLabel(logo, "laFileNameLabel", QStringLiteral("Filnamn: "));
  eFileName = new QLineEdit(logo);
  eFileName->setObjectName(QStringLiteral("eFileName"));
  // The box only displays. It shows a shortened path, while its tool tip holds the full one, which
  // btnOpenFileClick reads back.
  eFileName->setEnabled(false);
  eFileName->setFixedWidth(150);
  btnOpenFile = PageButton(logo, "btnOpenFile", QStringLiteral("Välj bildfil"));
  logoRow->addWidget(laFileNameLabel);
  logoRow->addWidget(eFileName);
  logoRow->addWidget(btnOpenFile);

  QHBoxLayout *photoRow = AddRowPage(nbImage, "Photo");
  QWidget *photo = photoRow->parentWidget();
  laPhotoData = PageLabel(photo, "laPhotoData", QStringLiteral("Data: "));
  paPhotoData = new QWidget(photo);
  paPhotoData->setObjectName(QStringLiteral("paPhotoData"));
  auto *dataRow = new QHBoxLayout(paPhotoData);
  dataRow->setContentsMargins(0, 0, 0, 0);
  rePhotoData = new QTextEdit(paPhotoData);
  rePhotoData->setObjectName(QStringLiteral("rePhotoData"));
  rePhotoData->setAcceptRichText(false);
  rePhotoData->setLineWrapMode(QTextEdit::NoWrap);
  rePhotoData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rePhotoData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rePhotoData->setFixedHeight(24);
  dataRow->addWidget(rePhotoData);
  // A frame under the data box, as wide as the panel.
  edPhotoData = new QLineEdit(paPhotoData);
  edPhotoData->setObjectName(QStringLiteral("edPhotoData"));
  edPhotoData->setReadOnly(true);
  edPhotoData->setFocusPolicy(Qt::NoFocus);
  edPhotoData->setFixedHeight(24);
  // Puts the frame behind the data box, which would otherwise be covered by it.
  edPhotoData->lower();
  paPhotoData->installEventFilter(new PhotoDataResize(*this));
  paPhotoData->setFixedWidth(150);
  btPhotoData = PageButton(photo, "btPhotoData", QStringLiteral("..."));
  btPhotoData->setToolTip(QStringLiteral("Databild - sökväg"));
  btPhotoAdjust = PageButton(photo, "btPhotoAdjust", QString());
  btPhotoAdjust->setToolTip(QStringLiteral("Justera bild"));
  SetIcon(btPhotoAdjust, kIconUpperLeft);
  photoRow->addWidget(laPhotoData);
  photoRow->addWidget(paPhotoData);
  photoRow->addWidget(btPhotoData);
  photoRow->addWidget(btPhotoAdjust);

  pmDbImageAdjust = new QMenu(this);
  pmDbImageAdjust->setObjectName(QStringLiteral("pmDbImageAdjust"));
  // The pos texts are written to the object's "pos" entry, and FillImagePage compares against the
  // same spellings, so a change here needs one there too.
  const struct {
    const char *caption;
    const char *pos;
    int icon;
  } anchorings[] = {{"Justera bild i övre vänstra hörnet", "UpperLeft", kIconUpperLeft},
                    {"Justera bild i övre högra hörnet", "UpperRight", kIconUpperRight},
                    {"Centrera bild", "Center", kIconCenter},
                    {"Justera bild i nedre vänstra hörnet", "LowerLeft", kIconLowerLeft},
                    {"Justera bild i nedra högra hörnet", "LowerRight", kIconLowerRight}};
  for (const auto &anchoring : anchorings) {
    QAction *item = pmDbImageAdjust->addAction(ImageListIcon(anchoring.icon), QString::fromUtf8(anchoring.caption));
    item->setObjectName(QStringLiteral("mi") + QLatin1String(anchoring.pos));
    item->setCheckable(true);
    item->setProperty(kHintProperty, QLatin1String(anchoring.pos));
    item->setProperty(kIconProperty, anchoring.icon);
    // The item is passed on as the sender, which tells cbPhotoTypeChange to write "pos" and not
    // "dat". The pointer is captured by value, as the loop moves on.
    connect(item, &QAction::triggered, this, guarded([this, item] { cbPhotoTypeChange(item); }));
  }

  nbTypImage = new QStackedWidget(page);
  nbTypImage->setObjectName(QStringLiteral("nbTypImage"));
  for (int i = 0; i < 3; ++i) nbTypImage->addWidget(KindPicture(nbTypImage, i));
  nbTypImage->setFixedSize(22, 22);

  btRatio = PageButton(page, "btRatio", QStringLiteral("Behåll proportion"), true);
  laTransparent = PageLabel(page, "laTransparent", QStringLiteral("Genomskinlig färg: "));
  cbTransparentColor = new TransparentColourBox(page, [this](QPainter &painter, const QRect &rect, int index,
                                                             bool selected) {
    cbTransparentColorDrawItem(painter, rect, index, selected);
  });
  cbTransparentColor->setObjectName(QStringLiteral("cbTransparentColor"));
  cbTransparentColor->setMinimumWidth(180);
  laTolerance = PageLabel(page, "laTolerance", LangText(QStringLiteral("Tolerance"), QStringLiteral("Tolerans")) +
                                                   QStringLiteral(": 0"));
  // Reserves room for three more digits, so that the controls to the right do not move while the
  // slider changes the number.
  laTolerance->setMinimumWidth(laTolerance->fontMetrics().horizontalAdvance(laTolerance->text() + QStringLiteral("255")));
  btTolerance = PageButton(page, "btTolerance", QStringLiteral("▾"));
  btTolerance->setToolTip(laTolerance->text());
  // The tag holds the tolerance itself. The slider starts from it and writes to it, and the label
  // is made from it.
  btTolerance->setProperty(kTagProperty, 0);
  btTransparentMagic = PageButton(page, "btTransparentMagic", QStringLiteral("Hitta kant"), true);
  udTransparentFeather = new QSpinBox(page);
  udTransparentFeather->setObjectName(QStringLiteral("udTransparentFeather"));
  udTransparentFeather->setRange(0, 255);
  udTransparentFeather->setToolTip(QStringLiteral("Kantutökning"));
  btImageFX = PageButton(page, "btImageFX", QString());
  btImageFX->setToolTip(QStringLiteral("Bildeffekt"));
  SetIcon(btImageFX, kIconNoEffect);
  pmImageFX = new QMenu(this);
  pmImageFX->setObjectName(QStringLiteral("pmImageFX"));
  miImFxNone = pmImageFX->addAction(ImageListIcon(kIconNoEffect), QStringLiteral("(Ingenting)"));
  miImFxNone->setObjectName(QStringLiteral("miImFxNone"));
  miImFxNone->setProperty(kIconProperty, kIconNoEffect);
  miImFxGray = pmImageFX->addAction(ImageListIcon(kIconGrey), QStringLiteral("Gråskala"));
  miImFxGray->setObjectName(QStringLiteral("miImFxGray"));
  miImFxGray->setProperty(kIconProperty, kIconGrey);
  miImFxLines = pmImageFX->addAction(ImageListIcon(kIconLines), QStringLiteral("Linjer"));
  miImFxLines->setObjectName(QStringLiteral("miImFxLines"));
  miImFxLines->setProperty(kIconProperty, kIconLines);

  row->addWidget(nbImage);
  row->addWidget(nbTypImage);
  row->addWidget(btRatio);
  row->addWidget(laTransparent);
  row->addWidget(cbTransparentColor);
  row->addWidget(laTolerance);
  row->addWidget(btTolerance);
  row->addWidget(btTransparentMagic);
  row->addWidget(udTransparentFeather);
  row->addWidget(btImageFX);
  row->addStretch(1);

  // The floating slider, below the button whose value it edits.
  paFloating = new QFrame(host_);
  paFloating->setObjectName(QStringLiteral("paFloating"));
  paFloating->setFrameShape(QFrame::StyledPanel);
  paFloating->setFrameShadow(QFrame::Raised);
  paFloating->setAutoFillBackground(true);
  auto *floatingRow = new QHBoxLayout(paFloating);
  floatingRow->setContentsMargins(3, 3, 3, 3);
  tbFloating = new QSlider(Qt::Horizontal, paFloating);
  tbFloating->setObjectName(QStringLiteral("tbFloating"));
  tbFloating->setTickPosition(QSlider::TicksBelow);
  tbFloating->setFocusPolicy(Qt::StrongFocus);
  floatingRow->addWidget(tbFloating);
  paFloating->resize(200, 40);
  paFloating->hide();

  // The data-field popup (made with the property pages) also serves the
  // variable picture's data.
  AttachInsertFieldMenu(rePhotoData, pmInsertField);
  // The list is fetched each time the menu opens, so the token dialog offers the document's data
  // fields as they are at that moment.
  connect(pmInsertField, &QMenu::aboutToShow, this, [this] { pmInsertField->SetFieldList(document_.GetDataFields()); });

  // Connections: clicks and activations only, so that filling the page by
  // code writes nothing.
  connect(btnOpenFile, &QToolButton::clicked, this, guarded([this] { btnOpenFileClick(); }));
  connect(btRatio, &QToolButton::clicked, this, guarded([this] { btRatioClick(); }));
  // Unlike the clicks, textChanged and the valueChanged signals below also fire when code sets a
  // value. JustExit and the signal blockers in the filling methods keep such changes from being
  // written to the objects.
  connect(rePhotoData, &QTextEdit::textChanged, this, guarded([this] { cbPhotoTypeChange(rePhotoData); }));
  connect(btPhotoData, &QToolButton::clicked, this, guarded([this] { ToolButton30Click(); }));
  connect(btPhotoAdjust, &QToolButton::clicked, this, guarded([this] { btPhotoAdjustClick(); }));
  connect(pmDbImageAdjust, &QMenu::aboutToShow, this, [this] { pmDbImageAdjustPopup(); });
  connect(cbTransparentColor, &QComboBox::activated, this,
          guarded([this] { cbTransparentColorChange(cbTransparentColor); }));
  connect(btTransparentMagic, &QToolButton::clicked, this, guarded([this] { btTransparentMagicClick(); }));
  connect(udTransparentFeather, &QSpinBox::valueChanged, this, guarded([this] { udTransparentFeatherClick(); }));
  connect(btTolerance, &QToolButton::clicked, this, guarded([this] { btToleranceClick(); }));
  connect(btImageFX, &QToolButton::clicked, this, guarded([this] { btImageFXClick(); }));
  for (QAction *item : {miImFxNone, miImFxGray, miImFxLines})
    connect(item, &QAction::triggered, this, guarded([this, item] { miImFxNoneClick(item); }));
  connect(tbFloating, &QSlider::valueChanged, this, guarded([this] { tbFloatingChange(); }));
  sliderWatcher_ = new FloatingSliderWatcher(*this);
  tbFloating->installEventFilter(sliderWatcher_);
  // A press that reaches the page also closes the slider. Widgets outside the page are added
  // through HideSliderOnPress.
  page->installEventFilter(sliderWatcher_);
  // The label opens the slider as its button does.
  laTolerance->installEventFilter(new ToleranceLabelClick(*this));

  // (The data-field submenu is filled by the start timer with the rich
  // texts' connections.)
}

// Needs the watcher, so BuildImagePage must have run before.
void TPropertyPanel::HideSliderOnPress(QWidget *widget) { widget->installEventFilter(sliderWatcher_); }

// --- Filling ------------------------------------------------------------------

void TPropertyPanel::ShowImagePage() {
  const bool old = JustExit;
  // While the flag is set, cbPhotoTypeChange, btRatioClick and tbFloatingChange return at once, so
  // values set by code are not taken for edits. The old value is put back rather than false, so
  // that a call within another filling does not end the outer one's protection.
  JustExit = true;
  GuardUi([this] { FillImagePage(); });
  JustExit = old;
}

void TPropertyPanel::FillImagePage() {
  if (document_.registry().SelectionCount() == 0) return;
  // The first selected object decides what the page shows. With nothing selected, or with an
  // object that is no picture, the page keeps its former content.
  const DesignObject *object = FindDesignObject(layout_, document_.registry().SelectedObjectAt(0));
  if (object == nullptr || !IsImageObjectKind(object->kind)) return;
  // Settings that belong to one picture, such as its file, are enabled only when a single object
  // is selected.
  const bool single = document_.registry().SelectionCount() == 1;
  if (object->kind == DesignKind::FixedPicture) {
    nbImage->setCurrentIndex(0);
    btRatio->setEnabled(single);
    btnOpenFile->setEnabled(single);
    laFileNameLabel->setEnabled(btnOpenFile->isEnabled());
    // With several objects selected the path is left empty, so the box does not show the first
    // object's file as if it held for all.
    const QString path = btnOpenFile->isEnabled() ? Entry(*object, "fln") : QString();
    eFileName->setToolTip(path);
    eFileName->setText(path.isEmpty() ? QString()
                                      : ShortenPathForDisplay(path, eFileName->font(), eFileName->width() - 4));
  } else {
    nbImage->setCurrentIndex(1);
    const QString knd = Entry(*object, "knd");
    // "db" in any case marks a picture that comes from the data: its text can be edited, but its
    // proportions cannot be held. The other kinds have it the other way round.
    const bool data = knd.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0;
    rePhotoData->setEnabled(single && data);
    laPhotoData->setEnabled(rePhotoData->isEnabled());
    btPhotoData->setEnabled(rePhotoData->isEnabled());
    btRatio->setEnabled(single && !data);
    nbTypImage->setCurrentIndex(knd == QLatin1String("41") ? 1 : data ? 2 : 0);
    {
      // Setting the text fires textChanged, whose slot writes the text back to the selected
      // objects and records an undo step. Blocking it keeps a mere display from changing the
      // document.
      const QSignalBlocker blocker(rePhotoData);
      rePhotoData->setPlainText(Entry(*object, "dat"));
    }
    HighlightFieldTokens(rePhotoData);
    const QString pos = Entry(*object, "pos");
    // A missing or unknown position shows as upper left.
    SetIcon(btPhotoAdjust, pos == QLatin1String("UpperRight")   ? kIconUpperRight
                           : pos == QLatin1String("Center")     ? kIconCenter
                           : pos == QLatin1String("LowerLeft")  ? kIconLowerLeft
                           : pos == QLatin1String("LowerRight") ? kIconLowerRight
                                                                : kIconUpperLeft);
  }
  // From here on the controls show one object's keys. With several selected they keep what they
  // last showed.
  if (!single) return;
  // Keeping the proportions is the default: a missing entry counts as on, and only "0" turns it
  // off. btRatioClick and btnOpenFileClick read the entry the same way.
  btRatio->setChecked(Entry(*object, "rat") != QLatin1String("0"));
  // Lower-cased so that "logo.JPG" counts as jpg. For a fixed picture the suffix decides whether a
  // transparent colour is offered; a variable one has it in any case.
  const QString suffix = QFileInfo(Entry(*object, "fln")).suffix().toLower();
  cbTransparentColor->setEnabled(object->kind == DesignKind::Photo || suffix == QLatin1String("bmp") ||
                                 suffix == QLatin1String("jpg"));
  laTransparent->setEnabled(cbTransparentColor->isEnabled());
  // A null sender means refresh only: the controls are set from the object and nothing is written.
  cbTransparentColorChange(nullptr);
}

bool TPropertyPanel::SelectAnchorItem(QComboBox *box, int n) {
  for (int i = 0; i < box->count(); ++i) {
    const QString text = box->itemText(i);
    // Anchor items begin with "#" and one digit, so n = 7 finds the item that starts with "#7". An
    // n outside 0 to 9 matches no digit and gives false, with the selection left alone.
    if (text.size() >= 2 && text[0] == u'#' && text[1] == QChar(u'0' + n)) {
      box->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

qint32 TPropertyPanel::AnchorColourOf(int objectId, int anchor) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  ImageControl *image = surface_.ImageOf(objectId);
  if (object == nullptr || image == nullptr) return kNoColour;
  // An anchor of -1 asks for the object's own one. If its trp entry holds a colour such as
  // "FF0000", the conversion falls back to -1 and the range test below answers kNoColour.
  if (anchor == -1) anchor = IntOfText(Entry(*object, "trp"), -1);
  if (anchor < 1 || anchor > 9) return kNoColour;
  // The untouched picture when the effects keep one.
  const QImage *cache = FindCacheImage(image->picture());
  // Sampling the cached picture gives the colour as it is in the file. After a grey-scale effect
  // the displayed picture would yield greys instead.
  const QImage pixels = cache != nullptr ? *cache : image->picture().toImage();
  return GetPixelAtAnchor(anchor, pixels);
}

// --- Transparency and effects ---------------------------------------------------

void TPropertyPanel::cbTransparentColorChange(QObject *sender) {
  // The central method for transparency and effects. With a sender it first writes that control's
  // entry to the current object; then, in either case, it sets the controls from the object's
  // keys. The object is read again after ChangeObject, so that call has to change it in place.
  DesignObject *object = FindDesignObject(layout_, document_.Fcomponent);
  ImageControl *image = object == nullptr ? nullptr : surface_.ImageOf(object->id);
  if (image == nullptr || !IsImageObjectKind(object->kind)) return;

  if (sender != nullptr) {
    // The changes are gathered in a copy. A cancelled dialog can then return without having
    // touched the object's key text.
    QString work = object->keyText;
    if (sender == cbTransparentColor) {
      const int index = cbTransparentColor->currentIndex();
      const QString text = cbTransparentColor->currentText();
      if (index != 0) {
        // A corner item is stored as its digit alone: an item that starts with "#7" gives "7". The
        // 0 is shut out because a trp of "0" is read as no transparency.
        if (text.size() >= 2 && text[0] == u'#' && text[1].isDigit() && text[1] != u'0') {
          work = PutEntry(work, QStringLiteral("trp"), text.mid(1, 1));
        } else {
          // A cancelled colour dialog keeps the colour there was.
          bool cancelled = false;
          const qint32 colour =
              ColourFromCombo(cbTransparentColor, HexColourOrNone(cbTransparentColor->Hint()), &cancelled);
          if (cancelled) {
            // The box already shows the item that was clicked, so it is set back from the stored
            // key before leaving.
            cbTransparentColorChange(nullptr);
            return;
          }
          // Six hex digits. Their length is what tells them from an anchor's single digit when the
          // entry is read below.
          work = PutEntry(work, QStringLiteral("trp"), ColorToHexRgb(colour));
        }
        // The flag is separate from the key text and exists twice, in the design object and in the
        // displayed image. Both have to change together.
        document_.ChangeObject(object->id, [](DesignObject &changed) { changed.transparent = true; });
        image->setTransparent(true);
      } else {
        work = PutEntry(work, QStringLiteral("trp"), QString());
        document_.ChangeObject(object->id, [](DesignObject &changed) { changed.transparent = false; });
        image->setTransparent(false);
      }
    } else if (sender == btTransparentMagic) {
      // One entry holds two settings: a number means that the edge search is on with that width,
      // an empty value that it is off. A width of 0 is therefore still "on".
      work = PutEntry(work, QStringLiteral("tpf"),
                      btTransparentMagic->isChecked() ? QString::number(udTransparentFeather->value()) : QString());
    } else if (sender == btTolerance) {
      laTolerance->setText(LangText(QStringLiteral("Tolerance"), QStringLiteral("Tolerans")) +
                           QStringLiteral(": %1").arg(TagOf(btTolerance)));
      work = PutEntry(work, QStringLiteral("tpt"), QString::number(TagOf(btTolerance)));
    } else if (sender == btImageFX) {
      const int icon = IconOf(btImageFX);
      if (icon == kIconNoEffect) {
        // The key is spelled with its "=" here, in the line below and where the effect is read;
        // the three have to stay alike.
        work = PutEntry(work, QStringLiteral("ImFx="), QString());
      } else if (icon == kIconGrey) {
        work = PutEntry(work, QStringLiteral("ImFx="), QStringLiteral("Grayscale"));
      } else if (icon == kIconLines && !EditLineEffect(work)) {
        // Cancelled: the button shows the object's effect again.
        cbTransparentColorChange(nullptr);
        return;
      }
    }
    // Choosing the same value again leaves the text equal, and then neither the document nor the
    // display is touched.
    if (work != object->keyText) {
      document_.ChangeObject(object->id, [&work](DesignObject &changed) { changed.keyText = work; });
      surface_.RefreshSelectedImages(object->id);
    }
  }

  // The controls from the current object's keys.
  const QSignalBlocker feather(udTransparentFeather);
  btTransparentMagic->setEnabled(false);
  udTransparentFeather->setEnabled(false);
  btTolerance->setEnabled(false);
  // The signals of the spin box are blocked here. Otherwise setting 0 would come back through
  // udTransparentFeatherClick and be written to the object as a new width.
  udTransparentFeather->setValue(0);
  btTolerance->setProperty(kTagProperty, 0);
  const QString trp = Entry(*object, "trp");
  // Three forms of the entry are told apart: empty or "0" is none, one or two digits are an
  // anchor, and the rest is a hex colour. The length matters because a colour can consist of
  // digits alone: "000080" has six and is not taken for anchor 80.
  if (trp.isEmpty() || trp == QLatin1String("0")) {
    cbTransparentColor->setCurrentIndex(0);
  } else if (trp.size() < 3 && IsIntegerStr(trp)) {
    // An anchor the box does not list shows no item.
    if (!SelectAnchorItem(cbTransparentColor, IntOfText(trp, -1))) cbTransparentColor->setCurrentIndex(-1);
    // The edge search is offered for a corner only, not for a chosen colour.
    btTransparentMagic->setEnabled(true);
  } else {
    SelectColourInCombo(cbTransparentColor, HexColourOrNone(trp));
  }
  if (btTransparentMagic->isEnabled()) {
    const QString tpf = Entry(*object, "tpf");
    // Any integer text counts as on, also "0"; an empty entry counts as off.
    btTransparentMagic->setChecked(IsIntegerStr(tpf));
    if (btTransparentMagic->isChecked()) {
      udTransparentFeather->setEnabled(true);
      udTransparentFeather->setValue(IntOfText(tpf, 0));
    }
  }
  // Every choice but "(Ingen)" has a tolerance. This includes index -1, an anchor that the box
  // does not list.
  if (cbTransparentColor->currentIndex() != 0) {
    btTolerance->setEnabled(true);
    btTolerance->setProperty(kTagProperty, IntOfText(Entry(*object, "tpt"), 0));
  }
  laTolerance->setEnabled(btTolerance->isEnabled());
  laTolerance->setText(LangText(QStringLiteral("Tolerance"), QStringLiteral("Tolerans")) +
                       QStringLiteral(": %1").arg(TagOf(btTolerance)));
  const QString effect = Entry(*object, "ImFx=");
  SetIcon(btImageFX, effect.compare(QLatin1String("GrayScale"), Qt::CaseInsensitive) == 0 ? kIconGrey
                     : effect.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0    ? kIconLines
                                                                                         : kIconNoEffect);
  // The corner swatches are taken from the current object's picture, so they can change while the
  // selected item stays the same. The box would not repaint by itself then.
  cbTransparentColor->update();
}

void TPropertyPanel::btTransparentMagicClick() {
  const DesignObject *object = FindDesignObject(layout_, document_.Fcomponent);
  if (object == nullptr) return;
  // The new state comes from the object's entry and not from the toggle Qt has already made on the
  // click: no entry means switch on. This keeps the button right even if its look had drifted from
  // the object.
  btTransparentMagic->setChecked(Entry(*object, "tpf").isEmpty());
  cbTransparentColorChange(btTransparentMagic);
}

// The width and the edge search share one entry, so a new width is written as if the button had
// been pressed. The spin box is enabled only while the button is checked, so the number is stored
// and not cleared.
void TPropertyPanel::udTransparentFeatherClick() { cbTransparentColorChange(btTransparentMagic); }

void TPropertyPanel::btImageFXClick() {
  // While the lines are in use a click goes straight to their settings, because the handler finds
  // the line icon and calls EditLineEffect. Otherwise the menu opens below the button.
  if (IconOf(btImageFX) == kIconLines) {
    cbTransparentColorChange(btImageFX);
    return;
  }
  pmImageFX->popup(btImageFX->mapToGlobal(QPoint(0, btImageFX->height())));
}

void TPropertyPanel::miImFxNoneClick(QAction *item) {
  // The icon must be set first, as the handler reads the chosen effect from it. If the line dialog
  // is cancelled, the handler sets the icon back.
  SetIcon(btImageFX, IconOf(item));
  cbTransparentColorChange(btImageFX);
}

// --- The floating slider ----------------------------------------------------------

void TPropertyPanel::ShowFloatingSlider(QWidget *button, int maximum, int frequency, int minimum) {
  // The slider may still be open for a button. Moving the focus away triggers the watcher, which
  // hides it, and processing the events completes that before the slider is set up anew.
  if (tbFloating->hasFocus()) {
    keyTrap_->setFocus();
    QCoreApplication::processEvents();
  }
  // setRange can clamp the old value and setValue changes it, and both fire valueChanged. The flag
  // makes tbFloatingChange ignore them, so opening the slider writes nothing.
  JustExit = true;
  paFloating->setProperty(kTagProperty, QVariant::fromValue<QObject *>(button));
  const QPoint at = button->mapTo(host_, QPoint(0, 0));
  // Lines up the right edges: for a button 20 wide at x = 500, a panel 200 wide goes to 500 - 180
  // = 320 and ends at 520, as the button does.
  paFloating->move(at.x() - (paFloating->width() - button->width()), at.y() + button->height());
  tbFloating->setRange(minimum, maximum);
  tbFloating->setTickInterval(frequency);
  tbFloating->setValue(TagOf(button));
  paFloating->show();
  paFloating->raise();
  // The focus is what closes the slider later: the watcher hides it on FocusOut, which can only
  // come if the slider had the focus.
  tbFloating->setFocus();
  JustExit = false;
}

// The order is maximum, tick spacing, minimum: a slider from 0 to 255 with a mark at each 16.
void TPropertyPanel::btToleranceClick() { ShowFloatingSlider(btTolerance, 255, 16, 0); }

void TPropertyPanel::tbFloatingChange() {
  if (JustExit) return;
  auto *button = qobject_cast<QWidget *>(paFloating->property(kTagProperty).value<QObject *>());
  if (button == nullptr) return;
  // The value goes into the button's tag before the handler runs, since the handler reads the
  // tolerance from there. Each step of the slider is applied at once, so the picture follows the
  // movement.
  button->setProperty(kTagProperty, tbFloating->value());
  if (button == btTolerance) cbTransparentColorChange(btTolerance);
}

void TPropertyPanel::tbFloatingExit() { paFloating->hide(); }

void TPropertyPanel::tbLayoutEditClick() {
  if (paFloating->isVisible()) paFloating->hide();
}

// --- The picture file and the proportions ---------------------------------------

void TPropertyPanel::btnOpenFileClick() {
  DesignObject *object = FindDesignObject(layout_, document_.Fcomponent);
  ImageControl *image = object == nullptr ? nullptr : surface_.ImageOf(object->id);
  if (image == nullptr || object->kind != DesignKind::FixedPicture) return;
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Open;
  request.caption = QStringLiteral("Öppna bild");
  request.filter = QStringLiteral("Bilder (*.bmp *.jpg *.jpeg *.png *.gif *.tif *.tiff *.wmf *.emf);;Alla filer (*)");
  // The full path is in the tool tip; the text of the box may be shortened for display and would
  // not name the file.
  const QString current = eFileName->toolTip();
  request.folder = current.isEmpty() ? QString() : QFileInfo(current).path();
  request.fileName = current;
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  const QString path = chosen.first();

  // The picture is read first: one that does not load changes nothing.
  Picture loaded;
  if (!ReadChosenPicture(loaded, object->bounds.size(), path)) return;
  eFileName->setToolTip(path);
  eFileName->setText(ShortenPathForDisplay(path, eFileName->font(), eFileName->width() - 4));
  Picture &picture = image->picture();
  RestoreImageFromCache(picture, false);  // the effects start from the new picture
  // The flags, the hint and the tag belong to the object and not to the file, so they are carried
  // over before the assignment replaces the whole picture. Left out, the new file would lose the
  // settings made for the old one.
  loaded.Transparent = picture.Transparent;
  loaded.Stretch = picture.Stretch;
  loaded.Hint = picture.Hint;
  loaded.Tag = picture.Tag;
  picture = loaded;
  // The file is read upright, so the object's rotation has to be applied again to the new picture.
  if (object->pictureAngle != 0) RotateImagePicture(object->pictureAngle, picture);
  document_.ChangeObject(object->id, [&path](DesignObject &changed) {
    changed.keyText = PutEntry(changed.keyText, QStringLiteral("fln"), path);
  });
  // A new picture can have other proportions than the old one, so they are applied again unless
  // the object has turned them off with "0".
  if (Entry(*object, "rat") != QLatin1String("0")) surface_.KeepPictureProportions(object->id, true);
  // Comes last, when the picture, its file entry and the proportions are all in place.
  surface_.RefreshImageObject(object->id);
}

void TPropertyPanel::btRatioClick() {
  const DesignObject *current = FindDesignObject(layout_, document_.Fcomponent);
  if (current == nullptr || JustExit) return;
  // As with the edge search, the new state is the opposite of the current object's entry: "0"
  // becomes on, while anything else, also a missing entry, becomes off. The whole selection then
  // gets this one state.
  btRatio->setChecked(Entry(*current, "rat") == QLatin1String("0"));
  // The undo state has to be taken before the first object changes, and RecordLayoutChange follows
  // after the last, so the whole selection is one step.
  document_.CaptureUndoState(int(UndoKind::Property));
  document_.SetModified(true);
  const bool keep = btRatio->isChecked();
  for (DesignObject *object : document_.SelectedOfKinds({DesignKind::FixedPicture, DesignKind::Photo})) {
    const QString rat = keep ? QStringLiteral("1") : QStringLiteral("0");
    document_.ChangeObject(object->id, [&rat](DesignObject &changed) {
      changed.keyText = PutEntry(changed.keyText, QStringLiteral("rat"), rat);
    });
    // Only switching on adjusts an object's proportions. Switching off leaves it at its present
    // size.
    if (keep) surface_.KeepPictureProportions(object->id, true);
  }
  document_.RecordLayoutChange(int(UndoKind::Property));
}

// --- Variable pictures -------------------------------------------------------------

void TPropertyPanel::cbPhotoTypeChange(QObject *sender) {
  // Stops the slot when ShowImagePage fills the data box, before an undo state is taken or the
  // document is marked as modified.
  if (JustExit) return;
  document_.CaptureUndoState(int(UndoKind::Property));
  document_.SetModified(true);
  // Null when the sender is the data box. That tells the two uses apart: the box writes "dat", a
  // menu item writes its hint to "pos".
  auto *item = qobject_cast<QAction *>(sender);
  for (DesignObject *object : document_.SelectedOfKinds({DesignKind::Photo}))
    document_.ChangeObject(object->id, [this, sender, item](DesignObject &changed) {
      if (sender == rePhotoData)
        changed.keyText = PutEntry(changed.keyText, QStringLiteral("dat"), rePhotoData->toPlainText());
      else if (item != nullptr)
        changed.keyText = PutEntry(changed.keyText, QStringLiteral("pos"), item->property(kHintProperty).toString());
    });
  if (sender == rePhotoData) HighlightFieldTokens(rePhotoData);
  // The icon is the button's record of the anchoring; pmDbImageAdjustPopup ticks the item with the
  // same icon.
  if (item != nullptr) SetIcon(btPhotoAdjust, IconOf(item));
  document_.RecordLayoutChange(int(UndoKind::Property));
}

void TPropertyPanel::ToolButton30Click() {
  QString path = rePhotoData->toPlainText();
  if (!EditDataImageLocation(path, document_.GetDataFields())) return;
  // Setting the text fires textChanged, and cbPhotoTypeChange then writes it to the objects with
  // an undo step. A separate write here would do the work twice.
  rePhotoData->setPlainText(path);
}

void TPropertyPanel::btPhotoAdjustClick() {
  pmDbImageAdjust->popup(btPhotoAdjust->mapToGlobal(QPoint(0, btPhotoAdjust->height())));
}

void TPropertyPanel::pmDbImageAdjustPopup() {
  // The ticks are set anew at each opening, because a checkable action toggles itself when clicked
  // and would otherwise leave several ticked.
  for (QAction *item : pmDbImageAdjust->actions()) item->setChecked(IconOf(item) == IconOf(btPhotoAdjust));
}

// --- Drawing the transparency box ---------------------------------------------------

void TPropertyPanel::cbTransparentColorDrawItem(QPainter &painter, const QRect &rect, int index, bool selected) {
  const QPalette palette = cbTransparentColor->palette();
  // Pairs with the restore at the end, so the pens, brush and render hint set here do not leak
  // into the drawing of the next item.
  painter.save();
  painter.fillRect(rect, selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base));
  const QString text = cbTransparentColor->itemText(index);
  // A square of 11 pixels, centred by height: a row of 21 leaves 10 pixels, so the swatch starts 5
  // below the top.
  const QRect swatch(rect.left() + 2, rect.top() + (rect.height() - 11) / 2, 11, 11);
  painter.setPen(QPen(palette.color(QPalette::Text), 1));
  if (index == 0) {
    painter.drawPixmap(swatch.topLeft(), ImageListIcon(kIconNoEffect).pixmap(11, 11));
    painter.setPen(QPen(QColor(0xC0, 0, 0), 1));
    painter.drawLine(swatch.topLeft(), swatch.bottomRight());
  } else if (text.startsWith(u'#')) {
    // "#7" gives 7. A lone "#" gives 0, which AnchorColourOf refuses, so the swatch stays plain
    // grey.
    const int anchor = text.size() >= 2 ? text[1].digitValue() : 0;
    painter.fillRect(swatch, QColor(0xC0, 0xC0, 0xC0));
    const DesignObject *object = FindDesignObject(layout_, document_.Fcomponent);
    // The inner square has a side of 11 - 5 = 6 and sits in the corner that the anchor names,
    // filled with the picture's colour there.
    const QRect inner(swatch.topLeft() + AnchorCorner(anchor, swatch.width(), swatch.width() - 5),
                      QSize(swatch.width() - 5, swatch.height() - 5));
    // The current object may have gone or be no picture while the box is drawn. Then, as when the
    // picture gives no colour, the grey ground remains.
    const qint32 colour =
        object != nullptr && IsImageObjectKind(object->kind) ? AnchorColourOf(object->id, anchor) : kNoColour;
    if (colour != kNoColour) painter.fillRect(inner, ColourOfValue(colour));
  } else {
    QColor fill;
    // The item for a free colour shows the one last chosen, kept in the box's hint, or black
    // before any choice. The other items take their colour from kTableHex by position: index 7 is
    // entry 2, "008000", and the bounds keep any index inside the table.
    if (text.contains(QStringLiteral("...")))
      fill = ColourOfValue(HexColourOrNone(cbTransparentColor->Hint().isEmpty() ? QStringLiteral("000000")
                                                                               : cbTransparentColor->Hint()));
    else
      fill = ColourOfValue(HexRgbToColor(QLatin1String(kTableHex[qBound(0, index - kFirstColourItem, 15)])));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(fill);
    painter.drawRoundedRect(swatch.adjusted(0, 0, -1, -1), 2, 2);
  }
  painter.setPen(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text));
  painter.drawText(QRect(swatch.right() + 1 + 4, rect.top(), rect.right() - swatch.right() - 4, rect.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text);
  painter.restore();
}

// Only the width follows the panel; the height stays at the fixed 24 of the data box lying on top.
void TPropertyPanel::paPhotoDataResize() { edPhotoData->setGeometry(0, 0, paPhotoData->width(), edPhotoData->height()); }

void TPropertyPanel::laToleranceClick() { btToleranceClick(); }
