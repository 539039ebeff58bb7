// The rights dialog "Behörighet": user types are named, added, removed and
// given rights; OK saves the rights file.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The rows of the rights file with the type at Index (0-based, type
// Index + 1) removed: its field taken out of every row, the later types
// moving one place down.
QStringList RemoveRightsColumn(const QStringList &rows, int index);

// Whether a line of the user list has the user type.
bool UserListHasType(const QStringList &userLines, int userType);
// A user type after the types Removed (numbers as they were before any
// removal) are gone: lowered by the number of removed types below it.
int TypeAfterRemovals(int userType, const QList<int> &removed);

class TdlgRights : public QDialog {
 public:
  explicit TdlgRights(QWidget *parent = nullptr);

  QListWidget *lbBehor;
  QTreeWidget *lvU1;
  QLabel *laAdvStat;
  QPushButton *btNew;
  QPushButton *btEdit;
  QPushButton *btDelete;
  QPushButton *btAdvRights;
  QPushButton *btOK;
  QPushButton *btCancel;

  QStringList strRightsTemp;  // the rows the dialog works on
  int FLastB = -1;
  // Types removed in this dialog, by their numbers when it opened.
  QList<int> RemovedTypes;
  // The numbers, when the dialog opened, of the types the list shows.
  QList<int> OriginalTypes;

  void lbBehorClick();
  void btNewClick();
  void btEditClick();
  void btDeleteClick();
  // The names line of the list: every name followed by TAB.
  QString NamesLine() const;
  // Takes the check marks of the type shown into strRightsTemp.
  void StoreChecks();
};

// Opens the dialog on the user type (1 the first named type). OK saves the
// rights file and, when types were removed, lowers the types of the users
// above them in the user list; true.
bool ExecuteRightsDialog(int startType);

// Told, after an OK that removed types, which types (numbers as before) are
// gone: an open user page renumbers its rows so that its own save writes the
// new numbers too. Empty: nobody listens.
void SetRightsTypesRemovedListener(std::function<void(const QList<int> &removed)> listener);
