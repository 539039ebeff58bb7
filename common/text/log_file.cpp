#include "common/text/log_file.h"
#include "common/text/log_session.h"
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
#include <QHash>
#include <QSaveFile>
#include <memory>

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

// ExistingOnly: a log that is not there is not made; Unbuffered: one write
// per line.
bool OpenLog(QFile &file) {
  return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly | QIODevice::Unbuffered);
}

// The files of the running session by name (and whether the module's
// folder was asked for); a null entry for a log that is not there.
struct SessionFiles {
  int depth = 0;
  QHash<QString, std::shared_ptr<QFile>> files;
};
SessionFiles &Session() {
  static SessionFiles session;
  return session;
}

// The session's open file for fileName, looked up at its first line; null
// when that log is not there.
QFile *SessionLog(bool moduleFolder, const QString &fileName) {
  SessionFiles &session = Session();
  const QString key = (moduleFolder ? QStringLiteral("module|") : QStringLiteral("program|")) + fileName;
  auto found = session.files.find(key);
  if (found == session.files.end()) {
    auto file = std::make_shared<QFile>(ChooseLogFile(LogFolder(moduleFolder), fileName));
    found = session.files.insert(key, OpenLog(*file) ? file : nullptr);
  }
  return found->get();
}

}  // namespace

LogSession::LogSession() { ++Session().depth; }

LogSession::~LogSession() {
  if (--Session().depth == 0) Session().files.clear();
}

void WriteLogFile(const QString &text, bool moduleFolder, const QString &fileName) {
  if (Session().depth > 0) {
    if (QFile *file = SessionLog(moduleFolder, fileName)) file->write(platform::EncodeCp1252(Stamped(text)) + "\r\n");
    return;
  }
  QFile file(ChooseLogFile(LogFolder(moduleFolder), fileName));
  if (OpenLog(file)) file.write(platform::EncodeCp1252(Stamped(text)) + "\r\n");
}

void WriteLogFileFmt(const QString &format, const QVariantList &args, bool moduleFolder,
                     const QString &fileName) {
  // Inside a session a log that is not there costs a look-up, no formatting.
  if (Session().depth > 0 && !SessionLog(moduleFolder, fileName)) return;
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
