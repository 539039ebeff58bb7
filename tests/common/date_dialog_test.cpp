/*
 * Drives the date dialog through its Ask functions and checks their results and the value they
 * leave behind. A test first queues a handler with answerDialog and then calls an Ask function;
 * the handler works on the form's widgets and returns the dialog result that the Ask function acts
 * on. The choice is read back through SelectedDate and SelectedDateTime, which keep their values
 * between calls, so queueing, asking and reading must stay in that order. Tests that rely on
 * today's date set it with ScopedClock.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "common/ui/get_date.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Parts that cannot be encoded fail the running test.
double Value(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(y, m, d, hh, nn, ss, 0, value));
  return value;
}

// An unchecked downcast: it holds only while the dialogs answered in these tests are TdlgGetDate
// objects.
TdlgGetDate *Form(QDialog *dialog) { return static_cast<TdlgGetDate *>(dialog); }

// Answers the next dialog: shows it, lets Act work on it, then clicks OK.
std::function<int(QDialog *)> ThenOk(std::function<void(TdlgGetDate *)> act) {
  // act is copied into the handler, which runs after ThenOk has returned. Whatever act itself
  // holds by reference must live until the Ask function has run.
  return [act](QDialog *dialog) {
    dialog->show();
    act(Form(dialog));
    Form(dialog)->btOK->click();
    return dialog->result();
  };
}

}  // namespace

TEST(datedialog, ClockFieldTable) {
  ScopedClock clock(Value(2016, 3, 5, 10, 0, 0));
  UiRecorder ui;
  struct Case { const char *field; int result; int hh, nn, ss; };
  // Result 2 means date and time, 1 the date alone because the field held no usable time. Bare
  // digits are split into hours, minutes and seconds, so 730 is 7:30. In 2575 each part wraps by
  // itself: 25 mod 24 is 1 and 75 mod 60 is 15, with no carry into the hour.
  const Case cases[] = {
      {"7", 2, 7, 0, 0},        {"730", 2, 7, 30, 0},     {"23.59", 2, 23, 59, 0},
      {"2575", 2, 1, 15, 0},    {"083015", 2, 8, 30, 15}, {"08:30:15", 2, 8, 30, 15},
      {"kl 9", 2, 9, 0, 0},     {"x", 1, 0, 0, 0},        {"", 1, 0, 0, 0},
      {"1234567", 1, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // A date-only answer must leave the date-time of the round before. For "x" that is still the
    // 09:00 of "kl 9", although SelectedDate is set in every round.
    const double before = SelectedDateTime();
    ui.answerDialog(ThenOk([&c](TdlgGetDate *form) { form->edClock->setText(QString::fromUtf8(c.field)); }));
    EXPECT_EQ(AskDateTime(QStringLiteral("2016-03-05")), c.result) << c.field;
    EXPECT_EQ(SelectedDate(), Value(2016, 3, 5)) << c.field;
    if (c.result == 2)
      EXPECT_EQ(SelectedDateTime(), Value(2016, 3, 5, c.hh, c.nn, c.ss)) << c.field;
    else
      EXPECT_EQ(SelectedDateTime(), before) << c.field;
  }
}

TEST(datedialog, DateTimeFormStartsFromItsText) {
  ScopedClock clock(Value(2016, 3, 5, 10, 0, 0));
  UiRecorder ui;
  struct Case { const char *text; QDate start; const char *clock; };
  // Date and time are read separately: "igår 10:00" has no readable date, so the calendar starts
  // at the clock's day while the field still gets 10:00. "12/24/2015" is accepted although it is
  // not the Swedish short date.
  const Case cases[] = {
      {"2017-06-30 14:05", QDate(2017, 6, 30), "14:05"},
      {"12/24/2015", QDate(2015, 12, 24), ""},
      {"igår 10:00", QDate(2016, 3, 5), "10:00"},
      {"", QDate(2016, 3, 5), ""},
  };
  for (const Case &c : cases) {
    // The handler holds c by reference, which is sound because AskDateTime runs it within the same
    // round of the loop.
    ui.answerDialog([&c](QDialog *dialog) {
      dialog->show();
      EXPECT_EQ(Form(dialog)->Calendar->selectedDate(), c.start) << c.text;
      EXPECT_EQ(Form(dialog)->edClock->text(), QString::fromUtf8(c.clock)) << c.text;
      EXPECT_TRUE(Form(dialog)->Notebook1->isVisible());
      EXPECT_EQ(Form(dialog)->Notebook1->currentWidget(), Form(dialog)->pageTime);
      if (QString::fromUtf8(c.text).startsWith(QLatin1String("2017"))) SaveTestShot(dialog);
      // Any button is left alone here; returning Rejected is enough for AskDateTime to answer 0.
      return int(QDialog::Rejected);
    });
    EXPECT_EQ(AskDateTime(QString::fromUtf8(c.text)), 0) << c.text;
  }

  // A double-click on an empty clock field fills in the long time, which OK reads.
  ui.answerDialog(ThenOk([](TdlgGetDate *form) {
    form->edClock->clear();
    QTest::mouseDClick(form->edClock, Qt::LeftButton);
    EXPECT_EQ(form->edClock->text(), QStringLiteral("10:00:00"));
  }));
  // Result 2, not 1: the time filled in by the double-click counts like a typed one.
  EXPECT_EQ(AskDateTime(QString()), 2);
  EXPECT_EQ(SelectedDateTime(), Value(2016, 3, 5, 10, 0, 0));
}

TEST(datedialog, DateFormControls) {
  ScopedClock clock(Value(2016, 3, 5, 10, 0, 0));
  UiRecorder ui;
  // Only a short date of the locale is a start date.
  struct Case { const char *text; QDate start; };
  // Stricter than the date-time form: "2016-1-31" lacks a leading zero, so it falls back to the
  // clock's 5 March instead of being read.
  const Case starts[] = {{"2016-01-31", QDate(2016, 1, 31)}, {"2016-1-31", QDate(2016, 3, 5)},
                         {"31/01/2016", QDate(2016, 3, 5)},  {"abc", QDate(2016, 3, 5)},
                         {"", QDate(2016, 3, 5)}};
  for (const Case &c : starts) {
    ui.answerDialog(ThenOk([](TdlgGetDate *) {}));
    EXPECT_TRUE(AskDate(QString::fromUtf8(c.text)));
    EXPECT_EQ(SelectedDate(), Value(c.start.year(), c.start.month(), c.start.day())) << c.text;
  }

  // Only queued here; AskDateValue with 2016-01-31 runs it further down, which is why the form
  // opens on January 2016.
  ui.answerDialog(ThenOk([](TdlgGetDate *form) {
    EXPECT_FALSE(form->Notebook1->isVisible());
    EXPECT_TRUE(form->btOK->isDefault());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Datum"));
    EXPECT_EQ(form->cbMonth->currentText(), QStringLiteral("Januari"));
    EXPECT_EQ(form->eYear->text(), QStringLiteral("2016"));
    SaveTestShot(form);
    // A chosen month or year keeps the day where it exists.
    form->cbMonth->setCurrentIndex(1);
    // Index 1 is February, as the list counts from 0. The 31st is cut to the 29th in 2016, and to
    // the 28th once the year becomes 2017.
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2016, 2, 29));
    form->eYear->setText(QStringLiteral("2017"));
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2017, 2, 28));
    // Text that is no year, or a year the calendar cannot show, is ignored.
    for (const char *ignored : {"abc", "0", "10000", "-5"}) {
      form->eYear->setText(QString::fromLatin1(ignored));
      EXPECT_EQ(form->Calendar->selectedDate(), QDate(2017, 2, 28)) << ignored;
    }
    form->spUpp->click();
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2018, 2, 28));
    form->spDown->click();
    form->spDown->click();
    // The day comes from the current selection, not from the one the form opened with: having been
    // cut to 28 in 2017, it does not return to 29 in the leap year.
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2016, 2, 28));
    // The month buttons cross the year.
    form->btMonthDown->click();
    form->btMonthDown->click();
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2015, 12, 28));
    EXPECT_EQ(form->eYear->text(), QStringLiteral("2015"));
    EXPECT_EQ(form->cbMonth->currentText(), QStringLiteral("December"));
    form->btMonthUp->click();
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2016, 1, 28));
  }));
  EXPECT_TRUE(AskDateValue(Value(2016, 1, 31)));
  // The result is where the month buttons ended, not the date passed in.
  EXPECT_EQ(SelectedDate(), Value(2016, 1, 28));

  // Enter on the calendar (as a double-click) closes with OK.
  ui.answerDialog([](QDialog *dialog) {
    dialog->show();
    Form(dialog)->Calendar->setSelectedDate(QDate(2016, 3, 9));
    // The key goes to the table view inside QCalendarWidget, the child that shows the days, not to
    // the calendar widget itself.
    QTest::keyClick(Form(dialog)->Calendar->findChild<QTableView *>(), Qt::Key_Return);
    // Nothing has clicked OK, so a hidden dialog shows that the key alone closed it.
    EXPECT_FALSE(dialog->isVisible());
    return dialog->result();
  });
  EXPECT_TRUE(AskDateValue(0));
  EXPECT_EQ(SelectedDate(), Value(2016, 3, 9));
}

TEST(datedialog, CancelLeavesSelectedDate) {
  UiRecorder ui;
  // SelectedDate outlives each dialog, so a confirmed date first gives it a known value. The
  // ASSERTs stop the test if that fails, as the later comparisons would mean nothing.
  ui.answerDialog(ThenOk([](TdlgGetDate *) {}));
  ASSERT_TRUE(AskDate(QStringLiteral("2014-05-06")));
  ASSERT_EQ(SelectedDate(), Value(2014, 5, 6));
  const auto cancel = [](QDialog *dialog) {
    dialog->show();
    // Moves the calendar before cancelling, so that there is a change to throw away.
    Form(dialog)->Calendar->setSelectedDate(QDate(2020, 1, 1));
    Form(dialog)->btCancel->click();
    return dialog->result();
  };
  ui.answerDialog(cancel);
  EXPECT_FALSE(AskDate(QStringLiteral("2015-05-06")));
  ui.answerDialog(cancel);
  EXPECT_EQ(AskDateTime(QStringLiteral("2015-05-06 12:00")), 0);
  // Both variables are start values and results at once; a cancelled form must not write to them.
  int year = 2016, week = 3;
  ui.answerDialog(cancel);
  EXPECT_FALSE(AskYearWeek(year, week));
  EXPECT_EQ(year, 2016);
  EXPECT_EQ(week, 3);
  EXPECT_EQ(SelectedDate(), Value(2014, 5, 6));
}

TEST(datedialog, WeekForm) {
  UiRecorder ui;
  int year = 2016, week = 10;
  ui.answerDialog(ThenOk([](TdlgGetDate *form) {
    EXPECT_EQ(form->Notebook1->currentWidget(), form->pageWeek);
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2016, 3, 7));  // Monday of week 10
    EXPECT_EQ(form->meWeek->value(), 10);
    // Friday 2016-01-01 lies in the last week of 2015.
    form->Calendar->setSelectedDate(QDate(2016, 1, 1));
    // Choosing any day moves the selection to the Monday of its week. The first Monday of 2016 is
    // 4 January, so the Friday before it belongs to the week that starts on 28 December 2015.
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2015, 12, 28));
    EXPECT_EQ(form->meWeek->value(), 52);
    EXPECT_EQ(form->meWeek->maximum(), 52);
    EXPECT_EQ(form->eYear->text(), QStringLiteral("2015"));
    EXPECT_EQ(form->cbMonth->currentText(), QStringLiteral("December"));
    // All seven days of the chosen week are marked, across the turn of the year, and the Monday
    // after them is not.
    for (int i = 0; i < 7; ++i)
      EXPECT_TRUE(form->Calendar->dateTextFormat(QDate(2015, 12, 28).addDays(i)).background().style() != Qt::NoBrush) << i;
    EXPECT_EQ(form->Calendar->dateTextFormat(QDate(2016, 1, 4)).background().style(), Qt::NoBrush);
    SaveTestShot(form);
  }));
  EXPECT_TRUE(AskYearWeek(year, week));
  EXPECT_EQ(year, 2015);
  EXPECT_EQ(week, 52);

  // A typed year moves to that year's week of the field; 2018 has 53 weeks.
  year = 2016, week = 52;
  ui.answerDialog(ThenOk([](TdlgGetDate *form) {
    form->meWeek->setValue(53);  // 2016 has 52 weeks
    EXPECT_EQ(form->meWeek->value(), 52);
    form->eYear->setText(QStringLiteral("2018"));
    EXPECT_EQ(form->meWeek->maximum(), 53);
    // The field held week 52. 2018 begins on a Monday, and 51 weeks after 1 January is 24
    // December.
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2018, 12, 24));
    form->meWeek->setValue(53);  // typing in the week field does not move the calendar
    EXPECT_EQ(form->Calendar->selectedDate(), QDate(2018, 12, 24));
  }));
  EXPECT_TRUE(AskYearWeek(year, week));
  EXPECT_EQ(year, 2018);
  // The answer comes from the week field: the calendar still stood on week 52 when OK was clicked.
  EXPECT_EQ(week, 53);
}

TEST(datedialog, MonthForm) {
  UiRecorder ui;
  int year = 2020, month = 1;
  ui.answerDialog(ThenOk([](TdlgGetDate *form) {
    // Only year and month are asked for, so the days are shown but cannot be chosen.
    EXPECT_FALSE(form->Calendar->isEnabled());
    EXPECT_FALSE(form->Notebook1->isVisible());
    EXPECT_EQ(form->cbMonth->currentText(), QStringLiteral("Januari"));
    form->btMonthDown->click();
    EXPECT_EQ(form->eYear->text(), QStringLiteral("2019"));
    // The whole shown month is marked as chosen.
    EXPECT_NE(form->Calendar->dateTextFormat(QDate(2019, 12, 1)).background().style(), Qt::NoBrush);
    EXPECT_NE(form->Calendar->dateTextFormat(QDate(2019, 12, 31)).background().style(), Qt::NoBrush);
    SaveTestShot(form);
  }));
  EXPECT_TRUE(AskYearMonth(year, month));
  EXPECT_EQ(year, 2019);
  // One step back from January 2020 must change both results, the year as well as the month.
  EXPECT_EQ(month, 12);
}
