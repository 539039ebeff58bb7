#include "app/cardlist/grid_cells.h"

#include <QPainter>
#include <QPainterPath>

#include "app/cardlist/card_marks.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/record_set.h"
#include "database/record_set_model.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"

namespace {

QString FieldOf(const QModelIndex &index) {
  return index.model()->headerData(index.column(), Qt::Horizontal, RecordSetModel::FieldNameRole).toString();
}

bool Is(const QString &field, const char *name) {
  return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

void FillCell(QPainter *painter, const QStyleOptionViewItem &option) {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
}

// Draws picture Index of the list at the offset inside the cell; nothing
// for an index the list lacks.
void DrawPicture(QPainter *painter, const QRect &cell, const ImageList *list, qint64 index, int dx, int dy) {
  if (!list || index < 0 || index >= list->Count()) return;
  painter->drawImage(cell.topLeft() + QPoint(dx, dy), list->Image(static_cast<int>(index)));
}

// The teal "*" of a card the block service has not been told of, over the
// status picture: bold, with a thin white edge so that it shows on any
// picture, no background.
void DrawBlockServiceStar(QPainter *painter, const QRect &cell) {
  QFont font = painter->font();
  font.setBold(true);
  QPainterPath star;
  star.addText(cell.topLeft() + QPoint(5, 4 + QFontMetrics(font).ascent()), font, QStringLiteral("*"));
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->strokePath(star, QPen(Qt::white, 2));
  painter->fillPath(star, kBlockServiceStarColour);
}

QVariant RowValue(const RecordSet &set, int row, const char *field) {
  const RecordField *found = set.FindField(QString::fromLatin1(field));
  if (!found) return {};
  return set.CellValue(row, found->Index());
}

}  // namespace

QString LogRemovedDataText(const RecordSet &log, int row) {
  if (row < 0 || row >= log.RecordCount() || RowValue(log, row, "LogType").toLongLong() != 9) return QString();
  return RowValue(log, row, "Data").toString();
}

CardListImages LoadCardListImages() {
  CardListImages images;
  images.ImLTyp = ImageList::FromSvgStrip(QStringLiteral(":/app/images/layouts.svg"), 16, 3);
  images.ImLKon = ImageList::FromSvgStrip(QStringLiteral(":/app/images/sex.svg"), 16, 2);
  images.ImLPassage = ImageList::FromSvgStrip(QStringLiteral(":/app/images/passage.svg"), 16, 3);
  images.ilUtrop = ImageList::FromSvgStrip(QStringLiteral(":/app/images/marks.svg"), 16, 8);
  return images;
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

CardCellDelegate::CardCellDelegate(DbGrid *grid, const CardListImages *images)
    : QStyledItemDelegate(grid), grid_(grid), images_(images) {}

void CardCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
  const QStyleOptionViewItem cell = CurrentRowOption(grid_, option, index);
  QStyledItemDelegate::paint(painter, cell, index);
  const RecordSet *set = grid_->DataSet();
  if (!set || !set->Active() || set->ControlsDisabled() || index.row() >= set->RecordCount()) return;
  const QString field = FieldOf(index);
  const int row = index.row();
  const QRect &r = cell.rect;
  painter->save();
  if (Is(field, "Layout")) {
    FillCell(painter, cell);
    bool ok = false;
    const qint64 code = RowValue(*set, row, "Layout").toString().toLongLong(&ok);
    if (ok) DrawPicture(painter, r, &images_->ImLTyp, code + 1, 3, 1);
  } else if (Is(field, "status")) {
    const QString status = RowValue(*set, row, "status").toString();
    if (!status.trimmed().isEmpty()) {
      const CardStatusMarks marks =
          CardCellMarks(status, RowValue(*set, row, "giltigttom").toString(),
                        RowValue(*set, row, "DizozOvorEzuz"), DateToIsoStr(Today()));
      FillCell(painter, cell);
      DrawPicture(painter, r, images_->ImLStatus, marks.statusIcon, 3, 1);
      if (marks.expiryMark >= 0) DrawPicture(painter, r, &images_->ilUtrop, marks.expiryMark, 7, 0);
      if (marks.blockServiceStar) DrawBlockServiceStar(painter, r);
      if (marks.removedMark) DrawPicture(painter, r, &images_->ilUtrop, kMarkRemoved, 3, 0);
    }
  } else if (Is(field, "kon")) {
    const QString sex = RowValue(*set, row, "kon").toString();
    if (!sex.isEmpty()) {
      FillCell(painter, cell);
      DrawPicture(painter, r, &images_->ImLKon, sex == QLatin1String("1") ? 1 : 0, 3, 1);
    }
  } else if (Is(field, "passage")) {
    bool ok = false;
    const qint64 code = RowValue(*set, row, "passage").toString().toLongLong(&ok);
    FillCell(painter, cell);
    if (ok) DrawPicture(painter, r, &images_->ImLPassage, code, 3, 1);
  }
  painter->restore();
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
  const QString field = FieldOf(index);
  const QRect &r = cell.rect;
  painter->save();
  if (Is(field, "LogType")) {
    FillCell(painter, cell);
    const qint64 type = RowValue(*set, index.row(), "LogType").toLongLong();
    if (module) DrawPicture(painter, r, &module->ilLogType, type, 3, 1);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    painter->drawText(r.topLeft() + QPoint(22, 1 + painter->fontMetrics().ascent()),
                      LogTypeCaption(static_cast<int>(type)));
  } else if (Is(field, "Status")) {
    FillCell(painter, cell);
    bool ok = false;
    const qint64 status = RowValue(*set, index.row(), "Status").toString().toLongLong(&ok);
    if (module && ok) DrawPicture(painter, r, &module->ilStatus, status, 3, 1);
  } else if (removedDataOverPermit_ && Is(field, "tillstnr") &&
             RowValue(*set, index.row(), "LogType").toLongLong() == 9) {
    FillCell(painter, cell);
    painter->setPen(cell.palette.color(cell.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    painter->drawText(r.topLeft() + QPoint(3, 1 + painter->fontMetrics().ascent()),
                      LogRemovedDataText(*set, index.row()));
  }
  painter->restore();
}
