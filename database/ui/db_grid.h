// A data grid: a table view over a record set whose columns are bound to
// the set's fields by name, each with a title, width, visibility, alignment
// and title colour. The column list runs left to right as shown; a column
// the user drags to another place moves in the list, and a column the user
// widens keeps its new width.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QTableView>
#include <memory>

class RecordSet;

struct DbGridColumn {
  QString FieldName;
  QString Title;  // empty: the field's display label
  int Width = 64;
  bool Visible = true;
  Qt::Alignment Alignment = Qt::AlignLeft;
  Qt::Alignment TitleAlignment = Qt::AlignLeft;
  QColor TitleColor;  // invalid: the window text colour
  QColor TitleBackground;  // invalid: the style's
  QColor Color;            // the cells' background; invalid: the style's
};

// A grid's delegate that draws cells otherwise than as their stored text (a
// picture for a code, a caption for a number) says, for such a cell, what it
// shows in words; the grid gives a screen reader these words as the cell's
// text. A null text: the cell shows its own text.
class DbGridCellWords {
 public:
  virtual ~DbGridCellWords() = default;
  virtual QString CellWords(const RecordSet &set, int row, const QString &field) const = 0;
};

class DbGrid : public QTableView {
  Q_OBJECT

 public:
  explicit DbGrid(QWidget *parent = nullptr);
  ~DbGrid() override;

  // The set the grid shows (not owned); null for none.
  void SetDataSet(RecordSet *dataSet);
  RecordSet *DataSet() const { return dataSet_; }

  // Without columns the grid shows every field of the set in field order.
  const QList<DbGridColumn> &Columns() const { return columns_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  void SetColumns(const QList<DbGridColumn> &columns);
  void SetColumn(int index, const DbGridColumn &column);
  // Changes only the title and cell backgrounds of a column (no relayout).
  void SetColumnColors(int index, const QColor &titleBackground, const QColor &cells);
  // The column bound to FieldName (ignoring case); -1 when none.
  int FindColumn(const QString &fieldName) const;

  // The colour titles have unless a column says otherwise.
  QColor WindowTextColor() const;

  // What a screen reader reads for the cell: the words of the delegate
  // (DbGridCellWords) where it draws the cell otherwise, else the cell's
  // text.
  QString AccessibleCellText(const QModelIndex &index) const;

  // The set took the exact places of rows that stood at estimated ones
  // (RecordSet::LocateRowPlacedLater): the rows first .. last - 1 moved by
  // By rows. A view that showed any of them scrolls with them, so the same
  // rows stay in sight and only the scroll bar moves.
  void followShiftedRows(int first, int last, int by);

  // What a click on the title of the column shown for the model's column
  // Logical does: TitleClick with its field. The titles' accessible action
  // "Press" comes here.
  void ClickTitle(int logical);

 signals:
  // The title of the column bound to FieldName was clicked.
  void TitleClick(const QString &fieldName);

 private:
  class Model;

  void applyColumns();
  void takeViewOrder();
  void takeWidth(int logical, int newSize);
  QString fieldOfSection(int logical) const;

  RecordSet *dataSet_ = nullptr;
  std::unique_ptr<Model> model_;
  QList<DbGridColumn> columns_;
  bool applying_ = false;
};
