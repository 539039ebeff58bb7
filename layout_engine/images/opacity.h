// Drawing an object at an opacity below 100 % by blending the background
// that was under it back over it, and small conversions between pictures,
// bitmaps and canvases. Only a canvas painting on a QImage can be read back;
// on a printer or PDF canvas these give false (the painters use
// QPainter::setOpacity there). Rectangles are device pixels of the canvas.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;
class Picture;
class ImageControl;

// round((100 - opacity) x 2.55) half to even, opacity clamped to 0..100.
int OpacityToBlendAlpha(int opacity);

// Frees any saved background, then keeps a copy of rect of the canvas. With
// clearStyles the canvas's brush and pen are set to none first (and stay).
void SaveBackgroundForOpacity(QPainter &canvas, const QRect &rect, bool clearStyles);
// Blends the source (the saved background, or rect of source) over rect of
// target at the opacity's alpha. False with nothing saved, a canvas that
// cannot be read, or while another blend runs.
bool RestoreBackgroundWithOpacity(int opacity, const QRect &rect, QPainter &target,
                                  QPainter *source = nullptr);
void FreeSavedBackground();

// Every channel of target becomes (source x alpha + target x (255 - alpha))
// / 255, rounded, over target's size. False when source is smaller.
bool AlphaBlendBitmap(int alpha, QImage &target, const QImage &source);
// AlphaBlendBitmap with the opacity's alpha: the background over the image.
bool BlendBitmapOpacity(int opacity, QImage &image, const QImage &background);

// The metafile drawn at its size on white; false when either is missing.
bool MetafileToBitmap(const Picture *metafile, QImage *bitmap);
// The picture stretched to width x height (0: the box's side), the lower
// left pixel's colour made its fixed transparent colour, drawn transparent.
void RenderPictureTransparentAtSize(int width, int height, Picture &picture, const QSize &box);
void RenderPictureTransparentAtSize(int width, int height, ImageControl &control);
// Rect of the canvas as a new RGB32 image; null when it cannot be read.
QImage CopyCanvasRectToBitmap(const QRect &rect, QPainter &canvas);
