/*
 * Checks rounding to whole numbers and a printf-like formatter whose decimal and thousand
 * separators come from the formats in force. The formatter tests that print numbers set a
 * ScopedLocaleFormats first, so they do not depend on the machine's settings. A format that does
 * not fit its arguments must end in a ConversionError.
 */
#include <gtest/gtest.h>

#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/locale_formats.h"
#include "common/text/rounding.h"
#include "tests/support/test_support.h"

// Halves go to the even neighbour: 1.5 and 2.5 both give 2. FormatText differs, as "%.0f" turns
// 2.5 into "3".
TEST(text, RoundHalfEven) {
  struct Case { double in; qint64 out; };
  const Case cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-0.5, 0}, {-1.5, -2},
                        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {3.0, 3}, {0.0, 0}};
  for (const Case &c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

TEST(text, FormatTextSpecifiers) {
  LocaleFormats swedish = LocaleFormats::Swedish();
  ScopedLocaleFormats scope(swedish);
  struct Case { const char *format; QVariantList args; QString out; };
  // An explicit index also moves the position for what follows: after "%0:s" a plain "%s" takes
  // argument 1, hence "b a b". Precision on "%d" counts digits without the sign, so -7 becomes
  // "-007". Surplus arguments are ignored.
  const Case cases[] = {
      {"%s och %s", {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("a och b")},
      {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("b a b")},
      {"100%%", {}, QStringLiteral("100%")},
      {"[%5s][%-5s]", {QStringLiteral("ab"), QStringLiteral("cd")}, QStringLiteral("[   ab][cd   ]")},
      {"%.2s", {QStringLiteral("abc")}, QStringLiteral("ab")},
      {"%d/%3d/%.3d/%-4d|", {7, 7, -7, 42}, QStringLiteral("7/  7/-007/42  |")},
      {"%x %x %u", {255, -1, 12}, QStringLiteral("FF FFFFFFFF 12")},
      {"%f %.1f %.0f %.0f", {1.5, 2.25, 2.5, 3.5}, QStringLiteral("1,50 2,3 3 4")},  // ties away from zero, as the platform formatter did
      {"%n", {1234567.891}, QStringLiteral("1\u00A0234\u00A0567,89")},
      {"%g %g", {0.5, 1e20}, QStringLiteral("0,5 1E+20")},
      {"%e", {1234.5}, QStringLiteral("1,23450000000000E+003")},
      {"%s", {QStringLiteral("a"), QStringLiteral("unused")}, QStringLiteral("a")},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatText(QString::fromUtf8(c.format), c.args), c.out) << c.format;
}

// "%n" groups thousands and writes two decimals, so 1234.5 becomes "1,234.50" with these
// separators.
TEST(text, FormatTextDecimalPoint) {
  LocaleFormats english = LocaleFormats::Swedish();
  english.decimalSeparator = QLatin1Char('.');
  english.thousandSeparator = QLatin1Char(',');
  ScopedLocaleFormats scope(english);
  EXPECT_EQ(FormatText(QStringLiteral("%.2f %n"), {3.14159, 1234.5}), QStringLiteral("3.14 1,234.50"));
}

TEST(text, FormatTextMismatchThrows) {
  struct Case { const char *format; QVariantList args; };
  // The first case runs out of arguments and the second has one of the wrong type. Both messages
  // name the specifier that failed, "%d", not the whole format.
  const Case cases[] = {
      {"%s %d", {QStringLiteral("a")}},
      {"%d", {QStringLiteral("x")}},
  };
  for (const Case &c : cases) {
    try {
      FormatText(QString::fromUtf8(c.format), c.args);
      ADD_FAILURE() << c.format << " did not throw";
    } catch (const ConversionError &e) {
      EXPECT_EQ(e.message(), QStringLiteral("Formatet \"%d\" passar inte till värdena.")) << c.format;
    }
  }
  // Numbers and texts are not converted into each other. An index past the arguments and an
  // unknown specifier fail in the same way.
  EXPECT_THROW(FormatText(QStringLiteral("%s"), {42}), ConversionError);
  EXPECT_THROW(FormatText(QStringLiteral("%f"), {QStringLiteral("1")}), ConversionError);
  EXPECT_THROW(FormatText(QStringLiteral("%5:s"), {QStringLiteral("a")}), ConversionError);
  EXPECT_THROW(FormatText(QStringLiteral("%q"), {QStringLiteral("a")}), ConversionError);
}
