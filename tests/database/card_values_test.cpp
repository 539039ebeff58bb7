// The card value helpers that need no register: names, birth years and
// dates with a month abbreviation.
#include <gtest/gtest.h>

#include "common/text/date_time_value.h"
#include "database/card_data/card_values.h"
#include "tests/support/test_support.h"

namespace {

double At(int year, int month, int day) {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(year, month, day, 10, 15, 30, 0, value));
  return value;
}

}  // namespace

TEST(values, JoinFirstLastName) {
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

TEST(values, BirthYearFromPersonnr) {
  const ScopedClock clock(At(2018, 6, 12));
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

TEST(values, FormatDateMonthAbbrev) {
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
