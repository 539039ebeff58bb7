// The sample picture of the split page: a photo and a signature on one
// 100-pixel scan, divided by a red line that a handle drags. The handle
// stays within 2..78 pixels and the line lies 10 pixels beyond it, so the
// position ranges over 12..88.
#pragma once

#include <QWidget>
#include <functional>

class SplitSample : public QWidget {
 public:
  enum class Direction { None, Horizontal, Vertical };

  explicit SplitSample(QWidget *parent = nullptr);

  void setDirection(Direction direction);
  Direction direction() const { return direction_; }
  // Clamped to 12..88.
  void setPosition(int position);
  int position() const { return position_; }
  // The handle's rectangle in widget coordinates.
  QRect handleRect() const;
  // The picture's top-left corner in widget coordinates.
  static QPoint pictureOrigin() { return {12, 12}; }

  std::function<void()> onChange;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  Direction direction_ = Direction::None;
  int position_ = 75;
  bool dragging_ = false;
  int dragStart_ = 0;
  int handleAtStart_ = 0;
};
