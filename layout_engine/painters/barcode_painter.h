// The painter of barcode objects ("bam"): value, check digit and minimum
// length, then the symbol in the object's box.
#pragma once

#include <QRect>
#include <QString>

class QPainter;

// What the object dispatch knows of the object being drawn.
struct BarcodeObjectBox {
  QString Line;           // the object's layout line
  QRect Box;              // X, Y, W, H in device pixels
  int PageRotation = 0;   // added to the object's own angle
  bool RasterOutput = false;  // a printer job whose canvas needs raster output
};

// Draws the barcode object onto canvas in the engine's current print mode.
// An ang that is not a whole number throws ConversionError.
void PrintBarcodeObject(QPainter &canvas, const BarcodeObjectBox &object);
