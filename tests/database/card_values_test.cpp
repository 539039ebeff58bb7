// The card value helpers: names, birth years, dates with a month
// abbreviation, and the look-ups of the card editor's fields.
#include <gtest/gtest.h>

#include <QSet>

#include "card_data_fixture.h"
#include "common/text/date_time_value.h"
#include "database/card_data/card_values.h"
#include "database/record_set.h"

namespace {

// Gives a moment in the middle of the day, so that the tests show that a time of day does not
// disturb the reckoning of years. A date that cannot be encoded fails the test and gives 0.
double At(int year, int month, int day) {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(year, month, day, 10, 15, 30, 0, value));
  return value;
}

}  // namespace

MORVIK_CARD_DATA_SUITE(values);

TEST_P(values, JoinFirstLastName) {
  // The blank depends on the first name alone and nothing is trimmed: "Anna" without a last name
  // keeps its blank at the end, and "Anna " with "Berg" has two blanks between.
  const struct {
    const char *first, *last, *expected;
  } cases[] = {
      {"Anna", "Berg", "Anna Berg"}, {"Anna", "", "Anna "},       {"", "Berg", "Berg"},
      {"", "", ""},                  {"Anna ", "Berg", "Anna  Berg"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(JoinFirstLastName(QString::fromUtf8(c.first), QString::fromUtf8(c.last)),
              QString::fromUtf8(c.expected));
  }
}

TEST_P(values, BirthYearFromPersonnr) {
  // The century of a two-digit year depends on today's date, so the expected years hold only with
  // the clock fixed.
  const ScopedClock clock(At(2018, 6, 12));
  // With today in 2018, year 18 becomes 2018 and 19 becomes 1919. A plus sign takes off a hundred
  // years: 15 gives 2015 and then 1915. The characters are not checked to be digits, so "ab"
  // becomes "19ab". "- -" loses its dashes, and the single blank left is returned as it is.
  const struct {
    const char *personnr, *year;
  } cases[] = {
      {"195601011234", "1956"},  {"19560101-1234", "1956"}, {"560101-1234", "1956"},
      {"5601011234", "1956"},    {"050101-1234", "2005"},   {"180612-1234", "2018"},
      {"190101-1234", "1919"},   {"150101+1234", "1915"},   {"560101+1234", "1856"},
      {"56", "1956"},            {"05", "2005"},            {"1956", "1956"},
      {"", ""},                  {"19560101", "1956"},      {"abc", "abc"},
      {"ab", "19ab"},            {"  ", "19  "},            {"ab0101-1234", "19ab"},
      {"- -", " "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.personnr);
    EXPECT_EQ(BirthYearFromPersonnr(QString::fromUtf8(c.personnr)), QString::fromUtf8(c.year));
  }
}

TEST_P(values, FormatDateMonthAbbrev) {
  // Two forms are read, 2018-05-05 and 20180505. The day loses its leading zero and the month gets
  // its Swedish abbreviation. Other lengths, such as "2018-5-05", and days that do not exist, such
  // as 30 February, give an empty text.
  const struct {
    const char *text, *expected;
  } cases[] = {
      {"2018-05-05", "5-MAJ-2018"}, {"2018-12-24", "24-DEC-2018"}, {"2018-01-31", "31-JAN-2018"},
      {"20180505", "5-MAJ-2018"},   {"2018-05-0", ""},             {"", ""},
      {"2018-02-30", ""},           {"abcdefghij", ""},            {"20181305", ""},
      {"2018-5-05", ""},            {"12345678x", ""},             {"1805ab05", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatDateMonthAbbrev(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
  }
}

TEST_P(values, OfACardRow) {
  cardRegister();
  const ScopedClock clock(CardFixtureToday());
  RecordSet cards(db_);
  // The rows come in the order 2, 5, 11 whatever the order in the list, and the checks below step
  // through them in that order.
  cards.SetSql(QStringLiteral("select * from QzData where ID_KORT in (2, 11, 5) order by ID_KORT"));
  cards.Open();
  EXPECT_EQ(GetFullName(cards), QStringLiteral("Anna Öberg"));
  EXPECT_EQ(GetBirthYear(cards), QStringLiteral("1945"));
  cards.Next();  // Åsa Berg
  EXPECT_EQ(GetFullName(cards), QStringLiteral("Åsa Berg"));
  EXPECT_EQ(GetBirthYear(cards), QStringLiteral("1980"));
  cards.Next();  // a removed card: no names, the two-digit year
  EXPECT_EQ(GetFullName(cards), QString());
  EXPECT_EQ(GetBirthYear(cards), QStringLiteral("1945"));
}

TEST_P(values, GetPostNrOrtList) {
  cardRegister();
  // The three towns test one rule each: the empty one is left out, the one with a trailing blank
  // is trimmed and adds no second "444 44 Lund", and the one in capitals counts as a town of its
  // own.
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, POSTNRORT) values "
                              "(20, 20, ''), (21, 21, '444 44 Lund '), (22, 22, '444 44 LUND')"));
  const QString list = GetPostNrOrtList(*db_);
  EXPECT_TRUE(list.endsWith(QStringLiteral("\r\n")));
  // The list ends with a line break, so the split leaves one empty piece last. It accounts for the
  // + 1 in the size check and is left out of the set.
  const QStringList lines = list.split(QStringLiteral("\r\n"));
  const QStringList expected = {
      QStringLiteral("123 45 Åby"),   QStringLiteral("543 21 Ödeby"), QStringLiteral("222 22 Ystad"),
      QStringLiteral("333 33 Malmö"), QStringLiteral("444 44 Lund"),  QStringLiteral("555 55 Umeå"),
      QStringLiteral("444 44 LUND"),
  };
  // Every town once, none empty; the engine's order.
  EXPECT_EQ(lines.size(), expected.size() + 1) << list.toStdString();
  // Sets are compared because the order may differ between engines. A set would hide a town listed
  // twice, which is why the size is checked first.
  EXPECT_EQ(QSet<QString>(lines.begin(), lines.end() - 1),
            QSet<QString>(expected.begin(), expected.end()));
}

TEST_P(values, AutoCompleteValue) {
  cardRegister();
  // Upper and lower case are ignored, also for "ö". The register holds both spellings of the name
  // and either may come first, so both are accepted; the same goes for Berg below.
  const QString oberg = AutoCompleteValue(*db_, QStringLiteral("ENAMN"), QStringLiteral("öb"));
  EXPECT_TRUE(oberg == QStringLiteral("Öberg") || oberg == QStringLiteral("öberg")) << oberg.toStdString();
  const QString berg = AutoCompleteValue(*db_, QStringLiteral("enamn"), QStringLiteral("BER"));
  EXPECT_TRUE(berg == QStringLiteral("Berg") || berg == QStringLiteral("BERG")) << berg.toStdString();
  EXPECT_EQ(AutoCompleteValue(*db_, QStringLiteral("PostNrOrt"), QStringLiteral("333")),
            QStringLiteral("333 33 Malmö"));
  EXPECT_EQ(AutoCompleteValue(*db_, QStringLiteral("ENAMN"), QStringLiteral("zz")), QString());
  // The apostrophe is searched for as part of the name and does not end the text in the query; no
  // name begins this way.
  EXPECT_EQ(AutoCompleteValue(*db_, QStringLiteral("ENAMN"), QStringLiteral("O'B")), QString());
  // A column the card table lacks gives an empty text, not a DbError. The next call shows that a
  // column name with more SQL after it is treated the same way.
  EXPECT_EQ(AutoCompleteValue(*db_, QStringLiteral("Nope"), QStringLiteral("a")), QString());
  EXPECT_EQ(AutoCompleteValue(*db_, QStringLiteral("ENAMN from QzData; --"), QStringLiteral("a")),
            QString());
  EXPECT_EQ(AutoCompleteValue(*db_, QStringLiteral("NoteType"), QStringLiteral("0")), QString());
}
