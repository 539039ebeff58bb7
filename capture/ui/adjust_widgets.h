// Small controls of the capture dialog's adjustment tools: the slider bar
// with its thumb, a label that reacts to clicks and outlines itself after
// the pointer rests on it, and a cell of the classic colour picker.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

class QTimer;

// A bar 69 pixels wide with a 9-pixel thumb; the value is -50..50 (the
// thumb is placed from it, clamped to the bar).
class AdjustSliderBar : public QWidget {
 public:
  explicit AdjustSliderBar(QWidget *parent = nullptr);
  int value() const { return value_; }
  void setValue(int value);
  // Called with the value while the thumb moves (dragging true) and once on
  // release (dragging false).
  std::function<void(int value, bool dragging)> onChange;

 protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  int value_ = 0;
  bool down_ = false;
};

// A value label: a click calls onClick; resting 300 ms outlines it.
class AdjustValueLabel : public QLabel {
 public:
  explicit AdjustValueLabel(QWidget *parent = nullptr);
  std::function<void()> onClick;
  bool outlined() const { return outlined_; }

 protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  QTimer *timLabelEnter;
  bool outlined_ = false;
};

// A cell of the classic picker: entering presses it (drawn one pixel
// lower), leaving releases it, a click commits.
class PickerCellWidget : public QWidget {
 public:
  PickerCellWidget(int cell, const QColor &colour, QWidget *parent = nullptr);
  int cell() const { return cell_; }
  bool pressed() const { return pressed_; }
  std::function<void(int cell)> onEnter;
  std::function<void(int cell)> onLeave;
  std::function<void(int cell)> onClick;

 protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void paintEvent(QPaintEvent *) override;

 private:
  int cell_;
  QColor colour_;
  bool pressed_ = false;
};
