/*
 * Builds the card editor's dialog, fills its inputs from the record set's current row and gathers
 * them again into the CardEntry that a save writes. SetMode supplies the record set and the field
 * lengths, so it comes before LoadFromRecord; CollectEntry is the way back. Change handlers keep
 * the permit number, the dates and the card pictures in step with the inputs, and FJustExit, which
 * they share, tells most of them that code and not the user is setting a value. OK runs the
 * required choices, the dates and the permit number in that order, then saver_, and the dialog
 * closes only when the save reports success.
 */
#include "records/editor/edit_kort.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QAction>
#include <QRadioButton>
#include <QMenu>
#include <QCoreApplication>
#include <QContextMenuEvent>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/lang.h"
#include "common/text/odd_characters.h"
#include "common/text/program_folder.h"
#include "common/config/issuer_configuration.h"
#include "common/ui/control_helpers.h"
#include "common/ui/get_date.h"
#include "database/card_data/card_numbers.h"
#include "database/db_connection.h"
#include "database/db_failure.h"
#include "database/sql_helpers.h"
#include "database/card_data/card_values.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"
#include "layout_engine/view/card_outline.h"
#include "records/block/block_reason.h"
#include "records/editor/editor_rules.h"
#include "records/fields/field_controls.h"
#include "records/fields/field_definitions.h"
#include "records/fields/property_dialog.h"
#include "records/printing/permit_layout.h"

namespace {

// Not owned. The destructor clears it only when it still points to the dialog being destroyed, so
// an editor registered later is not lost when an earlier one goes.
TdlgEditKort *g_editor = nullptr;

// The Swedish text goes in as both of LangText's arguments. It is read as UTF-8 because the
// captions hold å, ä and ö.
QString L(const char *text) {
  const QString value = QString::fromUtf8(text);
  return LangText(value, value);
}

QLabel *Caption(QWidget *parent, const char *text, int x, int y) {
  auto *label = new QLabel(L(text), parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

// The object name is more than a label for lookups: eEnamnChange drops its first letter to get the
// column to complete from, so "eEnamn" gives "Enamn". Renaming one of the name or address edits
// changes which column is asked.
template <typename T>
T *Place(T *widget, const char *name, int x, int y, int w, int h) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(x, y, w, h);
  return widget;
}

// Paints the status list's items with the data module's status icons.
class StatusDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    // The base call fills the option from the model first; run after the lines below, it could
    // replace the icon they set.
    QStyledItemDelegate::initStyleOption(option, index);
    if (TfrmDB *module = frmDB()) {
      // The image list is asked by status code, not by row, since the order of the list's items is
      // its own.
      const int code = StatusCodeOfItem(index.row());
      const QPixmap icon = QPixmap::fromImage(module->ilStatus.Image(code));
      if (!icon.isNull()) {
        option->icon = QIcon(icon);
        // The style draws an icon only when this feature flag is set; the icon alone would stay
        // unseen.
        option->features |= QStyleOptionViewItem::HasDecoration;
      }
    }
  }
};

}  // namespace

TdlgEditKort *CurrentCardEditor() { return g_editor; }
void SetCurrentCardEditor(TdlgEditKort *editor) { g_editor = editor; }

// Returned by reference to a static, so a page number written by one editor is still there for the
// next one in the same process. It starts at 0, the first page.
int &EditorPageIndex() {
  static int index = 0;
  return index;
}

namespace {

// Opens the data-field pop-up on a right click (or the menu key) over a data
// field's box or companion, a radio button of a choice included.
class ExtraFieldPopup : public QObject {
 public:
  // The filter sits on the application because a right click reaches the innermost widget, such as
  // the line edit inside a combo box, and not the panel. The editor is the QObject parent, so
  // filter and editor end together and Qt drops the filter then.
  explicit ExtraFieldPopup(TdlgEditKort *editor) : QObject(editor), editor_(editor) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    QWidget *panel = editor_->paExtraFields;
    if (!widget || !panel || !panel->isAncestorOf(widget)) return false;
    QWidget *control = widget;
    // Climbs from the widget clicked to the panel's direct child, so the inner edit of a combo box
    // leads to the combo box. A radio button is kept as it is, because its direct parent in the
    // panel would be the group around it.
    if (!qobject_cast<QRadioButton *>(control))
      while (control->parentWidget() && control->parentWidget() != panel) control = control->parentWidget();
    if (!qobject_cast<QLineEdit *>(control) && !CompanionEdit(control)) return false;
    editor_->ShowExtraFieldPopup(control, static_cast<QContextMenuEvent *>(event)->globalPos());
    // Taking the event keeps the line edit's own cut-and-paste menu from opening as well.
    return true;
  }

 private:
  TdlgEditKort *editor_;
};

}  // namespace

TdlgEditKort::TdlgEditKort(const EditorOptions &options, const EditorPages &pages, QWidget *parent)
    : QDialog(parent), options_(options), pages_(pages) {
  setObjectName(QStringLiteral("dlgEditKort"));
  setWindowTitle(L("Ändra kort"));
  // Comes first: the lines below reach into the controls and pages it creates.
  BuildControls();
  pmExtraFields = new QMenu(this);
  pmExtraFields->setObjectName(QStringLiteral("pmExtraFields"));
  miProperties = pmExtraFields->addAction(QStringLiteral("Egenskaper"));
  miProperties->setObjectName(QStringLiteral("miProperties"));
  connect(miProperties, &QAction::triggered, this, [this] { GuardUi([this] { miPropertiesClick(); }); });
  new ExtraFieldPopup(this);
  // FormCreate.
  const bool email = RegisterUnit().HasEmailColumn;
  // This visibility also decides the data: LoadFromRecord and CollectEntry both test the box, so
  // in a register without the column Epost is neither read nor written.
  laEpost->setVisible(email);
  eEpost->setVisible(email);
  // Hidden pages stay in the tab widget, so indexOf keeps finding them and the page numbers do not
  // shift.
  PageControl1->setTabVisible(PageControl1->indexOf(tsAnteckningar), pages_.notes);
  PageControl1->setTabVisible(PageControl1->indexOf(tsAttachments), pages_.attachments);
  PageControl1->setTabVisible(PageControl1->indexOf(tsLog), pages_.log);
  SetStatusWidth();
  // The block reason is a text shared outside the dialog, and CollectEntry puts it in the entry.
  // Without the clearing, a reason given in an earlier editor would follow along into this card.
  BlockReasonText().clear();
}

TdlgEditKort::~TdlgEditKort() {
  // The log grid lets go of its data set before the dialog's members and child widgets are torn
  // down.
  dbgLog->SetDataSet(nullptr);
  // Still true only when PrepareExtraFields ran and the dialog went away without passing through
  // done(), which saves and clears the flag itself.
  if (fieldsOpen_) SaveFieldProperties();
  if (g_editor == this) g_editor = nullptr;
}

// Positions are fixed pixels, counted down each column by y. The signals are connected near the
// end, when the widgets the handlers touch exist, and after the text cleaning has been put on the
// line edits.
void TdlgEditKort::BuildControls() {
  setFixedSize(860, 600);
  // Left column: the holder.
  const int lx = 12, ew = 230;
  int y = 10;
  const auto edit = [this](const char *name, int x, int yy, int w) {
    return Place(new QLineEdit(this), name, x, yy, w, 22);
  };
  // A caption with its edit below it; the next row 44 pixels further down.
  const auto row = [this, &y, &edit](const char *caption, const char *name, int x, int w) {
    // Reads y and then moves it on: with y at 10 the caption stands at 10, the edit at 26, and the
    // next row starts at 54.
    QLabel *label = Caption(this, caption, x, y);
    QLineEdit *line = edit(name, x, y + 16, w);
    label->setBuddy(line);  // the edit's accessible name
    y += 44;
    return line;
  };
  eEnamn = row("Efternamn", "eEnamn", lx, ew);
  eFnamn = row("Förnamn", "eFnamn", lx, ew);
  eCoadress = row("CO Adress", "eCoadress", lx, ew);
  eUtadress = row("Utdelningsadress", "eUtadress", lx, ew);
  Caption(this, "Postnummer & Ort", lx, y);
  ePostNrOrt = Place(new QComboBox(this), "ePostNrOrt", lx, y + 16, ew, 22);
  ePostNrOrt->setEditable(true);
  y += 44;
  etelefon = row("Telefon", "etelefon", lx, ew);
  ePersonnr = row("Personnr/Födelseår", "ePersonnr", lx, 140);
  // Built by hand and not by row(), since the caption is kept as a member: the constructor hides
  // it together with the box, and a click on it opens a mail.
  laEpost = Caption(this, "E-post", lx, y);
  laEpost->setObjectName(QStringLiteral("laEpost"));
  laEpost->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so the mouse release is picked up in eventFilter.
  laEpost->installEventFilter(this);
  eEpost = edit("eEpost", lx, y + 16, ew);
  y += 44;
  Caption(this, "Kön", lx, y);
  spMan = Place(new QToolButton(this), "spMan", lx, y + 16, 70, 24);
  spKvinna = Place(new QToolButton(this), "spKvinna", lx + 74, y + 16, 70, 24);
  spMan->setText(L("Man"));
  spKvinna->setText(L("Kvinna"));
  y += 46;
  Caption(this, "Gäller för", lx, y);
  btPassenger = Place(new QToolButton(this), "btPassenger", lx, y + 16, 90, 24);
  btDriver = Place(new QToolButton(this), "btDriver", lx + 94, y + 16, 70, 24);
  btPassenger->setText(L("Passagerare"));
  btDriver->setText(L("Förare"));
  // Only the sex buttons go into an exclusive group. The passage buttons may both be up
  // (PassageValue 0), which such a group would not allow once one was pressed; PassageToggled
  // keeps them apart instead.
  for (QToolButton *b : {spMan, spKvinna, btPassenger, btDriver}) b->setCheckable(true);
  sexGroup_ = new QButtonGroup(this);
  sexGroup_->addButton(spMan);
  sexGroup_->addButton(spKvinna);
  sexGroup_->setExclusive(true);

  // Middle column: the permit.
  const int mx = 260;
  y = 10;
  eTillstnr = row("Löpnummer", "eTillstnr", mx, 100);
  Caption(this, "Kortstatus", mx, y);
  cbStatus = Place(new QComboBox(this), "cbStatus", mx, y + 16, 177, 22);
  // The delegate serves the opened list; the icon set on the item below is what the closed box
  // shows.
  cbStatus->setItemDelegate(new StatusDelegate(cbStatus));
  // Items are added in index order because the index is what StatusCodeOfItem and StatusItemOfCode
  // translate; inserting one elsewhere would shift the codes after it.
  for (int i = 0; i < kStatusItemCount; ++i) {
    cbStatus->addItem(StatusItemCaption(i));
    if (TfrmDB *module = frmDB()) {
      const QPixmap icon = QPixmap::fromImage(module->ilStatus.Image(StatusCodeOfItem(i)));
      if (!icon.isNull()) cbStatus->setItemIcon(i, QIcon(icon));
    }
  }
  // Lies on top of the status box's right end: the box is 177 wide and the button begins at 112.
  // SetStatusWidth narrows the box to 109 when the button is shown, which leaves a gap of 3
  // pixels.
  btSparrAnledning = Place(new QPushButton(L("Anledning"), this), "btSparrAnledning", mx + 112, y + 16, 65, 22);
  y += 44;
  // A date edit with its date button beside it.
  const auto dateRow = [this, &y, &row, mx](const char *caption, const char *name, const char *button,
                                            QToolButton *&dateButton) {
    // The button is placed before row() is called, because row() moves y on by 44 and the button
    // would land beside the next field.
    dateButton = Place(new QToolButton(this), button, mx + 102, y + 16, 22, 22);
    dateButton->setText(QStringLiteral("..."));
    return row(caption, name, mx, 100);
  };
  eGiltigttom = dateRow("Giltigt tom", "eGiltigttom", "btGiltTom", btGiltTom);
  eGiltigtfrm = dateRow("Tillverkningsdatum", "eGiltigtfrm", "btGiltFrom", btGiltFrom);
  eUtfardat = dateRow("Ansökningsdatum", "eUtfardat", "btUfardat", btUfardat);
  Caption(this, "Diarienummer", mx, y);
  eDiarieNr = edit("eDiarieNr", mx, y + 16, 177);
  y += 48;
  paExtraFields = Place(new QWidget(this), "paExtraFields", mx, y, 200, 150);
  // Addresses of the member pointers, so that the loop can assign the members themselves.
  QLabel **labels[] = {&lExtra1, &lExtra2, &lExtra3};
  QLineEdit **boxes[] = {&eExtra1, &eExtra2, &eExtra3};
  for (int i = 0; i < 3; ++i) {
    // Label and box of one field share a tag: 18 for Extra1, 19 for Extra2 and 20 for Extra3.
    const int tag = 18 + i;
    *labels[i] = new QLabel(paExtraFields);
    (*labels[i])->setObjectName(QStringLiteral("lExtra%1").arg(i + 1));
    (*labels[i])->setGeometry(0, i * 48, 190, 16);
    (*labels[i])->setProperty(kFieldTagProperty, tag);
    *boxes[i] = new QLineEdit(paExtraFields);
    (*boxes[i])->setObjectName(QStringLiteral("eExtra%1").arg(i + 1));
    (*boxes[i])->setGeometry(0, i * 48 + 18, 190, 22);
    (*boxes[i])->setProperty(kFieldTagProperty, tag);
  }

  // System labels.
  const int sx = 260;
  lP_ID = Place(new QLabel(this), "lP_ID", sx, 470, 90, 16);
  lK_ID = Place(new QLabel(this), "lK_ID", sx + 95, 470, 90, 16);
  lTillstnr = Place(new QLabel(this), "lTillstnr", lx, 470, 240, 16);
  lSys_Signatur = Place(new QLabel(this), "lSys_Signatur", lx, 494, 120, 16);
  lsys_Skapat = Place(new QLabel(this), "lsys_Skapat", lx + 125, 494, 120, 16);
  lSys_Senast = Place(new QLabel(this), "lSys_Senast", lx + 250, 494, 120, 16);
  lSys_Utskrivet = Place(new QLabel(this), "lSys_Utskrivet", lx + 375, 494, 120, 16);

  // Right: the pages, the photo and the signature.
  PageControl1 = Place(new QTabWidget(this), "PageControl1", 470, 8, 300, 500);
  // Created without a parent; addTab hands it to the tab widget, which then owns it.
  tsKort = new QWidget;
  tsKort->setObjectName(QStringLiteral("tsKort"));
  const auto cardPanel = [this](const char *name, int top) {
    auto *panel = Place(new QWidget(tsKort), name, 6, top, 286, 200);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    // Without this a plain child widget does not paint its palette's background, and the white
    // would not show.
    panel->setAutoFillBackground(true);
    return panel;
  };
  Caption(tsKort, "Framsida", 6, 4);
  pFram = cardPanel("pFram", 22);
  Caption(tsKort, "Baksida", 6, 226);
  pBak = cardPanel("pBak", 244);
  pbFront = Place(new CardOutline(pFram), "pbFront", 0, 0, 286, 200);
  pbBack = Place(new CardOutline(pBak), "pbBack", 0, 0, 286, 200);
  // The layout view keeps its caller's components.
  pbFront->setProperty("tag", kCallerTag);
  pbBack->setProperty("tag", kCallerTag);
  PageControl1->addTab(tsKort, L("Kort"));
  tsAnteckningar = new QWidget;
  tsAnteckningar->setObjectName(QStringLiteral("tsAnteckningar"));
  QLabel *personCaption = Caption(tsAnteckningar, "Person", 6, 4);
  mPerson = Place(new QPlainTextEdit(tsAnteckningar), "mPerson", 6, 22, 284, 190);
  personCaption->setBuddy(mPerson);
  QLabel *cardCaption = Caption(tsAnteckningar, "Kort", 6, 216);
  mKort = Place(new QPlainTextEdit(tsAnteckningar), "mKort", 6, 234, 284, 180);
  cardCaption->setBuddy(mKort);
  PageControl1->addTab(tsAnteckningar, L("Anteckningar"));
  BuildAttachmentAndLogPages();
  imPhoto = Place(new QLabel(this), "imPhoto", 776, 30, 76, 100);
  imSignature = Place(new QLabel(this), "imSignature", 776, 140, 76, 40);
  for (QLabel *image : {imPhoto, imSignature}) {
    image->setFrameShape(QFrame::Box);
    // The picture is stretched to the label's size, whatever its own proportions.
    image->setScaledContents(true);
  }
  BuildPictureControls();

  btOK = Place(new QPushButton(L("OK"), this), "btOK", 690, 562, 75, 25);
  btCancel = Place(new QPushButton(L("Avbryt"), this), "btCancel", 772, 562, 75, 25);
  btOK->setDefault(true);

  // Every one-line field keeps no control character, whatever is typed or
  // pasted into it (before the handlers below see the text).
  for (QLineEdit *line : findChildren<QLineEdit *>()) KeepLineTextClean(line);

  // Events.
  connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The activated signal comes from the user's choice and not from setCurrentIndex, which is why
  // true can be passed for byUser.
  connect(cbStatus, &QComboBox::activated, this, [this] { cbStatusChange(true); });
  connect(eTillstnr, &QLineEdit::textChanged, this, [this] { eTillstnrChange(eTillstnr); });
  // The sex and passage buttons are followed by their state, however it
  // changes: a click, Space, the accessibility interface's toggle, code.
  for (QToolButton *b : {spMan, spKvinna})
    connect(b, &QToolButton::toggled, this, [this, b](bool on) {
      // A change of sex toggles both buttons, one off and one on. Reacting to the one switched on
      // gives one call per change, made when the new state is in place.
      if (on) eTillstnrChange(b);
    });
  for (QToolButton *b : {btPassenger, btDriver})
    connect(b, &QToolButton::toggled, this, [this, b](bool on) {
      // passageSync_ is set while PassageToggled presses or releases buttons itself; without the
      // test those changes would come back here and run the handler again halfway.
      if (FJustExit || passageSync_) return;
      // Settles the pair first, so that eTillstnrChange reads a PassageValue that is final.
      PassageToggled(b, on);
      eTillstnrChange(b);
    });
  connect(ePersonnr, &QLineEdit::textChanged, this, [this] { ePersonnrChange(); });
  connect(ePersonnr, &QLineEdit::editingFinished, this, [this] { ePersonnrExit(); });
  for (QLineEdit *e : {eEnamn, eFnamn, eCoadress, eUtadress}) {
    connect(e, &QLineEdit::textChanged, this, [this, e] { eEnamnChange(e); });
    connect(e, &QLineEdit::editingFinished, this, [this, e] { eEnamnExit(e); });
  }
  connect(eGiltigtfrm, &QLineEdit::textChanged, this, [this] { eGiltigtfrmChange(); });
  // Does not look at FJustExit, so a date put in by code, loaded or calculated, reaches the card
  // picture too.
  connect(eGiltigttom, &QLineEdit::textChanged, this, [this] { UpdateScreenTexts({QStringLiteral("GiltigtTom")}); });
  for (QLineEdit *e : {eExtra1, eExtra2, eExtra3})
    connect(e, &QLineEdit::textChanged, this, [this, e] { eExtra1Change(e); });
  connect(btGiltTom, &QToolButton::clicked, this, [this] { btDateClick(eGiltigttom); });
  connect(btGiltFrom, &QToolButton::clicked, this, [this] { btDateClick(eGiltigtfrm); });
  connect(btUfardat, &QToolButton::clicked, this, [this] { btDateClick(eUtfardat); });
  connect(btSparrAnledning, &QPushButton::clicked, this, [this] { btSparrAnledningClick(); });
  connect(mPerson, &QPlainTextEdit::textChanged, this, [this] { mPersonChange(); });
  connect(mKort, &QPlainTextEdit::textChanged, this, [this] { mPersonChange(); });
  // Lets eventFilter see each key press before the edit handles it. The search also finds the line
  // edit inside ePostNrOrt.
  for (QLineEdit *e : findChildren<QLineEdit *>()) e->installEventFilter(this);
  // Gives the notes page its icon before anything has been typed.
  mPersonChange();
}

// Falls back on the data module's connection while no record set is given. The result can be null,
// and the callers test for it.
DbConnection *TdlgEditKort::Connection() const {
  if (FDs) return FDs->Connection();
  TfrmDB *module = frmDB();
  return module ? &module->ADOConnection1 : nullptr;
}

// Call it before the inputs are filled: setMaxLength cuts a text that is already longer than the
// new limit. A column that is missing or has no declared size leaves its edit's limit as it was.
void TdlgEditKort::SetMode(int mode, RecordSet *dataSet) {
  FMode = mode;
  FDs = dataSet;
  // Each edit takes at most its column's declared size.
  const std::pair<QLineEdit *, const char *> columns[] = {
      {eEnamn, "Enamn"},       {eFnamn, "Fnamn"},         {eCoadress, "Coadress"},
      {eUtadress, "Utadress"}, {etelefon, "Telefon"},     {ePersonnr, "Personnr"},
      {eEpost, "Epost"},       {eGiltigttom, "Giltigttom"}, {eTillstnr, "Tillstnr"},
      {eGiltigtfrm, "Giltigtfrm"}, {eDiarieNr, "DiarieNr"}, {eUtfardat, "Utfardat"},
      {eExtra1, "Extra1"},     {eExtra2, "Extra2"},       {eExtra3, "Extra3"}};
  if (FDs)
    for (const auto &[edit, column] : columns)
      if (const RecordField *field = FDs->FindField(QString::fromLatin1(column)); field && field->Size() > 0)
        edit->setMaxLength(field->Size());
  if (FDs)
    if (const RecordField *field = FDs->FindField(QStringLiteral("PostNrOrt")); field && field->Size() > 0)
      ePostNrOrt->lineEdit()->setMaxLength(field->Size());
}

// Shows the extra fields named in the list and opens their properties for the panel.
// ApplyFieldProperties comes after the file is opened, and fieldsOpen_ then makes done() or the
// destructor save them.
void TdlgEditKort::PrepareExtraFields(const QString &shownExtraFields) {
  QLineEdit *boxes[] = {eExtra1, eExtra2, eExtra3};
  QLabel *labels[] = {lExtra1, lExtra2, lExtra3};
  for (int i = 0; i < 3; ++i) {
    const QString column = QStringLiteral("Extra%1").arg(i + 1);
    const bool shown = ColumnListHas(shownExtraFields, column);
    boxes[i]->setVisible(shown);
    labels[i]->setVisible(shown);
    labels[i]->setText(GetFieldCaption(column));
  }
  OpenFieldProperties(GetProgramFolder() + QStringLiteral("properties.cfg"), paExtraFields);
  ApplyFieldProperties();
  fieldsOpen_ = true;
}

void TdlgEditKort::ShowExtraFieldPopup(QWidget *control, const QPoint &globalPos) {
  // Kept because popup() returns at once, and the menu's action arrives later without saying which
  // control it was opened on.
  popupControl_ = control;
  pmExtraFields->popup(globalPos);
}

void TdlgEditKort::miPropertiesClick() {
  if (popupControl_) EditFieldPropertiesOf(popupControl_);
}

// Sets a text without running the handlers that heed FJustExit. The old value is put back rather
// than false, so it can be used where the flag is already set. A caller that needs the barcode or
// the card texts refreshed must do that itself.
void TdlgEditKort::SetFieldText(QLineEdit *edit, const QString &text) {
  const bool old = FJustExit;
  FJustExit = true;
  edit->setText(text);
  FJustExit = old;
}

void TdlgEditKort::ClearAll() {
  FJustExit = true;
  for (QLineEdit *e : findChildren<QLineEdit *>()) e->clear();
  ePostNrOrt->setCurrentIndex(-1);
  for (QLabel *l : {lP_ID, lK_ID, lTillstnr, lSys_Signatur, lsys_Skapat, lSys_Senast, lSys_Utskrivet})
    l->clear();
  mPerson->clear();
  mKort->clear();
  // A pressed button in an exclusive group refuses to be released, so the group is opened while
  // both are cleared.
  sexGroup_->setExclusive(false);
  spMan->setChecked(false);
  spKvinna->setChecked(false);
  sexGroup_->setExclusive(true);
  btPassenger->setChecked(false);
  btDriver->setChecked(false);
  FJustExit = false;
  // A cleared editor starts on the "ready" item. The status is set as by code, so no number or
  // date is proposed here.
  SetStatusItem(kStatusItemReady);
}

// Fills the inputs with FJustExit set. Without it, setting the manufacturing date would run
// eGiltigtfrmChange and replace the stored valid-until, loaded just before, with a calculated one.
// What the silenced handlers would have updated is made up for at the end.
void TdlgEditKort::LoadFromRecord() {
  if (!FDs) return;
  FJustExit = true;
  // A column the record set does not have gives an empty text and no error.
  const auto text = [this](const char *column) {
    const RecordField *field = FDs->FindField(QString::fromLatin1(column));
    return field ? field->AsString() : QString();
  };
  eEnamn->setText(text("Enamn"));
  eFnamn->setText(text("Fnamn"));
  eCoadress->setText(text("Coadress"));
  eUtadress->setText(text("Utadress"));
  ePostNrOrt->setEditText(text("PostNrOrt"));
  etelefon->setText(text("Telefon"));
  ePersonnr->setText(text("Personnr"));
  // isVisibleTo tells whether the box would show once the dialog is open; isVisible would be false
  // here while the dialog is not yet shown.
  if (eEpost->isVisibleTo(this)) eEpost->setText(text("Epost"));
  const bool man = text("Kon") == QLatin1String("1");
  // The group lets a pressed button go only when the other is pressed, so of these two calls it is
  // the one passing true that moves the choice.
  spMan->setChecked(man);
  spKvinna->setChecked(!man);
  SetPassageValue(text("Passage").toInt());
  eGiltigttom->setText(text("Giltigttom"));
  eTillstnr->setText(text("Tillstnr"));
  eGiltigtfrm->setText(text("Giltigtfrm"));
  eDiarieNr->setText(text("DiarieNr"));
  eUtfardat->setText(text("Utfardat"));
  eExtra1->setText(text("Extra1"));
  eExtra2->setText(text("Extra2"));
  eExtra3->setText(text("Extra3"));
  lP_ID->setText(text("ID_Person"));
  lK_ID->setText(text("ID_Kort"));
  lSys_Signatur->setText(text("Signatur"));
  lsys_Skapat->setText(text("Skapat"));
  lSys_Senast->setText(text("Senast"));
  lSys_Utskrivet->setText(text("Utskrivet"));
  loadedStatus_ = text("Status").toInt();
  // The record's own values, to which eTillstnrChange returns the inputs if the lock is set;
  // LockPermitInputs takes them afresh from the screen.
  lockedKon_ = text("Kon");
  lockedPassage_ = text("Passage").toInt();
  lockedPermit_ = text("Tillstnr");
  FJustExit = false;
  SetStatusItem(StatusItemOfCode(loadedStatus_));
  // Marks the status as untouched, which lets CollectEntry keep a negative one.
  statusChosen_ = false;
  // eExtra1Change was silent during the loading, so the companions of the extra fields are brought
  // in line here.
  SyncFieldCompanions();
  UpdateBarcodeCaption();
}

// Turns the inputs into column texts in the order the save takes them. The one-line texts pass
// through CleanLineText; the notes are taken as typed, line breaks included.
CardEntry TdlgEditKort::CollectEntry() const {
  CardEntry entry;
  const auto add = [&entry](const char *column, const QString &text) {
    entry.columns.append({QString::fromLatin1(column), CleanLineText(text)});
  };
  add("Enamn", eEnamn->text());
  add("Fnamn", eFnamn->text());
  add("Coadress", eCoadress->text());
  add("Utadress", eUtadress->text());
  add("PostNrOrt", ePostNrOrt->currentText());
  add("Telefon", etelefon->text());
  add("Personnr", ePersonnr->text());
  if (eEpost->isVisibleTo(const_cast<TdlgEditKort *>(this))) add("Epost", eEpost->text());
  // With neither button pressed this would give "0" as for a woman; btOKClick therefore demands a
  // choice before it saves.
  add("Kon", spMan->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  add("Passage", QString::number(PassageValue()));
  add("Giltigttom", SavedDateText(eGiltigttom->text()));
  add("Tillstnr", eTillstnr->text());
  // A removed card keeps its negative status unless the user chose another.
  int status = StatusCodeOfItem(cbStatus->currentIndex());
  // A card loaded with status -2 and left alone is written back as -2, not as the code of the list
  // item that stands for it. The index is compared as well, since code can move the list without
  // setting statusChosen_.
  if (!statusChosen_ && loadedStatus_ < 0 && (FMode == kEditChange || FMode == kEditView) &&
      cbStatus->currentIndex() == StatusItemOfCode(loadedStatus_))
    status = loadedStatus_;
  add("Status", QString::number(status));
  add("Giltigtfrm", SavedDateText(eGiltigtfrm->text()));
  add("DiarieNr", eDiarieNr->text());
  add("Utfardat", SavedDateText(eUtfardat->text()));
  add("Extra1", eExtra1->text());
  add("Extra2", eExtra2->text());
  add("Extra3", eExtra3->text());
  entry.personNote = mPerson->toPlainText();
  entry.cardNote = mKort->toPlainText();
  entry.blockReason = BlockReasonText();
  // The pictures go along whether replaced or not; this flag tells the save whether they were.
  entry.imagesChanged = FImChanged;
  entry.photo = photo_.toImage();
  entry.signature = signature_.toImage();
  return entry;
}

// Disables the inputs one by one and leaves Cancel, the tab widget and its tab bar alone, so that
// the pages can still be turned and the dialog closed.
void TdlgEditKort::MakeReadOnly() {
  for (QWidget *w : findChildren<QWidget *>()) {
    if (w == btCancel || w == PageControl1 || w->inherits("QTabBar")) continue;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
        qobject_cast<QAbstractButton *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
        GetFieldType(w) >= 0 || CompanionEdit(w))
      w->setEnabled(false);
  }
}

// Call it when the inputs are filled, as it takes what they show as the values to hold. A stored
// Passage of 5, for instance, shows as no button pressed and is held as 0, so eTillstnrChange does
// not mistake it for a change by the user.
void TdlgEditKort::LockPermitInputs(bool locked) {
  // The inputs show the record's values when the lock is set.
  FChangeTillNrNotAllowed = locked;
  lockedKon_ = IsMan() ? QStringLiteral("1") : QStringLiteral("0");
  lockedPassage_ = PassageValue();
  lockedPermit_ = eTillstnr->text();
}

// Moves the list as code does: cbStatusChange does not run and statusChosen_ stays as it was, so
// the width has to be adjusted here.
void TdlgEditKort::SetStatusItem(int index) {
  const bool old = FJustExit;
  FJustExit = true;
  cbStatus->setCurrentIndex(index);
  FJustExit = old;
  SetStatusWidth();
}

void TdlgEditKort::SetStatusWidth() {
  const bool blocked = cbStatus->currentIndex() == kStatusItemBlocked;
  cbStatus->resize(blocked ? 109 : 177, cbStatus->height());
  btSparrAnledning->setVisible(blocked);
}

bool TdlgEditKort::IsMan() const { return spMan->isChecked(); }

// 1 is passenger, 2 is driver and 0 is neither, the same numbers as in the Passage column.
int TdlgEditKort::PassageValue() const {
  if (btPassenger->isChecked()) return 1;
  if (btDriver->isChecked()) return 2;
  return 0;
}

// Both callers hold FJustExit. Without it, going from 1 to 0 would reach PassageToggled, which may
// press the released button again.
void TdlgEditKort::SetPassageValue(int passage) {
  btPassenger->setChecked(passage == 1);
  btDriver->setChecked(passage == 2);
}

// Pressing one button releases the other. Releasing the pressed one by hand presses it again,
// unless passageMayBeEmpty_ allows neither.
void TdlgEditKort::PassageToggled(QToolButton *button, bool on) {
  QToolButton *other = button == btPassenger ? btDriver : btPassenger;
  // Covers the setChecked calls below, whose toggled signals would otherwise lead back into this
  // method; the old value returns when the scope ends.
  const QScopedValueRollback<bool> syncing(passageSync_, true);
  if (on) {
    other->setChecked(false);
  } else if (!passageMayBeEmpty_ && !other->isChecked()) {
    button->setChecked(true);  // one stays pressed
  }
}

// Loads a layout into the editor's own panels, then fills in texts and, for a person id of 0 or
// more, the pictures. PermitLayoutUnit's state is shared with the main window, so its name and
// code are put aside, the name is emptied before the load, and both are restored after it.
void TdlgEditKort::ShowPermitLayout(int layoutCode, qint64 personId) {
  const FrontPanel front(pFram);
  const BackPanel back(pBak);
  // The editor's panels always get their own copy of the layout; the record
  // of what the main window's card view shows stays as it was.
  PermitLayoutUnitState &unit = PermitLayoutUnit();
  const QString shownName = unit.loadedName;
  const int shownCode = unit.currentCode;
  unit.loadedName.clear();
  SelectPermitLayout(layoutCode, front, back);
  // An emptied name that is still empty means that no layout was loaded: the code asked for is
  // kept. Otherwise the code the unit reports is used, which may differ from the one asked for. It
  // has to be read before the two lines below restore the unit.
  layoutCode_ = unit.loadedName.isEmpty() ? layoutCode : unit.currentCode;
  unit.loadedName = shownName;
  unit.currentCode = shownCode;
  // After layoutCode_ is set, since ScreenTags includes it.
  SetLayoutVariablesFromTags(ScreenTags(), front, back);
  if (personId >= 0) {
    SetLayoutImages(personId, photo_, signature_, front, back);
    imPhoto->setPixmap(QPixmap::fromImage(photo_.toImage()));
    imSignature->setPixmap(QPixmap::fromImage(signature_.toImage()));
  }
  // The outlines were created before the layout's components, and later siblings lie on top, so
  // they are lifted above them again.
  pbFront->raise();
  pbBack->raise();
  UpdateBarcodeCaption();
}

// Gives one text of "key=value" pieces, each ended by a tab, such as "passage=2" and a tab. A tab
// within a value would split it, but the line edits keep no control characters.
QString TdlgEditKort::ScreenTags() const {
  QString tags;
  const auto put = [&tags](const char *key, const QString &value) {
    tags += QString::fromLatin1(key) + QLatin1Char('=') + value + QLatin1Char('\t');
  };
  put("fnamn", eFnamn->text());
  put("enamn", eEnamn->text());
  put("personnr", ePersonnr->text());
  put("kon", IsMan() ? QStringLiteral("1") : QStringLiteral("0"));
  put("layout", QString::number(layoutCode_));
  put("tillstnr", eTillstnr->text());
  put("passage", QString::number(PassageValue()));
  put("GiltigtTom", eGiltigttom->text());
  return tags;
}

// Computes the named texts from the inputs and puts them on both sides of the card. "tillstnr"
// takes barcodeText_ and not the edit, so UpdateBarcodeCaption has to run first when the number,
// sex or passage has changed. A name not listed here gives an empty text.
void TdlgEditKort::UpdateScreenTexts(const QStringList &names) {
  for (const QString &name : names) {
    QString value;
    if (name == QLatin1String("fnamn")) value = eFnamn->text();
    else if (name == QLatin1String("enamn")) value = eEnamn->text();
    else if (name == QLatin1String("fnamnenamn")) value = JoinFirstLastName(eFnamn->text(), eEnamn->text());
    else if (name == QLatin1String("tillstnr")) value = barcodeText_;
    else if (name == QLatin1String("BirthYear")) value = BirthYearFromPersonnr(ePersonnr->text());
    else if (name == QLatin1String("Streckkod"))
      value = IssuerConfiguration().municipalityCode + eTillstnr->text();
    else if (name == QLatin1String("GiltigtTom")) value = FormatDateMonthAbbrev(eGiltigttom->text());
    screenTexts_.insert(name, value);
    UpdateDataTextsAll(value, FieldName(name), FrontPanel(pFram), BackPanel(pBak));
  }
}

void TdlgEditKort::UpdateBarcodeCaption() {
  const QString text =
      FormatPermitBarcodeText(ePersonnr->text(), IsMan(), layoutCode_, PassageValue(), eTillstnr->text());
  // Without the issuer's municipality code the barcode text would begin
  // with "-": the caption then shows the permit number alone.
  const QString caption = IssuerConfiguration().municipalityCode.isEmpty() ? eTillstnr->text() : text;
  // Both are compared, as they can differ: barcodeText_ keeps the full text for the card even
  // where the caption shows the number alone.
  if (text != barcodeText_ || lTillstnr->text() != caption) {
    barcodeText_ = text;
    lTillstnr->setText(caption);
  }
}

// Serves the permit number, sex and passage, the inputs that the lock covers. While locked, it
// puts back the three held values and goes no further; otherwise it refreshes the caption and then
// the card's texts, in that order.
void TdlgEditKort::eTillstnrChange(QWidget *sender) {
  if (FJustExit) return;
  if (FChangeTillNrNotAllowed) {
    // Compared before the inputs are put back, as afterwards nothing would differ.
    const bool recordMan = lockedKon_ == QLatin1String("1");
    const bool changed = IsMan() != recordMan || PassageValue() != lockedPassage_ ||
                         eTillstnr->text() != lockedPermit_;
    // Putting the values back fires the same signals; the flag stops them from coming in here
    // again.
    FJustExit = true;
    spMan->setChecked(recordMan);
    spKvinna->setChecked(!recordMan);
    SetPassageValue(lockedPassage_);
    eTillstnr->setText(lockedPermit_);
    FJustExit = false;
    if (changed)
      MsgInfo(L("Det går inte att ändra uppgifter som påverkar tillståndsnummret."));
    return;
  }
  UpdateBarcodeCaption();
  // The number alone does not affect the birth year, so that text is left out in this case.
  if (sender == eTillstnr)
    UpdateScreenTexts({QStringLiteral("tillstnr"), QStringLiteral("Streckkod")});
  else
    UpdateScreenTexts({QStringLiteral("tillstnr"), QStringLiteral("BirthYear"), QStringLiteral("Streckkod")});
}

// Runs at each change of the text. Once the check digit is right, the field takes the form
// TypePersonnr gives and the sex follows from the number, unless the permit inputs are locked.
// These changes are made silently, hence the refresh at the end.
void TdlgEditKort::ePersonnrChange() {
  if (FJustExit) return;
  const PersonnrTyping typed = TypePersonnr(ePersonnr->text());
  if (typed.checkDigitOk) {
    FJustExit = true;
    if (typed.text != ePersonnr->text()) ePersonnr->setText(typed.text);
    if (!FChangeTillNrNotAllowed) {
      spMan->setChecked(typed.sex == TypedSex::Man);
      spKvinna->setChecked(typed.sex == TypedSex::Woman);
    }
    FJustExit = false;
  }
  UpdateBarcodeCaption();
  UpdateScreenTexts({QStringLiteral("tillstnr"), QStringLiteral("BirthYear"), QStringLiteral("Streckkod")});
}

void TdlgEditKort::ePersonnrExit() {
  // Leaving a field that is disabled, as in a read-only editor, gives no message.
  if (!ePersonnr->isEnabled()) return;
  const QString message = PersonnrExitMessage(ePersonnr->text());
  if (!message.isEmpty()) MsgInfo(message);
}

// Completes names and addresses while they are typed. The typed part stays as written and the
// added rest is selected, so the next key replaces it: "Sto" with the proposal "Storgatan" becomes
// "Storgatan" with "rgatan" selected.
void TdlgEditKort::eEnamnChange(QLineEdit *edit) {
  if (FJustExit) return;
  FLastAutoCompleteResult.clear();
  // After Delete or Backspace nothing is proposed; the rest just removed would otherwise come
  // straight back.
  if (FMode == kEditNewPerson && options_.typingHelp && !FDelDown && !FBackDown &&
      !edit->text().isEmpty() && Connection()) {
    const QString typed = edit->text();
    QString proposal = AutoCompleteValue(*Connection(), edit->objectName().mid(1), typed);
    if (edit == eUtadress) {
      // Drops a house number from a proposed address but keeps the blank: "Storgatan 5" becomes
      // "Storgatan ", ready for another number. "Storgatan 5 B" is kept whole, since "5 B" is not
      // a number.
      const int blank = proposal.indexOf(QLatin1Char(' '));
      bool number = false;
      if (blank > 0) proposal.mid(blank + 1).toLongLong(&number);
      if (number) proposal = proposal.left(blank + 1);
    }
    if (proposal.size() > typed.size() && proposal.startsWith(typed, Qt::CaseInsensitive)) {
      FLastAutoCompleteResult = proposal;
      FJustExit = true;
      edit->setText(typed + proposal.mid(typed.size()));
      edit->setSelection(typed.size(), proposal.size() - typed.size());
      FJustExit = false;
    } else if (!proposal.isEmpty()) {
      // Nothing to add, but the stored spelling is remembered so that eEnamnExit can apply its
      // upper and lower case.
      FLastAutoCompleteResult = proposal;
    }
  }
  if (edit == eFnamn) UpdateScreenTexts({QStringLiteral("fnamn"), QStringLiteral("fnamnenamn")});
  if (edit == eEnamn) UpdateScreenTexts({QStringLiteral("enamn"), QStringLiteral("fnamnenamn")});
}

// When the text equals the last proposal apart from case, it takes the proposal's spelling; then
// the first letter is made upper case. Typing "storgatan" against a stored "Storgatan" thus ends
// as "Storgatan".
void TdlgEditKort::eEnamnExit(QLineEdit *edit) {
  QString text = edit->text();
  if (options_.typingHelp && !FLastAutoCompleteResult.isEmpty() &&
      text.compare(FLastAutoCompleteResult, Qt::CaseInsensitive) == 0)
    text = FLastAutoCompleteResult;
  if (!text.isEmpty()) text[0] = text.at(0).toUpper();
  if (text != edit->text()) SetFieldText(edit, text);
}

// Fills in what the chosen status calls for, leaving dates that are already there. The number is
// only looked up, not drawn, so several openings can show the same one until a save takes it.
void TdlgEditKort::cbStatusChange(bool byUser) {
  if (FJustExit) return;
  if (byUser) statusChosen_ = true;
  const int index = cbStatus->currentIndex();
  DbConnection *connection = Connection();
  if (options_.counter.counterOn && eTillstnr->text().isEmpty() && connection &&
      (index == kStatusItemReady ||
       (index == kStatusItemApplication && options_.counter.numberAtApplication)))
    SetFieldText(eTillstnr, PeekNextPermitNumber(*connection));
  else if (options_.counter.counterOn && Foldcnr.isEmpty() &&
           ((index == kStatusItemApplication && !options_.counter.numberAtApplication) ||
            index == kStatusItemRejected))
    SetFieldText(eTillstnr, QString());
  // The manufacturing date goes first because valid-until is calculated from it. SetFieldText
  // keeps eGiltigtfrmChange quiet, so a valid-until already filled in survives.
  if (eGiltigtfrm->text().isEmpty() && index == kStatusItemReady && options_.calcValidFrom)
    SetFieldText(eGiltigtfrm, options_.calcValidFrom());
  if (eGiltigttom->text().isEmpty() && index == kStatusItemReady && options_.calcValidUntil)
    SetFieldText(eGiltigttom, options_.calcValidUntil(eGiltigtfrm->text()));
  SetStatusWidth();
  UpdateBarcodeCaption();
  // Asked only when the user picked the status; a change made by code must not open a window.
  if (index == kStatusItemBlocked && byUser) ExecuteBlockReason();
}

// A manufacturing date changed by hand recalculates valid-until and replaces what stood there. An
// emptied date leaves it alone.
void TdlgEditKort::eGiltigtfrmChange() {
  if (FJustExit || eGiltigtfrm->text().isEmpty() || !options_.calcValidUntil) return;
  SetFieldText(eGiltigttom, options_.calcValidUntil(eGiltigtfrm->text()));
  UpdateScreenTexts({QStringLiteral("GiltigtTom")});
}

void TdlgEditKort::eExtra1Change(QLineEdit *edit) {
  if (FJustExit) return;
  auto *combo = qobject_cast<QComboBox *>(GetFieldCompanion(edit));
  // Copies the text to the companion when its list lacks it; MatchFixedString compares without
  // regard to case.
  if (combo && combo->findText(edit->text(), Qt::MatchFixedString) < 0 && combo->isEditable())
    combo->setEditText(edit->text());
}

void TdlgEditKort::btDateClick(QLineEdit *edit) {
  if (!AskDate(edit->text())) return;
  // A plain setText and not SetFieldText, so that the handlers run as if the date had been typed:
  // a picked manufacturing date also gives a new valid-until.
  edit->setText(DateToIsoStr(SelectedDate()));
}

void TdlgEditKort::btSparrAnledningClick() { ExecuteBlockReason(); }

void TdlgEditKort::mPersonChange() {
  // Blanks and line breaks count as content; only two wholly empty notes give the empty icon.
  const bool empty = mPerson->toPlainText().isEmpty() && mKort->toPlainText().isEmpty();
  const int page = PageControl1->indexOf(tsAnteckningar);
  const QStyle::StandardPixmap icon = empty ? QStyle::SP_FileIcon : QStyle::SP_FileDialogContentsView;
  PageControl1->setTabIcon(page, style()->standardIcon(icon));
  PageControl1->tabBar();
  setProperty("notesIcon", empty ? 1 : 0);
}

void TdlgEditKort::laEpostClick() {
  const QString address = eEpost->text().trimmed();
  if (!address.contains(QLatin1Char('@'))) return;
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  // Set as a path and not parsed from a whole address text, so a "?" typed in the field stays part
  // of the address and does not begin mail headers.
  url.setPath(address);
  QDesktopServices::openUrl(url);
}

// Stops at the first date with a message and moves the focus there, so the user meets one message
// per OK.
bool TdlgEditKort::CheckDates() {
  const std::pair<QLineEdit *, const char *> dates[] = {
      {eGiltigttom, "Giltigt tom"}, {eUtfardat, "Ansökningsdatum"}, {eGiltigtfrm, "Tillverkningsdatum"}};
  for (const auto &[edit, caption] : dates) {
    const QString message = DateFieldMessage(edit->text(), L(caption));
    if (message.isEmpty()) continue;
    MsgInfo(message);
    edit->setFocus();
    return false;
  }
  return true;
}

namespace {

// PermitNumberIsFree, but a number the register could not be asked about
// (the server gone) is a failure, not a used number to ask the user about.
bool NumberIsFree(DbConnection &connection, const QString &number, qint64 cardId) {
  if (PermitNumberIsFree(connection, number, cardId)) return true;
  // A statement that answered clears the connection's errors.
  if (!connection.errors().isEmpty()) throw DbError(QStringLiteral("Löpnumret kunde inte kontrolleras."), connection.errors(), QString());
  return false;
}

}  // namespace

// False means that the user cancelled, or that OK must stop; true lets the save go on, also with a
// number that is in use if the user accepted it. A register that cannot be asked ends in an
// exception from NumberIsFree.
bool TdlgEditKort::CheckPermitNumber() {
  DbConnection *connection = Connection();
  if (!connection) return true;
  // A connection an earlier OK lost (its server restarted) is opened again.
  Reconnect(*connection);
  // Cleared at each OK, since an earlier one may have taken a number and then failed to save.
  numberTaken_ = false;
  const QString number = eTillstnr->text();
  // The card id's label doubles as the sign of a new card: it is empty until there is a stored
  // card to show.
  const bool newCardMode = lK_ID->text().isEmpty();
  bool ok = false;
  const qint64 cardId = lK_ID->text().toLongLong(&ok);
  const auto ask = [this, connection, newCardMode](const QString &used) {
    const QString next = PeekNextPermitNumber(*connection);
    if (newCardMode) {
      const int answer = MsgBox(UsedPermitNumberQuestion(used, next, next, used), MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDCANCEL) return false;
      // Yes takes the next number, while No falls through and keeps the one typed.
      if (answer == IDYES) SetFieldText(eTillstnr, next);
      return true;
    }
    return MsgBoxFmt(L("Detta löpnummer (%s) är inte unikt. Vill du spara ändå?"), {used},
                     MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  };
  // A new card made from one with status 2: the number tested is the one the counter would give
  // next, not the text in the edit.
  if (newCardMode && options_.counter.counterOn && FMode == kEditNewCard && FDs &&
      FDs->FindField(QStringLiteral("Status")) && FDs->FieldByName(QStringLiteral("Status"))->AsString() == QLatin1String("2")) {
    const QString peek = PeekNextPermitNumber(*connection);
    if (NumberIsFree(*connection, peek, -1)) return true;
    const QString suggested = SuggestNextPermitNumber(*connection);
    const int answer =
        MsgBox(UsedPermitNumberQuestion(peek, suggested, suggested, peek), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES) {
      // The counter is moved in the register at once, before the card is saved. numberTaken_
      // records that the number shown is already taken, so it need not be drawn again.
      StoreLastPermitNumber(*connection, suggested);
      SetFieldText(eTillstnr, suggested);
      numberTaken_ = true;
    }
    return true;
  }
  if (newCardMode && !options_.counter.counterOn) {
    if (NumberIsFree(*connection, number, -1)) return true;
    return ask(number);
  }
  // An empty number is not tested. A stored card sends its own id along, so keeping its number is
  // not a clash with itself; -1 is sent when there is no id.
  if (number.isEmpty() || NumberIsFree(*connection, number, ok ? cardId : -1)) return true;
  return ask(number);
}

// Each check that fails returns with the dialog open and the inputs as they are. The order
// matters: the permit number comes last because it asks the register and may already move the
// counter.
void TdlgEditKort::btOKClick() {
  // Message windows and waits for the server can let a second click through while the first is
  // still being handled; that one only beeps.
  if (okUnderWay_) {
    QApplication::beep();
    return;
  }
  okUnderWay_ = true;
  struct OkEnded {
    bool &underWay;
    // Clears the flag on every way out, the early returns and exceptions included; a flag left set
    // would block OK for good.
    ~OkEnded() { underWay = false; }
  } okEnded{okUnderWay_};
  if (!spMan->isChecked() && !spKvinna->isChecked()) {
    MsgInfo(L("Kön måste anges."));
    return;
  }
  // Demanded for new cards only; a stored card with Passage 0 can be changed without choosing one.
  if ((FMode == kEditNewPerson || FMode == kEditNewCard) && PassageValue() == 0) {
    MsgInfo(L("Förare eller passagerare måste anges."));
    return;
  }
  if (!CheckDates()) return;
  // What a window says should the server keep OK waiting.
  const DbWaitCaption saving(QStringLiteral("Sparar..."));
  try {
    if (!CheckPermitNumber()) return;
  } catch (const AppError &error) {
    // Nothing was written yet; a connection that is gone is opened again by
    // the next OK.
    if (DbConnection *connection = Connection()) CloseIfLost(*connection);
    ShowDbFailure(QStringLiteral("Löpnumret"), error, QStringLiteral("Inget sparades."));
    return;
  }
  // Without a saver, OK just closes the dialog with the accepted result, and the caller can take
  // the values.
  if (saver_) {
    bool saved = false;
    {
      // The inner scope gives the ordinary cursor back before the dialog closes or returns to the
      // user.
      const WaitCursor busy;
      saved = saver_();
    }
    if (!saved) return;
  }
  accept();
}

bool TdlgEditKort::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    // The filter runs before the edit handles the key, so the two flags are right by the time the
    // text changes and eEnamnChange reads them.
    const int key = static_cast<QKeyEvent *>(event)->key();
    FDelDown = key == Qt::Key_Delete;
    FBackDown = key == Qt::Key_Backspace;
  } else if (watched == laEpost && event->type() == QEvent::MouseButtonRelease) {
    laEpostClick();
  } else if (watched == imPhoto || watched == imSignature) {
    auto *image = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::MouseButtonDblClick) {
      ImFotoDblClick(image);
      return true;
    }
    if (event->type() == QEvent::ContextMenu) {
      // In view mode no menu opens, but the event is still taken.
      if (FMode != kEditView) {
        // One menu serves both pictures; the property tells its actions which one was clicked.
        pmImage->setProperty("image", QVariant::fromValue<QObject *>(image));
        pmImage->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
      }
      return true;
    }
  } else if (watched == btImport && event->type() == QEvent::MouseButtonPress) {
    auto *press = static_cast<QMouseEvent *>(event);
    // The right button is taken here, while a left press goes on and becomes an ordinary click.
    if (press->button() == Qt::RightButton) {
      btImportMouseDown(press->button());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TdlgEditKort::closeEvent(QCloseEvent *event) { QDialog::closeEvent(event); }

// OK, Cancel and the window's close button all end here, so the field properties are saved at one
// place. Clearing the flag keeps the destructor from saving them a second time.
void TdlgEditKort::done(int result) {
  if (fieldsOpen_) {
    SaveFieldProperties();
    fieldsOpen_ = false;
  }
  QDialog::done(result);
}
