// Pictures of whole layout files, fitted to their target: as the layout
// would print (document templates) or as a design picture with the texts as
// written, centred and framed (layout thumbnails).
#pragma once

#include <QString>

class QImage;
class QPainter;

// round(mm × 4): the four-pixels-per-millimetre scale of layout thumbnails.
int MmToQuarterMm(double mm);

// The fit of the last layout picture: the zoom is LayoutZoom, the offsets
// centre the layout in the target.
struct LayoutPictureFit {
  double TopMm = 0;
  double LeftMm = 0;
};
const LayoutPictureFit &LastLayoutPictureFit();

// Draws the layout file on canvas as it would print in mode (-1 is the
// printer mode), fitted to the canvas's clip rectangle.
void PrintLayoutFile(const QString &layoutFile, QPainter &canvas, int mode);

// Draws the layout file onto bitmap, which the caller has sized, as a
// design picture fitted at four pixels per millimetre (give the bitmap 4000
// dots per metre), with a black frame round the card.
void RenderLayoutToBitmap(const QString &layoutFile, QImage &bitmap);
