// The RTF reader and writer, and the rich-text value helpers.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "layout_engine/rtf/rich_text.h"
#include "layout_engine/rtf/rtf_codec.h"
#include "engine_test_support.h"

namespace {

// Reads RTF as bytes, not as UTF-8: a raw byte such as 0xE5 stays one character, and decoding by
// code page is left to the RTF reader.
QString ReadFixture(const QString &name) {
  QFile file(FixturePath(QStringLiteral("rtf/") + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return QString::fromLatin1(file.readAll());
}

// Every property the codec keeps, one line per paragraph and per run.
QStringList Describe(const QTextDocument &document) {
  // Two documents count as equal in these tests when their descriptions match, so a property
  // missing here can change without a test failing.
  QStringList lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat b = block.blockFormat();
    QStringList tabs;
    for (const QTextOption::Tab &tab : b.tabPositions()) tabs << QString::number(tab.position);
    // The mask drops vertical alignment flags. Properties that were never set read as 0, so a
    // paragraph without a line height shows lh=0/0.
    lines << QStringLiteral("para align=%1 l=%2 r=%3 fi=%4 sb=%5 sa=%6 lh=%7/%8 tabs=%9")
                 .arg(int(b.alignment() & Qt::AlignHorizontal_Mask))
                 .arg(b.leftMargin())
                 .arg(b.rightMargin())
                 .arg(b.textIndent())
                 .arg(b.topMargin())
                 .arg(b.bottomMargin())
                 .arg(b.lineHeightType())
                 .arg(b.lineHeight())
                 .arg(tabs.join(u','));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      // A fragment is a stretch of text with one character format. A run split in two in the
      // output therefore means that the format changed in between.
      const QTextFragment f = it.fragment();
      const QTextCharFormat c = f.charFormat();
      // A run without a foreground brush is written as "auto", which keeps the automatic colour
      // apart from an explicit black (#000000). Weights above Medium count as bold.
      lines << QStringLiteral("  [%1] %2 %3pt%4%5%6%7 %8")
                   .arg(f.text(), c.fontFamilies().toStringList().value(0))
                   .arg(c.fontPointSize())
                   .arg(c.fontWeight() > QFont::Medium ? " b" : "")
                   .arg(c.fontItalic() ? " i" : "")
                   .arg(c.fontUnderline() ? " ul" : "")
                   .arg(c.fontStrikeOut() ? " s" : "")
                   .arg(c.hasProperty(QTextFormat::ForegroundBrush) ? c.foreground().color().name() : "auto");
    }
  }
  return lines;
}

QString Joined(const QStringList &lines) { return lines.join(u'\n'); }

using richtext = EngineTest;

}  // namespace

TEST(rtf, ReadsRichEditFixture) {
  QTextDocument doc;
  ReadRtf(ReadFixture(QStringLiteral("card_text.rtf")), doc);
  // The line height types are taken from Qt's enum, so the expected text does not rest on their
  // numeric values.
  const QString lh = QString::number(QTextBlockFormat::ProportionalHeight);
  const QString fixed = QString::number(QTextBlockFormat::FixedHeight);
  // Lengths are pixels at 96 dpi, 15 twips each: a space of 200 twips after the paragraph is 13.33
  // px. Dividing by 15.0 and formatting with arg gives the same digits as Describe. The line break
  // U+2028 stays inside its paragraph and starts no new one.
  const QStringList expected = {
      QStringLiteral("para align=%1 l=0 r=0 fi=0 sb=0 sa=%2 lh=%3/115 tabs=")
          .arg(int(Qt::AlignHCenter))
          .arg(200 / 15.0)
          .arg(lh),
      QStringLiteral("  [Kort för år] Arial 14pt b #ff0000"),
      QStringLiteral("para align=%1 l=48 r=24 fi=-24 sb=8 sa=0 lh=0/0 tabs=96,192").arg(int(Qt::AlignLeft)),
      QStringLiteral("  [Namn:\t] Arial 10pt auto"),
      QStringLiteral("  [{Namn}] Arial 10pt i auto"),
      QStringLiteral("para align=%1 l=0 r=0 fi=0 sb=0 sa=0 lh=0/0 tabs=").arg(int(Qt::AlignRight)),
      QStringLiteral("  [Pris 100 €] Arial 10pt ul auto"),
      QStringLiteral("  [, ] Arial 10pt auto"),
      QStringLiteral("  [gammalt] Arial 10pt s auto"),
      QStringLiteral("  [ och ] Arial 10pt auto"),
      QStringLiteral("  [blått] Times New Roman 12pt #000080"),
      QStringLiteral("para align=%1 l=0 r=0 fi=0 sb=0 sa=0 lh=%2/20 tabs=").arg(int(Qt::AlignJustify)).arg(fixed),
      QStringLiteral("  [Rad ett\u2028rad två med \\ och\u00A0mellanslag] Times New Roman 12pt #000080"),
  };
  EXPECT_EQ(Joined(Describe(doc)), Joined(expected));
}

TEST(rtf, ReadsGroupsAndSkipsDestinations) {
  QTextDocument doc;
  ReadRtf(ReadFixture(QStringLiteral("groups.rtf")), doc);
  // Formatting ends with its group: the nested run is bold and italic, and the text after the
  // groups is plain again. Text of a skipped destination would show up here as an extra run. The
  // last line has no run below it, since an empty paragraph is still a block.
  const QStringList expected = {
      QStringLiteral("para align=%1 l=0 r=0 fi=0 sb=0 sa=0 lh=0/0 tabs=").arg(int(Qt::AlignLeft)),
      QStringLiteral("  [Före ] Arial 10pt auto"),
      QStringLiteral("  [fet ] Arial 10pt b auto"),
      QStringLiteral("  [och kursiv] Arial 10pt b i auto"),
      QStringLiteral("  [ efter Δ klar] Arial 10pt auto"),
      QStringLiteral("para align=%1 l=0 r=0 fi=0 sb=0 sa=0 lh=0/0 tabs=").arg(int(Qt::AlignLeft)),
      QStringLiteral("  [Sättet] Arial 12pt auto"),
      QStringLiteral("para align=%1 l=0 r=0 fi=0 sb=0 sa=0 lh=0/0 tabs=").arg(int(Qt::AlignLeft)),
  };
  EXPECT_EQ(Joined(Describe(doc)), Joined(expected));
}

TEST(rtf, RoundTripKeepsEverything) {
  for (const QString name : {QStringLiteral("card_text.rtf"), QStringLiteral("groups.rtf")}) {
    SCOPED_TRACE(name.toStdString());
    QTextDocument first;
    ReadRtf(ReadFixture(name), first);
    // The written text is not compared with the fixture, since the same document can be spelt in
    // several ways in RTF. What counts is that reading it gives the same description.
    const QString written = WriteRtf(first);
    QTextDocument second;
    ReadRtf(written, second);
    EXPECT_EQ(Joined(Describe(second)), Joined(Describe(first))) << written.toStdString();
    // Writing the reread document must give the same characters, so repeated loading and saving
    // does not make the text drift.
    EXPECT_EQ(WriteRtf(second), written);
  }
}

TEST(rtf, WriterEscapesInRichEditStyle) {
  QTextDocument doc;
  // The text holds one character for each way of writing: braces and backslash are escaped, å and
  // € have a byte in code page 1252 (e5 and 80), and the emoji has none. It goes out as its two
  // UTF-16 halves in signed 16-bit form: 0xD83D is 55357 - 65536 = -10179, and 0xDE00 is -8704.
  doc.setPlainText(QStringLiteral("Hej {Namn} \\ å € \U0001F600\tslut"));
  const QString rtf = WriteRtf(doc);
  // The compared start stops before the font name, which depends on the default font where the
  // test runs.
  EXPECT_TRUE(rtf.startsWith(QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 ")))
      << rtf.toStdString();
  EXPECT_TRUE(rtf.contains(QLatin1String("\\viewkind4\\uc1\\pard ")));
  EXPECT_TRUE(rtf.contains(QLatin1String("Hej \\{Namn\\} \\\\ \\'e5 \\'80 \\u-10179?\\u-8704?\\tab slut\\par\r\n")))
      << rtf.toStdString();
  EXPECT_TRUE(rtf.endsWith(QLatin1String("}\r\n")));
  QTextDocument back;
  ReadRtf(rtf, back);
  // The fallback marks must be skipped and the two halves joined again for the texts to match.
  EXPECT_EQ(back.toPlainText(), doc.toPlainText());
}

TEST(rtf, DamagedInputIsReadAsFarAsItGoes) {
  struct Case {
    const char *what;
    QString rtf;
    QString text;
  };
  // The x sits inside 5000 nested groups and the y follows their closing braces. Getting "axy"
  // requires the reader to cope with the depth and to return to the outer group.
  const QString deep = QStringLiteral("{\\rtf1 a") + QString(5000, u'{') + QStringLiteral("\\b x") +
                       QString(5000, u'}') + QStringLiteral("y}");
  const Case cases[] = {
      {"truncated", QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\b Hal"), QStringLiteral("Hal")},
      {"truncated escape", QStringLiteral("{\\rtf1 A\\'4"), QStringLiteral("A")},
      {"trailing backslash", QStringLiteral("{\\rtf1 A\\"), QStringLiteral("A")},
      {"truncated font table", QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Ari"), QString()},
      {"extra closing braces", QStringLiteral("{\\rtf1 A}}}B"), QStringLiteral("A")},
      {"stray closing brace first", QStringLiteral("}{\\rtf1 A}"), QString()},
      {"unclosed groups", QStringLiteral("{\\rtf1{\\b A{\\i B"), QStringLiteral("AB")},
      {"misspelt words", QStringLiteral("{\\rtf1\\bxyz\\parr\\fs A\\zz9 B}"), QStringLiteral("AB")},
      {"huge bin", QStringLiteral("{\\rtf1 A\\bin999999999 xyz}"), QStringLiteral("A")},
      {"bin with braces", QStringLiteral("{\\rtf1 A\\bin3 }}}B}"), QStringLiteral("AB")},
      {"negative bin", QStringLiteral("{\\rtf1 A\\bin-5 B}"), QStringLiteral("AB")},
      {"unicode out of range", QStringLiteral("{\\rtf1 \\u99999?A\\u-40000?B\\u-3913?}"),
       QStringLiteral("AB") + QChar(0xF0B7)},
      {"lone surrogate", QStringLiteral("{\\rtf1 \\u-10179?A}"), QStringLiteral("A")},
      {"huge fallback count", QStringLiteral("{\\rtf1\\uc99999 \\u65 BCD}"), QString(QChar(u'A'))},
      {"huge parameter", QStringLiteral("{\\rtf1\\fs99999999999999999999 A\\li-99999999999 B}"),
       QStringLiteral("AB")},
      {"NUL ends", QStringLiteral("{\\rtf1 A") + QChar(0) + QStringLiteral("B}"), QStringLiteral("A")},
      {"deep nesting", deep, QStringLiteral("axy")},
      {"empty", QString(), QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QTextDocument doc;
    ReadRtf(c.rtf, doc);
    // Reading reports no error to the test, so the text that survives is the whole check;
    // formatting is not looked at.
    EXPECT_EQ(doc.toPlainText(), c.text);
  }
}

TEST(rtf, OutOfTableValuesFallBack) {
  QTextDocument doc;
  // Font 7 and colour 9 are in neither table, so the run gets the default font Arial and the
  // automatic colour. \fs0 becomes 1 point, and \fs9999, which would be 4999.5 points, is held at
  // 1638.
  ReadRtf(QStringLiteral("{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red1\\green2\\blue3;}"
                         "\\f7\\cf9\\fs0 A\\fs9999 B}"),
          doc);
  const QStringList lines = Describe(doc);
  // One paragraph line and two run lines; the index access below needs all three.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(1), QStringLiteral("  [A] Arial 1pt auto"));
  EXPECT_EQ(lines.at(2), QStringLiteral("  [B] Arial 1638pt auto"));
}

TEST_F(richtext, EnlargeRtfFontSizes) {
  // Sizes are half-points and the step grows with them: 20 becomes 21, but 28 becomes 30. In these
  // cases the text between \fs and the next space must be a bare number. "24\b" and "x\fs24" are
  // not, and a size at the very end has no space after it, so they stay unchanged.
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {QStringLiteral("\\fs24 x"), QStringLiteral("\\fs25 x")},
      {QStringLiteral("\\fs0 x"), QStringLiteral("\\fs0 x")},
      {QStringLiteral("\\fs24\\b x"), QStringLiteral("\\fs24\\b x")},
      {QStringLiteral("a\\fs20 b\\fs28 c"), QStringLiteral("a\\fs21 b\\fs30 c")},
      {QStringLiteral("\\fsx\\fs24 y"), QStringLiteral("\\fsx\\fs24 y")},
      {QStringLiteral("end\\fs24"), QStringLiteral("end\\fs24")},
      {QStringLiteral("\\fs9 \\fs 1"), QStringLiteral("\\fs10 \\fs 1")},
  };
  for (const auto &c : cases) {
    // The function edits its argument in place, so it works on a copy and the input stays
    // available for the failure message.
    QString rtf = c.in;
    EnlargeRtfFontSizes(rtf);
    EXPECT_EQ(rtf, c.out) << c.in.toStdString();
  }
}

TEST_F(richtext, ScaleRichTextFontsEnlargesEveryRun) {
  QTextDocument doc;
  // \fs24 is 12 points and grows to 12.5, \fs40 is 20 points and grows to 21. Both runs are scaled
  // from their own size, and bold is kept.
  LoadRichText(doc, QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs24 A\\b\\fs40 B\\par}"));
  ScaleRichTextFonts(doc);
  const QStringList lines = Describe(doc);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(1), QStringLiteral("  [A] Arial 12.5pt auto"));
  EXPECT_EQ(lines.at(2), QStringLiteral("  [B] Arial 21pt b auto"));
}

TEST_F(richtext, LoadRichTextStoredForms) {
  // U+00FF breaks a line in plain text but adds no second break after \par in rich text. [NULL]
  // cuts off what follows, including the closing brace of rich text, and the part before it still
  // loads. Text starting with "{\rt" but not "{\rtf" is kept literally as plain text.
  const struct {
    const char *what;
    QString value;
    QStringList blocks;
  } cases[] = {
      {"TAB in plain text", QStringLiteral("a[TAB]b"), {QStringLiteral("a\tb")}},
      {"TAB in rich text", QStringLiteral("{\\rtf1 a[TAB]b}"), {QStringLiteral("a\tb")}},
      {"line marks in plain text", QStringLiteral("Rad 1\u00FFRad 2\r\nRad 3"),
       {QStringLiteral("Rad 1"), QStringLiteral("Rad 2"), QStringLiteral("Rad 3")}},
      {"line marks in rich text", QStringLiteral("{\\rtf1 A\\par\u00FFB\\par\u00FF}"),
       {QStringLiteral("A"), QStringLiteral("B")}},
      {"NULL ends rich text", QStringLiteral("{\\rtf1 Synlig\\par [NULL]Dold}"), {QStringLiteral("Synlig")}},
      {"NULL ends plain text", QStringLiteral("Synlig[NULL]Dold"), {QStringLiteral("Synlig")}},
      {"not RTF", QStringLiteral("{\\rt Hej}"), {QStringLiteral("{\\rt Hej}")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTextDocument doc;
    LoadRichText(doc, c.value);
    QStringList blocks;
    // Collecting block by block also checks the number of paragraphs: an empty one left by a final
    // \par would appear as an extra entry.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) blocks << block.text();
    EXPECT_EQ(blocks, c.blocks);
  }
}
