/*
 * Exercises a date box in three layers: the pure step function that maps text, selection and event
 * to a new state, the check made when the box is left, and the filter that feeds real key and
 * focus events of a QLineEdit into that behaviour. The step tables go through RunSteps at one
 * fixed moment, so results that depend on today are stable. Each test first sets the Swedish
 * formats, which the year-month-day texts need, and they last for its scope.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "records/identity/date_edit.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Seconds and milliseconds are 0. A moment that can't be encoded is reported as a failure but does
// not stop the test.
double Moment(int y, int m, int d, int hh, int nn) {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(y, m, d, hh, nn, 0, 0, value));
  return value;
}

// 2018-06-12 10:15, the moment every case runs at.
double June12() { return Moment(2018, 6, 12, 10, 15); }

// One row is a state, an event and the state expected after it. A selection length of 0 is a bare
// caret. In "2018-06-12 10:15" the parts start at 2 (the last two digits of the year), 5, 8 and
// 11, the time being 5 long.
struct StepCase {
  const char *text;
  int selStart;
  int selLength;
  DateEditEvent event;
  const char *expected;
  int expectedStart;
  int expectedLength;
};

// Each row starts from its own state, so rows don't depend on each other, and a failing row
// doesn't hide the next ones.
void RunSteps(const std::vector<StepCase> &cases) {
  for (const StepCase &c : cases) {
    const DateEditState before{QString::fromUtf8(c.text), c.selStart, c.selLength};
    const DateEditState after = DateEditStep(before, c.event, June12());
    const DateEditState expected{QString::fromUtf8(c.expected), c.expectedStart, c.expectedLength};
    EXPECT_EQ(after.text, expected.text) << c.text << " event " << int(c.event) << " at " << c.selStart;
    EXPECT_EQ(after.selStart, expected.selStart) << c.text << " event " << int(c.event);
    EXPECT_EQ(after.selLength, expected.selLength) << c.text << " event " << int(c.event);
  }
}

}  // namespace

TEST(dateedit, ArrowsStepThePartUnderTheCaret) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  using E = DateEditEvent;
  // A bare caret picks the part it stands in, and that part is selected afterwards: caret 9 steps
  // the day and gives 8, 2. Month and year steps cut the day to the month's length, so 2018-01-31
  // becomes 2018-02-28. A time steps by a whole hour, keeps its minutes and carries into the date:
  // 23:30 on New Year's Eve becomes 00:30 on 2019-01-01.
  RunSteps({
      {"2018-01-31", 5, 2, E::Up, "2018-02-28", 5, 2},
      {"2018-03-01", 8, 2, E::Down, "2018-02-28", 8, 2},
      {"2018-12-31 23:30", 11, 5, E::Up, "2019-01-01 00:30", 11, 5},
      {"2018-01-01 00:10", 12, 0, E::Down, "2017-12-31 23:10", 11, 5},
      {"2018-01-31", 9, 0, E::Up, "2018-02-01", 8, 2},
      {"2018-12-15", 6, 0, E::Up, "2019-01-15", 5, 2},
      {"2018-01-15", 5, 2, E::Down, "2017-12-15", 5, 2},
      {"2020-02-29", 0, 0, E::Up, "2021-02-28", 2, 2},
      {"2016-02-29", 3, 0, E::Down, "2015-02-28", 2, 2},
      // Nothing changes without a valid date part, nor beyond the year 9999.
      {"9999-12-31", 2, 2, E::Up, "9999-12-31", 2, 2},
      {"0001-01-01", 8, 2, E::Down, "0001-01-01", 8, 2},
      {"2018-02-30", 8, 2, E::Up, "2018-02-30", 8, 2},
      {"12/06/2018", 0, 0, E::Up, "12/06/2018", 0, 0},
      {"", 0, 0, E::Down, "", 0, 0},
      // An hour that is no number is left alone.
      {"2018-06-12 x", 11, 1, E::Up, "2018-06-12 x", 11, 1},
  });
}

TEST(dateedit, LeftAndRightMoveBetweenTheParts) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  using E = DateEditEvent;
  // Left runs time, day, month, year and then wraps to the last part there is: the time, or the
  // day if there is none. Right runs the other way. A caret at 0 counts as the year, so Right from
  // there selects the month.
  RunSteps({
      {"2018-06-12 10:15", 12, 0, E::Left, "2018-06-12 10:15", 8, 2},
      {"2018-06-12 10:15", 8, 2, E::Left, "2018-06-12 10:15", 5, 2},
      {"2018-06-12 10:15", 5, 2, E::Left, "2018-06-12 10:15", 2, 2},
      {"2018-06-12 10:15", 2, 2, E::Left, "2018-06-12 10:15", 11, 5},
      {"2018-06-12", 2, 2, E::Left, "2018-06-12", 8, 2},
      {"2018-06-12 10:15", 11, 5, E::Right, "2018-06-12 10:15", 2, 2},
      {"2018-06-12 10:15", 9, 0, E::Right, "2018-06-12 10:15", 11, 5},
      {"2018-06-12", 9, 0, E::Right, "2018-06-12", 2, 2},
      {"2018-06-12", 6, 0, E::Right, "2018-06-12", 8, 2},
      {"2018-06-12", 0, 0, E::Right, "2018-06-12", 5, 2},
      {"not a date", 3, 0, E::Right, "not a date", 3, 0},
  });
}

TEST(dateedit, SpaceFillsTodayOrTheTime) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  using E = DateEditEvent;
  // The caret's place doesn't matter, as the row with caret 3 shows. That row also brings the
  // spacing to a single space between date and time and none at the end.
  RunSteps({
      {"", 0, 0, E::Space, "2018-06-12", 8, 2},
      {"2018-06-12", 10, 0, E::Space, "2018-06-12 10:15", 11, 5},
      {"2018-06-12 ", 11, 0, E::Space, "2018-06-12 10:15", 11, 5},
      // A second space leaves the text and selects the time again.
      {"2018-06-12 10:15", 16, 0, E::Space, "2018-06-12 10:15", 11, 5},
      {"2018-06-12  10:15 ", 3, 0, E::Space, "2018-06-12 10:15", 11, 5},
  });
}

TEST(dateedit, EnterAndTypingMoveTheSelection) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  using E = DateEditEvent;
  // Change follows the caret. Behind a two-digit day (10) the month is selected, and behind the
  // month (7) the year's last digits, so typing runs on by itself. A one-digit day at caret 9
  // waits for its second digit.
  RunSteps({
      {"2018-06-12", 0, 10, E::Enter, "2018-06-12", 8, 2},
      {"2018-06-12 10:15", 0, 0, E::Enter, "2018-06-12 10:15", 8, 2},
      {"12 juni", 0, 7, E::Enter, "12 juni", 0, 7},
      // The first digit typed into an empty box becomes the day of today.
      {"5", 1, 0, E::Change, "2018-06-5", 9, 0},
      {"2018-06-15", 10, 0, E::Change, "2018-06-15", 5, 2},
      {"2018-03-15", 7, 0, E::Change, "2018-03-15", 2, 2},
      {"2018-06-1", 9, 0, E::Change, "2018-06-1", 9, 0},
      {"2018-06-15", 0, 0, E::Change, "2018-06-15", 0, 0},
  });
}

TEST(dateedit, LeavingTheBoxChecksDateAndTime) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  struct Case { const char *text; bool dateBad; bool timeBad; const char *result; };
  // Without a colon the first two digits are the hour and the rest the minutes. So 0930 gives
  // 09:30, but 930 gives hour 93 and minute 0, shown as 93:00 and refused. The text is put in form
  // even when a part is bad, as in "idag 10:00".
  const Case cases[] = {
      {"", false, false, ""},
      {"2018-06-12", false, false, "2018-06-12"},
      {"2018-06-12 9", false, false, "2018-06-12 09:00"},
      {"2018-06-12 0930", false, false, "2018-06-12 09:30"},
      {"2018-06-12 9:5", false, false, "2018-06-12 09:05"},
      {"2018-06-12 10:15", false, false, "2018-06-12 10:15"},
      {"2018-06-12 ", false, false, "2018-06-12"},
      {"2018-06-12 930", false, true, "2018-06-12 93:00"},
      {"2018-06-12 25:70", false, true, "2018-06-12 25:70"},
      {"2018-06-12 ab", false, true, "2018-06-12 ab:00"},
      {"2018-02-30", true, false, "2018-02-30"},
      {"idag 10", true, false, "idag 10:00"},
  };
  for (const Case &c : cases) {
    const DateEditCheck check = CheckDateEditText(QString::fromUtf8(c.text));
    // Date and time are judged separately, and an empty message means that part passed.
    EXPECT_EQ(check.dateMessage, c.dateBad ? QStringLiteral("Felaktigt datum") : QString()) << c.text;
    EXPECT_EQ(check.timeMessage, c.timeBad ? QStringLiteral("Felaktig tid") : QString()) << c.text;
    EXPECT_EQ(check.text, QString::fromUtf8(c.result)) << c.text;
    EXPECT_EQ(check.accepted(), !c.dateBad && !c.timeBad) << c.text;
  }
}

TEST(dateedit, ValidateAsksOkOrCancel) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  UiRecorder ui;
  QLineEdit box;
  box.setText(QStringLiteral("2018-06-12 930"));
  ui.answerBox(IDOK);
  EXPECT_FALSE(ValidateDateEdit(&box));
  // After OK the typed text stays as it was, not the 93:00 the check made of it.
  EXPECT_EQ(box.text(), QStringLiteral("2018-06-12 930"));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktig tid"));
  // Other flag bits are masked out, so only the buttons and the icon are compared.
  EXPECT_EQ(ui.boxes()[0].flags & (kMbButtonMask | kMbIconMask), unsigned(MB_OKCANCEL | MB_ICONINFORMATION));

  // Cancel accepts the text as it goes on; the answer stays false.
  ui.answerBox(IDCANCEL);
  EXPECT_FALSE(ValidateDateEdit(&box));
  EXPECT_EQ(box.text(), QStringLiteral("2018-06-12 93:00"));

  // A bad date and a bad time: Cancel on the first still asks about the second.
  ui.clear();
  // Month 13 and hour 99 are both out of range. The two answers are queued in the order of the
  // questions, date first.
  box.setText(QStringLiteral("2018-13-01 99"));
  ui.answerBox(IDCANCEL);
  ui.answerBox(IDOK);
  EXPECT_FALSE(ValidateDateEdit(&box));
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktigt datum"));

  // Empties the recorder, so that the check for no boxes below sees only this last call.
  ui.clear();
  box.setText(QStringLiteral("2018-06-12 9"));
  EXPECT_TRUE(ValidateDateEdit(&box));
  EXPECT_EQ(box.text(), QStringLiteral("2018-06-12 09:00"));
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(dateedit, KeysOnARealLineEdit) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // Typing and the space bar read the current time, so the clock is held at 2018-06-12 10:15.
  ScopedClock clock(June12());
  QLineEdit box;
  DateEditFilter::Attach(&box);
  box.resize(160, 24);
  box.show();

  // Typing a date into an empty box runs day, month, year.
  QTest::keyClicks(&box, QStringLiteral("5"));
  EXPECT_EQ(box.text(), QStringLiteral("2018-06-5"));
  EXPECT_EQ(box.cursorPosition(), 9);
  box.clear();
  QTest::keyClicks(&box, QStringLiteral("15"));
  // The 1 gave 2018-06-1 and the 5 completed the day, which moved the selection to the month. The
  // next digits therefore overwrite 06, and the ones after that the 18 of the year.
  EXPECT_EQ(box.selectedText(), QStringLiteral("06"));
  QTest::keyClicks(&box, QStringLiteral("03"));
  EXPECT_EQ(box.text(), QStringLiteral("2018-03-15"));
  EXPECT_EQ(box.selectedText(), QStringLiteral("18"));
  QTest::keyClicks(&box, QStringLiteral("19"));
  EXPECT_EQ(box.text(), QStringLiteral("2019-03-15"));

  box.setText(QStringLiteral("2018-01-31"));
  box.setCursorPosition(5);
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(box.text(), QStringLiteral("2018-02-28"));
  EXPECT_EQ(box.selectedText(), QStringLiteral("02"));
  QTest::keyClick(&box, Qt::Key_Right);
  // The Up key left the month selected, so Right goes on to the day, already cut from 31 to 28.
  EXPECT_EQ(box.selectedText(), QStringLiteral("28"));

  // The space bar appends the time and is never typed into the box.
  box.setText(QStringLiteral("2018-06-12"));
  QTest::keyClick(&box, Qt::Key_Space);
  EXPECT_EQ(box.text(), QStringLiteral("2018-06-12 10:15"));
  EXPECT_EQ(box.selectionStart(), 11);
  EXPECT_EQ(box.selectedText(), QStringLiteral("10:15"));
  // The space bar left the time selected, so Up steps the hour and not the day.
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(box.text(), QStringLiteral("2018-06-12 11:15"));

  // Arrows on a box without a date are swallowed and change nothing.
  box.setText(QStringLiteral("abc"));
  box.setCursorPosition(1);
  QTest::keyClick(&box, Qt::Key_Right);
  EXPECT_EQ(box.cursorPosition(), 1);

  // Getting the focus selects the day.
  box.setText(QStringLiteral("2018-06-12"));
  box.setCursorPosition(0);
  // The focus event is sent by hand, so the check doesn't depend on the window system making the
  // box active.
  QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&box, &focus);
  EXPECT_EQ(box.selectionStart(), 8);
  EXPECT_EQ(box.selectedText(), QStringLiteral("12"));
  SaveTestShot(&box);
}
