// DataMatrix (ECC200) symbols: the size chosen from the capacity table and
// the symbol drawn through the built-in encoder.
#pragma once

#include <QString>

class QPainter;
class QRect;

// A symbol size in modules. On entry to DataMatrixSymbolSize, Columns picks
// the capacity table: 0 lets the text choose, 1 numeric, 2 alphanumeric,
// anything else byte.
struct DmSymbolSize {
  int Columns = 0;
  int Rows = 0;
};

// Where the encoder lives. It is built in, so this is never empty.
QString FindDataMatrixDll();

// True when no character of Text is above 127 (also for an empty text).
bool IsAsciiText(const QString &text);

// Sets size to the smallest square ECC200 symbol that holds Text by the
// table that size.Columns selects. A text over the capacity of 144 x 144
// leaves size as it was.
void DataMatrixSymbolSize(const QString &text, DmSymbolSize &size);

// Draws Text as a DataMatrix symbol stretched over box on canvas. A size
// with a 0 side is chosen by DataMatrixSymbolSize; a box side of 0 means one
// pixel per module. Gives 0 when drawn, -1 when nothing was drawn: a blank
// text, no ECC200 size of those sides, or a text the size cannot hold.
int DrawDataMatrix(const QString &text, QPainter &canvas, DmSymbolSize size, QRect box);
