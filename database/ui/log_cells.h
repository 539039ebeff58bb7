// How the card log grids draw their cells (the main window's log page, the
// card editor's log page and the log viewer): the current row in the
// highlight colours, the log type's picture and caption, the status
// picture. The small drawing helpers serve the card grids too.
#pragma once

#include "database/ui/card_cell_pictures.h"
#include "database/ui/db_grid.h"

#include <QStyledItemDelegate>
#include <QVariant>

class ImageList;
class RecordSet;

// Draws the log grid's cells (dbgLogDrawColumnCell): the type's picture and
// caption, the status picture. With RemovedDataOverPermit an event of type 9
// (removed) shows its "Data" text in the column "tillstnr".
// A screen reader hears the type's caption, the status's caption and the
// text written over the permit number (DbGridCellWords).
class LogCellDelegate : public QStyledItemDelegate, public DbGridCellWords {
 public:
  explicit LogCellDelegate(DbGrid *grid, bool removedDataOverPermit = false);
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QString CellWords(const RecordSet &set, int row, const QString &field) const override;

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

