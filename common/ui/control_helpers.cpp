/*
 * Selects list entries, couples a control's enabled state with its background, searches a form's
 * object tree, and reads or sets pointer and keyboard state. The combo box selectors share one
 * template that takes the comparison as a function. The functions that enable and colour set the
 * state first and then let ColorByEnabled read it back. The Shift override is one value for the
 * whole process, so a test that sets it must reset it to -1.
 */
#include "common/ui/control_helpers.h"

#include "common/text/odd_characters.h"
#include "common/text/text_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>

namespace {

template <typename Matches>
int FirstComboMatch(const QComboBox *combo, Matches matches) {
  for (int i = 0; i < combo->count(); ++i)
    if (matches(combo->itemText(i))) return i;
  return -1;
}

// The first match wins. False means no item matched, even when the default row was selected
// instead. A null editText, as the number search passes, skips the edit field, while an empty but
// non-null one is still written.
template <typename Matches>
bool SelectComboMatch(QComboBox *combo, int defaultIndex, const QString &editText,
                      Matches matches) {
  if (!combo) return false;
  const int found = FirstComboMatch(combo, matches);
  if (found >= 0) {
    combo->setCurrentIndex(found);
    return true;
  }
  if (defaultIndex >= 0 && defaultIndex < combo->count()) {
    combo->setCurrentIndex(defaultIndex);
  } else {
    // The index is cleared first because changing it rewrites the edit field and would wipe a text
    // set before.
    combo->setCurrentIndex(-1);
    if (combo->isEditable() && !editText.isNull()) combo->setEditText(editText);
  }
  return false;
}

void SetBackground(QWidget *control, const QColor &colour) {
  QPalette palette = control->palette();
  // All three groups get the colour, so it shows the same whether the window is active or not and
  // whether the control is enabled or not.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, control->backgroundRole(), colour);
  control->setPalette(palette);
  // A combo box draws its face from the Button role and its edit field from Base.
  if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
    combo->lineEdit()->setPalette(palette);
}

void SetEnabledColored(QWidget *control, bool enabled) {
  if (!control) return;
  control->setEnabled(enabled);
  // Reads isEnabled() rather than the argument: a control inside a disabled parent stays disabled
  // and gets the disabled colour even when enabled is true.
  ColorByEnabled(control);
}

// Only the direct parent counts, not a grandparent. Once a parent is given, objects that are not
// widgets never match.
bool HasParent(const QObject *object, const QWidget *parent) {
  if (!parent) return true;
  const auto *widget = qobject_cast<const QWidget *>(object);
  return widget && widget->parentWidget() == parent;
}

}  // namespace

bool SelectComboItem(QComboBox *combo, const QString &text, int defaultIndex) {
  return SelectComboMatch(combo, defaultIndex, text,
                          [&](const QString &item) { return SameTextStr(item, text); });
}

bool SelectComboItemByNumber(QComboBox *combo, int number, int defaultIndex) {
  const QString digits = QString::number(number);
  return SelectComboMatch(combo, defaultIndex, QString(),
                          [&](const QString &item) { return KeepDigits(item) == digits; });
}

bool SelectListBoxItem(QListWidget *list, const QString &text, int defaultIndex) {
  if (!list) return false;
  for (int i = 0; i < list->count(); ++i) {
    if (SameTextStr(list->item(i)->text(), text)) {
      list->setCurrentRow(i);
      return true;
    }
  }
  list->setCurrentRow(defaultIndex >= 0 && defaultIndex < list->count() ? defaultIndex : -1);
  return false;
}

void SetComboEnabledColored(QWidget *control, bool enabled) { SetEnabledColored(control, enabled); }
void SetEditEnabledColored(QWidget *control, bool enabled) { SetEnabledColored(control, enabled); }
void SetMemoEnabledColored(QWidget *control, bool enabled) { SetEnabledColored(control, enabled); }
void SetButtonEnabledColored(QWidget *control, bool enabled) { SetEnabledColored(control, enabled); }

void ColorByEnabled(QWidget *control) {
  if (!control) return;
  // Colours come from the application's palette, not the control's own, which an earlier call may
  // have changed.
  const QPalette standard = QApplication::palette();
  SetBackground(control, control->isEnabled() ? standard.color(QPalette::Active, QPalette::Base)
                                              : standard.color(QPalette::Active, QPalette::Button));
}

QObject *FindComponentByName(const QString &name, QObject *owner, QWidget *parent) {
  if (name.isEmpty() || !owner) return nullptr;
  for (QObject *object : owner->findChildren<QObject *>()) {
    if (SameTextStr(object->objectName(), name) && HasParent(object, parent)) return object;
  }
  return nullptr;
}

QWidget *FindControlByName(const QString &name, QObject *owner, QWidget *parent) {
  // The cast comes after the search: if the first object of that name is not a widget, the result
  // is null even when a later one is.
  return qobject_cast<QWidget *>(FindComponentByName(name, owner, parent));
}

QObject *FindComponentByClass(const QMetaObject &cls, QObject *owner, QWidget *parent) {
  if (!owner) return nullptr;
  for (QObject *object : owner->findChildren<QObject *>()) {
    if (object->metaObject()->inherits(&cls) && HasParent(object, parent)) return object;
  }
  return nullptr;
}

QWidget *FindControlByClass(const QMetaObject &cls, QObject *owner, QWidget *parent) {
  return qobject_cast<QWidget *>(FindComponentByClass(cls, owner, parent));
}

int GetMouseX() { return QCursor::pos().x(); }
int GetMouseY() { return QCursor::pos().y(); }

namespace {
int &ShiftDownOverride() {
  static int state = -1;
  return state;
}
}  // namespace

void SetShiftDownOverride(int state) { ShiftDownOverride() = state; }

bool IsShiftDown() {
  // Any value from 0 up replaces the keyboard, and only 1 counts as down.
  if (ShiftDownOverride() >= 0) return ShiftDownOverride() == 1;
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// Override cursors form a stack, so nested objects work as long as each one restores exactly once;
// a copy would restore once too often.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

void KeepLineTextClean(QLineEdit *edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString &text) {
    const QString clean = CleanLineText(text);
    if (clean == text) return;
    // The new cursor is the cleaned length of the text before the old one: if cleaning drops one
    // character left of position 4, it goes to 3. It is worked out before setText, which moves the
    // cursor to the end and emits textChanged again; that nested run finds the text clean and
    // returns.
    const int cursor = int(CleanLineText(text.left(edit->cursorPosition())).size());
    edit->setText(clean);
    edit->setCursorPosition(cursor);
  });
}
