#include "layout_engine/painters/rich_text_painter.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <memory>

#include "common/text/rounding.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/rtf/rich_text.h"

namespace {

// Documents are laid out in pixels of 96 per inch (the codec's unit) and
// scaled to the device.
constexpr double kLayoutDpi = 96.0;

QImage KeyedPicture(const QSize &size) {
  QImage picture(size, QImage::Format_ARGB32);
  picture.fill(QColor::fromRgb(kRichTextKeyColour));
  return picture;
}

// Pixels of the key colour become transparent.
void ClearKeyColour(QImage &picture) {
  for (int y = 0; y < picture.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if ((row[x] & 0xFFFFFF) == kRichTextKeyColour) row[x] = 0;
  }
}

// The zoomed picture into the object's box. The picture has the box's
// aspect, so fitting it with the ratio kept and no anchor fills the box.
void DrawRichTextPicture(QPainter &canvas, const QRect &box, const QImage &picture) {
  canvas.drawImage(QRectF(box), picture);
}

}  // namespace

void RenderRichText(const QTextDocument &document, const QRect &box, QPainter &painter, double ppi) {
  if (box.isEmpty() || ppi <= 0) return;
  QImage layoutDevice(1, 1, QImage::Format_RGB32);
  layoutDevice.setDotsPerMeterX(static_cast<int>(RoundHalfEven(kLayoutDpi / 0.0254)));
  layoutDevice.setDotsPerMeterY(layoutDevice.dotsPerMeterX());
  std::unique_ptr<QTextDocument> copy(document.clone());
  copy->documentLayout()->setPaintDevice(&layoutDevice);
  copy->setDocumentMargin(0);
  copy->setUseDesignMetrics(true);
  const double scale = ppi / kLayoutDpi;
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
  QTextDocument document;
  LoadRichText(document, GetPrintVariableRtf(text));
  const QRect box(x, y, w, h);
  if (Engine().LayoutZoom == 100) {
    RenderRichText(document, box, canvas, canvas.device()->logicalDpiY());
    return;
  }
  const QSize size(static_cast<int>(RoundHalfEven(LayStrToFloat(GetLayValueNoCase(QStringLiteral("wid"), line)) * 4)),
                   static_cast<int>(RoundHalfEven(LayStrToFloat(GetLayValueNoCase(QStringLiteral("hei"), line)) * 4)));
  if (size.isEmpty()) return;
  ScaleRichTextFonts(document);
  QImage picture = KeyedPicture(size);
  if (picture.isNull()) return;
  {
    QPainter painter(&picture);
    RenderRichText(document, QRect(QPoint(0, 0), size), painter, kLayoutDpi);
  }
  ClearKeyColour(picture);
  DrawRichTextPicture(canvas, box, picture);
}

QImage RenderRichTextForView(const QString &dat, const QSize &size) {
  if (size.isEmpty()) return QImage();
  QTextDocument document;
  LoadRichText(document, dat);
  QImage text = KeyedPicture(size);
  {
    QPainter painter(&text);
    RenderRichText(document, QRect(QPoint(0, 0), size), painter, kLayoutDpi);
  }
  QImage framed = KeyedPicture(size);
  {
    QPainter painter(&framed);
    painter.drawImage(3, 3, text);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  }
  ClearKeyColour(framed);
  return framed;
}
