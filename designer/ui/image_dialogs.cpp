/*
 * Runs three modal dialogs that edit settings kept as text: the path of a variable picture, the
 * line effect entries and the tpx entry of a picture's hint. For each, an Edit function fills the
 * controls from the text, shows the dialog through HookModalDialog and writes the text back only
 * when it was accepted, so cancelling leaves the caller's value as it was. The background dialog
 * also keeps two pictures: an untouched original and a preview that is computed anew from it when
 * a control changes.
 */
#include "designer/ui/image_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

#include "common/files/file_utils.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/ui/dialog_parts.h"
#include "common/ui/field_tokens.h"
#include "designer/core/units.h"
#include "designer/fields/edit_field.h"
#include "designer/ui/colour_box.h"
#include "designer/ui/edit_text.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/pixel_effects.h"

namespace {

// Used twice: to split the extension off a path and to fill the list after "(Automatisk)". Sharing
// it means that an extension found by the split has an item in the list.
const char *const kExtensions[] = {".bmp", ".jpg", ".jpeg", ".emf", ".wmf"};
// The points in reading order of a 3 x 3 grid without its centre. They serve as button captions
// and as the values stored in the tpx entry.
const char *const kPoints[] = {"UL", "UC", "UR", "ML", "MR", "LL", "LC", "LR"};

// The end of the folder part: one past the last "\" or "/" of text, 0 when
// there is none.
int FolderEnd(const QString &text) {
  // lastIndexOf gives -1 when nothing is found, which the + 1 turns into 0. In "C:\a/b" the
  // separators stand at 2 and 4, so the result is 5.
  return qMax(text.lastIndexOf(QLatin1Char('\\')), text.lastIndexOf(QLatin1Char('/'))) + 1;
}

}  // namespace

// --- Variable picture path --------------------------------------------------

DataImagePathParts SplitDataImagePath(const QString &path) {
  // Only the text before the first "{" is searched for a folder, so a separator inside or after a
  // token stays in the name. "C:\bilder\{Nr}.JPG" gives the folder "C:\bilder\", the name "{Nr}"
  // and the extension ".jpg", in the spelling of the list.
  DataImagePathParts parts;
  const int brace = path.indexOf(QLatin1Char('{'));
  const QString head = brace >= 0 ? path.left(brace) : path;
  const QString folder = head.left(FolderEnd(head));
  // A path that is nothing but a folder, such as "C:\bilder\", is not split: the whole text goes
  // to the name and the folder stays empty.
  if (!folder.isEmpty() && folder != path) {
    parts.folder = folder;
    parts.name = path.mid(folder.size());
  } else {
    parts.name = path;
  }
  for (const char *ext : kExtensions) {
    const QString extension = QString::fromLatin1(ext);
    if (parts.name.endsWith(extension, Qt::CaseInsensitive)) {
      parts.extension = extension;
      parts.name.chop(extension.size());
      break;
    }
  }
  return parts;
}

TdlgDataImageLocation::TdlgDataImageLocation(const QString &fields, QWidget *parent)
    : QDialog(parent), fieldList(fields) {
  setObjectName(QStringLiteral("dlgDataImageLocation"));
  setWindowTitle(QStringLiteral("Databild - sökväg"));
  SetFixedDialogFrame(this);
  setFixedSize(440, 178);

  auto *laPath = new QLabel(QStringLiteral("Sökväg (lämna blankt för automatisk sökväg)"), this);
  laPath->setGeometry(8, 8, 420, 16);
  edDir = new QLineEdit(this);
  edDir->setObjectName(QStringLiteral("edDir"));
  edDir->setGeometry(8, 26, 330, 24);
  btBrowse = new QToolButton(this);
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  btBrowse->setText(QStringLiteral("Bläddra..."));
  btBrowse->setGeometry(344, 26, 88, 24);
  connect(btBrowse, &QToolButton::clicked, this, [this] { GuardUi([this] { btBrowseClick(); }); });

  auto *laName = new QLabel(QStringLiteral("Filnamn"), this);
  laName->setGeometry(8, 58, 200, 16);
  rePhotoData = new QTextEdit(this);
  rePhotoData->setObjectName(QStringLiteral("rePhotoData"));
  // The name is read back with toPlainText, so formatting from the clipboard would have no meaning
  // here. The colouring of the tokens comes from HighlightFieldTokens after each text change.
  rePhotoData->setAcceptRichText(false);
  rePhotoData->setLineWrapMode(QTextEdit::NoWrap);
  rePhotoData->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rePhotoData->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  rePhotoData->setGeometry(8, 76, 250, 26);
  rePhotoData->installEventFilter(this);
  connect(rePhotoData, &QTextEdit::textChanged, this, [this] { HighlightFieldTokens(rePhotoData); });
  btField = new QToolButton(this);
  btField->setObjectName(QStringLiteral("btField"));
  btField->setText(QStringLiteral("Infoga/ändra"));
  btField->setGeometry(264, 76, 80, 26);
  // The same field list serves this button and the context menu below. Both work on the text box
  // itself, so Path() sees their result without further steps.
  connect(btField, &QToolButton::clicked, this, [this] { EditFieldToken(fieldList, rePhotoData); });
  cbExt = new QComboBox(this);
  cbExt->setObjectName(QStringLiteral("cbExt"));
  cbExt->addItem(QStringLiteral("(Automatisk)"));
  for (const char *ext : kExtensions) cbExt->addItem(QString::fromLatin1(ext));
  cbExt->setGeometry(350, 77, 82, 24);

  pmFields = new QMenu(this);
  pmFields->setObjectName(QStringLiteral("pmFields"));
  FillFieldTokenMenu(pmFields, fieldList, false, rePhotoData);
  rePhotoData->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(rePhotoData, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { pmFields->popup(rePhotoData->viewport()->mapToGlobal(at)); });

  QPushButton *ok = nullptr;
  QPushButton *cancel = nullptr;
  AddOkCancelButtons(this, 270, 142, ok, cancel);
}

void TdlgDataImageLocation::btBrowseClick() {
  // An empty result leaves the folder as it is, so a browse that yields nothing does not wipe a
  // typed path.
  const QString folder = BrowseForFolder(edDir->text());
  if (!folder.isEmpty()) edDir->setText(folder);
}

QString TdlgDataImageLocation::Path() const {
  // The parts are joined as they stand. No separator is added, so the folder text has to bring its
  // own at the end.
  QString path = edDir->text() + rePhotoData->toPlainText();
  // Item 0 is "(Automatisk)", which adds nothing; the caption must not end up in the path.
  if (cbExt->currentIndex() > 0) path += cbExt->currentText();
  return path;
}

bool TdlgDataImageLocation::eventFilter(QObject *watched, QEvent *event) {
  if (watched == rePhotoData && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Swallows both Enter keys so that they add no second line to a box that shows one line. All
    // other events go on to the base class.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool EditDataImageLocation(QString &path, const QString &fieldList) {
  TdlgDataImageLocation dialog(fieldList);
  const DataImagePathParts parts = SplitDataImagePath(path);
  dialog.edDir->setText(parts.folder);
  QString name = parts.name;
  // Brings a stored name onto one line: "a\r\nb" becomes "a b". The carriage return goes first, so
  // a line break leaves one space and no stray character.
  name.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  dialog.rePhotoData->setPlainText(name);
  HighlightFieldTokens(dialog.rePhotoData);
  // The extension comes from kExtensions in the spelling of the list, so the exact search of
  // findText finds it. An empty one selects "(Automatisk)".
  dialog.cbExt->setCurrentIndex(parts.extension.isEmpty() ? 0 : dialog.cbExt->findText(parts.extension));
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  path = dialog.Path();
  return true;
}

// --- Line screen ------------------------------------------------------------

TdlgImFxLines::TdlgImFxLines(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgImFxLines"));
  setWindowTitle(QStringLiteral("Linjeinställningar"));
  SetFixedDialogFrame(this);
  setFixedSize(300, 190);

  auto *laSpace = new QLabel(QStringLiteral("Linjeavstånd"), this);
  laSpace->setGeometry(8, 8, 120, 20);
  edLineSpace = new QLineEdit(this);
  edLineSpace->setObjectName(QStringLiteral("edLineSpace"));
  edLineSpace->setGeometry(130, 8, 70, 22);
  btSpaceUp = new QToolButton(this);
  btSpaceUp->setObjectName(QStringLiteral("btSpaceUp"));
  btSpaceUp->setArrowType(Qt::UpArrow);
  btSpaceUp->setGeometry(201, 8, 16, 11);
  btSpaceDown = new QToolButton(this);
  btSpaceDown->setObjectName(QStringLiteral("btSpaceDown"));
  btSpaceDown->setArrowType(Qt::DownArrow);
  btSpaceDown->setGeometry(201, 19, 16, 11);
  connect(btSpaceUp, &QToolButton::clicked, this, [this] { StepSpace(1); });
  connect(btSpaceDown, &QToolButton::clicked, this, [this] { StepSpace(-1); });

  laThreshold = new QLabel(this);
  laThreshold->setGeometry(8, 40, 280, 20);
  tpThreshold = new QSlider(Qt::Horizontal, this);
  tpThreshold->setObjectName(QStringLiteral("tpThreshold"));
  tpThreshold->setRange(0, 255);
  tpThreshold->setTickInterval(16);
  tpThreshold->setTickPosition(QSlider::TicksBelow);
  tpThreshold->setGeometry(8, 60, 284, 30);
  connect(tpThreshold, &QSlider::valueChanged, this,
          [this](int value) { laThreshold->setText(QStringLiteral("Tröskelvärde: ") + QString::number(value)); });

  auto *laColor = new QLabel(QStringLiteral("Färg"), this);
  laColor->setGeometry(8, 104, 120, 20);
  cbColor = new TColourCombo(this);
  cbColor->setObjectName(QStringLiteral("cbColor"));
  cbColor->removeItem(0);  // the line colour is always a colour
  cbColor->setGeometry(130, 102, 160, 24);
  // The item with "..." in its text opens the choice of a free colour. The signal is activated,
  // which fires for the user's choice and not when code selects an item, so filling the dialog
  // opens nothing.
  connect(cbColor, qOverload<int>(&QComboBox::activated), this, [this](int) {
    if (cbColor->currentText().contains(QStringLiteral("...")))
      GuardUi([this] { ColourFromCombo(cbColor, ColourOfChoice(cbColor)); });
  });

  QPushButton *ok = nullptr;
  QPushButton *cancel = nullptr;
  // OK is routed through btOKClick, which calls accept() only for a spacing above 0.
  // EditLineEffect can therefore store the text without testing it again.
  AddOkCancelButtons(this, 130, 156, ok, cancel, [this] { btOKClick(); });
  tpThreshold->setValue(127);
  // valueChanged fires only when the value differs from the one before. Setting the text here
  // keeps the label right when EditLineEffect later sets 127 once more.
  laThreshold->setText(QStringLiteral("Tröskelvärde: 127"));
}

void TdlgImFxLines::StepSpace(int direction) {
  // From 1.00 a step up gives 1.25. From 0.10 a step down would give -0.15 and is dropped, so the
  // text stays. From 0.25 a step down does reach 0, which OK then refuses.
  double value = 0;
  try {
    value = StrToFloatAnySep(edLineSpace->text());
  } catch (const ConversionError &) {
    return;
  }
  const double stepped = value + 0.25 * direction;
  if (stepped < 0) return;
  edLineSpace->setText(FormatFixed2(stepped));
}

void TdlgImFxLines::btOKClick() {
  const double value = StrToFloatAnySep(edLineSpace->text());  // a text that is no number: refused
  // Written as a negated comparison so that a NaN, for which every comparison is false, is refused
  // along with 0 and negative values.
  if (!(value > 0)) {
    MsgBox(QStringLiteral("Linjeavståndet måste vara större än 0."), MB_ICONERROR);
    return;
  }
  accept();
}

bool EditLineEffect(QString &hint) {
  TdlgImFxLines dialog;
  // Starts from the stored spacing, or "1,00" when the record has none. The other two settings
  // have defaults as well, so the dialog also opens on an object without the effect.
  QString space = GetTagValueDef(QStringLiteral("ImFxLineSpace"), hint, QStringLiteral("1,00"));
  try {
    // Called only for its exception: a stored text that is no number falls back to "1,00". A blank
    // text is tested apart, so it gets the default whether or not the conversion refuses it.
    StrToFloatAnySep(space);
    if (space.trimmed().isEmpty()) space = QStringLiteral("1,00");
  } catch (const ConversionError &) {
    space = QStringLiteral("1,00");
  }
  dialog.edLineSpace->setText(space);
  // Bounded as 64-bit before the cast to int, so a stored value of any size ends in the slider's
  // range: 300 becomes 255 and -5 becomes 0. A missing entry gives 127.
  dialog.tpThreshold->setValue(int(qBound(qint64(0), GetTagInt(QStringLiteral("ImFxLineThreshold"), hint, 127), qint64(255))));
  SelectColourInComboHex(dialog.cbColor,
                         GetTagValueDef(QStringLiteral("ImFxLineColor"), hint, QStringLiteral("000000")));
  // The line effect needs a real colour. When the stored text selects no colour or no item at all,
  // the value 0, black, is chosen instead.
  if (IsNoColourChosen(dialog.cbColor) || dialog.cbColor->currentIndex() < 0)
    SelectColourInCombo(dialog.cbColor, 0);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  // Each call builds on the result of the one before, starting from the caller's record. The
  // caller's text is replaced in one assignment at the end, when all four entries are in place.
  QString result = SetTagValue(QStringLiteral("ImFx"), QStringLiteral("Line"), hint);
  // Stored as typed, not reformatted: "1,5" stays "1,5".
  result = SetTagValue(QStringLiteral("ImFxLineSpace"), dialog.edLineSpace->text(), result);
  result = SetTagValue(QStringLiteral("ImFxLineThreshold"), QString::number(dialog.tpThreshold->value()), result);
  const qint32 colour = ColourOfChoice(dialog.cbColor);
  result = SetTagValue(QStringLiteral("ImFxLineColor"), ColorToHexRgb(colour == kNoColour ? 0 : colour), result);
  hint = result;
  return true;
}

// --- Background removal -------------------------------------------------------

QPoint RelativePointPixel(const QString &point, const QSize &size) {
  // For a picture of 100 x 50, UC gives (50, 0), ML (0, 25) and LR (99, 49); the - 1 keeps the
  // right and lower points inside. Case does not matter, and an unknown or empty name gives (0,
  // 0). The size must not be empty, or the right and lower points become -1.
  const int w = size.width();
  const int h = size.height();
  const QString p = point.toUpper();
  if (p == QLatin1String("UC")) return {w / 2, 0};
  if (p == QLatin1String("UR")) return {w - 1, 0};
  if (p == QLatin1String("ML")) return {0, h / 2};
  if (p == QLatin1String("MR")) return {w - 1, h / 2};
  if (p == QLatin1String("LL")) return {0, h - 1};
  if (p == QLatin1String("LC")) return {w / 2, h - 1};
  if (p == QLatin1String("LR")) return {w - 1, h - 1};
  return {0, 0};
}

TdlgAdvancedImageSettings::TdlgAdvancedImageSettings(const Picture &picture, QWidget *parent)
    : QDialog(parent), original_(picture), preview_(picture) {
  setObjectName(QStringLiteral("dlgAdvancedImageSettings"));
  setWindowTitle(QStringLiteral("Avancerat"));
  SetFixedDialogFrame(this);
  setFixedSize(470, 330);

  auto *gbMethod = new QGroupBox(QStringLiteral("Metod"), this);
  gbMethod->setObjectName(QStringLiteral("rgMethod"));
  gbMethod->setGeometry(8, 8, 200, 96);
  rbAuto = new QRadioButton(QStringLiteral("Automatisk"), gbMethod);
  rbAuto->setGeometry(10, 20, 180, 20);
  rbFixed = new QRadioButton(QStringLiteral("Fast färg"), gbMethod);
  rbFixed->setGeometry(10, 44, 180, 20);
  rbRelative = new QRadioButton(QStringLiteral("Relativ"), gbMethod);
  rbRelative->setGeometry(10, 68, 180, 20);
  rbAuto->setChecked(true);

  cbFixed = new TColourCombo(this);
  cbFixed->setObjectName(QStringLiteral("cbFixed"));
  cbFixed->setGeometry(8, 112, 200, 24);

  auto *points = new QButtonGroup(this);
  for (int i = 0; i < 8; ++i) {
    // Maps the eight points to the nine grid cells: ML (i = 3) stays in cell 3, MR (i = 4) moves
    // to cell 5, and LR (i = 7) lands in cell 8, which is column 2, row 2, at (68, 196).
    const int cell = i < 4 ? i : i + 1;  // the centre cell has no button
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("bt") + QString::fromLatin1(kPoints[i]));
    // ChosenPoint and ReadTpx compare and return this text, so it must remain the point's name and
    // not become a translated caption.
    button->setText(QString::fromLatin1(kPoints[i]));
    button->setCheckable(true);
    button->setGeometry(8 + (cell % 3) * 30, 144 + (cell / 3) * 26, 28, 24);
    // A button group is exclusive by default: checking one point releases the one before, and a
    // further click on the checked point does not release it.
    points->addButton(button);
    pointButtons[i] = button;
    connect(button, &QToolButton::clicked, this, [this] { UpdatePreview(); });
  }
  ckMagic = new QCheckBox(QStringLiteral("Hitta kant"), this);
  ckMagic->setObjectName(QStringLiteral("ckMagic"));
  ckMagic->setGeometry(104, 144, 104, 20);
  laFeather = new QLabel(QStringLiteral("Kantutfyllning"), this);
  laFeather->setGeometry(104, 168, 104, 20);
  udFeather = new QSpinBox(this);
  udFeather->setObjectName(QStringLiteral("udFeather"));
  udFeather->setRange(0, 255);
  udFeather->setGeometry(104, 190, 60, 24);

  gbTolerance = new QGroupBox(QStringLiteral("Tolerans"), this);
  gbTolerance->setGeometry(8, 226, 200, 60);
  tbTolerance = new QSlider(Qt::Horizontal, gbTolerance);
  tbTolerance->setObjectName(QStringLiteral("tbTolerance"));
  tbTolerance->setRange(0, 255);
  tbTolerance->setTickInterval(10);
  tbTolerance->setTickPosition(QSlider::TicksBelow);
  tbTolerance->setGeometry(8, 20, 184, 30);

  paPreview = new QLabel(this);
  paPreview->setObjectName(QStringLiteral("paPreview"));
  paPreview->setGeometry(216, 8, 246, 246);
  paPreview->setAlignment(Qt::AlignCenter);
  paPreview->setAutoFillBackground(true);
  paPreview->installEventFilter(this);
  paColorStrip = new QWidget(this);
  paColorStrip->setObjectName(QStringLiteral("paColorStrip"));
  paColorStrip->setGeometry(216, 258, 246, 28);
  paColorStrip->installEventFilter(this);
  paColorStrip->hide();

  for (QRadioButton *method : {rbAuto, rbFixed, rbRelative})
    connect(method, &QRadioButton::toggled, this, [this](bool on) {
      // A change of method toggles two buttons, one off and one on. Acting on the "on" alone
      // computes the preview once per change.
      if (on) {
        UpdateEnabling();
        UpdatePreview();
      }
    });
  connect(cbFixed, qOverload<int>(&QComboBox::activated), this, [this](int) {
    if (cbFixed->currentText().contains(QStringLiteral("...")))
      GuardUi([this] { ColourFromCombo(cbFixed, ColourOfChoice(cbFixed)); });
    UpdatePreview();
  });
  connect(tbTolerance, &QSlider::valueChanged, this, [this] { UpdatePreview(); });
  connect(ckMagic, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    UpdatePreview();
  });
  connect(udFeather, qOverload<int>(&QSpinBox::valueChanged), this, [this] { UpdatePreview(); });

  // The automatic colour is the picture's own transparent colour.
  const QRgb own = original_.isEmpty() ? qRgb(255, 255, 255) : original_.effectiveTransparentColor();
  SelectColourInCombo(cbFixed, RgbToColorValue(own));

  QPushButton *ok = nullptr;
  QPushButton *cancel = nullptr;
  AddOkCancelButtons(this, 306, 296, ok, cancel);
  // The preview is not drawn here. ReadTpx ends with UpdatePreview, so it has to run before the
  // dialog is shown, as EditAdvancedImageSettings does.
  UpdateEnabling();
}

void TdlgAdvancedImageSettings::UpdateEnabling() {
  // The automatic method takes no tolerance. The feather width has a meaning only together with
  // the edge search, so it follows ckMagic.
  gbTolerance->setEnabled(!rbAuto->isChecked());
  const bool feather = ckMagic->isChecked();
  laFeather->setEnabled(feather);
  udFeather->setEnabled(feather);
}

void TdlgAdvancedImageSettings::ReadTpx(const QString &tpx) {
  // The tpx value uses ";" between its entries because it sits inside a TAB-separated hint; the
  // tag functions need TABs. A method other than 1 or 2, or none, selects the automatic one.
  // Method 2 with RelativePosition UR, MagicFeather 3 and Tolerance 20 checks rbRelative, UR and
  // ckMagic, and sets 3 and 20.
  const QString record = SemicolonsToTabs(tpx);
  const QString method = GetTagValue(QStringLiteral("Method"), record);
  if (method == QLatin1String("1")) {
    rbFixed->setChecked(true);
    SelectColourInComboHex(cbFixed, GetTagValueDef(QStringLiteral("FixedColor"), record, QStringLiteral("FFFFFF")));
  } else if (method == QLatin1String("2")) {
    rbRelative->setChecked(true);
    const QString point = GetTagValueDef(QStringLiteral("RelativePosition"), record, QStringLiteral("UL"));
    // A point that matches no button leaves them as they are. With none checked, ChosenPoint is
    // empty and RelativePointPixel falls back to (0, 0).
    for (QToolButton *button : pointButtons)
      if (SameTextStr(button->text(), point)) button->setChecked(true);
    const QString feather = GetTagValue(QStringLiteral("MagicFeather"), record);
    // The presence of the entry is the flag for the edge search, not its value: "0" still checks
    // the box, with a width of 0.
    if (!feather.isEmpty()) {
      ckMagic->setChecked(true);
      udFeather->setValue(int(qBound(qint64(0), GetTagInt(QStringLiteral("MagicFeather"), record, 0), qint64(255))));
    }
  } else {
    rbAuto->setChecked(true);
  }
  tbTolerance->setValue(int(qBound(qint64(0), GetTagInt(QStringLiteral("Tolerance"), record, 0), qint64(255))));
  UpdateEnabling();
  // The setters above already fire signals that compute previews of half-read settings. This last
  // call draws the complete state, also when no setter changed anything.
  UpdatePreview();
}

QString TdlgAdvancedImageSettings::ChosenPoint() const {
  for (QToolButton *button : pointButtons)
    if (button->isChecked()) return button->text();
  return QString();
}

QString TdlgAdvancedImageSettings::BuildTpx() const {
  // The automatic method is stored as an empty value, which ReadTpx turns back into rbAuto.
  if (rbAuto->isChecked()) return QString();
  QString record = SetTagValue(QStringLiteral("Method"), rbFixed->isChecked() ? QStringLiteral("1") : QStringLiteral("2"),
                               QString());
  if (rbFixed->isChecked()) {
    const qint32 colour = ColourOfChoice(cbFixed);
    // Without a colour no entry is written. Reading then falls back to FFFFFF, the same white that
    // UpdatePreview uses for that case.
    if (colour != kNoColour) record = SetTagValue(QStringLiteral("FixedColor"), ColorToHexRgb(colour), record);
  } else {
    record = SetTagValue(QStringLiteral("RelativePosition"), ChosenPoint(), record);
    if (ckMagic->isChecked())
      record = SetTagValue(QStringLiteral("MagicFeather"), QString::number(udFeather->value()), record);
  }
  record = SetTagValue(QStringLiteral("Tolerance"), QString::number(tbTolerance->value()), record);
  return TabsToSemicolons(record);
}

void TdlgAdvancedImageSettings::UpdatePreview() {
  // Starts from the untouched picture each time, so that moving a slider does not pile one removal
  // on top of the last.
  preview_ = original_;
  if (!rbAuto->isChecked() && !original_.isEmpty()) {
    const QImage pixels = original_.toImage().convertToFormat(QImage::Format_RGB32);
    qint32 colour = 0;
    // These values stand for a plain colour removal. Only the relative method with the edge search
    // replaces them, passing the chosen point as the start and the feather width as the growth.
    QPoint seed(-1, 0);
    int grow = 0;
    if (rbFixed->isChecked()) {
      colour = ColourOfChoice(cbFixed);
      if (colour == kNoColour) colour = 0xFFFFFF;
    } else {
      const QPoint at = RelativePointPixel(ChosenPoint(), pixels.size());
      // The relative method has no colour of its own: it takes the pixel at the chosen point of
      // this picture, so the same settings give another colour for another picture.
      colour = RgbToColorValue(pixels.pixel(at));
      if (ckMagic->isChecked()) {
        seed = at;
        grow = udFeather->value();
      }
    }
    preview_.setImage(pixels);
    preview_.Transparent = false;
    MakeBitmapColorTransparent(preview_, colour, tbTolerance->value(), seed.x(), seed.y(), grow);
  }
  // Shown fitted into the panel, keeping the picture's aspect ratio.
  const QImage shown = PreviewImage();
  if (shown.isNull()) {
    paPreview->setPixmap(QPixmap());
    return;
  }
  // Height by width is compared to find the side that limits the size. In the 246 x 246 panel, a
  // picture of 400 x 200 becomes 246 x 123 and one of 200 x 400 becomes 123 x 246. Small pictures
  // are enlarged in the same way.
  const QSize panel = paPreview->size();
  QSize fitted;
  if (double(shown.height()) / shown.width() > double(panel.height()) / panel.width())
    fitted = QSize(shown.width() * panel.height() / shown.height(), panel.height());
  else
    fitted = QSize(panel.width(), shown.height() * panel.width() / shown.width());
  paPreview->setPixmap(QPixmap::fromImage(shown.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

QImage TdlgAdvancedImageSettings::PreviewImage() const {
  if (preview_.isEmpty()) return QImage();
  QImage image(preview_.size(), QImage::Format_ARGB32);
  // The ground must be cleared first, since a new QImage holds undefined pixels. What stays
  // transparent lets the panel's background colour show through.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  preview_.draw(painter, QRectF(QPointF(0, 0), QSizeF(preview_.size())));
  return image;
}

void TdlgAdvancedImageSettings::SetPreviewBackground(const QColor &colour) {
  // Works through the Window role, which the label paints because the constructor turned
  // autoFillBackground on.
  QPalette palette = paPreview->palette();
  palette.setColor(QPalette::Window, colour);
  paPreview->setPalette(palette);
}

bool TdlgAdvancedImageSettings::eventFilter(QObject *watched, QEvent *event) {
  static const QColor strip[9] = {Qt::white, Qt::cyan, Qt::magenta, Qt::blue, Qt::yellow,
                                  Qt::green, Qt::red,  QColor(0x80, 0x80, 0x80), Qt::black};
  // With a width of 246 a square is 27 wide, and the 3 pixels left over put the first one at x =
  // 1. Painting and clicking share these two values, so they always agree.
  const int square = paColorStrip->width() / 9;
  const int left = (paColorStrip->width() - square * 9) / 2;
  if (watched == paPreview && event->type() == QEvent::Enter) paColorStrip->show();
  // Leaving the preview straight onto the strip keeps the strip open; otherwise it would vanish
  // before a colour could be clicked.
  if (watched == paPreview && event->type() == QEvent::Leave &&
      !paColorStrip->geometry().contains(mapFromGlobal(QCursor::pos())))
    paColorStrip->hide();
  if (watched == paColorStrip && event->type() == QEvent::Leave) paColorStrip->hide();
  if (watched == paColorStrip && event->type() == QEvent::Paint) {
    QPainter painter(paColorStrip);
    for (int i = 0; i < 9; ++i) {
      const QRect r(left + i * square, 0, square, qMin(square, paColorStrip->height()));
      painter.fillRect(r, strip[i]);
      painter.setPen(QColor(0xC0, 0xC0, 0xC0));
      // drawRect with a one-pixel pen reaches one pixel beyond the width and height, so the frame
      // is drawn one smaller to stay inside its square.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // Ends the event here, since the strip is a plain widget whose whole drawing is done above.
    return true;
  }
  if (watched == paColorStrip && event->type() == QEvent::MouseButtonPress && square > 0) {
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    const int i = (at.x() - left) / square;
    const QRect inner(left + i * square + 1, 1, square - 2, qMin(square, paColorStrip->height()) - 2);
    // The test against left is needed because integer division rounds towards 0: x = 0 gives (0 -
    // 1) / 27 = 0 and would pass as the first square. A click on a square's frame lies outside
    // inner and changes nothing.
    if (at.x() >= left && i >= 0 && i < 9 && inner.contains(at)) SetPreviewBackground(strip[i]);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

bool EditAdvancedImageSettings(ImageControl &object) {
  TdlgAdvancedImageSettings dialog(object.picture());
  // The dialog works on copies of the picture, so trying out settings leaves the object alone. On
  // OK only the tpx entry of the hint is put back; the pixels are not touched here.
  dialog.ReadTpx(FindTagValueExact(QStringLiteral("tpx"), object.picture().Hint));
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  object.picture().Hint =
      PutTagValueSep(QStringLiteral("tpx"), dialog.BuildTpx(), object.picture().Hint, QStringLiteral("\t"));
  return true;
}
