// A shape of the card view and the designer: a rectangle, an ellipse or one
// of four lines, filled and outlined, with an opacity. Below 100 the shape
// is drawn translucent over whatever lies beneath it.
#pragma once

#include "layout_engine/view/layout_control.h"

#include <QBrush>
#include <QPen>
#include <QWidget>

class QPainter;

// The figures, in the order of the layout's shape kinds 0 to 5.
enum TShapeType {
  stRectangle,    // rectangle
  stEllipse,      // ellipse
  stSquare,       // horizontal line through the middle
  stCircle,       // vertical line through the middle
  stRoundSquare,  // line from the top-left to the bottom-right corner
  stRoundRect,    // line from the bottom-left to the top-right corner
};

class TExShape : public QWidget, public LayoutControl {
 public:
  explicit TExShape(QWidget *parent = nullptr);

  TShapeType Shape() const { return shape_; }
  void setShape(TShapeType shape);
  const QBrush &Brush() const { return brush_; }
  void setBrush(const QBrush &brush);
  const QPen &Pen() const { return pen_; }
  void setPen(const QPen &pen);
  // Percent, 0 to 100; 100 after creation.
  int Opacity() const { return opacity_; }
  void setOpacity(int percent);

  // Draws the shape at its own position (geometry) on another painter.
  bool paintAt(QPainter &painter) const override;

  // The layout line the shape was built from, and its kind code.
  QString Hint;
  int Tag = 0;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  TShapeType shape_ = stRectangle;
  QBrush brush_{Qt::white};
  QPen pen_{Qt::black, 1};
  int opacity_ = 100;
};

// The shape drawn into its box on the painter, with its opacity.
void PaintShapeAt(const TExShape &shape, QPainter &painter);
