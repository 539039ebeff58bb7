// Widgets for tests of the layout controls.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include "layout_engine/view/layout_control.h"

// The widget filled with the colour.
inline void FillWidget(QWidget &widget, const QColor &colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, colour);
  widget.setPalette(palette);
  widget.setAutoFillBackground(true);
}

// A layout panel of that colour in the box of the parent.
inline LayoutPanel *ColouredPanel(QWidget *parent, const QRect &box, const QColor &colour) {
  auto *panel = new LayoutPanel(parent);
  panel->setGeometry(box);
  FillWidget(*panel, colour);
  return panel;
}
