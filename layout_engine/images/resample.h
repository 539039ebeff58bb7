// Filtered resizing and aspect fitting of bitmaps. These touch only the
// images they are given, so the worker thread may call them.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class Picture;

// The resampling kernels, by their index in the resize parameters.
enum class ResampleFilter : int {
  Box = 0,
  Triangle = 1,
  Hermite = 2,
  Bell = 3,
  BSpline = 4,
  Lanczos3 = 5,
  Mitchell = 6,
};

// Stretches src into dst (RGB32) with a two-pass separable resampler. The
// parameters are a tagged record: "filter" (0..6, default Lanczos3),
// "maxWidth" and "maxHeight" (when maxWidth is present dst gets src's size
// fitted into them; without maxHeight the width alone is fitted). Otherwise
// dst keeps the size the caller gave it. When the aspects differ by more
// than 0.05, src is first padded to dst's aspect, centred on white (src is
// changed). False for an empty source or target, or an unknown filter.
bool ResizeBitmapFiltered(QImage &src, QImage &dst, const QString &params = QString());
bool ResizeBitmapWithFilter(QImage &src, QImage &dst, int filterIndex);

// Scales width x height, keeping the aspect, to fill maxWidth x maxHeight
// along one side (up as well as down). Returns the original aspect; 0 and
// the sizes untouched when a size is 0. Sizes are untouched too when a
// limit is below 1.
double FitSizeWithin(int &width, int &height, int maxWidth, int maxHeight);

// Draws graphic stretched, keeping its aspect, into bitmap: at (0, 0) or
// centred, on a ground of backColor filling the whole bitmap.
void FitGraphicIntoBitmap(const QImage &graphic, QImage &bitmap, bool center, const QColor &backColor);
void FitGraphicIntoBitmap(const Picture &graphic, QImage &bitmap, bool center, const QColor &backColor);
// The same without the ground; drawnSize receives the drawn size.
void FitGraphicIntoBitmapEx(const QImage &graphic, QImage &bitmap, bool center, QSize &drawnSize);
void FitGraphicIntoBitmapEx(const Picture &graphic, QImage &bitmap, bool center, QSize &drawnSize);

// The filter's kernel value at x (distance in source pixels at scale 1) and
// its support radius.
double ResampleKernel(ResampleFilter filter, double x);
double ResampleSupport(ResampleFilter filter);
