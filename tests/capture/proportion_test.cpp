// Target sizes: the pixel size of each form, the caller's values kept for a
// ratio or a size that cannot give one, and the display form.
#include "capture/proportion.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

TEST(proportion, ParsesMillimetresAndPixels) {
  struct Case {
    const char *text;
    int width, height;
  } cases[] = {
      {"85:54\t300", 1004, 638}, {"85:54;300", 1004, 638}, {"85,6:54\t300", 1011, 638},
      {"85.6:54\t300", 1011, 638}, {"300:400\tpx", 300, 400}, {"300:400;px", 300, 400},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    int width = 7, height = 9;
    EXPECT_TRUE(ParseProportion(QString::fromUtf8(c.text), width, height));
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// A ratio leaves the caller's size; so does any text whose width, height or
// resolution is no number above 0, instead of dividing by zero later.
TEST(proportion, KeepsTheCallersSizeUnlessTwoPositiveSizes) {
  for (const char *text : {"3:4", "3:0\t300", "a:4\tpx", "85:54\t0", "-85:54\t300", "85:54\t-300", "3:", ":4",
                           "3:4\tabc", "3:4\t-300", ";;"}) {
    SCOPED_TRACE(text);
    int width = 7, height = 9;
    EXPECT_TRUE(ParseProportion(QString::fromUtf8(text), width, height));
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
  }
  int width = 7, height = 9;
  EXPECT_FALSE(ParseProportion(QString(), width, height));
  EXPECT_EQ(width, 7);
}

TEST(proportion, RatioIsZeroWithoutTwoPositiveSizes) {
  EXPECT_DOUBLE_EQ(ProportionRatio(QStringLiteral("3:4")), 0.75);
  EXPECT_DOUBLE_EQ(ProportionRatio(QStringLiteral("85:54\t300")), 85.0 / 54.0);
  for (const char *text : {"3:0", "a:4\tpx", ":4", "", "-3:4"}) EXPECT_EQ(ProportionRatio(QString::fromUtf8(text)), 0) << text;
}

TEST(proportion, DisplayForms) {
  EXPECT_EQ(ProportionDisplayText(QStringLiteral("3:4")), QStringLiteral("3:4"));
  EXPECT_EQ(ProportionDisplayText(QStringLiteral("300:400\tpx")), QStringLiteral("300 x 400 px"));
  EXPECT_EQ(ProportionDisplayText(QStringLiteral("85:54\t300")), QStringLiteral("85 x 54 mm  300 dpi"));
  EXPECT_EQ(ProportionDisplayText(QStringLiteral("85:54;300")), QStringLiteral("85 x 54 mm  300 dpi"));
}
