/*
 * Paints a thin grey frame with rounded corners and fills the area outside it white, as an overlay
 * that lets mouse events through to the widgets below.
 */
#include "layout_engine/view/card_outline.h"

#include <QPainter>
#include <QPainterPath>

CardOutline::CardOutline(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CardOutline::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset centres the one-pixel line on whole pixels, keeping straight edges sharp
  // under antialiasing.
  const QRectF box(0.5, 0.5, width() - 1, height() - 1);
  QPainterPath outline;
  outline.addRoundedRect(box, 8, 8);
  QPainterPath outside;
  outside.addRect(rect());
  painter.fillPath(outside.subtracted(outline), Qt::white);
  painter.setPen(QColor(192, 192, 192));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
}
