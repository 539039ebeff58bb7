// The picture of a barcode object in the designer, drawn from its key text
// by the print engine's own barcode drawing, so that the designer shows what
// will be printed.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The engine's symbology number of a btp name (any case): "ean128" 2,
// "code128" 3, "interleaved2of5" 1, "Plessey" 4, "DataMatrix" 5,
// "barcodefile" 9, "QrCode" 21; anything else (Code 39) 0.
int BarcodeSymbologyNumber(const QString &btp);

// The minimum digit count of the field token in dat ({Nr[DB]8} gives 8), at
// most kMaxFieldWidth; -1 when it has none.
int BarcodePadLength(const QString &dat);

// What is drawn: symbology number, angle and the text with its check digit
// and leading zeros.
struct BarcodeImagePlan {
  int symbology = 0;
  int angle = 0;
  QString text;
};
BarcodeImagePlan PlanBarcodeImage(const QString &keyText);

// The picture of the object's size, white where no bar is (transparent for
// QR and DataMatrix); kind 9 (a barcode file) draws nothing.
QImage DrawBarcodeImage(const QString &keyText, QSize size);
