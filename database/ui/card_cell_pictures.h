// What every card grid draws in its cells: the current row in the highlight
// colours, and the coded columns layout, sex and passage as pictures over a
// filled cell so that the code does not show.
#pragma once

#include <QStyleOptionViewItem>
#include <QVariant>

#include "database/register/image_list.h"

class DbGrid;
class QPainter;
class RecordSet;

// The card grids' pictures.
struct CardCellPictures {
  ImageList ImLTyp;      // layout code + 1
  ImageList ImLKon;      // 1 for "1", 0 for any other value
  ImageList ImLPassage;  // passage code
};
// Loaded on first use; main thread only.
const CardCellPictures &CardPictures();

// The field a grid cell shows.
QString CardCellField(const QModelIndex &index);
bool SameFieldName(const QString &field, const char *name);
// A row's value of a field; invalid when the set lacks the field.
QVariant CardRowValue(const RecordSet &set, int row, const char *field);

// Fills the cell in its background (the highlight when selected).
void FillCardCell(QPainter *painter, const QStyleOptionViewItem &option);
// Draws picture Index of List at the offset inside the cell; nothing for an
// index the list lacks.
void DrawCellPicture(QPainter *painter, const QRect &cell, const ImageList *list, qint64 index, int dx, int dy);

// Draws a layout, sex or passage cell of Row as its picture; false (nothing
// drawn) for any other field.
bool DrawCodedCardCell(QPainter *painter, const QStyleOptionViewItem &cell, const RecordSet &set, int row,
                       const QString &field);

// What a layout, sex or passage cell of Row shows, in words: the layout's
// and the passage's captions ("Ej valt" for passage 0, whose picture is
// empty), "Man" or "Kvinna"; the stored text where no picture is drawn.
// Null for any other field.
QString CodedCardCellWords(const RecordSet &set, int row, const QString &field);

// The cell of a grid's current row is drawn in the highlight colours; the
// option for it.
QStyleOptionViewItem CurrentRowOption(const DbGrid *grid, const QStyleOptionViewItem &option,
                                      const QModelIndex &index);
