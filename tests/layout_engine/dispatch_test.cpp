/*
 * Paints layout lines onto an image canvas and compares the result with pixels worked out by hand.
 * A drawing test opens a canvas with StartCanvas at a chosen resolution, sends a header and one
 * object line through Row, and takes the image from EndCanvas to find its inked rectangle or read
 * single pixels. Rows sent between the two calls land on the same canvas. The last two tests check
 * state that outlives a Row call instead: the extent kept in Engine() and the painters registered
 * in ObjectPainters().
 */
#include "common/text/errors.h"
#include "layout_engine/reader/layout_lines.h"
#include "tests/layout_engine/paint_test_support.h"

namespace {

class dispatch : public PaintTest {};

const QString kHeader = L("typcsz|wid86,00|hei54,00");

// A black filled box without outline: its pixels are exactly the GDI box.
QString Block(const QString &extra = QString()) {
  // The extra text is joined straight onto "pcl-1", so it has to start with "|"; without it "prn0"
  // would become part of the pcl value.
  return L("typshp|lft10|top5|wid20|hei4|knd0|bcl0|pcl-1" + extra);
}

TEST_F(dispatch, BoxIsTurnedWithThePageAndMovedByTheOffsets) {
  struct Case {
    int dpm;
    int rotation;
    // The first number moves the box down and the second moves it right: {2, 3} takes 100,50 to
    // 130,70 at 10 px per mm.
    MmOffset offset;
    QRect box;
  };
  // 86 x 54 mm card, object lft 10, top 5, wid 20, hei 4 mm. At 254 dpi
  // 1 mm is 10 px; at 300 dpi 11.811 px (card 1016 x 638, box 118, 59, 236, 47).
  const Case cases[] = {
      {kDpm254, 0, {}, QRect(100, 50, 200, 40)},
      {kDpm254, 90, {}, QRect(450, 100, 40, 200)},  // left edge 54 - 5 - 4 = 45 mm, top 10 mm
      {kDpm254, 180, {}, QRect(560, 450, 200, 40)},
      {kDpm254, 270, {}, QRect(50, 560, 40, 200)},
      {kDpm254, 0, {2, 3}, QRect(130, 70, 200, 40)},
      {kDpm254, 45, {}, QRect(100, 50, 200, 40)},  // other angles leave the box
      {kDpm300, 0, {}, QRect(118, 59, 236, 47)},
      {kDpm300, 90, {}, QRect(532, 118, 47, 236)},
      {kDpm300, 180, {}, QRect(662, 532, 236, 47)},
      {kDpm300, 270, {}, QRect(59, 662, 47, 236)},
  };
  for (const Case &c : cases) {
    // The canvas is larger than the 1016 px long side of the card at 300 dpi, so the turned card
    // fits as well. The expected boxes there subtract rounded pixels, for example 638 - 59 - 47 =
    // 532 for the left edge at 90 degrees.
    StartCanvas(QSize(1100, 1100), c.dpm);
    EXPECT_TRUE(Row({kHeader, Block()}, 1, PrintAtMode::Preview, c.rotation, c.offset));
    EXPECT_EQ(InkRect(EndCanvas()), c.box) << "dpm " << c.dpm << " rotation " << c.rotation;
  }
}

TEST_F(dispatch, PrinterRuleAndCardPlaceholderByMode) {
  const PrintAtMode modes[] = {PrintAtMode::Preview, PrintAtMode::Printer, PrintAtMode::LayoutPicture,
                               PrintAtMode::LayoutPictureAsPrinted, PrintAtMode::PdfPage};
  struct Case {
    QString line;
    QList<PrintAtMode> drawnIn;
  };
  const QList<PrintAtMode> all(std::begin(modes), std::end(modes));
  const QList<PrintAtMode> notPrinter{PrintAtMode::Preview, PrintAtMode::LayoutPicture,
                                      PrintAtMode::LayoutPictureAsPrinted, PrintAtMode::PdfPage};
  // Only the exact text "0" in prn keeps an object off the printer; "00" and " 0" do not count as
  // zero. The card placeholder ignores prn and depends on the mode alone.
  const Case cases[] = {
      {Block(), all},
      {Block("|prn0"), notPrinter},
      {Block("|prn00"), all},
      {Block("|prn 0"), all},
      {L("typrtf|lft10|top5|wid20|hei10|prn0|dat{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hej\\par}"),
       notPrinter},
      {L("typcrd|lft10|top5|wid20|hei10|prn1"), {PrintAtMode::Preview, PrintAtMode::LayoutPicture}},
      {L("typcrd|lft10|top5|wid20|hei10|prn0"), {PrintAtMode::Preview, PrintAtMode::LayoutPicture}},
      // Types that draw nothing here: list objects, old barcodes, other case, unknown.
      {L("typbar|lft10|top5|wid20|hei4|dat123"), {}},
      {L("typlob|lft10|top5|wid20|hei4"), {}},
      {L("typSHP|lft10|top5|wid20|hei4|bcl0|pcl0"), {}},
      {L("typFTX|lft10|top5|wid20|hei4|fst0|datText"), {}},
      {L("typxyz|lft10|top5|wid20|hei4"), {}},
      {kHeader, {}},
  };
  for (const Case &c : cases) {
    for (PrintAtMode mode : modes) {
      StartCanvas(QSize(400, 200), kDpm254);
      // Row reports true even when the object is left out, so only the ink check below tells drawn
      // from skipped.
      EXPECT_TRUE(Row({kHeader, c.line}, 1, mode));
      EXPECT_EQ(!InkRect(EndCanvas()).isNull(), c.drawnIn.contains(mode))
          << c.line.toStdString() << " mode " << int(mode);
    }
  }
}

TEST_F(dispatch, ShapeOutlineFillAndKinds) {
  // psz 0 with a red fill: the outline takes the fill colour, not pcl's blue.
  StartCanvas(QSize(400, 200), kDpm254);
  // Colour numbers carry red in the low byte: 255 is red and 16711680 (0xFF0000) is blue.
  Row({kHeader, L("typshp|lft10|top5|wid20|hei4|knd0|bcl255|pcl16711680|psz0")}, 1, PrintAtMode::Preview);
  QImage &image = EndCanvas();
  EXPECT_EQ(InkRect(image), QRect(100, 50, 200, 40));
  // The first and last pixel of the box, 100 + 200 - 1 and 50 + 40 - 1, would show a blue outline;
  // the third point is the middle of the fill.
  for (const QPoint &p : {QPoint(100, 50), QPoint(299, 89), QPoint(200, 70)})
    EXPECT_EQ(image.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();

  // On a printer the size is a quarter millimetre smaller: round(197.5), round(37.5).
  StartCanvas(QSize(400, 200), kDpm254);
  Row({kHeader, Block()}, 1, PrintAtMode::Printer);
  EXPECT_EQ(InkRect(EndCanvas()), QRect(100, 50, 198, 38));

  // Kinds: an inked and a blank point for each, in the box 100,50 200x40.
  struct Kind {
    int knd;
    QPoint inked, blank;
  };
  // For the line kinds the blank point lies inside the box but at least 15 px from the line, so a
  // shape wrongly filled with the black bcl would be caught. The filled rectangle needs a blank
  // point outside the box.
  const Kind kinds[] = {
      {1, QPoint(200, 51), QPoint(101, 51)},  // ellipse: the corner stays blank
      {2, QPoint(200, 70), QPoint(200, 51)},  // horizontal line through the middle
      {3, QPoint(200, 60), QPoint(120, 70)},  // vertical line through the middle
      {4, QPoint(200, 70), QPoint(200, 85)},  // falling diagonal
      {5, QPoint(200, 70), QPoint(200, 55)},  // rising diagonal
      {0, QPoint(101, 51), QPoint(350, 70)},
  };
  for (const Kind &k : kinds) {
    StartCanvas(QSize(400, 200), kDpm254);
    Row({kHeader, L(QStringLiteral("typshp|lft10|top5|wid20|hei4|bcl0|pcl0|psz0,30|knd%1").arg(k.knd))}, 1,
        PrintAtMode::Preview);
    QImage &shape = EndCanvas();
    EXPECT_NE(shape.pixel(k.inked), qRgb(255, 255, 255)) << "knd " << k.knd;
    EXPECT_EQ(shape.pixel(k.blank), qRgb(255, 255, 255)) << "knd " << k.knd;
  }
}

TEST_F(dispatch, ShapeOpacityBlendsOverTheBackground) {
  StartCanvas(QSize(400, 200), kDpm254);
  // The two boxes cover rows 50 to 89 and 100 to 139, so neither blends into the other.
  Row({kHeader, L("typshp|lft10|top5|wid20|hei4|knd0|bcl255|pcl-1|opa50")}, 1, PrintAtMode::Preview);
  Row({kHeader, L("typshp|lft10|top10|wid20|hei4|knd0|bcl255|pcl-1|opa5x")}, 1, PrintAtMode::Preview);
  QImage &image = EndCanvas();
  const QRgb half = image.pixel(200, 70);
  // Half red over white keeps red at 255 and brings green and blue to about 127.5; the tolerances
  // allow for rounding.
  EXPECT_NEAR(qRed(half), 255, 1);
  EXPECT_NEAR(qGreen(half), 128, 2);
  EXPECT_NEAR(qBlue(half), 128, 2);
  EXPECT_EQ(image.pixel(200, 120), qRgb(255, 0, 0));  // not a whole number: opaque
}

TEST_F(dispatch, BadShapeNumbersThrowConversionError) {
  StartCanvas(QSize(400, 200), kDpm254);
  // Each line spoils or omits one number and keeps the others valid, so the exception can only
  // come from that one.
  const QString bad[] = {
      L("typshp|lft10|top5|wid20|hei4|pcl0"),          // bcl missing
      L("typshp|lft10|top5|wid20|hei4|bcl0"),          // pcl missing
      L("typshp|lft10|top5|wid20|hei4|bcl0|pclblå"),
      L("typshp|lft10|top5|wid20|hei4|bcl1,5|pcl0"),
      L("typshp|lft10|top5|wid20|hei4|bcl0|pcl0|knd1.5"),
  };
  for (const QString &line : bad)
    EXPECT_THROW(Row({kHeader, line}, 1, PrintAtMode::Preview), ConversionError) << line.toStdString();
  // An empty knd is a rectangle.
  EXPECT_TRUE(Row({kHeader, L("typshp|lft10|top5|wid20|hei4|bcl0|pcl0|psz0|knd")}, 1, PrintAtMode::Preview));
  EXPECT_EQ(InkRect(EndCanvas()).topLeft(), QPoint(100, 50));
}

TEST_F(dispatch, DrawnExtentKeepsTheLargestCard) {
  StartCanvas(QSize(100, 100), kDpm300);
  // The card size passed here counts, not the header's 86 mm, which would give 1016. Width and
  // height are kept separately: the result takes its width from the first card and its height from
  // the second.
  Row({kHeader}, 0, PrintAtMode::Preview, 0, {}, MmSize{85.6, 54});
  Row({kHeader}, 0, PrintAtMode::Preview, 0, {}, MmSize{50, 60});
  EXPECT_EQ(Engine().DrawnExtent.Width, 1011);   // round(85.6 x 11.811)
  EXPECT_EQ(Engine().DrawnExtent.Height, 709);   // round(60 x 11.811)
}

TEST_F(dispatch, PendingPaintersAreCalledByType) {
  // The painters are shared, and the lambda below refers to the local list, so the saved set must
  // be put back before the test ends.
  const ObjectPainterHooks saved = ObjectPainters();
  QStringList seen;
  ObjectPainters().Image = [&](ObjectContext &ctx) {
    seen << GetLayValue("typ", ctx.Line) + QString(" %1,%2").arg(ctx.X).arg(ctx.Y);
    // Returning false shows that Row hands the painter's own result back to its caller.
    return false;
  };
  StartCanvas(QSize(400, 200), kDpm254);
  EXPECT_FALSE(Row({kHeader, L("typfim|lft10|top5|wid20|hei4")}, 1, PrintAtMode::Preview));
  EXPECT_FALSE(Row({kHeader, L("typpho|lft1|top2|wid20|hei4|prn1")}, 1, PrintAtMode::Printer));
  // With prn0 on the printer the painter is not called, so Row gives true and the list stays at
  // two entries.
  EXPECT_TRUE(Row({kHeader, L("typpho|lft1|top2|wid20|hei4|prn0")}, 1, PrintAtMode::Printer));
  ObjectPainters() = {};
  // An object type without a registered painter is passed over and still counts as success.
  EXPECT_TRUE(Row({kHeader, L("typbam|lft1|top2|wid20|hei4")}, 1, PrintAtMode::Printer));
  EXPECT_EQ(seen, QStringList({"fim 100,50", "pho 10,20"}));
  ObjectPainters() = saved;
}

}  // namespace
