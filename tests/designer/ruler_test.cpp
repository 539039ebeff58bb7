// The millimetre ruler, probed on grabbed pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "designer/ui/linjalx.h"
#include "tests/support/test_support.h"

namespace {

const QColor kFill(200, 200, 200);
const QColor kActive(255, 255, 255);
const QColor kInk(0, 0, 0);

// A ruler of the size with known colours.
void Prepare(TLinjalx &ruler, int width, int height) {
  QPalette palette = ruler.palette();
  palette.setColor(QPalette::Window, kFill);
  palette.setColor(QPalette::WindowText, kInk);
  ruler.setPalette(palette);
  ruler.setActiveColor(kActive);
  ruler.resize(width, height);
}

QImage Picture(const TLinjalx &ruler) {
  QImage image(ruler.size(), QImage::Format_RGB32);
  QPainter painter(&image);
  ruler.PaintRuler(painter);
  return image;
}

}  // namespace

TEST(ruler, TicksFollowTheZoom) {
  TLinjalx ruler;
  EXPECT_EQ(ruler.size(), QSize(200, 20));
  Prepare(ruler, 20, 20);
  ruler.setZr(0.5);
  const QList<RulerTick> ticks = RulerTicks(lsTop, 0.5, ruler.scale(), 20, 20);
  ASSERT_EQ(ticks.size(), 11);
  EXPECT_EQ(ticks.last().pos, 20);
  EXPECT_EQ(ticks.at(5).kind, RulerTickKind::Long);
  EXPECT_EQ(ticks.at(10).label, QStringLiteral("10"));
  const QImage image = Picture(ruler);
  for (int x = 0; x < 20; ++x)  // the short ticks' row
    EXPECT_EQ(QColor(image.pixel(x, 17)), x % 2 == 0 ? kInk : kFill) << x;

  // A tick step that would round to nothing is one pixel, and painting ends.
  EXPECT_EQ(RulerStep(4.0, 0.1), 1);
  EXPECT_EQ(RulerTicks(lsLeft, 0.1, ruler.scale(), 20, 20).size(), 21);
  ruler.setZr(0.1);
  Picture(ruler);
  EXPECT_EQ(RulerStep(4.0, 2.0), 8);
  EXPECT_EQ(RulerStep(4.0, 4.0), 16);
}

TEST(ruler, ActivePartAndTickStarts) {
  TLinjalx ruler;
  Prepare(ruler, 400, 20);
  ruler.setActiveSz(85.5);
  QImage image = Picture(ruler);
  EXPECT_EQ(QColor(image.pixel(1, 10)), kActive);
  EXPECT_EQ(QColor(image.pixel(341, 10)), kActive);
  EXPECT_EQ(QColor(image.pixel(342, 10)), kFill);
  SaveTestShot(image, QStringLiteral("-top"));

  ruler.setActiveSz(0);
  image = Picture(ruler);
  EXPECT_EQ(QColor(image.pixel(1, 10)), kFill);
  // Major ticks from y 4, long from 9, short from 14, all to the bottom.
  struct Probe {
    int x, firstInk;
  };
  for (const Probe &p : {Probe{0, 4}, Probe{20, 9}, Probe{4, 14}}) {
    EXPECT_EQ(QColor(image.pixel(p.x, p.firstInk - 1)), kFill) << p.x;
    for (int y = p.firstInk; y < 20; ++y) EXPECT_EQ(QColor(image.pixel(p.x, y)), kInk) << p.x << "," << y;
  }
  // The border along the card side.
  EXPECT_EQ(QColor(image.pixel(3, 19)), kInk);

  TLinjalx left;
  Prepare(left, 20, 200);
  left.setSida(lsLeft);
  image = Picture(left);
  EXPECT_EQ(QColor(image.pixel(13, 4)), kFill);
  EXPECT_EQ(QColor(image.pixel(14, 4)), kInk);   // a short tick from x 14
  EXPECT_EQ(QColor(image.pixel(19, 2)), kInk);   // the border
  SaveTestShot(image, QStringLiteral("-left"));
}
