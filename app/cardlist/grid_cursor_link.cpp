/*
 * Couples the two cursors in both directions. A row the grid reports goes through rowSelected to
 * the set, and SyncGrid carries the set's record back to the grid, with syncing_ raised so that
 * its own row change is not taken for the user's. Both paths end in the owner's callback.
 */
#include "app/cardlist/grid_cursor_link.h"

#include <QItemSelectionModel>

#include "database/db_error.h"
#include "database/record_set.h"
#include "database/ui/db_grid.h"

GridCursorLink::GridCursorLink(DbGrid *grid, RecordSet *dataSet, std::function<void()> dataChange)
    : grid_(grid), set_(dataSet), dataChange_(std::move(dataChange)) {
  connectGrid();
}

void GridCursorLink::connectGrid() {
  // Giving a view a new model also gives it a new selection model, so the pointer is compared: a
  // new one is connected, the same one is not connected twice.
  if (!grid_ || !grid_->selectionModel() || connected_ == grid_->selectionModel()) return;
  connected_ = grid_->selectionModel();
  QObject::connect(connected_, &QItemSelectionModel::currentRowChanged, grid_,
                   [this](const QModelIndex &current) {
                     if (!syncing_ && current.isValid()) rowSelected(current.row());
                   });
}

void GridCursorLink::rowSelected(int row) {
  if (!set_->Active() || row < 0 || row >= set_->RecordCount()) return;
  // Rows count from 0 and records from 1: row 4 is record 5.
  if (set_->RecNo() != row + 1) {
    try {
      set_->SetRecNo(row + 1);
    } catch (const DbError &) {
      // The row's window cannot be read (the grid's cells say so); the
      // current card stays.
      return;
    }
  }
  if (dataChange_) dataChange_();
}

void GridCursorLink::SyncGrid() {
  connectGrid();
  if (grid_ && grid_->model() && set_->Active() && set_->RecNo() > 0 &&
      set_->RecNo() <= grid_->model()->rowCount()) {
    syncing_ = true;
    QModelIndex at = grid_->currentIndex();
    int column = at.isValid() ? at.column() : 0;
    while (column < grid_->model()->columnCount() && grid_->isColumnHidden(column)) ++column;
    const QModelIndex target = grid_->model()->index(set_->RecNo() - 1, column);
    grid_->setCurrentIndex(target);
    grid_->scrollTo(target);
    syncing_ = false;
  }
  if (dataChange_) dataChange_();
}
