/*
 * Lets the user compose or change a data-field token in a modal dialog, and finds the token around
 * a caret. EditFieldToken drives the rich-text path: FieldTokenAtRichCaret splits the token into
 * name and format, ExecuteEditField opens the dialog on them, and the result goes back joined.
 * ExecuteEditField must fill the field list before it preselects a name. ReadFormatSpec and
 * ResultText read and write the same notation, so a change to one needs its match in the other. An
 * empty result stands for a cancelled dialog.
 */
#include "designer/fields/edit_field.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QValidator>

#include <limits>

#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/ui/dialog_parts.h"
#include "common/ui/field_tokens.h"

namespace {

// A date picture goes into a token as it stands: braces would end or split
// the token, a TAB or a line break the layout line.
class DatePictureValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // There is no Intermediate state: a key or paste that brings in a forbidden character is refused
  // at once, while empty text passes.
  State validate(QString &input, int &) const override {
    for (QChar c : input)
      if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
          c == QLatin1Char('\n'))
        return Invalid;
    return Acceptable;
  }
};

// An optionally signed run of digits that fits an int.
bool ReadInt(const QString &text, int *value) {
  // A lone sign is turned away here, and toInt catches what does not fit: 2147483647 is read,
  // 2147483648 is not. On failure value keeps what it held.
  if (!IsIntegerStr(text) || text == QLatin1String("+") || text == QLatin1String("-")) return false;
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) return false;
  *value = v;
  return true;
}

// The spin shows value, its range grown to hold it.
void SetSpinValue(QSpinBox *spin, int value) {
  // QSpinBox clamps setValue to its range, so a stored count of 250 would become 100 in a spin set
  // up for 0 to 100. Growing the range first keeps the 250.
  if (value > spin->maximum()) spin->setMaximum(value);
  if (value < spin->minimum()) spin->setMinimum(value);
  spin->setValue(value);
}

// A name with "[" already has its marker, and one with ":" goes out without any. "Efternamn" gives
// true, "Efternamn[DB]" false.
bool NameTakesMarker(const QString &name) {
  return !name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char(':'));
}

// The first two positions have fixed meanings in ResultText and ReadFormatSpec: item 0 stands for
// no date format, item 1 is written as "long". The others go into the token as their own text, so
// new items belong after the second.
const char *const kDateItems[] = {"Standard",   "Långt datum",   "YYYY-MM-DD", "YY-MM-DD",
                                  "D MMM YYYY", "D Mmmm YYYY",   "MMM-YY",     "MMMM-YYYY",
                                  "Dddd'en den' d mmmm YYYY"};

// The picture is both what a click inserts and what the sample in the caption is formatted with.
struct DateMenuItem {
  const char *caption;
  const char *picture;  // null: a separator
};
const DateMenuItem kDateMenu[] = {
    {"yy - År som 2 siffror", "yy"},         {"yyyy - År som 4 siffror", "yyyy"},
    {"m - Månad som siffra", "m"},           {"mm - Månad som 2 siffror", "mm"},
    {"mmm - Månad som kort text", "mmm"},    {"mmmm - Månad som text", "mmmm"},
    {"d - Dag som siffra", "d"},             {"dd - Dag som 2 siffror", "dd"},
    {"ddd - Dag som kort text", "ddd"},      {"dddd - Dag som text", "dddd"},
    {"ddddd - Standarddatum", "ddddd"},      {"dddddd - Långt datum", "dddddd"},
    {nullptr, nullptr},                      {"h - Timme", "h"},
    {"hh - Timme som 2 siffror", "hh"},      {"n - Minut", "n"},
    {"nn - Minut som 2 siffror", "nn"},      {"s - Sekund", "s"},
    {"ss - Sekund som 2 siffror", "ss"},     {"t - Standardtid", "t"},
    {"tt - Lång tid", "tt"}};

}  // namespace

TdlgEditField::TdlgEditField(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgEditField"));
  setWindowTitle(QStringLiteral("Datafält"));
  SetFixedDialogFrame(this);
  setFixedSize(330, 318);

  auto *laFields = new QLabel(QStringLiteral("Datafält"), this);
  laFields->setGeometry(8, 8, 200, 16);
  cbFields = new QComboBox(this);
  cbFields->setObjectName(QStringLiteral("cbFields"));
  cbFields->setGeometry(8, 26, 314, 24);
  cbFields->setMaxVisibleItems(24);

  auto *gbFormat = new QGroupBox(QStringLiteral("Formatering"), this);
  gbFormat->setGeometry(8, 58, 314, 214);
  rbText = new QRadioButton(QStringLiteral("Text"), gbFormat);
  rbText->setObjectName(QStringLiteral("rbText"));
  rbText->setGeometry(10, 22, 80, 20);
  rbText->setChecked(true);
  rbDate = new QRadioButton(QStringLiteral("Datum"), gbFormat);
  rbDate->setObjectName(QStringLiteral("rbDate"));
  rbDate->setGeometry(100, 22, 80, 20);

  laDirection = new QLabel(QStringLiteral("Börja från"), gbFormat);
  laDirection->setGeometry(10, 50, 100, 20);
  cbDirection = new QComboBox(gbFormat);
  cbDirection->setObjectName(QStringLiteral("cbDirection"));
  cbDirection->addItems({QStringLiteral("Början"), QStringLiteral("Slutet")});
  cbDirection->setGeometry(120, 48, 120, 24);
  laStart = new QLabel(QStringLiteral("Startposition"), gbFormat);
  laStart->setGeometry(10, 78, 100, 20);
  edStart = new QSpinBox(gbFormat);
  edStart->setObjectName(QStringLiteral("edStart"));
  edStart->setRange(0, 100);
  edStart->setGeometry(120, 76, 70, 24);
  laCount = new QLabel(QStringLiteral("Antal tecken"), gbFormat);
  laCount->setGeometry(10, 106, 100, 20);
  edCount = new QSpinBox(gbFormat);
  edCount->setObjectName(QStringLiteral("edCount"));
  edCount->setRange(0, 100);
  edCount->setGeometry(120, 104, 70, 24);
  laCase = new QLabel(QStringLiteral("Skiftläge"), gbFormat);
  laCase->setGeometry(10, 134, 100, 20);
  cbCase = new QComboBox(gbFormat);
  cbCase->setObjectName(QStringLiteral("cbCase"));
  cbCase->addItems({QStringLiteral("Normal"), QStringLiteral("Versaler"), QStringLiteral("Gemener")});
  cbCase->setGeometry(120, 132, 120, 24);

  laDateFormat = new QLabel(QStringLiteral("Datumformat"), gbFormat);
  laDateFormat->setGeometry(10, 166, 100, 20);
  cbDateFormat = new QComboBox(gbFormat);
  cbDateFormat->setObjectName(QStringLiteral("cbDateFormat"));
  cbDateFormat->setEditable(true);
  // Return in an editable combo box would otherwise add the typed text to the list.
  cbDateFormat->setInsertPolicy(QComboBox::NoInsert);
  for (const char *item : kDateItems) cbDateFormat->addItem(QString::fromUtf8(item));
  cbDateFormat->setCurrentIndex(0);
  cbDateFormat->setValidator(new DatePictureValidator(cbDateFormat));
  cbDateFormat->setGeometry(10, 184, 294, 24);

  pmDateFormat = new QMenu(this);
  pmDateFormat->setObjectName(QStringLiteral("pmDateFormat"));
  for (const DateMenuItem &item : kDateMenu) {
    if (!item.caption) {
      pmDateFormat->addSeparator();
      continue;
    }
    QAction *action = pmDateFormat->addAction(QString::fromUtf8(item.caption));
    const QString picture = QString::fromLatin1(item.picture);
    action->setData(picture);
    // The picture goes in at the caret and replaces selected text, so a format can be built from
    // several picks. The lambda keeps its own copy, as the loop's string is gone when the action
    // fires.
    connect(action, &QAction::triggered, this, [this, picture] { cbDateFormat->lineEdit()->insert(picture); });
  }
  // Refreshing on aboutToShow makes the samples show the time of this opening, not of the dialog's
  // creation.
  connect(pmDateFormat, &QMenu::aboutToShow, this, [this] { pmDateFormatPopup(); });
  QLineEdit *dateEdit = cbDateFormat->lineEdit();
  dateEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(dateEdit, &QWidget::customContextMenuRequested, this,
          [this, dateEdit](const QPoint &at) { pmDateFormat->popup(dateEdit->mapToGlobal(at)); });

  connect(rbText, &QRadioButton::toggled, this, [this] { UpdateFormatControls(); });
  connect(rbDate, &QRadioButton::toggled, this, [this] { UpdateFormatControls(); });
  AddOkCancelButtons(this, 166, 284, btOK, btCancel);
  // rbText was checked before its signal was connected, so the first enabling is done by hand.
  UpdateFormatControls();
}

void TdlgEditField::SetFieldList(const QString &fieldList) {
  cbFields->clear();
  const int count = CountTabFields(fieldList);
  for (int i = 0; i < count; ++i) {
    const QString entry = GetTabField(i, fieldList);
    // What follows the first "=" is offered: "Namn=Efternamn" gives "Efternamn", an entry without
    // "=" is taken whole.
    const int equals = entry.indexOf(QLatin1Char('='));
    cbFields->addItem(equals >= 0 ? entry.mid(equals + 1) : entry);
  }
  // Without a field there is no name to build a token from, so OK stays off.
  btOK->setEnabled(cbFields->count() > 0);
}

// Tries the name as given, then its other spelling: "Efternamn[DB]" also finds "Efternamn", and
// the reverse. A name found neither way falls back to the first item; an empty list leaves the
// index at -1.
void TdlgEditField::PreselectField(const QString &name) {
  auto find = [this](const QString &text) {
    for (int i = 0; i < cbFields->count(); ++i)
      if (SameTextStr(cbFields->itemText(i), text)) return i;
    return -1;
  };
  int index = find(name);
  if (index < 0) {
    if (name.contains(QLatin1Char('[')))
      index = find(name.left(name.indexOf(QLatin1Char('['))));
    else
      index = find(name + QStringLiteral("[DB]"));
  }
  if (index < 0 && cbFields->count() > 0) index = 0;
  cbFields->setCurrentIndex(index);
}

// Both radio buttons report here, so one switch runs this twice. The outcome depends on rbText
// alone, so the repeat changes nothing.
void TdlgEditField::UpdateFormatControls() {
  const bool text = rbText->isChecked();
  for (QWidget *w : {static_cast<QWidget *>(laDirection), static_cast<QWidget *>(cbDirection),
                     static_cast<QWidget *>(laStart), static_cast<QWidget *>(edStart),
                     static_cast<QWidget *>(laCount), static_cast<QWidget *>(edCount),
                     static_cast<QWidget *>(laCase), static_cast<QWidget *>(cbCase)})
    w->setEnabled(text);
  laDateFormat->setEnabled(!text);
  cbDateFormat->setEnabled(!text);
}

void TdlgEditField::pmDateFormatPopup() {
  // One reading of the clock serves all the samples, so they agree with each other.
  const double now = Now();
  for (QAction *action : pmDateFormat->actions()) {
    if (action->isSeparator()) continue;
    QString caption = action->text();
    const int bracket = caption.indexOf(QStringLiteral(" ("));
    // The sample from the previous opening starts at " (" and is cut off first, or the captions
    // would grow each time. Captions in kDateMenu must therefore hold no " (" of their own.
    if (bracket >= 0) caption = caption.left(bracket);
    action->setText(caption + QStringLiteral(" ( ") + FormatDatePicture(action->data().toString(), now) +
                    QStringLiteral(" )"));
  }
}

QString TdlgEditField::ResultText() const {
  QString result = cbFields->currentText();
  const bool marker = NameTakesMarker(result);
  if (rbDate->isChecked()) {
    const QString text = cbDateFormat->currentText();
    // The two fixed items are compared by text, not by index, so typing their words has the same
    // effect as picking them.
    if (text == cbDateFormat->itemText(0)) return result;
    if (marker) result += QStringLiteral("[DB]");
    return result + QLatin1Char('\t') + QStringLiteral("date|") +
           (text == cbDateFormat->itemText(1) ? QStringLiteral("long") : text);
  }
  if (marker) result += QStringLiteral("[DB]");
  QString format;
  if (cbCase->currentIndex() == 1) format = QStringLiteral("uc");
  if (cbCase->currentIndex() == 2) format = QStringLiteral("lc");
  int s = edStart->value();
  int c = edCount->value();
  if (s != 0 || c != 0) {
    // Counting from the end is written with negative numbers: start 2 and count 5 give "-2,-5".
    if (cbDirection->currentIndex() == 1) {
      s = -s;
      c = -c;
    }
    // A start of 0 is left out: count 4 alone gives "4", start 2 with count 5 gives "2,5", start 3
    // with count 0 gives "3,0".
    format += s == 0 ? QString::number(c) : QString::number(s) + QLatin1Char(',') + QString::number(c);
  }
  if (!format.isEmpty()) result += QLatin1Char('\t') + format;
  return result;
}

// Takes the format apart in the order ResultText builds it: a "date|" prefix, or else a case
// prefix and then the position. "uc-4" picks the second case item, counting from the end, and
// count 4. A position that cannot be read ends the work with the case already set.
void ReadFormatSpec(TdlgEditField *dialog, const QString &format) {
  if (format.isEmpty()) return;
  if (format.left(5).compare(QLatin1String("date|"), Qt::CaseInsensitive) == 0) {
    dialog->rbDate->setChecked(true);
    const QString rest = format.mid(format.indexOf(QLatin1Char('|')) + 1);
    if (rest.isEmpty())
      dialog->cbDateFormat->setCurrentIndex(0);
    else if (rest.compare(QLatin1String("long"), Qt::CaseInsensitive) == 0)
      dialog->cbDateFormat->setCurrentIndex(1);
    else
      dialog->cbDateFormat->setEditText(rest);
    return;
  }
  dialog->rbText->setChecked(true);
  QString rest = format;
  if (rest.left(2).compare(QLatin1String("uc"), Qt::CaseInsensitive) == 0) {
    dialog->cbCase->setCurrentIndex(1);
    rest = rest.mid(2);
  } else if (rest.left(2).compare(QLatin1String("lc"), Qt::CaseInsensitive) == 0) {
    dialog->cbCase->setCurrentIndex(2);
    rest = rest.mid(2);
  }
  // "*" counts as 0 in either half of a start,count pair. A single number does not pass through
  // here, so a lone "*" is not read.
  auto number = [](QString text, int *value) {
    if (text == QLatin1String("*")) text = QStringLiteral("0");
    return ReadInt(text, value);
  };
  const int comma = rest.indexOf(QLatin1Char(','));
  if (comma >= 0) {
    QString countText = rest.mid(comma + 1);
    // The count ends at "&": "2,5&x" is read as start 2, count 5.
    const int amp = countText.indexOf(QLatin1Char('&'));
    if (amp >= 0) countText = countText.left(amp);
    int start = 0;
    int count = 0;
    // Both halves are read before a control is touched, so one bad half leaves direction and spins
    // alone.
    if (!number(rest.left(comma), &start) || !number(countText, &count)) return;
    // Added in 64 bits, since two large ints could overflow. A pair such as "0,0" changes nothing.
    if (qint64(start) + count == 0) return;
    // One negative half is enough to count from the end: "-3,0" sets start 3 and count 0 from
    // there.
    const bool fromEnd = start < 0 || count < 0;
    dialog->cbDirection->setCurrentIndex(fromEnd ? 1 : 0);
    SetSpinValue(dialog->edStart, fromEnd ? -start : start);
    SetSpinValue(dialog->edCount, fromEnd ? -count : count);
    return;
  }
  int n = 0;
  // The smallest int has no positive counterpart, so negating it for the spin would overflow.
  if (!ReadInt(rest, &n) || n == std::numeric_limits<int>::min()) return;
  dialog->cbDirection->setCurrentIndex(n < 0 ? 1 : 0);
  SetSpinValue(dialog->edCount, n < 0 ? -n : n);
}

QString ExecuteEditField(const QString &caption, const QString &name, const QString &format,
                         const QString &fieldList) {
  TdlgEditField dialog;
  dialog.setWindowTitle(caption);
  dialog.SetFieldList(fieldList);
  dialog.PreselectField(name);
  ReadFormatSpec(&dialog, format);
  dialog.UpdateFormatControls();
  if (HookModalDialog(&dialog) != QDialog::Accepted) return QString();
  return dialog.ResultText();
}

QString FieldTokenAtRichCaret(const QTextEdit *edit) {
  if (!edit) return QString();
  const QTextCursor cursor = edit->textCursor();
  const QString text = FieldTokenText(edit);
  int open = 0;
  int close = 0;
  if (!FindFieldTokenAround(text, FieldTokenSearchCaret(cursor.selectionStart(), cursor.selectedText()), &open,
                            &close))
    return QString();
  // For "{Efternamn[DB]uc-4}" open is 0 and close 18, which gives the 17 characters between the
  // braces.
  const QString content = text.mid(open + 1, close - open - 1);
  // The bracket is looked for before the colon, so a format like "date|hh:nn" after "[DB]" stays
  // whole. Without a bracket the first colon parts name from format and is itself dropped.
  const int bracket = content.indexOf(QLatin1Char(']'));
  QString name = content;
  QString format;
  if (bracket >= 0) {
    name = content.left(bracket + 1);
    format = content.mid(bracket + 1);
  } else if (content.contains(QLatin1Char(':'))) {
    const int colon = content.indexOf(QLatin1Char(':'));
    name = content.left(colon);
    format = content.mid(colon + 1);
  }
  return format.isEmpty() ? name : name + QLatin1Char('\t') + format;
}

void EditFieldToken(const QString &fieldList, QTextEdit *edit) {
  if (!edit) return;
  const QString token = FieldTokenAtRichCaret(edit);
  const QString result =
      token.isEmpty()
          ? ExecuteEditField(QStringLiteral("Infoga datafält"), QString(), QString(), fieldList)
          : ExecuteEditField(QStringLiteral("Ändra datafält"), GetTabField(0, token), GetTabField(1, token), fieldList);
  if (result.isEmpty()) return;
  edit->setFocus();
  QString text = result;
  const int tab = text.indexOf(QLatin1Char('\t'));
  // The TAB only parts name from format between these functions; in the token they stand joined,
  // as in "Efternamn[DB]uc-4".
  if (tab >= 0) text.remove(tab, 1);
  InsertFieldToken(text, edit);
}

bool GetFieldTokenAtCursor(const QLineEdit *edit, int &start, int &length) {
  if (!edit) return false;
  // The cursor can stand at either end of a selection, so the search position is worked out from
  // the selection itself.
  const int caret = edit->hasSelectedText() ? FieldTokenSearchCaret(edit->selectionStart(), edit->selectedText())
                                            : edit->cursorPosition();
  int open = 0;
  int close = 0;
  if (!FindFieldTokenAround(edit->text(), caret, &open, &close)) return false;
  // open counts from 0 and start from 1, hence the 2. In "A {Namn}" open 2 and close 7 give start
  // 4 and length 4. When no token is found, start and length stay untouched.
  start = open + 2;
  length = close - open - 1;
  return true;
}
