// The database choice dialog "Databasanslutning": where the card register
// lives (a file, an ODBC data source, SQL Server, PostgreSQL or a connection
// string of the office's own) and its options record (DatabaseChoice). It
// edits the description and the record; it opens nothing.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class TdlgSelectDatabase : public QDialog {
 public:
  // The method list's entries, in order.
  enum Method { kFile, kDsn, kMsSql, kPostgreSql, kOwn };
  // The options pages, in order.
  enum OptionsPage { kDatabasePage, kTextPage, kWorkbookPage };

  explicit TdlgSelectDatabase(QWidget *parent = nullptr);

  // Opening: fills the fields from the description and the record.
  void Setup(const QString &description, const QString &choice);
  // The description and record as OK leaves them.
  QString Description() const;
  QString Choice() const;

  // Shows the pages of the chosen method and sets the OK state.
  void rbFilClick();
  void spFilClick();
  void btCSClick();

  QListWidget *lbMethod;
  QStackedWidget *nbDB;
  QLineEdit *edFil;
  QPushButton *spFil;
  QComboBox *cbDSN;
  QLineEdit *edMsqlServer;
  QLineEdit *edMsSqlDatabase;
  QLineEdit *edPgServer;
  QLineEdit *edPgDatabase;
  QLineEdit *edCS;
  QPushButton *btCS;
  QStackedWidget *nbDBType;
  QLineEdit *edLogin;
  QLineEdit *edPass;
  QComboBox *cbDelimiter;
  QComboBox *cbTextAvg;
  QCheckBox *ckTextFieldNames;
  QCheckBox *ckExcellFieldNames;
  QCheckBox *ckKeepConnection;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  Method method() const;
  OptionsPage optionsPageFor(Method method) const;
};

// "Ändra...": the entries of a connection string in a grid ("Nyckel",
// "Värde"; values of password keys masked), with "Lägg till" and "Ta bort".
class TdlgConnectionString : public QDialog {
 public:
  explicit TdlgConnectionString(QWidget *parent = nullptr);
  void Setup(const QString &connectionString);
  QString ConnectionString() const;

  QTableWidget *grid;
  QPushButton *btAdd;
  QPushButton *btDelete;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// True when a key names a password ("password", "pwd" or "lösenord" in it,
// ignoring case).
bool IsPasswordKey(const QString &key);

// Shows the connection-string dialog; true on OK with the string updated.
bool ExecuteConnectionStringDialog(QString &connectionString);

// Shows the dialog; true on OK with both updated.
bool ExecuteSelectDatabase(QString &description, QString &choice);
// The four TAB fields description, user ID, password and "1" when the
// options are a database's ("0" otherwise); empty when the user cancels.
QString ShowSelectDatabase(const QString &description, const QString &userId, const QString &password);
