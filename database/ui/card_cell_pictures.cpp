/*
 * Turns the coded layout, sex and passage values of a record set row into pictures or words for
 * card grids. The drawing and the wording read the row through CardRowValue and use the same
 * picture lists, so a code counts as known for both or for neither. The highlight travels in the
 * style option: CurrentRowOption sets its selected flag, and FillCardCell chooses the background
 * from it.
 */
#include "database/ui/card_cell_pictures.h"

#include <QPainter>

#include "database/queries/card_codes.h"
#include "database/record_set.h"
#include "database/record_set_model.h"
#include "database/ui/db_grid.h"

const CardCellPictures &CardPictures() {
  static const CardCellPictures pictures{
      ImageList::FromSvgStrip(QStringLiteral(":/database_ui/images/layouts.svg"), 16, 3),
      ImageList::FromSvgStrip(QStringLiteral(":/database_ui/images/sex.svg"), 16, 2),
      ImageList::FromSvgStrip(QStringLiteral(":/database_ui/images/passage.svg"), 16, 3),
  };
  return pictures;
}

// Asks the model for the field name and not the column's caption. The index must be valid, since
// an invalid one has no model.
QString CardCellField(const QModelIndex &index) {
  return index.model()->headerData(index.column(), Qt::Horizontal, RecordSetModel::FieldNameRole).toString();
}

bool SameFieldName(const QString &field, const char *name) {
  return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QVariant CardRowValue(const RecordSet &set, int row, const char *field) {
  const RecordField *found = set.FindField(QString::fromLatin1(field));
  if (!found) return {};
  return set.CellValue(row, found->Index());
}

void FillCardCell(QPainter *painter, const QStyleOptionViewItem &option) {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
}

// The index is compared at its full 64 bits before the cast, so a huge stored number cannot wrap
// round into a valid picture.
void DrawCellPicture(QPainter *painter, const QRect &cell, const ImageList *list, qint64 index, int dx, int dy) {
  if (!list || index < 0 || index >= list->Count()) return;
  painter->drawImage(cell.topLeft() + QPoint(dx, dy), list->Image(static_cast<int>(index)));
}

// True means the field is one of the three, not that a picture was drawn: a layout that is no
// number still gets its background filled. The fill comes before the picture, which it would
// otherwise cover.
bool DrawCodedCardCell(QPainter *painter, const QStyleOptionViewItem &cell, const RecordSet &set, int row,
                       const QString &field) {
  const CardCellPictures &pictures = CardPictures();
  const QRect &r = cell.rect;
  if (SameFieldName(field, "Layout")) {
    FillCardCell(painter, cell);
    bool ok = false;
    const qint64 code = CardRowValue(set, row, "Layout").toString().toLongLong(&ok);
    // Picture 0 belongs to code -1, so code 0 draws picture 1.
    if (ok) DrawCellPicture(painter, r, &pictures.ImLTyp, code + 1, 3, 1);
  } else if (SameFieldName(field, "kon")) {
    const QString sex = CardRowValue(set, row, "kon").toString();
    if (!sex.isEmpty()) {
      FillCardCell(painter, cell);
      DrawCellPicture(painter, r, &pictures.ImLKon, sex == QLatin1String("1") ? 1 : 0, 3, 1);
    }
  } else if (SameFieldName(field, "passage")) {
    bool ok = false;
    const qint64 code = CardRowValue(set, row, "passage").toString().toLongLong(&ok);
    FillCardCell(painter, cell);
    if (ok) DrawCellPicture(painter, r, &pictures.ImLPassage, code, 3, 1);
  } else {
    return false;
  }
  return true;
}

QString CodedCardCellWords(const RecordSet &set, int row, const QString &field) {
  const CardCellPictures &pictures = CardPictures();
  // A code with a picture reads as its caption; one without shows itself.
  const auto caption = [&](const char *column, const ImageList &list, int offset) {
    const QString code = CardRowValue(set, row, column).toString().trimmed();
    bool ok = false;
    // The offset is the one used for drawing: layout "-1" gives index 0 and is looked up. Text
    // that is no number, an index outside the list or a null caption returns the trimmed code.
    const qint64 index = code.toLongLong(&ok) + offset;
    const QString words = ok && index >= 0 && index < list.Count() ? CodeCaption(QLatin1String(column), code) : QString();
    return words.isNull() ? code : words;
  };
  if (SameFieldName(field, "Layout")) return caption("Layout", pictures.ImLTyp, 1);
  if (SameFieldName(field, "passage")) return caption("Passage", pictures.ImLPassage, 0);
  if (SameFieldName(field, "kon")) {
    const QString sex = CardRowValue(set, row, "kon").toString();
    if (sex.isEmpty()) return sex;
    return sex == QLatin1String("1") ? QStringLiteral("Man") : QStringLiteral("Kvinna");
  }
  return QString();
}

QStyleOptionViewItem CurrentRowOption(const DbGrid *grid, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) {
  QStyleOptionViewItem current = option;
  const RecordSet *set = grid->DataSet();
  // RecNo counts from 1 and model rows from 0, so record 5 is row 4. Without an active set no row
  // is current.
  const bool isCurrent = set && set->Active() && set->RecNo() == index.row() + 1;
  if (isCurrent)
    current.state |= QStyle::State_Selected;
  else
    current.state &= ~QStyle::State_Selected;
  return current;
}
