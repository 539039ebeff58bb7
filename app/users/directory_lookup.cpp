/*
 * Answers questions about accounts from an LDAP directory, or for names and lists from the
 * system's passwd database when no server is set. LoadDirectorySettings fills the shared settings
 * and login attribute, and has to run before the directory can be used. Account look-ups copy both
 * into a Directory and pass that copy down through filter, search and entry to the text returned.
 * The current user can be completed on a pool thread, with the result handed back to the main
 * thread. The chooser dialog builds on the same look-ups and keeps the chosen account's full name
 * for a later question.
 */
#include "app/users/directory_lookup.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>
#include <pwd.h>

#include "common/config/program_ini.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/net/net_errors.h"
#include "common/net/network_limits.h"
#include "common/text/errors.h"
#include "common/text/log_file.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/users/current_user.h"

namespace {

const QString kSection = QStringLiteral("Katalog");

// The attributes that hold logins unless the ini names one.
const QStringList kLoginAttributes = {QStringLiteral("sAMAccountName"), QStringLiteral("userPrincipalName"),
                                      QStringLiteral("uid")};
// Those an account list is read from, in the order they are preferred.
const QStringList kListAttributes = {QStringLiteral("sAMAccountName"), QStringLiteral("uid")};

QString &ChosenFullName() {
  static QString name;
  return name;
}

QString &LoginAttribute() {
  static QString attribute;
  return attribute;
}

// The directory as one look-up sees it, taken on the main thread so that a
// look-up beside it never reads the program's settings while they change.
struct Directory {
  platform::DirectorySettings settings;
  QString loginAttribute;
};

Directory CurrentDirectory() { return {DirectoryConfig(), LoginAttribute()}; }

QList<platform::DirectoryEntry> Search(const Directory &directory, const QString &filter, const QStringList &attributes,
                                       int sizeLimit) {
  platform::NetError error;
  const QList<platform::DirectoryEntry> found =
      platform::DirectorySearch(directory.settings, filter, attributes, sizeLimit, &error);
  LogNetError(QStringLiteral("Katalogen"), error);
  return found;
}

// "(&(cn=*)(|(sAMAccountName=x)(userPrincipalName=x)(uid=x)))", or with the
// ini's login attribute "(&(cn=*)(attribute=x))"; the account escaped.
QString AccountFilter(const Directory &directory, const QString &account) {
  // Without the escape an account such as "*" would act as a wildcard and match other people's
  // entries.
  const QString value = platform::EscapeLdapFilterValue(account);
  // Attribute and value go into one arg call, which fills both places in a single pass, so a "%2"
  // inside a value is not replaced.
  if (!directory.loginAttribute.isEmpty())
    return QStringLiteral("(&(cn=*)(%1=%2))").arg(directory.loginAttribute, value);
  QString alternatives;
  for (const QString &attribute : kLoginAttributes) alternatives += QStringLiteral("(%1=%2)").arg(attribute, value);
  return QStringLiteral("(&(cn=*)(|%1))").arg(alternatives);
}

// The first directory entry of the account; empty without one.
platform::DirectoryEntry FindAccount(const Directory &directory, const QString &account, const QStringList &attributes) {
  if (account.isEmpty() || directory.settings.server.isEmpty()) return {};
  const QList<platform::DirectoryEntry> found = Search(directory, AccountFilter(directory, account), attributes, 1);
  return found.isEmpty() ? platform::DirectoryEntry() : found.first();
}

// The account's full name: "displayName", else "cn".
QString FullNameOf(const platform::DirectoryEntry &entry) {
  // Entries are keyed by attribute names in lower case, whatever case was asked for. value(0)
  // gives an empty text when the attribute has no values.
  const QString display = entry.value(QStringLiteral("displayname")).value(0);
  return display.isEmpty() ? entry.value(QStringLiteral("cn")).value(0) : display;
}

QString DirectoryFullName(const Directory &directory, const QString &account) {
  return FullNameOf(FindAccount(directory, account, {QStringLiteral("displayName"), QStringLiteral("cn")}));
}

// Turns one entry into a tagged record. The names serve twice: as the attributes to ask for and as
// the tags of the result, in the caller's spelling.
QString UserInfo(const Directory &directory, const QString &account, const QString &attributes,
                 const QString &separator) {
  QString result;
  if (account.isEmpty()) return result;
  QString list = attributes.isEmpty() ? kDefaultDirectoryAttributes : attributes;
  // Both separators become TAB, so "mail; sn" splits into "mail" and " sn", and the trim below
  // makes the latter "sn".
  list.replace(QLatin1Char(';'), QLatin1Char('\t'));
  QStringList names;
  for (const QString &name : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) names.append(name.trimmed());
  const platform::DirectoryEntry entry = FindAccount(directory, account, names);
  if (entry.isEmpty()) return result;
  for (const QString &name : names) {
    const QString value = entry.value(name.toLower()).join(separator);
    if (!value.isEmpty()) result = SetTagValue(name, value, result);
  }
  return result;
}

// Works on the directory copy and the values passed by reference, without touching the current
// user's record, which lets CompleteCurrentUserLater run it on a worker thread with copies.
void Complete(const Directory &directory, const QString &systemAccount, const QString &login, QString &fullName,
              QString &mail, QString &phone) {
  if (systemAccount.isEmpty() || !SameTextStr(systemAccount, login)) return;
  // A full name equal to the login counts as not yet known; a name that differs from it is left
  // alone.
  if (fullName.compare(login, Qt::CaseInsensitive) == 0)
    fullName = directory.settings.server.isEmpty() ? SystemAccountFullName(login) : DirectoryFullName(directory, login);
  if (!mail.isEmpty() && !phone.isEmpty()) return;
  // The empty attribute list selects the default one, which holds both attributes read below.
  const QString info = UserInfo(directory, systemAccount, QString(), QStringLiteral(";"));
  if (mail.isEmpty()) mail = GetTagValue(QStringLiteral("mail"), info);
  if (phone.isEmpty()) phone = GetTagValue(QStringLiteral("telephoneNumber"), info);
}

}  // namespace

platform::DirectorySettings &DirectoryConfig() {
  static platform::DirectorySettings settings;
  return settings;
}

QString DirectoryLoginAttribute() { return LoginAttribute(); }

void LoadDirectorySettings() {
  platform::DirectorySettings settings;
  OpenProgramIni();
  settings.server = ReadIniString(kSection, QStringLiteral("Server")).trimmed();
  settings.base = ReadIniString(kSection, QStringLiteral("Bas")).trimmed();
  settings.bindDn = ReadIniString(kSection, QStringLiteral("Användare")).trimmed();
  // A password that cannot be deciphered must not stop the loading: there are further keys to
  // read, and the ini file has to be closed.
  try {
    ReadIniStringDecoded(kSection, QStringLiteral("Lösenord"), QString(), settings.password);
  } catch (const AppError &) {
    settings.password.clear();
  }
  settings.caFile = ReadIniString(kSection, QStringLiteral("CAFil")).trimmed();
  const QString attribute = ReadIniString(kSection, QStringLiteral("Inloggningsattribut")).trimmed();
  CloseIniFile();
  settings.timeoutSeconds = static_cast<int>(NetworkLimits(NetKind::Directory).stallSec);
  // The settings are built in a local and put in place whole; a look-up already running on a
  // worker keeps the copy it was given.
  DirectoryConfig() = settings;
  // Only a plain attribute name goes into a filter.
  LoginAttribute() = platform::IsLdapAttributeName(attribute) ? attribute : QString();
  if (!attribute.isEmpty() && LoginAttribute().isEmpty())
    WriteLogFile(QStringLiteral("Katalogen: Inloggningsattribut \"") + attribute +
                     QStringLiteral("\" är inget attributnamn och används inte."),
                 true, QStringLiteral("log.txt"));
}

QString GetADUserInfo(const QString &account, const QString &attributes, const QString &separator) {
  return UserInfo(CurrentDirectory(), account, attributes, separator);
}

QString GetWorkstationDomain() { return platform::DirectoryHost(DirectoryConfig().server); }
QString GetAnyDCName() { return GetWorkstationDomain(); }
QString GetLogonServer() { return GetWorkstationDomain(); }

QString SystemAccountFullName(const QString &account) {
  if (account.isEmpty()) return QString();
  const QByteArray name = account.toLocal8Bit();
  const passwd *entry = getpwnam(name.constData());
  if (!entry || !entry->pw_gecos) return QString();
  // The name is the first comma-separated part: "First Last,Room 12" gives "First Last".
  return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString GetUserFullName(const QString &server, const QString &account) {
  Q_UNUSED(server);  // the directory of the ini file answers for every server
  if (DirectoryConfig().server.isEmpty()) return SystemAccountFullName(account);
  return DirectoryFullName(CurrentDirectory(), account);
}

QString GetUserFullNameDC(const QString &account, const QString &domainController) {
  return GetUserFullName(domainController.isEmpty() ? GetAnyDCName() : domainController, account);
}

QString GetDomainUserNames(const QString &domainController) {
  Q_UNUSED(domainController);
  QStringList names;
  const int most = NetworkLimits(NetKind::Directory).maxEntries;
  if (!DirectoryConfig().server.isEmpty()) {
    const Directory directory = CurrentDirectory();
    const QStringList attributes =
        directory.loginAttribute.isEmpty() ? kListAttributes : QStringList{directory.loginAttribute};
    QString filter;
    // Asks for entries where the attribute has a value at all: with the two default ones
    // "(|(sAMAccountName=*)(uid=*))", with the ini's attribute just "(attribute=*)".
    for (const QString &attribute : attributes) filter += QStringLiteral("(%1=*)").arg(attribute);
    if (attributes.size() > 1) filter = QStringLiteral("(|") + filter + QLatin1Char(')');
    for (const platform::DirectoryEntry &entry : Search(directory, filter, attributes, most)) {
      // The first attribute with a value names the entry, so one holding both sAMAccountName and
      // uid is listed once.
      for (const QString &attribute : attributes) {
        const QString name = entry.value(attribute.toLower()).value(0);
        if (name.isEmpty()) continue;
        names.append(name);
        break;
      }
    }
  } else {
    setpwent();
    // getpwent may reuse its record at the next call, so the name is copied at once. User ids
    // below 1000 belong to system accounts by custom; 65534, usually "nobody", lies above that
    // bound and needs its own test. Past the limit the loop runs on without adding.
    while (const passwd *entry = getpwent())
      if (entry->pw_uid >= 1000 && entry->pw_uid != 65534 && names.size() < most)
        names.append(QString::fromLocal8Bit(entry->pw_name));
    endpwent();
  }
  return names.join(QLatin1Char('\t'));
}

void CompleteUserFromDirectory(const QString &systemAccount, const QString &login, QString &fullName,
                               QString &mail, QString &phone) {
  Complete(CurrentDirectory(), systemAccount, login, fullName, mail, phone);
}

// Copies the current user's values, looks up with the copies, and compares the record with them
// before writing, so what was changed during the look-up wins over what the directory said.
void CompleteCurrentUserLater(QObject *context, const QString &systemAccount, const std::function<void()> &done) {
  const CurrentUserRecord &user = CurrentUser();
  const QString login = user.login, fullName = user.fullName, mail = user.email, phone = user.phone;
  const Directory directory = CurrentDirectory();
  // Applied on the main thread, and only to what nobody changed meanwhile.
  const auto apply = [login, fullName, mail, phone, done](const QString &newName, const QString &newMail,
                                                          const QString &newPhone) {
    CurrentUserRecord &current = CurrentUser();
    // Someone else may have logged in while the directory was asked; the answer then belongs to
    // another person and is dropped, without calling done.
    if (current.login != login) return;
    // Compared field by field, so an e-mail edited meanwhile stays while the telephone found is
    // still taken over.
    if (current.fullName == fullName) current.fullName = newName;
    if (current.email == mail) current.email = newMail;
    if (current.phone == phone) current.phone = newPhone;
    if (done) done();
  };
  // Without an application object there is no event loop to hand the result to, so the look-up
  // runs in the caller and the result is applied before the return.
  if (!QCoreApplication::instance()) {
    QString newName = fullName, newMail = mail, newPhone = phone;
    Complete(directory, systemAccount, login, newName, newMail, newPhone);
    apply(newName, newMail, newPhone);
    return;
  }
  // Becomes null when the context is destroyed, so the queued step can tell whether its owner is
  // still there.
  QPointer<QObject> target(context);
  QThreadPool::globalInstance()->start([directory, systemAccount, login, fullName, mail, phone, apply, target] {
    QString newName = fullName, newMail = mail, newPhone = phone;
    Complete(directory, systemAccount, login, newName, newMail, newPhone);
    // With nothing new found, nothing is queued and done is not called.
    if (newName == fullName && newMail == mail && newPhone == phone) return;
    // The application object lives in the main thread, so a queued call on it runs there. The
    // context is tested inside that call, not on the worker, where it could vanish between test
    // and use.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [apply, target, newName, newMail, newPhone] {
          if (target) apply(newName, newMail, newPhone);
        },
        Qt::QueuedConnection);
  });
}

TdlgGetUser::TdlgGetUser(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dlgGetUser"));
  setWindowTitle(QStringLiteral("Välj användare"));
  resize(260, 340);
  lbUsers = new QListWidget(this);
  lbUsers->setObjectName(QStringLiteral("lbUsers"));
  btOK = new QPushButton(QStringLiteral("OK"), this);
  btOK->setObjectName(QStringLiteral("btOK"));
  btOK->setDefault(true);
  btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(lbUsers, 1);
  layout->addLayout(buttons);
  connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lbUsers, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  connect(lbUsers, &QListWidget::itemDoubleClicked, this, [this] {
    if (btOK->isEnabled()) accept();
  });
  UpdateButtons();
}

void TdlgGetUser::UpdateButtons() { btOK->setEnabled(!lbUsers->selectedItems().isEmpty()); }

bool SelectWindowsUser(QString &login, const QString &domainController) {
  TdlgGetUser dialog;
  for (const QString &name : GetDomainUserNames(domainController).split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    dialog.lbUsers->addItem(name);
    // The row is added first, as setCurrentRow needs it to exist. If several names match, the last
    // one stays selected.
    if (SameTextStr(name, login)) dialog.lbUsers->setCurrentRow(dialog.lbUsers->count() - 1);
  }
  dialog.UpdateButtons();
  // Cancelled or without a selection, login and the kept full name stay as they were.
  if (HookModalDialog(&dialog) != QDialog::Accepted || dialog.lbUsers->selectedItems().isEmpty()) return false;
  login = dialog.lbUsers->selectedItems().first()->text();
  ChosenFullName() = GetUserFullNameDC(login, QString());
  return true;
}

QString SelectedWindowsUserFullName() { return ChosenFullName(); }
