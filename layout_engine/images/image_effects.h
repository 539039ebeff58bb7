// Image effects on pictures and image controls: the print path that an
// image object's painter runs over the page (or its readable copy), the
// display path of the view and the designer with its cache of the untouched
// picture, and the picture-level forms of the pixel effects (which also set
// the transparency that a picture keeps beside its pixels).
#pragma once

#include <QImage>
#include <QString>

class ImageControl;
class Picture;

// --- Pixel effects on a picture ---------------------------------------------

// ReplaceNearColor over the picture's pixels (made RGB32); on success the
// key colour becomes the picture's fixed transparent colour and transparency
// is switched on. False, with the picture as it was, otherwise.
bool MakeBitmapColorTransparent(Picture &bitmap, qint32 keyColor, int tolerance, int seedX, int seedY,
                                int grow);
// Grey scale of the pixels; a transparent picture's transparent colour is
// turned grey the same way.
void ConvertBitmapToGrayscale(Picture &bitmap);
// The line screen; the picture becomes transparent in white (fixed).
void ApplyLineEffect(Picture &bitmap, int threshold, int step, qint32 lineColor);

// --- The cache of the untouched picture ---------------------------------------

bool HasCacheImage(const Picture &owner);
// The cache picture, or null when the owner holds none.
QImage *FindCacheImage(Picture &owner);
// With a graphic: the cache (made when missing) takes a copy of it and the
// result is null. Without: the cache takes a copy of the picture's graphic
// and is the result. Null when the picture holds nothing to cache.
QImage *CacheOriginalPicture(Picture &image, const QImage *graphic = nullptr);
// When the picture holds a cache: with restore, its graphic goes back into
// the picture; the cache is dropped either way. Always true.
bool RestoreImageFromCache(Picture &image, bool restore);
bool RestoreImageFromCache(ImageControl &image, bool restore);

// HasImageEffectKeys of the picture's layout line, or true while the picture
// holds a cache.
bool HasImageEffects(const Picture &image);

// --- Print and display --------------------------------------------------------

// Turns the picture into the processed bitmap of width x height for the box
// (left, top, width, height) of canvas, in canvas pixels. With a canvas (a
// readable copy of what is under the object) the result is composed over
// the canvas's box and blended at opa, and is then opaque; without one the
// transparency stays the picture's. True when the picture needs no effects;
// else the transparency step's result, or the blend's when it ran. Effect
// entries that are no numbers throw ConversionError.
bool MakeImageAdvancedPrintBitmap(int left, int top, int width, int height, Picture *image,
                                  const QImage *canvas);

// The effects of record (";" may separate entries; empty: the control's own
// layout line) on the control's picture at the control's size. With
// useCache the untouched picture is kept in the cache and the effects always
// start from it; a record without effect keys puts it back. Translucency is
// blended over the held overlap capture, else over a capture of the
// controls beneath. Result: the transparency step's.
bool MakeImageAdvancedDisplay(ImageControl &image, const QString &record, bool useCache);
