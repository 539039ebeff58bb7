/*
 * Paints an encoded symbol over an area, merging each run of dark modules in a row into one black
 * rectangle.
 */
#include "layout_engine/barcodes/symbol_modules.h"

#include <QPainter>

#include "common/text/rounding.h"
#include "platform/barcode_encoder.h"

void PaintSymbolModules(QPainter &canvas, const EncodedSymbol &symbol, const QRectF &area) {
  if (!symbol.ok || area.width() <= 0 || area.height() <= 0) return;
  double totalHeight = 0;
  for (double h : symbol.rowHeights) totalHeight += h;
  const double moduleWidth = area.width() / symbol.columns;
  // An edge is rounded from its distance to the area's left side, not from the previous edge, so
  // errors do not add up: three columns over 10 pixels from 0 have edges at 0, 3, 7 and 10.
  auto xEdge = [&](int column) { return int(RoundHalfEven(area.left() + column * moduleWidth)); };
  double rowTop = area.top();
  for (int r = 0; r < symbol.rows; ++r) {
    const double rowHeight = area.height() * symbol.rowHeights.at(r) / totalHeight;
    const int y0 = int(RoundHalfEven(rowTop)), y1 = int(RoundHalfEven(rowTop + rowHeight));
    rowTop += rowHeight;
    const QVector<bool> &row = symbol.modules.at(r);
    for (int c = 0; c < symbol.columns;) {
      if (!row.at(c)) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < symbol.columns && row.at(c)) ++c;
      const int x0 = xEdge(first), x1 = xEdge(c);
      if (x1 > x0 && y1 > y0) canvas.fillRect(QRect(x0, y0, x1 - x0, y1 - y0), Qt::black);
    }
  }
}
