/*
 * Edits the settings of a list layout (page, margins, border lines, fonts, columns) and, in a
 * second dialog, one column of it. ShowListPropDialog fills the list dialog from the current
 * settings, and its accept writes them back after the input has passed the check. A column passes
 * between the dialogs as one text, field[=heading] TAB width, where an empty text means cancelled.
 * In the column dialog the width text and a marker on a ruler follow each other at 4 pixels to the
 * millimetre, with flags that stop them from answering their own changes.
 */
#include "designer/ui/list_props_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"
#include "common/ui/control_helpers.h"
#include "designer/core/data_fields.h"
#include "designer/core/design_pictures.h"
#include "designer/core/label_sheet.h"
#include "designer/core/units.h"
#include "designer/ui/properties_parts.h"
#include "designer/ui/linjalx.h"

namespace {

// The row after the sixteen fixed colours. It must stay equal to the length of kColourCaptions,
// since rows are compared with it and lower rows are used directly as colour indexes.
constexpr int kOtherColour = 16;
constexpr int kMarkerWidth = 13;
constexpr int kMarkerPoint = 5;
// The ruler has 4 pixels to the millimetre, so 848 pixels show 212 millimetres.
constexpr int kRulerWidth = 848;
// The leftmost visible place of a dragged marker. With the point 5 pixels in, this is pixel 8, so
// dragging cannot give less than 2.00 millimetres.
constexpr int kLeftLimit = 3;

// The order matters: a caption's row is the index given to ColorIndexToColor, so moving a caption
// would put it on another colour.
const char *const kColourCaptions[16] = {"Svart", "Mörkröd", "Mörkgrön", "Olivgrön", "Mörkblå", "Lila",
                                         "Mörk turkos", "Mörkgrå", "Ljusgrå", "Röd", "Grön", "Gul",
                                         "Blå", "Magenta", "Turkos", "Vit"};

// A swatch of the colour, inset by one pixel and framed in the button face.
void PaintSwatch(QPainter &painter, const QRect &rect, qint64 colour) {
  // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's width and height, hence
  // -2 on the far sides. In a 20-pixel width the frame covers pixels 1 to 18 and leaves one free
  // at each end.
  const QRect swatch = rect.adjusted(1, 1, -2, -2);
  painter.fillRect(swatch, DesignColour(colour));
  painter.setPen(QPalette().color(QPalette::Button));
  painter.drawRect(swatch);
}

// Draws the drop-down rows of a colour box: a swatch for each fixed colour, and the caption for
// the last row, which has no colour of its own.
class SwatchDelegate : public QStyledItemDelegate {
 public:
  explicit SwatchDelegate(QObject *parent) : QStyledItemDelegate(parent) {}
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    if (option.state & QStyle::State_Selected) painter->fillRect(option.rect, option.palette.highlight());
    if (index.row() == kOtherColour) {
      painter->setPen(option.palette.color(QPalette::Text));
      painter->drawText(option.rect.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
      return;
    }
    PaintSwatch(*painter, option.rect.adjusted(1, 1, -1, -1), ColorIndexToColor(index.row()));
  }
};

// The key is read as Latin-1 but the text as UTF-8, because the Swedish texts hold letters outside
// ASCII.
QString Lang(const char *key, const char *text) { return LangText(QLatin1String(key), QString::fromUtf8(text)); }

QComboBox *EditableBox(QWidget *parent, const char *name, const QStringList &items) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setEditable(true);
  // Typed text stays in the edit field and is not added to the list when Enter is pressed.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  return box;
}

QToolButton *StyleButton(QWidget *parent, const char *name, const QString &text) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setCheckable(true);
  return button;
}

QPushButton *Button(QWidget *parent, const char *name, const QString &text) {
  auto *button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

// The font boxes of the list dialog from a font and its size text.
void FillFontControls(QComboBox *name, QComboBox *size, TListColourBox *colour, QToolButton *bold,
                      QToolButton *italic, const DesignFont &font, const QString &sizeText) {
  // A font that the box does not list goes in as edit text, so a layout that names a font not
  // installed here keeps that name when it is saved. Without a name the first family is chosen.
  if (!SelectComboItem(name, font.name, -1)) {
    if (!font.name.isEmpty()) name->setEditText(font.name);
    else if (name->count() > 0) name->setCurrentIndex(0);
  }
  if (!SelectComboItem(size, sizeText, -1)) size->setEditText(sizeText);
  colour->SelectColour(font.color);
  // The style is one number: 0 plain, 1 bold, 2 italic, 3 both. FontOfControls builds it back the
  // same way.
  bold->setChecked(font.style == 1 || font.style == 3);
  italic->setChecked(font.style == 2 || font.style == 3);
}

// The font of the font boxes, its size from the size text.
DesignFont FontOfControls(const DesignFont &was, QComboBox *name, const QString &sizeText, TListColourBox *colour,
                          QToolButton *bold, QToolButton *italic) {
  // Starts from the former font so that fields without a control in the dialog keep their values.
  DesignFont font = was;
  font.name = name->currentText();
  const int points = int(RoundHalfEven(StrToFloatAnySep(sizeText.trimmed())));
  // Converts points to pixels at 96 per inch and stores them as a negative number: 12 points give
  // -16, 10 points give 13.33 and so -13.
  font.height = -int(RoundHalfEven(points * 96.0 / 72.0));
  font.color = colour->ChosenColour();
  const bool b = bold->isChecked(), i = italic->isChecked();
  font.style = b && i ? 3 : b ? 1 : i ? 2 : 0;
  return font;
}

// The sample shows name, size (when a whole number), colour and style.
void ShowSample(QLabel *sample, QComboBox *name, QComboBox *size, TListColourBox *colour, QToolButton *bold,
                QToolButton *italic) {
  QFont font = sample->font();
  font.setFamily(name->currentText());
  // An empty or fractional size leaves the sample at its last size. Zero is raised to 1, since
  // QFont accepts only sizes above 0.
  if (IsIntegerStr(size->currentText().trimmed())) font.setPointSize(qMax(1, size->currentText().trimmed().toInt()));
  font.setBold(bold->isChecked());
  font.setItalic(italic->isChecked());
  sample->setFont(font);
  QPalette palette = sample->palette();
  palette.setColor(QPalette::WindowText, DesignColour(colour->ChosenColour()));
  sample->setPalette(palette);
}

}  // namespace

// --- Colour boxes -------------------------------------------------------------

TListColourBox::TListColourBox(QWidget *parent) : QComboBox(parent) {
  for (const char *caption : kColourCaptions) addItem(QString::fromUtf8(caption));
  addItem(LangText(QStringLiteral("Other color"), QStringLiteral("Annan färg")) + QStringLiteral("..."));
  setMaxVisibleItems(17);
  setItemDelegate(new SwatchDelegate(this));
  // activated comes only from a choice by the user, so SelectColour can set the row without
  // opening the colour dialog. It also comes when the same row is chosen again, which lets the
  // user change an own colour.
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (index == kOtherColour) GuardUi([this] { ChooseOtherColour(); });
  });
}

void TListColourBox::SelectColour(qint64 colour) {
  const int index = ColorToColorIndex(colour);
  if (index >= 0) {
    setCurrentIndex(index);
    return;
  }
  // Stored before the row changes, because the change signal makes the samples ask for
  // ChosenColour at once.
  kept_ = colour;
  setCurrentIndex(kOtherColour);
}

// The kept colour counts only while the last row is chosen. With no row chosen the result is 0.
qint64 TListColourBox::ChosenColour() const {
  const int index = currentIndex();
  if (index == kOtherColour) return kept_;
  return index < 0 ? 0 : ColorIndexToColor(index);
}

void TListColourBox::ChooseOtherColour() {
  QColorDialog dialog(DesignColour(kept_), this);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  // On cancel the box stays on the last row with the colour it kept before.
  if (HookModalDialog(&dialog) != QDialog::Accepted) return;
  const QColor chosen = dialog.currentColor();
  // Red is in the lowest byte, then green, then blue: red 255, green 128, blue 0 becomes 255 + 128
  // x 256 = 33023.
  kept_ = qint64(chosen.red()) | (qint64(chosen.green()) << 8) | (qint64(chosen.blue()) << 16);
  // The row does not change here, so the box has to be told to repaint with the new colour.
  update();
}

void TListColourBox::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // With the text removed, the style draws just the frame and the arrow, and the swatch takes the
  // text's place. An own colour is therefore shown as a colour and not as the caption of its row.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  if (currentIndex() >= 0) PaintSwatch(painter, field.adjusted(1, 2, -1, -2), ChosenColour());
}

// --- List dialog ----------------------------------------------------------

TdlgListProp::TdlgListProp(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgListProp"));
  setWindowTitle(QStringLiteral("Listlayoutegenskaper"));
  auto *outer = new QVBoxLayout(this);
  auto *columns = new QHBoxLayout;
  auto *left = new QVBoxLayout;
  auto *right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right);
  outer->addLayout(columns);

  // The shared group creates its own controls; the pointers are copied into the dialog's members
  // so that the handlers and SetListPaperSize can reach them.
  const SheetSizeControls size = SheetSizeGroup(this);
  QGroupBox *sheet = size.group;
  rbA4Portrait = size.a4Portrait;
  rbA4Landscape = size.a4Landscape;
  rbOther = size.other;
  laWidth = size.widthLabel;
  laHeight = size.heightLabel;
  eWidth = size.width;
  eHeight = size.height;
  cbOrient = size.orient;
  size.grid->addWidget(cbOrient, 5, 1);
  left->addWidget(sheet);

  gbOther = new QGroupBox(QStringLiteral("Övrigt"), this);
  gbOther->setObjectName(QStringLiteral("gbOther"));
  auto *other = new QGridLayout(gbOther);
  cbTable = EditableBox(gbOther, "cbTable", {});
  other->addWidget(new QLabel(QStringLiteral("Tabell"), gbOther), 0, 0);
  other->addWidget(cbTable, 0, 1);
  left->addWidget(gbOther);

  left->addWidget(MarginsGroup(this, eTop, eLeft, eBottom, eRight));

  auto *lines = new QGroupBox(QStringLiteral("Kantlinjer"), this);
  auto *lineGrid = new QGridLayout(lines);
  ckLinesCol = new QCheckBox(QStringLiteral("Kolumner"), lines);
  ckLinesCol->setObjectName(QStringLiteral("ckLinesCol"));
  ckLinesRow = new QCheckBox(QStringLiteral("Rader"), lines);
  ckLinesRow->setObjectName(QStringLiteral("ckLinesRow"));
  cbLinesColor = new TListColourBox(lines);
  cbLinesColor->setObjectName(QStringLiteral("cbLinesColor"));
  cbLinesSize = EditableBox(lines, "cbLinesSize",
                            {"0,25", "0,50", "0,75", "1,00", "1,25", "1,50", "1,75", "2,00"});
  lineGrid->addWidget(ckLinesCol, 0, 0);
  lineGrid->addWidget(ckLinesRow, 0, 1);
  lineGrid->addWidget(new QLabel(QStringLiteral("Färg"), lines), 1, 0);
  lineGrid->addWidget(cbLinesColor, 1, 1);
  lineGrid->addWidget(new QLabel(QStringLiteral("Linjetjocklek"), lines), 2, 0);
  lineGrid->addWidget(cbLinesSize, 2, 1);
  left->addWidget(lines);
  left->addStretch(1);

  const QStringList families = QFontDatabase::families();
  const QStringList sizes = {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"};
  // Builds the same font controls for columns and for rows. The pointers are taken by reference,
  // so each call sets the dialog's own members, and the prefix goes into the object names: "Col"
  // gives "cbColFontName". It fills grid rows 0 to 2, so the callers place their other controls
  // from row 3.
  const auto fontRow = [&](QGroupBox *group, QGridLayout *grid, const char *prefix, QComboBox *&name, QComboBox *&size,
                           TListColourBox *&colour, QToolButton *&bold, QToolButton *&italic) {
    const QString p = QLatin1String(prefix);
    name = EditableBox(group, (QStringLiteral("cb") + p + QStringLiteral("FontName")).toLatin1().constData(), families);
    size = EditableBox(group, (QStringLiteral("cb") + p + QStringLiteral("FontSize")).toLatin1().constData(), sizes);
    colour = new TListColourBox(group);
    colour->setObjectName(QStringLiteral("cb") + p + QStringLiteral("FontColor"));
    bold = StyleButton(group, (QStringLiteral("bt") + p + QStringLiteral("FontBold")).toLatin1().constData(),
                       QStringLiteral("Fet"));
    italic = StyleButton(group, (QStringLiteral("bt") + p + QStringLiteral("FontItalic")).toLatin1().constData(),
                         QStringLiteral("Kursiv"));
    grid->addWidget(new QLabel(QStringLiteral("Teckensnitt"), group), 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Storlek"), group), 1, 0);
    grid->addWidget(size, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Färg"), group), 2, 0);
    grid->addWidget(colour, 2, 1);
    grid->addWidget(bold, 1, 2);
    grid->addWidget(italic, 1, 3);
  };

  auto *colGroup = new QGroupBox(QStringLiteral("Kolumner"), this);
  auto *colGrid = new QGridLayout(colGroup);
  fontRow(colGroup, colGrid, "Col", cbColFontName, cbColFontSize, cbColFontColor, btColFontBold, btColFontItalic);
  rbColVariable = new QRadioButton(QStringLiteral("Variabla kolumner"), colGroup);
  rbColVariable->setObjectName(QStringLiteral("rbColVariable"));
  rbColVariable->setChecked(true);
  rbColFixed = new QRadioButton(QStringLiteral("Fasta kolumner"), colGroup);
  rbColFixed->setObjectName(QStringLiteral("rbColFixed"));
  lvCol = new QTreeWidget(colGroup);
  lvCol->setObjectName(QStringLiteral("lvCol"));
  lvCol->setHeaderLabels({QStringLiteral("Kolumn"), QStringLiteral("Bredd")});
  lvCol->setRootIsDecorated(false);
  lvCol->setMinimumHeight(110);
  btNew = Button(colGroup, "btNew", QStringLiteral("Ny"));
  btEdit = Button(colGroup, "btEdit", QStringLiteral("Ändra"));
  btDelete = Button(colGroup, "btDelete", QStringLiteral("Ta bort"));
  mFontCol = new QLabel(QStringLiteral("ABC abc 123"), colGroup);
  mFontCol->setObjectName(QStringLiteral("mFontCol"));
  colGrid->addWidget(rbColVariable, 3, 0, 1, 2);
  colGrid->addWidget(rbColFixed, 3, 2, 1, 2);
  colGrid->addWidget(lvCol, 4, 0, 3, 3);
  colGrid->addWidget(btNew, 4, 3);
  colGrid->addWidget(btEdit, 5, 3);
  colGrid->addWidget(btDelete, 6, 3);
  colGrid->addWidget(mFontCol, 7, 0, 1, 4);
  right->addWidget(colGroup);

  auto *rowGroup = new QGroupBox(QStringLiteral("Rader"), this);
  auto *rowGrid = new QGridLayout(rowGroup);
  fontRow(rowGroup, rowGrid, "Row", cbRowFontName, cbRowFontSize, cbRowFontColor, btRowFontBold, btRowFontItalic);
  cbRowHeight = EditableBox(rowGroup, "cbRowHeight", {"{Automatisk}", "50", "60", "70"});
  cbRowHeight->hide();
  mFontRow = new QLabel(QStringLiteral("ABC abc 123"), rowGroup);
  mFontRow->setObjectName(QStringLiteral("mFontRow"));
  rowGrid->addWidget(mFontRow, 3, 0, 1, 4);
  right->addWidget(rowGroup);
  right->addStretch(1);

  outer->addLayout(DialogFoot(this, btOK, btCancel));

  // clicked is not sent when code checks a button, so SetListPaperSize has to call the handler
  // itself.
  for (QRadioButton *button : {rbA4Portrait, rbA4Landscape, rbOther})
    connect(button, &QRadioButton::clicked, this, [this] { rbA4PortraitClick(); });
  // Also sent for each change of typed text, so cbTableChange must cope with half-written table
  // names.
  connect(cbTable, &QComboBox::currentTextChanged, this, [this] { GuardUi([this] { cbTableChange(); }); });
  // toggled is sent both when this button is checked and when it is unchecked, so one connection
  // covers both choices of the pair.
  connect(rbColVariable, &QRadioButton::toggled, this, [this] { rbColVariableClick(); });
  connect(lvCol, &QTreeWidget::itemSelectionChanged, this, [this] { lvColSelect(); });
  connect(lvCol, &QTreeWidget::itemDoubleClicked, this, [this] { GuardUi([this] { btEditClick(); }); });
  connect(btNew, &QPushButton::clicked, this, [this] { GuardUi([this] { btNewClick(); }); });
  connect(btEdit, &QPushButton::clicked, this, [this] { GuardUi([this] { btEditClick(); }); });
  connect(btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
  for (QComboBox *box : {cbColFontName, cbColFontSize, cbRowFontName, cbRowFontSize})
    connect(box, &QComboBox::currentTextChanged, this, [this] { UpdateSamples(); });
  for (QComboBox *box : {static_cast<QComboBox *>(cbColFontColor), static_cast<QComboBox *>(cbRowFontColor)})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { UpdateSamples(); });
  for (QToolButton *button : {btColFontBold, btColFontItalic, btRowFontBold, btRowFontItalic})
    connect(button, &QToolButton::toggled, this, [this] { UpdateSamples(); });
  // The first choice was checked before the signal was connected, so the column controls get their
  // starting state here.
  rbColVariableClick();
}

// Serves all three size buttons. The A4 buttons write their measures and orientation and lock the
// fields; the third leaves the values as they stand and unlocks them, so an own size starts from
// the last one shown.
void TdlgListProp::rbA4PortraitClick() {
  if (rbA4Portrait->isChecked()) {
    eWidth->setText(QStringLiteral("210"));
    eHeight->setText(QStringLiteral("297"));
    cbOrient->setCurrentIndex(1);
  } else if (rbA4Landscape->isChecked()) {
    eWidth->setText(QStringLiteral("297"));
    eHeight->setText(QStringLiteral("210"));
    cbOrient->setCurrentIndex(2);
  }
  const bool other = rbOther->isChecked();
  laWidth->setEnabled(other);
  laHeight->setEnabled(other);
  SetEditEnabledColored(eWidth, other);
  SetEditEnabledColored(eHeight, other);
  SetComboEnabledColored(cbOrient, other);
}

void TdlgListProp::cbTableChange() {
  // isHidden tells whether the group itself was hidden and does not depend on the dialog being on
  // screen. isVisible would be false while ShowListPropDialog is still filling the dialog, and the
  // table would not be read.
  if (gbOther->isHidden()) return;
  const QString path = DataFieldTablePath(cbTable->currentText());
  // A name that leads to no table keeps the field list as it was.
  if (path.isEmpty()) return;
  FListDataFields = ReadDataFieldTable(path);
}

// Puts the column list in its fixed or variable state. Switching to variable greys the list but
// keeps its rows, so switching back in the same dialog brings them up again.
void TdlgListProp::rbColVariableClick() {
  const bool fixed = rbColFixed->isChecked();
  lvCol->setEnabled(fixed);
  btNew->setEnabled(fixed);
  const bool selected = fixed && !lvCol->selectedItems().isEmpty();
  btEdit->setEnabled(selected);
  btDelete->setEnabled(selected);
  QFont font = lvCol->font();
  font.setItalic(!fixed);
  lvCol->setFont(font);
  QPalette palette = lvCol->palette();
  // A new QPalette holds the application's colours. Taking the colours from it, and not from the
  // list, restores the normal look after the greyed one has been set.
  const QPalette system;
  palette.setColor(QPalette::Text, fixed ? system.color(QPalette::Text) : system.color(QPalette::Disabled, QPalette::WindowText));
  palette.setColor(QPalette::Base, fixed ? system.color(QPalette::Base) : system.color(QPalette::Button));
  lvCol->setPalette(palette);
}

void TdlgListProp::lvColSelect() {
  const bool selected = !lvCol->selectedItems().isEmpty();
  btEdit->setEnabled(selected);
  btDelete->setEnabled(selected);
}

void TdlgListProp::btNewClick() {
  const int count = lvCol->topLevelItemCount();
  QString result;
  if (count > 0) {
    const QTreeWidgetItem *last = lvCol->topLevelItem(count - 1);
    // The last column's field and width are handed over as the starting point: the dialog proposes
    // the field that follows it and the same width.
    ShowNewColumnDialog(FListDataFields, last->text(0), last->text(1), result);
  } else {
    ShowNewColumnDialog(FListDataFields, QString(), QStringLiteral("40,00"), result);
  }
  if (result.isEmpty()) return;
  // Splits at the TAB: "Namn=Kund", TAB, "35,00" puts "Namn=Kund" in the first cell and "35,00" in
  // the second. The heading stays with the field.
  auto *item = new QTreeWidgetItem(lvCol, {result.section(u'\t', 0, 0), result.section(u'\t', 1)});
  lvCol->clearSelection();
  lvCol->setCurrentItem(item);
  item->setSelected(true);
}

void TdlgListProp::btEditClick() {
  const QList<QTreeWidgetItem *> selected = lvCol->selectedItems();
  // Also reached by a double click on the list, so the selection is checked here and not left to
  // the button's state.
  if (selected.isEmpty()) return;
  QTreeWidgetItem *item = selected.first();
  QString result;
  ShowEditColumnDialog(FListDataFields, item->text(0), item->text(1), result);
  if (result.isEmpty()) return;
  item->setText(0, result.section(u'\t', 0, 0));
  item->setText(1, result.section(u'\t', 1));
}

void TdlgListProp::btDeleteClick() {
  const QList<QTreeWidgetItem *> selected = lvCol->selectedItems();
  if (selected.isEmpty()) return;
  // Deleting an item also takes it out of the tree.
  delete selected.first();
  // Selects the row that has become current, so that several rows can be removed by repeated
  // clicks. After the last one nothing is selected, and lvColSelect disables both buttons.
  if (QTreeWidgetItem *current = lvCol->currentItem()) current->setSelected(true);
  lvColSelect();
}

void TdlgListProp::UpdateSamples() {
  ShowSample(mFontCol, cbColFontName, cbColFontSize, cbColFontColor, btColFontBold, btColFontItalic);
  ShowSample(mFontRow, cbRowFontName, cbRowFontSize, cbRowFontColor, btRowFontBold, btRowFontItalic);
}

void TdlgListProp::accept() {
  // The members are filled by position, and here bottom comes before left. Two texts in the wrong
  // order would still compile and be checked as each other.
  const ListPageInput input{eWidth->text(),        eHeight->text(),       eTop->text(),
                            eBottom->text(),       eLeft->text(),         eRight->text(),
                            cbColFontSize->currentText(), cbRowFontSize->currentText(), cbLinesSize->currentText()};
  const QString message = CheckListPageInput(input);
  // Nothing has been written yet, so a refused input leaves the settings untouched and the dialog
  // open.
  if (!message.isEmpty()) {
    MsgBox(message, MB_ICONERROR);
    return;
  }
  ListLayoutSettings &list = CurrentListLayoutSettings();
  // A blank margin is stored as "0"; other texts are stored as typed.
  const auto orZero = [](const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("0") : text; };
  list.PageWidth = eWidth->text();
  list.PageHeight = eHeight->text();
  list.MarginTop = orZero(eTop->text());
  list.MarginLeft = orZero(eLeft->text());
  list.MarginBottom = orZero(eBottom->text());
  list.MarginRight = orZero(eRight->text());
  list.Orientation = cbOrient->currentIndex();
  list.Table = cbTable->currentText();
  // The sizes are stored before the fonts because FontOfControls computes the font height from
  // these trimmed texts.
  list.HeaderFontSize = cbColFontSize->currentText().trimmed();
  list.RowFontSize = cbRowFontSize->currentText().trimmed();
  list.HeaderFont = FontOfControls(list.HeaderFont, cbColFontName, list.HeaderFontSize, cbColFontColor, btColFontBold,
                                   btColFontItalic);
  list.RowFont =
      FontOfControls(list.RowFont, cbRowFontName, list.RowFontSize, cbRowFontColor, btRowFontBold, btRowFontItalic);
  list.LineColor = cbLinesColor->ChosenColour();
  list.RowHeight.clear();
  list.ColumnLines = ckLinesCol->isChecked();
  list.RowLines = ckLinesRow->isChecked();
  const QString lineWidth = cbLinesSize->currentText().trimmed();
  list.LineWidth = lineWidth.isEmpty() ? QStringLiteral("0,25") : lineWidth;
  // Empty column lists stand for variable columns, which is how ShowListPropDialog tells the two
  // kinds apart. For fixed columns each entry ends with a TAB, and both lists run in the same
  // order, so that entry i of one belongs to entry i of the other.
  list.ColumnFields.clear();
  list.ColumnWidths.clear();
  if (rbColFixed->isChecked()) {
    for (int i = 0; i < lvCol->topLevelItemCount(); ++i) {
      list.ColumnFields += lvCol->topLevelItem(i)->text(0) + u'\t';
      list.ColumnWidths += lvCol->topLevelItem(i)->text(1) + u'\t';
    }
  }
  // Computed from the settings themselves, so it has to follow the new page size and margins.
  list.LeftPx = ListAreaOf(list).left();
  QDialog::accept();
}

void SetListPaperSize(TdlgListProp &dialog, const QString &Width, const QString &Height) {
  // Both measures and the A4 values go through the same formatting before they are compared as
  // texts, so "210" and "210,0" both count as A4 width.
  const QString w = FormatFixed2(StrToFloatAnySep(Width.trimmed()));
  const QString h = FormatFixed2(StrToFloatAnySep(Height.trimmed()));
  dialog.eWidth->setText(w);
  dialog.eHeight->setText(h);
  const QString a4w = FormatFixed2(210), a4h = FormatFixed2(297);
  if (w == a4w && h == a4h) {
    dialog.rbA4Portrait->setChecked(true);
    dialog.cbOrient->setCurrentIndex(1);
  } else if (w == a4h && h == a4w) {
    dialog.rbA4Landscape->setChecked(true);
    dialog.cbOrient->setCurrentIndex(2);
  } else {
    // The orientation is not touched here; the caller's value stands for sizes other than A4.
    dialog.rbOther->setChecked(true);
  }
  // Checking a size button is its click.
  dialog.rbA4PortraitClick();
}

bool ShowListPropDialog(const QString &DataFields) {
  const ListLayoutSettings &list = CurrentListLayoutSettings();
  TdlgListProp dialog;
  // These fields apply until cbTableChange finds a table to read, which then replaces them.
  dialog.FListDataFields = DataFields.split(u'\t', Qt::SkipEmptyParts);
  dialog.eWidth->setText(list.PageWidth);
  dialog.eHeight->setText(list.PageHeight);
  dialog.eTop->setText(list.MarginTop);
  dialog.eLeft->setText(list.MarginLeft);
  dialog.eBottom->setText(list.MarginBottom);
  dialog.eRight->setText(list.MarginRight);
  // Set before SetListPaperSize, which overrides it for the two A4 sizes and otherwise leaves it.
  dialog.cbOrient->setCurrentIndex(list.Orientation);
  SetListPaperSize(dialog, list.PageWidth, list.PageHeight);
  // Must come before cbTableChange below, which reads no table when this group is hidden.
  dialog.gbOther->setVisible(!list.HideTable);
  {
    // Filling the box would otherwise set off cbTableChange for each change of its text; it is
    // called once afterwards instead.
    const QSignalBlocker block(dialog.cbTable);
    FillTableBox(dialog.cbTable, list.Table);
  }
  dialog.cbTableChange();
  FillFontControls(dialog.cbColFontName, dialog.cbColFontSize, dialog.cbColFontColor, dialog.btColFontBold,
                   dialog.btColFontItalic, list.HeaderFont, list.HeaderFontSize);
  FillFontControls(dialog.cbRowFontName, dialog.cbRowFontSize, dialog.cbRowFontColor, dialog.btRowFontBold,
                   dialog.btRowFontItalic, list.RowFont, list.RowFontSize);
  if (!list.ColumnFields.isEmpty()) {
    dialog.rbColFixed->setChecked(true);
    const QStringList fields = list.ColumnFields.split(u'\t', Qt::SkipEmptyParts);
    // Empty parts are kept, so that a blank width holds its place: "40,00", TAB, TAB, "30,00"
    // gives the third column 30,00. value(i) gives an empty text when there are fewer widths than
    // fields.
    const QStringList widths = list.ColumnWidths.split(u'\t');
    for (int i = 0; i < fields.size(); ++i) new QTreeWidgetItem(dialog.lvCol, {fields[i], widths.value(i)});
    dialog.lvCol->setCurrentItem(dialog.lvCol->topLevelItem(0));
    dialog.lvCol->topLevelItem(0)->setSelected(true);
  } else {
    dialog.rbColVariable->setChecked(true);
  }
  dialog.rbColVariableClick();
  if (list.RowHeight.isEmpty() || !SelectComboItem(dialog.cbRowHeight, list.RowHeight, -1)) {
    if (list.RowHeight.isEmpty()) dialog.cbRowHeight->setCurrentIndex(0);
    else dialog.cbRowHeight->setEditText(list.RowHeight);
  }
  dialog.ckLinesCol->setChecked(list.ColumnLines);
  dialog.ckLinesRow->setChecked(list.RowLines);
  dialog.cbLinesColor->SelectColour(list.LineColor);
  if (!SelectComboItem(dialog.cbLinesSize, list.LineWidth, -1)) dialog.cbLinesSize->setEditText(list.LineWidth);
  // Controls filled with the value they already had send no signal, so the samples are brought up
  // to date once more here.
  dialog.UpdateSamples();
  return HookModalDialog(&dialog) == QDialog::Accepted;
}

// --- Column dialog ----------------------------------------------------------

namespace {

// The marker: a pointer 13 pixels wide whose point is 5 pixels in.
class ColumnMarker : public QWidget {
 public:
  ColumnMarker(TdlgEditCol &dialog, QWidget *parent) : QWidget(parent), dialog_(dialog) {
    setFixedSize(kMarkerWidth, 16);
    setCursor(Qt::SizeHorCursor);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0x80, 0x00, 0x00));
    // The first corner is the point, and its x has to be kMarkerPoint, because the width is
    // computed from that pixel.
    const QPoint arrow[] = {QPoint(kMarkerPoint, 0), QPoint(kMarkerWidth - 2, 8), QPoint(kMarkerWidth - 2, 15),
                            QPoint(1, 15), QPoint(1, 8)};
    painter.drawPolygon(arrow, 5);
  }
  // The x passed on is relative to the marker, which itself moves during the drag. Qt keeps
  // sending the moves here until the button is released, even when the pointer has left the
  // marker.
  void mousePressEvent(QMouseEvent *event) override { dialog_.Image1MouseDown(int(event->position().x())); }
  void mouseMoveEvent(QMouseEvent *event) override { dialog_.Image1MouseMove(int(event->position().x())); }
  void mouseReleaseEvent(QMouseEvent *) override { dialog_.Image1MouseUp(); }

 private:
  TdlgEditCol &dialog_;
};

}  // namespace

TdlgEditCol::TdlgEditCol(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEditCol"));
  auto *outer = new QVBoxLayout(this);
  auto *grid = new QGridLayout;
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  edDisplay = NamedEdit(this, "edDisplay");
  // A heading is kept in a ";"-separated list of a TAB-separated line.
  edDisplay->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;\\t]*")), edDisplay));
  Edit1 = NamedEdit(this, "Edit1");
  grid->addWidget(new QLabel(QStringLiteral("Datafält"), this), 0, 0);
  grid->addWidget(ComboBox1, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Benämning"), this), 1, 0);
  grid->addWidget(edDisplay, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Bredd"), this), 2, 0);
  grid->addWidget(Edit1, 2, 1);
  outer->addLayout(grid);

  ScrollBox1 = new QScrollArea(this);
  ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
  ScrollBox1->setFrameShape(QFrame::NoFrame);
  ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *strip = new QWidget;
  // The strip is wider than the 400-pixel window onto it, so the scroll bar runs from 0 to 448.
  strip->setFixedSize(kRulerWidth, 40);
  Linjalx1 = new TLinjalx(strip);
  Linjalx1->setObjectName(QStringLiteral("Linjalx1"));
  Linjalx1->setSida(lsTop);
  Linjalx1->setGeometry(0, 0, kRulerWidth, 20);
  Image1 = new ColumnMarker(*this, strip);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->move(kLeftLimit, 22);
  ScrollBox1->setWidget(strip);
  // The bar is always shown, so its height is added to the 40 pixels of the strip.
  ScrollBox1->setFixedSize(400, 40 + ScrollBox1->horizontalScrollBar()->sizeHint().height());
  outer->addWidget(ScrollBox1);
  outer->addLayout(DialogFoot(this, btOK, btCancel));

  // Runs as long as the dialog exists; Timer1Timer does nothing unless the marker is at an edge.
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Image1->update(); });
}

int TdlgEditCol::ScrollPosition() const { return ScrollBox1->horizontalScrollBar()->value(); }

// The marker's place as seen in the window. Its own x counts from the start of the strip: x 250
// with the bar at 100 is seen at 150.
int TdlgEditCol::MarkerLeft() const { return Image1->x() - ScrollPosition(); }

// The last place where the whole marker is visible: 400 - 13 = 387.
int TdlgEditCol::RightLimit() const { return ScrollBox1->viewport()->width() - kMarkerWidth; }

void TdlgEditCol::PlaceMarker(int visibleLeft) { Image1->move(visibleLeft + ScrollPosition(), Image1->y()); }

void TdlgEditCol::ShowPosition() {
  // Adding the scroll value back gives the point's pixel on the strip, from which the width
  // follows: a marker at x 155 has its point at 160, which is 40 millimetres.
  position_ = MarkerLeft() + kMarkerPoint + ScrollPosition();
  // setText calls Edit1Change before it returns. Without the flag that call would move the marker
  // and scroll the strip in the middle of a drag.
  showing_ = true;
  Edit1->setText(FormatFixed2(position_ / 4.0));
  showing_ = false;
}

void TdlgEditCol::CentrePosition() {
  // The scroll bar limits the value to its range, so near either end the point is simply not
  // centred: pixel 160 asks for -40 and gets 0.
  ScrollBox1->horizontalScrollBar()->setValue(position_ - ScrollBox1->viewport()->width() / 2);
}

void TdlgEditCol::Edit1Change() {
  if (FDown || showing_) return;
  const QString text = Edit1->text().trimmed();
  if (text.isEmpty()) return;
  double width = 0;
  QString message;
  // Text that is not yet a measure leaves the marker where it is, without a message; accept does
  // the check the user sees.
  if (!ReadMeasure(text, width, message)) return;
  // The reverse of ShowPosition: 40 millimetres is pixel 160, and the marker goes to 155. The
  // typed text itself is not rewritten here.
  position_ = int(RoundHalfEven(width * 4));
  Image1->move(position_ - kMarkerPoint, Image1->y());
  CentrePosition();
}

void TdlgEditCol::Image1MouseDown(int x) {
  // Remembers where inside the marker it was taken, so that it does not jump to the pointer at the
  // first move.
  Fx = x;
  FDown = true;
}

void TdlgEditCol::Image1MouseMove(int x) {
  if (!FDown) return;
  // x is measured in the marker at its present place, so x - Fx is the distance still to go: taken
  // at 6 and now at 10, the marker moves 4 pixels. The limits keep it inside the visible part.
  const int left = qBound(kLeftLimit, MarkerLeft() + x - Fx, RightLimit());
  PlaceMarker(left);
  ShowPosition();
}

void TdlgEditCol::Image1MouseUp() {
  FDown = false;
  // Centring waits for the release, since scrolling during the drag would shift the marker under
  // the pointer.
  CentrePosition();
}

void TdlgEditCol::Timer1Timer() {
  const int left = MarkerLeft();
  QScrollBar *bar = ScrollBox1->horizontalScrollBar();
  // At the right edge the strip moves on 40 pixels, that is 10 millimetres, at each tick, and the
  // marker is put back at the same visible place. PlaceMarker has to follow setValue because it
  // uses the new scroll value. With the bar at its end, 448, the point stops at 387 + 5 + 448 =
  // 840, or 210 millimetres.
  if (left >= RightLimit()) {
    bar->setValue(bar->value() + 40);
    PlaceMarker(RightLimit());
    ShowPosition();
  } else if (left <= kLeftLimit) {
    // With nothing left to scroll the text is left alone, so a typed width below 2 millimetres is
    // not overwritten by the timer.
    if (bar->value() == 0) return;
    bar->setValue(qMax(0, bar->value() - 40));
    PlaceMarker(kLeftLimit);
    ShowPosition();
  }
}

void TdlgEditCol::accept() {
  const QString message = CheckColumnWidth(Edit1->text());
  if (!message.isEmpty()) {
    MsgBox(message, MB_ICONERROR);
    return;
  }
  QDialog::accept();
}

namespace {

// The column of the dialog: field[=heading] TAB width; empty on cancel.
QString RunColumnDialog(TdlgEditCol &dialog, const QString &width) {
  // Setting the text also places the marker, through Edit1Change.
  dialog.Edit1->setText(width);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  QString column = dialog.ComboBox1->currentText();
  // The "=" is added only with a heading, so a column without one is the bare field name.
  if (!dialog.edDisplay->text().isEmpty()) column += u'=' + dialog.edDisplay->text();
  return column + u'\t' + dialog.Edit1->text();
}

}  // namespace

void ShowEditColumnDialog(const QStringList &Fields, const QString &Column, const QString &Width, QString &Result) {
  TdlgEditCol dialog;
  dialog.setWindowTitle(Lang("Edit column", "Ändra kollumn"));
  dialog.ComboBox1->addItems(Fields);
  QString field = Column;
  // Split at the first "=", so a heading may itself contain one: "Namn=A=B" gives the field "Namn"
  // and the heading "A=B".
  const qsizetype equals = Column.indexOf(u'=');
  if (equals >= 0) {
    dialog.edDisplay->setText(Column.mid(equals + 1));
    field = Column.left(equals);
  }
  SelectComboItem(dialog.ComboBox1, field, Fields.isEmpty() ? -1 : 0);
  Result = RunColumnDialog(dialog, Width.isEmpty() ? QStringLiteral("40,00") : Width);
}

void ShowNewColumnDialog(const QStringList &Fields, const QString &PreviousField, const QString &Width, QString &Result) {
  TdlgEditCol dialog;
  dialog.setWindowTitle(Lang("New column", "Ny kollumn"));
  dialog.ComboBox1->addItems(Fields);
  // The previous column may carry a heading: its field is the part before "=".
  const QString previous = PreviousField.section(u'=', 0, 0);
  // Used when the previous field is unknown or is the last one: the proposal then starts again
  // from the first field. With no fields nothing is chosen.
  int next = Fields.isEmpty() ? -1 : 0;
  // The last field is left out of the search because none follows it. With the fields Namn, Ort
  // and Kod, a previous "ort" proposes Kod.
  for (int i = 0; i + 1 < Fields.size(); ++i) {
    if (Fields[i].compare(previous, Qt::CaseInsensitive) == 0) {
      next = i + 1;
      break;
    }
  }
  dialog.ComboBox1->setCurrentIndex(next);
  dialog.edDisplay->clear();
  Result = RunColumnDialog(dialog, Width);
}
