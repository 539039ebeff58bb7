// The global-replace dialog: which value of which card column is replaced by
// what, and the request it answers with.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

// The six fields of the dialog's answer; an empty column means Cancel.
struct ChangeValueRequest {
  QString column;
  QString from;  // "%" = every value
  QString to;    // may hold field references "{column}" or "{column:format}"
  bool matchCase = false;
  bool wholeValue = true;
  bool partial = false;

  bool IsEmpty() const { return column.isEmpty(); }
  // The six fields, each followed by a TAB; the flags as "1" or "0".
  QString ToTabLine() const;
  static ChangeValueRequest FromTabLine(const QString &line);
};

// Answers the values to offer for a column: one per line, or
// "!!AliasValues" TAB and a tagged record key=caption.
using ReplaceValueListProvider = std::function<QString(const QString &column)>;
void SetReplaceValueListProvider(ReplaceValueListProvider provider);
const ReplaceValueListProvider &InstalledReplaceValueListProvider();

// The column chosen last ("Databas" "Ersätt fält") and the last confirmed
// request (tagged record Field, From, To, Case, Whole, Partial).
QString &LastReplaceField();
QString &ChangeValueState();

// "{caption}", "{caption:" and "{caption[" of each field-list entry become
// the column name; only when the list's first entry is column=caption.
QString CaptionReferencesToColumns(const QString &text, const QString &fields);
// The key of Value among the alias captions (ignoring case); else Value.
QString AliasKeyOf(const QString &value, const QString &aliasValues);
// TAB, CR and LF dropped.
QString WithoutLineBreaks(const QString &text);

class TdlgChangeValue : public QDialog {
 public:
  TdlgChangeValue(const QString &fields, bool partialAllowed, QWidget *parent = nullptr);

  ChangeValueRequest Request() const;
  void UpdateOk();
  void cbFieldsChange();
  void ComboBox1DropDown(QComboBox *box);
  void RestoreLastChoice();
  // The data-field dialog on the field reference at the caret of "Ersätt
  // med" ("{column}" or "{column:format}"); its answer replaces the
  // reference. False when the caret lies in no reference.
  bool btDataClick();

  QLabel *laFields;
  QComboBox *cbFields;
  QLabel *laFrom;
  QComboBox *ComboBox1;
  QLabel *laTo;
  QComboBox *ComboBox2;
  QCheckBox *ckWhole;
  QCheckBox *ckOnlyMatching;
  QCheckBox *ckCase;
  QPushButton *btOK;
  QPushButton *btCancel;
  QTimer *timCombo2Cash;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QString ColumnOfCurrent() const;
  void Picked(QComboBox *box, int index);

  QString FFlds;
  QString FAliasValues;
  bool FCombo2Shift = false;
  QString FCombo2ShiftCash;
  bool partialAllowed_;
};

// Shows the dialog on the field list (TAB list column=caption): the request,
// empty on Cancel.
ChangeValueRequest ShowChangeValue(const QString &fields, bool partialAllowed);
