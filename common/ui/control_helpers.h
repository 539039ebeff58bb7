// Small helpers the forms share: choosing list entries by text or number,
// enabling a control together with its background colour, finding a form's
// components by name or class, and the mouse and keyboard state.
#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;
class QWidget;
struct QMetaObject;

// The busy cursor over the whole program while it lives (a save, a query);
// a message box shown meanwhile has the ordinary pointer.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};

// Keeps the edit's text free of control characters and unpaired surrogates
// (CleanLineText): whatever is typed, pasted or set is cleaned at once, the
// cursor kept where it was.
void KeepLineTextClean(QLineEdit *edit);

// Selects the first item equal to text (ignoring case) and returns true.
// Otherwise selects defaultIndex when it is a valid row, else nothing, and an
// editable combo box then shows text in its edit field.
bool SelectComboItem(QComboBox *combo, const QString &text, int defaultIndex);
// The same, matching the digits of each item ("12 - Norrköping") to number.
bool SelectComboItemByNumber(QComboBox *combo, int number, int defaultIndex);
bool SelectListBoxItem(QListWidget *list, const QString &text, int defaultIndex);

// Enabled controls have the window background colour, disabled ones the
// button face colour.
void SetComboEnabledColored(QWidget *control, bool enabled);
void SetEditEnabledColored(QWidget *control, bool enabled);
void SetMemoEnabledColored(QWidget *control, bool enabled);
void SetButtonEnabledColored(QWidget *control, bool enabled);
void ColorByEnabled(QWidget *control);

// The first object below owner (in findChildren order) whose objectName
// equals name ignoring case and, when parent is given, whose parent widget is
// parent; null when there is none, when name is empty or owner is null.
QObject *FindComponentByName(const QString &name, QObject *owner, QWidget *parent = nullptr);
QWidget *FindControlByName(const QString &name, QObject *owner, QWidget *parent = nullptr);
// The same for the first object of class cls or derived from it.
QObject *FindComponentByClass(const QMetaObject &cls, QObject *owner, QWidget *parent = nullptr);
QWidget *FindControlByClass(const QMetaObject &cls, QObject *owner, QWidget *parent = nullptr);

// The mouse cursor's screen position; whether a Shift key is down now.
int GetMouseX();
int GetMouseY();
bool IsShiftDown();
// For headless tests: 1 holds Shift down, 0 keeps it up, -1 (the start)
// reads the keyboard again.
void SetShiftDownOverride(int state);
