// A scanned page written as a one-page PDF: the picture fitted into the
// printable area of the page, shrunk when it is much larger, adjusted,
// turned grey or black and white, and stored raw or as JPEG.
#pragma once

#include <QImage>
#include <QString>

// Options (a tagged record, keys ignoring case): "Author", "Creator",
// "Title" (default: the file name up to its last dot), "Resolution" (300),
// "JpegQuality" (0: raw samples), "Margin" and "MarginLeft", "MarginTop",
// "MarginRight", "MarginBottom" in mm, "Width" and "Height" of the page in mm
// (210, 297), "Brightness" and "Contrast" (applied when either is present),
// "Grayscale" "1" or "ColorBit" 8 for grey, "1bit" or else "OneBit" (-1
// monochrome copy, -2 black and white palette, another non-zero value a
// luminance threshold), "JustGetSize" "1".
//
// Result: FileName when written; with "JustGetSize" the byte count in decimal
// and nothing written; empty on failure (an empty picture, margins that leave
// no printable area, a file that cannot be written: an old file stays whole).
// Values that cannot work take their defaults. Works on its own copy of
// Bitmap; any thread.
void SaveImagesToPdf(const QImage &Bitmap, const QString &FileName, const QString &Options, QString &Result);
