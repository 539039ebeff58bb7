// designer.wysiwyg.<layout>: the designer's card surface, grabbed with its
// guides and marks off, against the engine's print of the same layout at the
// same scale (100 % and 200 %) with the same field values, photo and
// signature. At most 0,5 % of the pixels may differ by more than 32/255, with
// no shift allowed; the difference pictures go to build/test-shots/.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>


#include "tests/designer/designer_test_support.h"
#include "tests/designer/wysiwyg_support.h"

namespace {

constexpr double kMostDiffering = 0.5;  // percent

// The share of pixels that are not white: a pair of empty pictures would
// match without showing anything.
double InkPercent(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  qint64 ink = 0;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) ink += row[x] != qRgb(255, 255, 255) ? 1 : 0;
  }
  return rgb.isNull() ? 0 : 100.0 * double(ink) / (double(rgb.width()) * rgb.height());
}

class WysiwygTest : public ::testing::Test {
 public:
  explicit WysiwygTest(const WysiwygLayout &layout) : layout_(layout) {}

  void TestBody() override {
    FreshDesignerState fresh;
    WysiwygProgram program;
    WysiwygInputs inputs = WysiwygInputsOf(layout_.file);
    ASSERT_FALSE(inputs.variables.isEmpty());
    for (int zoom : {100, 200}) {
      SCOPED_TRACE(zoom);
      inputs.zoom = zoom;
      const WysiwygResult drawn = DrawDesignerAndEngine(inputs);
      ASSERT_TRUE(drawn.error.isEmpty()) << drawn.error.toStdString();
      // The card is as wide as its millimetres at the zoom, within the pixel
      // that rounding at 200 % gives or takes; the pictures are compared where
      // both have pixels.
      EXPECT_LE(qAbs(drawn.designer.width() - drawn.engine.width()), 1);
      EXPECT_LE(qAbs(drawn.designer.height() - drawn.engine.height()), 1);
      EXPECT_GT(InkPercent(drawn.engine), 0.05);
      const PictureDifference difference = ComparePictures(drawn.designer, drawn.engine, 0);
      SaveTestShot(difference.diff, QStringLiteral("_%1").arg(zoom));
      EXPECT_LE(difference.percent(), kMostDiffering)
          << difference.differing << " of " << difference.total << " pixels differ";
    }
  }

 private:
  WysiwygLayout layout_;
};

// Every layout of tests/fixtures and data/ that the designer opens, at
// 100 %: not one pixel differs. (What the print leaves out and the data-field
// boxes of interface forms are marks of the designer's, off here.)
TEST(wysiwyg, EveryLayoutTheDesignerOpens) {
  FreshDesignerState fresh;
  WysiwygProgram program;
  int compared = 0;
  for (const QString &file : EveryLayoutFile()) {
    if (IsRefused(file)) continue;
    const QString name = QDir(QStringLiteral(MORVIK_SOURCE_DIR)).relativeFilePath(file);
    SCOPED_TRACE(name.toStdString());
    ToldBoxes told;
    const WysiwygResult drawn = DrawDesignerAndEngine(WysiwygInputsOf(name.toUtf8().constData()));
    ASSERT_TRUE(drawn.error.isEmpty()) << drawn.error.toStdString();
    const PictureDifference difference = ComparePictures(drawn.designer, drawn.engine, 0);
    if (difference.differing > 0) SaveTestShot(difference.diff, QFileInfo(file).completeBaseName());
    EXPECT_EQ(difference.differing, 0) << difference.percent() << " %";
    ++compared;
  }
  EXPECT_GE(compared, 40);
}

const bool kRegistered = [] {
  for (const WysiwygLayout &layout : kWysiwygLayouts) {
    ::testing::RegisterTest("wysiwyg", layout.name, nullptr, nullptr, __FILE__, __LINE__,
                            [layout]() -> ::testing::Test * { return new WysiwygTest(layout); });
  }
  return true;
}();

}  // namespace
