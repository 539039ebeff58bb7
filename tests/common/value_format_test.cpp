#include <gtest/gtest.h>

#include "common/text/errors.h"
#include "common/text/value_format.h"
#include "tests/common/dates_locales.h"
#include "tests/support/test_support.h"

namespace {

struct FormatCase {
  const char *format;
  const char *value;
  const char *expected;
};

void ExpectFormats(const std::initializer_list<FormatCase> &cases) {
  for (const FormatCase &c : cases)
    EXPECT_EQ(ApplyValueFormat(QString::fromUtf8(c.format), QString::fromUtf8(c.value)),
              QString::fromUtf8(c.expected))
        << "format \"" << c.format << "\" on \"" << c.value << '"';
}

}  // namespace

TEST(formats, CasePrefix) {
  ExpectFormats({
      {"uc", "anna", "ANNA"},
      {"UCabc", "anna", "ANNA"},  // the prefix ignores case; abc is no format
      {"lc", "ÅSA Öberg", "åsa öberg"},
      {"uc", "åsa-öberg", "ÅSA-ÖBERG"},
      {"", "Anna", "Anna"},
      {"u", "anna", "anna"},
      {"uc1,3", "anna", "ANN"},
      {"lc0,6", "AB", "    ab"},
  });
}

TEST(formats, DatePictures) {
  SwedishAtFixedNow fixed;
  ExpectFormats({
      {"Date|yyyy-mm-dd", "2024-05-17 08:30", "2024-05-17"},
      {"Date|yyyy-mm-dd", "", ""},
      {"Date|yyyy-mm-dd", "17/05/2024", ""},  // not a stored ISO text
      {"Date|d mmmm yyyy", "2024-05-17", "17 maj 2024"},
      {"Date|d Mmmm yyyy", "2024-05-17", "17 Maj 2024"},
      {"Date|d MMMM yyyy", "2024-05-17", "17 MAJ 2024"},
      {"Date|Dddd", "2024-05-17", "Fredag"},
      {"Date|DDD d Mmm", "2024-05-17", "FRE 17 Maj"},
      {"Date|Ddd d mmm", "2024-05-18", "Lör 18 maj"},
      {"DATE|long", "2024-05-17", "den 17 maj 2024"},
      {"date|LONG", "2024-05-17", "den 17 maj 2024"},
      {"ucDate|d mmmm yyyy", "2024-05-17", "17 maj 2024"},  // the case prefix does not reach dates
      {"lcDate|Mmmm", "2024-09-01", "September"},
      {"Date|HH:NN", "2024-05-17 08:30", "08:30"},
      {"Date|", "2024-05-17 08:30", "2024-05-17 08:30:00"},
  });

  // Names come from the locale; "May" in "May" is already capitalised.
  ScopedLocaleFormats english(EnglishDateFormats());
  ExpectFormats({
      {"Date|mmm d", "2024-05-17", "May 17"},
      {"Date|MMMM d, Dddd", "2024-05-17", "MAY 17, Friday"},
  });
}

TEST(formats, Pieces) {
  ExpectFormats({
      {"1,3", "ABCDEF", "ABC"},
      {"3,0", "ABCDEF", "CDEF"},
      {"4,*", "ABCDEF", "DEF"},
      {"-1,3", "ABCDEF", "DEF"},
      {"-2,2", "ABCDEF", "DE"},
      {"2,-2", "ABCDEF", "DE"},
      {"10,2", "ABCDEF", ""},
      {"6,2", "ABCDEF", "F"},
      {"x,2", "ABCDEF", "EF"},      // not an integer: 0, so a width of 2
      {"*,*", "ABCDEF", "ABCDEF"},  // 0,0 changes nothing
      {"99999999999,2", "ABCDEF", "EF"},
  });
}

TEST(formats, FixedWidths) {
  ExpectFormats({
      {"0,5", "42", "00042"},
      {"0,5", "AB", "   AB"},
      {"0,5", "", "00000"},
      {"0,5", "-7", "000-7"},
      {"0,5", "ABCDEFG", "CDEFG"},
      {"0,5", "ABCDE", "ABCDE"},
      {"5", "ABCDEFG", "ABCDE"},
      {"-5", "ABCDEFG", "CDEFG"},
      {"+5", "42", "00042"},
      {"5", "42", "00042"},
      {"5", "A 2", "  A 2"},
      {"0", "ABC", ""},
      {"+", "abc", "abc"},  // an integer text without a number changes nothing
      {"uc-", "abc", "ABC"},
      {"12a", "abc", "abc"},
  });
  try {
    ApplyValueFormat(QStringLiteral("99999999999"), QStringLiteral("abc"));
    ADD_FAILURE() << "no error for a width beyond 32 bits";
  } catch (const ConversionError &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Formatet \"99999999999\" är ogiltigt."));
  }
  EXPECT_THROW(ApplyValueFormat(QStringLiteral("-2147483649"), QString()), ConversionError);
  // The widest 32-bit width is a width like any other past the widest field.
  EXPECT_EQ(ApplyValueFormat(QStringLiteral("-2147483648"), QStringLiteral("abc")),
            QString(kMaxFieldWidth - 3, QLatin1Char(' ')) + QStringLiteral("abc"));
}

// A width or length that a format writes larger than a layout can show
// counts as the widest field, so "{+un[99999999}" no longer builds 10^8
// characters.
TEST(formats, WidthsStopAtTheWidestField) {
  const QString zeros(kMaxFieldWidth, QLatin1Char('0'));
  const QString blanks = QString(kMaxFieldWidth - 2, QLatin1Char(' ')) + QStringLiteral("ab");
  struct Case {
    const char *format;
    const char *value;
    QString expected;
  } cases[] = {
      {"99999999", "", zeros},
      {"-99999999", "ab", blanks},
      {"0,99999999", "ab", blanks},
      {"0,-99999999&0,1", "", QString(kMaxFieldWidth, QLatin1Char('1'))},
      {"1001", "", zeros},
      {"1000", "", zeros},
      {"999", "", zeros.left(999)},
      {"uc2,99999999", "abc", QStringLiteral("BC")},  // a cut takes no more than the value has
  };
  for (const Case &c : cases)
    EXPECT_EQ(ApplyValueFormat(QString::fromUtf8(c.format), QString::fromUtf8(c.value)), c.expected) << c.format;
  EXPECT_EQ(ExpandPlaceholders(QStringLiteral("{+un[99999999}"), QString()), zeros);
  EXPECT_EQ(ExpandPlaceholders(QStringLiteral("<{Nr:99999999}>"), QStringLiteral("Nr=42\t")),
            QLatin1Char('<') + zeros.left(kMaxFieldWidth - 2) + QStringLiteral("42>"));
}

TEST(formats, Replacements) {
  ExpectFormats({
      {"1,0&-,", "2024-05-17", "20240517"},
      {"0,0&a,b", "banana", "banana"},
      {"1,0&a,aa", "banana", "baanaanaa"},  // inserted text is not searched again
      {"1,0&A,o", "banana", "banana"},      // exact case
      {"0,8&0,_", "42", "______42"},  // the padding is replaced too
      {"1,0&a", "banana", "banana"},        // a pair without "," replaces nothing
      {"1,0&,x", "banana", "banana"},
      {"1,3&a,,b", "banana", "b,bn"},       // New is everything after the pair's first ","
  });
}

TEST(formats, Placeholders) {
  SwedishAtFixedNow fixed;
  const QString record = QStringLiteral("Namn=Anna\tDatum=2024-05-17\tNr=42\t");
  struct Case { const char *text; const char *expected; };
  const Case cases[] = {
      {"Kort för {Namn}", "Kort för Anna"},
      {"{namn:uc}", "ANNA"},
      {"{Datum[Date|yyyy}", "2024"},
      {"{Datum[note]Date|yyyy}", "2024"},
      {"{Nr:0,5}-{Nr[x:y]-3}", "00042-042"},
      {"[{Okänd}]", "[]"},
      {"{Okänd:0,4}", "0000"},
      {"a{b", "a"},
      {"x}{Namn}", "x}Anna"},
      {"{ Namn}", ""},  // keys are not trimmed
      {"{}{Namn}", "Anna"},
      {"{Namn}{Nr}", "Anna42"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ExpandPlaceholders(QString::fromUtf8(c.text), record), QString::fromUtf8(c.expected)) << c.text;
}

TEST(formats, PlaceholdersExpandValuesAndEnd) {
  // A value holding a placeholder is expanded in the next pass.
  EXPECT_EQ(ExpandPlaceholders(QStringLiteral("{a}"), QStringLiteral("a=<{b}>\tb=B\t")), QStringLiteral("<B>"));
  // A value that names its own key, or a cycle, ends after a bounded number
  // of passes with the text as it stands.
  EXPECT_EQ(ExpandPlaceholders(QStringLiteral("{a}"), QStringLiteral("a={a}\t")), QStringLiteral("{a}"));
  EXPECT_EQ(ExpandPlaceholders(QStringLiteral("x{a}y"), QStringLiteral("a={b}\tb={a}\t")),
            QStringLiteral("x{a}y"));
  // A growing value stops as well.
  const QString grown = ExpandPlaceholders(QStringLiteral("{a}"), QStringLiteral("a=.{a}\t"));
  EXPECT_EQ(grown, QString(kMaxPlaceholderPasses, QLatin1Char('.')) + QStringLiteral("{a}"));
}

TEST(formats, RtfPlaceholders) {
  SwedishAtFixedNow fixed;
  const QString record = QStringLiteral("Namn=Anna\tDatum=2024-05-17\tNamn:uc=fel\t");
  struct Case { const char *text; const char *expected; };
  const Case cases[] = {
      {"{\\rtf1 Kort för \\{Namn\\}}", "{\\rtf1 Kort för Anna}"},
      {"\\{Datum[Date|d mmmm yyyy\\}", "17 maj 2024"},
      {"\\{Namn:uc\\}", "fel"},  // ":" belongs to the key
      {"{Namn}", "{Namn}"},      // plain braces are rich-text groups
      {"a\\{Namn", "a"},
      {"\\{a\\}", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ExpandRtfPlaceholders(QString::fromUtf8(c.text), record), QString::fromUtf8(c.expected)) << c.text;
  EXPECT_EQ(ExpandRtfPlaceholders(QStringLiteral("\\{a\\}"), QStringLiteral("a=\\{a\\}\t")),
            QStringLiteral("\\{a\\}"));
}
