/*
 * Turns mouse and paint events into three small controls that report to their owner through
 * optional callbacks. Each control keeps its own small state, updates it first and asks for a
 * repaint, and then calls the callback inside GuardUi if one is set, so a handler that reads the
 * control back sees the new state. The slider and the picker cell pair their events with a flag,
 * so a move, release or leave without its press or enter is dropped.
 */
#include "capture/ui/adjust_widgets.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "capture/adjust_tools.h"
#include "common/messages/ui_guard.h"

AdjustSliderBar::AdjustSliderBar(QWidget *parent) : QWidget(parent) {
  setFixedSize(kAdjustBarWidth, 14);
  setCursor(Qt::PointingHandCursor);
}

// Stores the value as given and does not call onChange, so an owner can set it from a handler
// without starting a loop.
void AdjustSliderBar::setValue(int value) {
  value_ = value;
  update();
}

void AdjustSliderBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const int middle = height() / 2;
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, middle, width() - 1, middle);
  painter.drawLine(width() / 2, middle - 3, width() / 2, middle + 3);
  const int left = ThumbFromValue(value_);
  painter.setPen(palette().color(QPalette::Dark));
  painter.setBrush(palette().color(QPalette::Button));
  // The pen adds one pixel to each dimension, so the thumb covers kAdjustThumbWidth columns and
  // rows 1 to 12 of the 14.
  painter.drawRect(left, 1, kAdjustThumbWidth - 1, height() - 3);
}

void AdjustSliderBar::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  down_ = true;
  setValue(SliderValueFromClick(event->position().toPoint().x()));
  GuardUi([this] {
    if (onChange) onChange(value_, true);
  });
}

void AdjustSliderBar::mouseMoveEvent(QMouseEvent *event) {
  if (!down_) return;
  const int value = SliderValueFromClick(event->position().toPoint().x());
  // Neighbouring pixels can give the same value; stopping here keeps onChange from repeating it.
  if (value == value_) return;
  setValue(value);
  GuardUi([this] {
    if (onChange) onChange(value_, true);
  });
}

void AdjustSliderBar::mouseReleaseEvent(QMouseEvent *event) {
  if (!down_ || event->button() != Qt::LeftButton) return;
  down_ = false;
  setValue(SliderValueFromClick(event->position().toPoint().x()));
  // Reported even when the value did not change, because this call is what tells the owner that
  // the drag has ended.
  GuardUi([this] {
    if (onChange) onChange(value_, false);
  });
}

AdjustValueLabel::AdjustValueLabel(QWidget *parent) : QLabel(parent), timLabelEnter(new QTimer(this)) {
  setAlignment(Qt::AlignCenter);
  timLabelEnter->setSingleShot(true);
  timLabelEnter->setInterval(300);
  connect(timLabelEnter, &QTimer::timeout, this, [this] {
    outlined_ = true;
    update();
  });
}

void AdjustValueLabel::enterEvent(QEnterEvent *event) {
  QLabel::enterEvent(event);
  timLabelEnter->start();
}

void AdjustValueLabel::leaveEvent(QEvent *event) {
  QLabel::leaveEvent(event);
  // A pointer that leaves before the 300 ms have passed must not outline the label afterwards.
  timLabelEnter->stop();
  outlined_ = false;
  update();
}

void AdjustValueLabel::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  GuardUi([this] {
    if (onClick) onClick();
  });
}

void AdjustValueLabel::paintEvent(QPaintEvent *event) {
  QLabel::paintEvent(event);
  if (!outlined_) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

PickerCellWidget::PickerCellWidget(int cell, const QColor &colour, QWidget *parent)
    : QWidget(parent), cell_(cell), colour_(colour) {
  setFixedSize(18, 18);
  setToolTip(PickerCellHint(cell));
  setObjectName(QStringLiteral("spPick%1").arg(cell));
}

void PickerCellWidget::enterEvent(QEnterEvent *event) {
  QWidget::enterEvent(event);
  if (pressed_) return;  // already entered
  pressed_ = true;
  update();
  GuardUi([this] {
    if (onEnter) onEnter(cell_);
  });
}

void PickerCellWidget::leaveEvent(QEvent *event) {
  QWidget::leaveEvent(event);
  if (!pressed_) return;
  pressed_ = false;
  update();
  GuardUi([this] {
    if (onLeave) onLeave(cell_);
  });
}

void PickerCellWidget::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  GuardUi([this] {
    if (onClick) onClick(cell_);
  });
}

void PickerCellWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  const int offset = pressed_ ? 1 : 0;
  // Of the 18 pixels the outline covers 1 to 16 when released and 2 to 17 when pressed, so the
  // shifted cell still fits inside the widget.
  const QRect box = rect().adjusted(1 + offset, 1 + offset, -2 + offset, -2 + offset);
  painter.fillRect(box, colour_);
  painter.setPen(pressed_ ? palette().color(QPalette::Dark) : palette().color(QPalette::Mid));
  painter.drawRect(box);
}
