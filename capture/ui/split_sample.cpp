/*
 * Paints a sample scan with a dividing line and lets the user drag that line by a handle beside
 * the picture. The mouse methods turn the pointer's movement into position_, from which both the
 * line and the handle are drawn. While the direction is None nothing is painted and no drag can
 * begin.
 */
#include "capture/ui/split_sample.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kPicture = 100;
constexpr int kBeyond = 10;
// The handle is 20 pixels long, so at 78 it ends at 98, still within the 100-pixel picture.
constexpr int kHandleMin = 2, kHandleMax = 78;
constexpr int kGrip = 10;  // the handle's thickness beside the picture

// A head and shoulders.
void DrawPortrait(QPainter &p, const QRectF &area) {
  p.fillRect(area, QColor(0xdd, 0xe6, 0xee));
  const double cx = area.center().x();
  const double unit = std::min(area.width(), area.height());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6a, 0x7b, 0x8c));
  p.drawEllipse(QPointF(cx, area.bottom()), unit * 0.38, unit * 0.30);
  p.setBrush(QColor(0xe0, 0xb8, 0x98));
  p.drawEllipse(QPointF(cx, area.top() + area.height() * 0.42), unit * 0.18, unit * 0.22);
}

// A written name.
void DrawSignature(QPainter &p, const QRectF &area) {
  p.fillRect(area, Qt::white);
  p.setPen(QPen(QColor(0x10, 0x20, 0x80), 1.4));
  const double y = area.center().y();
  const double x0 = area.left() + area.width() * 0.12, x1 = area.right() - area.width() * 0.12;
  const double amp = std::min(area.height() * 0.25, 8.0);
  QPolygonF stroke;
  // Thirteen points alternate below and above the middle line, and every third one, starting with
  // the first, swings only half as far.
  for (int i = 0; i <= 12; ++i) {
    const double x = x0 + (x1 - x0) * i / 12.0;
    stroke << QPointF(x, y + ((i % 2) ? -amp : amp) * (i % 3 ? 1.0 : 0.5));
  }
  p.drawPolyline(stroke);
}

}  // namespace

SplitSample::SplitSample(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("imSplitSample"));
  setFixedSize(pictureOrigin().x() + kPicture + 2, pictureOrigin().y() + kPicture + 2);
}

void SplitSample::setDirection(Direction direction) {
  direction_ = direction;
  update();
}

// Does not call onChange, which reports the user's drags only.
void SplitSample::setPosition(int position) {
  position_ = std::clamp(position, kHandleMin + kBeyond, kHandleMax + kBeyond);
  update();
}

// In vertical direction position 75 gives start 65 and the rectangle (77, 1) of 20 by 10; the line
// at x = 87 then meets the middle of the handle.
QRect SplitSample::handleRect() const {
  const QPoint o = pictureOrigin();
  const int start = position_ - kBeyond;
  if (direction_ == Direction::Vertical) return {o.x() + start, o.y() - kGrip - 1, 2 * kBeyond, kGrip};
  return {o.x() - kGrip - 1, o.y() + start, kGrip, 2 * kBeyond};
}

void SplitSample::paintEvent(QPaintEvent *) {
  if (direction_ == Direction::None) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPoint o = pictureOrigin();
  const QRectF picture(o.x(), o.y(), kPicture, kPicture);
  if (direction_ == Direction::Horizontal) {
    DrawPortrait(p, QRectF(picture.left() + 25, picture.top(), 50, 70));
    DrawSignature(p, QRectF(picture.left(), picture.top() + 75, kPicture, 25));
    p.fillRect(QRectF(picture.left(), picture.top(), 25, 70), QColor(0xf4, 0xf4, 0xf4));
    p.fillRect(QRectF(picture.left() + 75, picture.top(), 25, 70), QColor(0xf4, 0xf4, 0xf4));
  } else {
    DrawPortrait(p, QRectF(picture.left(), picture.top() + 15, 70, 70));
    DrawSignature(p, QRectF(picture.left() + 70, picture.top() + 30, 30, 40));
  }
  // Without smoothing, the frame, the line and the handle get sharp one-pixel edges.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.setBrush(Qt::NoBrush);
  p.drawRect(picture.adjusted(0, 0, -1, -1));
  p.setPen(QPen(Qt::red, 1));
  if (direction_ == Direction::Horizontal)
    p.drawLine(o.x(), o.y() + position_, o.x() + kPicture - 1, o.y() + position_);
  else
    p.drawLine(o.x() + position_, o.y(), o.x() + position_, o.y() + kPicture - 1);
  p.setPen(QColor(0x40, 0x40, 0x40));
  p.setBrush(QColor(0xc0, 0xc0, 0xc0));
  p.drawRect(handleRect().adjusted(0, 0, -1, -1));
}

void SplitSample::mousePressEvent(QMouseEvent *event) {
  if (direction_ == Direction::None || event->button() != Qt::LeftButton) return;
  // Two extra pixels on each side make the thin handle easier to catch.
  if (!handleRect().adjusted(-2, -2, 2, 2).contains(event->position().toPoint())) return;
  dragging_ = true;
  dragStart_ = direction_ == Direction::Vertical ? event->position().toPoint().x() : event->position().toPoint().y();
  handleAtStart_ = position_ - kBeyond;
}

void SplitSample::mouseMoveEvent(QMouseEvent *event) {
  if (!dragging_) return;
  const int at = direction_ == Direction::Vertical ? event->position().toPoint().x() : event->position().toPoint().y();
  // Counts from where the drag began, not from the last position, so overshooting a limit does not
  // shift the grip. From 65, a move of 30 gives 95, held to 78, and position 88.
  const int handle = std::clamp(handleAtStart_ + at - dragStart_, kHandleMin, kHandleMax);
  if (handle + kBeyond == position_) return;
  position_ = handle + kBeyond;
  update();
  if (onChange) onChange();
}

// The release point is applied as a last move before the drag ends.
void SplitSample::mouseReleaseEvent(QMouseEvent *event) {
  if (dragging_) mouseMoveEvent(event);
  dragging_ = false;
}
