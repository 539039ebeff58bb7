// The rotated label: its box turning with the angle, where each angle and
// alignment puts the text, the extra character space, the opacity and the
// copy between labels.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "layout_engine/view/rotate_label.h"
#include "tests/layout_engine/paint_test_support.h"
#include "tests/layout_engine/view_test_support.h"
#include "tests/support/test_support.h"

namespace {

QFont TestFont(int pixels) {
  LoadTestFonts();
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(pixels);
  return font;
}

// The label drawn with CustomPaint at (x, y) on a white 400 x 400 canvas.
QImage PaintAt(const TzrRotateLabel &label, int x, int y) {
  QImage image(400, 400, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  label.CustomPaint(x, y, painter, 1, 1, 1, 1);
  return image;
}

}  // namespace

TEST(rotatelabel, AngleTurnsTheBoxUnlessLoading) {
  TzrRotateLabel label;
  label.resize(200, 30);
  label.setAngle(ang90);
  EXPECT_EQ(label.size(), QSize(30, 200));
  label.setAngle(ang270);
  EXPECT_EQ(label.size(), QSize(30, 200));
  label.setAngle(ang180);
  EXPECT_EQ(label.size(), QSize(200, 30));

  label.setLoading(true);
  label.setAngle(ang90);
  EXPECT_EQ(label.size(), QSize(200, 30));
}

TEST(rotatelabel, TextOriginPerAngleAndAlignment) {
  const QFont font = TestFont(20);
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral("HHHH");
  const int tw = metrics.horizontalAdvance(text);
  const int cell = metrics.height();
  ASSERT_LT(tw, 150);
  const int X = 100, Y = 100, kSlack = 3;

  // Which edge of the ink lies where along the text's run, and the band
  // across it that the text cell covers.
  enum Edge { Left, Right, Top, Bottom, MiddleX };
  struct Case {
    const char *what;
    TzrAngle angle;
    TAlignment alignment;
    QSize box;
    QString text;
    Edge edge;
    int at;
  } cases[] = {
      {"ang0 left", ang0, taLeftJustify, {200, 40}, text, Left, X},
      {"ang0 right: from X + 200 - tw", ang0, taRightJustify, {200, 40}, text, Right, X + 200},
      {"ang0 centred", ang0, taCenter, {200, 40}, text, MiddleX, X + 100},
      {"ang0 right, longer than the box: from the left edge", ang0, taRightJustify, {60, 40}, text, Left, X},
      {"ang90 right: starts at Y + tw, runs up to Y", ang90, taRightJustify, {40, 200}, text, Top, Y},
      {"ang90 left: runs up from the bottom", ang90, taLeftJustify, {40, 200}, text, Bottom, Y + 200},
      {"ang180 left: runs left from the right edge", ang180, taLeftJustify, {200, 40}, text, Right, X + 200},
      {"ang270 left: runs down from the top", ang270, taLeftJustify, {40, 200}, text, Top, Y},
      {"ang270 right: ends at the bottom", ang270, taRightJustify, {40, 200}, text, Bottom, Y + 200},
  };
  for (const Case &c : cases) {
    TzrRotateLabel label;
    label.setFont(font);
    label.setLoading(true);
    label.setAngle(c.angle);
    label.resize(c.box);
    label.Alignment = c.alignment;
    label.setCaption(c.text);
    const QImage image = PaintAt(label, X, Y);
    const QRect ink = InkRect(image);
    ASSERT_FALSE(ink.isEmpty()) << c.what;
    int found = 0;
    switch (c.edge) {
      case Left: found = ink.left(); break;
      case Right: found = ink.right() + 1; break;
      case Top: found = ink.top(); break;
      case Bottom: found = ink.bottom() + 1; break;
      case MiddleX: found = (ink.left() + ink.right() + 1) / 2; break;
    }
    EXPECT_NEAR(found, c.at, kSlack) << c.what;
    // The cell lies inside the box across the run.
    switch (c.angle) {
      case ang0: EXPECT_TRUE(ink.top() >= Y && ink.bottom() < Y + cell) << c.what; break;
      case ang90: EXPECT_TRUE(ink.left() >= X && ink.right() < X + cell) << c.what; break;
      case ang180: EXPECT_TRUE(ink.bottom() < Y + 40 && ink.top() >= Y + 40 - cell) << c.what; break;
      case ang270: EXPECT_TRUE(ink.right() < X + 40 && ink.left() >= X + 40 - cell) << c.what; break;
    }
  }

  // Several lines: at ang0 bottom layout they end at the box's bottom; at
  // ang90 each further line lies one line height to the right.
  TzrRotateLabel lines;
  lines.setFont(font);
  lines.resize(200, 100);
  lines.Layout = tlBottom;
  lines.setCaption(QStringLiteral("HH\r\nHH"));
  QRect ink = InkRect(PaintAt(lines, X, Y));
  EXPECT_NEAR(ink.bottom() + 1, Y + 100 - metrics.descent(), kSlack);
  EXPECT_NEAR(ink.height(), cell + metrics.capHeight(), kSlack);
  lines.setLoading(true);
  lines.setAngle(ang90);
  lines.resize(100, 200);
  ink = InkRect(PaintAt(lines, X, Y));
  EXPECT_NEAR(ink.width(), cell + metrics.capHeight(), kSlack);
  EXPECT_GE(ink.left(), X);
}

TEST(rotatelabel, ExtraSpaceIsAShareOfTheTextHeight) {
  LoadTestFonts();
  // A font whose text is 20 pixels high.
  QFont font(QStringLiteral("Liberation Sans"));
  int pixels = 10;
  for (; pixels < 40; ++pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() == 20) break;
  }
  ASSERT_EQ(QFontMetrics(font).height(), 20);
  TzrRotateLabel label;
  label.setFont(font);
  label.resize(300, 40);
  label.setCaption(QStringLiteral("IIIII"));
  const int plain = InkRect(PaintAt(label, 10, 10)).width();
  label.ExtraSpace = 10;  // 2 pixels between characters
  const int spaced = InkRect(PaintAt(label, 10, 10)).width();
  EXPECT_EQ(spaced - plain, 4 * 2);
}

TEST(rotatelabel, OpacityOverThePanelAndAssign) {
  const QFont font = TestFont(40);
  QWidget form;
  form.resize(300, 120);
  LayoutPanel *panel = ColouredPanel(&form, QRect(0, 0, 300, 120), Qt::red);
  auto *opaque = new TzrRotateLabel(panel);
  auto *faint = new TzrRotateLabel(panel);
  auto *hidden = new TzrRotateLabel(panel);
  for (auto [label, x] : {std::pair{opaque, 0}, {faint, 100}, {hidden, 200}}) {
    label->setFont(font);
    label->setGeometry(x, 10, 100, 100);
    label->setCaption(QStringLiteral("\u2588"));  // a full block
    label->FontColor = Qt::blue;
  }
  faint->Opacity = 50;
  hidden->Opacity = 0;
  const QImage shot = form.grab().toImage();
  SaveTestShot(&form);
  const auto blueAt = [&](const TzrRotateLabel &label) {
    return shot.pixelColor(label.x() + 10, label.y() + QFontMetrics(font).ascent() - 5);
  };
  EXPECT_EQ(blueAt(*opaque), QColor(Qt::blue));
  const QColor mixed = blueAt(*faint);
  EXPECT_NEAR(mixed.red(), 128, 2);
  EXPECT_NEAR(mixed.blue(), 127, 2);
  EXPECT_EQ(blueAt(*hidden), QColor(Qt::red));

  // The capture helpers draw a label at its own place with its opacity.
  QImage capture(300, 120, QImage::Format_RGB32);
  capture.fill(Qt::white);
  {
    QPainter painter(&capture);
    EXPECT_TRUE(faint->paintAt(painter));
  }
  const QColor captured = capture.pixelColor(110, 10 + QFontMetrics(font).ascent() - 5);
  EXPECT_NEAR(captured.red(), 128, 2);
  EXPECT_NEAR(captured.blue(), 255, 2);
  EXPECT_EQ(capture.pixelColor(10, 50), QColor(Qt::white));

  // Assign copies box, text, font, angle, clipping and spacing; it keeps
  // the target's word wrap and opacity.
  TzrRotateLabel source;
  source.setGeometry(5, 6, 30, 200);
  source.setLoading(true);
  source.setAngle(ang270);
  source.setCaption(QStringLiteral("Text"));
  source.setFont(font);
  source.Alignment = taCenter;
  source.Transparent = false;
  source.ClipText = true;
  source.ExtraSpace = 7;
  source.Opacity = 40;
  source.setWordWrap(true);
  TzrRotateLabel target;
  target.Opacity = 90;
  target.Assign(source);
  EXPECT_EQ(target.geometry(), QRect(5, 6, 30, 200));
  EXPECT_EQ(target.Angle(), ang270);
  EXPECT_EQ(target.Caption(), "Text");
  EXPECT_EQ(target.font().pixelSize(), 40);
  EXPECT_EQ(target.Alignment, taCenter);
  EXPECT_FALSE(target.Transparent);
  EXPECT_TRUE(target.ClipText);
  EXPECT_EQ(target.ExtraSpace, 7);
  EXPECT_EQ(target.Opacity, 90);
  EXPECT_FALSE(target.WordWrap());
}
