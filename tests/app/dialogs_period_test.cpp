/*
 * Tests the period picker from its rules up to the dialog. OpenPeriod turns two stored dates into
 * a page and the texts of its fields, ReadPeriod turns a page's field back into two dates, and
 * GetPeriod lets the user change a period in TdlgGetPeriod. Years and months are stored with their
 * last day as end, but a week ends on the Monday after it. Each test installs the Swedish formats
 * first, and the dialog test also fixes the clock, because an empty period opens on the current
 * year.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "app/dialogs/period.h"
#include "app/dialogs/period_dialog.h"
#include "common/text/date_arithmetic.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "common/ui/get_date.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Dates are doubles counting days from day 0, 1899-12-30, with the time of day as fraction.
double Day(const char *iso) { return StrToDateTimeIso(QString::fromLatin1(iso)); }

const char *PageName(PeriodPage page) {
  // Indexed by the enum's value, so the names must follow the order of PeriodPage. The dialog's
  // tabs are numbered the same way.
  static const char *names[] = {"Intervall", "År", "Månad", "Vecka", "Dag"};
  return names[int(page)];
}

// Clicks OK and returns the result the dialog ended with (0 while open).
int ClickOK(QDialog *dialog) {
  static_cast<TdlgGetPeriod *>(dialog)->btOK->click();
  return dialog->result();
}

}  // namespace

TEST(dialogs, periodOpensOnTheFittingPage) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // Among the rows below only the empty period takes its expected field from this day.
  const double today = Day("2024-05-15");
  struct Case {
    const char *from;
    const char *to;
    PeriodPage page;
    const char *field;  // the page's field text
  };
  // A page other than Interval is chosen only when the dates span exactly one of its units.
  // 2024-01-08 to 2024-01-15 runs from Monday to Monday and is week 2; ending on Sunday the 14th
  // makes it an interval, and so does starting on a Tuesday. February 2024 has to reach the 29th,
  // while 2023 stops at the 28th. Two whole years, or a missing end, are intervals too.
  const Case cases[] = {
      {"", "", PeriodPage::Year, "2024"},
      {"2023-01-01", "2023-12-31", PeriodPage::Year, "2023"},
      {"2023-01-01", "2024-12-31", PeriodPage::Interval, nullptr},
      {"2024-02-01", "2024-02-29", PeriodPage::Month, "2024-02"},
      {"2023-02-01", "2023-02-28", PeriodPage::Month, "2023-02"},
      {"2024-02-01", "2024-02-28", PeriodPage::Interval, nullptr},
      {"2024-01-08", "2024-01-15", PeriodPage::Week, "2024-02"},
      {"2024-01-09", "2024-01-16", PeriodPage::Interval, nullptr},
      {"2024-01-08", "2024-01-14", PeriodPage::Interval, nullptr},
      {"2023-01-02", "2023-01-09", PeriodPage::Week, "2023-01"},
      {"2023-01-01", "2023-01-08", PeriodPage::Interval, nullptr},  // a Sunday of 2022's last week
      {"2022-12-26", "2023-01-02", PeriodPage::Week, "2022-52"},
      {"2024-03-07", "2024-03-07", PeriodPage::Day, "2024-03-07"},
      {"2024-03-07", "", PeriodPage::Interval, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.from) + " - " + c.to);
    const PeriodOpening opening =
        OpenPeriod(QString::fromLatin1(c.from), QString::fromLatin1(c.to), today);
    EXPECT_EQ(PageName(opening.page), std::string(PageName(c.page)));
    const PeriodFields &f = opening.fields;
    // The two dates are kept as given whichever page is chosen.
    EXPECT_EQ(f.from, QString::fromLatin1(c.from));
    EXPECT_EQ(f.to, QString::fromLatin1(c.to));
    // Ordered as PeriodPage so that the page's number finds its field. Interval has two fields and
    // no single one, hence the empty first slot.
    const QString fields[] = {QString(), f.year, f.month, f.week, f.day};
    if (c.field) EXPECT_EQ(fields[int(c.page)], QString::fromLatin1(c.field));
  }

  // The pages not chosen show today; 2023-01-01 lies in 2022's last week.
  const PeriodOpening newYear = OpenPeriod(QString(), QString(), Day("2023-01-01"));
  EXPECT_EQ(newYear.fields.year, QStringLiteral("2023"));
  EXPECT_EQ(newYear.fields.month, QStringLiteral("2023-01"));
  EXPECT_EQ(newYear.fields.week, QStringLiteral("2022-52"));
  EXPECT_EQ(newYear.fields.day, QStringLiteral("2023-01-01"));
  // A week taken from today is written without a leading zero, unlike the "2024-02" of a given
  // week.
  EXPECT_EQ(OpenPeriod(QString(), QString(), Day("2024-01-08")).fields.week, QStringLiteral("2024-2"));

  // Given dates are normalised; a text that is no date becomes day 0.
  EXPECT_EQ(NormalizePeriodDate(QStringLiteral("2024/03/07")), QStringLiteral("2024-03-07"));
  EXPECT_EQ(NormalizePeriodDate(QStringLiteral("x")), QStringLiteral("1899-12-30"));
  // Well formed, but February has no 30th, so it too counts as no date.
  EXPECT_EQ(NormalizePeriodDate(QStringLiteral("2024-02-30")), QStringLiteral("1899-12-30"));
  // Empty stays empty and does not become day 0, so a missing date can still be told from an
  // unreadable one.
  EXPECT_EQ(NormalizePeriodDate(QString()), QString());
}

TEST(dialogs, periodFieldsGiveTheDates) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  struct Case {
    PeriodPage page;
    const char *field;
    const char *from;  // nullptr: the field cannot be read
    const char *to;
  };
  // Months and weeks are read with or without the leading zero: "2023-2" gives the same month as
  // "2023-02" would. A number outside the year, such as month 13, week 0 or week 60, makes the
  // field unreadable, and so does the year 0.
  const Case cases[] = {
      {PeriodPage::Year, "2024", "2024-01-01", "2024-12-31"},
      {PeriodPage::Year, "abc", nullptr, nullptr},
      {PeriodPage::Year, "0", nullptr, nullptr},
      {PeriodPage::Month, "2024-02", "2024-02-01", "2024-02-29"},
      {PeriodPage::Month, "2023-2", "2023-02-01", "2023-02-28"},
      {PeriodPage::Month, "2024-13", nullptr, nullptr},
      {PeriodPage::Month, "2024", nullptr, nullptr},
      {PeriodPage::Week, "2024-02", "2024-01-08", "2024-01-15"},
      {PeriodPage::Week, "2023-1", "2023-01-02", "2023-01-09"},
      {PeriodPage::Week, "2024-60", nullptr, nullptr},
      {PeriodPage::Week, "2024-0", nullptr, nullptr},
      {PeriodPage::Week, "x", nullptr, nullptr},
      {PeriodPage::Week, "9999-52", nullptr, nullptr},  // its end lies past the year 9999
      {PeriodPage::Day, "2024-03-07", "2024-03-07", "2024-03-07"},
      {PeriodPage::Day, "2024-02-30", nullptr, nullptr},
      {PeriodPage::Day, "igår", nullptr, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(PageName(c.page)) + " " + c.field);
    PeriodFields fields;
    const QString text = QString::fromLatin1(c.field);
    // All four fields get the same text, so c.page alone decides how it is read.
    fields.year = fields.month = fields.week = fields.day = text;
    // Marker texts: a failed read must return false and leave both dates untouched.
    QString from = QStringLiteral("kvar"), to = QStringLiteral("kvar");
    EXPECT_EQ(ReadPeriod(c.page, fields, from, to), c.from != nullptr);
    EXPECT_EQ(from, c.from ? QString::fromLatin1(c.from) : QStringLiteral("kvar"));
    EXPECT_EQ(to, c.to ? QString::fromLatin1(c.to) : QStringLiteral("kvar"));
  }
  PeriodFields typed;
  typed.from = QStringLiteral("2024-01-01");
  typed.to = QStringLiteral("vad som helst");
  QString from, to;
  // The interval page hands its two texts on without checking that they are dates.
  EXPECT_TRUE(ReadPeriod(PeriodPage::Interval, typed, from, to));
  EXPECT_EQ(to, QStringLiteral("vad som helst"));

  // Every week and month read back opens on its own page with the same text.
  for (int year : {2020, 2023, 2024, 2026}) {
    // 2020 and 2026 have 53 weeks, 2023 and 2024 have 52, so both lengths of year are covered,
    // including weeks that reach into the next year.
    for (int week = 1; week <= WeeksInYear(year); ++week) {
      PeriodFields fields;
      // Padded to two digits because OpenPeriod writes a given week that way; "2024-5" would come
      // back as "2024-05" and fail the comparison.
      fields.week = QStringLiteral("%1-%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
      // Stops the test on failure, since from and to would otherwise still hold the previous
      // week's dates.
      ASSERT_TRUE(ReadPeriod(PeriodPage::Week, fields, from, to)) << fields.week.toStdString();
      // This day lies outside the years tried here, so a field filled from today cannot pass for
      // the one read back.
      const PeriodOpening back = OpenPeriod(from, to, Day("2000-06-01"));
      EXPECT_EQ(int(back.page), int(PeriodPage::Week)) << fields.week.toStdString();
      EXPECT_EQ(back.fields.week, fields.week);
    }
    for (int month = 1; month <= 12; ++month) {
      PeriodFields fields;
      fields.month = QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
      ASSERT_TRUE(ReadPeriod(PeriodPage::Month, fields, from, to));
      const PeriodOpening back = OpenPeriod(from, to, Day("2000-06-01"));
      EXPECT_EQ(int(back.page), int(PeriodPage::Month)) << fields.month.toStdString();
      EXPECT_EQ(back.fields.month, fields.month);
    }
  }
}

TEST(dialogs, periodDialogShowsAndReturnsThePeriod) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // Half a day is added to make it noon, so the clock has a time part that must not disturb the
  // dates.
  ScopedClock clock(Day("2024-05-15") + 0.5);
  {
    // An empty period: "År" with the clock's year.
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      auto *form = static_cast<TdlgGetPeriod *>(dialog);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Period"));
      EXPECT_EQ(form->pcPeriodType->tabText(form->pcPeriodType->currentIndex()), QStringLiteral("År"));
      EXPECT_EQ(form->edYear->text(), QStringLiteral("2024"));
      return ClickOK(dialog);
    });
    QString from, to;
    EXPECT_TRUE(GetPeriod(from, to));
    EXPECT_EQ(from, QStringLiteral("2024-01-01"));
    EXPECT_EQ(to, QStringLiteral("2024-12-31"));
  }
  {
    // The week's calendar button: the year-and-week dialog's choice comes
    // back with two digits; the period is that week.
    UiRecorder ui;
    // The recorder is captured so that the handler can queue an answer for the second dialog while
    // the first is still open.
    ui.answerDialog([&ui](QDialog *dialog) {
      auto *form = static_cast<TdlgGetPeriod *>(dialog);
      EXPECT_EQ(form->pcPeriodType->currentIndex(), int(PeriodPage::Week));
      EXPECT_EQ(form->edWeek->text(), QStringLiteral("2024-02"));
      // Must be queued before btWeek is clicked: the calendar dialog opens and ends inside that
      // click.
      ui.answerDialog([](QDialog *calendar) {
        auto *weekDialog = static_cast<TdlgGetDate *>(calendar);
        EXPECT_EQ(weekDialog->meWeek->value(), 2);
        weekDialog->meWeek->setValue(5);
        return int(QDialog::Accepted);
      });
      form->btWeek->click();
      EXPECT_EQ(form->edWeek->text(), QStringLiteral("2024-05"));
      SaveTestShot(form);
      return ClickOK(dialog);
    });
    QString from = QStringLiteral("2024-01-08"), to = QStringLiteral("2024-01-15");
    EXPECT_TRUE(GetPeriod(from, to));
    // Week 5 of 2024 starts on Monday 29 January and is stored with the following Monday, 5
    // February, as its end.
    EXPECT_EQ(from, QStringLiteral("2024-01-29"));
    EXPECT_EQ(to, QStringLiteral("2024-02-05"));
  }
  {
    // An unreadable month: "Felaktigt datum" and the dialog stays open
    // until the month is mended.
    UiRecorder ui;
    // Answers the message box that the unreadable month brings up inside the first ClickOK.
    ui.answerBox(IDOK);
    ui.answerDialog([&ui](QDialog *dialog) {
      auto *form = static_cast<TdlgGetPeriod *>(dialog);
      EXPECT_EQ(form->pcPeriodType->currentIndex(), int(PeriodPage::Month));
      form->edMonth->setText(QStringLiteral("2024-13"));
      EXPECT_EQ(ClickOK(dialog), 0);
      EXPECT_EQ(ui.boxes().size(), 1u);
      // A failed EXPECT_EQ does not end the test, so the index needs a guard of its own.
      if (!ui.boxes().empty()) EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktigt datum"));
      form->edMonth->setText(QStringLiteral("2024-12"));
      return ClickOK(dialog);
    });
    QString from = QStringLiteral("2024-02-01"), to = QStringLiteral("2024-02-29");
    EXPECT_TRUE(GetPeriod(from, to));
    EXPECT_EQ(from, QStringLiteral("2024-12-01"));
    EXPECT_EQ(to, QStringLiteral("2024-12-31"));
  }
  {
    // Equal dates open on "Dag" and come back twice; the year's arrows step.
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      auto *form = static_cast<TdlgGetPeriod *>(dialog);
      EXPECT_EQ(form->pcPeriodType->currentIndex(), int(PeriodPage::Day));
      EXPECT_EQ(form->edDay->text(), QStringLiteral("2024-03-07"));
      // The arrows are clicked while "Dag" is the open page; the year field follows them all the
      // same.
      form->udYear->btUp->click();
      EXPECT_EQ(form->edYear->text(), QStringLiteral("2025"));
      form->edYear->setText(QStringLiteral("abc"));
      // From a text that is no number the down arrow lands on 0, not on a negative year.
      form->udYear->btDown->click();
      EXPECT_EQ(form->edYear->text(), QStringLiteral("0"));
      // The year field now holds 0, which could not be read as a year, yet OK succeeds because
      // only the open page is read.
      return ClickOK(dialog);
    });
    QString from = QStringLiteral("2024-03-07"), to = from;
    EXPECT_TRUE(GetPeriod(from, to));
    EXPECT_EQ(from, QStringLiteral("2024-03-07"));
    EXPECT_EQ(to, QStringLiteral("2024-03-07"));
  }
  // Cancel leaves the period, normalised.
  UiRecorder ui;
  ui.answerDialog(QDialog::Rejected);
  QString from = QStringLiteral("2024/03/07"), to = QStringLiteral("ingen dag");
  EXPECT_FALSE(GetPeriod(from, to));
  EXPECT_EQ(from, QStringLiteral("2024-03-07"));
  // The text that was no date has become day 0, so even after a cancel the caller does not get its
  // own text back.
  EXPECT_EQ(to, QStringLiteral("1899-12-30"));
}
