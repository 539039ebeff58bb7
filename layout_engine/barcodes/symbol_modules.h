// Painting the module grid of an encoded symbol with whole-pixel edges.
#pragma once

#include <QRectF>

class QPainter;
struct EncodedSymbol;

// Paints the dark modules of symbol in black, stretched over area. Every
// module edge is taken to the nearest pixel, so neighbouring modules never
// overlap or leave hairline gaps.
void PaintSymbolModules(QPainter &canvas, const EncodedSymbol &symbol, const QRectF &area);
