// What every control of a shown layout has in common: a creation number,
// which tells which controls were made before another one (QWidget::raise
// reorders the children list, so that order cannot be used), and a way to
// draw itself onto another painter, used to compose what lies beneath a
// translucent control.
#pragma once

#include <QFrame>
#include <QtGlobal>

class QPainter;
class QWidget;

class LayoutControl {
 public:
  LayoutControl();
  virtual ~LayoutControl() = default;
  LayoutControl(const LayoutControl &) = delete;
  LayoutControl &operator=(const LayoutControl &) = delete;

  // Grows with every control made in the process.
  quint64 creationNumber() const { return creationNumber_; }

  // Draws the control at its own position, on a painter whose coordinates
  // are those of the control's parent. False when the control cannot be
  // drawn this way; it is then left out of captures.
  virtual bool paintAt(QPainter &painter) const;

 private:
  quint64 creationNumber_;
};

// A panel among the layout controls: drawn into captures as it shows.
class LayoutPanel : public QFrame, public LayoutControl {
 public:
  explicit LayoutPanel(QWidget *parent = nullptr);
  bool paintAt(QPainter &painter) const override;
};

// Draws the widget as it shows into its box of its parent's coordinates.
void RenderWidgetAt(QPainter &painter, const QWidget &widget);
