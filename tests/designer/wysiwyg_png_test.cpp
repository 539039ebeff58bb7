// designer.wysiwyg_png: a card whose photo is a PNG with a transparent
// surround, shown with image effects in the designer and printed by the
// engine at the same scale: both show the effects and the photo's own
// transparency, and they agree as every wysiwyg layout must. The photo
// objects are named by a PNG file and by a JPEG one (the name is all the
// print knows of a photo's format when the picture comes without one).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "tests/designer/designer_test_support.h"
#include "tests/designer/wysiwyg_support.h"

namespace {

constexpr QRgb kGround = qRgb(255, 255, 0);  // the card's yellow ground
constexpr QRgb kSkin = qRgb(230, 190, 160);

bool Grey(QRgb pixel) {
  return qAbs(qRed(pixel) - qGreen(pixel)) <= 3 && qAbs(qGreen(pixel) - qBlue(pixel)) <= 3;
}

bool Near(QRgb a, QRgb b, int tolerance = 12) {
  return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
         qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// 300 x 400: a blue-grey backdrop with a face and shoulders, inside a
// wholly transparent border 30 pixels wide.
QImage CutOutPhoto() {
  QImage photo(300, 400, QImage::Format_ARGB32);
  photo.fill(Qt::transparent);
  QPainter painter(&photo);
  painter.fillRect(30, 30, 240, 340, QColor(200, 210, 230));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(kSkin));
  painter.drawEllipse(80, 60, 140, 160);
  painter.fillRect(60, 240, 180, 130, QColor(40, 60, 120));
  return photo;
}

}  // namespace

TEST(wysiwyg_png, PhotoEffectsAndTransparencyPrintAsShown) {
  FreshDesignerState fresh;
  WysiwygProgram program;
  QTemporaryDir dir;
  const QString photo = dir.filePath(QStringLiteral("foto.png"));
  ASSERT_TRUE(CutOutPhoto().save(photo, "PNG"));
  // Photo boxes of the photo's proportions (30 x 40 mm), at 4 pixels per
  // millimetre: the first at (20, 20), the second at (200, 20).
  const QStringList lines = {
      QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t"),
      QStringLiteral("typshp\tlft0,00\ttop0,00\twid85,60\thei54,00\tknd0\tbcl65535\tpcl-1\tpsz0\t"),
      QStringLiteral("typpho\tlft5,00\ttop5,00\twid30,00\thei40,00\tknd34\tposCenter\tImFx=GrayScale\tdatfoto.png\t"),
      QStringLiteral("typpho\tlft50,00\ttop5,00\twid30,00\thei40,00\tknd34\tposCenter\tImFx=GrayScale\topa100\t"
                     "datfoto.jpg\t"),
  };
  const QString layout = dir.filePath(QStringLiteral("kort.vxa"));
  ASSERT_TRUE(WriteFileBytes(layout, lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n"));

  WysiwygInputs inputs;
  inputs.layout = layout;
  inputs.photoFile = photo;
  const WysiwygResult drawn = DrawDesignerAndEngine(inputs);
  ASSERT_TRUE(drawn.error.isEmpty()) << drawn.error.toStdString();
  SaveTestShot(drawn.designer, QStringLiteral("_designer"));
  SaveTestShot(drawn.engine, QStringLiteral("_engine"));

  const PictureDifference difference = ComparePictures(drawn.designer, drawn.engine, 0);
  SaveTestShot(difference.diff, QStringLiteral("_diff"));
  EXPECT_LE(difference.percent(), 0.5) << difference.differing << " of " << difference.total << " pixels differ";

  for (const auto &[name, picture] : {std::pair{"designer", drawn.designer}, std::pair{"print", drawn.engine}}) {
    for (int left : {20, 200}) {
      SCOPED_TRACE(std::string(name) + ", box at " + std::to_string(left));
      // The face (at 150, 140 of the photo's 300 x 400) is grey.
      const QRgb face = picture.pixel(left + 60, 20 + 56);
      EXPECT_TRUE(Grey(face)) << std::hex << face;
      EXPECT_FALSE(Near(face, kSkin)) << std::hex << face;
      // The photo's transparent border shows the card's ground.
      EXPECT_TRUE(Near(picture.pixel(left + 3, 20 + 80), kGround)) << std::hex << picture.pixel(left + 3, 20 + 80);
      EXPECT_TRUE(Near(picture.pixel(left + 60, 20 + 157), kGround)) << std::hex << picture.pixel(left + 60, 20 + 157);
    }
  }
}
