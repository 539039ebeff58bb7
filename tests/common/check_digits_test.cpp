#include <gtest/gtest.h>

#include "common/text/check_digits.h"
#include "tests/support/test_support.h"

TEST(checkdigit, Weightings) {
  struct Case { const char *digits; int method; const char *out; };
  const Case cases[] = {
      {"7992739871", 1, "3"},      // Luhn
      {"7992739871", 0, "3"},      // below 1 counts as 1
      {"7992739871", -4, "3"},
      {"400638133393", 2, "1"},    // EAN-13
      {"12", 3, "5"},              // 2*2 + 1*1
      {"12", 1, "5"},
      {"5", 1, "9"},               // 10 loses 9, leaving 1
      {"5", 3, "0"},               // 10 kept, the sum wraps to 0
      {"0", 1, "0"},
      {"99", 7, "3"},              // 18 kept (sum 8), + 9 gives sum 7
      {"12A4", 1, ""},
      {"", 1, ""},
      {" 12", 1, ""},
      {"\xD9\xA3", 1, ""},         // a digit of another script
  };
  for (const Case &c : cases)
    EXPECT_EQ(CalcCheckDigit(QString::fromUtf8(c.digits), c.method), QString::fromUtf8(c.out))
        << c.digits << " method " << c.method;
  EXPECT_EQ(LuhnCheckDigit(QStringLiteral("7992739871")), QStringLiteral("3"));
  EXPECT_EQ(LuhnCheckDigit(QStringLiteral("x")), QString());
}
