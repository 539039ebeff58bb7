/*
 * Applies the effect keys of a layout line or record to a picture, for printing and for display.
 * Both paths work on a separate Picture: WorkBitmap scales the source and sets its alpha aside,
 * ApplyRecordEffects changes the opaque pixels, KeepOwnAlpha puts the alpha back, and AssignWork
 * stores the outcome. In between, the work may be composed over a background and blended with it.
 * The display path can also keep the untouched graphic in Picture::Cache, so that repeated runs
 * start from the same pixels.
 */
#include "layout_engine/images/image_effects.h"

#include <QPainter>

#include "common/text/log_file.h"
#include "common/text/text_helpers.h"
#include "layout_engine/images/effect_keys.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/view/overlap_capture.h"

namespace {

void PrintLog(const QString &format, const QVariantList &args = {}) {
  WriteLogFileFmt(format, args, true, QStringLiteral("printlog.txt"));
}

// The effect routines pass colours with red in the low byte, while the picture keeps a QRgb, hence
// the conversion.
void SetFixedTransparency(Picture &picture, qint32 color) {
  picture.Transparent = true;
  picture.Mode = Picture::TransparentMode::Fixed;
  picture.TransparentColor = ColorValueToRgb(color);
}

// The transparency step, then the pixel effect, of record on work (RGB32).
// Returns the transparency step's result.
bool ApplyRecordEffects(Picture &work, const QString &record) {
  QImage pixels = work.image();
  qint32 key = 0;
  const bool transparent = ApplyTransparencyKeys(pixels, record, key);
  if (transparent) SetFixedTransparency(work, key);
  const PixelEffect effect = ApplyPixelEffectKeys(pixels, record);
  work.setImage(pixels);
  // The grey scale has also changed the pixels that carry the key colour, so the key must go
  // through the same mapping or it would no longer match them.
  if (effect == PixelEffect::GrayScale && work.Transparent)
    work.TransparentColor = ColorValueToRgb(GreyOfColor(RgbToColorValue(work.effectiveTransparentColor())));
  if (effect == PixelEffect::Line) SetFixedTransparency(work, 0xFFFFFF);
  // A Line effect without trp therefore returns false, even though the picture has just become
  // transparent in white.
  return transparent;
}

// The picture stretched into a new opaque bitmap of the size, which the
// effects work on. A picture with transparency of its own (a PNG's alpha)
// gives its colours, white where it is wholly transparent, and its alpha at
// the size in ownAlpha, for KeepOwnAlpha; ownAlpha is null for any other.
Picture WorkBitmap(const Picture &source, const QSize &size, QImage &ownAlpha) {
  Picture work;
  ownAlpha = QImage();
  if (source.isMetafile() || !source.image().hasAlphaChannel()) {
    work.setImage(source.renderOnWhite(size));
    return work;
  }
  // Unpremultiplied ARGB32 lets the colours be read below without dividing by alpha. The fill is
  // needed because a new QImage holds undefined pixels.
  QImage sized(size, QImage::Format_ARGB32);
  sized.fill(Qt::transparent);
  {
    // The block ends the painter before the rows are read.
    QPainter painter(&sized);
    source.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  ownAlpha = QImage(size, QImage::Format_Alpha8);
  QImage pixels(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    const auto *from = reinterpret_cast<const QRgb *>(sized.constScanLine(y));
    uchar *alpha = ownAlpha.scanLine(y);
    auto *to = reinterpret_cast<QRgb *>(pixels.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      alpha[x] = static_cast<uchar>(qAlpha(from[x]));
      // A half-transparent red 0x80FF0000 is split into alpha 128 and the opaque pixel 0xFFFF0000;
      // KeepOwnAlpha later joins the two again.
      to[x] = alpha[x] == 0 ? qRgb(255, 255, 255) : (from[x] | 0xFF000000u);
    }
  }
  work.setImage(pixels);
  return work;
}

// The work's pixels given back the transparency that WorkBitmap took from
// the picture; nothing for a null ownAlpha.
void KeepOwnAlpha(Picture &work, const QImage &ownAlpha) {
  // The rows are walked in step, so alpha of another size cannot be applied.
  if (ownAlpha.isNull() || work.image().size() != ownAlpha.size()) return;
  QImage pixels = work.image().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    const uchar *alpha = ownAlpha.constScanLine(y);
    auto *row = reinterpret_cast<QRgb *>(pixels.scanLine(y));
    for (int x = 0; x < pixels.width(); ++x) row[x] = (row[x] & 0x00FFFFFFu) | (QRgb(alpha[x]) << 24);
  }
  work.setImage(pixels);
}

// Work drawn (its transparent colour left out) over a copy of background,
// stretched over the whole area or at its own size.
QImage ComposeOver(const QImage &background, const Picture &work, bool stretch) {
  // The conversion may share its data with background, but painting detaches it, so background
  // stays clean for the blend that follows.
  QImage composite = background.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&composite);
  work.draw(painter, stretch ? QRectF(composite.rect()) : QRectF(QPointF(0, 0), QSizeF(work.size())));
  return composite;
}

// Copies only the pixels and the transparency fields. A plain assignment would also replace the
// target's Hint, Stretch and Cache with those of the work picture.
void AssignWork(Picture &target, const Picture &work) {
  target.setImage(work.image());
  target.Transparent = work.Transparent;
  target.Mode = work.Mode;
  target.TransparentColor = work.TransparentColor;
}

}  // namespace

bool MakeBitmapColorTransparent(Picture &bitmap, qint32 keyColor, int tolerance, int seedX, int seedY,
                                int grow) {
  // The replacement runs on a copy, so a failure leaves the picture's pixels and transparency as
  // they were.
  QImage pixels = bitmap.toImage();
  if (!ReplaceNearColor(pixels, keyColor, tolerance, seedX, seedY, grow)) return false;
  bitmap.setImage(pixels);
  SetFixedTransparency(bitmap, keyColor);
  return bitmap.Transparent;
}

void ConvertBitmapToGrayscale(Picture &bitmap) {
  QImage pixels = bitmap.toImage();
  if (pixels.isNull()) return;
  ConvertBitmapToGrayscale(pixels);
  bitmap.setImage(pixels);
  if (bitmap.Transparent)
    bitmap.TransparentColor = ColorValueToRgb(GreyOfColor(RgbToColorValue(bitmap.effectiveTransparentColor())));
}

void ApplyLineEffect(Picture &bitmap, int threshold, int step, qint32 lineColor) {
  QImage pixels = bitmap.toImage();
  if (pixels.isNull()) return;
  ApplyLineEffect(pixels, threshold, step, lineColor);
  bitmap.setImage(pixels);
  SetFixedTransparency(bitmap, 0xFFFFFF);
}

bool HasCacheImage(const Picture &owner) { return !owner.Cache.isNull(); }

// The pointer leads into the owner itself: it lasts no longer than the owner, and the image behind
// it becomes null once RestoreImageFromCache drops the cache.
QImage *FindCacheImage(Picture &owner) { return owner.Cache.isNull() ? nullptr : &owner.Cache; }

// An existing cache is overwritten, so a caller that wants to keep the first original must try
// FindCacheImage before this.
QImage *CacheOriginalPicture(Picture &image, const QImage *graphic) {
  if (graphic) {
    image.Cache = *graphic;
    return nullptr;
  }
  const QImage copy = image.toImage();
  if (copy.isNull()) return nullptr;
  image.Cache = copy;
  return &image.Cache;
}

bool RestoreImageFromCache(Picture &image, bool restore) {
  if (image.Cache.isNull()) return true;
  // The cache holds bare pixels without their kind, so the alpha channel decides which kind the
  // picture gets.
  if (restore) image.setImage(image.Cache, image.Cache.hasAlphaChannel() ? Picture::Kind::Png : Picture::Kind::Bitmap);
  image.Cache = QImage();
  return true;
}

bool RestoreImageFromCache(ImageControl &image, bool restore) {
  RestoreImageFromCache(image.picture(), restore);
  image.update();
  return true;
}

// Counting the cache lets a picture whose keys were removed still reach the step in
// MakeImageAdvancedDisplay that puts the original back.
bool HasImageEffects(const Picture &image) {
  return HasImageEffectKeys(LayoutLineToTaggedRecord(image.Hint)) || HasCacheImage(image);
}

bool MakeImageAdvancedPrintBitmap(int left, int top, int width, int height, Picture *image,
                                  const QImage *canvas) {
  PrintLog(QStringLiteral("MakeImageAdvancedPrintBitmap0"));
  if (!image) {
    PrintLog(QStringLiteral("MakeImageAdvancedPrintBitmap0 nil"));
    return false;
  }
  PrintLog(QStringLiteral("MakeImageAdvancedPrintBitmap1 dat: %s"), {image->Hint});
  const QString record = LayoutLineToTaggedRecord(image->Hint);
  PrintLog(QStringLiteral("MakeImageAdvancedPrintBitmap2 dat: %s"), {record});
  if (!HasImageEffects(*image)) {
    PrintLog(QStringLiteral("MakeImageAdvancedPrintBitmap dat: %s, hasadv: not"), {record});
    return true;
  }
  PrintLog(QStringLiteral("MakeImageAdvancedPrintBitmap dat: %s, hasadv: yes"), {record});
  const QSize size(width, height);
  if (size.isEmpty()) return false;
  const bool withCanvas = canvas && !canvas->isNull();
  // Parts of the box that lie outside the canvas are filled with pixel value 0 by QImage::copy.
  const QImage background =
      withCanvas ? canvas->copy(left, top, width, height).convertToFormat(QImage::Format_RGB32) : QImage();

  QImage ownAlpha;
  Picture work = WorkBitmap(*image, size, ownAlpha);
  bool result = ApplyRecordEffects(work, record);
  KeepOwnAlpha(work, ownAlpha);

  if (withCanvas) {
    Picture composite;
    composite.setImage(ComposeOver(background, work, true));
    // The opacity is read only with a canvas, so a malformed opa goes unnoticed without one. Since
    // the image is assigned last, an exception here leaves it as it was.
    const int opacity = OpacityOf(record);
    QImage pixels = composite.image();
    if (opacity != 100) {
      result = BlendBitmapOpacity(opacity, pixels, background);
      composite.setImage(pixels);
    }
    // The composite already contains the background, so the work's key colour must not travel on
    // with it; a new Picture starts without that key.
    work = composite;
  }
  AssignWork(*image, work);
  return result;
}

bool MakeImageAdvancedDisplay(ImageControl &image, const QString &record, bool useCache) {
  Picture &picture = image.picture();
  const QString rec =
      record.isEmpty() ? LayoutLineToTaggedRecord(picture.Hint) : SemicolonsToTabs(record);
  if (!HasImageEffects(picture)) return false;

  Picture source;
  if (useCache) {
    // Without keys there is nothing to draw: the original returns to the control and the cache is
    // dropped.
    if (!HasImageEffectKeys(rec)) {
      RestoreImageFromCache(image, true);
      return false;
    }
    // An existing cache must win over the current picture, which may already hold processed
    // pixels. Otherwise a second run at opa 50 would blend the blended result again.
    const QImage *cache = FindCacheImage(picture);
    if (!cache) cache = CacheOriginalPicture(picture);
    if (!cache) return false;
    source.setImage(*cache);
  } else {
    source = picture;
  }
  if (image.size().isEmpty()) return false;

  QImage ownAlpha;
  Picture work = WorkBitmap(source, image.size(), ownAlpha);
  const bool result = ApplyRecordEffects(work, rec);
  KeepOwnAlpha(work, ownAlpha);

  const int opacity = OpacityOf(rec);
  if (opacity != 100) {
    QImage background;
    // A held capture is used as it is; only without one are the controls beneath captured. If that
    // yields nothing, the blend is skipped and the work keeps its transparency.
    if (const QImage *held = OverlapCapture()) {
      background = *held;
    } else {
      CaptureControlsBeneath(image, background);
    }
    if (!background.isNull()) {
      QImage pixels = ComposeOver(background, work, picture.Stretch);
      BlendBitmapOpacity(opacity, pixels, background);
      // Starting from a new Picture drops the key colour, which could otherwise punch holes into
      // the blended pixels.
      work = Picture();
      work.setImage(pixels);
    }
  }
  AssignWork(picture, work);  // the cache stays
  image.update();
  return result;
}
