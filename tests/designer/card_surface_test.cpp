// The designer's card surface: what the print leaves out is marked (and not
// drawn with the marks off), the values the surface is drawn with, and texts
// measured with the font they print in.
#include <gtest/gtest.h>

#include <QDate>
#include <QImage>

#include "designer/core/card_surface.h"
#include "tests/designer/designer_test_support.h"
#include "tests/designer/designer_window_support.h"
#include "tests/support/test_support.h"

namespace {

// The share of the box's pixels whose colour is c (within 16 on each channel).
double ShareOf(const QImage &image, const QRect &box, QColor c) {
  int hits = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      hits += qAbs(p.red() - c.red()) <= 16 && qAbs(p.green() - c.green()) <= 16 && qAbs(p.blue() - c.blue()) <= 16;
    }
  return double(hits) / (box.width() * box.height());
}

// A red filled rectangle marked not to print, the same rectangle printed, an
// older two-of-five barcode, and a text without a style (fst), which the
// print refuses ("error: 89").
const char kNotPrinted[] =
    "typftx\tlft40,00\ttop20,00\twid40,00\thei10,00\tfnmArial\tfsz8,00\tdatWWWW\r\n"
    "typshp\tlft5,00\ttop5,00\twid20,00\thei10,00\tknd0\tbcl255\tpcl-1\tpsz0\tprn0\t\r\n"
    "typshp\tlft30,00\ttop5,00\twid20,00\thei10,00\tknd0\tbcl255\tpcl-1\tpsz0\t\r\n"
    "typbar\tlft5,00\ttop20,00\twid30,00\thei10,00\tdig8\ttic1,50\ttin0,50\tang0\tchk1\tdat12345670\r\n";

TEST(cardsurface, WhatThePrintLeavesOutIsMarked) {
  CommandWindow w(QString::fromLatin1(kNotPrinted));
  const QRect hidden(22, 22, 74, 34), printed(122, 22, 74, 34), bars(22, 82, 114, 34), refused(162, 82, 154, 34);
  const QImage marked = w.window.pCard->CardSurfaceImage();
  SaveTestShot(marked, QStringLiteral("_marks"));
  EXPECT_GT(ShareOf(marked, printed, Qt::red), 0.99);
  // Dimmed and hatched: no longer the printed red, not left out either.
  EXPECT_LT(ShareOf(marked, hidden, Qt::red), 0.05);
  EXPECT_LT(ShareOf(marked, hidden, Qt::white), 0.05);
  EXPECT_LT(ShareOf(marked, bars, Qt::white), 0.95);
  EXPECT_LT(ShareOf(marked, refused, Qt::white), 0.9);
  // The text is written as read, without a style: it still prints nothing.
  EXPECT_FALSE(ObjectToText(w.layout(), w.object(0)).contains(QLatin1String("\tfst")));

  w.window.pCard->SetSurfaceOptions(SurfaceOptions{true, false});
  // Drawn again at every change, the surface writes nothing into the
  // engine's log, which keeps what was printed.
  const QString log = w.program.path() + QStringLiteral("/log.txt");
  ASSERT_TRUE(WriteFileBytes(log, QByteArray()));
  const QImage plain = w.window.pCard->CardSurfaceImage();
  EXPECT_EQ(ReadFileBytes(log), QByteArray());
  EXPECT_GT(ShareOf(plain, printed, Qt::red), 0.99);
  EXPECT_EQ(ShareOf(plain, hidden, Qt::white), 1.0);
  EXPECT_EQ(ShareOf(plain, bars, Qt::white), 1.0);
  EXPECT_EQ(ShareOf(plain, refused, Qt::white), 1.0);

  // "Visa hjälpmarkeringar" of the zoom menu: off, neither guides nor marks;
  // on again, both.
  w.window.pCard->SetSurfaceOptions(SurfaceOptions{});
  ASSERT_TRUE(w.window.miDesignAids->isChecked());
  w.window.miDesignAids->trigger();
  EXPECT_FALSE(w.window.pCard->surfaceOptions().guides || w.window.pCard->surfaceOptions().marks);
  EXPECT_EQ(ShareOf(w.window.pCard->CardSurfaceImage(), hidden, Qt::white), 1.0);
  w.window.miDesignAids->trigger();
  EXPECT_TRUE(w.window.pCard->surfaceOptions().guides && w.window.pCard->surfaceOptions().marks);
}

TEST(cardsurface, ValuesGivenAndSamples) {
  CommandDocument w(QStringLiteral(
      "typdtx\tlft1,00\ttop1,00\twid30,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatNamn[DB]\r\n"
      "typdtx\tlft1,00\ttop7,00\twid30,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatEfternamn[DB]\r\n"
      "typdtx\tlft1,00\ttop13,00\twid30,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatgiltigttom[DB]Date|yyyy\r\n"
      "typbam\tlft1,00\ttop20,00\twid40,00\thei8,00\tbtpcode128\ttdt998877\tdattillstnr[DB]\r\n"
      "typbam\tlft1,00\ttop30,00\twid40,00\thei8,00\tbtpcode128\tdatstreckkod[DB]\r\n"
      "typpho\tlft50,00\ttop1,00\twid20,00\thei20,00\tkndDB\tdatkommunlogo[DB]\t\r\n"));
  w.document.SetFieldValues({QStringLiteral("Namn\tAnna"), QStringLiteral("tillstnr\t")});
  const QStringList values = w.surface.SurfaceValues().Variables.value_or(QStringList());
  const struct {
    const char *line;
    bool present;
  } table[] = {
      {"Namn\tAnna", true},         // given
      {"tillstnr\t", true},         // given empty: the barcode prints nothing, as in print
      {"Efternamn\t«Efternamn»", true},
      {"streckkod\t", false},       // no test data: nothing to show
      {"kommunlogo\t", false},      // a picture's name is never made up
  };
  for (const auto &row : table) {
    const QString line = QString::fromUtf8(row.line);
    bool found = false;
    for (const QString &value : values) found = found || value == line || (line.endsWith(u'\t') && value.startsWith(line));
    EXPECT_EQ(found, row.present) << row.line;
  }
  EXPECT_TRUE(values.contains(QStringLiteral("giltigttom\t") + QDate::currentDate().toString(Qt::ISODate)));
  EXPECT_FALSE(values.contains(QStringLiteral("tillstnr\t998877")));
  w.document.SetFieldValues({});
  EXPECT_TRUE(w.surface.SurfaceValues().Variables->contains(QStringLiteral("tillstnr\t998877")));
}

// The rightmost column of the picture that holds a pixel that is not white.
int RightmostInk(const QImage &image) {
  for (int x = image.width() - 1; x >= 0; --x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != QColor(Qt::white)) return x;
  return -1;
}

TEST(cardsurface, TextsLengthenedToWhatTheyPrint) {
  // Sizes in points print at 101,6 pixels per inch: a box measured at 96
  // would cut the text's end off.
  for (int zoom : {100, 200}) {
    SCOPED_TRACE(zoom);
    CommandDocument w(QStringLiteral("typftx\tlft2,00\ttop2,00\twid5,00\thei5,00\tfnmArial\tfsp14\tfst1\tdatWWWWWWWWWWWW\r\n"));
    w.document.SetDesignerZoom(zoom);
    DesignObject &text = w.object(0);
    w.document.GrowLabelToText(text.id);
    w.surface.SetSurfaceOptions(SurfaceOptions{false, false});
    const int ink = RightmostInk(w.surface.CardSurfaceImage());
    EXPECT_LE(ink, text.bounds.right() + 1);
    EXPECT_GE(ink, text.bounds.right() - 3);
  }
}

}  // namespace
