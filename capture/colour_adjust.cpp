/*
 * Adjusts the colours of pictures and counts them. The adjustment and grey functions hand over to
 * the layout engine's pixel functions, while the histogram stretch and the count walk the scan
 * lines here. The stretch works on a copy and assigns it to the caller's picture at the end; the
 * count only reads.
 */
#include "capture/colour_adjust.h"

#include <algorithm>
#include <vector>

#include "common/text/rounding.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/pixel_effects.h"

void AdjustBitmapColours(const QImage &Source, QImage &Target, int Contrast, int Brightness, int Red, int Green,
                         int Blue, int Saturation) {
  AdjustBitmapColors(Source, Target, Contrast, Brightness, Red, Green, Blue, Saturation);
}

void AdjustBrightnessContrast(const QImage &Source, QImage &Target, int Contrast, int Brightness) {
  AdjustBitmapColors(Source, Target, Contrast, Brightness, 0, 0, 0, 0);
}

void GrayScaleBitmap(QImage &Bitmap) { ConvertBitmapToGrayscale(Bitmap); }

void HistoContrastBitmap(QImage &Bitmap) {
  if (Bitmap.isNull()) return;
  // The fixed 32-bit format is what allows the scan lines to be read as QRgb below.
  QImage copy = Bitmap.convertToFormat(QImage::Format_RGB32);
  // Measures red alone, which stands for the grey value once all three channels are equal;
  // coloured tells whether they are not.
  auto redRange = [&copy](int &low, int &high, bool &coloured) {
    low = 255;
    high = 0;
    coloured = false;
    for (int y = 0; y < copy.height(); ++y) {
      const auto *row = reinterpret_cast<const QRgb *>(copy.constScanLine(y));
      for (int x = 0; x < copy.width(); ++x) {
        const int r = qRed(row[x]);
        low = std::min(low, r);
        high = std::max(high, r);
        if (r != qGreen(row[x]) || r != qBlue(row[x])) coloured = true;
      }
    }
  };
  int low = 0, high = 0;
  bool coloured = false;
  redRange(low, high, coloured);
  if (coloured) {
    GrayScaleBitmap(copy);
    // The red range of a coloured picture is not its grey range, so it is measured again: pure red
    // has red 255 but grey 76.
    redRange(low, high, coloured);
  }
  // With high equal to low the factor would divide by zero.
  if (high > low) {
    const double factor = 255.0 / (high - low);
    int map[256];
    // With low 50 and high 200 the factor is 1.7, so 50 becomes 0, 100 becomes 85 and 200 becomes
    // 255. Clamping covers table entries outside the range.
    for (int v = 0; v < 256; ++v) map[v] = std::clamp(int(RoundHalfEven((v - low) * factor)), 0, 255);
    for (int y = 0; y < copy.height(); ++y) {
      auto *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
      for (int x = 0; x < copy.width(); ++x) {
        const int v = map[qRed(row[x])];
        row[x] = qRgb(v, v, v);
      }
    }
  }
  Bitmap = copy;
}

int CountBitmapColours(const QImage &Bitmap) {
  const QImage::Format format = Bitmap.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_RGB888) return -1;
  // One bit per 24-bit colour: 2^24 bits.
  std::vector<quint64> seen(size_t(1) << 18, 0);
  int count = 0;
  auto mark = [&](quint32 colour) {
    // The upper 18 bits choose the word and the lower 6 the bit in it: colour 65 is bit 1 of word
    // 1.
    quint64 &word = seen[colour >> 6];
    const quint64 bit = quint64(1) << (colour & 63);
    if (!(word & bit)) {
      word |= bit;
      ++count;
    }
  };
  for (int y = 0; y < Bitmap.height(); ++y) {
    const uchar *line = Bitmap.constScanLine(y);
    if (format == QImage::Format_RGB32) {
      const auto *row = reinterpret_cast<const QRgb *>(line);
      // The mask drops the top byte, which would otherwise index past the end of the table.
      for (int x = 0; x < Bitmap.width(); ++x) mark(row[x] & 0xFFFFFFu);
    } else {
      for (int x = 0; x < Bitmap.width(); ++x)
        mark(quint32(line[3 * x]) << 16 | quint32(line[3 * x + 1]) << 8 | line[3 * x + 2]);
    }
  }
  return count;
}
