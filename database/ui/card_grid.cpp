/*
 * Moves column settings both ways between the register unit's lists and a card grid. Building a
 * grid first orders the data set's fields and shows or hides them, then makes one grid column per
 * field in that order; saving reads the main grid's columns back into the same lists. A rebuild
 * therefore loses the user's dragging and resizing unless the layout was saved just before it. The
 * main grid is held in one static pointer, which the routines without a grid argument work on.
 */
#include "database/ui/card_grid.h"

#include <QHeaderView>
#include <QPointer>

#include "common/text/tagged_records.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"

namespace {

// A QPointer turns null when the grid is destroyed, so the width handler finds no grid instead of
// a dangling one.
QPointer<DbGrid> &MainGrid() {
  static QPointer<DbGrid> grid;
  return grid;
}

}  // namespace

void SetMainCardGrid(DbGrid *grid) {
  MainGrid() = grid;
  SetInitGridWidthsHandler([] { ApplyMainGridColumnWidths(); });
}

DbGrid *MainCardGrid() { return MainGrid().data(); }

bool BuildCardGridColumns(DbGrid *grid, RecordSet *dataSet) {
  if (!grid) grid = MainCardGrid();
  if (!grid) return false;
  if (!dataSet && frmDB()) dataSet = &frmDB()->TKort;
  if (!dataSet) return false;
  if (grid->DataSet() != dataSet) grid->SetDataSet(dataSet);

  const RegisterUnitState &unit = RegisterUnit();
  const QString keys = QString::fromUtf8(kKeyColumns);
  const QStringList order = SplitColumnList(unit.ColumnOrder);
  // The index given is the place in the list: with names A, X, B and no field X, B is still given
  // 2.
  for (int i = 0; i < order.size(); ++i)
    if (RecordField *field = dataSet->FindField(order.at(i))) field->SetIndex(i);
  // Every field, in the order or not: a key column is never shown.
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    RecordField *field = dataSet->Field(i);
    field->SetVisible(!ColumnListHas(keys, field->FieldName()) &&
                      !ColumnListHas(unit.HiddenColumns, field->FieldName()));
  }

  QList<DbGridColumn> columns;
  for (int i = 0; i < dataSet->FieldCount(); ++i) {
    RecordField *field = dataSet->Field(i);
    DbGridColumn column;
    column.FieldName = field->FieldName();
    column.Title = GetFieldCaption(field->FieldName());
    if (column.Title != field->DisplayLabel()) field->SetDisplayLabel(column.Title);
    column.Visible = field->Visible();
    column.Width = CardColumnWidth(field->FieldName(), kDefaultCardColumnWidth);
    columns.append(column);
  }
  grid->SetColumns(columns);
  return true;
}

bool SaveGridColumnLayout() {
  DbGrid *grid = MainCardGrid();
  if (!grid || grid->ColumnCount() < 2) return false;
  RegisterUnitState &unit = RegisterUnit();
  QString widths;
  QStringList order;
  for (const DbGridColumn &column : grid->Columns()) {
    if (column.FieldName.isEmpty()) continue;
    widths = SetTagValue(column.FieldName, QString::number(column.Width), widths);
    order.append(column.FieldName);
  }
  unit.UserColumnWidths = widths;
  unit.ColumnOrder = order.join(QLatin1Char('\t'));
  return true;
}

bool ApplyColumnWidths(DbGrid *grid) {
  if (!grid || grid->ColumnCount() < 2) return false;
  QList<DbGridColumn> columns = grid->Columns();
  bool changed = false;
  for (DbGridColumn &column : columns) {
    // With -1 as the fallback, a column that has no stored width keeps the one it has.
    const int width = CardColumnWidth(column.FieldName, -1);
    if (width < 0 || width == column.Width) continue;
    column.Width = width;
    changed = true;
  }
  if (changed) grid->SetColumns(columns);
  return true;
}

bool ApplyMainGridColumnWidths() { return ApplyColumnWidths(MainCardGrid()); }
