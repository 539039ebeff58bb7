/*
 * Lets the user pick a day, a day with a time, a week or a month in one dialog whose Mode decides
 * which fields show and what is marked. The calendar's selected day is the central state: the year
 * edit, the month list and the arrows change it through SetDate, and CalendarSelectionChanged
 * copies it back to the other fields while syncing_ silences their handlers. The Ask functions set
 * a start, call Run and read the fields after OK. The last choice stays in variables of this file,
 * which SelectedDate and SelectedDateTime return.
 */
#include "common/ui/get_date.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCharFormat>
#include <QToolButton>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_arithmetic.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/lang.h"
#include "common/text/locale_formats.h"

namespace {

// Both are day counts with the time of day as a fraction. They are written only after OK, so a
// cancelled dialog leaves the previous choice in place.
double selectedDate = 0;
double selectedDateTime = 0;

constexpr int kWidth = 264;
constexpr int kExtraFieldHeight = 30;

QDate ToQDate(double value) { return DateTimeToQDateTime(value).date(); }
double FromQDate(const QDate &date) { return QDateTimeToDateTime(QDateTime(date, QTime(0, 0))); }

// The day moved to Year and Month, clamped to the month's length.
QDate ClampedDate(int year, int month, int day) {
  // 31 moved to February 2023 becomes 28; without the limit QDate would be invalid and SetDate
  // would ignore it.
  return QDate(year, month, qMin(day, DaysInYearMonth(year, month)));
}

// The Monday that begins the program's week of Date (weeks always begin on a
// Monday, also the last week of a year that runs into January).
QDate WeekMonday(const QDate &date) { return date.addDays(1 - date.dayOfWeek()); }

QToolButton *ArrowButton(QWidget *parent, const char *name, Qt::ArrowType arrow, int x) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  button->setGeometry(x, 8, 20, 22);
  return button;
}

// A page of the extra field with its label; the field goes right of the label.
QWidget *AddFieldPage(QStackedWidget *notebook, const char *name, const char *labelName,
                      const QString &caption, QLabel **label) {
  auto *page = new QWidget(notebook);
  page->setObjectName(QString::fromLatin1(name));
  *label = new QLabel(caption, page);
  (*label)->setObjectName(QString::fromLatin1(labelName));
  (*label)->setGeometry(0, 4, 70, 22);
  notebook->addWidget(page);
  return page;
}

}  // namespace

// Builds the fields for all modes and then hides or disables what the mode does not use, so the
// public pointers can be used in each mode. No date is set here: SetDate has to be called before
// the dialog is shown.
TdlgGetDate::TdlgGetDate(Mode mode, QWidget *parent) : QDialog(parent), mode_(mode) {
  setObjectName(QStringLiteral("dlgGetDate"));
  setWindowTitle(QStringLiteral("Datum"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  btMonthDown = ArrowButton(this, "btMonthDown", Qt::LeftArrow, 8);
  cbMonth = new QComboBox(this);
  cbMonth->setObjectName(QStringLiteral("cbMonth"));
  cbMonth->addItems({QStringLiteral("Januari"), QStringLiteral("Februari"), QStringLiteral("Mars"),
                     QStringLiteral("April"), QStringLiteral("Maj"), QStringLiteral("Juni"),
                     QStringLiteral("Juli"), QStringLiteral("Augusti"), QStringLiteral("September"),
                     QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("December")});
  cbMonth->setMaxVisibleItems(12);
  cbMonth->setGeometry(29, 8, 110, 22);
  btMonthUp = ArrowButton(this, "btMonthUp", Qt::RightArrow, 140);
  spDown = ArrowButton(this, "spDown", Qt::DownArrow, 172);
  eYear = new QLineEdit(this);
  eYear->setObjectName(QStringLiteral("eYear"));
  eYear->setGeometry(193, 8, 41, 22);
  spUpp = ArrowButton(this, "spUpp", Qt::UpArrow, 235);

  Calendar = new QCalendarWidget(this);
  Calendar->setObjectName(QStringLiteral("Calendar"));
  Calendar->setLocale(QLocale(QLocale::Swedish, QLocale::Sweden));
  Calendar->setFirstDayOfWeek(Qt::Monday);
  Calendar->setGridVisible(false);
  Calendar->setNavigationBarVisible(false);
  Calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  Calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
  // The same years, 1 to 9999, that eYearChange and MoveMonth let through.
  Calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
  Calendar->setGeometry(8, 36, kWidth - 16, 160);

  Notebook1 = new QStackedWidget(this);
  Notebook1->setObjectName(QStringLiteral("Notebook1"));
  Notebook1->setGeometry(8, 200, kWidth - 16, kExtraFieldHeight);
  pageTime = AddFieldPage(Notebook1, "Time", "laTime", QStringLiteral("Klockslag"), &laTime);
  edClock = new QLineEdit(pageTime);
  edClock->setObjectName(QStringLiteral("edClock"));
  edClock->setGeometry(72, 4, 100, 22);
  // Sends the edit's events through eventFilter first, which looks for the double-click.
  edClock->installEventFilter(this);
  pageWeek = AddFieldPage(Notebook1, "Week", "laWeek", QStringLiteral("Vecka"), &laWeek);
  meWeek = new QSpinBox(pageWeek);
  meWeek->setObjectName(QStringLiteral("meWeek"));
  // 53 is only the widest range; the maximum is set again for the year in question before a week
  // is put in.
  meWeek->setRange(1, 53);
  meWeek->setGeometry(72, 4, 60, 22);

  const bool extraField = mode == Mode::DateTime || mode == Mode::Week;
  Notebook1->setVisible(extraField);
  if (mode == Mode::Week) Notebook1->setCurrentWidget(pageWeek);
  // Without the extra field the buttons move up into its place: their top is 200 instead of 234,
  // and the dialog's height 233 instead of 267.
  const int buttonsTop = extraField ? 200 + kExtraFieldHeight + 4 : 200;
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setGeometry(kWidth - 8 - 75 - 6 - 75, buttonsTop, 75, 25);
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btCancel->setGeometry(kWidth - 8 - 75, buttonsTop, 75, 25);
  btCancel->setAutoDefault(false);
  setFixedSize(kWidth, buttonsTop + 25 + 8);

  // The whole month is the choice here, so no single day can be clicked; the month list, the year
  // edit and the arrows still work.
  if (mode == Mode::Month) {
    Calendar->setEnabled(false);
    Calendar->setFocusPolicy(Qt::NoFocus);
  }

  connect(btOK, &QPushButton::clicked, this, [this] { GuardUi([this] { accept(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { GuardUi([this] { reject(); }); });
  // A double-click on a day, or Enter in the calendar, chooses it at once as OK does.
  connect(Calendar, &QCalendarWidget::activated, this, [this] { GuardUi([this] { accept(); }); });
  connect(cbMonth, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { cbMonthChange(); }); });
  connect(eYear, &QLineEdit::textChanged, this, [this] { GuardUi([this] { eYearChange(); }); });
  // The year arrows only write in eYear; its textChanged signal runs eYearChange, which checks the
  // range and moves the calendar.
  connect(spDown, &QToolButton::clicked, this, [this] {
    GuardUi([this] { eYear->setText(QString::number(Calendar->selectedDate().year() - 1)); });
  });
  connect(spUpp, &QToolButton::clicked, this, [this] {
    GuardUi([this] { eYear->setText(QString::number(Calendar->selectedDate().year() + 1)); });
  });
  connect(btMonthDown, &QToolButton::clicked, this, [this] { GuardUi([this] { MoveMonth(-1); }); });
  connect(btMonthUp, &QToolButton::clicked, this, [this] { GuardUi([this] { MoveMonth(1); }); });
  connect(Calendar, &QCalendarWidget::selectionChanged, this,
          [this] { GuardUi([this] { CalendarSelectionChanged(); }); });

  cbMonth->setCurrentIndex(0);
  TranslateForm(this, QString());
}

void TdlgGetDate::SetDate(const QDate &date) {
  if (!date.isValid()) return;
  Calendar->setSelectedDate(date);
  Calendar->setCurrentPage(date.year(), date.month());
  // The calendar sends no selectionChanged when the day was already selected, so the other fields
  // are brought in line here in any case. In Week mode this also turns the page back to the
  // Monday's month: for Wednesday 1 January 2025 that is December 2024.
  CalendarSelectionChanged();
}

QDate TdlgGetDate::ChosenDate() const { return Calendar->selectedDate(); }

void TdlgGetDate::cbMonthChange() {
  if (syncing_ || cbMonth->currentIndex() < 0) return;
  const QDate current = Calendar->selectedDate();
  // The clamped day becomes the new selection: from 31 January to February and on to March 2023
  // gives 28 March, not 31.
  SetDate(ClampedDate(current.year(), cbMonth->currentIndex() + 1, current.day()));
}

void TdlgGetDate::eYearChange() {
  if (syncing_) return;
  bool ok = false;
  const int year = eYear->text().trimmed().toInt(&ok);
  // Runs at each change of the text, so an empty or unreadable year on the way leaves the date as
  // it was.
  if (!ok || year < 1 || year > 9999) return;
  const QDate current = Calendar->selectedDate();
  if (mode_ == Mode::Week) {
    // In Week mode the week number is kept rather than the day. The maximum goes first: it pulls a
    // 53 down to 52 when the new year has only 52 weeks.
    meWeek->setMaximum(WeeksInYear(year));
    SetDate(ToQDate(DateOfYearWeek(year, meWeek->value())));
  } else {
    SetDate(ClampedDate(year, current.month(), current.day()));
  }
}

void TdlgGetDate::MoveMonth(int step) {
  const int index = cbMonth->currentIndex() + step;
  const QDate current = Calendar->selectedDate();
  // Past either end of the list the year changes too, in one SetDate: from 31 December 2023 a step
  // of 1 gives index 12 and so 31 January 2024. Within the year, setting the list is enough, as
  // cbMonthChange then moves the date.
  if (index < 0 || index > 11) {
    const int year = current.year() + step;
    if (year < 1 || year > 9999) return;
    SetDate(ClampedDate(year, index < 0 ? 12 : 1, current.day()));
  } else {
    cbMonth->setCurrentIndex(index);
  }
}

void TdlgGetDate::CalendarSelectionChanged() {
  if (syncing_) return;
  // The calls below change the calendar, eYear and cbMonth, whose signals would otherwise come
  // back here or set a new date halfway through.
  syncing_ = true;
  QDate date = Calendar->selectedDate();
  if (mode_ == Mode::Week) {
    // Whichever day is clicked, the selection moves to its Monday: Thursday 4 January 2024 goes
    // back three days to the 1st.
    const QDate monday = WeekMonday(date);
    if (monday != date && monday.isValid()) {
      date = monday;
      Calendar->setSelectedDate(date);
    }
    // Before setValue, since a maximum of 52 left from another year would cut a week 53 short.
    meWeek->setMaximum(WeeksInYear(date.year()));
    meWeek->setValue(WeekOfDate(FromQDate(date)));
    MarkWeek(date);
  }
  Calendar->setCurrentPage(date.year(), date.month());
  eYear->setText(QString::number(date.year()));
  cbMonth->setCurrentIndex(date.month() - 1);
  // Has to follow setCurrentPage, because MarkWholeMonth takes the month from the page shown.
  if (mode_ == Mode::Month) MarkWholeMonth();
  syncing_ = false;
}

void TdlgGetDate::MarkWeek(const QDate &monday) { MarkDays(monday, 7); }

void TdlgGetDate::MarkWholeMonth() {
  const QDate first(Calendar->yearShown(), Calendar->monthShown(), 1);
  MarkDays(first, first.daysInMonth());
}

// Paints Count days from First as chosen, and no other day.
void TdlgGetDate::MarkDays(const QDate &first, int count) {
  // A null date clears the formats of all days, which removes the previous marking.
  Calendar->setDateTextFormat(QDate(), QTextCharFormat());
  QTextCharFormat chosen;
  // The Active group is named outright so that the colours do not depend on whether the window has
  // the focus or the calendar is disabled.
  chosen.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
  chosen.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
  for (int i = 0; i < count; ++i) Calendar->setDateTextFormat(first.addDays(i), chosen);
}

bool TdlgGetDate::eventFilter(QObject *watched, QEvent *event) {
  // A double-click in an empty clock field fills in the present time; with text in it the edit
  // keeps its usual double-click.
  if (watched == edClock && event->type() == QEvent::MouseButtonDblClick && edClock->text().isEmpty()) {
    GuardUi([this] { edClock->setText(FormatDatePicture(CurrentLocaleFormats().longTimeFormat, Now())); });
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// "8:05" gives the digits 805: minute 5, then hour 8. "14:30:15" gives 143015: second 15, minute
// 30, hour 14. "1275" wraps to 12:15. On false the three outputs are untouched.
bool ReadClockField(const QString &text, int &hour, int &minute, int &second) {
  QString digits;
  for (const QChar c : text)
    if (c >= u'0' && c <= u'9') digits += c;
  if (digits.isEmpty() || digits.size() > 6) return false;
  int rest = digits.toInt();
  second = 0;
  minute = 0;
  // Counts characters rather than looking at the number, because toInt drops leading zeros:
  // "080530" is 80530 but still has seconds.
  if (digits.size() >= 5) {
    second = rest % 100 % 60;
    rest /= 100;
  }
  if (digits.size() >= 3) {
    minute = rest % 100 % 60;
    rest /= 100;
  }
  hour = rest % 24;
  return true;
}

namespace {

// Shows the dialog; on OK SelectedDate takes the calendar's day.
bool Run(TdlgGetDate &dialog) {
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  selectedDate = FromQDate(dialog.ChosenDate());
  return true;
}

// 0 stands for no date given, as in the Ask functions.
QDate StartOrToday(double value) { return value != 0 ? ToQDate(value) : ToQDate(Today()); }

}  // namespace

bool AskDate(const QString &DateText) {
  double start = 0;
  // Either check failing gives 0, and so today, whatever a failed read may have left in start.
  if (!IsValidDateText(DateText) || !TryReadLocaleDate(DateText, start)) start = 0;
  return AskDateValue(start);
}

bool AskDateValue(double Date) {
  TdlgGetDate dialog(TdlgGetDate::Mode::Date);
  dialog.SetDate(StartOrToday(Date));
  return Run(dialog);
}

int AskDateTime(const QString &Text) {
  const qsizetype blank = Text.indexOf(QLatin1Char(' '));
  const QString dateText = blank < 0 ? Text : Text.left(blank);
  const QString timeText = blank < 0 ? QString() : Text.mid(blank + 1);
  double start = 0;
  // Tries the locale's form first, then ISO, then month/day/year; a result of 0 counts as not read
  // and in the end starts the dialog at today.
  if (!dateText.isEmpty() && !TryReadLocaleDateTime(dateText, start)) {
    start = StrToDateTimeIso(dateText);
    if (start == 0) start = ParseDateByPicture(QStringLiteral("MM/DD/YYYY"), dateText);
  }
  TdlgGetDate dialog(TdlgGetDate::Mode::DateTime);
  dialog.SetDate(StartOrToday(DateOfDateTime(start)));
  dialog.edClock->setText(timeText);
  if (!Run(dialog)) return 0;
  int hour = 0, minute = 0, second = 0;
  // The day is already stored by Run, while selectedDateTime keeps its earlier value.
  if (!ReadClockField(dialog.edClock->text(), hour, minute, second)) return 1;
  // The time is added as a part of a day: 18:00 is 64800 seconds, and 64800 / 86400.0 is 0.75.
  selectedDateTime = selectedDate + (hour * 3600 + minute * 60 + second) / 86400.0;
  return 2;
}

bool AskYearWeek(int &Year, int &Week) {
  TdlgGetDate dialog(TdlgGetDate::Mode::Week);
  const int year = qBound(1, Year, 9999);
  // Set in this order so that the spin box itself brings Week into 1 to the year's last week; the
  // start date is then computed from the value it kept.
  dialog.meWeek->setMaximum(WeeksInYear(year));
  dialog.meWeek->setValue(Week);
  dialog.SetDate(ToQDate(DateOfYearWeek(year, dialog.meWeek->value())));
  if (!Run(dialog)) return false;
  Year = dialog.ChosenDate().year();
  // Read from the spin box itself, since changing the number there does not move the calendar.
  Week = dialog.meWeek->value();
  return true;
}

bool AskYearMonth(int &Year, int &Month) {
  TdlgGetDate dialog(TdlgGetDate::Mode::Month);
  // Values outside the range are brought in, so month 0 starts at January. On Cancel both
  // references keep what the caller passed.
  dialog.SetDate(QDate(qBound(1, Year, 9999), qBound(1, Month, 12), 1));
  if (!Run(dialog)) return false;
  Year = dialog.ChosenDate().year();
  Month = dialog.ChosenDate().month();
  return true;
}

double SelectedDate() { return selectedDate; }
double SelectedDateTime() { return selectedDateTime; }
