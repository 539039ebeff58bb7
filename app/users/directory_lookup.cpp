#include "app/users/directory_lookup.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <pwd.h>

#include "common/config/program_ini.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

namespace {

const QString kSection = QStringLiteral("Katalog");
constexpr int kMaxAccounts = 255;

QString &ChosenFullName() {
  static QString name;
  return name;
}

// The first directory entry of the account; empty without one.
platform::DirectoryEntry FindAccount(const QString &account, const QStringList &attributes) {
  if (account.isEmpty() || DirectoryConfig().server.isEmpty()) return {};
  const QString name = platform::EscapeLdapFilterValue(account);
  const QString filter =
      QStringLiteral("(&(CN=*)(|(sAMAccountName=%1)(userPrincipalName=%1)))").arg(name);
  const QList<platform::DirectoryEntry> found = platform::DirectorySearch(DirectoryConfig(), filter, attributes, 1);
  return found.isEmpty() ? platform::DirectoryEntry() : found.first();
}

}  // namespace

platform::DirectorySettings &DirectoryConfig() {
  static platform::DirectorySettings settings;
  return settings;
}

void LoadDirectorySettings() {
  platform::DirectorySettings settings;
  OpenProgramIni();
  settings.server = ReadIniString(kSection, QStringLiteral("Server")).trimmed();
  settings.base = ReadIniString(kSection, QStringLiteral("Bas")).trimmed();
  settings.bindDn = ReadIniString(kSection, QStringLiteral("Användare")).trimmed();
  try {
    ReadIniStringDecoded(kSection, QStringLiteral("Lösenord"), QString(), settings.password);
  } catch (const AppError &) {
    settings.password.clear();
  }
  settings.caFile = ReadIniString(kSection, QStringLiteral("CAFil")).trimmed();
  CloseIniFile();
  DirectoryConfig() = settings;
}

QString GetADUserInfo(const QString &account, const QString &attributes, const QString &separator) {
  QString result;
  if (account.isEmpty()) return result;
  QString list = attributes.isEmpty() ? kDefaultDirectoryAttributes : attributes;
  list.replace(QLatin1Char(';'), QLatin1Char('\t'));
  QStringList names;
  for (const QString &name : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (!name.trimmed().isEmpty()) names.append(name.trimmed());
  const platform::DirectoryEntry entry = FindAccount(account, names);
  if (entry.isEmpty()) return result;
  for (const QString &name : names) {
    const QString value = entry.value(name.toLower()).join(separator);
    if (!value.isEmpty()) result = SetTagValue(name, value, result);
  }
  return result;
}

QString GetWorkstationDomain() { return platform::DirectoryHost(DirectoryConfig().server); }
QString GetAnyDCName() { return GetWorkstationDomain(); }
QString GetLogonServer() { return GetWorkstationDomain(); }

QString SystemAccountFullName(const QString &account) {
  if (account.isEmpty()) return QString();
  const QByteArray name = account.toLocal8Bit();
  const passwd *entry = getpwnam(name.constData());
  if (!entry || !entry->pw_gecos) return QString();
  return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

QString GetUserFullName(const QString &server, const QString &account) {
  Q_UNUSED(server);  // the directory of the ini file answers for every server
  if (DirectoryConfig().server.isEmpty()) return SystemAccountFullName(account);
  return FindAccount(account, {QStringLiteral("displayName")}).value(QStringLiteral("displayname")).value(0);
}

QString GetUserFullNameDC(const QString &account, const QString &domainController) {
  return GetUserFullName(domainController.isEmpty() ? GetAnyDCName() : domainController, account);
}

QString GetDomainUserNames(const QString &domainController) {
  Q_UNUSED(domainController);
  QStringList names;
  if (!DirectoryConfig().server.isEmpty()) {
    const QList<platform::DirectoryEntry> accounts = platform::DirectorySearch(
        DirectoryConfig(), QStringLiteral("(sAMAccountName=*)"), {QStringLiteral("sAMAccountName")}, kMaxAccounts);
    for (const platform::DirectoryEntry &entry : accounts) {
      const QString name = entry.value(QStringLiteral("samaccountname")).value(0);
      if (!name.isEmpty()) names.append(name);
    }
  } else {
    setpwent();
    while (const passwd *entry = getpwent())
      if (entry->pw_uid >= 1000 && entry->pw_uid != 65534 && names.size() < kMaxAccounts)
        names.append(QString::fromLocal8Bit(entry->pw_name));
    endpwent();
  }
  return names.join(QLatin1Char('\t'));
}

void CompleteUserFromDirectory(const QString &systemAccount, const QString &login, QString &fullName,
                               QString &mail, QString &phone) {
  if (systemAccount.isEmpty() || !SameTextStr(systemAccount, login)) return;
  if (fullName == login) fullName = GetUserFullName(GetLogonServer(), login);
  if (!mail.isEmpty() && !phone.isEmpty()) return;
  const QString info = GetADUserInfo(systemAccount, QString(), QStringLiteral(";"));
  if (mail.isEmpty()) mail = GetTagValue(QStringLiteral("mail"), info);
  if (phone.isEmpty()) phone = GetTagValue(QStringLiteral("telephoneNumber"), info);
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
    if (SameTextStr(name, login)) dialog.lbUsers->setCurrentRow(dialog.lbUsers->count() - 1);
  }
  dialog.UpdateButtons();
  if (HookModalDialog(&dialog) != QDialog::Accepted || dialog.lbUsers->selectedItems().isEmpty()) return false;
  login = dialog.lbUsers->selectedItems().first()->text();
  ChosenFullName() = GetUserFullNameDC(login, QString());
  return true;
}

QString SelectedWindowsUserFullName() { return ChosenFullName(); }
