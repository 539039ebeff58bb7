/*
 * Checks Swedish personal numbers and Finnish personal codes, mostly by tables of typed text and
 * expected outcome. Each row goes through CheckPersonalNumber with a tab-separated property string
 * that picks the country, the length and the hyphen, and the accepted flag, the resulting text,
 * the message and the gender icon are compared. The gender functions are tested apart, since they
 * answer without a message. The last test runs the wrappers on a real edit box, with a recorder
 * that answers the message boxes. Swedish tests that fill in a century pin the clock to 2025,
 * because the result depends on the current year.
 */
#include <gtest/gtest.h>

#include <QLineEdit>

#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "records/identity/personal_numbers.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Property strings of type-1 fields as the property dialog writes them.
const char *const kTen = "1\t0\t0\t";
// The second field set to 1 leaves the hyphen out of the formatted text: 81-12-18-98-76 becomes
// 8112189876.
const char *const kTenBare = "1\t1\t0\t";
// The third field set to 1 asks for twelve digits; ten typed digits are then accepted too and get
// a century.
const char *const kTwelve = "1\t0\t1\t";
const char *const kTwelveBare = "1\t1\t1\t";
// The fourth field FIN switches to the Finnish rules.
const char *const kFinnish = "1\t0\t0\tFIN\t";

// Uses EXPECT because GoogleTest's ASSERT macros cannot be used in a function that returns a
// value.
double In2025() {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(2025, 5, 20, 9, 0, 0, 0, value));
  return value;
}

// One row of a table. The icon is 9 when the digit before the check character is odd and 10 when
// it is even (987 gives 9, 124 gives 10); 0 means no gender, as for refused or empty input.
struct Case {
  const char *typed;
  const char *property;
  bool accepted;
  const char *text;     // the box afterwards
  const char *message;  // empty: none
  int icon;
};

void RunCases(const std::vector<Case> &cases) {
  for (const Case &c : cases) {
    // The expectations do not stop at a failure, so every row is run; the typed text and the
    // property, with its tabs shown as bars, tell which row failed.
    const IdentityCheck check = CheckPersonalNumber(QString::fromUtf8(c.typed), QString::fromUtf8(c.property));
    const QString where = QString::fromUtf8(c.typed) + QStringLiteral(" in ") +
                          QString::fromUtf8(c.property).replace(QLatin1Char('\t'), QLatin1Char('|'));
    EXPECT_EQ(check.accepted, c.accepted) << where.toStdString();
    EXPECT_EQ(check.text, QString::fromUtf8(c.text)) << where.toStdString();
    EXPECT_EQ(check.message, QString::fromUtf8(c.message)) << where.toStdString();
    EXPECT_EQ(check.genderIcon, c.icon) << where.toStdString();
  }
}

}  // namespace

// A refused number keeps the text as typed, and an empty box is accepted without a message. The
// check digit is counted on the last ten digits only, so 811218-9876 holds with 19 as well as 20
// in front.
TEST(pnr, SwedishNumbers) {
  // With 2025 as the current year, 21 becomes 2021, while 26 would be 2026 and so becomes 1926.
  ScopedClock clock(In2025());
  RunCases({
      {"811218-9876", kTen, true, "811218-9876", "", 9},
      {"8112189876", kTen, true, "811218-9876", "", 9},
      {"81-12-18-98-76", kTenBare, true, "8112189876", "", 9},
      {"811218-9877", kTen, false, "811218-9877", "Felaktigt personnummer", 0},
      {"8112A8-9876", kTen, false, "8112A8-9876", "Får bara innehålla siffror!", 0},
      {"811218+9876", kTen, false, "811218+9876", "Måste innehålla tio siffror!", 0},
      {"811218+9876", kTwelve, false, "811218+9876", "Måste innehålla tio eller tolv siffror!", 0},
      {"81121898", kTen, false, "81121898", "Måste innehålla tio siffror!", 0},
      {"198112189876", kTen, false, "198112189876", "Måste innehålla tio siffror!", 0},
      {"", kTen, true, "", "", 0},
      // Twelve digits keep their own century; a century other than 18, 19
      // and 20 is refused.
      {"19811218-9876", kTwelve, true, "19811218-9876", "", 9},
      {"198112189876", kTwelveBare, true, "198112189876", "", 9},
      {"20811218-9876", kTwelve, true, "20811218-9876", "", 9},
      {"21811218-9876", kTwelve, false, "21811218-9876", "Felaktigt personnummer", 0},
      // Ten digits typed into a twelve-digit field: the century that does
      // not put the birth year after this year.
      {"210315-1235", kTwelve, true, "20210315-1235", "", 9},
      {"260101-1238", kTwelve, true, "19260101-1238", "", 9},
      {"811218-9876", kTwelveBare, true, "198112189876", "", 9},
      {"260101-1246", kTen, true, "260101-1246", "", 10},
  });
}

// Every row is accepted, also those with a message: here the message only informs. A valid code is
// put in upper case, while a faulty one stays as typed. The check character is the nine digits
// modulo 31: 131052308 leaves 25, which stands for T.
TEST(pnr, FinnishCodes) {
  RunCases({
      {"131052-308T", kFinnish, true, "131052-308T", "", 10},
      {"131052-308t", kFinnish, true, "131052-308T", "", 10},
      {"131052-308A", kFinnish, true, "131052-308A", "Felaktig kontrollsiffra (T).", 0},
      // The century signs given out since 2023.
      {"131052Y308T", kFinnish, true, "131052Y308T", "", 10},
      {"010101B5116", kFinnish, true, "010101B5116", "", 9},
      {"131052Z308T", kFinnish, true, "131052Z308T",
       "Felaktigt århundrade, tecken 7 måste vara \"+, - eller A\".", 0},
      {"131052-308", kFinnish, true, "131052-308", "Måste innehålla elva siffror!", 0},
      {"310252-308T", kFinnish, true, "310252-308T", "Felaktigt datum.", 0},
      {"13105x-308T", kFinnish, true, "13105x-308T", "Felaktigt datum.", 0},
      {"131052-3x8T", kFinnish, true, "131052-3x8T", "Felaktigt personnr.", 0},
      {"", kFinnish, true, "", "", 0},
  });
  // Counts characters, so each å is one; as UTF-8 the text would take 59 bytes.
  EXPECT_EQ(QStringLiteral("Felaktigt århundrade, tecken 7 måste vara \"+, - eller A\".").length(), 57);
}

// Each number goes to both functions, so a valid number of one country must give 0 in the other. A
// wrong check character, a letter among the digits and the century 17 give 0 as well.
TEST(pnr, GenderWithoutMessages) {
  struct GenderCase { const char *number; int swedish; int finnish; };
  const GenderCase cases[] = {
      {"811218-9876", 9, 0},   {"19811218-9876", 9, 0}, {"260101-1246", 10, 0},
      {"811218-9877", 0, 0},   {"17811218-9876", 0, 0}, {"131052-308T", 0, 10},
      {"131052Y308t", 0, 10},  {"131052-308A", 0, 0},   {"13105x-308T", 0, 0},
      {"", 0, 0},
  };
  for (const GenderCase &c : cases) {
    EXPECT_EQ(SwedishNumberGender(QString::fromUtf8(c.number)), c.swedish) << c.number;
    EXPECT_EQ(FinnishCodeGender(QString::fromUtf8(c.number)), c.finnish) << c.number;
  }
}

TEST(pnr, WrappersShowTheMessageAndFormatTheBox) {
  ScopedClock clock(In2025());
  UiRecorder ui;
  QLineEdit box;
  // Starts at a value that no check here expects, so an icon that is never written is noticed.
  int icon = -1;

  box.setText(QStringLiteral("8112189876"));
  EXPECT_TRUE(ValidatePersonalNumber(&box, QString::fromUtf8(kTwelve), &icon));
  EXPECT_EQ(box.text(), QStringLiteral("19811218-9876"));
  EXPECT_EQ(icon, 9);
  EXPECT_TRUE(ui.boxes().empty());

  box.setText(QStringLiteral("811218-9877"));
  // The answer is queued before the call, since the message box opens while the call is still
  // running.
  ui.answerBox(IDOK);
  EXPECT_FALSE(ValidatePersonalNumber(&box, QString::fromUtf8(kTen), &icon));
  EXPECT_EQ(box.text(), QStringLiteral("811218-9877"));
  EXPECT_EQ(icon, 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktigt personnummer"));
  // The masks keep only the button and icon bits, so other flags do not matter to the comparison.
  EXPECT_EQ(ui.boxes()[0].flags & (kMbButtonMask | kMbIconMask), unsigned(MB_OK | MB_ICONINFORMATION));

  // The Finnish check never refuses leaving the box, also after a message.
  ui.clear();
  box.setText(QStringLiteral("131052-308A"));
  ui.answerBox(IDOK);
  EXPECT_TRUE(ValidatePersonalNumber(&box, QString::fromUtf8(kFinnish), &icon));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktig kontrollsiffra (T)."));
  EXPECT_EQ(box.text(), QStringLiteral("131052-308A"));

  // Calls the Finnish wrapper directly, without a property string. No answer is queued, as a valid
  // code should open no box.
  box.setText(QStringLiteral("131052-308t"));
  EXPECT_TRUE(ValidateFinnishPersonalCode(&box, &icon));
  EXPECT_EQ(box.text(), QStringLiteral("131052-308T"));
  EXPECT_EQ(icon, 10);
}
