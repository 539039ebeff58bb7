/*
 * Links tool buttons and their actions both ways: the buttons are found through ToolBar2's
 * actions, skipping separators, the action through the button's "toolAction" property.
 */
#include "designer/ui/designer_bars.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

QList<QToolButton *> DesignerBars::ObjectTools() const {
  QList<QToolButton *> tools;
  for (QAction *action : ToolBar2->actions())
    if (auto *button = qobject_cast<QToolButton *>(ToolBar2->widgetForAction(action))) tools.append(button);
  return tools;
}

QAction *ToolAction(const QToolButton *button) {
  return qobject_cast<QAction *>(button->property("toolAction").value<QObject *>());
}
