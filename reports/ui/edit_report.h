// The report definition editor: which cards (rules or the card list's
// search), which fields in which order, the sorting, the printer or file
// and the layout of one stored report, with a preview of its cards whose
// column widths the user drags against a millimetre ruler.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "reports/report_editing.h"

class DbGrid;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class RecordSet;
class TLinjalx;

class TdlgEditReport : public QDialog {
 public:
  explicit TdlgEditReport(QWidget *parent = nullptr);
  ~TdlgEditReport() override;

  // Rebuilds the preview from the rules, the record choice and the sorting.
  void OpenReportQuery();
  // Moves the ruler and the red line with the grid's scrolling and greys
  // the columns that do not fit left of the line.
  void UpdatePrintLine();
  // The red line for the chosen layout.
  void cbLayoutChange();
  // Enables the rule controls by the record choice; Refresh re-queries.
  void RecordChoiceChange(bool refresh);
  // The report folder's list and label layouts after the first item.
  void FillLayoutList();

  void btNewRuleClick();
  void btEditRuleClick();
  void btDeleteRuleClick();
  // Tag -1 up, 1 down.
  void MoveFieldClick(int step);
  void btEditLayoutClick();
  // Builds and saves the definition; false (dialog stays) when it cannot be
  // written.
  bool SaveReport();

  // The check list rebuilt in FieldOrder's order with the marks by field.
  void FillFieldList(const QStringList &marked);
  // The rule list's rows as shown.
  QList<RuleRow> RuleRows() const;
  void SetRuleRow(int row, const RuleRow &rule);
  // The marks of the check list, in its order.
  QList<bool> FieldMarks() const;

  QGroupBox *gbRules;
  QRadioButton *rbRules;
  QRadioButton *rbCurrentDS;
  QLabel *laRulesInfo;
  QToolBar *ToolBar1;
  QToolButton *btNew;
  QToolButton *btEdit;
  QToolButton *btDelete;
  QTreeWidget *lvRules;
  QGroupBox *gbDatafields;
  QListWidget *cklFields;
  QPushButton *btUp;
  QPushButton *btDown;
  QLabel *laDatafieldsInfo;
  QGroupBox *gbSort;
  QComboBox *cbSort1;
  QComboBox *cbSort2;
  QGroupBox *gbPrintout;
  QComboBox *cbPrinter;
  QComboBox *cbLayout;
  QPushButton *btEditLayout;
  QGroupBox *gbColumns;
  QLabel *laColumnsInfo;
  QWidget *paPreview;  // holds the ruler, the grid and the red line
  TLinjalx *Linjalx1;
  DbGrid *DBGrid1;
  QLabel *laQueryRefusal;  // a rule that cannot be used, in the grid's place
  QFrame *paColPrintLine;
  QLabel *laStat;
  QPushButton *btOK;
  QPushButton *btCancel;

  int FRedLinePos = 720;
  QStringList FTempColWidths;
  QStringList FieldOrder;
  QString ReportName;  // the name the report is saved under
  int SavedKind = -1;  // 0 printer, 1 file, after a save
  int QueryCount = 0;  // how often the preview was opened

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QStringList SortEntries() const;
  void SetGridColumns();
  void TakeGridOrder();
  void UpdateRuleButtons();
  void cklFieldsSelect();

  std::unique_ptr<RecordSet> reportSet_;
  bool syncing_ = false;
  bool updatingLine_ = false;
};

// Edits the report Name of the report folder; with NewName it starts from
// Name's file and saves under NewName. 0 when saved as a printer report, 1
// as a file report, -1 when cancelled.
int EditReport(const QString &name, const QString &newName = QString());
