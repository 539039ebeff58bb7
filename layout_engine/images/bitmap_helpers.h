// Saving, palette reduction, black and white, and colour adjustment of
// bitmaps. The monochrome and colour routines touch only the images they are
// given, so the worker thread may call them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Picture;
class ImageControl;

// By the file's lower-case extension: ".jpg" writes a JPEG of the given
// quality (1..100), ".bmp" a bitmap; anything else, or an empty bitmap,
// writes nothing and gives false. The file is replaced whole or not at all.
bool SaveBitmapAsFile(const QImage &bitmap, const QString &fileName, int quality);
// The picture's graphic as a bitmap; false without a picture.
bool SaveImageControlToFile(const Picture *picture, const QString &fileName, int quality);
// Always JPEG; false for an empty bitmap or a failed write.
bool SaveBitmapAsJpegFile(const QImage &bitmap, const QString &fileName, int quality);
// Replaces stream with the graphic as JPEG; returns its size, 0 when there
// is no graphic.
qint64 SaveGraphicAsJpegToStream(const Picture *picture, int quality, QByteArray &stream);
qint64 SaveGraphicAsJpegToStream(const QImage &bitmap, int quality, QByteArray &stream);

// The picture's bitmap reduced to an optimised palette of 236 colours
// (Indexed8).
void ReduceImageColors(Picture &picture);
void ReduceImageColors(ImageControl &control);
QImage ReduceToOptimisedPalette(const QImage &image, int colors = 236);

// 1 << (bits per pixel of the screen mod 32): 256 for a 256-colour screen.
int GetScreenColorCount();
// Position of an exact colour value (red in the low byte) in the 16-colour
// standard table; -1 when absent.
int IndexOfVgaColor(quint32 color);

// A 1-bit image (black, white) of src's size: white where the luminance
// (77 R + 150 G + 29 B) >> 8 is at least threshold.
QImage MakeMonochromeBitmap(const QImage &src, int threshold);
// Converts to 1 bit with a black and white palette, each pixel to the
// nearer of the two.
void SetBitmapMonochromePalette(QImage &bitmap);
QImage CreateMonochromeCopy(const QImage &graphic);

// Contrast, brightness, per-channel offsets and saturation, each 0 for no
// change (about -50..50); dst receives the result (RGB32).
void AdjustBitmapColors(const QImage &src, QImage &dst, int contrast, int brightness, int red, int green,
                        int blue, int saturation);
