// The companions of the card editor's data fields: the panel, pick list,
// radio group or check box that a field's type puts beside or over its box,
// built from the field's property string; the events that tie them to the
// box; and the loading and writing back of the definitions on the panel.
#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

// Loads "properties.cfg" (path) for the boxes on Panel; writes back
// definitions still loaded first.
void OpenFieldProperties(const QString &path, QWidget *panel);
// Sets up every visible box of the panel from its definition.
void ApplyFieldProperties();
// Writes the definitions back, frees the companions; false when none were
// loaded.
bool SaveFieldProperties();

void ApplyFieldProperty(const QString &propertyString, QLineEdit *box);
QWidget *GetFieldCompanion(const QLineEdit *box);
// The box of a companion, or the box itself; null for anything else.
QLineEdit *CompanionEdit(QWidget *control);
// The type of a companion's or a box's property string; -1 for a box
// without companion or another control.
int GetFieldType(const QWidget *control);
void SyncFieldCompanion(QWidget *companion);
// A companion's property string; empty for anything else.
QString GetCompanionProperty(const QWidget *companion);
// The companion takes a new property string of its own type. A pick list
// also takes the items and its style by the rule (a fixed list for rules 2
// and 3, else editable); a radio group takes one button per item, in at
// most 16 columns. Other companions show the new string at the next set-up.
void UpdateFieldCompanion(QWidget *companion, const QString &propertyString, const QStringList &items);
void SyncFieldCompanions();
void SetDefaultFieldValues();
// The panel's image shows icon n of the type icons.
void SetCompanionIcon(int icon, QWidget *panel);
// The type icons: 0-8 the types 1-9, 9 and 10 a man and a woman.
QImage FieldTypeIcon(int index);

// Event handlers (the controls call them; tests too).
void FieldExit(QWidget *control);
void ComboChange(QWidget *combo);
void ChoiceClick(QWidget *companion);
void CompanionMouseDown(QWidget *panel, Qt::MouseButton button);
void FieldDblClick(QLineEdit *box);

// An input box through the dialog hook: true on OK with Value changed.
bool InputQuery(const QString &caption, const QString &prompt, QString &value);
