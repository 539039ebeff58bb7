// The update wizard: connects to the update server, lists what can be
// fetched, downloads the chosen files and installs them. Its work is done by
// online/update_wizard_steps.h; the form holds the pages and buttons.
#pragma once

#include <QDialog>

#include "online/update_wizard_steps.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgGetUpdate : public QDialog {
 public:
  explicit TdlgGetUpdate(UpdateSession &session, QWidget *parent = nullptr);
  ~TdlgGetUpdate() override;

  QStackedWidget *nb;
  QTreeWidget *lvFileList;
  QLabel *laFile, *laPG, *laRestart;
  QLabel *laErr;  // page 2's title: nothing found, or why the server was not reached
  QProgressBar *pg;
  QPlainTextEdit *Memo2;
  QPushButton *btPrior, *btNext, *btCancel;
  QToolButton *btProxy;

  // The page shown: 0, 1, 2, 3, 6 or 7.
  int Page() const;
  const UpdateWizardState &State() const { return state_; }

  void FormCreate();
  void btNextClick();
  void btPriorClick();
  void btCancelClick();
  void btProxyClick();
  void lvFileListChange();

 private:
  void ShowPage(int page);
  void FillList();
  void FlushLog();
  void SetWaiting(bool waiting);

  UpdateWizardState state_;
  qsizetype logShown_ = 0;
  bool filling_ = false;
};

// Installs the wizard behind RunUpdateWizard unless one is installed.
void InstallUpdateWizard();
