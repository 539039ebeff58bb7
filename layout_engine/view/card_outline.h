// The paint box over a card panel of the on-screen card, in the main
// window's card view and in the card editor alike.
#pragma once

#include <QWidget>

// White outside a rounded outline with 16 by 16 corners, a silver border,
// the inside left transparent; mouse events go through to the card.
class CardOutline : public QWidget {
 public:
  explicit CardOutline(QWidget *parent);

 protected:
  void paintEvent(QPaintEvent *event) override;  // pbFrontPaint
};
