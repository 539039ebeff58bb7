// A table model over a record set for grids: one column per field in field
// order, titled by the field's display label, showing the field's text
// (blobs empty). It follows the set's opening, closing, edits, appends,
// deletions, sorting and field moves, and keeps still while the set's
// controls are disabled (one reset when they are enabled again). A windowed
// set has a row for every row of its statement; the rows a view draws are
// read when it asks for them. A window that cannot be read leaves its rows
// empty, is logged and said once, after the drawing. Rows not read because
// the set's connection was waiting for another statement are drawn again
// once that wait has ended.
#pragma once

#include <QAbstractTableModel>

#include "database/record_set.h"

class RecordSetModel : public QAbstractTableModel, private RecordSetListener {
 public:
  // The role that gives a column's field name.
  static constexpr int FieldNameRole = Qt::UserRole + 1;

  explicit RecordSetModel(RecordSet *recordSet, QObject *parent = nullptr);
  ~RecordSetModel() override;

  RecordSet *recordSet() const { return set_; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // A view at the end of the rows read of a list whose count failed or was
  // stopped asks for more: the list is counted again (with the wait's
  // window and "Avbryt"), not while another wait is under way.
  bool canFetchMore(const QModelIndex &parent) const override;
  void fetchMore(const QModelIndex &parent) override;

 protected:
  // The rows of first .. last - 1 moved by By rows (the set took their exact
  // places, RecordSetChange::Shifted), after the views heard of it; a view
  // that showed them may follow them.
  virtual void rowsShifted(int first, int last, int by) {
    Q_UNUSED(first);
    Q_UNUSED(last);
    Q_UNUSED(by);
  }

 private:
  void recordSetAboutToChange(const RecordSetEvent &event) override;
  void recordSetChanged(const RecordSetEvent &event) override;
  void takeCounts();
  // Says the set's read error once per opening, after the event that met it.
  void reportReadError() const;
  // Looks every few milliseconds whether the set's connection still waits;
  // then has the views draw every row again.
  void redrawAfterWait() const;

  RecordSet *set_;
  // The shape last announced to views; the set may be ahead of it while its
  // controls are disabled.
  int rows_ = 0;
  int columns_ = 0;
  mutable bool errorSaid_ = false;
  mutable bool redrawPending_ = false;
};
