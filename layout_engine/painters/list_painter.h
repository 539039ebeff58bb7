// The list object ("lob"): a table with a title row and data rows at a fixed
// place on the page. The list job calls PaintListObject once per page for
// the grid and the titles (row -1), then once per data row; the columns come
// from the engine's ListColumnCaptions, ListColumnWidths and ListColumnAligns,
// the row values from the print variables named by the captions.
#pragma once

#include <QList>
#include <QString>

#include "layout_engine/layout_engine.h"
#include "layout_engine/painters/object_dispatch.h"

class QPainter;

// The table's measures in device pixels of the print canvas.
struct ListObjectGeometry {
  int Top = 0;
  int Left = 0;
  int Width = 0;
  int Height = 0;
  int Line = 0;       // line thickness L, at least 2
  int ColumnLine = 0; // C: L unless con is "0"
  int RowLine = 0;    // R: L when ron is "1"
  int RowHeight = 0;  // H
  int Margin = 0;     // M, the cell margin
  int Rows = 0;       // N
  QList<int> ColumnWidths;  // every column, fitted or not
  int FittedColumns = 0;
  int UsedWidth = 0;  // U: from the left edge to after the last fitted column's line

  int tableHeight() const { return RowHeight + Line + Rows * RowHeight; }
};

// Measures the list object line on the job's resolution. A row height of 0
// or less counts as 5 mm; with an rco below 2 the row height stays; a row
// count below 0 becomes 0. A number key that is no number, or a column width
// that is none, throws ConversionError.
ListObjectGeometry MeasureListObject(const QString &line, MmOffset offset);

// Draws the title row and grid (rowIndex -1) or data row rowIndex of the
// engine's ListObjectLine on PrintCanvas; an empty line draws nothing. A
// missing or non-numeric pcl, bcl or fst, or a missing alignment for a
// fitted column, throws ConversionError.
void PaintListObject(int rowIndex, MmOffset offset);

// The names other parts of the program use for the list inputs.
inline QString &ListColumnFields() { return Engine().ListColumnCaptions; }
inline QString &ListColumnAlignments() { return Engine().ListColumnAligns; }
inline QString &LoadedListObject() { return Engine().ListObjectLine; }
