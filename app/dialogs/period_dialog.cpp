/*
 * Shows the period picker, a form with one tab for each PeriodPage. GetPeriod normalises the
 * dates, lets OpenPeriod choose the page and the texts, and SetOpening puts them into the form. On
 * OK, btOKClick runs the texts through ReadPeriod and closes the form only when they give a
 * period, which GetPeriod then hands to its caller. The calendar buttons and the up-down only
 * rewrite the text of an edit, so what counts is what the edits hold at OK.
 */
#include "app/dialogs/period_dialog.h"

#include "common/ui/dialog_parts.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/ui/get_date.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Year and number of a "yyyy-nn" field; 0 for a part that is no number.
void SplitYearAnd(const QString &text, int &year, int &number) {
  // "2024-07" gives 2024 and 7, "2024" gives 2024 and 0, and "2024-1-5" also gives 2024 and 0, as
  // "1-5" is no number.
  const qsizetype dash = text.indexOf(QLatin1Char('-'));
  year = text.left(dash < 0 ? text.size() : dash).trimmed().toInt();
  number = dash < 0 ? 0 : text.mid(dash + 1).trimmed().toInt();
}

// The way back from SplitYearAnd, with the number padded: 2024 and 7 give "2024-07".
QString YearAndTwoDigits(int year, int number) {
  return FormatText(QStringLiteral("%d-%s"),
                    {year, QString::number(number).rightJustified(2, QLatin1Char('0'))});
}

}  // namespace

// The edit is only pointed to, not owned, and must live as long as the arrows can be clicked;
// udYear and edYear sit on the same sheet.
TUpDown::TUpDown(QLineEdit *associate, int minimum, int maximum, QWidget *parent)
    : QWidget(parent), associate_(associate), minimum_(minimum), maximum_(maximum) {
  btUp = new QToolButton(this);
  btUp->setArrowType(Qt::UpArrow);
  btUp->setGeometry(0, 0, 17, 12);
  btDown = new QToolButton(this);
  btDown->setArrowType(Qt::DownArrow);
  btDown->setGeometry(0, 12, 17, 11);
  setFixedSize(17, 23);
  connect(btUp, &QToolButton::clicked, this, [this] { Step(1); });
  connect(btDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::Step(int by) {
  bool ok = false;
  const int value = associate_->text().trimmed().toInt(&ok);
  // Text that is no number becomes the minimum whichever arrow is clicked. A result outside the
  // range is held at its end, so with a maximum of 9999 a step up from 9999 stays there.
  associate_->setText(QString::number(qBound(minimum_, ok ? value + by : minimum_, maximum_)));
}

TdlgGetPeriod::TdlgGetPeriod(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgGetPeriod"));
  SetFixedDialogFrame(this);
  setWindowTitle(QStringLiteral("Period"));
  setFixedSize(344, 176);

  pcPeriodType = new QTabWidget(this);
  pcPeriodType->setObjectName(QStringLiteral("pcPeriodType"));
  pcPeriodType->setGeometry(8, 8, 328, 120);

  const auto page = [this](const QString &name, const QString &caption) {
    // Made without a parent because addTab takes the sheet over.
    auto *sheet = new QWidget;
    sheet->setObjectName(name);
    sheet->setBackgroundRole(QPalette::Base);
    sheet->setAutoFillBackground(true);
    pcPeriodType->addTab(sheet, caption);
    return sheet;
  };
  const auto label = [](QWidget *sheet, const QString &text, int x, int y) {
    auto *result = new QLabel(text, sheet);
    result->move(x, y);
    return result;
  };
  const auto edit = [](QWidget *sheet, const QString &name, int x, int y, int width) {
    auto *result = new QLineEdit(sheet);
    result->setObjectName(name);
    result->setGeometry(x, y, width, 23);
    return result;
  };
  const auto button = [this](QWidget *sheet, const QString &name, int x, int y) {
    auto *result = new QPushButton(QStringLiteral("..."), sheet);
    result->setObjectName(name);
    result->setGeometry(x, y, 25, 23);
    // Otherwise a calendar button could become the default button and take the Enter key from OK.
    result->setAutoDefault(false);
    return result;
  };

  // The pages have to be added in the order of PeriodPage, since SetOpening and Page convert
  // between tab index and enum by a plain cast.
  QWidget *tsInterval = page(QStringLiteral("tsIntervall"), QStringLiteral("Intervall"));
  label(tsInterval, QStringLiteral("From"), 12, 14);
  edFrom = edit(tsInterval, QStringLiteral("edFrom"), 56, 10, 110);
  btFrom = button(tsInterval, QStringLiteral("btFrom"), 170, 10);
  label(tsInterval, QStringLiteral("Tom"), 12, 46);
  edTom = edit(tsInterval, QStringLiteral("edTom"), 56, 42, 110);
  btTom = button(tsInterval, QStringLiteral("btTom"), 170, 42);

  QWidget *tsYear = page(QStringLiteral("tsYear"), QStringLiteral("År"));
  label(tsYear, QStringLiteral("Ange år"), 12, 14);
  edYear = edit(tsYear, QStringLiteral("edYear"), 12, 34, 80);
  udYear = new TUpDown(edYear, 0, 9999, tsYear);
  udYear->setObjectName(QStringLiteral("udYear"));
  udYear->move(92, 34);

  // A page of one field with its calendar button.
  const auto fieldPage = [&](const QString &name, const QString &caption, const QString &prompt,
                             int width, QLineEdit *&field, QPushButton *&calendar) {
    QWidget *sheet = page(QStringLiteral("ts") + name, caption);
    label(sheet, prompt, 12, 14);
    field = edit(sheet, QStringLiteral("ed") + name, 12, 34, width);
    // Leaves a gap of 4 after the field, which ends at 12 + width: a field 80 wide ends at 92 and
    // its button starts at 96.
    calendar = button(sheet, QStringLiteral("bt") + name, 16 + width, 34);
  };
  fieldPage(QStringLiteral("Month"), QStringLiteral("Månad"), QStringLiteral("Ange månad"), 80,
            edMonth, btMonth);
  fieldPage(QStringLiteral("Week"), QStringLiteral("Vecka"), QStringLiteral("Ange vecka"), 80,
            edWeek, btWeek);
  fieldPage(QStringLiteral("Day"), QStringLiteral("Dag"), QStringLiteral("Ange dag"), 110, edDay,
            btDay);

  // OK goes through btOKClick rather than straight to accept, so unreadable input can keep the
  // form open.
  AddOkCancelButtons(this, 180, 140, btOK, btCancel, [this] { btOKClick(); });
  connect(btFrom, &QPushButton::clicked, this, [this] { GuardUi([this] { AskDateInto(edFrom); }); });
  connect(btTom, &QPushButton::clicked, this, [this] { GuardUi([this] { AskDateInto(edTom); }); });
  connect(btDay, &QPushButton::clicked, this, [this] { GuardUi([this] { AskDateInto(edDay); }); });
  connect(btMonth, &QPushButton::clicked, this, [this] { GuardUi([this] { btMonthClick(); }); });
  connect(btWeek, &QPushButton::clicked, this, [this] { GuardUi([this] { btWeekClick(); }); });
  TranslateForm(this, QString());
}

void TdlgGetPeriod::SetOpening(const PeriodOpening &opening) {
  edFrom->setText(opening.fields.from);
  edTom->setText(opening.fields.to);
  edYear->setText(opening.fields.year);
  edMonth->setText(opening.fields.month);
  edWeek->setText(opening.fields.week);
  edDay->setText(opening.fields.day);
  pcPeriodType->setCurrentIndex(int(opening.page));
}

PeriodPage TdlgGetPeriod::Page() const { return PeriodPage(pcPeriodType->currentIndex()); }

PeriodFields TdlgGetPeriod::Fields() const {
  // The order must follow the members of PeriodFields; they are all QString, so a swap would still
  // compile.
  return {edFrom->text(), edTom->text(),  edYear->text(),
          edMonth->text(), edWeek->text(), edDay->text()};
}

void TdlgGetPeriod::btOKClick() {
  QString from, to;
  // Only the fields of the open page are read, so wrong text on another tab does not stop OK.
  if (!ReadPeriod(Page(), Fields(), from, to)) {
    MsgBox(LangText(QStringLiteral("Invalid date"), QStringLiteral("Felaktigt datum")),
           MB_OK | MB_ICONWARNING);
    return;
  }
  from_ = from;
  to_ = to;
  accept();
}

void TdlgGetPeriod::AskDateInto(QLineEdit *edit) {
  // When AskDate returns false the text stays as it was.
  if (AskDate(edit->text())) edit->setText(DateToIsoStr(SelectedDate()));
}

void TdlgGetPeriod::btMonthClick() {
  int year = 0, month = 0;
  // A part that cannot be read goes into the calendar as 0; the field is rewritten only when
  // AskYearMonth returns true.
  SplitYearAnd(edMonth->text(), year, month);
  if (AskYearMonth(year, month)) edMonth->setText(YearAndTwoDigits(year, month));
}

void TdlgGetPeriod::btWeekClick() {
  int year = 0, week = 0;
  SplitYearAnd(edWeek->text(), year, week);
  if (AskYearWeek(year, week)) edWeek->setText(YearAndTwoDigits(year, week));
}

bool GetPeriod(QString &from, QString &to) {
  // OpenPeriod compares the texts character by character, so both must be normalised first. The
  // caller's strings are changed already here and keep this form after a cancel.
  from = NormalizePeriodDate(from);
  to = NormalizePeriodDate(to);
  TdlgGetPeriod dialog;
  dialog.SetOpening(OpenPeriod(from, to, Today()));
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  from = dialog.ChosenFrom();
  to = dialog.ChosenTo();
  return true;
}
