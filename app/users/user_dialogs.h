// The small dialogs of the user administration: the user editor (a new or
// an existing user), the password dialog in its two forms and the client
// choice.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// What the editor's password box shows for a user who has a password: never
// the stored value itself.
inline const QString kPasswordMask = QStringLiteral("********");

// The info field of a user line: with the details switch on and a telephone
// or e-mail given, "Name=<name>;" then "Phone=..;" and "Mail=..;" for those
// given; otherwise the plain name.
QString BuildUserInfo(const QString &name, const QString &phone, const QString &mail, bool details);

// The user-details switch of the login unit: the editor offers telephone and
// e-mail while it is on (the main window turns it on before every login).
bool &UserDetailsSwitch();

class TdlgLoginEdit : public QDialog {
 public:
  TdlgLoginEdit(bool details, const QString &allClients, const QString &clientRestriction,
                QWidget *parent = nullptr);

  QLabel *laSign;
  QLineEdit *eSign;
  QPushButton *btSign;
  QLabel *laName;
  QLineEdit *eName;
  QLabel *laPhone;
  QLineEdit *ePhone;
  QLabel *laMail;
  QLineEdit *eMail;
  QLabel *laRights;
  QComboBox *cbRights;
  QPushButton *btBehor;
  QLabel *laPass;
  QLineEdit *ePass;  // read-only
  QPushButton *SpeedButton1;
  QWidget *paClient;
  QLineEdit *edClient;
  QPushButton *btClient;
  QPushButton *btOK;
  QPushButton *btCancel;

  // The password the result line carries: the stored one (whatever form it
  // has), or a new one typed with "...".
  void SetPassword(const QString &stored);
  void btSignClick();
  void SpeedButton1Click();
  void btBehorClick();
  void btClientClick();
  // An empty login keeps the dialog open with the login page's message.
  void btOKClick();
  // login TAB password TAB info TAB type [TAB clients].
  QString ResultLine() const;

 private:
  bool details_;
  QString password_;
};

// The editor for a new user: an empty line when cancelled. The first user
// is "Systemansvarig" and cannot be another type.
QString NewUserDialog(bool firstUser, bool details, const QString &allClients, const QString &clientRestriction);
// The editor for an existing user.
QString EditUserDialog(const QString &login, const QString &password, const QString &info,
                       const QString &clientRestriction, const QString &allClients, const QString &userClients,
                       bool details, int userType);

class TdlgChangePassword : public QDialog {
 public:
  explicit TdlgChangePassword(QWidget *parent = nullptr);

  QLabel *laOldPassword;
  QLineEdit *edOldPassword;
  QLabel *laNewPassword;
  QLineEdit *edNewPassword;
  QPushButton *btCreate;
  QLabel *laNewPassword2;
  QLineEdit *edNewPassword2;
  QPushButton *btOK;
  QPushButton *btCancel;

  // Different new and confirmed entries keep the dialog open.
  void btOKClick();
  // Eight decimal digits from the system's random source.
  void btCreateClick();
};

// Eight random decimal digits, leading zeros possible, from the system's
// random source.
QString GeneratePasswordDigits();

// The logged-in user's own password: the old entry must be the user's
// password in the user list; then Password becomes the new entry and the
// result is true. A wrong old entry is told and gives false.
bool ChangeOwnPasswordDialog(QString &password);
// A new password (the old row hidden); with plainAndGenerate the entry is
// shown in plain text, without confirmation, and "Skapa" offered.
bool NewPasswordDialog(QString &password, bool plainAndGenerate);

class TdlgGenSelectClients : public QDialog {
 public:
  // Clients: CR LF lines "number TAB name"; options: a tagged record.
  TdlgGenSelectClients(const QString &clients, const QString &options, QWidget *parent = nullptr);

  QListWidget *CheckListBox1;
  QList<QToolButton *> digitButtons;
  QList<QToolButton *> letterButtons;
  QPushButton *btAll;
  QPushButton *btNone;
  QPushButton *btInvert;
  QLabel *laStatus;
  QPushButton *btOK;
  QPushButton *btCancel;

  // Ticks the clients the TAB list names (number prefixes or first letters).
  void SetSelection(const QString &selection);
  // The numbers of the ticked clients in list order, TAB-separated.
  QString Selection() const;
  void JumpClick(QToolButton *button);
  void UpdateStatus();

 private:
  void sortBy(bool byName);
  QListWidgetItem *findClient(const QString &entry) const;
  void itemTicked(QListWidgetItem *item);

  bool single_ = false;
  bool sortByName_ = false;
  bool ticking_ = false;
};

// The client choice: true on OK with Selection replaced by the TAB list of
// the ticked clients' numbers.
bool SelectClientsDialog(QString &selection, const QString &clients, const QString &options);
