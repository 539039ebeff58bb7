#include "common/text/system_names.h"

#include "common/text/paths.h"
#include "platform/folder_removal.h"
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

namespace {

// The highest process id the system can give.
constexpr qint64 kHighestPid = 1 << 22;

// The process id in a folder name exactly as GetTempFolder makes it:
// "morvik-", the id in decimal (no sign, no leading zero), "-" and the six
// letters or digits QTemporaryDir puts for "XXXXXX"; 0 for any other name.
qint64 RunOfTempFolder(const QString &name) {
  if (!name.startsWith(kTempPrefix, Qt::CaseSensitive)) return 0;
  const qsizetype dash = name.indexOf(QLatin1Char('-'), kTempPrefix.size());
  const QStringView digits = QStringView(name).mid(kTempPrefix.size(), dash - kTempPrefix.size());
  const QStringView suffix = QStringView(name).mid(dash + 1);
  if (dash < 0 || digits.isEmpty() || digits.size() > 7 || digits.front() == u'0' || suffix.size() != 6) return 0;
  for (const QChar c : digits)
    if (c < u'0' || c > u'9') return 0;
  for (const QChar c : suffix)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return 0;
  const qint64 pid = digits.toLongLong();
  return pid <= kHighestPid ? pid : 0;
}

}  // namespace

int RemoveTempFoldersOfEndedRuns() {
  int removed = 0;
  const QString temp = QDir::tempPath();
  const QStringList names =
      QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString &name : names) {
    const qint64 pid = RunOfTempFolder(name);
    if (pid <= 0 || pid == QCoreApplication::applicationPid() || !platform::ProcessEnded(pid)) continue;
    // Only a folder of this user's own, never through a link, never into a
    // file system mounted inside it.
    if (platform::RemoveFolderTreeOnItsMount(temp, name, platform::EffectiveUserId())) ++removed;
  }
  return removed;
}

QString GetLongPathNameStr(const QString &path) { return path; }

bool CheckWindowsLogon(const QString &, const QString &) { return false; }

bool TryLogonUser(const QString &, const QString &, const QString &) { return false; }
