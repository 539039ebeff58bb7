// The data-field dialog ("Infoga datafält", "Ändra datafält"): picks a field
// and its format and gives the token's text, name "[DB]" TAB format, which
// callers put between braces ({Efternamn[DB]uc-4}, {Giltig[DB]date|long}).
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTextEdit;

class TdlgEditField : public QDialog {
 public:
  explicit TdlgEditField(QWidget *parent = nullptr);

  // Fills cbFields from a TAB-separated list (caption=name offers the name).
  void SetFieldList(const QString &fieldList);
  // Chooses the item for name as the dialog does on opening.
  void PreselectField(const QString &name);
  // Enables the text or the date controls by the radio buttons.
  void UpdateFormatControls();
  // Gives the date menu's items their samples of the program's clock.
  void pmDateFormatPopup();
  // The dialog's result text for the current choices.
  QString ResultText() const;

  QComboBox *cbFields;
  QRadioButton *rbText;
  QRadioButton *rbDate;
  QLabel *laDirection;
  QComboBox *cbDirection;
  QLabel *laStart;
  QSpinBox *edStart;  // the edit with its up-down buttons
  QLabel *laCount;
  QSpinBox *edCount;
  QLabel *laCase;
  QComboBox *cbCase;
  QLabel *laDateFormat;
  QComboBox *cbDateFormat;
  QMenu *pmDateFormat;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// Sets the format controls from a format text ("uc-4", "2,5", "date|long",
// "date|hh:nn"); what cannot be read leaves its controls as they were.
void ReadFormatSpec(TdlgEditField *dialog, const QString &format);

// The dialog with the caption, the field name and format to start from and
// the field list; the result text, or empty when cancelled.
QString ExecuteEditField(const QString &caption, const QString &name, const QString &format,
                         const QString &fieldList);

// The token at the caret of a rich-text edit as name TAB format (the name
// alone without a format); empty when there is none.
QString FieldTokenAtRichCaret(const QTextEdit *edit);

// The insert-or-change command of a rich-text edit: the dialog on the token
// at the caret (or for a new one), its result written as a token.
void EditFieldToken(const QString &fieldList, QTextEdit *edit);

// The token at the caret of a line edit (an editable combo box passes its
// lineEdit()): the 1-based start and the length of the text between its
// braces.
bool GetFieldTokenAtCursor(const QLineEdit *edit, int &start, int &length);
