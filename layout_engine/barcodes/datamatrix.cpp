/*
 * Chooses a square DataMatrix size for a text and draws the symbol through the shared encoder and
 * module painter. DrawDataMatrix fills in a missing size by way of DataMatrixSymbolSize, asks the
 * encoder for exactly those sides, and stretches the result over the box. Its failure checks come
 * before the painting, so a failed call leaves the canvas alone.
 */
#include "layout_engine/barcodes/datamatrix.h"

#include <QPainter>
#include <QRect>

#include "layout_engine/barcodes/symbol_modules.h"
#include "platform/barcode_encoder.h"

namespace {

// The square ECC200 sizes with their capacities in characters.
struct Capacity {
  int side;
  int numeric;
  int alphanumeric;
  int byte;
};

// Capacities rise from entry to entry in all three columns, which makes the first entry that fits
// the smallest one.
constexpr Capacity kCapacities[] = {
    {10, 6, 3, 1},          {12, 10, 6, 3},         {14, 16, 10, 6},        {16, 24, 16, 10},
    {18, 36, 25, 16},       {20, 44, 31, 20},       {22, 60, 43, 28},       {24, 72, 52, 34},
    {26, 88, 64, 42},       {32, 124, 91, 60},      {36, 172, 127, 84},     {40, 228, 169, 112},
    {44, 288, 214, 142},    {48, 348, 259, 172},    {52, 408, 304, 202},    {64, 560, 418, 278},
    {72, 736, 550, 366},    {80, 912, 682, 454},    {88, 1152, 862, 574},   {96, 1392, 1042, 694},
    {104, 1632, 1222, 814}, {120, 2100, 1573, 1048}, {132, 2608, 1954, 1302}, {144, 3116, 2335, 1556}};

bool AllDigits(const QString &text) {
  for (QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

}  // namespace

QString FindDataMatrixDll() { return QStringLiteral("<built-in>"); }

bool IsAsciiText(const QString &text) {
  for (QChar c : text) {
    if (c.unicode() > 127) return false;
  }
  return true;
}

void DataMatrixSymbolSize(const QString &text, DmSymbolSize &size) {
  // Columns is a table selector here and becomes a side length below. "ABC123" counts as
  // alphanumeric and fits 12 x 12; "Abc123" mixes cases, falls to the byte column and needs 14 x
  // 14.
  int table = size.Columns;
  if (table == 0) {
    if (AllDigits(text)) {
      table = 1;
    } else if (IsAsciiText(text) && (text == text.toLower() || text == text.toUpper())) {
      table = 2;
    } else {
      table = 3;
    }
  }
  const int length = int(text.size());
  for (const Capacity &capacity : kCapacities) {
    const int holds = table == 1 ? capacity.numeric : table == 2 ? capacity.alphanumeric : capacity.byte;
    if (holds >= length) {
      size.Columns = size.Rows = capacity.side;
      return;
    }
  }
}

int DrawDataMatrix(const QString &text, QPainter &canvas, DmSymbolSize size, QRect box) {
  if (text.trimmed().isEmpty()) return -1;
  if (size.Columns == 0 || size.Rows == 0) DataMatrixSymbolSize(text, size);
  // A text too long for its table leaves the 0 side in place, and that is caught here.
  if (size.Columns <= 0 || size.Rows <= 0) return -1;
  if (box.width() == 0) box.setWidth(size.Columns);
  if (box.height() == 0) box.setHeight(size.Rows);
  if (box.width() < 0 || box.height() < 0) return -1;

  EncoderRequest request;
  request.symbology = EncoderSymbology::DataMatrix;
  request.text = text;
  request.columns = size.Columns;
  request.rows = size.Rows;
  const EncodedSymbol symbol = EncodeBarcode(request);
  if (!symbol.ok) return -1;
  PaintSymbolModules(canvas, symbol, QRectF(box));
  return 0;
}
