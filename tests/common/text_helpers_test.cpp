/*
 * Pins down the string, number and colour helpers by their exact results, edge cases first. Most
 * tests walk a table of inputs and expected outputs, some calling the helper through a function
 * pointer, and print the input when a row fails. Literals pass through one UTF-8 decoder, so
 * Swedish letters and surrogate pairs reach the helpers intact. The number tests put a set of
 * locale formats in place for a scope, since the decimal separator there decides how an amount is
 * read. Bad input is checked by exception type and often by the exact Swedish message.
 */
#include <gtest/gtest.h>

#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "common/text/hotkey_marks.h"
#include "common/text/text_helpers.h"
#include "tests/support/test_support.h"

namespace {

// Only the decimal separator differs from the Swedish formats, so a result that changes between
// two scopes is due to that alone.
LocaleFormats WithDecimal(char separator) {
  LocaleFormats formats = LocaleFormats::Swedish();
  formats.decimalSeparator = QLatin1Char(separator);
  return formats;
}

// Reads up to the first NUL, so it cannot build a string that holds one.
QString U(const char *text) { return QString::fromUtf8(text); }

}  // namespace

TEST(text, CaseMappingKeepsTheLength) {
  // In string mapping U+0130 lower-cases to two characters and ß upper-cases
  // to "SS"; one character for one keeps positions valid.
  EXPECT_EQ(LowerCaseStr(U("ÅÄÖ X")), U("åäö x"));
  EXPECT_EQ(LowerCaseStr(U("aİb")).size(), 3);
  EXPECT_EQ(UpperCaseStr(U("åäö ß x")), U("ÅÄÖ ß X"));
  // The mapping has to take the two UTF-16 units as one code point; mapped unit by unit, neither
  // half has a case and the text would come back unchanged.
  EXPECT_EQ(UpperCaseStr(U("\xF0\x90\x90\xA8")), U("\xF0\x90\x90\x80"));  // DESERET: a surrogate pair
  // Only A to Z are touched: B and C go down while Å stays.
  EXPECT_EQ(AsciiLowerCaseStr(U("ÅBC")), U("Åbc"));
  EXPECT_TRUE(SameTextStr(U("Ärende"), U("äRENDE")));
  EXPECT_FALSE(SameTextStr(U("a"), U("å")));
}

TEST(text, SearchAndCut) {
  // The helpers take the searched-for text first and the text to search second, the reverse of how
  // a call reads aloud; the columns follow that order.
  struct Case { const char *name; QString (*fn)(const QString &, const QString &); const char *sub; const char *s; const char *out; };
  const Case cases[] = {
      {"TextBefore", &TextBefore, "=", "Kon=1", "Kon"},
      {"TextAfter", &TextAfter, "=", "Kon=1", "1"},
      {"TextBefore", &TextBefore, "=", "Kon", ""},
      {"TextAfter", &TextAfter, "=", "Kon", ""},
      {"TextAfter", &TextAfter, "KORT", "kort: Anna", ": Anna"},
      {"TextAfter", &TextAfter, "Ä", "bär: ja", "r: ja"},
      {"TextAfter", &TextAfter, "", "abc", ""},
      {"TextBeforeLast", &TextBeforeLast, "\\", "C:\\a\\b.txt", "C:\\a"},
      {"TextAfterLast", &TextAfterLast, "\\", "C:\\a\\b.txt", "b.txt"},
      {"TextAfterLast", &TextAfterLast, "/", "C:\\a\\b.txt", ""},
      {"GetXmlElementText", &GetXmlElementText, "Status", "<r><STATUS>OK</status></r>", "OK"},
      {"GetXmlElementText", &GetXmlElementText, "Status", "<Status>OK", ""},
      {"GetXmlElementText", &GetXmlElementText, "Status", "OK</Status>", ""},
      {"AppendIfNonEmpty", &AppendIfNonEmpty, ", ", "Anna", "Anna, "},
      {"AppendIfNonEmpty", &AppendIfNonEmpty, ", ", "", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(c.fn(U(c.sub), U(c.s)), U(c.out)) << c.name << "(" << c.sub << ", " << c.s << ")";

  // The first closing mark after the opening one ends the match, so the later "]" does not stretch
  // the result to "B]c".
  EXPECT_EQ(TextBetween(U("["), U("]"), U("a[B]c]")), U("B"));
  // Positions count from 1 and 0 means not found: the last "a" of "banana" has index 5 and gives
  // 6. Case matters, and an empty search text is never found.
  EXPECT_EQ(LastPos(U("a"), U("banana")), 6);
  EXPECT_EQ(LastPos(U("A"), U("banana")), 0);
  EXPECT_EQ(LastPos(QString(), U("banana")), 0);
  // Case is ignored for ASCII letters only. "Ä" is not found in "bär" here, although TextAfter in
  // the table above does match that pair.
  EXPECT_TRUE(ContainsSubText(U("NAN"), U("banana")));
  EXPECT_FALSE(ContainsSubText(U("Ä"), U("bär")));
  EXPECT_FALSE(ContainsSubText(QString(), U("bär")));

  EXPECT_EQ(FirstWord(U("Anna Berg")), U("Anna"));
  EXPECT_EQ(FirstWord(U("Anna")), U("Anna"));
  // Without a blank the answer is the text "-1", not an empty string, so a caller has to test for
  // it.
  EXPECT_EQ(TextAfterFirstBlank(U("Anna")), U("-1"));
  EXPECT_EQ(TextAfterFirstBlank(U("Anna Berg Ek")), U("Berg Ek"));
  // A count beyond the length gives the whole text, and a negative one gives an empty string.
  EXPECT_EQ(RightStr(U("ABC"), 5), U("ABC"));
  EXPECT_EQ(RightStr(U("ABC"), 2), U("BC"));
  EXPECT_EQ(RightStr(U("ABC"), -1), QString());
  EXPECT_EQ(LastChar(U("ab")), QLatin1Char('b'));
  EXPECT_EQ(LastChar(QString()), QChar(0));
  // The pair moves to the front with its two halves still in order; reversing unit by unit would
  // leave invalid UTF-16.
  EXPECT_EQ(ReverseStr(U("abå\xF0\x90\x90\xA8")), U("\xF0\x90\x90\xA8" "åba"));
  EXPECT_EQ(QuotedStrIf(U("O'Brien"), true), U("'O''Brien'"));
  EXPECT_EQ(QuotedStrIf(U("O'Brien"), false), U("O'Brien"));
}

TEST(text, StripHotkeyMarks) {
  EXPECT_EQ(StripHotkeyMarks(U("&Skriv && spara")), U("Skriv & spara"));
  // Read from the left: the first two marks give one "&", the third is a lone mark and is dropped
  // before "b", and so is the one at the end.
  EXPECT_EQ(StripHotkeyMarks(U("a&&&b&")), U("a&b"));
  // A caption holding ÿ keeps it.
  EXPECT_EQ(StripHotkeyMarks(U("ÿ&x")), U("ÿx"));
}

// A literal "&" in a caption is written "&&" and shows as itself; a lone one
// before a space underlines the space.
TEST(text, EscapedHotkeyMarksShowThemselves) {
  // Escaping and then stripping has to give back the text, whatever marks it held. "&&" is in the
  // list because both of its marks must be doubled, not taken as already escaped.
  for (const char *text : {"Foto & signatur", "Postnr & ort", "&&", "A&B", "", "Lån & bidrag & stöd"}) {
    EXPECT_EQ(StripHotkeyMarks(EscapeHotkeyMarks(U(text))), U(text)) << text;
    EXPECT_FALSE(HasLoneHotkeyMark(EscapeHotkeyMarks(U(text)))) << text;
  }
  // A mark counts as lone before a space or at the end of the text. "&Arkiv & mer" shows that a
  // proper hotkey earlier in the caption does not hide a lone one after it.
  for (const char *lone : {"Foto & signatur", "Postnr &", "&Arkiv & mer"}) EXPECT_TRUE(HasLoneHotkeyMark(U(lone))) << lone;
  for (const char *fine : {"&Arkiv", "Foto && signatur", "Skriv && spara &alla", "Utan"})
    EXPECT_FALSE(HasLoneHotkeyMark(U(fine))) << fine;
}

TEST(text, Replacing) {
  // The order is old text, new text, then the text to change. The Str variants match case exactly
  // and the Text variants ignore it, but ReplaceFirstText leaves "bär" alone for "Ä" while
  // ReplaceAllText folds "ä" and "Ä".
  struct Case { const char *name; QString (*fn)(const QString &, const QString &, const QString &); const char *oldText; const char *newText; const char *s; const char *out; };
  const Case cases[] = {
      {"ReplaceFirstStr", &ReplaceFirstStr, "a", "x", "banana", "bxnana"},
      {"ReplaceFirstStr", &ReplaceFirstStr, "A", "x", "banana", "banana"},
      {"ReplaceFirstStr", &ReplaceFirstStr, "", "x", "banana", "banana"},
      {"ReplaceFirstText", &ReplaceFirstText, "AN", "x", "bANana", "bxana"},
      {"ReplaceFirstText", &ReplaceFirstText, "Ä", "x", "bär", "bär"},
      {"ReplaceAllStr", &ReplaceAllStr, "an", "anan", "banana", "banananana"},  // inserted text not searched again
      {"ReplaceAllStr", &ReplaceAllStr, "aa", "b", "aaa", "ba"},
      {"ReplaceAllStr", &ReplaceAllStr, "", "x", "ab", "ab"},
      {"ReplaceAllText", &ReplaceAllText, "ä", "e", "ÄäÄ", "eee"},
      {"ReplaceAllText", &ReplaceAllText, "ss", "s", "Straße SS", "Straße s"},  // ß stays one character
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.fn(U(c.oldText), U(c.newText), U(c.s)), U(c.out)) << c.name << "(" << c.oldText << ", " << c.s << ")";

  EXPECT_EQ(ReplaceChar(QLatin1Char('a'), QLatin1Char('o'), U("banan")), U("bonon"));
  EXPECT_EQ(TabsToSemicolons(U("a\tb\t")), U("a;b;"));
  EXPECT_EQ(SemicolonsToTabs(U("a;b;")), U("a\tb\t"));
  // A line break is CR and LF, so the result is longer than the input, unlike the tab conversions
  // above.
  EXPECT_EQ(SemicolonsToLineBreaks(U("a;b")), U("a\r\nb"));
}

TEST(text, DigitsAndPadding) {
  // The two checks differ at the edges: an empty string is digits only but no integer, and a bare
  // sign is an integer without a digit. Code that converts after either check must still handle
  // those. The last row is a single non-ASCII character, which counts as no digit.
  struct Case { const char *s; bool integer; bool digitsOnly; const char *digits; };
  const Case cases[] = {
      {"12", true, true, "12"}, {"-12", true, false, "12"}, {"+", true, false, ""}, {"-", true, false, ""},
      {"1-2", false, false, "12"}, {"", false, true, ""}, {"12a", false, false, "12"},
      {" 12", false, false, "12"}, {"\xD9\xA3", false, false, ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(IsIntegerStr(U(c.s)), c.integer) << c.s;
    EXPECT_EQ(IsDigitsOnly(U(c.s)), c.digitsOnly) << c.s;
    EXPECT_EQ(KeepDigits(U(c.s)), U(c.digits)) << c.s;
  }

  EXPECT_EQ(PadLeftChar(5, U("AB"), false, QLatin1Char('*')), U("***AB"));
  // The flag allows cutting, and the cut keeps the left end: "AB" at width 1 gives "A". Without
  // it, text that is too long comes back whole.
  EXPECT_EQ(PadLeftChar(1, U("AB"), true, QLatin1Char('*')), U("A"));
  EXPECT_EQ(PadLeftChar(1, U("AB"), false, QLatin1Char('*')), U("AB"));
  EXPECT_EQ(PadLeftChar(-3, U("AB"), true, QLatin1Char('*')), QString());
  EXPECT_EQ(IntToStrZeroPad(4, 42, false), U("0042"));
  // With cutting on, the low digits are lost, so 12345 becomes "12", another number altogether.
  EXPECT_EQ(IntToStrZeroPad(2, 12345, true), U("12"));
  EXPECT_EQ(IntToStrZeroPad(2, 12345, false), U("12345"));
  // The zeros go in front of the finished text, sign included, which gives "00-5" and not "-005".
  EXPECT_EQ(IntToStrZeroPad(4, -5, false), U("00-5"));
}

TEST(text, StrToFloatAnySepUnderBothSeparators) {
  struct Case { const char *s; double value; };
  const Case cases[] = {
      {"1.5", 1.5}, {"1,5", 1.5}, {"", 0.0}, {"-2", -2.0}, {"+0,25", 0.25}, {" 3,5 ", 3.5},
      {"1e3", 1000.0}, {"2,5E-1", 0.25}, {",5", 0.5}, {"5.", 5.0},
  };
  // The whole table runs under each separator, because this reader must take "," and "." alike
  // whatever the locale says.
  for (char sep : {',', '.'}) {
    ScopedLocaleFormats scope(WithDecimal(sep));
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(StrToFloatAnySep(U(c.s)), c.value) << c.s << " under " << sep;
    // Spaces around a number are accepted but not inside it. Words such as "inf" and "nan", and a
    // value too large for a double, are errors, not special values.
    for (const char *bad : {"1.2,3", "1,2,3", "abc", "1 000", "1e", "-", ".", "1.5kr", "inf", "nan", "1e999"}) {
      try {
        StrToFloatAnySep(U(bad));
        ADD_FAILURE() << bad << " under " << sep << " did not throw";
      } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(U(bad)));
      }
    }
  }
}

TEST(text, StrToAmountUnderBothSeparators) {
  {
    ScopedLocaleFormats scope(WithDecimal(','));
    // With "," as decimal separator the "." is dropped as grouping, leaving 1234,50. Currency
    // text, plain spaces and no-break spaces are dropped too.
    EXPECT_DOUBLE_EQ(StrToAmount(U("1.234,50")), 1234.5);
    EXPECT_DOUBLE_EQ(StrToAmount(U("12 345,00 kr")), 12345.0);
    EXPECT_DOUBLE_EQ(StrToAmount(U("12\u00A0345 kr")), 12345.0);
    EXPECT_DOUBLE_EQ(StrToAmount(U("-50")), -50.0);
    EXPECT_THROW(StrToAmount(U("1,2,3")), ConversionError);
  }
  {
    ScopedLocaleFormats scope(WithDecimal('.'));
    EXPECT_DOUBLE_EQ(StrToAmount(U("$1234.50")), 1234.5);
    EXPECT_THROW(StrToAmount(U("1,5")), ConversionError);  // "," is kept and cannot be read
  }
  // A masked amount and an empty one count as zero, while "kr", which has no digits either, is an
  // error quoting the text as given.
  EXPECT_EQ(StrToAmount(U("******")), 0.0);
  EXPECT_EQ(StrToAmount(QString()), 0.0);
  try {
    StrToAmount(U("kr"));
    ADD_FAILURE() << "no error";
  } catch (const ConversionError &e) {
    EXPECT_EQ(e.message(), U("\"kr\" är inte ett giltigt tal."));
  }
}

TEST(text, HexColours) {
  // Red is the low byte of the colour, so "FF0000" gives 255 and "123456" gives 0x563412. After
  // one optional "$" there must be six characters; any other length gives -1 without an exception.
  struct Case { const char *text; qint32 color; };
  const Case cases[] = {
      {"FF0000", 255}, {"$0000FF", 16711680}, {"00ff00", 65280}, {"123456", 0x563412},
      {"FFF", -1}, {"", -1}, {"$", -1}, {"FF00000", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(HexRgbToColor(U(c.text)), c.color) << c.text;

  quint8 r = 0, g = 0, b = 0;
  EXPECT_TRUE(ParseHexRgb(U("0A1B2C"), r, g, b));
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((QList<int>{r, g, b}), (QList<int>{0x0A, 0x1B, 0x2C}));
  // Each of these has six characters after an optional "$", so it passes the length check and
  // fails on its characters: that throws where a wrong length returns -1.
  for (const char *bad : {"GG0000", "$00 000", "00000x", "$$00000"}) {
    try {
      HexRgbToColor(U(bad));
      ADD_FAILURE() << bad << " did not throw";
    } catch (const ConversionError &e) {
      EXPECT_EQ(e.message(), QStringLiteral("\"%1\" är inte en giltig färg.").arg(U(bad)));
    }
  }

  EXPECT_EQ(ColorToHexRgb(255), U("FF0000"));
  EXPECT_EQ(ColorToHexRgb(0x563412), U("123456"));
  EXPECT_EQ(ColorToHexRgb(0x7F0A0B0C), U("0C0B0A"));  // the fourth byte is not part of the colour
  EXPECT_EQ(HexRgbToColor(ColorToHexRgb(0xABCDEF)), 0xABCDEF);
}

TEST(text, OemCodePage) {
  // "åäö" as cp850 bytes, each byte held in one character.
  const QString oem = QString::fromLatin1("\x86\x84\x94");
  EXPECT_EQ(OemToCharStr(oem), U("åäö"));
  EXPECT_EQ(CharToOemStr(U("åäö")), oem);
  // A character with no place in the code page becomes "?", so this direction can lose text.
  EXPECT_EQ(CharToOemStr(U("a€")), U("a?"));
  EXPECT_EQ(OemToCharStr(U("a€")), U("a€"));  // no OEM byte: kept
  QString all;
  // Built one character at a time because the first is NUL; QString keeps its own length and holds
  // it.
  for (int i = 0; i < 256; ++i) all += QChar(i);
  // All 256 byte values must survive the round trip, so no two may map to the same character.
  EXPECT_EQ(CharToOemStr(OemToCharStr(all)), all);
}
