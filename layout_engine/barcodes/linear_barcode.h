// The engine's own renderer of the linear symbologies: bars only, straight
// onto a painter, turned by 0, 90, 180 or 270 degrees.
#pragma once

#include <QString>
#include <QVector>

class QImage;
class QPainter;

// 0 Code 39, 1 Interleaved 2 of 5, 2 EAN-128, 3 Code 128, 4 Plessey; any
// other value draws nothing.
using LinearBarcodeKind = int;

enum : LinearBarcodeKind {
  kBarcodeCode39 = 0,
  kBarcodeInterleaved2of5 = 1,
  kBarcodeEan128 = 2,
  kBarcodeCode128 = 3,
  kBarcodePlessey = 4,
};

// Draws Text into the Width x Height rectangle at (Left, Top). Angles 90, 180
// and 270 turn the symbol clockwise; any other angle draws it at 0 degrees.
// An empty text leaves the painter untouched; otherwise its pen and brush
// colours and styles are put back afterwards (the pen width stays 1).
void DrawLinearBarcode(const QString &text, LinearBarcodeKind kind, int top, int left, int width,
                       int height, int angle, QPainter &canvas);

// The same over the whole bitmap.
void DrawLinearBarcodeOnBitmap(const QString &text, LinearBarcodeKind kind, int angle, QImage &bitmap);

// The Code 128 values of Text: start, FNC1 for EAN-128, data, switches and
// shifts, then the check value (the stop pattern is not a value). Characters
// above 127 have no value and are left out.
QVector<int> Code128Values(const QString &text, bool ean128);
