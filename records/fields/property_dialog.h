// The dialog that chooses a data field's type and the type's options, and
// the property strings it writes.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QTabWidget;

// What the type pages hold, as the property string is built from them.
struct FieldPropertyPages {
  int type = 0;
  // 1
  bool pnrNoSeparator = false;
  bool pnrTwelveDigits = false;
  bool finnish = false;
  // 2: the values, or with rule 3 the alias rows (value, alias)
  int comboRule = 0;
  QStringList comboValues;
  QList<QPair<QString, QString>> aliases;
  // 3
  int dateSuggestion = 0;
  QString interval;
  bool intervalDays = false;
  // 4: the counter file as stored (relative to the program folder)
  QString counter;
  bool counterUnique = false;
  QString counterFile;
  bool counterManual = false;
  // 5: the choices as typed; the default's index, -1 for none
  QString choices;
  int choiceDefault = -1;
  // 6, 7
  QString defaultText;
  int randomDigits = 4;
  // 8: -1 undecided, 0 unchecked, 1 checked
  QString checkedValue;
  QString uncheckedValue;
  int checkDefault = -1;
};

// The property string of the pages' type.
QString BuildFieldPropertyString(const FieldPropertyPages &pages);

// "a:b" as a value and an alias (empty without ":").
QPair<QString, QString> SplitAliasEntry(const QString &entry);

class TdlgProperty : public QDialog {
 public:
  explicit TdlgProperty(QWidget *parent = nullptr);

  QComboBox *rgProperty;
  QStackedWidget *Notebook1;
  QCheckBox *ckReq;
  QCheckBox *ckUniqueData;
  QLabel *laFormat;
  QComboBox *cbFormat;
  QPushButton *btOK;
  QPushButton *btCancel;
  // 1
  QComboBox *cbPnrType;
  QCheckBox *ckPnrNoSep;
  QCheckBox *ckPnr12;
  // 2
  QTabWidget *PageControl1;
  QRadioButton *rbCombo[4];
  QStackedWidget *pgValues;
  QPlainTextEdit *mCombo;
  QTableWidget *sgComboAlias;
  QPushButton *btNewComboAlias;
  QPushButton *btDeleteComboAlias;
  // 3
  QRadioButton *rgDateType[4];
  QLineEdit *eInterval;
  QLabel *ppDatePlus;
  // 4
  QLineEdit *eCounter;
  QPushButton *btHighNumber;
  QCheckBox *ckCounterUnik;
  QCheckBox *ckCounterManuell;
  QCheckBox *ckCounterFile;
  QLineEdit *edCounterFile;
  QPushButton *btCounterFile;
  // 5
  QLineEdit *edRadio;
  QGroupBox *rgRadio;
  QLabel *paRadio;
  // 6, 7, 8
  QLineEdit *edDefault;
  QSpinBox *seRandom;
  QLineEdit *edChecked;
  QLineEdit *edUnchecked;
  QCheckBox *ckCheck;

  bool JustExit = false;
  bool aliasMark = false;  // the values are in the alias grid
  bool intervalDays = false;

  // Step 1 of every opening, the alias grid and mark included.
  void reset();
  // Fills the dialog from the property string of the field FieldName.
  void load(const QString &fieldName, const QString &propertyString, const QStringList &pickListItems);
  FieldPropertyPages pages() const;
  int chosenType() const { return typeIndex(); }
  // The radio preview's items (all choices) and the chosen one (-1 none).
  QStringList choiceItems() const;
  int choiceIndex() const;
  // The pick list's items as its companion shows them.
  QStringList pickListItems() const;

  void rgPropertyxClick();
  void cbPnrTypeChange();
  void rbCombo3Click();
  void btNewComboAliasClick();
  void btDeleteComboAliasClick();
  void edRadioChange();
  void paRadioClick();
  void ckCounterFileClick();
  void btCounterFileClick();
  void ppDatePlusClick();
  void PageControl1Change();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  int typeIndex() const;
  void setIntervalUnit(bool days);
  void setValueCount();
  void resetAliasGrid();
  void setAliasRows(const QList<QPair<QString, QString>> &rows);
  QList<QPair<QString, QString>> aliasRows() const;
  void chooseRule(int rule);
  int rule() const;
  int lastRule_ = 0;
};

class QLineEdit;
// Shows the dialog for the data field of Box; OK changes the header record
// and the companion at once (the file is written with the definitions).
bool EditFieldProperties(QLineEdit *box);
// The box a control stands for (itself, a radio button's group's, a
// companion's), then EditFieldProperties; false for anything else.
bool EditFieldPropertiesOf(QWidget *control);
