#include "common/text/system_names.h"

#include "common/text/paths.h"
#include "platform/system_user.h"

#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

QString GetComputerNameStr() {
  const QString host = QSysInfo::machineHostName();
  return host.section(QLatin1Char('.'), 0, 0).left(50);
}

QString GetUserNameStr() { return platform::EffectiveUserName().left(50); }

QString GetUserDomainName() { return qEnvironmentVariable("USERDOMAIN").left(30); }

QString GetWindowsFolder() {
  return IncludeTrailingBackslashIfAny(
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString GetSystemFolder() { return GetWindowsFolder(); }

QString GetSysFolder() { return GetWindowsFolder(); }

QString GetTempFolder() {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/morvik-XXXXXX"));
  return folder.isValid() ? IncludeTrailingBackslashIfAny(folder.path()) : QString();
}

QString GetLongPathNameStr(const QString &path) { return path; }

bool CheckWindowsLogon(const QString &, const QString &) { return false; }

bool TryLogonUser(const QString &, const QString &, const QString &) { return false; }
