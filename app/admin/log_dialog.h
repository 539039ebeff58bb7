// The log viewer: the card log of the whole register, newest first, with
// the holders' names, filtered by event, status, user, period and a free
// search text.
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class DbConnection;
class DbGrid;
class FilterComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordSet;

// The log query's text for the five filter values (type and status as the
// boxes show them, by caption): the base text, " where " and the condition
// when there is one, then "order by LogID desc".
QString LogQuerySql(const QString &type, const QString &status, const QString &user, const QString &period,
                    const QString &search, const DbConnection *connection);

class TdlgLog : public QDialog {
 public:
  explicit TdlgLog(DbConnection &connection, QWidget *parent = nullptr);
  ~TdlgLog() override;

  FilterComboBox *cbLogType;
  FilterComboBox *cbStatus;
  FilterComboBox *cbLogUser;
  FilterComboBox *cbLogDate;
  QLineEdit *edSearch;
  QPushButton *btGet;
  QPushButton *btClear;
  DbGrid *dgLog;
  QLabel *laStat;
  QPushButton *btClose;

  RecordSet &Query() { return *aqLog_; }

  // Runs the query with the current filters.
  void RefreshLog();
  void btClearClick();
  // Opening a filter's list: refills it, or for the period box opens the
  // period picker (false: the list stays closed).
  bool FilterDropDown(FilterComboBox *box);

 private:
  void choosePeriod(FilterComboBox *box);

  DbConnection &connection_;
  std::unique_ptr<RecordSet> aqLog_;
};

// Shows the log viewer on the register's connection; nothing without one.
void ShowLogDialog();
