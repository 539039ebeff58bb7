// The image control of the on-screen card view and the designer: a widget
// that shows a Picture, stretched to the widget or at its own size.
#pragma once

#include <QWidget>

#include "layout_engine/images/picture.h"
#include "layout_engine/view/layout_control.h"

class ImageControl : public QWidget, public LayoutControl {
 public:
  explicit ImageControl(QWidget *parent = nullptr);

  // Its graphic stretched into its box.
  bool paintAt(QPainter &painter) const override;

  Picture &picture() { return picture_; }
  const Picture &picture() const { return picture_; }

  // Transparency and stretching live on the picture; these also repaint.
  void setTransparent(bool on);
  void setStretch(bool on);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Picture picture_;
};
