// The card grids' columns from the register's column settings: building a
// grid's columns, taking the main grid's layout back into the settings, and
// applying the settings' widths.
#pragma once

class DbGrid;
class RecordSet;

// The main window's card grid, which the grid routines take for "none";
// setting it lets the data module's timInitGridWidths apply its widths.
void SetMainCardGrid(DbGrid *grid);
DbGrid *MainCardGrid();

// Rebuilds the grid's columns from the data set's fields after ordering them
// by ColumnOrder: key and hidden columns are invisible; captions from
// GetFieldCaption; widths from UserColumnWidths, DefaultColumnWidths or 50.
// A null grid is the main card grid, a null set the card list TKort. False
// when there is no grid.
bool BuildCardGridColumns(DbGrid *grid, RecordSet *dataSet);

// Takes the main card grid's columns, left to right, into ColumnOrder and
// their widths into UserColumnWidths; false (lists unchanged) when the grid
// is missing or has fewer than two columns.
bool SaveGridColumnLayout();

// Gives each column the width of its UserColumnWidths entry, else of its
// DefaultColumnWidths entry; false when the grid has fewer than two columns.
bool ApplyColumnWidths(DbGrid *grid);
bool ApplyMainGridColumnWidths();
