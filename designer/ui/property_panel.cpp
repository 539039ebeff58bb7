// The property panel's pages "Text", "Shape", "Card", "Barcode", "IF" and
// "Rtf", how they are filled from the selection and how their changes are
// written back into the objects.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/barcode_image.h"
#include "designer/core/design_pictures.h"
#include "designer/core/object_groups.h"
#include "designer/core/property_values.h"
#include "designer/core/undo_history.h"
#include "designer/core/units.h"
#include "designer/ui/colour_box.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/property_panel.h"
#include "designer/fields/edit_field.h"
#include "designer/ui/edit_text.h"
#include "designer/ui/field_menu.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

// Indexes of the stacked pages. They have to match the order of the names in the constructor,
// which explains the gaps: "Logo" is 2 and "Photo" is 6, and neither has a constant here. The page
// number from PropertyPageOfSelection is used as the same kind of index.
enum Page { kNada = 0, kText = 1, kShape = 3, kCard = 4, kBarcode = 5, kIF = 7, kImage = 8, kRtf = 9 };

// Reads one setting from the object's keyText, the tagged string that SetEntry writes. The fill
// methods and the change methods must use the same short keys, or a value that was written would
// not be shown again.
QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

// PutTagValueSep gives back the whole new string, which replaces keyText. The callers here run
// inside ChangeSelection or ChangeObject, so the document handles the change; a new caller should
// do the same.
void SetEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

// A mixed value: a tool button keeps its state and shows a hatched frame.
void SetMixed(QToolButton *button, bool mixed) {
  // Restyling is costly compared with this test, and the fill methods call this for every button
  // each time the selection changes.
  if (button->property("mixed").toBool() == mixed) return;
  button->setProperty("mixed", mixed);
  // Qt does not look at style sheet rules again when a dynamic property changes. Taking the style
  // off and putting it on makes the rule for mixed="true", set in BuildPropertyPages, take effect.
  button->style()->unpolish(button);
  button->style()->polish(button);
}

// Shows that the selected objects disagree. The next click on the grey box turns it on, because Qt
// steps from partly checked to checked, and that value then goes to all the objects the handler
// changes.
void SetGrey(QCheckBox *box) {
  box->setTristate(true);
  box->setCheckState(Qt::PartiallyChecked);
}

void SetChecked(QCheckBox *box, bool on) {
  // Leaves the three-state mode that an earlier mixed selection may have set, so that the user's
  // clicks switch between on and off again.
  box->setTristate(false);
  box->setChecked(on);
}

// Enabled boxes have the window colour, disabled ones the button face.
void SetEnabledColoured(QWidget *box, bool on) {
  box->setEnabled(on);
  box->setBackgroundRole(on ? QPalette::Base : QPalette::Button);
}

void SetPlainFont(QWidget *box) {
  QFont font = box->font();
  font.setBold(false);
  font.setItalic(false);
  box->setFont(font);
}

// The page must already have its layout, which the constructor gives it. The bar is named after
// its page, so "Text" gets "tbText". One bar for each page is expected, since the height
// measurement at the end of BuildPropertyPages takes the first one it finds.
QToolBar *PageBar(QStackedWidget *pages, int index) {
  QWidget *page = pages->widget(index);
  auto *bar = new QToolBar(page);
  bar->setObjectName(QStringLiteral("tb") + page->objectName());
  bar->setIconSize(QSize(16, 16));
  page->layout()->addWidget(bar);
  return bar;
}

// The tag is a number kept with the button, and its meaning depends on the page: the figure of a
// shape, the angle of a card in degrees, or the step of the extra spacing. The handlers read it
// back with property("tag").
QToolButton *Button(QToolBar *bar, const char *name, const QString &text, bool checkable = false, int tag = 0) {
  auto *button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setToolTip(text);
  button->setCheckable(checkable);
  button->setProperty("tag", tag);
  bar->addWidget(button);
  return button;
}

QComboBox *Combo(QToolBar *bar, const char *name, const QStringList &items, bool editable = false, int width = 0) {
  auto *box = new QComboBox(bar);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  box->setEditable(editable);
  // Otherwise text typed by the user and confirmed with Enter would become a new item of the list.
  if (editable) box->setInsertPolicy(QComboBox::NoInsert);
  if (width > 0) box->setFixedWidth(width);
  bar->addWidget(box);
  return box;
}

QLabel *Label(QWidget *parent, const char *name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

QCheckBox *Check(QToolBar *bar, const char *name, const QString &text) {
  auto *box = new QCheckBox(text, bar);
  box->setObjectName(QLatin1String(name));
  bar->addWidget(box);
  return box;
}

QLineEdit *Edit(QToolBar *bar, const char *name, const QString &text, int width) {
  auto *edit = new QLineEdit(text, bar);
  edit->setObjectName(QLatin1String(name));
  edit->setFixedWidth(width);
  bar->addWidget(edit);
  return edit;
}

// Makes the buttons exclude each other: checking one in code or by a click releases the one that
// was down. The fill methods count on this and check just the right button. The group does not own
// the buttons; it lives as long as its owner.
void Group(QObject *owner, std::initializer_list<QToolButton *> buttons) {
  auto *group = new QButtonGroup(owner);
  group->setExclusive(true);
  for (QToolButton *button : buttons) group->addButton(button);
}

QStringList ScreenFonts() {
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  return families;
}

// The captions of the designer's data fields (the first field of each
// TAB-separated entry).
QStringList FieldCaptions(const QString &fieldList) {
  QStringList captions;
  for (const QString &entry : fieldList.split(u'\t', Qt::SkipEmptyParts)) captions << entry;
  return captions;
}

TAlignment LabelAlignment(TextAlign alignment) {
  return alignment == TextAlign::Right ? taRightJustify : alignment == TextAlign::Center ? taCenter : taLeftJustify;
}

// Shows the value the box is to hold when it is a number; otherwise the
// message, and nothing is written.
template <typename Reader>
std::optional<double> CheckedValue(const QString &text, Reader read) {
  // The reader decides what is a valid number and supplies the message. Callers stop on an empty
  // result before they touch any object, so a refused text leaves the selection as it was.
  QString error;
  const std::optional<double> value = read(text, &error);
  if (!value) MsgBox(error, MB_OK | MB_ICONERROR);
  return value;
}

}  // namespace

// --- Building the pages ----------------------------------------------------------

TPropertyPanel::TPropertyPanel(DesignerDocument &document, TCardSurface &surface, QWidget *host)
    : QStackedWidget(host), document_(document), layout_(document.layout()), surface_(surface), host_(host) {
  setObjectName(QStringLiteral("nbObjVal"));
  // The order here fixes the page indexes in the Page enum, so a new name belongs at the end or
  // the constants must be moved along. Each page gets its layout now because PageBar puts the tool
  // bar into it.
  for (const char *name : {"Nada", "Text", "Logo", "Shape", "Card", "Barcode", "Photo", "IF", "Image", "Rtf"}) {
    auto *page = new QWidget(this);
    page->setObjectName(QLatin1String(name));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    addWidget(page);
  }
  // A provisional height; BuildPropertyPages replaces it when the tool bars can be measured.
  setFixedHeight(30);
  BuildPropertyPages();
  setCurrentIndex(0);
  // Registered last, so that no notice about the selection can arrive before the controls it would
  // fill exist.
  document_.AddObserver(this);
}

// The document would otherwise go on notifying a destroyed panel. It also means that the document
// has to outlive the panel.
TPropertyPanel::~TPropertyPanel() { document_.RemoveObserver(this); }

void TPropertyPanel::SelectionChanged() { SetObjInfo(); }

void TPropertyPanel::HistoryApplied() { SetObjInfo(); }

void TPropertyPanel::BuildPropertyPages() {
  // SetMixed switches this frame on and off through the property "mixed"; the style sheet compares
  // the bool as the text "true".
  setStyleSheet(QStringLiteral("QToolButton[mixed=\"true\"] { border: 2px dashed palette(mid); }"));

  // Page "Text".
  QToolBar *bar = PageBar(this, kText);
  cbFontName = Combo(bar, "cbFontName", ScreenFonts(), true, 160);
  cbFontSize = Combo(bar, "cbFontSize", TextFontSizeItems(), true, 56);
  toBold = Button(bar, "toBold", QStringLiteral("F"), true);
  toItalic = Button(bar, "toItalic", QStringLiteral("K"), true);
  btFontColor = Button(bar, "btFontColor", QStringLiteral("Färg"));
  bar->addSeparator();
  toJustifyLeft = Button(bar, "toJustifyLeft", QStringLiteral("Vänster"), true, 1);
  toJustifyCenter = Button(bar, "toJustifyCenter", QStringLiteral("Centrera"), true, 2);
  toJustifyRight = Button(bar, "toJustifyRight", QStringLiteral("Höger"), true, 3);
  Group(this, {toJustifyLeft, toJustifyCenter, toJustifyRight});
  btWordWrap = Button(bar, "btWordWrap", QStringLiteral("Text"));
  bar->addSeparator();
  edExtraSpace = Edit(bar, "edExtraSpace", QStringLiteral("0"), 36);
  edExtraSpace->setToolTip(QStringLiteral("Extra teckenavstånd, procent av texthöjden"));
  btTillRiktUp = Button(bar, "btTillRiktUp", QStringLiteral("+"), false, 1);
  btTillRiktDown = Button(bar, "btTillRiktDown", QStringLiteral("-"), false, -1);

  // Page "Shape".
  bar = PageBar(this, kShape);
  // The tags 0 to 5 are the values stored in the object's figure, and FillShapePage uses the
  // figure as an index into a list of the same buttons. Tags, that list and stored figures must
  // therefore keep the same order.
  tShapeRect = Button(bar, "tShapeRect", QStringLiteral("Rektangel"), true, 0);
  tShapeEllips = Button(bar, "tShapeEllips", QStringLiteral("Ellips"), true, 1);
  tShapeHorz = Button(bar, "tShapeHorz", QStringLiteral("Liggande linje"), true, 2);
  tShapeVert = Button(bar, "tShapeVert", QStringLiteral("Stående linje"), true, 3);
  tShapeDiag1 = Button(bar, "tShapeDiag1", QStringLiteral("Diagonal \\"), true, 4);
  tShapeDiag2 = Button(bar, "tShapeDiag2", QStringLiteral("Diagonal /"), true, 5);
  Group(this, {tShapeRect, tShapeEllips, tShapeHorz, tShapeVert, tShapeDiag1, tShapeDiag2});
  bar->addSeparator();
  seShapeLine = Edit(bar, "seShapeLine", QStringLiteral("0,25"), 48);
  // The two arrows sit in one widget, so a single setEnabled on it greys both together with the
  // width box.
  udShapeLine = new QWidget(bar);
  udShapeLine->setObjectName(QStringLiteral("udShapeLine"));
  auto *arrows = new QHBoxLayout(udShapeLine);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  udShapeLineUp = new QToolButton(udShapeLine);
  udShapeLineUp->setObjectName(QStringLiteral("udShapeLineUp"));
  udShapeLineUp->setArrowType(Qt::UpArrow);
  udShapeLineDown = new QToolButton(udShapeLine);
  udShapeLineDown->setObjectName(QStringLiteral("udShapeLineDown"));
  udShapeLineDown->setArrowType(Qt::DownArrow);
  arrows->addWidget(udShapeLineUp);
  arrows->addWidget(udShapeLineDown);
  bar->addWidget(udShapeLine);
  cbShapePenColor = new TColourCombo(bar);
  cbShapePenColor->setObjectName(QStringLiteral("cbShapePenColor"));
  cbShapePenColor->setToolTip(QStringLiteral("Linjefärg"));
  bar->addWidget(cbShapePenColor);
  cbShapeBrushColor = new TColourCombo(bar);
  cbShapeBrushColor->setObjectName(QStringLiteral("cbShapeBrushColor"));
  cbShapeBrushColor->setToolTip(QStringLiteral("Fyllnadsfärg"));
  bar->addWidget(cbShapeBrushColor);

  // Page "Card".
  bar = PageBar(this, kCard);
  laCardTypeLabel = Label(bar, "laCardTypeLabel", QStringLiteral("Storlek:"));
  bar->addWidget(laCardTypeLabel);
  cbCardType = Combo(bar, "cbCardType", CardSizeItems());
  bar->addSeparator();
  btCardFram = Button(bar, "btCardFram", QStringLiteral("Framsida"), true);
  btCardBak = Button(bar, "btCardBak", QStringLiteral("Baksida"), true);
  Group(this, {btCardFram, btCardBak});
  bar->addSeparator();
  // The tags are the degrees stored under "ang". FillCardPage lists the four buttons in this same
  // order, up, right, down, left, and picks one by index.
  btCardUp = Button(bar, "btCardUp", QStringLiteral("Upp"), true, 0);
  btCardRight = Button(bar, "btCardRight", QStringLiteral("Höger"), true, 90);
  btCardDown = Button(bar, "btCardDown", QStringLiteral("Ner"), true, 180);
  btCardLeft = Button(bar, "btCardLeft", QStringLiteral("Vänster"), true, 270);
  Group(this, {btCardUp, btCardRight, btCardDown, btCardLeft});

  // Page "Barcode".
  bar = PageBar(this, kBarcode);
  laBarTypeLabel = Label(bar, "laBarTypeLabel", QStringLiteral("Typ:"));
  bar->addWidget(laBarTypeLabel);
  cbBarType = Combo(bar, "cbBarType", BarcodeTypeItems());
  laBarTypeLabel->setBuddy(cbBarType);
  btBarcodeText = Button(bar, "btBarcodeText", QStringLiteral("Text"));
  ckBarCheck = Check(bar, "ckBarCheck", QStringLiteral("Checksiffra"));
  cbBarCheckType = Combo(bar, "cbBarCheckType", BarcodeCheckTypeItems());
  paBarCodeDatamatrix = new QWidget(bar);
  paBarCodeDatamatrix->setObjectName(QStringLiteral("paBarCodeDatamatrix"));
  auto *matrix = new QHBoxLayout(paBarCodeDatamatrix);
  matrix->setContentsMargins(4, 0, 4, 0);
  // Built by hand and not with Combo, which would put the box straight into the tool bar. Both
  // Data Matrix boxes belong to one pane that is shown or hidden as a whole.
  cbBarCodeDatamatrixType = new QComboBox(paBarCodeDatamatrix);
  cbBarCodeDatamatrixType->setObjectName(QStringLiteral("cbBarCodeDatamatrixType"));
  cbBarCodeDatamatrixType->addItems(DataMatrixTypeItems());
  cbBarCodeDatamatrixSize = new QComboBox(paBarCodeDatamatrix);
  cbBarCodeDatamatrixSize->setObjectName(QStringLiteral("cbBarCodeDatamatrixSize"));
  cbBarCodeDatamatrixSize->addItems(DataMatrixSizeItems());
  matrix->addWidget(cbBarCodeDatamatrixType);
  matrix->addWidget(cbBarCodeDatamatrixSize);
  // A widget in a tool bar has to be shown and hidden through the action that addWidget returns,
  // as hiding the widget itself does not work there. The action is kept as a property so that
  // FillBarcodePage can find it from the pane.
  paBarCodeDatamatrix->setProperty("toolAction", QVariant::fromValue<QObject *>(bar->addWidget(paBarCodeDatamatrix)));
  paBarLineBreak = new QWidget(bar);
  paBarLineBreak->setObjectName(QStringLiteral("paBarLineBreak"));
  auto *lineBreak = new QHBoxLayout(paBarLineBreak);
  lineBreak->setContentsMargins(4, 0, 4, 0);
  lineBreak->addWidget(Label(paBarLineBreak, "laBarLineBreak", QStringLiteral("Radbrytning:")));
  cbBarLineBreak = new QComboBox(paBarLineBreak);
  cbBarLineBreak->setObjectName(QStringLiteral("cbBarLineBreak"));
  cbBarLineBreak->addItems(LineBreakItems());
  lineBreak->addWidget(cbBarLineBreak);
  // Kept for the same purpose as the Data Matrix pane's action; this pane comes up for the type
  // "QrCode".
  paBarLineBreak->setProperty("toolAction", QVariant::fromValue<QObject *>(bar->addWidget(paBarLineBreak)));

  // Page "IF".
  bar = PageBar(this, kIF);
  cbIFFontName = Combo(bar, "cbIFFontName", ScreenFonts(), true, 160);
  cbIFFontSize = Combo(bar, "cbIFFontSize", SmallFontSizeItems(), true, 56);
  btIFBold = Button(bar, "btIFBold", QStringLiteral("F"), true);
  btIFItalic = Button(bar, "btIFItalic", QStringLiteral("K"), true);
  btIFFontColor = Button(bar, "btIFFontColor", QStringLiteral("Färg"));
  btIFFillColor = Button(bar, "btIFFillColor", QStringLiteral("Fyllning"));
  bar->addSeparator();
  cbIFDatafield = Combo(bar, "cbIFDatafield", {}, true, 160);
  ckIFLabel = Check(bar, "ckIFLabel", QStringLiteral("Ledtext"));
  ckIFFreeHeight = Check(bar, "ckIFFreeHeight", QStringLiteral("Fri höjd"));
  laIFFixedText = Label(bar, "laIFFixedText", QStringLiteral("Fast ledtext:"));
  bar->addWidget(laIFFixedText);
  edIFFixedText = Edit(bar, "edIFFixedText", QString(), 120);

  // Page "Rtf".
  bar = PageBar(this, kRtf);
  cbRtfFontName = Combo(bar, "cbRtfFontName", ScreenFonts(), true, 160);
  cbRtfFontSize = Combo(bar, "cbRtfFontSize", SmallFontSizeItems(), true, 56);
  tbRtfBold = Button(bar, "tbRtfBold", QStringLiteral("F"), true);
  tbRtfItalic = Button(bar, "tbRtfItalic", QStringLiteral("K"), true);
  tbRtfColor = Button(bar, "tbRtfColor", QStringLiteral("Färg"));
  bar->addSeparator();
  tbRtfAlignLeft = Button(bar, "tbRtfAlignLeft", QStringLiteral("Vänster"), true, 1);
  tbRtfAlignCenter = Button(bar, "tbRtfAlignCenter", QStringLiteral("Centrera"), true, 2);
  tbRtfAlignRight = Button(bar, "tbRtfAlignRight", QStringLiteral("Höger"), true, 3);
  Group(this, {tbRtfAlignLeft, tbRtfAlignCenter, tbRtfAlignRight});
  tbRtfDatafield = Button(bar, "tbRtfDatafield", QStringLiteral("Datafält"));

  // The font colour menu: the 16 standard colours, the window-text colour
  // and the colour dialog.
  pmFontColor = new QMenu(this);
  pmFontColor->setObjectName(QStringLiteral("pmFontColor"));
  const QStringList captions = FontColourMenuCaptions();
  // An item's place in the list is its tag, and the tag alone decides the colour later. The
  // standard colours are 0 to 15, the window-text colour 16 and the colour dialog 17, which must
  // stay equal to kAskColourTag.
  for (int tag = 0; tag < captions.size(); ++tag) {
    QAction *item = pmFontColor->addAction(captions[tag]);
    item->setObjectName(QStringLiteral("FontColour%1").arg(tag));
    item->setData(tag);
  }
  pmInsertField = new TInsertFieldMenu(this);
  pmInsertField->setObjectName(QStringLiteral("pmInsertField"));

  // The notebook is as high as its highest page's tool bar.
  int height = 0;
  // Measured after the pages have been filled, because the size hint depends on the controls in
  // the bar. Pages without a bar are passed over.
  for (int i = 0; i < count(); ++i)
    if (auto *pageBar = widget(i)->findChild<QToolBar *>()) height = qMax(height, pageBar->sizeHint().height());
  // The 4 is the page margin of 2 above and below. A highest bar of 34 gives 38, while one of 24
  // gives 28 and is raised to the minimum of 30.
  setFixedHeight(qMax(30, height + 4));
  // The connections use the control pointers set above, so this has to come after the last control
  // and the colour menu are made.
  ConnectPropertyPanel();
}

void TPropertyPanel::ConnectPropertyPanel() {
  // Wraps a handler so that it runs through GuardUi. The body is copied into the connection, which
  // is why the loops below capture the button or box by value. The wrapper takes no arguments, so
  // it fits signals with any arguments, whose values are dropped.
  const auto guarded = [](auto body) { return [body] { GuardUi(body); }; };
  // Page "Text".
  connect(cbFontName, &QComboBox::activated, this, guarded([this] { cbFontNameChange(cbFontName); }));
  // Choosing from the list and leaving the edit line both lead here, and one entry can raise both
  // signals. The comparison with fontSizeShown_ lets a new text through once and ignores a box the
  // user merely passed through.
  const auto fontSize = guarded([this] {
    if (cbFontSize->currentText() != fontSizeShown_) cbFontNameChange(cbFontSize);
  });
  connect(cbFontSize, &QComboBox::activated, this, fontSize);
  connect(cbFontSize->lineEdit(), &QLineEdit::editingFinished, this, fontSize);
  for (QToolButton *button : {toBold, toItalic})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { toBoldClick(button); }));
  for (QToolButton *button : {toJustifyLeft, toJustifyCenter, toJustifyRight})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { toJustifyLeftClick(button); }));
  connect(btWordWrap, &QToolButton::clicked, this, guarded([this] { cbFontNameChange(btWordWrap); }));
  connect(edExtraSpace, &QLineEdit::editingFinished, this, guarded([this] { cbFontNameChange(edExtraSpace); }));
  for (QToolButton *button : {btTillRiktUp, btTillRiktDown})
    connect(button, &QToolButton::clicked, this,
            guarded([this, button] { btTillRiktUpClick(button->property("tag").toInt()); }));
  // The colour menu drops down from its four buttons.
  for (QToolButton *button : {btFontColor, tbRtfColor, btIFFontColor, btIFFillColor})
    connect(button, &QToolButton::clicked, this, [this, button] {
      // The four buttons share one menu, and a menu item does not tell which button opened it. The
      // button is remembered before the menu opens, because popup returns at once and the choice
      // comes later.
      fontColourSource_ = button;
      pmFontColor->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
  for (QAction *item : pmFontColor->actions())
    connect(item, &QAction::triggered, this,
            guarded([this, item] { Black1Click(item->data().toInt(), fontColourSource_); }));

  // Page "Shape".
  for (QToolButton *button : {tShapeRect, tShapeEllips, tShapeHorz, tShapeVert, tShapeDiag1, tShapeDiag2})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { tShapeRectClick(button); }));
  // Works like the font size: the text last shown or tried is compared first, so leaving the box
  // without a change writes nothing.
  connect(seShapeLine, &QLineEdit::editingFinished, this, guarded([this] {
            if (seShapeLine->text() != lineWidthShown_) seShapeLineChange(seShapeLine);
          }));
  connect(udShapeLineUp, &QToolButton::clicked, this, guarded([this] { udShapeLineChangingEx(true); }));
  connect(udShapeLineDown, &QToolButton::clicked, this, guarded([this] { udShapeLineChangingEx(false); }));
  for (QComboBox *box : std::initializer_list<QComboBox *>{cbShapePenColor, cbShapeBrushColor})
    connect(box, &QComboBox::activated, this, guarded([this, box] { seShapeLineChange(box); }));

  // Page "Card".
  connect(cbCardType, &QComboBox::activated, this, guarded([this] { cbCardTypeChange(cbCardType); }));
  for (QToolButton *button : {btCardFram, btCardBak})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { btCardFramClick(button); }));
  for (QToolButton *button : {btCardUp, btCardRight, btCardDown, btCardLeft})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { btCardUpClick(button); }));

  // Page "Barcode".
  connect(cbBarType, &QComboBox::activated, this, guarded([this] { cbBarTypeChange(cbBarType); }));
  // clicked comes from the user, not from setChecked, so filling the page cannot start a change
  // through this connection. The combo boxes use activated for the same reason.
  connect(ckBarCheck, &QCheckBox::clicked, this, guarded([this] { cbBarTypeChange(ckBarCheck); }));
  connect(cbBarCheckType, &QComboBox::activated, this, guarded([this] { cbBarTypeChange(cbBarCheckType); }));
  connect(cbBarCodeDatamatrixType, &QComboBox::activated, this, guarded([this] { cbBarCodeDatamatrixTypeChange(); }));
  connect(cbBarCodeDatamatrixSize, &QComboBox::activated, this, guarded([this] { cbBarCodeDatamatrixSizeChange(); }));
  connect(cbBarLineBreak, &QComboBox::activated, this, guarded([this] { cbBarLineBreakChange(); }));
  connect(btBarcodeText, &QToolButton::clicked, this, guarded([this] { btBarcodeTextClick(); }));

  // Page "IF".
  connect(cbIFFontName, &QComboBox::activated, this, guarded([this] { cbIFFontNameChange(cbIFFontName); }));
  connect(cbIFFontSize, &QComboBox::activated, this, guarded([this] { cbIFFontNameChange(cbIFFontSize); }));
  connect(cbIFFontSize->lineEdit(), &QLineEdit::editingFinished, this,
          guarded([this] { cbIFFontNameChange(cbIFFontSize); }));
  for (QToolButton *button : {btIFBold, btIFItalic})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { cbIFFontNameChange(button); }));
  connect(cbIFDatafield, &QComboBox::activated, this, guarded([this] { cbIFFontNameChange(cbIFDatafield); }));
  for (QCheckBox *box : {ckIFLabel, ckIFFreeHeight})
    connect(box, &QCheckBox::clicked, this, guarded([this, box] { cbIFFontNameChange(box); }));
  connect(edIFFixedText, &QLineEdit::editingFinished, this, guarded([this] { cbIFFontNameChange(edIFFixedText); }));

  // Page "Rtf": the tool bar works on the current object's editor.
  connect(cbRtfFontName, &QComboBox::activated, this, guarded([this] { ApplyRichTextProperty(cbRtfFontName); }));
  connect(cbRtfFontSize, &QComboBox::activated, this, guarded([this] { ApplyRichTextProperty(cbRtfFontSize); }));
  for (QToolButton *button : {tbRtfBold, tbRtfItalic, tbRtfAlignLeft, tbRtfAlignCenter, tbRtfAlignRight})
    connect(button, &QToolButton::clicked, this, guarded([this, button] { ApplyRichTextProperty(button); }));
  connect(tbRtfDatafield, &QToolButton::clicked, this, guarded([this] { ApplyRichTextProperty(tbRtfDatafield); }));
}

// --- The page and its filling ------------------------------------------------------

void TPropertyPanel::ShowPropertyPanel() {
  int page = kNada;
  // Both are needed: something is selected and the current object still exists in the layout.
  // Otherwise the empty page is shown.
  if (document_.registry().SelectionCount() > 0 && FindDesignObject(layout_, document_.Fcomponent) != nullptr) {
    QVector<int> kinds;
    for (const SelectionHandle &entry : document_.registry().Handles())
      if (const DesignObject *object = FindDesignObject(layout_, entry.objectId)) kinds.append(object->kind);
    // The current object was found above, so it can be used without another test. When its kind is
    // not among the selected kinds, a 0 joins the list and the choice of page can take that into
    // account.
    if (!kinds.contains(FindDesignObject(layout_, document_.Fcomponent)->kind)) kinds.append(0);
    page = PropertyPageOfSelection(kinds);
  }
  // While this is set, the handlers of the pages "Text", "Shape", "Card" and "IF" and the barcode
  // type handler return at once. Values put into the controls are thus not written back into the
  // objects as if the user had entered them.
  JustExit = true;
  if (currentIndex() != page) setCurrentIndex(page);
  if (page == kRtf) {
    // (Each rich-text editor has had the data-field popup since it was made.)
    pmInsertField->SetFieldList(document_.GetDataFields());
    // Selecting a rich-text object is not enough to format it. The controls stay grey until
    // ShowRichTextFormat is called with an editor and can show the format of its characters.
    for (QWidget *control : std::initializer_list<QWidget *>{cbRtfFontName, cbRtfFontSize, tbRtfBold, tbRtfItalic,
                                                               tbRtfColor, tbRtfAlignLeft, tbRtfAlignCenter,
                                                               tbRtfAlignRight, tbRtfDatafield})
      control->setEnabled(false);
  }
  FillPropertyPanel();
  JustExit = false;
}

void TPropertyPanel::FillPropertyPanel() {
  // The old value is put back at the end, not simply cleared. ShowPropertyPanel has already set
  // the flag when it calls this, and it must stay set until that method is done.
  const bool wasFilling = JustExit;
  JustExit = true;
  // An optional callback that runs before any control is filled, with the guard flag already set.
  if (fillingPage) fillingPage();
  // Each filler gets the selected objects of the kinds its page can change; others in the
  // selection are left out. The page "Rtf" has no case, as its controls show an editor's format
  // and are filled by ShowRichTextFormat.
  switch (currentIndex()) {
    case kText:
      FillTextPage(document_.SelectedOfKinds({DesignKind::FixedText, DesignKind::DataText, DesignKind::Text}));
      break;
    case kShape: FillShapePage(document_.SelectedOfKinds({DesignKind::Shape})); break;
    case kCard: FillCardPage(document_.SelectedOfKinds({DesignKind::CardObject})); break;
    case kBarcode: FillBarcodePage(document_.SelectedOfKinds({DesignKind::BarcodePicture})); break;
    case kIF: FillIFPage(document_.SelectedOfKinds({DesignKind::DataField})); break;
    case kImage: FillImagePage(); break;
    default: break;
  }
  JustExit = wasFilling;
}

// The first object supplies the values shown, and the later ones are just compared with it. The
// frames of the previous selection are removed first, since SetMixed is called below only to turn
// them on.
void TPropertyPanel::FillTextPage(const QList<DesignObject *> &objects) {
  for (QToolButton *button : {toBold, toItalic, toJustifyLeft, toJustifyCenter, toJustifyRight})
    SetMixed(button, false);
  SetPlainFont(cbFontName);
  SetPlainFont(cbFontSize);
  // The count covers the whole selection, not just the text objects, so one label selected with
  // one shape also greys the box.
  SetEnabledColoured(edExtraSpace, document_.registry().SelectionCount() == 1);
  const auto alignmentButton = [this](TextAlign alignment) {
    return alignment == TextAlign::Right ? toJustifyRight : alignment == TextAlign::Center ? toJustifyCenter : toJustifyLeft;
  };
  for (int i = 0; i < objects.size(); ++i) {
    const DesignObject &object = *objects[i];
    // Bit 1 of the style is bold and bit 2 is italic, so a style of 3 means both.
    const bool bold = object.font.style & 1, italic = object.font.style & 2;
    if (i == 0) {
      cbFontName->setEditText(object.font.name);
      // The remembered text and the box get the same value, so leaving the box untouched is not
      // taken for a new size.
      fontSizeShown_ = ShownFontSize(Entry(object, "fsp"));
      cbFontSize->setEditText(fontSizeShown_);
      toBold->setChecked(bold);
      toItalic->setChecked(italic);
      edExtraSpace->setText(QString::number(object.extraSpace));
      alignmentButton(object.alignment)->setChecked(true);
      continue;
    }
    // The button still shows the first object's state here. With a bold label followed by a plain
    // one it stays down and gets the hatched frame.
    if (bold != toBold->isChecked()) SetMixed(toBold, true);
    if (italic != toItalic->isChecked()) SetMixed(toItalic, true);
    // The frame goes on the button of the first object's alignment. Left followed by right leaves
    // the left button down and framed, and the right one plain.
    if (object.alignment != objects[0]->alignment) SetMixed(alignmentButton(objects[0]->alignment), true);
  }
}

void TPropertyPanel::FillShapePage(const QList<DesignObject *> &objects) {
  const QList<QToolButton *> types = {tShapeRect, tShapeEllips, tShapeHorz, tShapeVert, tShapeDiag1, tShapeDiag2};
  for (QToolButton *button : types) SetMixed(button, false);
  SetEnabledColoured(seShapeLine, document_.registry().SelectionCount() == 1);
  udShapeLine->setEnabled(seShapeLine->isEnabled());
  for (int i = 0; i < objects.size(); ++i) {
    const DesignObject &object = *objects[i];
    if (i == 0) {
      lineWidthShown_ = Entry(object, "psz");
      seShapeLine->setText(lineWidthShown_);
      // The flag is tested before the colour, because fillColor keeps its last value when the fill
      // is switched off. The pen below is treated in the same way.
      SelectColourInCombo(cbShapeBrushColor, object.brushClear ? kNoColour : qint32(object.fillColor));
      SelectColourInCombo(cbShapePenColor, object.penClear ? kNoColour : qint32(object.penColor));
      // The figure is the index of its button. A number outside 0 to 5 falls back to the
      // rectangle.
      types.value(object.figure, tShapeRect)->setChecked(true);
    } else if (object.figure != objects[0]->figure) {
      SetMixed(types.value(objects[0]->figure, tShapeRect), true);
    }
  }
}

void TPropertyPanel::FillCardPage(const QList<DesignObject *> &objects) {
  for (QToolButton *button : {btCardFram, btCardBak}) SetMixed(button, false);
  // Size and direction can be set for a single card, while the side can be changed for several at
  // once. Hence the side buttons stay enabled and need a mark for mixed values.
  const bool single = document_.registry().SelectionCount() == 1;
  for (QToolButton *button : {btCardUp, btCardRight, btCardDown, btCardLeft}) button->setEnabled(single);
  SetEnabledColoured(cbCardType, single);
  laCardTypeLabel->setEnabled(single);
  bool firstBack = false;
  for (int i = 0; i < objects.size(); ++i) {
    const DesignObject &object = *objects[i];
    const bool back = IsCardBackSide(object.keyText);
    if (i == 0) {
      // The bounds are in pixels at the present zoom, so the zoom is needed to recognise the card
      // size.
      cbCardType->setCurrentIndex(CardSizeEntry(object.bounds.size(), layout_.zoom));
      firstBack = back;
      (back ? btCardBak : btCardFram)->setChecked(true);
      const int orientation = CardOrientationIndex(Entry(object, "ang"));
      // The list follows the order of the directions, with index 0 for up and 3 for left. A
      // negative index means that no button fits the angle, and then the buttons are left as they
      // are.
      if (orientation >= 0) QList<QToolButton *>{btCardUp, btCardRight, btCardDown, btCardLeft}[orientation]->setChecked(true);
    } else if (back != firstBack) {
      // Here the side that differs gets the frame, not the first object's. A front followed by a
      // back leaves "Framsida" down and puts the frame on "Baksida".
      SetMixed(back ? btCardBak : btCardFram, true);
    }
  }
}

void TPropertyPanel::FillBarcodePage(const QList<DesignObject *> &objects) {
  // The blockers last until the method returns and keep the five list boxes silent while they are
  // set. The check box is not among them; its handler listens to clicked, which code does not
  // raise.
  const QSignalBlocker blockType(cbBarCodeDatamatrixType), blockSize(cbBarCodeDatamatrixSize),
      blockBreak(cbBarLineBreak), blockBarType(cbBarType), blockCheck(cbBarCheckType);
  SetChecked(ckBarCheck, false);
  SetEnabledColoured(cbBarType, document_.registry().SelectionCount() == 1);
  laBarTypeLabel->setEnabled(cbBarType->isEnabled());
  // Finds the tool bar action stored with the pane when it was built. A pane without one is left
  // unchanged.
  const auto showPane = [](QWidget *pane, bool on) {
    if (auto *action = qobject_cast<QAction *>(pane->property("toolAction").value<QObject *>())) action->setVisible(on);
  };
  // Both panes are hidden first, and the first object's type brings back the one it needs:
  // "DataMatrix" its type and size, "QrCode" the line break. For other types both stay hidden.
  showPane(paBarCodeDatamatrix, false);
  showPane(paBarLineBreak, false);
  bool firstCheck = false;
  for (int i = 0; i < objects.size(); ++i) {
    const DesignObject &object = *objects[i];
    const QString chk = Entry(object, "chk");
    if (i == 0) {
      const QString btp = Entry(object, "btp");
      // The type is looked up in the texts the box really holds, so the index found fits the box
      // even if its items change.
      QStringList items;
      for (int k = 0; k < cbBarType->count(); ++k) items << cbBarType->itemText(k);
      cbBarType->setCurrentIndex(BarcodeTypeIndex(items, btp));
      if (btp.compare(QLatin1String("DataMatrix"), Qt::CaseInsensitive) == 0) showPane(paBarCodeDatamatrix, true);
      if (btp.compare(QLatin1String("QrCode"), Qt::CaseInsensitive) == 0) showPane(paBarLineBreak, true);
      cbBarCodeDatamatrixType->setCurrentIndex(DataMatrixTypeIndex(Entry(object, "dxt")));
      cbBarCodeDatamatrixSize->setCurrentIndex(DataMatrixSizeIndex(Entry(object, "dxw"), Entry(object, "dxh")));
      // findText gives -1 for a value that is not in the list, and qMax turns that into the first
      // item.
      cbBarLineBreak->setCurrentIndex(qMax(0, cbBarLineBreak->findText(Entry(object, "lbk"))));
      // Starts from the first item, which stays when there is no check digit. With one, the kind
      // is worked out from "chk", and the number of items is passed along for the lookup.
      cbBarCheckType->setCurrentIndex(0);
      firstCheck = HasCheckDigit(chk);
      SetChecked(ckBarCheck, firstCheck);
      SetEnabledColoured(cbBarCheckType, firstCheck);
      if (firstCheck) cbBarCheckType->setCurrentIndex(CheckTypeIndex(chk, cbBarCheckType->count()));
    } else if (HasCheckDigit(chk) != firstCheck) {
      // One object that differs from the first is enough to grey the box. The kind of check digit
      // is then disabled, because the one shown belongs to the first object alone.
      SetGrey(ckBarCheck);
      SetEnabledColoured(cbBarCheckType, false);
    }
  }
}

void TPropertyPanel::FillIFPage(const QList<DesignObject *> &objects) {
  SetChecked(ckIFLabel, false);
  for (QToolButton *button : {btIFBold, btIFItalic}) SetMixed(button, false);
  for (QWidget *box : std::initializer_list<QWidget *>{cbIFFontName, cbIFFontSize, cbIFDatafield}) SetPlainFont(box);
  // Filled anew each time because the data fields belong to the document and may have changed.
  // Clearing also removes the text of the previous object.
  cbIFDatafield->clear();
  cbIFDatafield->addItems(FieldCaptions(document_.GetDataFields()));
  const bool single = document_.registry().SelectionCount() == 1;
  SetEnabledColoured(cbIFDatafield, single);
  for (QWidget *control : std::initializer_list<QWidget *>{edIFFixedText, laIFFixedText, ckIFLabel})
    control->setEnabled(single);
  for (int i = 0; i < objects.size(); ++i) {
    const DesignObject &object = *objects[i];
    const bool bold = object.font.style & 1, italic = object.font.style & 2;
    if (i == 0) {
      cbIFFontName->setEditText(object.font.name);
      const QString fsp = Entry(object, "fsp");
      // Pixels to points at 96 pixels per inch, with the zoom taken out. The sign is dropped
      // because a font height can be negative. A height of -16 at zoom 1 gives 16 * 72 / 96 = 12,
      // and -32 at zoom 2 gives 12 as well. Used when the object has no "fsp".
      const qint64 points = RoundHalfEven(qAbs(object.font.height) * 72.0 / 96 / layout_.zoom);
      cbIFFontSize->setEditText(fsp.isEmpty() ? QString::number(points) : fsp);
      const QString dat = Entry(object, "dat");
      const int field = cbIFDatafield->findText(dat);
      // A field that is not among the document's fields is still shown, as plain text in the edit
      // line, so the user sees what the object refers to.
      if (field >= 0) cbIFDatafield->setCurrentIndex(field);
      else cbIFDatafield->setEditText(dat);
      // "1" means on; a missing entry or other text counts as off.
      SetChecked(ckIFLabel, Entry(object, "lon") == QLatin1String("1"));
      SetChecked(ckIFFreeHeight, Entry(object, "mul") == QLatin1String("1"));
      edIFFixedText->setText(Entry(object, "lfx"));
      btIFBold->setChecked(bold);
      btIFItalic->setChecked(italic);
      continue;
    }
    // Name, size and data field keep showing the first object's values; bold and italic are the
    // ones compared across the selection.
    if (bold != btIFBold->isChecked()) SetMixed(btIFBold, true);
    if (italic != btIFItalic->isChecked()) SetMixed(btIFItalic, true);
  }
}

namespace {

// The last item of a colour menu, "Välj...", asks for any colour.
constexpr int kAskColourTag = 17;

// The colour dialog started from current; nothing when it is cancelled.
std::optional<qint32> AskColour(QWidget *parent, qint32 current) {
  QColorDialog dialog(parent);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  const QColor start = DesignColour(current);
  // The starting colour also goes into the first custom slot, so the user can go back to it after
  // trying others in the dialog.
  QColorDialog::setCustomColor(0, start);
  dialog.setCurrentColor(start);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return std::nullopt;
  const QColor chosen = dialog.currentColor();
  // Red is the lowest byte, then green, then blue. Red 255, green 128 and blue 0 give 255 + 128 *
  // 256 = 33023. The rich-text bar packs its current colour in the same order, so that the two can
  // be compared.
  return qint32(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
}

}  // namespace

// A tag with a fixed colour is answered at once. Tag 17 opens the dialog, and a cancel gives back
// the current colour, as does a tag that is neither. Callers can therefore assign the result
// without testing it.
qint32 TPropertyPanel::FontMenuColour(int tag, qint32 current) {
  if (const std::optional<qint32> colour = FontColourOfTag(tag)) return *colour;
  if (tag != kAskColourTag) return current;
  return AskColour(host_, current).value_or(current);
}

// The page decides first and then the button that opened the menu. For text and rich text the menu
// itself is passed as the sender and stands for "font colour". The page "IF" has two colours, so
// there the button is passed to tell font from fill.
void TPropertyPanel::Black1Click(int tag, QWidget *source) {
  if (currentIndex() == kRtf) {
    ApplyRichTextProperty(pmFontColor, tag);
  } else if (source == btIFFontColor || source == btIFFillColor) {
    cbIFFontNameChange(source, tag);
  } else {
    cbFontNameChange(pmFontColor, tag);
  }
}

// --- Page "Text" ----------------------------------------------------------------------

void TPropertyPanel::cbFontNameChange(QObject *sender, int colourTag) {
  // Shared by all the controls of the page; the sender tells which property is meant. Nothing may
  // be written while the page is being filled.
  if (JustExit) return;
  if (currentIndex() == kRtf) {
    ApplyRichTextProperty(sender, colourTag);
    return;
  }
  if (sender == cbFontSize) {
    // Remembered before the check on purpose. The message box takes the focus from the edit line,
    // which can raise editingFinished again; the text then equals the remembered one and a refused
    // size is reported once.
    fontSizeShown_ = cbFontSize->currentText();
    if (!CheckedValue(fontSizeShown_, ReadPanelFontSize)) return;
  }
  DesignObject *current = FindDesignObject(layout_, document_.Fcomponent);
  if (current == nullptr) return;
  // In a group only the current label takes the change. The other selected objects are skipped by
  // comparing ids below, and the group is arranged afterwards.
  const bool grouped = IsGrouped(*current) && DesignKind::IsText(current->kind);
  const int currentId = current->id;
  // "Välj..." asks once for the whole selection, from the current object's
  // colour; a cancel changes nothing.
  std::optional<qint32> asked;
  if (sender == pmFontColor && colourTag == kAskColourTag) {
    asked = AskColour(host_, qint32(current->font.color));
    if (!asked) return;
  }
  document_.ChangeSelection({DesignKind::FixedText, DesignKind::DataText, DesignKind::Text},
                   [this, sender, colourTag, grouped, currentId, asked](DesignObject &object) {
                     if (grouped && object.id != currentId) return;
                     // With a colour already asked for, it is assigned directly. Going through
                     // ApplyTextProperty would reach FontMenuColour, which would open the dialog
                     // again for each object.
                     if (!asked)
                       ApplyTextProperty(sender, object, colourTag);
                     else if (DesignKind::IsText(object.kind))
                       object.font.color = *asked;
                   },
                   [this, sender](DesignObject &object) {
                     // A new font or size: the label as thick as its font
                     // and at least as long as its text; new lines of a
                     // wrapped text: as thick as they need.
                     if (!DesignKind::IsText(object.kind)) return;
                     // The thickness is fitted before the length. Pending events are handled
                     // before each step, so that updates of the label still in the queue come
                     // before the measuring.
                     if (sender == cbFontName || sender == cbFontSize) {
                       QApplication::processEvents();
                       document_.FitLabelThickness(object.id);
                       QApplication::processEvents();
                       document_.GrowLabelToText(object.id);
                     } else if (sender == btWordWrap) {
                       QApplication::processEvents();
                       document_.FitLabelThickness(object.id);
                     }
                   });
  // Done after the label has its final size, so the group is laid out with it. The pointer found
  // before the change is used again here, so the callbacks must not remove the object.
  if (grouped) document_.ArrangeGroup(GroupOf(*current));
}

void TPropertyPanel::ApplyTextProperty(QObject *sender, DesignObject &object, int colourTag) {
  // Runs once for each object the selection change hands over, so a sender's value is read again
  // each time and every object gets the same one.
  if (!DesignKind::IsText(object.kind)) return;
  if (sender == cbFontName) {
    object.font.name = cbFontName->currentText();
  } else if (sender == cbFontSize) {
    // The size is kept in three forms that must agree: the text as typed in "fsp", millimetres in
    // "fsz", and the font height for the present zoom. The text was checked in cbFontNameChange
    // before any object was changed.
    const QString text = cbFontSize->currentText();
    const double value = StrToFloatAnySep(text);
    SetEntry(object, "fsp", text);
    SetEntry(object, "fsz", TextPointsToMM(value));
    object.font.height = CardFontHeightOfPoints(value, layout_.zoom);
  } else if (sender == toBold || sender == toItalic) {
    const int bit = sender == toBold ? 1 : 2;
    // The button's state is used, not the opposite of the object's own bit, so a mixed selection
    // becomes uniform. Just one bit changes: a style of 3 with bold released becomes 3 & ~1 = 2
    // and stays italic.
    const bool down = static_cast<QToolButton *>(sender)->isChecked();
    object.font.style = down ? (object.font.style | bit) : (object.font.style & ~bit);
  } else if (sender == toJustifyLeft || sender == toJustifyCenter || sender == toJustifyRight) {
    object.alignment = sender == toJustifyRight    ? TextAlign::Right
                       : sender == toJustifyCenter ? TextAlign::Center
                                                   : TextAlign::Left;
    // Labels of a group share their alignment. Members outside the selection change as well, and
    // for this reason the whole group is reported to the document.
    CopyAlignmentToGroup(layout_, object);
    document_.ObjectsChanged(GroupMembersOf(layout_, object), ObjectChange::Properties);
  } else if (sender == pmFontColor) {
    object.font.color = FontMenuColour(colourTag, qint32(object.font.color));
  } else if (sender == edExtraSpace) {
    object.extraSpace = ExtraSpaceValue(edExtraSpace->text());
  } else if (sender == btWordWrap) {
    // The text is edited in the label on the surface, then caption and word wrap are copied back
    // into the object. An object without such a label, or an edit that is not confirmed, is left
    // alone.
    auto *label = dynamic_cast<TzrRotateLabel *>(surface_.ControlOf(object.id));
    if (label == nullptr || !EditTextObject(label, document_.GetDataFields())) return;
    QApplication::processEvents();
    object.caption = label->Caption();
    object.wordWrap = label->WordWrap();
  }
}

void TPropertyPanel::toBoldClick(QToolButton *button) {
  const DesignObject *current = FindDesignObject(layout_, document_.Fcomponent);
  if (current == nullptr) return;
  // The click has already switched the button, but its new state need not fit the current object.
  // The state is therefore set to the opposite of that object's bit before it is applied. If the
  // current label is plain, the button goes down and all the labels changed become bold.
  const int bit = button == toBold ? 1 : 2;
  button->setChecked(!(current->font.style & bit));
  cbFontNameChange(button);
}

void TPropertyPanel::toJustifyLeftClick(QToolButton *button) {
  // A click on the alignment already shown keeps it down and still writes it, which brings a mixed
  // selection into line.
  button->setChecked(true);
  cbFontNameChange(button);
}

void TPropertyPanel::btTillRiktUpClick(int tag) {
  // A step needs a whole number to start from, so empty or other text counts as 0. The new number
  // goes into the box first, because the change reads its value from there.
  if (!IsIntegerStr(edExtraSpace->text())) edExtraSpace->setText(QStringLiteral("0"));
  edExtraSpace->setText(QString::number(ExtraSpaceValue(edExtraSpace->text()) + tag));
  cbFontNameChange(edExtraSpace);
}

// --- The rich-text tool bar ---------------------------------------------------------

void TPropertyPanel::ApplyRichTextProperty(QObject *sender, int colourTag) {
  // Works on the text in the open editor and writes nothing into the design object here. If the
  // current object has no editor, there is nothing to format.
  TTransparentRichEdit *editor = surface_.RtfEditorOf(document_.Fcomponent);
  if (editor == nullptr) return;
  // Starts empty and gets a single property. Merging then changes that property alone, so setting
  // a size keeps the fonts and colours of the selected text.
  QTextCharFormat format;
  if (sender == cbRtfFontName) {
    format.setFontFamilies({cbRtfFontName->currentText()});
  } else if (sender == cbRtfFontSize) {
    const std::optional<double> shown = CheckedValue(cbRtfFontSize->currentText(), ReadPanelFontSize);
    if (!shown) return;
    // The size shown in the bar is not the one the editor works with, so it is converted here and
    // back again in ShowRichTextFormat.
    format.setFontPointSize(RtfSizeToEditor(*shown));
  } else if (sender == tbRtfBold) {
    format.setFontWeight(tbRtfBold->isChecked() ? QFont::Bold : QFont::Normal);
  } else if (sender == tbRtfItalic) {
    format.setFontItalic(tbRtfItalic->isChecked());
  } else if (sender == tbRtfAlignLeft || sender == tbRtfAlignCenter || sender == tbRtfAlignRight) {
    // Alignment belongs to the paragraph, not to the characters, so it is set directly and the
    // merge at the end is skipped.
    editor->setAlignment(sender == tbRtfAlignRight    ? Qt::AlignRight
                         : sender == tbRtfAlignCenter ? Qt::AlignHCenter
                                                      : Qt::AlignLeft);
    return;
  } else if (sender == pmFontColor) {
    // The dialog starts from the characters' colour; a cancel keeps it.
    const QColor now = editor->textCursor().charFormat().foreground().color();
    const qint32 current = qint32(now.red() | (now.green() << 8) | (now.blue() << 16));
    const qint32 colour = FontMenuColour(colourTag, current);
    // Stops both after a cancelled dialog and when the colour already there is chosen.
    if (colour == current) return;
    format.setForeground(DesignColour(colour));
  } else if (sender == tbRtfDatafield) {
    tbRtfDatafieldClick();
    return;
  } else {
    return;
  }
  // With a selection the format is applied to the selected text; without one it holds for what is
  // typed next at the caret.
  editor->mergeCurrentCharFormat(format);
}

namespace {

// The format of the first selected character, or the caret's.
QTextCharFormat SelectionFormat(const QTextEdit &editor) {
  // textCursor returns a copy, so moving it below does not disturb what the user has selected.
  QTextCursor cursor = editor.textCursor();
  if (cursor.hasSelection()) {
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    // charFormat describes the character before the cursor's position, so the cursor must stand
    // one place after the first selected character. For a selection from 4 to 9 it ends at 5 and
    // reports the character at 4.
    cursor.setPosition(start + 1, QTextCursor::KeepAnchor);
  }
  return cursor.charFormat();
}

void ShowComboText(QComboBox *box, const QString &text) {
  // The box shows the format at the caret here; its signals are held back so that this is not
  // taken for a choice by the user.
  const QSignalBlocker blocker(box);
  box->setCurrentText(text);
}

void ShowButtonDown(QAbstractButton *button, bool down) {
  const QSignalBlocker blocker(button);
  button->setChecked(down);
}

}  // namespace

// Makes the bar usable again after ShowPropertyPanel greyed it, then shows the format at the
// selection or caret. The editor is used without a test, so it must not be null.
void TPropertyPanel::ShowRichTextFormat(TTransparentRichEdit *editor) {
  for (QWidget *control : std::initializer_list<QWidget *>{cbRtfFontName, cbRtfFontSize, tbRtfBold, tbRtfItalic,
                                                             tbRtfColor, tbRtfAlignLeft, tbRtfAlignCenter,
                                                             tbRtfAlignRight, tbRtfDatafield})
    control->setEnabled(true);
  const QTextCharFormat format = SelectionFormat(*editor);
  // Characters may carry no font or size of their own. The document's default font fills in what
  // is missing, as that is what the text is drawn with.
  const QFont font = editor->document()->defaultFont();
  QString family;
  for (const QString &name : format.fontFamilies().toStringList())
    if (family.isEmpty()) family = name;
  if (family.isEmpty()) family = font.family();
  const double size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize() : font.pointSizeF();
  ShowComboText(cbRtfFontName, family);
  ShowComboText(cbRtfFontSize, QString::number(ShownRtfFontSize(size)));
  // Every weight above medium counts as bold, so a semi-bold font also shows the button down.
  ShowButtonDown(tbRtfBold, format.fontWeight() > QFont::Medium);
  ShowButtonDown(tbRtfItalic, format.fontItalic());
  // The vertical flags are masked out. Left is worked out by ruling out the others, so an
  // alignment with no horizontal flag counts as left too.
  const Qt::Alignment align = editor->alignment() & Qt::AlignHorizontal_Mask;
  const bool right = align.testFlag(Qt::AlignRight);
  const bool centre = align.testFlag(Qt::AlignHCenter);
  const bool left = !right && !centre && !align.testFlag(Qt::AlignJustify);
  ShowButtonDown(tbRtfAlignLeft, left);
  ShowButtonDown(tbRtfAlignCenter, centre);
  ShowButtonDown(tbRtfAlignRight, right);
}

void TPropertyPanel::tbRtfDatafieldClick() {
  if (TTransparentRichEdit *editor = surface_.RtfEditorOf(document_.Fcomponent))
    EditFieldToken(document_.GetDataFields(), editor);
}

// --- Page "Shape" ------------------------------------------------------------------------

void TPropertyPanel::seShapeLineChange(QObject *sender) {
  // Serves the line width, the two colours and the six figure buttons. As on the page "Text", the
  // width is remembered before it is checked, so a refused text is not reported twice.
  if (JustExit) return;
  if (sender == seShapeLine) {
    lineWidthShown_ = seShapeLine->text();
    if (!CheckedValue(lineWidthShown_, ReadPanelLineWidth)) return;
  }
  document_.ChangeSelection({DesignKind::Shape}, [this, sender](DesignObject &object) {
    // The cast gives null for the edit line and the colour boxes, so a tool button as sender means
    // a new figure, and its tag is the number stored.
    if (auto *button = qobject_cast<QToolButton *>(sender)) {
      object.figure = button->property("tag").toInt();
    } else if (sender == cbShapePenColor) {
      object.penClear = IsNoColourChosen(cbShapePenColor);
      // With "no colour" just the flag changes and the old colour stays in the object. The present
      // colour is also passed along when one is read from the box. The fill below follows the same
      // pattern.
      if (!object.penClear) object.penColor = ColourFromCombo(cbShapePenColor, qint32(object.penColor));
    } else if (sender == cbShapeBrushColor) {
      object.brushClear = IsNoColourChosen(cbShapeBrushColor);
      if (!object.brushClear) object.fillColor = ColourFromCombo(cbShapeBrushColor, qint32(object.fillColor));
    } else if (sender == seShapeLine) {
      // The text is stored as typed, and the width in pixels is worked out from it for the present
      // zoom.
      SetEntry(object, "psz", seShapeLine->text());
      object.penWidth = ShapePenWidth(seShapeLine->text(), layout_.zoom);
    }
  });
}

void TPropertyPanel::tShapeRectClick(QToolButton *button) {
  button->setChecked(true);
  seShapeLineChange(button);
}

void TPropertyPanel::udShapeLineChangingEx(bool up) {
  const std::optional<QString> next = StepLineWidth(seShapeLine->text(), up);
  // No next width means that no further step is possible, and the box and the objects stay as they
  // are.
  if (!next) return;
  seShapeLine->setText(*next);
  // setText does not raise editingFinished, so the change is started by hand. It also updates the
  // remembered text, and leaving the box later does not write the width a second time.
  seShapeLineChange(seShapeLine);
}

// --- Page "Card" --------------------------------------------------------------------------

void TPropertyPanel::cbCardTypeChange(QObject *sender) {
  if (JustExit) return;
  document_.ChangeSelection({DesignKind::CardObject}, [this, sender](DesignObject &object) {
    if (sender == cbCardType) {
      const std::optional<QSize> size = CardSizeOfEntry(cbCardType->currentIndex(), layout_.zoom);
      // An entry without a fixed size leaves the card unchanged.
      if (!size) return;
      // Position and top left corner stay and the card grows or shrinks to the right and
      // downwards. The millimetres in "wid" and "hei" are worked out from the same pixel size, so
      // both descriptions agree.
      object.bounds.setSize(*size);
      SetEntry(object, "wid", PixelsToMM(size->width(), layout_.zoom));
      SetEntry(object, "hei", PixelsToMM(size->height(), layout_.zoom));
    } else if (sender == btCardFram || sender == btCardBak) {
      // The side buttons must be tested before the general button case. They are tool buttons too,
      // with the tag 0, and would otherwise be stored as an angle of 0.
      SetEntry(object, "bak", sender == btCardBak ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (auto *button = qobject_cast<QToolButton *>(sender)) {
      SetEntry(object, "ang", QString::number(button->property("tag").toInt()));
    }
  });
}

void TPropertyPanel::btCardFramClick(QToolButton *button) {
  button->setChecked(true);
  cbCardTypeChange(button);
}

void TPropertyPanel::btCardUpClick(QToolButton *button) {
  button->setChecked(true);
  cbCardTypeChange(button);
}

// --- Page "Barcode" ------------------------------------------------------------------------

void TPropertyPanel::cbBarTypeChange(QObject *sender) {
  if (JustExit) return;
  // A grey box counts as not checked. After a click it is no longer grey, so what is read then is
  // the user's choice.
  const bool checked = ckBarCheck->checkState() == Qt::Checked;
  document_.ChangeSelection({DesignKind::BarcodePicture}, [this, sender, checked](DesignObject &object) {
    if (sender == cbBarType)
      SetEntry(object, "btp", BarcodeTypeOfItem(cbBarType->currentIndex(), cbBarType->currentText()));
    else
      SetEntry(object, "chk", CheckDigitValue(checked, cbBarCheckType->currentIndex()));
  });
  // The kind of check digit makes sense only with a check digit, so its box follows the check box.
  // A new barcode type does not touch the check box and leaves this alone.
  if (sender != cbBarType) SetEnabledColoured(cbBarCheckType, checked);
}

void TPropertyPanel::cbBarCodeDatamatrixTypeChange() {
  // Stored as the number of the item, so the order of the items in the box must not change. Unlike
  // the barcode type, this goes to the current object alone, even when several are selected.
  const QString dxt = QString::number(cbBarCodeDatamatrixType->currentIndex());
  document_.ChangeObject(
      document_.Fcomponent, [&dxt](DesignObject &object) { SetEntry(object, "dxt", dxt); }, ObjectChange::Properties);
}

void TPropertyPanel::cbBarCodeDatamatrixSizeChange() {
  if (FindDesignObject(layout_, document_.Fcomponent) == nullptr) return;
  // The first item, or no item, stands for no fixed size and writes both keys as empty text. Other
  // items are split into width and height from their caption.
  const QPair<QString, QString> size =
      cbBarCodeDatamatrixSize->currentIndex() <= 0 ? QPair<QString, QString>()
                                                   : DataMatrixSizeKeys(cbBarCodeDatamatrixSize->currentText());
  document_.ChangeObject(
      document_.Fcomponent,
      [&size](DesignObject &object) {
        SetEntry(object, "dxw", size.first);
        SetEntry(object, "dxh", size.second);
      },
      ObjectChange::Properties);
}

void TPropertyPanel::cbBarLineBreakChange() {
  // Here the caption itself is stored, and FillBarcodePage finds the item again by that text.
  // Changing a caption would make stored objects fall back to the first item.
  const QString lbk = cbBarLineBreak->currentText();
  document_.ChangeObject(document_.Fcomponent, [&lbk](DesignObject &object) { SetEntry(object, "lbk", lbk); });
}

void TPropertyPanel::btBarcodeTextClick() {
  DesignObject *object = FindDesignObject(layout_, document_.Fcomponent);
  if (object == nullptr) return;
  const QString btp = Entry(*object, "btp");
  const bool twoDimensional = btp.compare(QLatin1String("DataMatrix"), Qt::CaseInsensitive) == 0 ||
                              btp.compare(QLatin1String("QrCode"), Qt::CaseInsensitive) == 0;
  // Edited in a local copy, so a cancelled dialog leaves the object untouched. The dialog is told
  // whether the code is two-dimensional.
  QString text = Entry(*object, "dat");
  if (!EditPlainText(text, document_.GetDataFields(), twoDimensional, false)) return;
  QApplication::processEvents();
  document_.ChangeObject(
      object->id, [&text](DesignObject &changed) { SetEntry(changed, "dat", text); }, ObjectChange::Properties);
}

// --- Page "IF" --------------------------------------------------------------------------------

void TPropertyPanel::cbIFFontNameChange(QObject *sender, int colourTag) {
  if (JustExit) return;
  std::optional<double> size;
  // The size is read and checked once, before the loop, so a bad number is reported once and
  // changes no object. It has a value just when the size box is the sender, which is the one case
  // below that uses it.
  if (sender == cbIFFontSize && !(size = CheckedValue(cbIFFontSize->currentText(), ReadPanelFontSize))) return;
  document_.SetModified(true);
  // Each selected field is changed by itself through its id. The sender decides which one property
  // is written, and the rest of the object is left alone.
  for (DesignObject *selected : document_.SelectedOfKinds({DesignKind::DataField}))
    document_.ChangeObject(selected->id, [&](DesignObject &object) {
      if (sender == cbIFFontName) {
        object.font.name = cbIFFontName->currentText();
      } else if (sender == cbIFFontSize) {
        // Rounded to whole points before the conversion, so 10.7 is applied as 11.
        object.font.height = FontHeightOfPointSize(double(RoundHalfEven(*size)), layout_.zoom);
      } else if (sender == btIFBold || sender == btIFItalic) {
        // The same style bits as on the page "Text": the bit is set or cleared according to the
        // button, and the other one is kept.
        const int bit = sender == btIFBold ? 1 : 2;
        const bool down = static_cast<QToolButton *>(sender)->isChecked();
        object.font.style = down ? (object.font.style | bit) : (object.font.style & ~bit);
      } else if (sender == cbIFDatafield) {
        SetEntry(object, "dat", cbIFDatafield->currentText());
      } else if (sender == ckIFLabel || sender == ckIFFreeHeight) {
        // Written as "1" or "0", the form in which FillIFPage tests both entries.
        SetEntry(object, sender == ckIFLabel ? "lon" : "mul",
                 static_cast<QCheckBox *>(sender)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
      } else if (sender == edIFFixedText) {
        SetEntry(object, "lfx", edIFFixedText->text());
      } else if (sender == btIFFontColor) {
        // The field's own colour is the starting point, so a cancelled dialog puts the same colour
        // back.
        object.font.color = FontMenuColour(colourTag, qint32(object.font.color));
      } else if (sender == btIFFillColor) {
        object.fillColor = FontMenuColour(colourTag, qint32(object.fillColor));
      }
    }, ObjectChange::Properties);
}
