// The search controls read for the filter clauses (database/filter_clauses.h):
// a control's hint (tool-tip) is its field name, its text the value.
#pragma once

#include <QList>
#include <QString>

class DbConnection;
class QWidget;

namespace database {

// The condition of the controls that hold a text, leaving out leaveOut: each
// control's field name is its hint (tool-tip) and its value its text; the
// parts are "(condition)" joined by " and ". A text-field list "*" makes every
// field a text field. No "Date:" form here.
QString BuildWhereFromControls(const QWidget *leaveOut, const QList<QWidget *> &controls,
                               const QString &searchFields, const QString &textFields,
                               const DbConnection *connection);

// The text a control shows: a combo box's current text, an edit's text, ...
QString ControlText(const QWidget *control);

}  // namespace database
