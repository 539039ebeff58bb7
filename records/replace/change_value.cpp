/*
 * Asks which value of a card column is to be replaced by what, and turns the answer into a
 * ChangeValueRequest. ShowChangeValue runs the dialog; on OK it takes Request(), then keeps the
 * column and the inputs in function-local statics. The next dialog preselects its column from them
 * and, when Shift is down as it is built, its other inputs too. Value lists are fetched as a box
 * drops down, through an installed provider, and are kept until another column is chosen. The
 * lists offer captions; Request() turns alias captions into keys and field captions into column
 * names at the end.
 */
#include "records/replace/change_value.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

#include "common/messages/ui_guard.h"
#include "common/text/lang.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "common/ui/control_helpers.h"
#include "common/ui/dialog_parts.h"
#include "designer/fields/edit_field.h"

namespace {

const QString kTab = QStringLiteral("\t");
const QString kAliasValues = QStringLiteral("!!AliasValues");

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// Splits at the first "=", so a caption may itself hold one: "A=B=C" has the column "A" and the
// caption "B=C". An entry without "=" is both column and caption.
QString EntryColumn(const QString &entry) {
  const qsizetype eq = entry.indexOf(QLatin1Char('='));
  return eq < 0 ? entry : entry.left(eq);
}
QString EntryCaption(const QString &entry) {
  const qsizetype eq = entry.indexOf(QLatin1Char('='));
  return eq < 0 ? entry : entry.mid(eq + 1);
}

// The item of the field dialog for a reference's name: the caption of the
// entry whose column or caption it is (ignoring case), else the name.
QString FieldDialogName(const QString &name, const QString &fields) {
  for (const QString &entry : fields.split(kTab, Qt::SkipEmptyParts))
    if (EntryColumn(entry).compare(name, Qt::CaseInsensitive) == 0 ||
        EntryCaption(entry).compare(name, Qt::CaseInsensitive) == 0)
      return EntryCaption(entry);
  return name;
}

// A function-local static exists from its first use, so the provider can be installed at any point
// of the start-up. Until then the std::function is empty, which ComboBox1DropDown tests for.
ReplaceValueListProvider &ProviderSlot() {
  static ReplaceValueListProvider provider;
  return provider;
}

// Keeps TAB, CR and LF out of a value box, typed or pasted.
void GuardValueBox(QComboBox *box) {
  // setEditText below raises editTextChanged again; that second round finds nothing to remove and
  // ends at the comparison. The caret moves back by the number of characters dropped: a paste of
  // "a", TAB, "b" into an empty box leaves it at 3, and 3 - 1 = 2 puts it after "ab".
  QObject::connect(box, &QComboBox::editTextChanged, box, [box](const QString &text) {
    const QString clean = WithoutLineBreaks(text);
    if (clean == text) return;
    QLineEdit *edit = box->lineEdit();
    const int caret = edit ? edit->cursorPosition() - int(text.size() - clean.size()) : 0;
    box->setEditText(clean);
    if (edit) edit->setCursorPosition(qMax(0, caret));
  });
}

// A value box that asks for its items as its list drops down, by mouse or
// keyboard.
class ValueComboBox : public QComboBox {
 public:
  ValueComboBox(QWidget *parent, std::function<void()> onDropDown)
      : QComboBox(parent), onDropDown_(std::move(onDropDown)) {}
  // The items must be in place before the base class opens the list, which shows what the box
  // holds at that moment.
  void showPopup() override {
    GuardUi([this] { onDropDown_(); });
    QComboBox::showPopup();
  }

 private:
  std::function<void()> onDropDown_;
};

}  // namespace

// Nothing is escaped, so a TAB inside a text would shift the fields behind it; GuardValueBox keeps
// TABs out of the two value boxes. Column "Namn", "A" to "B", whole value only, gives Namn, A, B,
// 0, 1, 0, each with its TAB.
QString ChangeValueRequest::ToTabLine() const {
  return column + kTab + from + kTab + to + kTab + Flag(matchCase) + kTab + Flag(wholeValue) + kTab +
         Flag(partial) + kTab;
}

// value() gives an empty text for a field the line lacks, so short lines are accepted. A missing
// flag reads as false, also wholeValue, whose default in the struct is true. The empty part behind
// the last TAB is ignored.
ChangeValueRequest ChangeValueRequest::FromTabLine(const QString &line) {
  const QStringList f = line.split(kTab);
  ChangeValueRequest r;
  r.column = f.value(0);
  r.from = f.value(1);
  r.to = f.value(2);
  r.matchCase = f.value(3) == QLatin1String("1");
  r.wholeValue = f.value(4) == QLatin1String("1");
  r.partial = f.value(5) == QLatin1String("1");
  return r;
}

void SetReplaceValueListProvider(ReplaceValueListProvider provider) { ProviderSlot() = std::move(provider); }
const ReplaceValueListProvider &InstalledReplaceValueListProvider() { return ProviderSlot(); }

QString &LastReplaceField() {
  static QString field;
  return field;
}
QString &ChangeValueState() {
  static QString state;
  return state;
}

QString WithoutLineBreaks(const QString &text) {
  QString clean = text;
  clean.remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  return clean;
}

// Works on plain text and needs no parser for the references. Text without both braces, or a list
// whose first entry has no "=", comes back unchanged.
QString CaptionReferencesToColumns(const QString &text, const QString &fields) {
  const QStringList entries = fields.split(kTab, Qt::SkipEmptyParts);
  if (entries.isEmpty() || !entries.first().contains(QLatin1Char('=')) || !text.contains(QLatin1Char('{')) ||
      !text.contains(QLatin1Char('}')))
    return text;
  QString result = text;
  for (const QString &entry : entries) {
    const QString column = EntryColumn(entry);
    const QString caption = EntryCaption(entry);
    // The character behind the caption is part of the pattern, so the caption "Namn" does not hit
    // "{Namn2}". With the entry "N1=Namn", "{Namn:x}" becomes "{N1:x}"; the format stays as it
    // was.
    for (const QChar close : {QLatin1Char('}'), QLatin1Char(':'), QLatin1Char('[')}) {
      const QString pattern = QLatin1Char('{') + caption + close;
      if (result.contains(pattern, Qt::CaseInsensitive))
        result.replace(pattern, QLatin1Char('{') + column + close, Qt::CaseSensitive);
    }
  }
  return result;
}

// A value that matches no caption is returned as typed, so free text and "%" pass through unless
// an alias has that very caption. The first matching entry wins.
QString AliasKeyOf(const QString &value, const QString &aliasValues) {
  if (value.isEmpty()) return value;
  for (const QString &entry : aliasValues.split(kTab, Qt::SkipEmptyParts))
    if (EntryCaption(entry).compare(value, Qt::CaseInsensitive) == 0) return EntryColumn(entry);
  return value;
}

// Builds the widgets, sets their start values, and only then connects the signals, so that filling
// the column list does not run cbFieldsChange on a half-built dialog. RestoreLastChoice comes
// after the connections because it relies on them to keep the check boxes in step.
TdlgChangeValue::TdlgChangeValue(const QString &fields, bool partialAllowed, QWidget *parent)
    : QDialog(parent), FFlds(fields), partialAllowed_(partialAllowed) {
  setObjectName(QStringLiteral("dlgChangeValue"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Ersätt värde"));
  setFixedSize(280, 270);
  const auto label = [this](const QString &text, int y) {
    auto *l = new QLabel(text, this);
    l->setGeometry(12, y, 256, 16);
    return l;
  };
  laFields = label(QStringLiteral("Datafält"), 8);
  cbFields = new QComboBox(this);
  cbFields->setObjectName(QStringLiteral("cbFields"));
  cbFields->setGeometry(12, 26, 256, 22);
  cbFields->setMaxVisibleItems(24);
  laFrom = label(QStringLiteral("Värde som skall ersättas (% = alla värden)"), 56);
  // The lambda reads the member when the list opens, not here, so it gets the finished box
  // although ComboBox1 is assigned only after the constructor returns.
  ComboBox1 = new ValueComboBox(this, [this] { ComboBox1DropDown(ComboBox1); });
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setGeometry(12, 74, 256, 22);
  laTo = label(QStringLiteral("Ersätt med"), 104);
  ComboBox2 = new ValueComboBox(this, [this] { ComboBox1DropDown(ComboBox2); });
  ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
  ComboBox2->setGeometry(12, 122, 256, 22);
  for (QComboBox *box : {ComboBox1, ComboBox2}) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    GuardValueBox(box);
  }
  ckWhole = new QCheckBox(QStringLiteral("Hela värdet skall matcha"), this);
  ckWhole->setObjectName(QStringLiteral("ckWhole"));
  ckWhole->setGeometry(12, 154, 256, 20);
  ckOnlyMatching = new QCheckBox(QStringLiteral("Ersätt bara de tecken som matchar"), this);
  ckOnlyMatching->setObjectName(QStringLiteral("ckOnlyMatching"));
  ckOnlyMatching->setGeometry(28, 176, 240, 20);
  ckCase = new QCheckBox(QStringLiteral("Ta hänsyn till stora och små bokstäver"), this);
  ckCase->setObjectName(QStringLiteral("ckCase"));
  ckCase->setGeometry(12, 200, 256, 20);
  AddOkCancelButtons(this, 112, 236, btOK, btCancel);
  timCombo2Cash = new QTimer(this);
  timCombo2Cash->setSingleShot(true);
  timCombo2Cash->setInterval(50);

  // Steps 1-3: the column list, the boxes, the check boxes.
  int chosen = -1;
  // The list position becomes the combo index, and ColumnOfCurrent looks the column up again by
  // that index. Both must therefore split FFlds the same way, skipping empty parts.
  const QStringList entries = FFlds.split(kTab, Qt::SkipEmptyParts);
  for (int i = 0; i < entries.size(); ++i) {
    cbFields->addItem(EntryCaption(entries.at(i)));
    if (chosen < 0 && EntryColumn(entries.at(i)).compare(LastReplaceField(), Qt::CaseInsensitive) == 0) chosen = i;
  }
  // Without a match for the last used column the first entry is taken. With an empty list the
  // index stays -1, and UpdateOk keeps the OK button disabled.
  if (chosen < 0 && !entries.isEmpty()) chosen = 0;
  cbFields->setCurrentIndex(chosen);
  ckWhole->setChecked(true);
  ckCase->setChecked(false);
  ckOnlyMatching->setVisible(partialAllowed_);
  ckOnlyMatching->setChecked(partialAllowed_);
  // Replacing only the matching characters makes sense just for a partial match, so the box is
  // usable only while ckWhole is off. The toggled connection below keeps this up.
  ckOnlyMatching->setEnabled(!ckWhole->isChecked());

  connect(cbFields, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { cbFieldsChange(); }); });
  connect(ckWhole, &QCheckBox::toggled, this, [this](bool on) { ckOnlyMatching->setEnabled(!on); });
  for (QComboBox *box : {ComboBox1, ComboBox2}) {
    connect(box, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so filling a list
    // never counts as a pick.
    connect(box, &QComboBox::activated, this, [this, box](int index) { GuardUi([=] { Picked(box, index); }); });
  }
  ComboBox2->installEventFilter(this);
  if (ComboBox2->lineEdit()) ComboBox2->lineEdit()->installEventFilter(this);
  // Runs 50 ms after a pick with Shift held. The combo box has by then put the picked item alone
  // into its edit field; this puts the collected text back over it.
  connect(timCombo2Cash, &QTimer::timeout, this, [this] {
    ComboBox2->setEditText(FCombo2ShiftCash);
    if (ComboBox2->lineEdit()) ComboBox2->lineEdit()->setCursorPosition(int(FCombo2ShiftCash.size()));
  });
  if (IsShiftDown()) RestoreLastChoice();
  UpdateOk();
}

// An index of -1 gives an empty column, which the request treats as Cancel.
QString TdlgChangeValue::ColumnOfCurrent() const {
  return EntryColumn(FFlds.split(kTab, Qt::SkipEmptyParts).value(cbFields->currentIndex()));
}

// The "Field" tag tells whether a request was confirmed before; without it the dialog keeps its
// defaults. The column itself is not restored here, since the constructor has already chosen it
// from LastReplaceField.
void TdlgChangeValue::RestoreLastChoice() {
  const QString state = ChangeValueState();
  if (!HasTag(QStringLiteral("Field"), state)) return;
  ComboBox1->setEditText(GetTagValue(QStringLiteral("From"), state));
  ComboBox2->setEditText(GetTagValue(QStringLiteral("To"), state));
  ckCase->setChecked(GetTagValue(QStringLiteral("Case"), state) == QLatin1String("1"));
  ckWhole->setChecked(GetTagValue(QStringLiteral("Whole"), state) == QLatin1String("1"));
  if (partialAllowed_) ckOnlyMatching->setChecked(GetTagValue(QStringLiteral("Partial"), state) == QLatin1String("1"));
}

// One box may be empty: "" to "X" fills empty values, "X" to "" clears them. Equal texts are
// refused; the comparison heeds case, so "abc" to "ABC" is allowed.
void TdlgChangeValue::UpdateOk() {
  const QString from = ComboBox1->currentText();
  const QString to = ComboBox2->currentText();
  btOK->setEnabled(cbFields->currentIndex() >= 0 && from != to && !(from + to).isEmpty());
}

// Emptying the boxes makes the next drop-down ask the provider again for the new column. clear()
// also wipes the edit text, so what the user typed is saved and put back. The aliases belong to
// the old column and must go too, or Request would translate with the wrong keys.
void TdlgChangeValue::cbFieldsChange() {
  for (QComboBox *box : {ComboBox1, ComboBox2}) {
    const QString text = box->currentText();
    box->clear();
    box->setEditText(text);
  }
  FAliasValues.clear();
  UpdateOk();
}

void TdlgChangeValue::ComboBox1DropDown(QComboBox *box) {
  const ReplaceValueListProvider &provider = InstalledReplaceValueListProvider();
  // A filled box is not asked for again; its items hold until cbFieldsChange empties it.
  if (!provider || box->count() > 0) return;
  QString answer = provider(ColumnOfCurrent());
  QStringList values;
  // An answer of "!!AliasValues", TAB, "1=Röd", TAB, "2=Blå" offers "Röd" and "Blå"; the rest
  // behind the first TAB is kept so that Request can turn "Röd" back into "1".
  if (answer.startsWith(kAliasValues)) {
    const qsizetype tab = answer.indexOf(kTab);
    FAliasValues = tab < 0 ? QString() : answer.mid(tab + 1);
    for (const QString &entry : FAliasValues.split(kTab, Qt::SkipEmptyParts)) values.append(EntryCaption(entry));
  } else {
    values = answer.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  }
  // Adding items and resetting the index both change the edit text, so it is saved first and
  // restored last. Signals are blocked meanwhile, so no handler sees the passing texts.
  const QString text = box->currentText();
  const QSignalBlocker block(box);
  if (box == ComboBox1) {
    box->addItem(QStringLiteral("%"));
    box->addItem(QString());
    box->addItems(values);
  } else {
    box->addItem(QString());
    box->addItems(values);
    for (const QString &entry : FFlds.split(kTab, Qt::SkipEmptyParts))
      box->addItem(QLatin1Char('{') + EntryCaption(entry) + QLatin1Char('}'));
  }
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

// With Shift held the picks for the new value add up: the text "A" and the picks "{Namn}" and
// "{Nr}" give "A{Namn}{Nr}". The sum is kept in FCombo2ShiftCash because the box replaces its own
// text at each pick.
void TdlgChangeValue::Picked(QComboBox *box, int index) {
  if (box == ComboBox2 && FCombo2Shift) {
    FCombo2ShiftCash += box->itemText(index);
    timCombo2Cash->start();
  }
  UpdateOk();
}

bool TdlgChangeValue::btDataClick() {
  QLineEdit *edit = ComboBox2->lineEdit();
  int start = 0;
  int length = 0;
  if (!GetFieldTokenAtCursor(edit, start, length)) return false;
  const QString text = edit->text();
  // start counts from 1 and points behind the "{"; length covers the text between the braces. For
  // "Nr {Namn:x} a" they are 5 and 6, and inner is "Namn:x".
  const QString inner = text.mid(start - 1, length);
  const qsizetype colon = inner.indexOf(QLatin1Char(':'));
  const QString column = colon < 0 ? inner : inner.left(colon);
  const QString format = colon < 0 ? QString() : inner.mid(colon + 1);
  const QString caption = column.isEmpty() ? LangText(QStringLiteral("Insert field"), QStringLiteral("Infoga datafält"))
                                           : LangText(QStringLiteral("Edit field"), QStringLiteral("Ändra datafält"));
  const QString answer = ExecuteEditField(caption, FieldDialogName(column, FFlds), format, FFlds);
  // Cancelling leaves the reference alone but still reports the double-click as handled.
  if (answer.isEmpty()) return true;
  const QString newColumn = GetTabField(0, answer).remove(QStringLiteral("[DB]"));
  const QString newFormat = GetTabField(1, answer);
  QString reference = QLatin1Char('{') + newColumn;
  if (!newFormat.isEmpty()) reference += QLatin1Char(':') + newFormat;
  reference += QLatin1Char('}');
  // The reference with its braces: from the "{" before start to the "}"
  // after its text.
  const int open = start - 2;
  // With start 5 and length 6, open is 3: the text before index 3 and the text from 3 + 6 + 2 = 11
  // on are kept around the new reference.
  edit->setText(text.left(open) + reference + text.mid(open + length + 2));
  edit->setCursorPosition(open + int(reference.size()));
  UpdateOk();
  return true;
}

bool TdlgChangeValue::eventFilter(QObject *watched, QEvent *event) {
  // The first click has already placed the caret, so btDataClick can find the reference there.
  // Outside a reference the event goes on and the edit field selects as usual.
  if (ComboBox2 && watched == ComboBox2->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
    bool handled = false;
    GuardUi([&] { handled = btDataClick(); });
    if (handled) return true;
  }
  if (watched == ComboBox2 && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Shift) {
      FCombo2Shift = event->type() == QEvent::KeyPress;
      // Pressing Shift starts the sum from the present text. On release it is kept while the timer
      // still runs, since the timeout has yet to write it.
      if (FCombo2Shift) FCombo2ShiftCash = ComboBox2->currentText();
      else if (!timCombo2Cash->isActive()) FCombo2ShiftCash.clear();
    }
  }
  return QDialog::eventFilter(watched, event);
}

ChangeValueRequest TdlgChangeValue::Request() const {
  ChangeValueRequest request;
  request.column = ColumnOfCurrent();
  request.from = AliasKeyOf(ComboBox1->currentText(), FAliasValues);
  // Alias first, then references: the alias lookup compares the whole box text with the captions
  // and must see it unchanged.
  request.to = CaptionReferencesToColumns(AliasKeyOf(ComboBox2->currentText(), FAliasValues), FFlds);
  request.matchCase = ckCase->isChecked();
  request.wholeValue = ckWhole->isChecked();
  // isHidden is used rather than isVisible because Request runs after the dialog has closed, when
  // none of its children is visible any more.
  request.partial = partialAllowed_ && !ckOnlyMatching->isHidden() && ckOnlyMatching->isChecked() &&
                    ckOnlyMatching->isEnabled();
  return request;
}

ChangeValueRequest ShowChangeValue(const QString &fields, bool partialAllowed) {
  TdlgChangeValue dialog(fields, partialAllowed);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return {};
  const ChangeValueRequest request = dialog.Request();
  LastReplaceField() = request.column;
  // Stores the box texts, not the request's from and to, so that a restored dialog shows the
  // captions the user saw instead of keys and column names.
  QString state;
  state = SetTagValueKeepEmpty(QStringLiteral("Field"), request.column, state);
  state = SetTagValueKeepEmpty(QStringLiteral("From"), dialog.ComboBox1->currentText(), state);
  state = SetTagValueKeepEmpty(QStringLiteral("To"), dialog.ComboBox2->currentText(), state);
  state = SetTagValueKeepEmpty(QStringLiteral("Case"), dialog.ckCase->isChecked() ? "1" : "0", state);
  state = SetTagValueKeepEmpty(QStringLiteral("Whole"), dialog.ckWhole->isChecked() ? "1" : "0", state);
  state = SetTagValueKeepEmpty(QStringLiteral("Partial"), dialog.ckOnlyMatching->isChecked() ? "1" : "0", state);
  ChangeValueState() = state;
  return request;
}
