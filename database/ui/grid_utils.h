// Grid and list-view helpers: a grid's columns from lists of widths,
// captions, hidden fields and alignments; sorting a grid by a clicked title;
// sorting a list view by a clicked column.
#pragma once

#include <QString>

class DbGrid;
class QTreeWidget;
class RecordSet;

// Lists are entries separated by TAB or ";": the width list name=width (its
// order is also the field order), the caption list name=caption, the hidden
// list names or "*" (only the fields of the width list are shown), the
// alignment list name=L, C or R. A width that is no whole number of at
// least 0 gives DefaultWidth. Without a set the grid's own is used; false
// when there is no grid or no set.
bool ConfigureGridColumns(const QString &widthList, const QString &captionList,
                          const QString &hiddenList, int defaultWidth, RecordSet *dataSet,
                          DbGrid *grid, bool centredTitles, const QString &alignmentList);

// Sorts the grid's set by the field, or by the field descending when it is
// sorted by that field ascending already; then MarkGridSortColumn.
void SortGridByColumn(const QString &fieldName, DbGrid *grid);
// The title of the set's sort field blue, every other title in the window
// text colour.
void MarkGridSortColumn(DbGrid *grid);

// Sorts the list view's items by column Column: Direction -1 descending, 0
// the other way than the column's last sort, anything else ascending. The
// column's sort mark (kept with its header item, Qt::UserRole) becomes 1
// (ascending) or -1 (descending) and every other column's 0. Numeric: the
// texts are amounts; otherwise two integers compare as numbers and other
// texts as Swedish text ignoring case. Equal rows keep their order.
void SortListViewByColumn(int column, QTreeWidget *listView, int direction, bool numeric);
