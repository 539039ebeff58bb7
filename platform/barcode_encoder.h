// Encoding of barcode symbols through the zint library: the text goes in,
// the grid of dark and light modules comes out. Drawing is left to the caller.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

enum class EncoderSymbology {
  Code39,
  Code128,
  Ean128,  // GS1-128: the data are read as GS1 element strings
  Interleaved2of5,
  MsiPlessey,
  DataMatrix,
  QrCode,
  Pdf417,
  Ean,  // EAN-8 or EAN-13, by the number of digits
  UpcA,
  Code93,
  Codabar,
  PostNet,
};

struct EncoderRequest {
  EncoderSymbology symbology = EncoderSymbology::Code39;
  QString text;
  // Let the symbology add its own optional check digit (Code 39, 2 of 5,
  // MSI Plessey, Codabar); the others either always or never carry one.
  bool addCheckDigit = false;
  // DataMatrix only: the exact symbol size in modules; 0 x 0 lets zint choose.
  int columns = 0;
  int rows = 0;
};

struct EncodedSymbol {
  bool ok = false;
  QString error;
  int columns = 0;
  int rows = 0;
  bool matrix = false;              // square modules (QR, DataMatrix)
  QVector<QVector<bool>> modules;   // [row][column], true = dark
  QVector<double> rowHeights;       // relative heights of the rows
  QString humanReadable;            // text zint would print under the symbol
};

// Encodes request. The text is handed over as Latin-1 when every character
// fits, otherwise as UTF-8 under ECI 26 (for the symbologies that know ECI).
// QR codes use error correction level M.
EncodedSymbol EncodeBarcode(const EncoderRequest &request);
