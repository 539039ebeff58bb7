// Shared pieces of the painting tests: canvases at a given resolution, the
// shipped fonts, ink measurements and golden pictures.
#pragma once

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/painters/text_painter.h"
#include "tests/layout_engine/engine_test_support.h"

// Dots per metre of the test canvases: 254 dpi (1 mm = 10 px) and 300 dpi.
constexpr int kDpm254 = 10000;
constexpr int kDpm300 = 11811;

// A layout line from "|"-separated fields ("typshp|lft10|top5").
inline QString L(const QString &fields) { return QString(fields).replace('|', '\t') + '\t'; }

inline void LoadTestFonts() {
  static const bool loaded = [] {
    for (const char *file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf"})
      EXPECT_GE(QFontDatabase::addApplicationFont(FixturePath(QStringLiteral("fonts/") + file)), 0) << file;
    return true;
  }();
  (void)loaded;
  installFontSubstitutions();
}

inline QImage WhiteImage(QSize size, int dotsPerMetre) {
  QImage image(size, QImage::Format_RGB32);
  image.setDotsPerMeterX(dotsPerMetre);
  image.setDotsPerMeterY(dotsPerMetre);
  image.fill(Qt::white);
  return image;
}

// The bounding box of the pixels that are not white (empty when none).
inline QRect InkRect(const QImage &image, const QRect &within = QRect()) {
  const QRect area = within.isNull() ? image.rect() : within.intersected(image.rect());
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((row[x] & 0xFFFFFF) == 0xFFFFFF) continue;
      left = qMin(left, x), right = qMax(right, x), top = qMin(top, y), bottom = qMax(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// A white canvas that is the job's PrintCanvas, its resolution read.
class PaintTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    LoadTestFonts();
    Engine().PumpEnabled = false;
  }
  void TearDown() override {
    EndCanvas();
    EngineTest::TearDown();
  }
  QImage &StartCanvas(QSize size, int dotsPerMetre) {
    EndCanvas();
    image_ = WhiteImage(size, dotsPerMetre);
    painter_.begin(&image_);
    Engine().PrintCanvas = &painter_;
    SetCanvasResolution(image_);
    return image_;
  }
  // Ends the painter so the picture can be read.
  QImage &EndCanvas() {
    if (painter_.isActive()) painter_.end();
    Engine().PrintCanvas = nullptr;
    return image_;
  }
  // PrintOutRow of line index in mode on the canvas, no offsets, 86 x 54 mm.
  bool Row(const QStringList &lines, int index, PrintAtMode mode, int rotation = 0,
           MmOffset offset = MmOffset{}, MmSize card = MmSize{86, 54}) {
    return PrintOutRow(index, lines, mode, offset, card, PageRotation(rotation), painter_);
  }

  QImage image_;
  QPainter painter_;
};

// Compares image with tests/fixtures/golden/<name>.png: at most 0.5 % of
// the pixels may differ by more than 48 in a channel. With
// MORVIK_UPDATE_GOLDENS=1 the golden is written instead.
inline void ExpectMatchesGolden(const QImage &image, const QString &name) {
  const QString path = FixturePath(QStringLiteral("golden/") + name + QStringLiteral(".png"));
  if (qEnvironmentVariableIntValue("MORVIK_UPDATE_GOLDENS") == 1) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "PNG"));
    return;
  }
  QImage golden(path);
  ASSERT_FALSE(golden.isNull()) << "no golden " << path.toStdString();
  golden = golden.convertToFormat(QImage::Format_RGB32);
  const QImage actual = image.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(actual.size(), golden.size());
  qint64 differing = 0;
  for (int y = 0; y < actual.height(); ++y) {
    const auto *a = reinterpret_cast<const QRgb *>(actual.constScanLine(y));
    const auto *g = reinterpret_cast<const QRgb *>(golden.constScanLine(y));
    for (int x = 0; x < actual.width(); ++x) {
      const int d = qMax(qAbs(qRed(a[x]) - qRed(g[x])),
                         qMax(qAbs(qGreen(a[x]) - qGreen(g[x])), qAbs(qBlue(a[x]) - qBlue(g[x]))));
      if (d > 48) ++differing;
    }
  }
  EXPECT_LE(differing, qint64(actual.width()) * actual.height() / 200)
      << differing << " pixels differ from " << path.toStdString();
}
