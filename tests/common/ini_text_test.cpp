/*
 * Checks the functions that treat ini text as a list of lines in memory. SetIniTextValue edits the
 * list in place and returns the index of the line it wrote, while the other functions only look
 * things up. Their rules for recognising a header differ, and the tests pin down those
 * differences.
 */
#include <gtest/gtest.h>

#include "common/text/ini_text.h"
#include "tests/support/test_support.h"

namespace {
// Decodes as UTF-8, so that names such as "Län" are compared as characters and not as bytes.
QStringList L(std::initializer_list<const char *> lines) {
  QStringList out;
  for (const char *line : lines) out << QString::fromUtf8(line);
  return out;
}
}  // namespace

TEST(initext, SetIniTextValue) {
  struct Case {
    const char *section; const char *key; const char *value;
    QStringList before; QStringList after; int index;
  };
  // A new section is set off by one empty line, and an empty line already at the end is reused:
  // both {"x"} and {"x", ""} put "k=1" at index 3. A new key goes last in its section, even after
  // an empty line. In the case with "; y=0", the comment and the bare "y" do not match; "y=a=b"
  // does, since the key ends at the first "=".
  const Case cases[] = {
      {"A", "k", "1", {}, L({"[A]", "k=1"}), 1},
      {"A", "k", "1", L({"x"}), L({"x", "", "[A]", "k=1"}), 3},
      {"A", "k", "1", L({"x", ""}), L({"x", "", "[A]", "k=1"}), 3},
      {"A", "k", "1", L({"[A]", "x=1", "[B]", "y=2"}), L({"[A]", "x=1", "k=1", "[B]", "y=2"}), 2},
      {"A", "X", "5", L({"[A]", "x=1", "[B]", "y=2"}), L({"[A]", "x=5", "[B]", "y=2"}), 1},
      {"A", "k", "1", L({"[B]", "y=2", "[A]"}), L({"[B]", "y=2", "[A]", "k=1"}), 3},
      {"a", "y", "3", L({"[B]", "y=2", "[A]", "; y=0", "y", "y=a=b"}), L({"[B]", "y=2", "[A]", "; y=0", "y", "y=3"}), 5},
      {"Län", "k", "ö", L({"[LÄN]", ""}), L({"[LÄN]", "", "k=ö"}), 2},
      // A header written with blanks is not this section's header.
      {"A", "k", "1", L({" [A]", "k=0"}), L({" [A]", "k=0", "", "[A]", "k=1"}), 4},
      // Only the first header counts.
      {"A", "k", "2", L({"[A]", "[A]", "k=1"}), L({"[A]", "k=2", "[A]", "k=1"}), 1},
  };
  for (const Case &c : cases) {
    QStringList lines = c.before;
    EXPECT_EQ(SetIniTextValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value), lines),
              c.index)
        << c.section << "/" << c.key << " on " << c.before.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines, c.after) << lines.join(QLatin1Char('|')).toStdString();
  }
}

TEST(initext, GetIniTextSection) {
  const QStringList lines = L({"[A]", "x=1", "", "y=2", "[B]", "z=3"});
  // The first flag includes the header line, the second keeps empty lines.
  EXPECT_EQ(GetIniTextSection(QStringLiteral("A"), lines, false, false), QStringLiteral("x=1\r\ny=2"));
  EXPECT_EQ(GetIniTextSection(QStringLiteral("a"), lines, false, true), QStringLiteral("x=1\r\n\r\ny=2"));
  EXPECT_EQ(GetIniTextSection(QStringLiteral("A"), lines, true, false), QStringLiteral("[A]\r\nx=1\r\ny=2"));
  EXPECT_EQ(GetIniTextSection(QStringLiteral("B"), lines, false, false), QStringLiteral("z=3"));
  // Without the section the result is empty, even when the header is asked for.
  EXPECT_EQ(GetIniTextSection(QStringLiteral("C"), lines, true, true), QString());
  EXPECT_EQ(GetIniTextSection(QStringLiteral("A"), QStringList(), true, true), QString());

  // A header surrounded by blanks is found here (not by HasIniTextSection),
  // but only a line beginning with "[" ends a section; leading empty lines
  // never show.
  const QStringList padded = L({"  [A]\t", "", "", "x=1", " [B] ", "y", "[C]", "z"});
  EXPECT_EQ(GetIniTextSection(QStringLiteral("A"), padded, false, true), QStringLiteral("x=1\r\n [B] \r\ny"));
  EXPECT_EQ(GetIniTextSection(QStringLiteral("A"), padded, true, false),
            QStringLiteral("  [A]\t\r\nx=1\r\n [B] \r\ny"));
  // The same " [B] " that counted as content of A above serves as a header when B itself is looked
  // up.
  EXPECT_EQ(GetIniTextSection(QStringLiteral("B"), padded, false, false), QStringLiteral("y"));
  EXPECT_FALSE(HasIniTextSection(QStringLiteral("A"), padded));
  EXPECT_TRUE(HasIniTextSection(QStringLiteral("b"), L({"x", "[B]"})));
  EXPECT_FALSE(HasIniTextSection(QStringLiteral("A"), QStringList()));
}

TEST(initext, StringListLookups) {
  const QStringList lines = L({"Namn=Anna", "ort=Malmö", "kommentar", "Ort=Lund", "tom="});
  EXPECT_EQ(GetStringsValue(QStringLiteral("ORT"), lines), QStringLiteral("Malmö"));
  // Skips "ort=Malmö", which the look-up above found first.
  EXPECT_EQ(GetStringsValue(QStringLiteral("Ort"), lines, Qt::CaseSensitive), QStringLiteral("Lund"));
  // A line without "=", a missing key and an empty value all give an empty string, so the result
  // does not tell them apart.
  EXPECT_EQ(GetStringsValue(QStringLiteral("kommentar"), lines), QString());
  EXPECT_EQ(GetStringsValue(QStringLiteral("saknas"), lines), QString());
  EXPECT_EQ(GetStringsValue(QStringLiteral("tom"), lines), QString());

  EXPECT_TRUE(StringsContain(QStringLiteral("KOMMENTAR"), lines));
  EXPECT_FALSE(StringsContain(QStringLiteral("KOMMENTAR"), lines, Qt::CaseSensitive));
  // The whole line is compared, and "Namn" is only the first part of "Namn=Anna".
  EXPECT_FALSE(StringsContain(QStringLiteral("Namn"), lines));
}
