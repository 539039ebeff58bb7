// The two-of-five barcode control: its length, the bar-width and text
// rules of its setters, and symbols that a reader decodes.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include "common/text/errors.h"
#include "layout_engine/view/two_of_five.h"
#include "tests/layout_engine/barcode_test_support.h"
#include "tests/layout_engine/view_test_support.h"
#include "tests/support/test_support.h"

namespace {

// The control's own painting on a white panel.
QImage Shot(QWidget &panel) {
  QImage image(panel.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  panel.render(&image);
  return image;
}

}  // namespace

TEST(twooffive, LengthFollowsBarsPlacesAndQuietZone) {
  Tzr2of5 bar;
  EXPECT_EQ(bar.size(), QSize(202, 20));  // 40 + 8 + 8 x 18 + 4 + 6
  bar.setQuietZone(false);
  EXPECT_EQ(bar.width(), 162);
  bar.setOrientation(bcVertical);  // the sides are exchanged
  EXPECT_EQ(bar.size(), QSize(20, 162));
  bar.setQuietZone(true);  // lying: the length is the height
  EXPECT_EQ(bar.size(), QSize(20, 202));
  bar.setMaxSiffror(10);
  EXPECT_EQ(bar.height(), 202 + 2 * 18);

  Tzr2of5 loaded;
  loaded.setLoading(true);
  loaded.setOrientation(bcVertical);
  EXPECT_EQ(loaded.size(), QSize(202, 20));
}

TEST(twooffive, BarWidthRules) {
  struct Case {
    const char *what;
    int thinFirst, thickFirst;  // set in this order (0: not set)
    int thinThen;
    int thin, thick;
  } cases[] = {
      {"thin 3 with thick 6: thick becomes trunc(6.6) + 1", 0, 0, 3, 3, 7},
      {"thin 5 with thick 10: thick becomes 12", 0, 10, 5, 5, 12},
      {"thick 12 with thin 2: thin becomes 4", 0, 12, 0, 4, 12},
      {"thin 4 over thick 6: thick becomes 9", 4, 0, 0, 4, 9},
      {"thin 1 caps thick at 3", 0, 0, 1, 1, 3},
      {"thin 0 is ignored", 0, 0, -1, 2, 6},
  };
  for (const Case &c : cases) {
    Tzr2of5 bar;
    if (c.thinFirst) bar.setThinBar(c.thinFirst);
    if (c.thickFirst) bar.setThickBar(c.thickFirst);
    if (c.thinThen) bar.setThinBar(c.thinThen < 0 ? 0 : c.thinThen);
    EXPECT_EQ(bar.ThinBar(), c.thin) << c.what;
    EXPECT_EQ(bar.ThickBar(), c.thick) << c.what;
  }
  Tzr2of5 bar;
  bar.setThickBar(2);  // below 3: ignored
  EXPECT_EQ(bar.ThickBar(), 6);
  bar.setLoading(true);  // stored values are taken as they come
  bar.setThinBar(3);
  EXPECT_EQ(bar.ThickBar(), 6);
}

TEST(twooffive, TextPlacesAndZeroFill) {
  Tzr2of5 bar;
  bar.setMaxSiffror(7);
  EXPECT_EQ(bar.MaxSiffror(), 8);

  bar.setText("42");  // one place left for the check digit
  EXPECT_EQ(bar.Text(), "0000042");
  bar.setCheck(false);
  bar.setText("43");
  EXPECT_EQ(bar.Text(), "00000043");

  try {
    bar.setText("123456789");
    ADD_FAILURE() << "a text longer than the places was taken";
  } catch (const ConversionError &error) {
    EXPECT_EQ(error.message(), "123456789 innehåller mer än 8 siffror!");
  }
  EXPECT_EQ(bar.Text(), "00000043");

  Tzr2of5 cut;
  cut.setNollUtfyll(false);
  cut.setText("987654");
  cut.setMaxSiffror(4);
  EXPECT_EQ(cut.Text(), "9876");
  cut.setNollUtfyll(true);  // turning the fill on fills at once
  EXPECT_EQ(cut.Text(), "9876");
  cut.setText("5");
  EXPECT_EQ(cut.Text(), "005");
}

TEST(twooffive, check_digit) {
  QWidget holder;
  auto *panel = new QWidget(&holder);
  panel->resize(520, 120);
  FillWidget(*panel, Qt::white);
  auto *bar = new Tzr2of5(panel);
  bar->setThinBar(4);
  bar->setThickBar(12);
  bar->move(10, 20);
  bar->resize(bar->width(), 80);
  bar->setText("7654321");
  EXPECT_TRUE(bar->Check());
  const QImage image = Shot(*panel);
  SaveTestShot(panel);
  EXPECT_EQ(ZbarRead(image), "I2/5:76543214");
  EXPECT_EQ(bar->Text(), "7654321");

  struct Case {
    const char *text;
    bool check;
    const char *read;
  } cases[] = {
      {"98765432", true, "I2/5:0987654329"},  // nine digits: a zero in front
      {"1234", false, "I2/5:00001234"},
      {"12ab", false, "I2/5:00001200"},  // what is no digit is drawn as 0
  };
  for (const Case &c : cases) {
    Tzr2of5 other;
    other.setThinBar(4);
    other.setThickBar(12);
    other.resize(other.width(), 80);
    other.setCheck(c.check);
    other.setText(c.text);
    QImage picture(other.width() + 100, other.height(), QImage::Format_RGB32);  // a check digit past the places
    picture.fill(Qt::white);
    QPainter painter(&picture);
    other.Draw2of5(0, 0, painter, 1.0);
    painter.end();
    EXPECT_EQ(ZbarRead(picture), c.read) << c.text;
  }
  EXPECT_EQ(TwoOfFiveCheckDigit("7654321"), 4);
  EXPECT_EQ(TwoOfFiveCheckDigit("98765432"), 9);
}

TEST(twooffive, LyingScaledAndHooked) {
  Tzr2of5 bar;
  bar.setText("123456");
  bar.setOrientation(bcVertical);  // 20 wide, 202 high, read from the bottom
  QImage picture(60, 500, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    bar.Draw2of5(5, 10, painter, 2.0);  // bars and box in tenths: twice the size
  }
  const QRect ink = [&] {
    int top = picture.height(), bottom = -1, left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (picture.pixel(x, y) != qRgb(255, 255, 255))
          top = qMin(top, y), bottom = qMax(bottom, y), left = qMin(left, x), right = qMax(right, x);
    return QRect(QPoint(left, top), QPoint(right, bottom));
  }();
  // Quiet zone of 10 narrow (4 px) below the symbol, whose length is
  // 4n + 8 x (3n + 2w) + 2n + w at n = 4, w = 12.
  EXPECT_EQ(ink.bottom(), 10 + 404 - 1 - 40);
  EXPECT_EQ(ink.height(), 16 + 8 * 36 + 8 + 12);
  EXPECT_EQ(ink.left(), 5);
  EXPECT_EQ(ink.width(), 40);

  // The draw hook may change the text; the data link fills it.
  Tzr2of5 hooked;
  hooked.OnBarCodeDraw = [](Tzr2of5 &, QString &text, int, int, QPainter &) { text = QString(); };
  hooked.setText("5");
  QImage blank(hooked.size(), QImage::Format_RGB32);
  blank.fill(Qt::white);
  {
    QPainter painter(&blank);
    hooked.Draw2of5(0, 0, painter, 1.0);
  }
  EXPECT_TRUE(hooked.Text().isEmpty());
  EXPECT_EQ(ZbarRead(blank), "");

  hooked.DataField = "Kortnr";
  hooked.DataChange();  // no provider: nothing
  EXPECT_TRUE(hooked.Text().isEmpty());
  hooked.DataSource = [](const QString &field) -> std::optional<QString> {
    if (field == "Kortnr") return QStringLiteral("77");
    return std::nullopt;
  };
  hooked.DataChange();
  EXPECT_EQ(hooked.Text(), "0000077");
}
