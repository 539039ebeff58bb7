#include "layout_engine/view/ex_shape.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "common/text/rounding.h"

namespace {

// The figure in the box, opaque. A rectangle or an ellipse keeps its
// outline inside the box; with a pen width of 0 the outline takes the fill
// colour, so no separate outline shows.
void DrawFigure(QPainter &painter, const QRect &box, TShapeType shape, const QBrush &brush, const QPen &pen) {
  const int w = box.width();
  const int h = box.height();
  const int x = box.left();
  const int y = box.top();
  painter.setRenderHint(QPainter::Antialiasing, false);
  if (shape == stRectangle || shape == stEllipse) {
    QPen outline = pen;
    if (pen.width() == 0) outline = QPen(brush.color(), 0);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen.style() == Qt::NoPen ? QPen(Qt::NoPen) : outline);
    painter.setBrush(brush);
    const int pw = outline.width();
    // A cosmetic pen covers the pixels of its path's right and bottom edge.
    const QRectF inner = pw == 0 ? QRectF(x, y, w - 1, h - 1) : QRectF(x + pw / 2.0, y + pw / 2.0, w - pw, h - pw);
    if (shape == stRectangle)
      painter.drawRect(inner);
    else
      painter.drawEllipse(inner);
    return;
  }
  QPen line(pen.color(), pen.width(), Qt::SolidLine, Qt::RoundCap);
  painter.setPen(line);
  painter.setBrush(Qt::NoBrush);
  switch (shape) {
    case stSquare:
      painter.drawLine(x, y + h / 2, x + w, y + h / 2);
      break;
    case stCircle:
      painter.drawLine(x + w / 2, y, x + w / 2, y + h);
      break;
    case stRoundSquare:
      painter.drawLine(x, y, x + w, y + h);
      break;
    default:
      painter.drawLine(x, y + h, x + w, y);
      break;
  }
}

// Draws the figure with the opacity: below 100 it is drawn once into a layer
// that is then laid over what is beneath, weighted as the background blend
// alpha round((100 - opacity) * 2.55) leaves it.
void DrawWithOpacity(QPainter &painter, const QRect &box, const TExShape &shape) {
  if (shape.Opacity() >= 100) {
    painter.save();
    DrawFigure(painter, box, shape.Shape(), shape.Brush(), shape.Pen());
    painter.restore();
    return;
  }
  if (box.isEmpty()) return;
  QImage layer(box.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter layerPainter(&layer);
    DrawFigure(layerPainter, QRect(QPoint(0, 0), box.size()), shape.Shape(), shape.Brush(), shape.Pen());
  }
  const qint64 backgroundAlpha = RoundHalfEven((100 - shape.Opacity()) * 2.55);
  painter.save();
  painter.setOpacity((255 - backgroundAlpha) / 255.0);
  painter.drawImage(box.topLeft(), layer);
  painter.restore();
}

}  // namespace

TExShape::TExShape(QWidget *parent) : QWidget(parent) {}

void TExShape::setShape(TShapeType shape) {
  shape_ = shape;
  update();
}

void TExShape::setBrush(const QBrush &brush) {
  brush_ = brush;
  update();
}

void TExShape::setPen(const QPen &pen) {
  pen_ = pen;
  update();
}

void TExShape::setOpacity(int percent) {
  opacity_ = std::clamp(percent, 0, 100);
  update();
}

bool TExShape::paintAt(QPainter &painter) const {
  PaintShapeAt(*this, painter);
  return true;
}

void TExShape::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  DrawWithOpacity(painter, rect(), *this);
}

void PaintShapeAt(const TExShape &shape, QPainter &painter) { DrawWithOpacity(painter, shape.geometry(), shape); }
