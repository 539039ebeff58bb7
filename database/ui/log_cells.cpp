#include "database/ui/log_cells.h"

#include <QPainter>

#include "database/db_error.h"
#include "database/record_set.h"
#include "database/record_set_model.h"
#include "database/register/data_module.h"
#include "database/register/image_list.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"
#include "database/ui/grid_utils.h"

QString GridCellField(const QModelIndex &index) {
  return index.model()->headerData(index.column(), Qt::Horizontal, RecordSetModel::FieldNameRole).toString();
}

bool IsGridField(const QString &field, const char *name) {
  return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

void FillGridCell(QPainter *painter, const QStyleOptionViewItem &option) {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
}

void DrawGridPicture(QPainter *painter, const QRect &cell, const ImageList *list, qint64 index, int dx, int dy) {
  if (!list || index < 0 || index >= list->Count()) return;
  painter->drawImage(cell.topLeft() + QPoint(dx, dy), list->Image(static_cast<int>(index)));
}

QVariant GridRowValue(const RecordSet &set, int row, const char *field) {
  const RecordField *found = set.FindField(QString::fromLatin1(field));
  if (!found) return {};
  return set.CellValue(row, found->Index());
}

bool ShowCardLog(RecordSet &log, DbGrid *grid, qint64 cardId) {
  log.Close();
  log.SetSql(QStringLiteral("Select * from [log] where id = ? order by logid desc "), {cardId});
  try {
    log.Open();
  } catch (const DbError &) {
    return false;
  }
  if (grid->DataSet() != &log) grid->SetDataSet(&log);
  ConfigureGridColumns(QStringLiteral("LogType=72;Status=22;LogUser=58;LogDate=106"),
                       QStringLiteral("LogType=Händelse;Status=St;Loguser=Användare;LogDate=Datum"),
                       QStringLiteral("*"), 50, &log, grid, false, QString());
  return true;
}

QString LogRemovedDataText(const RecordSet &log, int row) {
  if (row < 0 || row >= log.RecordCount() || GridRowValue(log, row, "LogType").toLongLong() != 9) return QString();
  return GridRowValue(log, row, "Data").toString();
}

QStyleOptionViewItem CurrentRowOption(const DbGrid *grid, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) {
  QStyleOptionViewItem current = option;
  const RecordSet *set = grid->DataSet();
  const bool isCurrent = set && set->Active() && set->RecNo() == index.row() + 1;
  if (isCurrent)
    current.state |= QStyle::State_Selected;
  else
    current.state &= ~QStyle::State_Selected;
  return current;
}

LogCellDelegate::LogCellDelegate(DbGrid *grid, bool removedDataOverPermit)
    : QStyledItemDelegate(grid), grid_(grid), removedDataOverPermit_(removedDataOverPermit) {}

void LogCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
  const QStyleOptionViewItem cell = CurrentRowOption(grid_, option, index);
  QStyledItemDelegate::paint(painter, cell, index);
  const RecordSet *set = grid_->DataSet();
  if (!set || !set->Active() || set->ControlsDisabled() || set->IsEmpty() ||
      index.row() >= set->RecordCount())
    return;
  const TfrmDB *module = frmDB();
  const QString field = GridCellField(index);
  const QRect &r = cell.rect;
  painter->save();
  if (IsGridField(field, "LogType")) {
    FillGridCell(painter, cell);
    const qint64 type = GridRowValue(*set, index.row(), "LogType").toLongLong();
    if (module) DrawGridPicture(painter, r, &module->ilLogType, type, 3, 1);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    painter->drawText(r.topLeft() + QPoint(22, 1 + painter->fontMetrics().ascent()),
                      LogTypeCaption(static_cast<int>(type)));
  } else if (IsGridField(field, "Status")) {
    FillGridCell(painter, cell);
    bool ok = false;
    const qint64 status = GridRowValue(*set, index.row(), "Status").toString().toLongLong(&ok);
    if (module && ok) DrawGridPicture(painter, r, &module->ilStatus, status, 3, 1);
  } else if (removedDataOverPermit_ && IsGridField(field, "tillstnr") &&
             GridRowValue(*set, index.row(), "LogType").toLongLong() == 9) {
    FillGridCell(painter, cell);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    painter->drawText(r.topLeft() + QPoint(3, 1 + painter->fontMetrics().ascent()),
                      LogRemovedDataText(*set, index.row()));
  }
  painter->restore();
}
