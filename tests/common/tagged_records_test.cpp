/*
 * Exercises helpers that read and rewrite one-line text records: key=value entries closed by TABs,
 * plain TAB fields, and lists with another delimiter. Most tests walk a table of cases and stream
 * the input into the assertion, so a failure names its case. T turns the arrows into TABs for
 * inputs and expected results alike, and results are compared as whole strings, so a lost or extra
 * closing TAB fails like a wrong value. Where the decimal separator matters, a test puts its own
 * formats in force with a ScopedLocaleFormats built from WithDecimal.
 */
#include <gtest/gtest.h>

#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "tests/support/test_support.h"

namespace {

// Test texts write a TAB as "→".
QString T(const char *text) { return QString::fromUtf8(text).replace(QChar(0x2192), QLatin1Char('\t')); }

// Starts from the Swedish formats and swaps the decimal separator alone. The result is a copy and
// changes nothing until it is handed to a ScopedLocaleFormats.
LocaleFormats WithDecimal(char separator) {
  LocaleFormats formats = LocaleFormats::Swedish();
  formats.decimalSeparator = QLatin1Char(separator);
  return formats;
}

}  // namespace

// The key may be passed with or without its "=": "Kon" and "Kon=" find the same entry. That is why
// "" finds nothing in "a=1→=2→" while "=" reaches the entry with the empty key and gives "2".
TEST(records, GetTagValueMatchesWholeKeysOnly) {
  struct Case { const char *key; const char *record; const char *out; };
  const Case cases[] = {
      {"name", "Name=Anna→Kon=1→", "Anna"},
      {"Kon=", "Name=Anna→Kon=1→", "1"},
      {"on", "Kon=1→on=2→", "2"},          // "on=" inside "Kon=" is no match
      {"Kon", "Kon=1", "1"},               // no closing TAB
      {"Kon", "→Kon=1→", "1"},             // leading TAB
      {"a", "a=1→a=2→", "1"},              // the first entry wins
      {"f", "f=a=b→g=1", "a=b"},           // "=" inside a value
      {"b", "a=1→→→b=2", "2"},             // runs of TABs
      {"c", "a=1→b=2→", ""},
      {"a", "", ""},
      {"", "a=1→=2→", ""},
      {"=", "a=1→=2→", "2"},               // "=" alone is the empty key with its "="
      {"a", "a", ""},
      {"Län", "LÄN=x→", "x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetTagValue(QString::fromUtf8(c.key), T(c.record)), T(c.out)) << c.key << " in " << c.record;
}

// The functions do not agree on what the same key is once letters such as Ä occur. A change that
// unifies the comparison would alter which entries existing records yield, so each rule is pinned
// by itself.
TEST(records, CaseRulesDifferOnlyOutsideAscii) {
  const QString key = QStringLiteral("LÄN");
  const QString record = QStringLiteral("län=x");
  EXPECT_EQ(GetTagValue(key, record), QStringLiteral("x"));   // full lower-casing
  EXPECT_FALSE(HasTag(key, record));                          // ASCII lower-casing
  EXPECT_EQ(GetTagValueDef(key, record, QStringLiteral("d")), QStringLiteral("d"));
  // The writer misses "län" under the ASCII rule and appends instead of rewriting. The unclosed
  // record first gets a TAB, then the new entry follows with its own, so both spellings now stand
  // in the record.
  EXPECT_EQ(SetTagValue(key, QStringLiteral("y"), record), T("län=x→LÄN=y→"));
  EXPECT_EQ(IndexOfTabField(key, QStringLiteral("län")), 0);  // locale comparison

  // ASCII keys behave alike under every rule.
  EXPECT_TRUE(HasTag(QStringLiteral("KON"), T("kon=1→")));
  EXPECT_EQ(SetTagValue(QStringLiteral("KON"), QStringLiteral("2"), T("kon=1→")), T("KON=2→"));

  // The layout dialect: exact case, no "=".
  EXPECT_EQ(FindTagValueExact(QStringLiteral("tex"), T("typ101→texHej→fnt=x")), QStringLiteral("Hej"));
  // In this dialect the value starts right after the key, and the key must open the entry: "ex"
  // inside "texHej" is no hit. Passing "fnt=" therefore makes the "=" part of the key and keeps it
  // out of the value.
  EXPECT_EQ(FindTagValueExact(QStringLiteral("TEX"), T("typ101→texHej→")), QString());
  EXPECT_EQ(FindTagValueExact(QStringLiteral("ex"), T("typ101→texHej→")), QString());
  EXPECT_EQ(FindTagValueExact(QStringLiteral("fnt="), T("typ101→texHej→fnt=x")), QStringLiteral("x"));
}

// An entry with an empty value is present, and a default replaces only a missing one. GetTagValue
// alone cannot tell the two apart, since QString compares null and empty as equal; HasTag can.
TEST(records, EmptyAndMissingEntries) {
  const QString record = T("a=→b=2→");
  EXPECT_EQ(GetTagValue(QStringLiteral("a"), record), QString());
  EXPECT_TRUE(HasTag(QStringLiteral("a"), record));
  EXPECT_EQ(GetTagValueDef(QStringLiteral("a"), record, QStringLiteral("x")), QString());
  // The empty value reads as 0.0: it neither takes the default 7.0 nor throws as other unreadable
  // text does.
  EXPECT_EQ(GetTagFloat(QStringLiteral("a"), record, 7.0), 0.0);

  EXPECT_FALSE(HasTag(QStringLiteral("c"), record));
  // An empty key counts as absent here.
  EXPECT_FALSE(HasTag(QString(), record));
  EXPECT_EQ(GetTagValueDef(QStringLiteral("c"), record, QStringLiteral("x")), QStringLiteral("x"));
  EXPECT_EQ(GetTagFloat(QStringLiteral("c"), record, 7.0), 7.0);
  EXPECT_EQ(GetTagInt(QStringLiteral("c"), record, 3), 3);
}

// Text that is not an optional sign followed by ASCII digits, or does not fit in 64 bits, gives
// the default 99 without an error. This differs from GetTagFloat, which throws on text and reads
// an empty value as 0.
TEST(records, GetTagIntAcceptsOnlySignedDecimalsThatFit) {
  struct Case { const char *value; qint64 out; };
  // The smallest value comes from numeric_limits because C++ has no negative literals:
  // 9223372036854775808 would have to fit in a qint64 before the minus is applied, and it does
  // not.
  const Case cases[] = {
      {"-5", -5}, {"+7", 7}, {"0042", 42},
      {"9223372036854775807", Q_INT64_C(9223372036854775807)},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"12a", 99}, {"+", 99}, {"-", 99}, {"", 99}, {" 5", 99}, {"5 ", 99}, {"1.0", 99}, {"+-1", 99},
      {"12345678901234567890", 99}, {"9223372036854775808", 99},
      {"\xD9\xA3", 99},  // ARABIC-INDIC DIGIT THREE is no decimal digit here
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetTagInt(QStringLiteral("n"), QStringLiteral("n=") + QString::fromUtf8(c.value), 99), c.out)
        << c.value;
}

// GetTagBool and GetTagFlag answer true for "1" and false for the other records here.
// GetTagBoolDef falls back to its default for a missing key and also for an unreadable or empty
// value, so "b=" with default true gives true.
TEST(records, BooleansReadOnlyOneAndZero) {
  struct Case { const char *record; bool flag; bool defTrue; bool defFalse; };
  const Case cases[] = {
      {"b=1", true, true, true},
      {"b=0", false, false, false},
      {"b=yes", false, true, false},
      {"b=2", false, true, false},
      {"b=", false, true, false},
      {"c=1", false, true, false},  // missing key
  };
  for (const Case &c : cases) {
    const QString record = T(c.record);
    EXPECT_EQ(GetTagBool(QStringLiteral("b"), record), c.flag) << c.record;
    EXPECT_EQ(GetTagFlag(QStringLiteral("b"), record), c.flag) << c.record;
    EXPECT_EQ(GetTagBoolDef(QStringLiteral("b"), record, true), c.defTrue) << c.record;
    EXPECT_EQ(GetTagBoolDef(QStringLiteral("b"), record, false), c.defFalse) << c.record;
  }
}

// Reading accepts comma and point whichever of them the formats in force name, so records written
// under one setting stay readable under the other.
TEST(records, GetTagFloatReadsEitherSeparatorAndThrowsOnText) {
  for (char sep : {',', '.'}) {
    ScopedLocaleFormats scope(WithDecimal(sep));
    EXPECT_DOUBLE_EQ(GetTagFloat(QStringLiteral("x"), T("x=1,5→"), 0), 1.5) << sep;
    EXPECT_DOUBLE_EQ(GetTagFloat(QStringLiteral("x"), T("x=-2.25→"), 0), -2.25) << sep;
  }
  // A try block is used instead of EXPECT_THROW because the Swedish message is compared too.
  // ADD_FAILURE reports the case where the call returns normally.
  try {
    GetTagFloat(QStringLiteral("x"), T("x=abc→"), 0);
    ADD_FAILURE() << "no error";
  } catch (const ConversionError &e) {
    EXPECT_EQ(e.message(), QStringLiteral("\"abc\" är inte ett giltigt tal."));
  }
}

TEST(records, EntriesByIndexAndKeys) {
  // The index only picks a key, and the value is then that key's first one: entry 1 of "a=1→a=2→"
  // has key "a", which yields "1".
  EXPECT_EQ(GetTagValueAt(1, T("a=1→a=2→")), QStringLiteral("1"));  // duplicate key: the first value
  EXPECT_EQ(GetTagValueByIndex(1, T("a=1→b=2→")), QStringLiteral("2"));
  EXPECT_EQ(GetTagValueAt(0, T("plain→b=2→")), QString());
  EXPECT_EQ(GetTagValueAt(0, T("=1→b=2→")), QString());
  EXPECT_EQ(GetTagValueAt(5, T("a=1→")), QString());
  // A negative index reads the first entry, while one past the end gives an empty text.
  EXPECT_EQ(GetTagValueAt(-1, T("a=1→")), QStringLiteral("1"));

  // Each entry is cut at its first "=", so "b=x=y" gives "b". An entry without "=" stays whole,
  // "=3" has no key and is dropped, and the result has no closing TAB.
  EXPECT_EQ(GetTagKeys(T("a=1→b=x=y→plain→=3→c=")), T("a→b→plain→c"));
  EXPECT_EQ(GetTagKeys(T("no→keys→")), T("no→keys→"));  // without "=" unchanged
  EXPECT_EQ(GetTagKeys(QString()), QString());

  EXPECT_EQ(TagKeyOf(QStringLiteral("a=b=c")), QStringLiteral("a"));
  EXPECT_EQ(TagKeyOf(QStringLiteral("abc")), QStringLiteral("abc"));
  EXPECT_EQ(GetTabFieldKey(1, T("a=1→b=2")), QStringLiteral("b"));
  EXPECT_EQ(GetTabFieldKey(2, T("a=1→b=2")), QString());
}

// Values are compared without regard to case and the first hit wins: "man" gives "m", although "n"
// holds the same value. The value is all that follows the first "=", so "x=y" matches "a=x=y".
TEST(records, LookupsByValue) {
  const QString record = T("k=x→Kön=Kvinna→m=Man→n=Man→");
  EXPECT_EQ(FindTagKeyByValue(QStringLiteral("man"), record), QStringLiteral("m"));
  EXPECT_EQ(FindTagIndexByValue(QStringLiteral("KVINNA"), record), 1);
  EXPECT_EQ(FindTagIndexByValue(QStringLiteral("x=y"), T("a=x=y→")), 0);
  EXPECT_EQ(FindTagIndexByValue(QStringLiteral("saknas"), record), -1);
  EXPECT_EQ(FindTagKeyByValue(QStringLiteral("saknas"), record), QString());
  EXPECT_TRUE(HasTagWithValue(QStringLiteral("x"), record));
  // "k" occurs in the record only as a key, and keys do not count in a search by value.
  EXPECT_FALSE(HasTagWithValue(QStringLiteral("k"), record));

  const QString yesNo = T("0=Nej→1=Ja→");
  // Maps a shown text back to its stored key. A text without a match comes back unchanged, as
  // "Kanske" does, so the caller cannot tell from the result alone whether a translation took
  // place.
  EXPECT_EQ(TranslateValueToKey(QStringLiteral("Ja"), yesNo), QStringLiteral("1"));
  EXPECT_EQ(TranslateValueToKey(QStringLiteral("ja"), yesNo), QStringLiteral("1"));
  EXPECT_EQ(TranslateValueToKey(QStringLiteral("Kanske"), yesNo), QStringLiteral("Kanske"));
  // A bare entry lets its value pass and ends the search.
  EXPECT_EQ(TranslateValueToKey(QStringLiteral("Ja"), T("Ja→1=Ja→")), QStringLiteral("Ja"));

  const QStringList lines{QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("c=2")};
  EXPECT_EQ(FindNameByValue(QStringLiteral("2"), lines), QStringLiteral("b"));
  EXPECT_EQ(FindNameByValue(QStringLiteral("3"), lines), QString());
}

// Setting an empty value removes the entry. A rewrite keeps the entry's place and the record's
// ending as it was, whereas an append closes the last entry first and then its own: "a=1→b=2" with
// d=4 becomes "a=1→b=2→d=4→".
TEST(records, SetTagValueRewritesInPlaceAppendsAndRemoves) {
  struct Case { const char *key; const char *value; const char *record; const char *out; };
  const Case cases[] = {
      {"b", "9", "a=1→b=2→c=3", "a=1→b=9→c=3"},      // no closing TAB added
      {"B", "9", "a=1→b=2→", "a=1→B=9→"},            // the caller's spelling
      {"b=", "9", "→a=1→b=2→", "→a=1→b=9→"},         // leading TAB kept
      {"a", "x=y", "a=1", "a=x=y"},
      {"d", "4", "a=1→b=2", "a=1→b=2→d=4→"},
      {"d", "4", "", "d=4→"},
      {"", "4", "a=1", "a=1→=4→"},                  // an empty key writes =Value
      {"b", "", "a=1→b=2→c=3", "a=1→c=3"},
      {"b", "", "a=1→b=2", "a=1→"},
      {"a", "", "a=1", ""},
      {"a", "", "→a=1→b=2→", "b=2→"},                // loses the leading TAB
      {"a", "", "a=1→a=2→", "a=2→"},                 // only the first goes
      {"x", "", "a=1→", "a=1→"},
      {"x", "", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SetTagValue(QString::fromUtf8(c.key), QString::fromUtf8(c.value), T(c.record)), T(c.out))
        << c.key << "=" << c.value << " on " << c.record;

  // This writer gets the key with its "=" already on it. An empty key leaves the record alone,
  // where SetTagValue would write an entry such as "=4".
  EXPECT_EQ(PutTagValueTab(QStringLiteral("a="), QString(), QStringLiteral("a=1")), QString());
  EXPECT_EQ(PutTagValueTab(QString(), QStringLiteral("1"), T("a=1→")), T("a=1→"));
}

// Two comparisons work in one call, so removing a key with letters outside ASCII can take an
// earlier entry that differs in case and leave the exact match standing.
TEST(records, RemovingFindsTheEntryWithFullLowerCasing) {
  // HasTag-style ASCII test says the key exists (the second entry); the
  // removal then locates the first entry matching under full lower-casing.
  EXPECT_EQ(SetTagValue(QStringLiteral("LÄN"), QString(), T("län=1→LÄN=2→")), T("LÄN=2→"));
}

TEST(records, DefaultAndTypedWriters) {
  // A value equal to the default is not stored, and an entry already there is removed. Equality is
  // judged on the exact text: "0" against "00" and "X" against "x" are both written.
  EXPECT_EQ(SetTagValueDef(QStringLiteral("a"), QStringLiteral("x"), T("a=1→b=2→"), QStringLiteral("x")),
            T("b=2→"));
  EXPECT_EQ(SetTagValueDef(QStringLiteral("a"), QStringLiteral("0"), QString(), QStringLiteral("00")),
            T("a=0→"));
  EXPECT_EQ(SetTagValueDef(QStringLiteral("a"), QStringLiteral("X"), QString(), QStringLiteral("x")),
            T("a=X→"));
  EXPECT_EQ(SetTagBoolDef(QStringLiteral("f"), true, QString(), false), T("f=1→"));
  EXPECT_EQ(SetTagBoolDef(QStringLiteral("f"), false, T("f=1→"), false), QString());
  // False has to be stored as "0" here, because a missing entry would read back as the default
  // true.
  EXPECT_EQ(SetTagBoolDef(QStringLiteral("f"), false, QString(), true), T("f=0→"));
  EXPECT_EQ(SetTagIntDef(QStringLiteral("n"), T("n=5→"), 0, 0), QString());
  EXPECT_EQ(SetTagIntDef(QStringLiteral("n"), QString(), -12, 0), T("n=-12→"));
  EXPECT_EQ(SetTagInt(QStringLiteral("n"), T("n=5→"), std::numeric_limits<qint64>::min()),
            T("n=-9223372036854775808→"));

  // The plain writer would treat the empty value as a removal. These variants write "x=" instead,
  // which keeps the entry present for HasTag and stops a default from replacing it.
  EXPECT_EQ(SetTagValueKeepEmpty(QStringLiteral("x"), QString(), QString()), T("x=→"));
  EXPECT_EQ(SetTagValueKeepEmpty(QStringLiteral("x"), QString(), T("a=1")), T("a=1→x=→"));
  EXPECT_EQ(SetTagValueKeepEmpty(QStringLiteral("a"), QString(), T("a=1→b=2")), T("a=→b=2"));
  EXPECT_EQ(PutTagValueKeepEmpty(QStringLiteral("b="), QStringLiteral("3"), T("a=1→b=2")), T("a=1→b=3"));
}

// Numbers get at most 15 significant digits. 123456789012345 has exactly 15 and is written out,
// while 1e15 needs 16 and turns into "1E15". Small values stay plain at 0.00001 but use an
// exponent at 1.5e-7, written without padding.
TEST(records, SetTagFloatWritesGeneralFormatWithTheSystemSeparator) {
  struct Case { double value; const char *comma; const char *point; };
  const Case cases[] = {
      {1.5, "1,5", "1.5"},
      {-0.25, "-0,25", "-0.25"},
      {3.0, "3", "3"},
      {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1e15, "1E15", "1E15"},
      {0.00001, "0,00001", "0.00001"},
      {1.5e-7, "1,5E-7", "1.5E-7"},
  };
  for (const Case &c : cases) {
    {
      // The inner block ends the comma scope before the point scope below begins, so the two are
      // not nested.
      ScopedLocaleFormats scope(WithDecimal(','));
      EXPECT_EQ(SetTagFloat(QStringLiteral("v"), QString(), c.value), QStringLiteral("v=%1\t").arg(c.comma));
    }
    ScopedLocaleFormats scope(WithDecimal('.'));
    EXPECT_EQ(SetTagFloat(QStringLiteral("v"), QString(), c.value), QStringLiteral("v=%1\t").arg(c.point));
    // 15 significant digits read back to the value within that precision.
    EXPECT_NEAR(GetTagFloat(QStringLiteral("v"), SetTagFloat(QStringLiteral("v"), QString(), c.value), 0), c.value,
                std::fabs(c.value) * 1e-14);
  }
  // Zero is written as "0" and not taken for an empty value that removes the entry. No scope is
  // needed, as the text holds no separator.
  EXPECT_EQ(SetTagFloat(QStringLiteral("v"), T("v=1→"), 0.0), T("v=0→"));
}

// With a separator other than TAB, the writer closes the entry it rewrites even at the end of the
// record: "a=1;b=2" becomes "a=1;b=9;". The TAB writer leaves such an end open, as the last case
// shows.
TEST(records, OtherSeparators) {
  struct Case { const char *key; const char *value; const char *record; const char *sep; const char *out; };
  const Case cases[] = {
      {"b=", "9", "a=1;b=2", ";", "a=1;b=9;"},      // the rewritten entry is closed
      {"c=", "3", "a=1;b=2", ";", "a=1;b=2;c=3;"},
      {"B=", "9", "a=1;b=2;c=3;", ";", "a=1;B=9;c=3;"},
      {"b=", "", "a=1;b=2", ";", "a=1;"},            // the separator before it stays
      {"a=", "", "a=1;b=2;", ";", "b=2;"},
      {"c=", "", "a=1", ";", "a=1"},
      {"a=", "", "", ";", ""},
      {"a=", "1", "", ", ", "a=1, "},
      {"b=", "2", "a=1", ", ", "a=1, b=2, "},
      {"b=", "9", "a=1→b=2", "→", "a=1→b=9"},        // TAB goes to the TAB writer
  };
  for (const Case &c : cases)
    EXPECT_EQ(PutTagValueSep(QString::fromUtf8(c.key), QString::fromUtf8(c.value), T(c.record), T(c.sep)),
              T(c.out))
        << c.key << c.value << " on " << c.record;

  EXPECT_EQ(PutTagIntSep(QStringLiteral("n="), QStringLiteral("a=1"), QStringLiteral(";"), -3),
            QStringLiteral("a=1;n=-3;"));
  EXPECT_EQ(SetTagValueSep(QStringLiteral("b"), QStringLiteral("9"), QStringLiteral("a=1;b=2"), QStringLiteral(";")),
            QStringLiteral("a=1;b=9;"));
  // Taking out a middle entry removes one separator with it and leaves the open end of the record
  // open.
  EXPECT_EQ(SetTagValueSep(QStringLiteral("b"), QString(), QStringLiteral("a=1;b=2;c=3"), QStringLiteral(";")),
            QStringLiteral("a=1;c=3"));
  // A separator longer than one character next to a partial separator.
  EXPECT_EQ(SetTagValueSep(QStringLiteral("x"), QString(), QStringLiteral(";x=1"), QStringLiteral(";;")),
            QString());

  EXPECT_EQ(GetTagValueSep(QStringLiteral("b"), QStringLiteral("a=1;B=2"), QStringLiteral(";")), QStringLiteral("2"));
  EXPECT_EQ(GetTagValueSep(QStringLiteral("a"), QStringLiteral(";a=1;"), QStringLiteral(";")), QStringLiteral("1"));
  EXPECT_EQ(GetTagValueSep(QString(), QStringLiteral("a=1"), QStringLiteral(";")), QString());
  // An empty separator finds nothing, even though the whole text would match the key.
  EXPECT_EQ(FindTagValueSep(QStringLiteral("a="), QStringLiteral("a=1"), QString()), QString());
  EXPECT_TRUE(HasTagSep(QStringLiteral("B"), QStringLiteral("a=1;b=;"), QStringLiteral(";")));
  EXPECT_FALSE(HasTagSep(QStringLiteral("=1"), QStringLiteral("a=1;b=;"), QStringLiteral(";")));
}

// Index 0 is the first field, and a negative index reads it too. An index past the end gives an
// empty text, so a missing field looks the same as an empty one.
TEST(records, TabFieldReaders) {
  struct Case { int index; const char *line; const char *field; };
  const Case cases[] = {
      {0, "a→b", "a"}, {1, "a→b", "b"}, {5, "a→b", ""}, {-1, "a→b", "a"},
      {1, "a→→c", ""}, {2, "a→→c", "c"}, {0, "", ""}, {2, "→→a", "a"}, {1, "a→b→", "b"}, {2, "a→b→", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(GetTabField(c.index, T(c.line)), T(c.field)) << c.index << " of " << c.line;

  // A closing TAB ends the last field and does not open another: "a→" has one field and "a→→" two,
  // the second empty. TABs in front do count, so "→→a" has three.
  struct Count { const char *line; int count; };
  const Count counts[] = {{"", 0}, {"a", 1}, {"a→", 1}, {"a→→", 2}, {"→→a", 3}, {"→", 1}};
  for (const Count &c : counts) EXPECT_EQ(CountTabFields(T(c.line)), c.count) << c.line;
}

// SetTabField pads with empty fields up to the index and closes the line: field 3 of "a" gives
// "a→→→x→". InsertTabField shifts later fields to the right, adds one more TAB when the index lies
// past the end, and turns an empty line into the bare value whatever the index.
TEST(records, TabFieldWriters) {
  struct Case { int index; const char *line; const char *value; const char *set; const char *insert; };
  const Case cases[] = {
      {3, "a", "x", "a→→→x→", "a→→→x→→"},
      {0, "", "x", "x→", "x"},
      {1, "", "x", "→x→", "x"},
      {0, "a→b", "x", "x→b→", "x→a→b→"},
      {1, "a→b→", "x", "a→x→", "a→x→b→"},
      {2, "a→b", "x", "a→b→x→", "a→b→x→→"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SetTabField(c.index, T(c.line), T(c.value)), T(c.set)) << c.index << " in " << c.line;
    EXPECT_EQ(InsertTabField(c.index, T(c.line), T(c.value)), T(c.insert)) << c.index << " in " << c.line;
  }

  // Both writers have the same signature, so one loop over function pointers covers them. Unlike
  // the readers, they refuse a negative index with an IndexError.
  for (auto write : {&SetTabField, &InsertTabField}) {
    try {
      write(-1, T("a→b"), QStringLiteral("x"));
      ADD_FAILURE() << "no error";
    } catch (const IndexError &e) {
      EXPECT_EQ(e.message(), QStringLiteral("Fältnummer -1 är ogiltigt."));
    }
  }

  // The result loses its closing TAB even when nothing is deleted, as with index 5. An empty field
  // left in front vanishes, so "a→→c" without field 0 is "c", but one after text stays, so without
  // field 2 it is "a→".
  struct Delete { int index; const char *line; const char *out; };
  const Delete deletes[] = {
      {1, "a→b→c→", "a→c"}, {0, "a→→c", "c"}, {2, "a→→c", "a→"}, {5, "a→b→", "a→b"},
      {-1, "a→b", "a→b"}, {0, "a", ""}, {0, "", ""},
  };
  for (const Delete &d : deletes) EXPECT_EQ(DeleteTabField(d.index, T(d.line)), T(d.out)) << d.index << " of " << d.line;
}

TEST(records, TabItems) {
  EXPECT_EQ(IndexOfTabField(QStringLiteral("B"), T("a→b→b")), 1);
  EXPECT_EQ(IndexOfTabField(QStringLiteral("x"), T("a→b")), -1);
  // An empty text is found at an empty field, but an empty line has no field to find.
  EXPECT_EQ(IndexOfTabField(QString(), QString()), -1);
  EXPECT_EQ(IndexOfTabField(QString(), T("a→→b")), 1);

  // A hit rebuilds the line and closes it, while a miss returns the line untouched, here without a
  // closing TAB.
  EXPECT_EQ(ReplaceTabItem(QStringLiteral("B"), T("a→b→c"), QStringLiteral("x")), T("a→x→c→"));
  EXPECT_EQ(ReplaceTabItem(QStringLiteral("z"), T("a→b→c"), QStringLiteral("x")), T("a→b→c"));
  // Only the first "b" goes, and a hit drops the closing TAB. Without a hit the line keeps it.
  EXPECT_EQ(RemoveTabItem(QStringLiteral("b"), T("a→b→c→b→"), QStringLiteral(";")), T("a→c→b"));
  EXPECT_EQ(RemoveTabItem(QStringLiteral("z"), T("a→b→"), QStringLiteral(";")), T("a→b→"));
  // Whole fields are compared, so removing 12 leaves 1 and 2 in place.
  EXPECT_EQ(RemoveTabItemInt(T("1→12→2→"), QStringLiteral("\t"), 12), T("1→2"));

  EXPECT_EQ(IncludeTrailingTab(QStringLiteral("a")), T("a→"));
  EXPECT_EQ(IncludeTrailingTab(T("a→")), T("a→"));
  EXPECT_EQ(IncludeTrailingTab(QString()), QString());
  // One TAB is taken off, not the whole run, so an empty last field survives.
  EXPECT_EQ(RemoveTrailingTab(T("a→→")), T("a→"));
  EXPECT_EQ(RemoveTrailingTab(QStringLiteral("a")), QStringLiteral("a"));
  EXPECT_EQ(StringsToTabLine({QStringLiteral("a"), QString(), QStringLiteral("c")}), T("a→→c→"));
  EXPECT_EQ(StringsToTabLine({}), QString());
}

// Å, ä and ö must come after z in this order, where many other languages sort them beside a and o.
// The result has no closing TAB.
TEST(records, SortTabLineUsesSwedishOrder) {
  struct Case { const char *line; bool descending; const char *out; };
  const Case cases[] = {
      {"ö→a→Å→z→ä→", false, "a→z→Å→ä→ö"},
      {"ö→a→Å→z→ä", true, "ö→ä→Å→z→a"},
      {"b→→a→", false, "a→b"},      // an empty field sorts first and vanishes in the joining
      {"b→→a→", true, "b→a"},
      {"a→", false, "a"},
      {"", false, ""},
  };
  for (const Case &c : cases) EXPECT_EQ(SortTabLine(T(c.line), c.descending), T(c.out)) << c.line;
}

// Sorts the list in place. "andersson" stands before "Andersson" in the input and after it in the
// result, so names that differ only in case do not simply keep their input order.
TEST(records, SortStringsByTabField) {
  QStringList lines{T("1→Östlund"), T("2→andersson"), T("3→Berg"), T("0→Andersson")};
  SortStringsByTabField(1, lines);
  EXPECT_EQ(lines, (QStringList{T("0→Andersson"), T("2→andersson"), T("3→Berg"), T("1→Östlund")}));

  SortStringsByTabField(0, lines);
  EXPECT_EQ(lines, (QStringList{T("0→Andersson"), T("1→Östlund"), T("2→andersson"), T("3→Berg")}));

  // A single line that lacks the sort field must come through unchanged.
  QStringList one{QStringLiteral("x")};
  SortStringsByTabField(1, one);
  EXPECT_EQ(one, QStringList{QStringLiteral("x")});
}

// Case is ignored but spaces are not, so "Berg" misses " Berg " here. The Ex variant can trim the
// field, search backwards and start at a given row.
TEST(records, FindRowByTabField) {
  const QStringList lines{T("1→Anna→"), T("2→ Berg "), T("3→anna"), T("4")};
  EXPECT_EQ(FindRowByTabField(1, QStringLiteral("ANNA"), lines), 0);
  EXPECT_EQ(FindRowByTabField(1, QStringLiteral("Berg"), lines), -1);
  EXPECT_EQ(FindRowByTabField(0, QStringLiteral("4"), lines), 3);
  EXPECT_EQ(FindRowByTabField(1, QStringLiteral("x"), QStringList()), -1);

  struct Case { const char *text; bool backwards; bool trimmed; int start; int row; };
  // The start row is the lowest one searched in both directions. Backwards from 0 runs from the
  // last row down and meets "anna" at row 2; backwards from 3 looks at row 3 alone and gives -1. A
  // negative start counts as 0.
  const Case cases[] = {
      {"Berg", false, true, 0, 1},
      {" Berg ", false, false, 0, 1},
      {"anna", true, false, 0, 2},
      {"anna", true, false, 3, -1},
      {"anna", false, false, 1, 2},
      {"anna", false, false, 9, -1},
      {"anna", false, false, -4, 0},
      {"", false, false, 0, 3},       // row 3 has no field 1
  };
  for (const Case &c : cases)
    EXPECT_EQ(FindRowByTabFieldEx(1, QString::fromUtf8(c.text), lines, c.backwards, c.trimmed, c.start), c.row)
        << c.text << " back=" << c.backwards << " start=" << c.start;
}

// Only a complete delimiter at the end of the list is reused. With ", " the list "a," does not end
// in one, so a full delimiter is added and "a,, c" results.
TEST(records, DelimitedLists) {
  struct Append { const char *item; const char *list; const char *delimiter; const char *out; };
  const Append appends[] = {
      {"c", "a;b;", ";", "a;b;c"},
      {"c", "a;b", ";", "a;b;c"},
      {"c", "", ";", "c"},
      {"c", "a, ", ", ", "a, c"},
      {"c", "a,", ", ", "a,, c"},
  };
  for (const Append &a : appends)
    EXPECT_EQ(AppendDelimited(QString::fromUtf8(a.item), QString::fromUtf8(a.list), QString::fromUtf8(a.delimiter)),
              QString::fromUtf8(a.out));
  EXPECT_EQ(AppendDelimitedInt(QStringLiteral("1;2"), QStringLiteral(";"), -3), QStringLiteral("1;2;-3"));

  // Case is ignored for ASCII letters only, so "ä" misses "Ä". An item that itself holds the
  // delimiter matches a run of neighbours: "a;b" is found in "a;b;c".
  EXPECT_TRUE(ContainsDelimitedItem(QStringLiteral("b"), QStringLiteral("a;B;c"), QStringLiteral(";")));
  EXPECT_TRUE(ContainsDelimitedItem(QStringLiteral("a;b"), QStringLiteral("a;b;c"), QStringLiteral(";")));
  EXPECT_FALSE(ContainsDelimitedItem(QStringLiteral("b"), QStringLiteral("a;bc"), QStringLiteral(";")));
  EXPECT_FALSE(ContainsDelimitedItem(QStringLiteral("ä"), QStringLiteral("Ä;b"), QStringLiteral(";")));
  EXPECT_TRUE(HasDelimitedKey(QStringLiteral("K"), QStringLiteral("a=1;k=2"), QStringLiteral(";")));
  EXPECT_FALSE(HasDelimitedKey(QStringLiteral("k"), QStringLiteral("a=1;kk=2"), QStringLiteral(";")));

  // Adding an item that is present in another case changes nothing. Removing takes the first
  // occurrence only, so "a;b;a" becomes "b;a", and a closing delimiter at the end of the list is
  // kept.
  struct Set { const char *item; const char *list; bool add; const char *out; };
  const Set sets[] = {
      {"B", "a;b;c", false, "a;c"},
      {"b", "a;b;c;", false, "a;c;"},
      {"a", "a;b;a", false, "b;a"},
      {"a", "a", false, ""},
      {"x", "a;b", false, "a;b"},
      {"c", "a;b", true, "a;b;c"},
      {"B", "a;b", true, "a;b"},
      {"c", "", true, "c"},
  };
  for (const Set &s : sets)
    EXPECT_EQ(SetDelimitedItem(QString::fromUtf8(s.item), QString::fromUtf8(s.list), QStringLiteral(";"), s.add),
              QString::fromUtf8(s.out))
        << s.item << " in " << s.list << " add=" << s.add;
  EXPECT_EQ(SetTabListItem(QStringLiteral("b"), T("a→b→c"), false), T("a→c"));
  // The closing TAB serves as the separator for the new item, and the result is left open.
  EXPECT_EQ(SetTabListItem(QStringLiteral("d"), T("a→b→"), true), T("a→b→d"));
}
