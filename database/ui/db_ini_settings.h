// The settings-table editor: a window onto the register's settings rows
// (per-workstation settings, or the system-wide values) that filters them
// by workstation, section and name and adds, changes and deletes one row at
// a time; and the small dialog that edits one row.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class DbConnection;
class DbGrid;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class RecordSet;

// The parameter text of ShowDbIniSettings, a tagged record: "table"
// (default "settings"), "idfield" ("settingID") and "systemtable"
// ("system").
struct DbIniSettingsParams {
  QString table;
  QString idField;
  QString systemTable;

  static DbIniSettingsParams Parse(const QString &params);
  // The system-wide values are rows of the settings table itself.
  bool SameTables() const;
};

// What one view of the editor shows.
struct DbIniSettingsView {
  QString table;
  QString widthList;
  QString captionList;
  QString fixedCondition;
  int defaultWidth = 140;
};

DbIniSettingsView SettingsViewOf(const DbIniSettingsParams &params);
DbIniSettingsView SystemViewOf(const DbIniSettingsParams &params);

// "select * from <table>", with " where " and the search condition joined
// to the view's fixed condition by " and " when either is not empty.
QString DbIniSettingsSql(const DbIniSettingsView &view, const QString &searchCondition);

// The workstation text that means "this row has no workstation and section
// to show".
inline const QString kNoWorkstationMarker = QStringLiteral("-99xxzz");

class TdlgEditDbSetting : public QDialog {
 public:
  explicit TdlgEditDbSetting(QWidget *parent = nullptr);

  QLabel *laWorkStation;
  QLineEdit *edWorkStation;
  QLabel *laSection;
  QLineEdit *edSection;
  QLabel *laName;
  QLineEdit *edName;
  QLabel *laValue;
  QPlainTextEdit *meValue;
  QPushButton *btOK;
  QPushButton *btCancel;

  void SetValues(const QString &ws, const QString &section, const QString &name, const QString &value);
  // The value memo's lines joined by CR LF.
  QString ValueText() const;
};

// True on OK with the four values taken from the boxes. A workstation of
// kNoWorkstationMarker hides (and empties) the workstation and section.
bool ExecuteEditDbSetting(QString &ws, QString &section, QString &name, QString &value);

class TdlgDbIniSettings : public QDialog {
 public:
  TdlgDbIniSettings(DbConnection &connection, const QString &params, QWidget *parent = nullptr);
  ~TdlgDbIniSettings() override;

  QWidget *paViews;
  QRadioButton *rbSettings;
  QRadioButton *rbSystem;
  QFrame *Bevel1;  // the separator before the search boxes
  QWidget *paSearch[3];
  QLabel *laSearch[3];
  QComboBox *cbSearch[3];  // WorkStation, Section, Name; each one's hint is its field
  QPushButton *btClear;
  DbGrid *dgSettings;
  QLabel *laStatus;
  QPushButton *btNew;
  QPushButton *btEdit;
  QPushButton *btDelete;
  QPushButton *btClose;

  RecordSet &Query() { return *query_; }
  bool Modified() const { return modified_; }
  bool SystemView() const { return system_; }

  // The two views.
  void ShowSettingsView();
  void ShowSystemView();
  // Reads the rows again with the search boxes' condition.
  void Get();
  void btClearClick();
  void btNewClick();
  void btEditClick();
  void btDeleteClick();
  // Refills a search box's list (the empty line, "(Empty)" and the values
  // under the other two boxes' condition).
  void FillSearchBox(int index);
  void UpdateStatus();

 private:
  void lineUpSearchBoxes();
  bool columnShown(const QString &field) const;
  void syncGridToCursor();

  DbConnection &connection_;
  DbIniSettingsParams params_;
  DbIniSettingsView view_;
  std::unique_ptr<RecordSet> query_;
  bool system_ = false;
  bool modified_ = false;
  bool syncing_ = false;
};

// Shows the editor modally; true when a row was added, changed or deleted.
bool ShowDbIniSettings(DbConnection &connection, const QString &params);
