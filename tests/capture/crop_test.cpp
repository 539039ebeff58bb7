// The crop frame's geometry without a window: frame sizes, fitting of whole
// pictures and split scans, zoom, moves, turning and the eraser's rectangle.
#include "capture/crop_geometry.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// left and top are the picture's position relative to the frame. A display 640 wide over a frame
// 360 wide may have left from -280 to 0; outside that range an empty strip would show. The bounds
// can't both hold if the display is smaller than the frame.
void ExpectCovers(const CropGeometry &g) {
  EXPECT_LE(g.frame().width() - g.display().width(), g.left());
  EXPECT_LE(g.left(), 0);
  EXPECT_LE(g.frame().height() - g.display().height(), g.top());
  EXPECT_LE(g.top(), 0);
}

}  // namespace

TEST(crop, FrameSizes) {
  // ratio is width over height, and 0 picks the kind's own shape: 3:4 for a photo, 4:1 for a
  // signature. With 85:54 the frame is 720 wide and 720 * 54 / 85 = 457 high.
  struct Case {
    const char *name;
    int kind;
    CaptureMethodCode method;
    double ratio;
    QSize video;
    QSize frame;
  };
  const Case cases[] = {
      {"photo", 1, CaptureMethodCode::File, 0, {}, {360, 480}},
      {"photo 85:54", 1, CaptureMethodCode::File, 85.0 / 54, {}, {720, 457}},
      {"photo from a 640 x 480 camera", 1, CaptureMethodCode::DirectShow, 0, {640, 480}, {327, 436}},
      {"photo kind -1", -1, CaptureMethodCode::Twain, 0, {}, {360, 480}},
      {"signature", 2, CaptureMethodCode::File, 0, {}, {360, 90}},
      {"signature from a video driver", 2, CaptureMethodCode::VideoDriver, 0, {}, {720, 180}},
      {"signature 1:2", 2, CaptureMethodCode::Twain, 0.5, {}, {240, 480}},
      {"signature 4:1", 2, CaptureMethodCode::File, 4.0, {}, {360, 90}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CropGeometry::FrameSize(c.kind, c.method, c.ratio, c.video), c.frame);
  }
}

TEST(crop, FittingWholeAndSplit) {
  CropGeometry g;
  g.setFrame({360, 480});
  // The picture has to cover the frame, so the smaller of 2400 / 360 = 6.67 and 1800 / 480 = 3.75
  // becomes the scale. The display is then 640 x 480, and the spare width is shared: (360 - 640) /
  // 2 = -140.
  ASSERT_TRUE(g.Fit({2400, 1800}));
  EXPECT_DOUBLE_EQ(g.Scale(), 3.75);
  EXPECT_EQ(g.display(), QSize(640, 480));
  EXPECT_EQ(g.left(), -140);
  EXPECT_EQ(g.top(), 0);

  // A 2000 x 1500 scan split vertically at 70: the photo part, then the
  // signature part from the rest on the same geometry.
  g.setSplit(70, true);
  ASSERT_TRUE(g.Fit({2000, 1500}));
  // The split is a percentage of the scan's width: 70 % of 2000 is 1400. This part size stays in
  // the geometry and tells the next Fit where the signature begins.
  EXPECT_EQ(QSize(g.fspW(), g.fspH()), QSize(1400, 1500));
  EXPECT_EQ(g.display(), QSize(640, 480));
  EXPECT_EQ(g.left(), 0);
  // With the scan at scale 1500 / 480 = 3.125 and flush left, the 360 pixel frame covers 360 *
  // 3.125 = 1125 source pixels.
  EXPECT_EQ(g.SourceRect(), QRect(0, 0, 1125, 1500));
  g.setFrame({360, 90});
  // 100 stands for the rest after the photo part, here 2000 - 1400 = 600 pixels. These fill the
  // 360 pixel frame at scale 600 / 360, so the photo part takes 1400 / 1.667 = 840 display pixels,
  // which gives left -840.
  g.setSplit(100, true);
  ASSERT_TRUE(g.Fit({2000, 1500}));
  EXPECT_EQ(g.display(), QSize(1200, 900));
  EXPECT_EQ(g.left(), -840);
  EXPECT_EQ(g.top(), -405);
  EXPECT_EQ(g.SourceRect(), QRect(1400, 675, 600, 150));

  // Horizontal: photo on top, signature below.
  CropGeometry h;
  h.setFrame({360, 480});
  h.setSplit(60, false);
  ASSERT_TRUE(h.Fit({1000, 2000}));
  EXPECT_EQ(QSize(h.fspW(), h.fspH()), QSize(1000, 1200));
  EXPECT_EQ(h.top(), 0);
  h.setFrame({360, 90});
  h.setSplit(100, false);
  ASSERT_TRUE(h.Fit({1000, 2000}));
  // The lower edges of display and frame meet, the lowest position ExpectCovers allows.
  EXPECT_EQ(h.top(), h.frame().height() - h.display().height());
  ExpectCovers(h);

  // The signature part needs a photo part fitted first.
  CropGeometry fresh;
  fresh.setFrame({360, 90});
  fresh.setSplit(100, true);
  // Split 100 relies on the part size of an earlier Fit, and this instance has none, so the call
  // is refused.
  EXPECT_FALSE(fresh.Fit({2000, 1500}));
  EXPECT_FALSE(CropGeometry().Fit(QSize()));
}

TEST(crop, ExtremePicturesStillCoverTheFrame) {
  // A picture 1 pixel wide must be enlarged 360 times to cover the frame, which makes the 5000
  // pixel side 1,800,000 long; rounding at such scales must not push the source rectangle outside
  // the picture.
  for (const QSize picture : {QSize(1, 1), QSize(100, 50), QSize(10000, 8000), QSize(1, 5000)}) {
    SCOPED_TRACE(picture.width());
    for (const QSize frame : {QSize(360, 480), QSize(360, 90)}) {
      CropGeometry g;
      g.setFrame(frame);
      ASSERT_TRUE(g.Fit(picture));
      ExpectCovers(g);
      EXPECT_GT(g.Scale(), 0);
      const QRect source = g.SourceRect();
      EXPECT_GE(source.left(), 0);
      EXPECT_LE(source.left() + source.width(), picture.width());
      EXPECT_LE(source.top() + source.height(), picture.height());
    }
  }
}

TEST(crop, AnglesAreBroughtIntoRange) {
  // Both 180 and -180 are kept, so the range includes its two ends; 725 loses two full turns and
  // becomes 5.
  const std::pair<int, int> cases[] = {{180 + 90, -90}, {-180 - 1, 179}, {180, 180}, {-180, -180}, {725, 5}, {0, 0}};
  for (const auto &[angle, expected] : cases) EXPECT_EQ(NormaliseAngle(angle), expected) << angle;
}

TEST(crop, ZoomsAndMovesKeepTheFrameCovered) {
  // The fixed seed makes a failing sequence repeatable.
  std::mt19937 random(4711);
  for (const QSize picture : {QSize(2400, 1800), QSize(300, 200), QSize(1, 1)}) {
    CropGeometry g;
    g.setFrame({360, 480});
    ASSERT_TRUE(g.Fit(picture));
    for (int step = 0; step < 400; ++step) {
      const int action = int(random() % 5);
      if (action == 0) g.Zoom(1.1, false);
      if (action == 1) g.Zoom(1.1, true);
      if (action == 2) g.Zoom(1.01, true, QPoint(int(random() % 360), int(random() % 480)));
      // Two of the five actions are moves, each by -100 to 100 pixels per axis, far enough to run
      // into the limits.
      if (action >= 3) g.Move(int(random() % 201) - 100, int(random() % 201) - 100);
      ExpectCovers(g);
      // ExpectCovers records a failure without stopping the test; this ends the run at the first
      // bad step and names it.
      ASSERT_FALSE(::testing::Test::HasFailure()) << "step " << step;
    }
  }
}

TEST(crop, ZoomOutAtTheLimitPadsUpToFourTimesThePixels) {
  CropGeometry g;
  g.setFrame({360, 480});
  ASSERT_TRUE(g.Fit({1200, 1600}));
  const qint64 arrived = 1200 * 1600;
  int pads = 0;
  for (int i = 0; i < 100; ++i) {
    // Zoom may replace the picture size, so the old one is needed to check that the padding is
    // centred.
    const QSize before = g.picture();
    const CropGeometry::ZoomResult r = g.Zoom(1.1, true);
    if (r.padded) {
      ++pads;
      EXPECT_EQ(g.picture(), r.paddedSize);
      EXPECT_EQ(r.paddedOffset, QPoint((r.paddedSize.width() - before.width()) / 2,
                                       (r.paddedSize.height() - before.height()) / 2));
    }
    ExpectCovers(g);
  }
  // Proves that the checks inside the branch ran at all.
  EXPECT_GT(pads, 0);
  const qint64 pixels = qint64(g.picture().width()) * g.picture().height();
  EXPECT_GE(pixels, 4 * arrived);
  // Padding stops once the pixels reach four times the arrived 1,920,000, but the last pad may
  // start just below that and add a factor of 1.1 in both directions, hence the upper bound.
  EXPECT_LT(pixels, qint64(4 * arrived * 1.1 * 1.1) + 1);
  // At the limit nothing changes any more.
  const CropGeometry before = g;
  EXPECT_FALSE(g.Zoom(1.1, true).changed);
  EXPECT_EQ(g.picture(), before.picture());
  EXPECT_EQ(g.display(), before.display());
  // Zooming in still works, and the reset fits the padded picture without
  // lifting the limit.
  EXPECT_TRUE(g.Zoom(1.1, false).changed);
  ASSERT_TRUE(g.Refit());
  EXPECT_FALSE(g.Zoom(1.1, true).changed);
}

TEST(crop, MarkZoomAndEraseRectangle) {
  CropGeometry g;
  g.setFrame({360, 480});
  ASSERT_TRUE(g.Fit({2400, 1800}));
  // 10 x 8 = in by 480 / 8 = 60; 7 x 7 = out by the step.
  CropGeometry in = g;
  in.ZoomToMark(QRect(100, 100, 10, 8), 1.1);
  EXPECT_EQ(in.display().height(), 480 * 60);
  CropGeometry small = g;
  // Zooming in first, to 528, leaves room for the step back to 480; at 480 the display already has
  // the frame's height.
  small.Zoom(1.1, false);
  const int height = small.display().height();
  small.ZoomToMark(QRect(100, 100, 7, 7), 1.1);
  EXPECT_EQ(small.display().height(), 480);
  EXPECT_LT(small.display().height(), height);

  // The mark (10, 20) 30 x 40 over left -140 at scale 3.75.
  EXPECT_EQ(g.EraseRect(QRect(10, 20, 30, 40)), QRect(QPoint(562, 75), QPoint(673, 224)));
}

TEST(crop, TurningKeepsTheDisplayRule) {
  CropGeometry g;
  g.setFrame({360, 480});
  ASSERT_TRUE(g.Fit({2400, 1800}));  // display 640 x 480
  // The new picture size is shown at the old scale: 2400 / 3.75 = 640 on both sides.
  g.Turned({2400, 2400}, true);
  EXPECT_EQ(g.display(), QSize(640, 640));
  ExpectCovers(g);
  g.Turned({2400, 1800}, false);
  EXPECT_EQ(g.display(), QSize(640, 480));
  ExpectCovers(g);
}

TEST(crop, CentreCutHelpers) {
  // The first size is just a ratio; the result is the largest size of that shape inside the box,
  // and CenterRectInBox then halves the space left over: (1000 - 750) / 2 = 125.
  EXPECT_EQ(FitSizeKeepRatio({3, 4}, {1000, 1000}), QSize(750, 1000));
  EXPECT_EQ(FitSizeKeepRatio({4, 1}, {1000, 1000}), QSize(1000, 250));
  EXPECT_EQ(CenterRectInBox({750, 1000}, {1000, 1000}), QRect(125, 0, 750, 1000));
  EXPECT_EQ(CenterRectInBox({1000, 250}, {1000, 1000}), QRect(0, 375, 1000, 250));
}
