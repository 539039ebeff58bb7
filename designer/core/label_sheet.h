// The values of label-sheet and list layouts that the properties dialogs
// edit: the checks they make before they close, the derived values the
// sheet and list drawings use, and the sixteen standard colours of the
// list's colour boxes.
#pragma once

#include <QRect>
#include <QString>

#include "designer/core/design_objects.h"

// Measures in millimetres that a dialog accepts: a number above 0 and at
// most this (every paper size up to A0).
inline constexpr double kMaxLayoutMeasure = 1200.0;

// The number of a measure text ("," or "."), or the message for a text that
// is no number (the empty text included).
bool ReadMeasure(const QString &text, double &value, QString &message);

// Empty when both are numbers above 0 and at most kMaxLayoutMeasure; else
// the message to show.
QString CheckPageSize(const QString &width, const QString &height);

// What the label-sheet dialog hands back on OK.
struct LabelSheetInput {
  QString SheetWidth;
  QString SheetHeight;
  QString Columns;
  QString Rows;
  QString MarginTop;
  QString MarginBottom;
  QString MarginLeft;
  QString MarginRight;
  QString Table;
};

// Checks the input and, when it is sound, stores it in the settings (each
// empty margin as "0") and works out the derived values. Returns the
// message of the first fault, and then changes nothing.
QString ApplyLabelSheetInput(LabelSheetSettings &settings, const LabelSheetInput &input);

// LeftPx, CellWidth and CellHeight from the settings' texts, at 4 pixels
// per millimetre. Columns and rows below 1 count as 1.
void ComputeLabelSheetCells(LabelSheetSettings &settings);

// What the list dialog hands back on OK, besides fonts, colours and columns.
struct ListPageInput {
  QString PageWidth;
  QString PageHeight;
  QString MarginTop;
  QString MarginBottom;
  QString MarginLeft;
  QString MarginRight;
  QString HeaderFontSize;
  QString RowFontSize;
  QString LineWidth;
};

// Empty when the page, its margins (an empty one counts as 0), the two
// font sizes (numbers above 0) and the line width (empty, or a number of 0
// or more) are sound; else the message of the first fault.
QString CheckListPageInput(const ListPageInput &input);
// Empty for a column width that is a number above 0.
QString CheckColumnWidth(const QString &width);

// The values a new list layout starts with: an A4 page, margins of 20 mm
// (top, left) and 10 mm, variable columns, both fonts the font given at 11
// points, lines 0,25 mm in black between rows and columns, white ground.
void SetNewListDefaults(ListLayoutSettings &settings, const DesignFont &font);

// The list area (left, top, right, bottom in designer pixels) of the
// settings at 4 pixels per millimetre; LeftPx is its left edge.
QRect ListAreaOf(const ListLayoutSettings &settings);

// The sixteen standard colours as layout colour values (red in the low
// byte): any other index gives black; a colour outside them gives -1.
qint64 ColorIndexToColor(int index);
int ColorToColorIndex(qint64 color);
