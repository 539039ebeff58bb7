// Keeps a grid's current row and its record set's cursor together: a row
// the user selects becomes the set's current record, and the owner hears of
// every change of the current record (the data source's DataChange).
#pragma once

#include <QPointer>
#include <functional>

class DbGrid;
class QItemSelectionModel;
class RecordSet;

class GridCursorLink {
 public:
  GridCursorLink(DbGrid *grid, RecordSet *dataSet, std::function<void()> dataChange);

  // Puts the grid's current row on the set's current record and tells the
  // owner; called after the set was re-read or moved by code.
  void SyncGrid();

 private:
  void connectGrid();
  void rowSelected(int row);

  QPointer<DbGrid> grid_;
  RecordSet *set_;
  std::function<void()> dataChange_;
  QPointer<QItemSelectionModel> connected_;
  bool syncing_ = false;
};
