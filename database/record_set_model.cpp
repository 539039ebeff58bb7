/*
 * Presents a RecordSet to Qt item views and turns the set's change events into the begin/end and
 * layout signals that the views expect. Each event comes in two halves: recordSetAboutToChange
 * opens the Qt change while rows_ and columns_ still hold the old shape, and recordSetChanged
 * takes the new shape and closes it. Views ask data for cell text, which may make the set read
 * rows; a failed or postponed read is noticed there and dealt with later from the event loop.
 */
#include "database/record_set_model.h"

#include <QTimer>
#include <algorithm>

#include "common/messages/message_boxes.h"
#include "common/messages/wait_reporter.h"
#include "common/text/log_file.h"
#include "database/db_connection.h"
#include "database/db_error.h"

// The set is not owned and must outlive the model, since the destructor still calls it. Taking the
// counts here lets a set that is already open show its rows without waiting for a Reset.
RecordSetModel::RecordSetModel(RecordSet *recordSet, QObject *parent)
    : QAbstractTableModel(parent), set_(recordSet) {
  set_->AddListener(this);
  takeCounts();
}

RecordSetModel::~RecordSetModel() { set_->RemoveListener(this); }

void RecordSetModel::takeCounts() {
  rows_ = set_->Active() ? set_->RecordCount() : 0;
  columns_ = set_->Active() ? set_->FieldCount() : 0;
}

int RecordSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int RecordSetModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_ ||
      set_->ControlsDisabled())
    return {};
  if (role == Qt::DisplayRole) {
    const QString text = set_->CellText(index.row(), index.column());
    // Checked after CellText because that call may itself read rows and so set the error or the
    // put-off flag.
    if (!set_->ReadError().isEmpty() && !errorSaid_) reportReadError();
    // TakeRowsPutOff clears the flag as it answers, so it is called even when a redraw is pending;
    // redrawPending_ then keeps many empty cells from starting a timer each.
    if (set_->TakeRowsPutOff() && !redrawPending_) {
      redrawPending_ = true;
      redrawAfterWait();
    }
    return text;
  }
  // columns_ is the shape last announced, so the index is checked against the set's present fields
  // too before Field is called.
  if (role == FieldNameRole && index.column() < set_->FieldCount())
    return set_->Field(index.column())->FieldName();
  return {};
}

bool RecordSetModel::canFetchMore(const QModelIndex &parent) const {
  return !parent.isValid() && set_ && set_->Active() && set_->CountMissing() && !Waiting().UnderWay();
}

void RecordSetModel::fetchMore(const QModelIndex &parent) {
  if (canFetchMore(parent)) set_->WaitForCount();
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns_ ||
      section >= set_->FieldCount())
    return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return set_->Field(section)->DisplayLabel();
  if (role == FieldNameRole) return set_->Field(section)->FieldName();
  return {};
}

void RecordSetModel::redrawAfterWait() const {
  auto *self = const_cast<RecordSetModel *>(this);
  // The model is the timer's context object, so destroying the model cancels the call. While the
  // statement runs, each call starts the next one and redrawPending_ stays true.
  QTimer::singleShot(20, self, [self] {
    const DbConnection *connection = self->set_->Connection();
    if (connection && connection->statementUnderWay()) {
      self->redrawAfterWait();
      return;
    }
    // Cleared before the signal, so that cells put off again during the redraw can start a new
    // wait.
    self->redrawPending_ = false;
    if (self->rows_ > 0 && self->columns_ > 0)
      emit self->dataChanged(self->index(0, 0), self->index(self->rows_ - 1, self->columns_ - 1));
  });
}

void RecordSetModel::reportReadError() const {
  // Set at once rather than when the box appears, because the other cells of the same drawing meet
  // the same error.
  errorSaid_ = true;
  const QString message = set_->ReadError();
  AppendLog(message, true);
  // Not while the view draws: the box runs its own event loop.
  QMetaObject::invokeMethod(const_cast<RecordSetModel *>(this), [message] { MsgInfo(message); }, Qt::QueuedConnection);
}

void RecordSetModel::recordSetAboutToChange(const RecordSetEvent &event) {
  switch (event.change) {
    case RecordSetChange::Reset:
      beginResetModel();
      break;
    case RecordSetChange::Layout:
      emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
      break;
    case RecordSetChange::ColumnMoved:
      // Qt wants the column before which the moved one lands, counted before the move: from 1 to 3
      // passes 4, from 3 to 1 passes 1.
      beginMoveColumns({}, event.row, event.row, {}, event.to > event.row ? event.to + 1 : event.to);
      break;
    case RecordSetChange::RowInserted:
      beginInsertRows({}, event.row, event.row);
      break;
    case RecordSetChange::RowRemoved:
      beginRemoveRows({}, event.row, event.row);
      break;
    case RecordSetChange::RowChanged:
      break;
    case RecordSetChange::Shifted:
      emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
      break;
    case RecordSetChange::Counted:
      // Qt's last row is inclusive while event.to is exclusive: row 200 and to 1000 insert rows
      // 200 to 999.
      beginInsertRows({}, event.row, event.to - 1);
      break;
  }
}

void RecordSetModel::recordSetChanged(const RecordSetEvent &event) {
  switch (event.change) {
    case RecordSetChange::Reset:
      // The new shape must be in place before endResetModel, as views ask for the counts again on
      // that signal.
      takeCounts();
      errorSaid_ = false;
      endResetModel();
      break;
    case RecordSetChange::Layout: {
      const QModelIndexList before = persistentIndexList();
      QModelIndexList after;
      for (const QModelIndex &index : before) {
        const size_t row = static_cast<size_t>(index.row());
        // The permutation is read by old row: with {2, 0, 1} an index on row 0 moves to row 2. A
        // row beyond its end gets an invalid index, which drops that selection.
        after.append(row < event.permutation.size()
                         ? createIndex(event.permutation[row], index.column())
                         : QModelIndex());
      }
      changePersistentIndexList(before, after);
      emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
      break;
    }
    case RecordSetChange::ColumnMoved:
      endMoveColumns();
      break;
    case RecordSetChange::RowInserted:
      rows_ = set_->RecordCount();
      endInsertRows();
      break;
    case RecordSetChange::RowRemoved:
      rows_ = set_->RecordCount();
      endRemoveRows();
      break;
    case RecordSetChange::RowChanged:
      emit dataChanged(index(event.row, 0), index(event.row, columns_ - 1));
      break;
    case RecordSetChange::Shifted: {
      // The rows that moved keep their selection and current cell.
      const QModelIndexList before = persistentIndexList();
      QModelIndexList after;
      for (const QModelIndex &index : before) {
        // With row 100, to 300 and by -20, an index on row 150 goes to 130 and one on row 350
        // stays. The clamp keeps a shifted index within the announced rows: by -120 would take row
        // 110 to -10, so it becomes 0.
        const int row = index.row() >= event.row && index.row() < event.to
                            ? std::clamp(index.row() + event.by, 0, std::max(0, rows_ - 1))
                            : index.row();
        after.append(createIndex(row, index.column()));
      }
      changePersistentIndexList(before, after);
      emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
      rowsShifted(event.row, event.to, event.by);
      break;
    }
    case RecordSetChange::Counted:
      rows_ = set_->RecordCount();
      endInsertRows();
      break;
  }
}
