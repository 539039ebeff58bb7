/*
 * Draws rich text by laying out a clone of the document at 96 dpi and letting the painter's scale
 * bring it to the device. RenderRichText does the drawing. PaintRichTextObject calls it on the
 * canvas itself at zoom 100; at other zooms it goes, like RenderRichTextForView, through a picture
 * filled with a key colour. That colour marks the pixels to leave out, because the bitmaps are
 * RGB32 and carry no alpha.
 */
#include "layout_engine/painters/rich_text_painter.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <memory>

#include "common/text/rounding.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/painters/paint_context.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/rtf/rich_text.h"

namespace {

// Documents are laid out in pixels of 96 per inch (the codec's unit) and
// scaled to the device.
constexpr double kLayoutDpi = 96.0;

// A 24-bit picture filled with the key colour, which is left out when the
// picture is drawn.
Picture KeyedPicture(const QSize &size) {
  QImage bitmap(size, QImage::Format_RGB32);
  bitmap.fill(QColor::fromRgb(kRichTextKeyColour));
  Picture picture;
  picture.setImage(bitmap);
  picture.Transparent = true;
  picture.Mode = Picture::TransparentMode::Fixed;
  picture.TransparentColor = kRichTextKeyColour;
  return picture;
}

// Draws the document into the whole picture at 96 dpi.
void RenderInto(Picture &picture, const QTextDocument &document) {
  QImage bitmap = picture.image();
  {
    // The inner block ends the painter before the bitmap is handed on. The bitmap is a copy of the
    // picture's image, so the result has to be set back.
    QPainter painter(&bitmap);
    RenderRichText(document, bitmap.rect(), painter, kLayoutDpi);
  }
  picture.setImage(bitmap);
}

}  // namespace

void RenderRichText(const QTextDocument &document, const QRect &box, QPainter &painter, double ppi) {
  // A ppi of 0 would give a scale of 0, which the text width below is divided by.
  if (box.isEmpty() || ppi <= 0) return;
  // One pixel is enough, as the image only lends its resolution to the layout: 96 / 0.0254 =
  // 3779.5, rounded to 3780 dots per metre.
  QImage layoutDevice(1, 1, QImage::Format_RGB32);
  layoutDevice.setDotsPerMeterX(static_cast<int>(RoundHalfEven(kLayoutDpi / 0.0254)));
  layoutDevice.setDotsPerMeterY(layoutDevice.dotsPerMeterX());
  std::unique_ptr<QTextDocument> copy(document.clone());
  copy->documentLayout()->setPaintDevice(&layoutDevice);
  copy->setDocumentMargin(0);
  copy->setUseDesignMetrics(true);
  const double scale = ppi / kLayoutDpi;
  // The painter is scaled below, so the width is given in layout units: a box 600 wide at 300 ppi
  // has a scale of 3.125 and a text width of 192.
  copy->setTextWidth(box.width() / scale);

  painter.save();
  painter.setClipRect(box, Qt::IntersectClip);
  painter.translate(box.topLeft());
  painter.scale(scale, scale);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, Qt::black);
  context.clip = QRectF(0, 0, box.width() / scale, box.height() / scale);
  copy->documentLayout()->draw(&painter, context);
  painter.restore();
}

void PaintRichTextObject(const QString &text, int x, int y, int w, int h, QPainter &canvas, const QString &line) {
  PaintRichTextObject(EnginePaintContext(), text, x, y, w, h, canvas, line);
}

void PaintRichTextObject(const PaintContext &paint, const QString &text, int x, int y, int w, int h, QPainter &canvas,
                         const QString &line) {
  QTextDocument document;
  LoadRichText(document, GetFieldValueRtf(text, paint.Values));
  const QRect box(x, y, w, h);
  if (paint.LayoutZoom == 100) {
    RenderRichText(document, box, canvas, paint.LogPixelsY > 0 ? paint.LogPixelsY : canvas.device()->logicalDpiY());
    return;
  }
  // The size comes from wid and hei, not from w and h: 50 by 20 gives 200 by 80 pixels, whatever
  // the zoom.
  const QSize size(static_cast<int>(RoundHalfEven(LayStrToFloat(GetLayValueNoCase(QStringLiteral("wid"), line)) * 4)),
                   static_cast<int>(RoundHalfEven(LayStrToFloat(GetLayValueNoCase(QStringLiteral("hei"), line)) * 4)));
  if (size.isEmpty()) return;
  ScaleRichTextFonts(document);
  Picture picture = KeyedPicture(size);
  if (picture.isEmpty()) return;
  RenderInto(picture, document);
  StretchDrawFitted(x, y, w, true, QString(), canvas, picture, h);
}

void RenderRichTextForView(ImageControl &image) {
  const QSize size = image.size();
  if (size.isEmpty()) return;
  QTextDocument document;
  LoadRichText(document, GetLayValue(QStringLiteral("dat"), image.picture().Hint));
  Picture text = KeyedPicture(size);
  RenderInto(text, document);
  Picture framed = KeyedPicture(size);
  QImage bitmap = framed.image();
  {
    QPainter painter(&bitmap);
    painter.drawImage(3, 3, text.image());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
    // An outline drawn with this pen reaches one pixel past its width and height, so the minus 1
    // keeps the right and bottom edges visible: a control 100 wide uses columns 0 to 99.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  }
  Picture &shown = image.picture();
  shown.setImage(bitmap);
  shown.Mode = Picture::TransparentMode::Fixed;
  shown.TransparentColor = kRichTextKeyColour;
  image.setTransparent(true);
}
