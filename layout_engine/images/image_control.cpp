/*
 * Paints the held picture into the widget, stretched or at its own size from the top left; paintAt
 * instead fills geometry(), which is in the parent's coordinates, whatever Stretch says.
 */
#include "layout_engine/images/image_control.h"

#include <QPainter>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent) {}

void ImageControl::setTransparent(bool on) {
  picture_.Transparent = on;
  update();
}

void ImageControl::setStretch(bool on) {
  picture_.Stretch = on;
  update();
}

void ImageControl::paintEvent(QPaintEvent *) {
  if (picture_.isEmpty()) return;
  QPainter painter(this);
  const QRectF target = picture_.Stretch ? QRectF(rect()) : QRectF(QPointF(0, 0), QSizeF(picture_.size()));
  picture_.draw(painter, target);
}

bool ImageControl::paintAt(QPainter &painter) const {
  picture_.draw(painter, QRectF(geometry()));
  return true;
}
