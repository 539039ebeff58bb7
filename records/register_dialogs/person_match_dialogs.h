// The two questions of the holder synchronisation: which person columns
// identify one card holder, and whether the holders of a group are one
// person.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class DbConnection;
class DbGrid;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class RecordSet;

class TdlgSetFindPerson : public QDialog {
 public:
  explicit TdlgSetFindPerson(QWidget *parent = nullptr);

  // Choices: TAB list of column=caption (an empty caption shows the
  // column); the columns of Selected (TAB list, any case) are ticked.
  void Setup(const QString &selected, int mode, const QString &choices, const QString &caption);
  // The ticked columns in choice order, as the choice list spells them.
  QString Selected() const;
  int Mode() const;

  QLabel *laInfo;
  QListWidget *cklbFields;
  QGroupBox *rgMode;
  QRadioButton *rbAsk;
  QRadioButton *rbSure;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  QStringList columns_;
};

// True on OK with Selected and Mode (0 "Fråga", 1 "Säker träff") set from
// the dialog; Cancel leaves both.
bool ExecuteSetFindPerson(QString &selected, int &mode, const QString &choices, const QString &caption);

class TdlgNewPersonMatch : public QDialog {
 public:
  TdlgNewPersonMatch(DbConnection &connection, QWidget *parent = nullptr);
  ~TdlgNewPersonMatch() override;

  // Lists the holders of Ids (TAB list), each with his latest card, and
  // stands on the last row.
  void Setup(const QString &ids);
  // The holder of the grid's current row; -1 when there is none.
  qint64 CurrentPersonId() const;

  DbGrid *grid;
  QLabel *imFoto;
  QLabel *imSign;
  QPushButton *btYes;
  QPushButton *btNo;
  QPushButton *btCancel;

 private:
  void RowChanged();

  DbConnection &connection_;
  std::unique_ptr<RecordSet> query_;
  qint64 shownPerson_ = -1;
};

// True when the person answered "Ja" (PersonId is the current row's holder)
// or "Nej" (PersonId -1); "Avbryt" gives false and leaves PersonId.
bool ExecuteNewPersonMatch(const QString &ids, qint64 &personId, DbConnection &connection);
