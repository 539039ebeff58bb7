/*
 * Fills a grid with one card's log and draws its special cells. ShowCardLog runs the query and
 * sets the columns; LogCellDelegate then reads the record set behind the grid at each paint, by
 * row number, and draws pictures and captions over the standard cell. CellWords gives the same
 * content as words, and LogRemovedDataText supplies the text for removed cards to both.
 */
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

bool ShowCardLog(RecordSet &log, DbGrid *grid, qint64 cardId) {
  log.Close();
  log.SetSql(QStringLiteral("Select * from [log] where id = ? order by logid desc "), {cardId});
  try {
    log.Open();
  } catch (const DbError &) {
    return false;
  }
  if (grid->DataSet() != &log) grid->SetDataSet(&log);
  // The "*" hides the other fields that "Select *" brings along; they stay readable in the set for
  // the delegate.
  ConfigureGridColumns(QStringLiteral("LogType=72;Status=22;LogUser=58;LogDate=106"),
                       QStringLiteral("LogType=Händelse;Status=St;Loguser=Användare;LogDate=Datum"),
                       QStringLiteral("*"), 50, &log, grid, false, QString());
  return true;
}

QString LogRemovedDataText(const RecordSet &log, int row) {
  // The range is tested first, so that no value is read from a row outside the set.
  if (row < 0 || row >= log.RecordCount() || CardRowValue(log, row, "LogType").toLongLong() != 9) return QString();
  return CardRowValue(log, row, "Data").toString();
}

LogCellDelegate::LogCellDelegate(DbGrid *grid, bool removedDataOverPermit)
    : QStyledItemDelegate(grid), grid_(grid), removedDataOverPermit_(removedDataOverPermit) {}

void LogCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
  const QStyleOptionViewItem cell = CurrentRowOption(grid_, option, index);
  // The standard cell is drawn first and stays as it is for columns not named below; the others
  // are filled over and drawn again.
  QStyledItemDelegate::paint(painter, cell, index);
  const RecordSet *set = grid_->DataSet();
  // Leaves before painter->save(), so that save and restore stay paired. The model can ask for a
  // row the set no longer has.
  if (!set || !set->Active() || set->ControlsDisabled() || set->IsEmpty() ||
      index.row() >= set->RecordCount())
    return;
  const TfrmDB *module = frmDB();
  const QString field = CardCellField(index);
  const QRect &r = cell.rect;
  painter->save();
  if (SameFieldName(field, "LogType")) {
    FillCardCell(painter, cell);
    const qint64 type = CardRowValue(*set, index.row(), "LogType").toLongLong();
    if (module) DrawCellPicture(painter, r, &module->ilLogType, type, 3, 1);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    // drawText takes the baseline, so the ascent is added to place the text by its top: with an
    // ascent of 12 the baseline is 13 below the cell's top.
    painter->drawText(r.topLeft() + QPoint(22, 1 + painter->fontMetrics().ascent()),
                      LogTypeCaption(static_cast<int>(type)));
  } else if (SameFieldName(field, "Status")) {
    FillCardCell(painter, cell);
    bool ok = false;
    // Read by way of a text so that an empty status fails to convert and gets no picture; as a
    // number it would become 0.
    const qint64 status = CardRowValue(*set, index.row(), "Status").toString().toLongLong(&ok);
    if (module && ok) DrawCellPicture(painter, r, &module->ilStatus, status, 3, 1);
  } else if (removedDataOverPermit_ && SameFieldName(field, "tillstnr") &&
             CardRowValue(*set, index.row(), "LogType").toLongLong() == 9) {
    FillCardCell(painter, cell);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    painter->drawText(r.topLeft() + QPoint(3, 1 + painter->fontMetrics().ascent()),
                      LogRemovedDataText(*set, index.row()));
  }
  painter->restore();
}

// Tests the same columns as paint, so that the spoken words match the drawn cell. A change to one
// has to be made in the other.
QString LogCellDelegate::CellWords(const RecordSet &set, int row, const QString &field) const {
  if (SameFieldName(field, "LogType")) {
    const QString caption = LogTypeCaption(static_cast<int>(CardRowValue(set, row, "LogType").toLongLong()));
    return caption.isEmpty() ? QString() : caption;
  }
  if (SameFieldName(field, "Status")) {
    bool ok = false;
    const qint64 status = CardRowValue(set, row, "Status").toString().toLongLong(&ok);
    const QString caption = ok ? CardStatusCaption(status) : QString();
    return caption.isEmpty() ? QString() : caption;
  }
  if (removedDataOverPermit_ && SameFieldName(field, "tillstnr") &&
      CardRowValue(set, row, "LogType").toLongLong() == 9)
    return LogRemovedDataText(set, row);
  return QString();
}
