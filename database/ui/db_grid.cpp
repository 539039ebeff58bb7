/*
 * Shows a record set in a table view whose columns are bound to fields by name. The column list is
 * the record of the layout: applyColumns pushes it to the header, while the header's move and
 * resize signals bring the user's changes back through takeViewOrder and takeWidth. The applying_
 * flag keeps the first direction from feeding the second. The inner model holds no column data of
 * its own; it looks up the column for a section in the grid's list when it is asked for a title,
 * colour or alignment. Replacing the set drops and remakes that model but keeps the list.
 */
#include "database/ui/db_grid.h"

#include <QHeaderView>
#include <QScrollBar>

#include "common/text/text_helpers.h"
#include "database/record_set.h"
#include "database/record_set_model.h"
#include "database/ui/db_grid_accessible.h"

// The set's model with the titles, title colours and alignments of the
// grid's columns.
class DbGrid::Model : public RecordSetModel {
 public:
  Model(RecordSet *set, DbGrid *grid) : RecordSetModel(set), grid_(grid) {}

  QVariant data(const QModelIndex &index, int role) const override {
    if (role == Qt::TextAlignmentRole && index.isValid()) {
      const DbGridColumn *column = columnOf(index.column());
      return QVariant::fromValue((column ? column->Alignment : Qt::Alignment(Qt::AlignLeft)) |
                                 Qt::AlignVCenter);
    }
    if (role == Qt::BackgroundRole && index.isValid()) {
      const DbGridColumn *column = columnOf(index.column());
      // A column without a colour of its own falls through to the base model's answer.
      if (column && column->Color.isValid()) return column->Color;
    }
    // AccessibleCellText may come back to this method, but with the display role, so the two do
    // not call each other without end.
    if (role == Qt::AccessibleTextRole && index.isValid()) return grid_->AccessibleCellText(index);
    return RecordSetModel::data(index, role);
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    const DbGridColumn *column = orientation == Qt::Horizontal ? columnOf(section) : nullptr;
    if (column) {
      if (role == Qt::DisplayRole && !column->Title.isEmpty()) return column->Title;
      if (role == Qt::ForegroundRole)
        return column->TitleColor.isValid() ? column->TitleColor : grid_->WindowTextColor();
      if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(column->TitleAlignment | Qt::AlignVCenter);
      if (role == Qt::BackgroundRole && column->TitleBackground.isValid()) return column->TitleBackground;
    }
    return RecordSetModel::headerData(section, orientation, role);
  }

  void rowsShifted(int first, int last, int by) override { grid_->followShiftedRows(first, last, by); }

  void titlesChanged() {
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  }

 private:
  // Goes from section to field name to column, since the list's order is that of the screen and
  // not of the model's sections. The pointer is into the grid's list and holds only until that
  // list changes.
  const DbGridColumn *columnOf(int section) const {
    const int index = grid_->FindColumn(grid_->fieldOfSection(section));
    return index < 0 ? nullptr : &grid_->columns_.at(index);
  }

  DbGrid *grid_;
};

DbGrid::DbGrid(QWidget *parent) : QTableView(parent) {
  setSortingEnabled(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  QHeaderView *header = horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setHighlightSections(false);
  header->setMinimumSectionSize(1);
  connect(header, &QHeaderView::sectionMoved, this, [this] { takeViewOrder(); });
  connect(header, &QHeaderView::sectionResized, this,
          [this](int logical, int, int newSize) { takeWidth(logical, newSize); });
  connect(header, &QHeaderView::sectionClicked, this, [this](int logical) { ClickTitle(logical); });
  InstallDbGridAccessible();
}

void DbGrid::ClickTitle(int logical) {
  const QString field = fieldOfSection(logical);
  if (!field.isEmpty()) emit TitleClick(field);
}

DbGrid::~DbGrid() {
  // The model is a member and dies before the QTableView base does, so the view lets go of it
  // first.
  setModel(nullptr);
}

void DbGrid::SetDataSet(RecordSet *dataSet) {
  if (dataSet == dataSet_) return;
  // The view must drop the old model before reset destroys it.
  setModel(nullptr);
  model_.reset();
  dataSet_ = dataSet;
  if (!dataSet_) return;
  model_ = std::make_unique<Model>(dataSet_, this);
  setModel(model_.get());
  // The header starts afresh when the set is opened again or its fields move.
  connect(model_.get(), &QAbstractItemModel::modelReset, this, [this] { applyColumns(); });
  connect(model_.get(), &QAbstractItemModel::columnsMoved, this, [this] { applyColumns(); });
  applyColumns();
}

void DbGrid::SetColumns(const QList<DbGridColumn> &columns) {
  columns_ = columns;
  applyColumns();
}

void DbGrid::SetColumn(int index, const DbGridColumn &column) {
  if (index < 0 || index >= columns_.size()) return;
  columns_[index] = column;
  applyColumns();
}

void DbGrid::SetColumnColors(int index, const QColor &titleBackground, const QColor &cells) {
  if (index < 0 || index >= columns_.size()) return;
  DbGridColumn &column = columns_[index];
  if (column.TitleBackground == titleBackground && column.Color == cells) return;
  column.TitleBackground = titleBackground;
  column.Color = cells;
  // Backgrounds are read through the model at painting time, so a header signal and a repaint are
  // enough.
  if (model_) model_->titlesChanged();
  viewport()->update();
}

int DbGrid::FindColumn(const QString &fieldName) const {
  if (fieldName.isEmpty()) return -1;
  for (int i = 0; i < columns_.size(); ++i)
    if (SameTextStr(columns_.at(i).FieldName, fieldName)) return i;
  return -1;
}

QColor DbGrid::WindowTextColor() const { return palette().color(QPalette::WindowText); }

QString DbGrid::AccessibleCellText(const QModelIndex &index) const {
  const auto *words = dynamic_cast<const DbGridCellWords *>(itemDelegate());
  if (words && dataSet_ && dataSet_->Active() && !dataSet_->ControlsDisabled() && index.isValid() &&
      index.row() < dataSet_->RecordCount()) {
    const QString shown = words->CellWords(*dataSet_, index.row(), fieldOfSection(index.column()));
    // Only a null text means no words; an empty one that is not null is returned as it stands.
    if (!shown.isNull()) return shown;
  }
  return model_ ? model_->data(index, Qt::DisplayRole).toString() : QString();
}

void DbGrid::followShiftedRows(int first, int last, int by) {
  if (by == 0 || !model_) return;
  const int top = rowAt(0);
  if (top < 0) return;
  int bottom = rowAt(viewport()->height() - 1);
  if (bottom < 0) bottom = model_->rowCount() - 1;
  // Last is exclusive: when rows 10 to 19 moved, last is 20, and a view whose top row is 20 stays
  // where it is.
  if (bottom < first || top >= last) return;
  // The rows shown went elsewhere: the view goes with them.
  QScrollBar *bar = verticalScrollBar();
  // The scroll bar counts rows or pixels. A shift by 3 adds 3 in the first case and, with rows 20
  // pixels high, 60 in the second.
  const int step = verticalScrollMode() == QAbstractItemView::ScrollPerItem ? 1 : verticalHeader()->defaultSectionSize();
  bar->setValue(bar->value() + by * step);
}

QString DbGrid::fieldOfSection(int logical) const {
  if (!dataSet_ || logical < 0 || logical >= dataSet_->FieldCount()) return QString();
  return dataSet_->Field(logical)->FieldName();
}

void DbGrid::applyColumns() {
  // Without a set the list is only stored; SetDataSet applies it later.
  if (!model_ || !dataSet_) return;
  applying_ = true;
  QHeaderView *header = horizontalHeader();
  const int sections = header->count();
  if (columns_.isEmpty()) {
    for (int logical = 0; logical < sections; ++logical) {
      header->moveSection(header->visualIndex(logical), logical);
      header->setSectionHidden(logical, false);
    }
  } else {
    QList<bool> bound(sections, false);
    int visual = 0;
    // Moving and resizing sections reaches the owner's slots, which may
    // change the columns (their colours) while this runs: it walks a copy.
    const QList<DbGridColumn> columns = columns_;
    for (const DbGridColumn &column : columns) {
      const RecordField *field = dataSet_->FindField(column.FieldName);
      // A column is passed over if its field is missing or already bound by an earlier column, and
      // it then uses up no place. With columns A, X, B and no field X, A goes to place 0 and B to
      // place 1; a hidden column does take a place.
      if (!field || field->Index() >= sections || bound.at(field->Index())) continue;
      const int logical = field->Index();
      bound[logical] = true;
      header->moveSection(header->visualIndex(logical), visual++);
      header->setSectionHidden(logical, !column.Visible);
      if (column.Visible) header->resizeSection(logical, column.Width);
    }
    for (int logical = 0; logical < sections; ++logical)
      if (!bound.at(logical)) header->setSectionHidden(logical, true);
  }
  model_->titlesChanged();
  applying_ = false;
}

void DbGrid::takeViewOrder() {
  if (applying_ || !dataSet_) return;
  QHeaderView *header = horizontalHeader();
  QList<DbGridColumn> ordered;
  QList<bool> taken(columns_.size(), false);
  for (int visual = 0; visual < header->count(); ++visual) {
    const int index = FindColumn(fieldOfSection(header->logicalIndex(visual)));
    // FindColumn gives the first column of a name, so a second one for the same field is not
    // reached here and goes to the end of the list.
    if (index < 0 || taken.at(index)) continue;
    taken[index] = true;
    ordered.append(columns_.at(index));
  }
  // Columns of fields the set lacks keep their place at the end.
  for (int i = 0; i < columns_.size(); ++i)
    if (!taken.at(i)) ordered.append(columns_.at(i));
  columns_ = ordered;
}

void DbGrid::takeWidth(int logical, int newSize) {
  // Sizes set by applyColumns are not the user's, and a hidden section's size is not a width to
  // keep: the column must get its old width back when shown.
  if (applying_ || horizontalHeader()->isSectionHidden(logical)) return;
  const int index = FindColumn(fieldOfSection(logical));
  if (index >= 0 && newSize > 0) columns_[index].Width = newSize;
}
