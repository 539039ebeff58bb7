// The front end for the symbologies the engine does not draw itself: QR
// codes, DataMatrix and the other symbologies encoded by the barcode library.
#pragma once

#include <QString>

class QPainter;
class QRect;

enum class TpsBarcodeSymbology {
  bcNone,
  bcCode39Standard,
  bcCode128,
  bcUccEan128,
  bc25Interleaved,
  bcMSIPlessey,
  bcDataMatrix,
  bcQRCode,
  bcPDF417,
  bcEan8,
  bcEan13,
  bcUPCA,
  bcCode93Standard,
  bcCodabar,
  bcPostNet,
};

// The symbology of a type name ("Code 39", "qrcode", ...; any case), bcNone
// for an unknown name.
TpsBarcodeSymbology BarcodeTypeName(const QString &typeName);

// One mod-10 check digit of Text for "Mod 10 2:1" (Luhn), "Mod 10 3:1" or,
// for any other type, weights 2 and 1 without reduction. Empty for an empty
// text or one with anything but digits.
QString CheckDigitByType(const QString &text, const QString &checkType);

// Draws Text as the symbol that Params asks for into rect of canvas.
// Params is a tagged record (entries separated by TAB or ";") with the keys
// Type, lbk, Check, CheckType, ShowText and Angle, or just a type name. The
// symbol is centred horizontally and white is left transparent. False, with
// nothing drawn, for an empty text, an unknown type or a text the symbology
// cannot encode.
bool PaintPsBarcode(const QString &text, const QString &params, QPainter &canvas, const QRect &rect);
