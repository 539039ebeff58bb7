/*
 * Turns bitmaps and pictures, by quarter turns that copy pixels exactly or by free angles that
 * look up a source pixel for each output pixel. RotateImagePicture chooses the way by kind: a
 * metafile becomes a bitmap first, a PNG goes to RotatePngByAngle and keeps its transparency, and
 * other pictures are made opaque and go to RotateBitmap. Free turns of opaque bitmaps run through
 * TurnOnSquare, whose result is a square of the longer side, while RotatePngByAngle grows the
 * image to hold the whole turned picture. Positive angles turn clockwise.
 */
#include "layout_engine/images/rotation.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/text/rounding.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/picture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Red sits in the low byte, the reverse of QRgb, so the channels must be taken apart and not cast.
QRgb ColorValueToRgb(quint32 color) {
  return qRgb(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The nearest-pixel turn on a square work area. With middleForMinusOne a
// centre of -1 stands for the middle of that axis.
QImage TurnOnSquare(const QImage &source, int angle, int centerX, int centerY, quint32 backColor,
                    bool middleForMinusOne) {
  const QImage src = source.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  // The square has the longer side, so 200 x 100 becomes 200 x 200 with bands of 50 rows in
  // backColor above and below. It does not grow with the angle: corners turned beyond it are lost.
  const int side = std::max(w, h);
  const int ox = (side - w) / 2, oy = (side - h) / 2;
  const QRgb back = ColorValueToRgb(backColor);
  QImage work(side, side, QImage::Format_RGB32);
  work.fill(back);
  {
    // The inner scope ends the painter before work is read.
    QPainter painter(&work);
    painter.drawImage(ox, oy, src);
  }
  // The centre is given in source pixels, so it moves along with the picture's offset in the
  // square.
  const int cx = (middleForMinusOne && centerX == -1 ? w / 2 : centerX) + ox;
  const int cy = (middleForMinusOne && centerY == -1 ? h / 2 : centerY) + oy;
  // The angle is negated because the loop goes backwards, from an output pixel to the source pixel
  // that lands there; that way no output pixel is left without a value.
  const double t = -angle * kPi / 180;
  const double cosT = std::cos(t), sinT = std::sin(t);
  QImage out(side, side, QImage::Format_RGB32);
  for (int y = 0; y < side; ++y) {
    auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
    const int yy = 2 * (y - cy) + 1;
    for (int x = 0; x < side; ++x) {
      // Doubled and made odd so that pixel centres are whole numbers. In a 2 x 2 bitmap turned by
      // 90 about (1, 1), output (0, 0) has xx = yy = -1, which gives sx = -1, sy = 1 and so source
      // pixel (0, 1): the lower left moves to the upper left.
      const int xx = 2 * (x - cx) + 1;
      const qint64 sx = RoundHalfEven(xx * cosT - yy * sinT);
      const qint64 sy = RoundHalfEven(xx * sinT + yy * cosT);
      const qint64 px = (sx - 1) / 2 + cx, py = (sy - 1) / 2 + cy;  // truncating division
      row[x] = (px >= 0 && px < side && py >= 0 && py < side)
                   ? reinterpret_cast<const QRgb *>(work.constScanLine(int(py)))[px]
                   : back;
    }
  }
  return out;
}

// Goes by the format, not the pixels: an ARGB32 image that is fully opaque still counts as having
// alpha. Formats not listed count as well, so possible transparency is not dropped.
bool KeepsAlpha(const QImage &image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB16:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBX64:
      return false;
    default:
      return true;  // alpha, palette and grey formats
  }
}

}  // namespace

// Width and height swap: source row y becomes column h - 1 - y, so the top row ends up as the
// right column.
void RotateBitmapRight(QImage &bitmap) {
  if (bitmap.isNull()) return;
  const QImage src = bitmap.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  QImage out(h, w, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) reinterpret_cast<QRgb *>(out.scanLine(x))[h - 1 - y] = row[x];
  }
  bitmap = out;
}

// Source column x becomes row w - 1 - x, so the top row ends up as the left column, read upwards.
void RotateBitmapLeft(QImage &bitmap) {
  if (bitmap.isNull()) return;
  const QImage src = bitmap.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  QImage out(h, w, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    for (int x = 0; x < w; ++x) reinterpret_cast<QRgb *>(out.scanLine(w - 1 - x))[y] = row[x];
  }
  bitmap = out;
}

void RotateBitmap180(QImage &bitmap) {
  if (bitmap.isNull()) return;
  const QImage src = bitmap.convertToFormat(QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  QImage out(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    auto *outRow = reinterpret_cast<QRgb *>(out.scanLine(h - 1 - y));
    for (int x = 0; x < w; ++x) outRow[w - 1 - x] = row[x];
  }
  bitmap = out;
}

// Only angle 0 leaves the bitmap as it is; 360 still makes it a square RGB32 image.
void RotateBitmapByAngle(int angle, QImage &bitmap, int centerX, int centerY, quint32 backColor) {
  if (angle == 0 || bitmap.isNull()) return;
  bitmap = TurnOnSquare(bitmap, angle, centerX, centerY, backColor, true);
}

// The three quarter turns keep the picture's exact extent, but any other number, -90 included,
// gives the square of RotateBitmapByAngle.
void RotateBitmap(int angle, QImage &bitmap) {
  if (bitmap.isNull()) return;
  switch (angle) {
    case 90: RotateBitmapRight(bitmap); break;
    case 180: RotateBitmap180(bitmap); break;
    case 270: RotateBitmapLeft(bitmap); break;
    default: RotateBitmapByAngle(angle, bitmap); break;
  }
}

void RotateImagePictureByAngle(const Picture &source, Picture &target, int angle, int centerX,
                               int centerY) {
  // Angle 0 leaves target untouched; source is not copied into it.
  if (angle == 0 || source.isEmpty()) return;
  // A centre of -1 is an ordinary coordinate here, not the middle, and uncovered corners become
  // white.
  target.setImage(TurnOnSquare(ToOpaqueBitmap(source.toImage()), angle, centerX, centerY, kRotateWhite, false),
                  Picture::Kind::Bitmap);
}

void RotateImagePictureByAngle(const ImageControl &source, ImageControl &target, int angle, int centerX,
                               int centerY) {
  RotateImagePictureByAngle(source.picture(), target.picture(), angle, centerX, centerY);
  target.update();
}

void RotatePngByAngle(QImage &png, double angle) {
  if (png.isNull()) return;
  const bool alpha = KeepsAlpha(png);
  const QImage src = png.convertToFormat(QImage::Format_ARGB32);
  const int w = src.width(), h = src.height();
  const double rad = angle * kPi / 180;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  // A hair below the exact box keeps cos(90) = 6e-17 from adding a column.
  const int nw = int(std::ceil(w * c + h * s - 1e-9));
  // At 45 degrees a 100 x 100 image needs 141.42 pixels each way and gets 142.
  const int nh = int(std::ceil(w * s + h * c - 1e-9));
  QImage out(nw, nh, QImage::Format_ARGB32);
  // What the turned picture does not cover keeps this fill: clear with alpha, opaque black
  // without.
  out.fill(alpha ? 0u : 0xFF000000u);
  const double t = -rad;
  const double cosT = std::cos(t), sinT = std::sin(t);
  const int ncx = nw / 2, ncy = nh / 2;
  const int dx = (nw - w) / 2, dy = (nh - h) / 2;
  auto at = [&](int x, int y) { return reinterpret_cast<const QRgb *>(src.constScanLine(y))[x]; };
  for (int y = 0; y < nh; ++y) {
    auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
    const double yy = 2.0 * (y - ncy) + 1;
    for (int x = 0; x < nw; ++x) {
      const double xx = 2.0 * (x - ncx) + 1;
      // ncx is the middle of the enlarged box; subtracting dx goes from box to source coordinates.
      const double sx = (xx * cosT - yy * sinT - 1) / 2 + ncx - dx;
      const double sy = (xx * sinT + yy * cosT - 1) / 2 + ncy - dy;
      const qint64 ix = RoundHalfEven(sx), iy = RoundHalfEven(sy);
      // Tested after rounding, so a point up to half a pixel outside still takes the edge pixel.
      if (ix < 0 || ix >= w || iy < 0 || iy >= h) continue;
      const double fx = sx - ix, fy = sy - iy;
      const int x1 = int(ix), y1 = int(iy);
      // In the last column or row the neighbour is the pixel itself, which keeps the reads inside
      // src.
      const int x2 = std::clamp(x1 + 1, 0, w - 1), y2 = std::clamp(y1 + 1, 0, h - 1);
      const QRgb p11 = at(x1, y1), p21 = at(x2, y1), p12 = at(x1, y2), p22 = at(x2, y2);
      auto mix = [&](int (*channel)(QRgb)) {
        const double top = channel(p11) + (channel(p21) - channel(p11)) * fx;
        const double bottom = channel(p12) + (channel(p22) - channel(p12)) * fx;
        return int(std::clamp<qint64>(RoundHalfEven(top + (bottom - top) * fy), 0, 255));
      };
      row[x] = qRgba(mix(qRed), mix(qGreen), mix(qBlue), alpha ? mix(qAlpha) : 255);
    }
  }
  png = alpha ? out : out.convertToFormat(QImage::Format_RGB32);
}

void RotateImagePicture(int angle, Picture &picture) {
  // Has to come first: the steps below work on pixels, and the converted picture then goes on as a
  // bitmap.
  if (picture.isMetafile()) {
    QImage bitmap;
    MetafileToBitmap(&picture, &bitmap);
    picture.setImage(bitmap, Picture::Kind::Bitmap);
  }
  // Handled before ToOpaqueBitmap, which would lose the transparency; this is also the one kind
  // turned by any angle.
  if (picture.kind() == Picture::Kind::Png) {
    QImage png = picture.image();
    RotatePngByAngle(png, angle);
    picture.setImage(png, Picture::Kind::Png);
    return;
  }
  if (picture.isEmpty()) return;
  QImage bitmap = ToOpaqueBitmap(picture.image());
  // Other angles leave the bitmap unturned, though it is still stored as an opaque one.
  if (angle == 90 || angle == 180 || angle == 270) RotateBitmap(angle, bitmap);
  picture.setImage(bitmap, Picture::Kind::Bitmap);
}

void RotateImagePicture(int angle, ImageControl &control) {
  RotateImagePicture(angle, control.picture());
  control.update();
}
