#include "layout_engine/view/layout_control.h"

#include <QPainter>
#include <QWidget>

namespace {
quint64 g_lastCreationNumber = 0;  // main thread only, like every widget
}

LayoutControl::LayoutControl() : creationNumber_(++g_lastCreationNumber) {}

bool LayoutControl::paintAt(QPainter &) const { return false; }

LayoutPanel::LayoutPanel(QWidget *parent) : QFrame(parent) {}

bool LayoutPanel::paintAt(QPainter &painter) const {
  RenderWidgetAt(painter, *this);
  return true;
}

void RenderWidgetAt(QPainter &painter, const QWidget &widget) {
  // render() draws children too; it needs a non-const widget.
  const_cast<QWidget &>(widget).render(&painter, widget.pos(), QRegion(),
                                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
}
