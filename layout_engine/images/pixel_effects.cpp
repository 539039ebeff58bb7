/*
 * Changes bitmaps pixel by pixel: colours near a key are replaced, colours turned grey, or a
 * picture redrawn as horizontal lines. An anchor number becomes a pixel position that can serve as
 * the seed of ReplaceNearColor, which has FloodFillSimilar map the reached pixels, widens that map
 * along rows and columns and writes the key colour through it. Rows are handled as arrays of QRgb,
 * so the effects first bring their bitmap to RGB32. LineEffectStep works out the row spacing that
 * ApplyLineEffect takes. Nothing is kept between calls.
 */
#include "layout_engine/images/pixel_effects.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/text/rounding.h"

namespace {

int RedOf(qint32 color) { return color & 0xFF; }
int GreenOf(qint32 color) { return (color >> 8) & 0xFF; }
int BlueOf(qint32 color) { return (color >> 16) & 0xFF; }

void MakeRgb32(QImage &bitmap) {
  if (bitmap.format() != QImage::Format_RGB32) bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
}

// The limit itself still counts as near: with tolerance 10 a red of 110 matches a key red of 100,
// 111 does not.
bool Near(QRgb pixel, int r, int g, int b, int tolerance) {
  return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
         std::abs(qBlue(pixel) - b) <= tolerance;
}

// For every pixel of one line of `count` cells (stride apart in `marks`),
// whether a marked cell lies at most `grow` cells away along that line.
void MarkWithinReach(const std::vector<quint8> &marks, std::vector<quint8> &out, size_t first,
                     size_t stride, int count, int grow) {
  // Half the int range, so i - last cannot overflow before the first mark is met, yet is far
  // larger than any grow limited to the bitmap's size.
  constexpr int kFar = std::numeric_limits<int>::max() / 2;
  std::vector<int> distance(static_cast<size_t>(count), kFar);
  int last = -kFar;
  // Forward, each cell gets its distance to the last mark at or before it; the loop back compares
  // that with the next mark after it. A mark at cell 2 with grow 1 sets cells 1, 2 and 3.
  for (int i = 0; i < count; ++i) {
    if (marks[first + stride * static_cast<size_t>(i)]) last = i;
    distance[static_cast<size_t>(i)] = i - last;
  }
  last = kFar * 2;
  for (int i = count - 1; i >= 0; --i) {
    if (marks[first + stride * static_cast<size_t>(i)]) last = i;
    const int d = std::min(distance[static_cast<size_t>(i)], last - i);
    // Cells are set but never cleared, so row and column runs add up in one map.
    if (d <= grow) out[first + stride * static_cast<size_t>(i)] = 1;
  }
}

}  // namespace

QRgb ColorValueToRgb(qint32 color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

qint32 RgbToColorValue(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }

// The weights sum to 256, so white stays 255 and the result stays in 0..255. Pure red gives 77 *
// 255 = 19635, shifted down to 76.
int ColorLuminance(int r, int g, int b) { return (77 * r + 150 * g + 29 * b) >> 8; }

qint32 GreyOfColor(qint32 color) {
  const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
  if (r == g && g == b) return color;
  const int l = ColorLuminance(r, g, b);
  return l | (l << 8) | (l << 16);
}

// Anchor 6 gives column 2 and row 1, so the right edge at half height. Rows count upwards here
// while y grows downwards, hence row 0 at height - 1.
bool GetAnchorPoint(int anchor, const QImage &bitmap, int &x, int &y) {
  if (anchor < 1 || anchor > 9 || bitmap.isNull()) return false;
  const int column = (anchor - 1) % 3;  // 0 left, 1 middle, 2 right
  const int row = (anchor - 1) / 3;     // 0 bottom, 1 middle, 2 top
  x = column == 0 ? 0 : column == 1 ? bitmap.width() / 2 : bitmap.width() - 1;
  y = row == 0 ? bitmap.height() - 1 : row == 1 ? bitmap.height() / 2 : 0;
  return true;
}

// kNoAnchorColor cannot be mistaken for a pixel, as RgbToColorValue gives at most 0xFFFFFF.
qint32 GetPixelAtAnchor(int anchor, const QImage &bitmap) {
  int x = 0, y = 0;
  if (!GetAnchorPoint(anchor, bitmap, x, y)) return kNoAnchorColor;
  return RgbToColorValue(bitmap.pixel(x, y));
}

// The seed's own colour is not tested: the fill starts from it even when it is far from the key. A
// seed outside the bitmap gives a map of zeros.
std::vector<quint8> FloodFillSimilar(const QImage &source, qint32 keyColor, int tolerance, int seedX,
                                     int seedY) {
  const int width = source.width(), height = source.height();
  std::vector<quint8> visited(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  if (seedX < 0 || seedY < 0 || seedX >= width || seedY >= height) return visited;
  const QImage bitmap = source.format() == QImage::Format_RGB32
                            ? source
                            : source.convertToFormat(QImage::Format_RGB32);
  const int r = RedOf(keyColor), g = GreenOf(keyColor), b = BlueOf(keyColor);
  // Points are appended and read in order: breadth first. Processed points
  // are never read again, so only the pending tail matters.
  std::vector<QPoint> queue;
  queue.emplace_back(seedX, seedY);
  static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};  // right, left, below, above
  for (size_t head = 0; head < queue.size(); ++head) {
    const QPoint point = queue[head];
    for (const auto &step : kSteps) {
      const int nx = point.x() + step[0], ny = point.y() + step[1];
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      quint8 &mark = visited[static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx)];
      if (mark) continue;
      const QRgb pixel = reinterpret_cast<const QRgb *>(bitmap.constScanLine(ny))[nx];
      if (!Near(pixel, r, g, b, tolerance)) continue;
      // Marked when queued, not when read, so a pixel reached from several sides is not queued
      // again.
      mark = 1;
      queue.emplace_back(nx, ny);
    }
  }
  return visited;
}

bool ReplaceNearColor(QImage &bitmap, qint32 keyColor, int tolerance, int seedX, int seedY, int grow) {
  if (bitmap.isNull()) return false;
  // Work goes on in result; the caller's bitmap is replaced only once every pixel is done.
  QImage result = bitmap.convertToFormat(QImage::Format_RGB32);
  const int width = result.width(), height = result.height();
  const QRgb key = ColorValueToRgb(keyColor);
  const int r = RedOf(keyColor), g = GreenOf(keyColor), b = BlueOf(keyColor);

  std::vector<quint8> matches;
  if (seedX >= 0) {
    matches = FloodFillSimilar(result, keyColor, tolerance, seedX, seedY);
    // Limiting grow also keeps it below the "no mark seen" distances in MarkWithinReach; a huge
    // grow would otherwise set lines that hold no mark.
    if (grow >= 1) {
      // Beyond the larger side nothing more can be reached.
      grow = std::min(grow, std::max(width, height));
      // Both runs read the ungrown matches and write to the copy. Reading the grown map in the
      // column run would spread the row growth again and turn the cross around a pixel into a
      // square.
      std::vector<quint8> grown = matches;
      for (int y = 0; y < height; ++y)
        MarkWithinReach(matches, grown, static_cast<size_t>(y) * static_cast<size_t>(width), 1, width, grow);
      for (int x = 0; x < width; ++x)
        MarkWithinReach(matches, grown, static_cast<size_t>(x), static_cast<size_t>(width), height, grow);
      matches.swap(grown);
    }
  }

  for (int y = 0; y < height; ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(result.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const bool match =
          seedX >= 0 ? matches[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0
                     : Near(row[x], r, g, b, tolerance);
      if (match) row[x] = key;
    }
  }
  bitmap = result;
  return true;
}

void ConvertBitmapToGrayscale(QImage &bitmap) {
  if (bitmap.isNull()) return;
  MakeRgb32(bitmap);
  for (int y = 0; y < bitmap.height(); ++y) {
    QRgb *row = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
    for (int x = 0; x < bitmap.width(); ++x) {
      const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
      if (r == g && g == b) continue;
      const int l = ColorLuminance(r, g, b);
      row[x] = qRgb(l, l, l);
    }
  }
}

void ApplyLineEffect(QImage &bitmap, int threshold, int step, qint32 lineColor) {
  if (bitmap.isNull()) return;
  step = std::max(step, 1);
  MakeRgb32(bitmap);
  const int width = bitmap.width(), height = bitmap.height();
  // The lines go to a separate image because luminance must come from the untouched picture; rows
  // y - 1 and y + 1 may be line rows themselves when step is small. A new QImage does not inherit
  // the resolution, so it is copied over.
  QImage lines(bitmap.size(), QImage::Format_RGB32);
  lines.setDotsPerMeterX(bitmap.dotsPerMeterX());
  lines.setDotsPerMeterY(bitmap.dotsPerMeterY());
  lines.fill(qRgb(255, 255, 255));
  const QRgb ink = ColorValueToRgb(lineColor);
  auto paint = [&](int x, int y) {
    if (y >= 0 && y < height) reinterpret_cast<QRgb *>(lines.scanLine(y))[x] = ink;
  };
  // With step 4 the line rows are 3, 7, 11 and so on; a bitmap lower than step gets none and comes
  // out white.
  for (int y = step - 1; y < height; y += step) {
    const QRgb *source = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const int l = ColorLuminance(qRed(source[x]), qGreen(source[x]), qBlue(source[x]));
      paint(x, y);
      if (threshold > l) {
        paint(x, y - 1);
        // Keeps the bottom row free of thickening from above: at height 10 and step 3, line row 8
        // darkens row 7 but not row 9.
        if (y <= height - 3) paint(x, y + 1);
      }
    }
  }
  bitmap = lines;
}

// 300 rows for 30 mm at 0.5 mm spacing make 60 lines, so a step of 5. The 0 for "no line screen"
// has to be tested by the caller, since ApplyLineEffect raises it to 1.
int LineEffectStep(int bitmapHeight, double heightMm, double lineSpaceMm) {
  if (heightMm <= 0 || lineSpaceMm <= 0) return 0;
  const double lineCount = heightMm / lineSpaceMm;
  const qint64 step = RoundHalfEven(bitmapHeight / lineCount);
  // The inner max keeps the upper bound from falling below 1 for a bitmap without rows.
  return static_cast<int>(std::clamp<qint64>(step, 1, std::max(bitmapHeight, 1)));
}
