// How the card grids draw their cells: the current row in the highlight
// colours, and the coded columns as pictures over a filled cell so that the
// code does not show (the layout, sex and passage pictures are every card
// grid's, database/ui/card_cell_pictures.h). The log grid's cells are
// database/ui/log_cells.h.
#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include "database/register/image_list.h"
#include "database/ui/card_cell_pictures.h"
#include "database/ui/db_grid.h"
#include "database/ui/log_cells.h"

class RecordSet;

// The colour of the "*" of a card the block service has not been told of.
inline const QColor kBlockServiceStarColour(0, 128, 128);

// The card list's own pictures beside the card grids' shared ones.
struct CardListImages {
  ImageList ilUtrop;     // marks 0, 1 and 7
  const ImageList *ImLStatus = nullptr;  // the data module's status pictures
};
CardListImages LoadCardListImages();

// Draws a card grid's cells (DBGrid1DrawColumnCell): layout, status with its
// marks, sex and passage as pictures.
// A screen reader hears what the cells show (DbGridCellWords).
class CardCellDelegate : public QStyledItemDelegate, public DbGridCellWords {
 public:
  CardCellDelegate(DbGrid *grid, const CardListImages *images);
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
  QString CellWords(const RecordSet &set, int row, const QString &field) const override;

 private:
  DbGrid *grid_;
  const CardListImages *images_;
};
