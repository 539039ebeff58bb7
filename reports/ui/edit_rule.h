// The rule editor: one filter rule of a report (a field, a condition and a
// value), the value typed, picked from the card status names, or a date or
// date macro.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;

class TdlgEditRule : public QDialog {
 public:
  explicit TdlgEditRule(QWidget *parent = nullptr);

  enum Page { pgStandard = 0, pgStatus = 1, pgDate = 2 };

  // Shows the value page of the chosen field (the reaction to cbField).
  void cbFieldChange();
  // OK: accepts a condition the report query can take, else says why and
  // stays open.
  void btOKClick();
  // "Datum...": the date dialog on the edit's date or macro day.
  void DatumClick();
  // The rule as caption TAB operator TAB value.
  QString ResultText() const;

  QLabel *laDataField;
  QComboBox *cbField;
  QLabel *laCondition;
  QComboBox *cbCondition;
  QLabel *laValue;
  QStackedWidget *nbValue;
  QLineEdit *edValue;
  QComboBox *cbStatus;
  QLineEdit *edDate;
  QToolButton *SpeedButton1;
  QMenu *pmDate;
  QMenu *pmEdits;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// Shows the editor on the rule (all three empty for a new one); the edited
// rule as field caption TAB operator TAB value, empty when cancelled.
QString ExecuteEditRule(const QString &fieldCaption, const QString &op, const QString &value);

// The day a macro edit stands for in the date dialog: "{Dagens datum}",
// "{Denna månad}" or "{Detta år}" (any case) followed by an optional whole
// number of days to add to today; 0 when the text starts with none of them.
double MacroDialogDate(const QString &text);
