/*
 * Fades an object by mixing the earlier background back over it after it was drawn at full
 * strength. A caller first runs SaveBackgroundForOpacity, then draws, then calls
 * RestoreBackgroundWithOpacity, which copies the drawn pixels, blends the saved ones over them and
 * paints the result back; passing a source painter takes the place of the saved copy. The saved
 * background and the busy flag are shared by the whole process, and the saved one stays until it
 * is freed or replaced.
 */
#include "layout_engine/images/opacity.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

#include "layout_engine/images/image_control.h"
#include "layout_engine/images/picture.h"

namespace {

// One saved background at a time, and a guard against a second blend.
// Main thread only.
QImage g_savedBackground;
bool g_blendBusy = false;

QImage *CanvasImage(QPainter &canvas) {
  QPaintDevice *device = canvas.device();
  // The type check is what makes the cast below valid; a painter on another kind of device gives
  // null.
  if (!device || device->devType() != QInternal::Image) return nullptr;
  return static_cast<QImage *>(device);
}

}  // namespace

int OpacityToBlendAlpha(int opacity) {
  // round((100 - opacity) x 2.55) in whole numbers: 2.55 has no exact double,
  // and the halves (opacity 50 gives 127.5) must go to the even neighbour.
  const int scaled = (100 - std::clamp(opacity, 0, 100)) * 255;
  // Opacity 50 gives 12750, so 127 rest 50, and odd 127 goes up to 128; opacity 70 gives 7650, and
  // even 76 stays.
  const int whole = scaled / 100, rest = scaled % 100;
  return rest > 50 || (rest == 50 && whole % 2 == 1) ? whole + 1 : whole;
}

QImage CopyCanvasRectToBitmap(const QRect &rect, QPainter &canvas) {
  const QImage *image = CanvasImage(canvas);
  if (!image || rect.isEmpty()) return QImage();
  return image->copy(rect).convertToFormat(QImage::Format_RGB32);
}

void FreeSavedBackground() { g_savedBackground = QImage(); }

void SaveBackgroundForOpacity(QPainter &canvas, const QRect &rect, bool clearStyles) {
  FreeSavedBackground();
  if (clearStyles) {
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(Qt::NoPen);
  }
  g_savedBackground = CopyCanvasRectToBitmap(rect, canvas);
}

bool AlphaBlendBitmap(int alpha, QImage &target, const QImage &source) {
  if (target.isNull() || source.width() < target.width() || source.height() < target.height())
    return false;
  const int a = std::clamp(alpha, 0, 255);
  target = target.convertToFormat(QImage::Format_RGB32);
  const QImage src = source.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < target.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(target.scanLine(y));
    const auto *over = reinterpret_cast<const QRgb *>(src.constScanLine(y));
    for (int x = 0; x < target.width(); ++x) {
      // Adding 127 rounds the division to nearest: s 0, t 200, a 128 gives 25400, and (25400 +
      // 127) / 255 is 100 where plain division gives 99.
      auto mix = [a](int s, int t) { return (s * a + t * (255 - a) + 127) / 255; };
      row[x] = qRgb(mix(qRed(over[x]), qRed(row[x])), mix(qGreen(over[x]), qGreen(row[x])),
                    mix(qBlue(over[x]), qBlue(row[x])));
    }
  }
  return true;
}

bool BlendBitmapOpacity(int opacity, QImage &image, const QImage &background) {
  return AlphaBlendBitmap(OpacityToBlendAlpha(opacity), image, background);
}

bool RestoreBackgroundWithOpacity(int opacity, const QRect &rect, QPainter &target, QPainter *source) {
  if (g_blendBusy) return false;
  const QImage over = source ? CopyCanvasRectToBitmap(rect, *source) : g_savedBackground;
  if (over.isNull() || !CanvasImage(target)) return false;
  g_blendBusy = true;
  QImage under = CopyCanvasRectToBitmap(rect, target);
  const bool ok = AlphaBlendBitmap(OpacityToBlendAlpha(opacity), under, over);
  if (ok) {
    target.save();
    // rect is in device pixels and under is already blended, so the painter's transform, opacity
    // and composition mode must not act on it again.
    target.resetTransform();
    target.setOpacity(1);
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(rect.topLeft(), under);
    target.restore();
  }
  g_blendBusy = false;
  return ok;
}

bool MetafileToBitmap(const Picture *metafile, QImage *bitmap) {
  if (!metafile || !bitmap || metafile->isEmpty()) return false;
  *bitmap = metafile->renderOnWhite(metafile->size());
  return !bitmap->isNull();
}

void RenderPictureTransparentAtSize(int width, int height, Picture &picture, const QSize &box) {
  const QSize size(width == 0 ? box.width() : width, height == 0 ? box.height() : height);
  const QImage bitmap = picture.renderOnWhite(size);
  if (bitmap.isNull()) return;
  picture.setImage(bitmap, Picture::Kind::Bitmap);
  // setImage leaves these members alone, so they are set here. Fixed keeps the colour from being
  // read anew from whatever image comes later.
  picture.Mode = Picture::TransparentMode::Fixed;
  picture.TransparentColor = bitmap.pixel(0, bitmap.height() - 1);
  picture.Transparent = true;
}

void RenderPictureTransparentAtSize(int width, int height, ImageControl &control) {
  RenderPictureTransparentAtSize(width, height, control.picture(), control.size());
  control.update();
}
