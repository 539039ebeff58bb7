/*
 * Turns a set of search widgets into pairs of tool-tip and shown text and hands them to
 * BuildWhereFromHintedTexts, which makes the condition.
 */
#include "database/ui/filter_controls.h"

#include <QComboBox>
#include <QVariant>
#include <QWidget>

#include "database/filter_clauses.h"

namespace database {

QString ControlText(const QWidget *control) {
  if (!control) return QString();
  // A combo box has no "text" property, so it is asked directly; the loop below finds a line
  // edit's "text" or a plain-text edit's "plainText" through Qt's property system.
  if (const auto *combo = qobject_cast<const QComboBox *>(control)) return combo->currentText();
  for (const char *property : {"text", "plainText"}) {
    const QVariant v = control->property(property);
    if (v.isValid()) return v.toString();
  }
  return QString();
}

QString BuildWhereFromControls(const QWidget *leaveOut, const QList<QWidget *> &controls,
                               const QString &searchFields, const QString &textFields,
                               const DbConnection *connection) {
  QList<HintedText> entries;
  for (const QWidget *control : controls) {
    if (!control || control == leaveOut) continue;
    entries << HintedText{control->toolTip(), ControlText(control)};
  }
  return BuildWhereFromHintedTexts(entries, searchFields, textFields, connection);
}

}  // namespace database
