// What lies beneath a translucent layout control: controls made before it
// that overlap it, drawn at their own positions; nothing made after it, and
// no widget that is not a layout control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "layout_engine/images/image_control.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/layout_control.h"
#include "layout_engine/view/overlap_capture.h"
#include "tests/layout_engine/view_test_support.h"
#include "tests/support/test_support.h"


TEST(capture, PanelsBeneathInTheOrderMade) {
  QWidget form;
  form.resize(100, 80);
  ColouredPanel(&form, QRect(0, 0, 40, 40), Qt::red);
  ColouredPanel(&form, QRect(20, 0, 40, 40), Qt::green);  // made later: drawn over red
  auto *touching = ColouredPanel(&form, QRect(60, 0, 20, 40), Qt::yellow);  // right edge only touches
  QWidget foreign(&form);  // a caller's widget: no layout control
  foreign.setGeometry(0, 20, 60, 20);
  FillWidget(foreign, Qt::black);
  auto *control = ColouredPanel(&form, QRect(10, 10, 50, 20), Qt::blue);
  auto *later = ColouredPanel(&form, QRect(10, 10, 50, 20), Qt::magenta);
  later->lower();  // beneath on screen, yet made after the control
  control->raise();
  touching->raise();

  QImage capture;
  ASSERT_TRUE(CaptureControlsBeneath(*control, capture));
  EXPECT_EQ(capture.size(), QSize(50, 20));
  EXPECT_EQ(capture.pixel(0, 0), QColor(Qt::red).rgb());     // x 10 only under red
  EXPECT_EQ(capture.pixel(15, 5), QColor(Qt::green).rgb());  // x 25 under both: green on top
  EXPECT_EQ(capture.pixel(15, 15), QColor(Qt::green).rgb()); // the foreign widget is left out
  EXPECT_EQ(capture.pixel(49, 19), QColor(Qt::green).rgb());
  for (int y = 0; y < capture.height(); ++y)
    for (int x = 0; x < capture.width(); ++x)
      ASSERT_NE(capture.pixel(x, y), QColor(Qt::magenta).rgb()) << x << "," << y;

  // the control made first sees the white ground only
  QImage none;
  QWidget alone;
  alone.resize(30, 30);
  auto *earliest = ColouredPanel(&alone, QRect(5, 5, 10, 10), Qt::blue);
  ColouredPanel(&alone, QRect(0, 0, 30, 30), Qt::red);
  ASSERT_TRUE(CaptureControlsBeneath(*earliest, none));
  EXPECT_EQ(none.pixel(3, 3), QColor(Qt::white).rgb());

  // no parent, or no layout control: no capture
  LayoutPanel orphan;
  orphan.resize(10, 10);
  EXPECT_FALSE(CaptureControlsBeneath(orphan, none));
  EXPECT_FALSE(CaptureControlsBeneath(foreign, none));

  // the held capture
  EXPECT_TRUE(CaptureOverlappedControls(*control));
  ASSERT_NE(OverlapCapture(), nullptr);
  EXPECT_EQ(*OverlapCapture(), capture);
  EXPECT_FALSE(CaptureOverlappedControls(orphan));
  EXPECT_EQ(OverlapCapture(), nullptr);
  FreeOverlapCapture();
  EXPECT_EQ(OverlapCapture(), nullptr);
}

TEST(capture, ImageControlsAndAPanel) {
  QWidget form;
  form.resize(120, 80);
  auto *panel = ColouredPanel(&form, QRect(0, 0, 120, 80), Qt::yellow);
  QImage blue(10, 10, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  QImage green(4, 4, QImage::Format_RGB32);
  green.fill(Qt::green);
  auto *first = new ImageControl(&form);
  first->setGeometry(10, 10, 40, 40);
  first->picture().setImage(blue);  // drawn stretched into its box, stretch flag or not
  auto *second = new ImageControl(&form);
  second->setGeometry(40, 40, 40, 30);
  second->setStretch(true);
  second->picture().setImage(green);
  QWidget barcode(&form);  // stands for a two-of-five control: not drawn into captures
  barcode.setGeometry(20, 20, 10, 10);
  FillWidget(barcode, Qt::black);
  auto *translucent = new ImageControl(&form);
  translucent->setGeometry(20, 20, 40, 40);
  auto *later = new ImageControl(&form);
  later->setGeometry(20, 20, 40, 40);
  later->picture().setImage([] {
    QImage magenta(2, 2, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    return magenta;
  }());
  later->lower();
  panel->lower();

  QImage capture;
  ASSERT_TRUE(CaptureControlsBeneath(*translucent, capture));
  SaveTestShot(capture);
  ASSERT_EQ(capture.size(), QSize(40, 40));
  EXPECT_EQ(capture.pixel(5, 5), QColor(Qt::blue).rgb());     // (25, 25): first image, barcode left out
  EXPECT_EQ(capture.pixel(25, 25), QColor(Qt::green).rgb());  // (45, 45): the second over the first
  EXPECT_EQ(capture.pixel(35, 5), QColor(Qt::yellow).rgb());  // (55, 25): the panel
  for (int y = 0; y < capture.height(); ++y)
    for (int x = 0; x < capture.width(); ++x)
      ASSERT_NE(capture.pixel(x, y), QColor(Qt::magenta).rgb()) << x << "," << y;
}

TEST(capture, with_shape) {
  QWidget form;
  form.resize(100, 60);
  auto *shape = new TExShape(&form);
  shape->setGeometry(0, 0, 60, 60);
  shape->setBrush(QBrush(Qt::red));
  shape->setPen(QPen(Qt::red, 0));
  auto *translucent = new ImageControl(&form);
  translucent->setGeometry(30, 10, 60, 40);
  auto *later = new TExShape(&form);  // made after the image control: not beneath it
  later->setGeometry(70, 10, 30, 40);
  later->setBrush(QBrush(Qt::blue));
  later->setPen(QPen(Qt::blue, 0));
  later->lower();

  QImage capture;
  ASSERT_TRUE(CaptureControlsBeneath(*translucent, capture));
  SaveTestShot(capture);
  ASSERT_EQ(capture.size(), QSize(60, 40));
  EXPECT_EQ(capture.pixel(10, 20), QColor(Qt::red).rgb());    // (40, 30): the shape beneath
  EXPECT_EQ(capture.pixel(50, 20), QColor(Qt::white).rgb());  // (80, 30): the later shape left out
}
