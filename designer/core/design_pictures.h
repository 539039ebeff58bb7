// The pictures of design objects, without the window: loading a picture
// file or a picture stored with the layout into an object's picture at the
// object's size, metafiles drawn at that size (and turned), the rule that
// keeps a picture object in its picture's proportions, and the drawing of a
// data-field box.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include "designer/core/design_objects.h"

class Picture;
class QFont;
class QPainter;

// The text with every "[DB]" marker (any case) removed.
QString StripFieldMarkers(const QString &text);

// True for a name ending in ".wmf" or ".emf" (any case).
bool IsMetafileName(const QString &name);

// A colour number of a layout line as a colour; the system colours (below
// zero) of windows and window texts as white and black.
QColor DesignColour(qint64 value);

// Loads the picture file (made absolute against the program folder) into
// the picture: a JPEG as a 24-bit bitmap of its size, a metafile drawn at
// box, anything else as the file itself. A missing file shows "Kunde inte
// hitta <name>" and leaves the picture as it was. False when nothing was
// loaded.
bool OpenAsBitmap(Picture &picture, QSize box, const QString &name);

// A picture file the user chose, read into picture (a new one): a PNG as it
// is, its transparency kept, anything else as OpenAsBitmap loads it for
// box. A file past the picture limits shows the refusal, one that gives no
// picture "Kunde inte öppna <file>"; false then.
bool ReadChosenPicture(Picture &picture, QSize box, const QString &file);

// Loads picture bytes by the name's extension: ".jpg"/".jpeg", ".png",
// ".bmp", metafiles drawn at box (kept as vectors when drawing fails); any
// other extension loads nothing. Empty bytes show "Kunde inte öppna <name>".
bool LoadPictureFromStream(Picture &picture, QSize box, const QByteArray &stream, const QString &name);

// The picture stored with the layout under the name, loaded as above; false
// when the store has no such picture.
bool LoadStreamLogo(const LogoStore &logos, Picture &picture, QSize box, const QString &name);

// Draws the object's metafile (fln, from the store first, else the file) at
// the object's size, turned by its ang. False when it could not be drawn.
bool LoadMetafileObject(const LogoStore &logos, const DesignObject &object, Picture &picture);

// Shrinks a fixed or photo picture object to the proportions of a picture
// of pictureSize: not when rat is "0" or a photo's knd is "DB", nor for an
// empty picture. True when the object's bounds changed.
bool KeepPictureProportions(DesignObject &object, QSize pictureSize);

// The picture of a fixed picture object: from the store when the layout
// holds it, else from its file; metafiles drawn at the object's size and
// turned by ang, other pictures turned by ang. False when none was loaded.
bool LoadFixedPicture(const DesignLayout &layout, const DesignObject &object, Picture &picture);

// The measures a data-field box is drawn with: the height of a one-line
// edit box and of a caption line in the object's font.
struct DataFieldMeasures {
  int editHeight = 21;
  int captionHeight = 13;
};
// The height of a data-field box: with a caption (lon "1") the edit line and
// the caption line (+ 2); several lines (mul "1") keep the object's height.
int DataFieldBoxHeight(const DesignObject &object, const DataFieldMeasures &measures);
// Draws the data-field box into (0, 0, size): the caption (lfx, else the
// field without its markers) on the card's colour, the field in the box's
// colour with its text and a sunken frame.
void PaintDataFieldBox(QPainter &painter, const DesignObject &object, QSize size, const DataFieldMeasures &measures,
                       const QColor &cardColour);

// The object's font as a font of the card (a pixel size).
QFont DesignQFont(const DesignFont &font);
