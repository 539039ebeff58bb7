// The report manager: the report definitions of the report folder, created,
// changed, copied, renamed, deleted and run from one list.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgReport : public QDialog {
 public:
  explicit TdlgReport(QWidget *parent = nullptr);

  // One row per report, sorted; LastReport's row selected.
  void FillReportList();
  void UpdateReportButtons();

  void btNewClick();
  void btEditClick();
  void btCopyClick();
  void btDeleteClick();
  void btPrintReportClick();
  // The caption of Item was edited in place.
  void RenameReport(QTreeWidgetItem *item);

  QToolBar *ToolBar1;
  QToolButton *btNew;
  QToolButton *btEdit;
  QToolButton *btCopy;
  QToolButton *btDelete;
  QToolButton *btPrintReport;
  QTreeWidget *lvReports;
  QMenu *PopupMenu1;
  QLabel *laStatus;
  QPushButton *btClose;

  bool FModified = false;
  QString FLastNewName;  // the name "Ny" proposes: the one typed the time before

 private:
  // Asks for a report name until it is cancelled, empty or free; the name,
  // empty when the command ends.
  QString AskReportName(const QString &caption, QString proposal);
  QTreeWidgetItem *AddReportRow(const QString &name, int kind);
  // After the editor: a saved report (kind not -1) gets its row, selected.
  void SavedAsNewRow(const QString &name, int kind);
  QTreeWidgetItem *SelectedRow() const;
  bool renaming_ = false;
};

// Shows the manager over the report folder; true when a report was created,
// changed, copied or deleted.
bool ShowReportManager();
