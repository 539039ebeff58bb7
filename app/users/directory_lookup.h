// Look-ups of the logged-in person in the office's directory: full name,
// e-mail and telephone of an account, the directory's account names, and
// the account chooser of the user editor. Where the directory is comes from
// the ini file's section "Katalog"; without a server every directory look-up
// is empty and the full names and account lists come from the system's
// account database. Every routine is quiet: a failure gives an empty result.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/directory.h"

class QListWidget;
class QObject;
class QPushButton;

// The directory as the program uses it; read by LoadDirectorySettings.
platform::DirectorySettings &DirectoryConfig();
// Reads the section "Katalog" of the program's ini file ("Server", "Bas",
// "Användare", "Lösenord" enciphered, "CAFil", "Inloggningsattribut"); a
// password that cannot be deciphered is left empty, a login attribute that
// is no attribute name is not used (and logged). The time-out of every
// step is the directory's in network_limits.h.
void LoadDirectorySettings();
// The attribute that holds logins, from "Inloggningsattribut"; empty: the
// usual ones (sAMAccountName, userPrincipalName, uid).
QString DirectoryLoginAttribute();

// The default attributes of GetADUserInfo.
inline const QString kDefaultDirectoryAttributes =
    QStringLiteral("displayName;sn;givenName;mail;telephoneNumber;mobile;sAMAccountName");

// A tagged record (key=value TAB ...) of the attributes (";" or TAB between
// names; empty: the default list) of the first account whose
// sAMAccountName, userPrincipalName or uid (or the ini's login attribute)
// is Account, so Active Directory and inetOrgPerson or posixAccount
// directories alike; several values joined by Separator; an attribute
// without a value has no entry. A failed look-up is logged ("log.txt").
QString GetADUserInfo(const QString &account, const QString &attributes = QString(),
                      const QString &separator = QStringLiteral(";"));

// The host of the directory's server (the workstation's domain, any domain
// controller and the logon server alike); empty without a directory.
QString GetWorkstationDomain();
QString GetAnyDCName();
QString GetLogonServer();

// The account's full name: the directory's "displayName", else its "cn",
// when a directory is set; else the system account's name field up to its
// first ",".
QString GetUserFullName(const QString &server, const QString &account);
QString GetUserFullNameDC(const QString &account, const QString &domainController);
// The account names, TAB-separated: each directory account's
// "sAMAccountName", else its "uid" (or the ini's login attribute), below the
// base (at most 255), else the system's accounts with a user id of 1000 or
// more.
QString GetDomainUserNames(const QString &domainController);

// The system account's full name (its name field up to the first ",").
QString SystemAccountFullName(const QString &account);

// The completion of the logged-in user: only when the system account name
// equals Login (ignoring case), a full name equal to the login (ignoring
// case) becomes GetUserFullName of the logon server; then an empty e-mail
// and telephone are taken from the directory.
void CompleteUserFromDirectory(const QString &systemAccount, const QString &login, QString &fullName,
                               QString &mail, QString &phone);
// The same for CurrentUser() beside the caller, as the start-up and "Logga
// ut" run it: the directory is asked on a worker thread, so a slow one holds
// nothing; what it finds is put into CurrentUser() on the main thread (only
// while the same login is current, and only into values nobody changed
// meanwhile), then Done runs, unless Context is gone by then.
void CompleteCurrentUserLater(QObject *context, const QString &systemAccount, const std::function<void()> &done);

class TdlgGetUser : public QDialog {
 public:
  explicit TdlgGetUser(QWidget *parent = nullptr);
  QListWidget *lbUsers;
  QPushButton *btOK;
  QPushButton *btCancel;
  void UpdateButtons();
};

// The account chooser "Välj användare": the controller's accounts, the one
// equal to Login selected. On OK Login becomes the chosen account, whose
// full name SelectedWindowsUserFullName then gives; true.
bool SelectWindowsUser(QString &login, const QString &domainController);
QString SelectedWindowsUserFullName();
