#include "common/text/log_file.h"
#include "common/files/save_file.h"

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/text_helpers.h"
#include "platform/codecs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QStringList &RunLog() {
  static QStringList lines;
  return lines;
}

QString LogFolder(bool moduleFolder) { return moduleFolder ? GetModuleFolder() : GetProgramFolder(); }

// The file a line for FileName goes to, whether or not it exists.
QString ChooseLogFile(const QString &folder, const QString &fileName) {
  if (SameTextStr(fileName, QStringLiteral("log.txt")) ||
      SameTextStr(fileName, QStringLiteral("printlog.txt"))) {
    const QString base = GetProgramName();
    for (const QString &name : {base + QLatin1Char('.') + fileName, base + fileName}) {
      const QString path = ResolvePathNoCase(folder + name);
      if (QFileInfo::exists(path)) return path;
    }
  }
  return ResolvePathNoCase(folder + fileName);
}

QString Stamped(const QString &text) { return DateTimeToIsoSecond(Now()) + QLatin1Char(' ') + text; }

// Adds the line to the run's list and saves the list over Path.
void AddAndSave(const QString &text, bool stamp, const QString &path) {
  QStringList &lines = RunLog();
  lines << (stamp ? Stamped(text) : text);
  QByteArray bytes;
  for (const QString &line : lines) bytes += platform::EncodeCp1252(line) + "\r\n";
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !CommitSaveFile(file))
    throw FileError(QStringLiteral("Kunde inte spara loggfilen \"%1\".").arg(path));
}

}  // namespace

void WriteLogFile(const QString &text, bool moduleFolder, const QString &fileName) {
  const QString path = ChooseLogFile(LogFolder(moduleFolder), fileName);
  QFile file(path);
  // ExistingOnly: a log that is not there is not made; Unbuffered: one write.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly |
                 QIODevice::Unbuffered))
    return;
  file.write(platform::EncodeCp1252(Stamped(text)) + "\r\n");
}

void WriteLogFileFmt(const QString &format, const QVariantList &args, bool moduleFolder,
                     const QString &fileName) {
  QString message = format;
  if (!args.isEmpty()) {
    try {
      message = FormatText(format, args);
    } catch (const ConversionError &) {
      message = format;
    }
  }
  WriteLogFile(message, moduleFolder, fileName);
}

void AppendLog(const QString &text, bool stamp) {
  AddAndSave(text, stamp, ResolvePathNoCase(GetProgramFolder() + QStringLiteral("log.txt")));
}

void AppendLogIfPresent(const QString &text, bool stamp, bool moduleFolder,
                        const QString &fileName) {
  const QString path = ResolvePathNoCase(LogFolder(moduleFolder) + fileName);
  if (!QFileInfo::exists(path)) return;
  AddAndSave(text, stamp, path);
}

const QStringList &SessionLogList() { return RunLog(); }
