// How the card log grids draw their cells (the main window's log page, the
// card editor's log page and the log viewer): the current row in the
// highlight colours, the log type's picture and caption, the status
// picture. The small drawing helpers serve the card grids too.
#pragma once

#include <QStyledItemDelegate>
#include <QVariant>

class DbGrid;
class ImageList;
class RecordSet;

// Draws the log grid's cells (dbgLogDrawColumnCell): the type's picture and
// caption, the status picture. With RemovedDataOverPermit an event of type 9
// (removed) shows its "Data" text in the column "tillstnr".
class LogCellDelegate : public QStyledItemDelegate {
 public:
  explicit LogCellDelegate(DbGrid *grid, bool removedDataOverPermit = false);
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;

 private:
  DbGrid *grid_;
  bool removedDataOverPermit_;
};

// Reads the card's log entries, newest first, into Log (closed first) and
// shows them in Grid with the log pages' columns: type, status, user and
// date. False, the grid left as it was, when the log cannot be read.
bool ShowCardLog(RecordSet &log, DbGrid *grid, qint64 cardId);

// What the log viewer writes over the permit-number cell of a row: the
// event's "Data" text for type 9 (removed); empty (the cell as it is) for
// any other type.
QString LogRemovedDataText(const RecordSet &log, int row);

// The cell of a grid's current row is drawn in the highlight colours; the
// option for it.
QStyleOptionViewItem CurrentRowOption(const DbGrid *grid, const QStyleOptionViewItem &option,
                                      const QModelIndex &index);

// The field a grid cell shows.
QString GridCellField(const QModelIndex &index);
bool IsGridField(const QString &field, const char *name);
// Fills the cell with the highlight or base colour, so that a coded value
// under a picture does not show.
void FillGridCell(QPainter *painter, const QStyleOptionViewItem &option);
// Draws picture Index of the list at the offset inside the cell; nothing
// for an index the list lacks.
void DrawGridPicture(QPainter *painter, const QRect &cell, const ImageList *list, qint64 index, int dx, int dy);
// The value of Field in row Row of the set; invalid when there is no field.
QVariant GridRowValue(const RecordSet &set, int row, const char *field);
