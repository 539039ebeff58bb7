// Drawing rich text: a document into a box of any device, the "rtf" layout
// objects of a print, and the rich-text pictures of the card view.
#pragma once

#include <QRect>
#include <QString>

class ImageControl;
class QPainter;
class QTextDocument;
struct PaintContext;

// Lays the document out for a device of ppi dots per inch with the box's
// width as its text width and draws it into the box, on a transparent
// background and clipped to the box. The document is not changed.
void RenderRichText(const QTextDocument &document, const QRect &box, QPainter &painter, double ppi);

// Draws an "rtf" object: text names a print variable or is the rich text
// itself; its placeholders are filled from the print variables. The box
// (x, y, w, h) is in device pixels; line is the object's layout line. At a
// LayoutZoom of 100 the text is drawn straight onto the device at its
// vertical resolution; at any other zoom it goes through a picture of four
// pixels per millimetre of the unzoomed size, fitted into the box.
void PaintRichTextObject(const QString &text, int x, int y, int w, int h, QPainter &canvas, const QString &line);
// The same with the field values, zoom and resolution of a paint context.
void PaintRichTextObject(const PaintContext &paint, const QString &text, int x, int y, int w, int h,
                         QPainter &canvas, const QString &line);

// Gives an image control of the card view the picture of the rich text of
// its line (the dat of its picture's Hint): the text drawn at 96 dpi,
// shifted by (3, 3) inside a silver frame, transparent wherever nothing is
// drawn.
void RenderRichTextForView(ImageControl &image);

// The colour a rich-text picture is filled with before drawing; it is made
// transparent afterwards.
constexpr unsigned kRichTextKeyColour = 0xFEFEFE;
