/*
 * Resizes bitmaps with a choice of kernels and fits pictures into bitmaps without distorting them.
 * ResizeBitmapFiltered reads its settings from the tagged record, settles the target's size, pads
 * the source when the aspects differ too much and hands both images to Stretch. Stretch takes the
 * tap weights per axis from Contributions, which samples ResampleKernel across the width given by
 * ResampleSupport, and filters first along rows, then along columns. The FitGraphicIntoBitmap
 * variants share FitInto and differ in what draws and whether a ground is painted.
 */
#include "layout_engine/images/resample.h"

#include <QPainter>
#include <QVector>
#include <algorithm>
#include <cmath>

#include "common/text/fit_size.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "layout_engine/images/picture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// At 0 the quotient would be 0 / 0; 1 is its limit.
double Sinc(double x) {
  if (x == 0) return 1;
  x *= kPi;
  return std::sin(x) / x;
}

// One output pixel's source taps.
struct Contribution {
  // May be negative, and the taps may run past the last pixel: Stretch clamps each index, which
  // repeats the edge pixel.
  int first = 0;
  QVector<double> weights;
};

// Source taps for every output pixel along one axis, weights normalised.
QVector<Contribution> Contributions(int srcSize, int dstSize, ResampleFilter filter) {
  // Shrinking 4 pixels to 2 with Triangle gives scale 0.5, widen 2 and radius 2. Output pixel 0 is
  // centred at 0.5 and taps -1 to 2 with weights 0.25, 0.75, 0.75, 0.25, which divided by their
  // sum 2 become 0.125, 0.375, 0.375, 0.125.
  const double scale = double(dstSize) / srcSize;
  const double widen = scale < 1 ? 1 / scale : 1;  // shrinking widens the kernel
  const double radius = ResampleSupport(filter) * widen;
  QVector<Contribution> out(dstSize);
  for (int i = 0; i < dstSize; ++i) {
    // Maps pixel centres, not corners, onto each other; without the halves the result would shift
    // against the source.
    const double center = (i + 0.5) / scale - 0.5;
    int left = int(std::ceil(center - radius));
    int right = int(std::floor(center + radius));
    Contribution &c = out[i];
    c.first = left;
    double sum = 0;
    for (int j = left; j <= right; ++j) {
      const double w = ResampleKernel(filter, (center - j) / widen);
      c.weights.append(w);
      sum += w;
    }
    if (sum == 0) {  // no tap reached: take the nearest pixel
      c.first = std::clamp(int(std::floor(center + 0.5)), 0, srcSize - 1);
      c.weights = {1.0};
      continue;
    }
    // Weights summing to 1 keep a plain area at its colour whatever the scale.
    for (double &w : c.weights) w /= sum;
  }
  return out;
}

// Kernels with negative lobes (Lanczos3, Mitchell) can overshoot at hard edges, so a value may
// land below 0 or above 255.
int ClampByte(double v) { return int(std::clamp<qint64>(RoundHalfEven(v), 0, 255)); }

// Both images must be RGB32 and not empty, as ResizeBitmapFiltered ensures: rows are read as QRgb
// and Contributions divides by the sizes. Keeping doubles between the passes means rounding and
// clamping happen only once, at the end.
void Stretch(const QImage &src, QImage &dst, ResampleFilter filter) {
  const int sw = src.width(), sh = src.height();
  const int dw = dst.width(), dh = dst.height();
  const QVector<Contribution> horizontal = Contributions(sw, dw, filter);
  const QVector<Contribution> vertical = Contributions(sh, dh, filter);

  // Horizontal pass into a float buffer of dw x sh, three channels.
  QVector<double> mid(qsizetype(dw) * sh * 3);
  for (int y = 0; y < sh; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    double *out = mid.data() + qsizetype(y) * dw * 3;
    for (int x = 0; x < dw; ++x) {
      const Contribution &c = horizontal[x];
      double r = 0, g = 0, b = 0;
      for (int k = 0; k < c.weights.size(); ++k) {
        const QRgb p = row[std::clamp(c.first + k, 0, sw - 1)];
        const double w = c.weights[k];
        r += qRed(p) * w;
        g += qGreen(p) * w;
        b += qBlue(p) * w;
      }
      out[x * 3] = r;
      out[x * 3 + 1] = g;
      out[x * 3 + 2] = b;
    }
  }
  // Vertical pass into dst.
  for (int y = 0; y < dh; ++y) {
    const Contribution &c = vertical[y];
    auto *row = reinterpret_cast<QRgb *>(dst.scanLine(y));
    for (int x = 0; x < dw; ++x) {
      double r = 0, g = 0, b = 0;
      for (int k = 0; k < c.weights.size(); ++k) {
        const int sy = std::clamp(c.first + k, 0, sh - 1);
        // mid holds sh rows of dw pixels: already the target's width, still the source's height.
        const double *p = mid.constData() + (qsizetype(sy) * dw + x) * 3;
        const double w = c.weights[k];
        r += p[0] * w;
        g += p[1] * w;
        b += p[2] * w;
      }
      row[x] = qRgb(ClampByte(r), ClampByte(g), ClampByte(b));
    }
  }
}

// The drawn rectangle of a graphic fitted into a bitmap.
QRect FittedRect(const QSize &graphic, const QSize &bitmap, bool center) {
  // The side that limits the size is taken whole and the other follows: 400 x 200 in 100 x 100 is
  // relatively wider, so w = 100, h = 200 * 100 / 400 = 50, centred at (0, 25). The products are
  // 64-bit so that large sizes do not overflow.
  int w, h;
  // graphic aspect > bitmap aspect, compared without division
  if (qint64(graphic.width()) * bitmap.height() > qint64(bitmap.width()) * graphic.height()) {
    w = bitmap.width();
    h = int(RoundHalfEven(double(graphic.height()) * bitmap.width() / graphic.width()));
  } else {
    w = int(RoundHalfEven(double(graphic.width()) * bitmap.height() / graphic.height()));
    h = bitmap.height();
  }
  const QPoint at = center ? QPoint((bitmap.width() - w) / 2, (bitmap.height() - h) / 2) : QPoint();
  return QRect(at, QSize(w, h));
}

// With an empty graphic or a null bitmap nothing is painted and drawnSize keeps its old value, so
// callers should set it beforehand. Without backColor the pixels around the target stay as they
// were.
template <typename Draw>
void FitInto(const QSize &graphicSize, QImage &bitmap, bool center, const QColor *backColor,
             QSize *drawnSize, Draw draw) {
  if (graphicSize.isEmpty() || bitmap.isNull()) return;
  const QRect target = FittedRect(graphicSize, bitmap.size(), center);
  if (drawnSize) *drawnSize = target.size();
  QPainter painter(&bitmap);
  if (backColor) painter.fillRect(bitmap.rect(), *backColor);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  draw(painter, target);
}

}  // namespace

// The distance beyond which ResampleKernel gives 0. Contributions gathers taps only this far, so a
// value too small for its kernel would cut the curve off.
double ResampleSupport(ResampleFilter filter) {
  switch (filter) {
    case ResampleFilter::Box: return 0.5;
    case ResampleFilter::Triangle: return 1;
    case ResampleFilter::Hermite: return 1;
    case ResampleFilter::Bell: return 1.5;
    case ResampleFilter::BSpline: return 2;
    case ResampleFilter::Lanczos3: return 3;
    case ResampleFilter::Mitchell: return 2;
  }
  return 1;
}

double ResampleKernel(ResampleFilter filter, double x) {
  const double t = std::fabs(x);
  switch (filter) {
    case ResampleFilter::Box:
      // Open on one side, so a point exactly between two pixels takes one of them and not both.
      return (x > -0.5 && x <= 0.5) ? 1 : 0;
    case ResampleFilter::Triangle:
      return t < 1 ? 1 - t : 0;
    case ResampleFilter::Hermite:
      return t < 1 ? (2 * t - 3) * t * t + 1 : 0;
    case ResampleFilter::Bell:
      if (t < 0.5) return 0.75 - t * t;
      if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
      return 0;
    case ResampleFilter::BSpline:
      // Gives 2/3 at 0 and 1/6 at 1, so a pixel mixes with its neighbours, and softens, even at
      // unchanged size.
      if (t < 1) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
      if (t < 2) return (2 - t) * (2 - t) * (2 - t) / 6.0;
      return 0;
    case ResampleFilter::Lanczos3:
      return t < 3 ? Sinc(t) * Sinc(t / 3) : 0;
    case ResampleFilter::Mitchell: {
      constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
      if (t < 1)
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) / 6;
      if (t < 2)
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t +
                (8 * B + 24 * C)) /
               6;
      return 0;
    }
  }
  return 0;
}

double FitSizeWithin(int &width, int &height, int maxWidth, int maxHeight) {
  if (width == 0 || height == 0) return 0;
  // Taken before the call below, which changes width and height in place.
  const double aspect = double(width) / height;
  FitSizeKeepAspect(width, height, maxWidth, maxHeight);
  return aspect;
}

void FitGraphicIntoBitmap(const QImage &graphic, QImage &bitmap, bool center, const QColor &backColor) {
  FitInto(graphic.size(), bitmap, center, &backColor, nullptr,
          [&](QPainter &p, const QRect &r) { p.drawImage(r, graphic); });
}

void FitGraphicIntoBitmap(const Picture &graphic, QImage &bitmap, bool center, const QColor &backColor) {
  FitInto(graphic.size(), bitmap, center, &backColor, nullptr,
          [&](QPainter &p, const QRect &r) { graphic.draw(p, r); });
}

void FitGraphicIntoBitmapEx(const QImage &graphic, QImage &bitmap, bool center, QSize &drawnSize) {
  FitInto(graphic.size(), bitmap, center, nullptr, &drawnSize,
          [&](QPainter &p, const QRect &r) { p.drawImage(r, graphic); });
}

void FitGraphicIntoBitmapEx(const Picture &graphic, QImage &bitmap, bool center, QSize &drawnSize) {
  FitInto(graphic.size(), bitmap, center, nullptr, &drawnSize,
          [&](QPainter &p, const QRect &r) { graphic.draw(p, r); });
}

bool ResizeBitmapFiltered(QImage &src, QImage &dst, const QString &params) {
  bool isInt = false;
  int filter = GetTagValue(QStringLiteral("filter"), params).trimmed().toInt(&isInt);
  // A missing or non-numeric filter falls back to Lanczos3, while a number outside the enum is
  // refused.
  if (!isInt) filter = int(ResampleFilter::Lanczos3);
  if (filter < 0 || filter > int(ResampleFilter::Mitchell)) return false;
  if (src.isNull() || src.width() < 1 || src.height() < 1) return false;

  if (HasTag(QStringLiteral("maxWidth"), params)) {
    const int maxWidth = int(GetTagInt(QStringLiteral("maxWidth"), params, 0));
    if (maxWidth < 1) return false;
    int width = src.width(), height = src.height();
    if (HasTag(QStringLiteral("maxHeight"), params)) {
      FitSizeWithin(width, height, maxWidth, int(GetTagInt(QStringLiteral("maxHeight"), params, 0)));
    } else {  // the width alone: the height follows the source's aspect
      // 800 x 600 with maxWidth 200 gives 150. A very flat source can round to height 0, which the
      // check below refuses.
      height = int(RoundHalfEven(double(maxWidth) * src.height() / src.width()));
      width = maxWidth;
    }
    if (width < 1 || height < 1) return false;
    dst = QImage(width, height, QImage::Format_RGB32);
  }
  if (dst.isNull() || dst.width() < 1 || dst.height() < 1) return false;
  // The old pixels need not be kept, since Stretch writes every one.
  if (dst.format() != QImage::Format_RGB32) dst = QImage(dst.size(), QImage::Format_RGB32);
  if (dst.isNull()) return false;

  // From here on the caller's src is changed, even when no padding follows.
  src = src.convertToFormat(QImage::Format_RGB32);
  const double srcAspect = double(src.width()) / src.height();
  const double dstAspect = double(dst.width()) / dst.height();
  // Smaller differences are stretched away: 100 x 100 into 104 x 100 differs by 0.04 and is not
  // padded.
  if (srcAspect - dstAspect < -0.05 || srcAspect - dstAspect > 0.05) {
    // The canvas shortens the longer side rather than extending the other: 400 x 200 for a square
    // target becomes 200 x 200 with the picture drawn at 200 x 100 in its middle. copy holds the
    // pixels while src is replaced by that canvas.
    const QImage copy = src;
    QSize padded = src.size();
    if (srcAspect > dstAspect)
      padded.setWidth(int(RoundHalfEven(src.height() * dstAspect)));
    else
      padded.setHeight(int(RoundHalfEven(src.width() / dstAspect)));
    if (padded.isEmpty()) return false;
    src = QImage(padded, QImage::Format_RGB32);
    FitGraphicIntoBitmap(copy, src, true, Qt::white);
  }
  Stretch(src, dst, ResampleFilter(filter));
  return true;
}

// The record holds no maxWidth, so dst must already have its size; a null dst gives false.
bool ResizeBitmapWithFilter(QImage &src, QImage &dst, int filterIndex) {
  return ResizeBitmapFiltered(src, dst, SetTagValue(QStringLiteral("filter"), QString::number(filterIndex), QString()));
}
