#include "common/text/system_names.h"

#include "common/text/paths.h"
#include "platform/process_end.h"
#include "platform/system_user.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

namespace {

// "morvik-<process id>-XXXXXX" in the system's temporary folder.
const QString kTempPrefix = QStringLiteral("morvik-");

}  // namespace

QString GetTempFolder() {
  static QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + kTempPrefix +
                              QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX"));
  return folder.isValid() ? IncludeTrailingBackslashIfAny(folder.path()) : QString();
}

int RemoveTempFoldersOfEndedRuns() {
  int removed = 0;
  const QFileInfoList folders =
      QDir(QDir::tempPath()).entryInfoList({kTempPrefix + QStringLiteral("*-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QFileInfo &folder : folders) {
    bool numeric = false;
    const qint64 pid = folder.fileName().section(QLatin1Char('-'), 1, 1).toLongLong(&numeric);
    if (!numeric || pid <= 0 || folder.isSymLink() || folder.ownerId() != platform::EffectiveUserId()) continue;
    if (pid == QCoreApplication::applicationPid() || !platform::ProcessEnded(pid)) continue;
    if (QDir(folder.filePath()).removeRecursively()) ++removed;
  }
  return removed;
}

QString GetLongPathNameStr(const QString &path) { return path; }

bool CheckWindowsLogon(const QString &, const QString &) { return false; }

bool TryLogonUser(const QString &, const QString &, const QString &) { return false; }
