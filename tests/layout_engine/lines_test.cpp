/*
 * Checks how values are read from and written to layout lines, which are records of TAB-separated
 * fields that begin with a short key, such as lft10,00. Most readers are tried on literal records.
 * For zoomed keys the result also depends on Engine().LayoutZoom and on the decimal separator in
 * force, so tests set these before they read. The zoom is not put back by the tests themselves;
 * one of them checks that it starts at 100. The last tests turn to the engine log and to font
 * metrics.
 */
#include <QImage>
#include <QPainter>

#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "layout_engine/reader/layout_lines.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

using lines = EngineTest;

LocaleFormats WithDecimal(QChar separator) {
  LocaleFormats formats = LocaleFormats::Swedish();
  formats.decimalSeparator = separator;
  return formats;
}

// LayoutZoom is a percentage: at 150, wid1,10 gives 1.5 * 1,10 = 1,65. A zoomed key is rewritten
// as a number even at 100, which is why fsz2.5 comes back with a comma and an empty value as 0.
// Other keys return their text as it stands.
TEST_F(lines, GetLayValueFindsFieldsAndScalesZoomedKeys) {
  struct Case {
    double zoom;
    const char *key;
    QString record;
    QString expected;
  } cases[] = {
      {200, "lft", "typftx\tlft10,00\ttop5,50", "20"},
      {200, "top", "typftx\tlft10,00\ttop5,50", "11"},
      {200, "typ", "typftx\tlft10,00\ttop5,50", "ftx"},
      {150, "wid", "typftx\twid1,10\t", "1,65"},
      {100, "fsz", "typftx\tfsz2.5\t", "2,5"},  // read with ".", written with the locale's ","
      {100, "top", "top5\ttypftx", "5"},        // first field without a leading TAB
      {100, "top", "typftx\tTOP5\t", ""},       // keys match with exact case
      {100, "top", "typftx\ttop1\ttop2\t", "1"},  // the first field wins
      {250, "top", "typftx\ttop\tlft1", "0"},     // found but empty zoomed key
      {250, "dat", "typftx\tdat\tlft1", ""},      // found but empty plain key
      {100, "top", "typftx\tlft1\t", ""},         // missing
      {100, "lft", "typftx\tdatxlft5\t", ""},     // only at the start of a field
      {100, "dat", "typdtx\tdatNamn[DB]uc\tlft1", "Namn[DB]uc"},
      {100, "typ", "not a layout line", ""},
      {100, "typ", "", ""},
  };
  for (const Case &c : cases) {
    Engine().LayoutZoom = c.zoom;
    EXPECT_EQ(GetLayValue(QLatin1String(c.key), c.record), c.expected) << c.key << " in " << c.record.toStdString();
  }
}

TEST_F(lines, ZoomStartsAtNaturalSizeAndWritesTheLocaleSeparator) {
  EXPECT_EQ(Engine().LayoutZoom, 100);
  EXPECT_EQ(GetLayValue("top", "typftx\ttop5,25"), "5,25");

  ScopedLocaleFormats point(WithDecimal('.'));
  Engine().LayoutZoom = 150;
  EXPECT_EQ(GetLayValue("wid", "typftx\twid1,10"), "1.65");
  // What GetLayValue writes, LayStrToFloat reads back as the same number.
  Engine().LayoutZoom = 100.0 / 3.0;
  // One third is written with at most 17 characters, room for the leading zero, the point and 15
  // digits, which keeps the value read back within 1e-15.
  const QString third = GetLayValue("hei", "typftx\thei1");
  EXPECT_NEAR(LayStrToFloat(third), 1.0 / 3.0, 1e-15);
  EXPECT_LE(third.size(), 17);
}

TEST_F(lines, GetLayFloatGivesTheZoomedNumberDirectly) {
  Engine().LayoutZoom = 200;
  EXPECT_DOUBLE_EQ(GetLayFloat("lft", "typftx\tlft10,25\t"), 20.5);
  EXPECT_DOUBLE_EQ(GetLayFloat("ang", "typftx\tang90\t"), 90);  // not a zoomed key
  EXPECT_DOUBLE_EQ(GetLayFloat("top", "typftx\t"), 0);
}

TEST_F(lines, LayStrToFloatReadsEitherSeparatorUnderEitherLocale) {
  for (QChar separator : {QChar(','), QChar('.')}) {
    ScopedLocaleFormats formats(WithDecimal(separator));
    EXPECT_DOUBLE_EQ(LayStrToFloat("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(LayStrToFloat("12,5"), 12.5);
    EXPECT_DOUBLE_EQ(LayStrToFloat(""), 0);
  }
}

TEST_F(lines, NumbersThatAreNoNumbersThrowNamingTheText) {
  // A plain EXPECT_THROW would not show the message, so the error is caught by hand; FAIL ends the
  // test if none comes.
  try {
    LayStrToFloat("12mm");
    FAIL() << "no error";
  } catch (const ConversionError &error) {
    EXPECT_TRUE(error.message().contains("12mm")) << error.message().toStdString();
  }
  EXPECT_THROW(GetLayValue("lft", "typftx\tlft12mm\t"), ConversionError);
  EXPECT_THROW(GetLayFloat("lft", "typftx\tlft1.2,3\t"), ConversionError);
  // Keys that are not zoomed are never read as numbers.
  EXPECT_EQ(GetLayValue("col", "typftx\tcol12mm\t"), "12mm");
}

TEST_F(lines, OtherReaders) {
  // Key of any length, case ignored, never scaled.
  Engine().LayoutZoom = 200;
  // Scaling would give 10 here. GetLayValue finds nothing in the same record, as its keys are case
  // sensitive.
  EXPECT_EQ(GetLayValueNoCase("top", "typftx\tTOP5\t"), "5");
  EXPECT_EQ(GetLayValueNoCase("ETK", "typcsz\tetk3"), "3");
  EXPECT_EQ(GetLayValueNoCase("wid", "typcsz\thei2\t"), "");
  // Entries written name=value.
  const QString image = "typfim\tdatx.jpg\tImFx=3;4\tImFxLineSpace=2\t";
  EXPECT_EQ(GetLayEntryValue("ImFx", image), "3;4");
  EXPECT_EQ(GetLayEntryValue("imfx=", image), "3;4");
  EXPECT_EQ(GetLayEntryValue("imfxlinespace", image), "2");
  EXPECT_EQ(GetLayEntryValue("", image), "");
  // Anywhere: three characters after the start of the match.
  EXPECT_EQ(GetLayValueAnywhere("top", "typftxtop5\tlft1"), "5");
  EXPECT_EQ(GetLayValueAnywhere("abc", "typftx\ttop5"), "");
  EXPECT_EQ(GetLayValueAnywhere("top", "typftx\ttop"), "");
}

// An empty value removes the field together with one TAB. A new key is appended with a TAB after
// it, and one before it if a non-empty record does not end in one. An empty key changes nothing.
// The last case shows that top inside typtop is not taken for a field.
TEST_F(lines, SetLayValueReplacesRemovesOrAppends) {
  struct Case {
    const char *key;
    const char *value;
    QString record;
    QString expected;
  } cases[] = {
      {"wid", "", "typshp\twid5\thei3\t", "typshp\thei3\t"},
      {"col", "255", "typshp\twid5", "typshp\twid5\tcol255\t"},
      {"wid", "7", "typshp\twid5\thei3", "typshp\twid7\thei3"},
      {"wid", "7", "typshp\twid5\thei3\t", "typshp\twid7\thei3\t"},
      {"typ", "", "typshp\twid5", "wid5"},
      {"hei", "", "typshp\thei3", "typshp"},
      {"col", "", "typshp\t", "typshp\t"},
      {"col", "1", "", "col1\t"},
      {"col", "", "", ""},
      {"", "x", "typshp", "typshp"},
      {"top", "9", "\ttyptop\ttop1\t", "\ttyptop\ttop9\t"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(SetLayValue(c.key, c.value, c.record), c.expected) << c.key << "=" << c.value;
}

TEST_F(lines, CountFieldsBySeparator) {
  EXPECT_EQ(CountFieldsBySeparator("a;b;c", ";"), 3);
  // A separator at the end does not open another field.
  EXPECT_EQ(CountFieldsBySeparator("a||b||c||", "||"), 3);
  EXPECT_EQ(CountFieldsBySeparator("abc", ";"), 1);
}

TEST_F(lines, WriteEngineLogOnlyIntoAnExistingLog) {
  ScopedProgramFolder folder;
  const QString log = folder.path() + "/log.txt";
  WriteEngineLog("PrintAt - %d", {1});
  EXPECT_FALSE(QFile::exists(log));
  // The log has to exist before anything is written; the call above must not create it.
  WriteBytes(log, QByteArray());
  WriteEngineLog("PrintAt - %d", {1});
  WriteEngineLog("OpenVXBLayoutExNoLogos - Fil: %s", {"x.vxb"});
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> logged = file.readAll().split('\n');
  // Two lines ending in CR LF, split at LF, give two parts that keep their CR and an empty third.
  ASSERT_EQ(logged.size(), 3);
  EXPECT_TRUE(logged[0].endsWith(" PrintAt - 1\r"));
  EXPECT_TRUE(logged[1].endsWith(" OpenVXBLayoutExNoLogos - Fil: x.vxb\r"));
}

TEST_F(lines, GetFontAscentFollowsThePaintersFont) {
  QImage image(50, 50, QImage::Format_RGB32);
  QPainter painter(&image);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(10);
  painter.setFont(font);
  const int small = GetFontAscent(painter);
  font.setPixelSize(40);
  // The painter holds a copy of the font, so the new size counts only after setFont. Four times
  // the size must give more than three times the ascent, with room for rounding.
  painter.setFont(font);
  const int large = GetFontAscent(painter);
  EXPECT_GT(small, 0);
  EXPECT_GT(large, 3 * small);
}

}  // namespace
