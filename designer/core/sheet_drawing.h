// The pictures the designer shows behind the objects of label-sheet and
// list layouts: the sheet with its grid of labels, and the list page with
// its headings and rows, where the print engine will put them.
#pragma once

#include <QRect>
#include <QSize>
#include <functional>

#include "designer/core/design_objects.h"

class QFont;
class QImage;

// The height of a text line in a font (the window measures with its label).
using TextHeightOf = std::function<int(const QFont &)>;
// QFontMetrics' height.
int FontLineHeight(const QFont &font);

// Draws the sheet into picture (the size of the card panel): grey with a
// black border, the dotted grid of labels, silver margins and the first
// label outlined in silver. The margins are taken at the zoom, the cells
// as the settings hold them.
void DrawLabelSheetBackground(QImage &picture, const LabelSheetSettings &sheet, double zoom);

// Draws the list page into picture: silver, the list area white, the
// heading row and rows of the settings' fonts, lines and columns. Returns
// the number of rows drawn (at least 1), the list's rows per page.
int DrawListBackground(QImage &picture, const ListLayoutSettings &list, const QRect &area, double zoom,
                       const TextHeightOf &textHeight = FontLineHeight);

// A list font at its point size text (rounded) as a pixel size at the zoom.
QFont ListFont(const DesignFont &font, const QString &pointSize, double zoom);
