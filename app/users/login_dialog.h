// The login dialog and the login with its automatic roads.
#pragma once

#include <QDialog>
#include <QPixmap>

#include "app/users/user_list.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgLogIn : public QDialog {
 public:
  explicit TdlgLogIn(QWidget *parent = nullptr);

  QLabel *imLogo;
  QLabel *laUser;
  QLineEdit *eUser;
  QLabel *laPassword;
  QLineEdit *ePassword;  // masked
  QPushButton *btOK;
  QPushButton *btCancel;

  // The two pages: "Login" and the user page "Change".
  QWidget *tsLogin;
  QWidget *tsChange;
  QTreeWidget *lvUserList;  // "Signatur", "Namn", "Behörighet"; each row keeps its line as data
  QPushButton *btNew;
  QPushButton *btEdit;
  QPushButton *btDelete;
  QPushButton *btBehor;
  QWidget *btBehorSeparator;
  QPushButton *btOK2;
  QPushButton *btCancel2;
  QString FDeleted;             // TAB list of the logins removed on the page
  QString FCurrentUserChange;   // the logged-in user's new line, when it was added or changed

  UserList &Users() { return users_; }

  // The user page.
  void ShowChangePage();
  void FillUserList();
  void UpdateUserButtons();
  void btNewClick();
  void btEditClick();
  void btDeleteClick();
  void btBehorClick();
  // The rows as the user list saves them, in row order.
  QVector<UserRow> PageRows() const;
  // Types removed in the rights dialog: the rows' types follow.
  void RenumberTypes(const QList<int> &removed);
  int FPassError = 0;  // failed attempts in this dialog

  // An empty login is refused; a wrong login or password is told, and the
  // third failure closes the dialog as cancelled; a success logs the user in
  // under the login as typed and closes the dialog with OK.
  void btOKClick();
  // The focus goes to the password when a login is already filled in.
  void FormShow();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void BuildChangePage();
  QTreeWidgetItem *AddUserRow(const QString &line);
  void SetUserRow(QTreeWidgetItem *item, const QString &line);

  UserList users_;
};

// The program's mark shown when the caller gives no picture: a permit card.
QPixmap DefaultLogo();

// The login: true when CurrentUser() holds a user. Picture (may be null)
// replaces the logo. A user list in Windows-login mode logs the system
// account in as "Systemansvarig"; with autoLogin, the line of userName (when
// given), then of the system account, logs in without the dialog when its
// password is empty. Otherwise the dialog asks, with userName filled in.
bool LoginDialog(const QPixmap &picture, bool autoLogin, const QString &userName);

// The user page "Användare": true when closed with OK, the list saved and
// the logged-in user's name, telephone and e-mail taken again from his line.
bool ManageUsersDialog();
