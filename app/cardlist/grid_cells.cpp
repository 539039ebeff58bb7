/*
 * Paints the card list's cells and gives their contents in words. CardCellDelegate first lets the
 * standard delegate draw the cell, then offers it to DrawCodedCardCell, and handles the status
 * column itself when that declines. Painting and CellWords both get their marks from
 * StatusMarksOf, so they follow the same rules.
 */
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

// The teal "*" of a card the block service has not been told of, over the
// status picture: bold, with a thin white edge so that it shows on any
// picture, no background.
void DrawBlockServiceStar(QPainter *painter, const QRect &cell) {
  QFont font = painter->font();
  font.setBold(true);
  QPainterPath star;
  // addText places the baseline, so the ascent is added to put the top of the text 4 pixels into
  // the cell: an ascent of 12 gives a baseline at 16.
  star.addText(cell.topLeft() + QPoint(5, 4 + QFontMetrics(font).ascent()), font, QStringLiteral("*"));
  painter->setRenderHint(QPainter::Antialiasing, false);
  // The white edge goes first; the fill then covers its inner half and leaves about one pixel
  // outside the sign.
  painter->strokePath(star, QPen(Qt::white, 2));
  painter->fillPath(star, kBlockServiceStarColour);
}

// The marks of a row's status cell.
CardStatusMarks StatusMarksOf(const RecordSet &set, int row) {
  return CardCellMarks(CardRowValue(set, row, "status").toString(), CardRowValue(set, row, "giltigttom").toString(),
                       CardRowValue(set, row, "DizozOvorEzuz"), DateToIsoStr(Today()));
}

}  // namespace

CardListImages LoadCardListImages() {
  CardListImages images;
  images.ilUtrop = ImageList::FromSvgStrip(QStringLiteral(":/app/images/marks.svg"), 16, 8);
  return images;
}

// images is kept as a pointer, so it must outlive the delegate.
CardCellDelegate::CardCellDelegate(DbGrid *grid, const CardListImages *images)
    : QStyledItemDelegate(grid), grid_(grid), images_(images) {}

void CardCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const {
  const QStyleOptionViewItem cell = CurrentRowOption(grid_, option, index);
  QStyledItemDelegate::paint(painter, cell, index);
  const RecordSet *set = grid_->DataSet();
  // The model index can be ahead of the record set, so rows the set cannot supply now get only the
  // standard drawing.
  if (!set || !set->Active() || set->ControlsDisabled() || index.row() >= set->RecordCount()) return;
  const QString field = CardCellField(index);
  const int row = index.row();
  const QRect &r = cell.rect;
  painter->save();
  if (!DrawCodedCardCell(painter, cell, *set, row, field) && SameFieldName(field, "status")) {
    const QString status = CardRowValue(*set, row, "status").toString();
    if (!status.trimmed().isEmpty()) {
      const CardStatusMarks marks = StatusMarksOf(*set, row);
      // The fill covers the status number that the standard delegate has drawn; the marks then go
      // on top, in this order.
      FillCardCell(painter, cell);
      DrawCellPicture(painter, r, images_->ImLStatus, marks.statusIcon, 3, 1);
      if (marks.expiryMark >= 0) DrawCellPicture(painter, r, &images_->ilUtrop, marks.expiryMark, 7, 0);
      if (marks.blockServiceStar) DrawBlockServiceStar(painter, r);
      if (marks.removedMark) DrawCellPicture(painter, r, &images_->ilUtrop, kMarkRemoved, 3, 0);
    }
  }
  painter->restore();
}

QString CardCellDelegate::CellWords(const RecordSet &set, int row, const QString &field) const {
  const QString coded = CodedCardCellWords(set, row, field);
  // A null string means the field is not a coded one, while an empty but non-null string is a
  // valid answer and is returned as it is.
  if (!coded.isNull() || !SameFieldName(field, "status")) return coded;
  return CardStatusWords(CardRowValue(set, row, "status").toString(), StatusMarksOf(set, row));
}
