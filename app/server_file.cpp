/*
 * Finds the enciphered server settings file for a municipality code and turns its name=value lines
 * into a ServerSettings. ReadServerFile drives the work: FindServerFile gives the path, the
 * deciphered text is split once, and LineValue and Allowed search those lines for each name. The
 * start-up passes in the shared record of CurrentServerSettings.
 */
#include "app/server_file.h"

#include <QDir>
#include <QFileInfo>

#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"

namespace {

// Value of the first line Name=..., names compared ignoring case; lines
// without "=" are no entries. Found tells whether a line named it.
QString LineValue(const QStringList &lines, const QString &name, bool *found = nullptr) {
  for (const QString &line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
    if (found) *found = true;
    // The split is at the first "=" and only the name is trimmed: "Ftp = a=b" gives " a=b".
    return line.mid(eq + 1);
  }
  if (found) *found = false;
  return QString();
}

// Only an exact "0" forbids; a missing or empty line allows.
bool Allowed(const QStringList &lines, const QString &name) { return LineValue(lines, name) != QLatin1String("0"); }

}  // namespace

ServerSettings &CurrentServerSettings() {
  static ServerSettings settings;
  return settings;
}

QStringList ServerFileCandidates(const QString &code) {
  // For code 0180: "Server 0180.enc", "Server_0180.enc", "0180 Server.enc", "0180_Server.enc"; the
  // last name holds no code, so it serves any municipality.
  return {QStringLiteral("Server ") + code + QStringLiteral(".enc"),
          QStringLiteral("Server_") + code + QStringLiteral(".enc"),
          code + QStringLiteral(" Server.enc"), code + QStringLiteral("_Server.enc"),
          QStringLiteral("Server_qz.enc")};
}

QString FindServerFile(const QString &folder, const QString &code) {
  for (const QString &name : ServerFileCandidates(code)) {
    const QString path = ResolvePathNoCase(IncludeTrailingBackslashIfAny(folder) + name);
    if (QFileInfo(path).isFile()) return path;
  }
  return QString();
}

ServerFileResult ReadServerFile(const QString &code, ServerSettings &settings) {
  // Reset before the search, so the NoFile return leaves the defaults and nothing from an earlier
  // read.
  settings = ServerSettings();
  const QString path = FindServerFile(GetProgramFolder(), code);
  if (path.isEmpty()) return ServerFileResult::NoFile;
  QStringList lines;
  try {
    const QString text = LoadEncryptedTextFile(KeyText(QStringLiteral("ServerFile.Key")),
                                               KeyText(QStringLiteral("ServerFile.IV")), path);
    // A "\r" left at a line's end would make "CanFtp=0" compare unequal to "0".
    lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
  } catch (const AppError &) {
    // With no lines, a failed read takes the Damaged path below.
    lines.clear();
  }
  settings.canHttp = true;
  if (LineValue(lines, QStringLiteral("Version")).isEmpty()) {
    settings.http.clear();
    return ServerFileResult::Damaged;
  }
  settings.ftpServer = LineValue(lines, QStringLiteral("Ftp"));
  settings.ftpUser = LineValue(lines, QStringLiteral("FtpUserID"));
  settings.ftpPassword = LineValue(lines, QStringLiteral("FtpPassword"));
  settings.email = LineValue(lines, QStringLiteral("EMail"));
  settings.http = LineValue(lines, QStringLiteral("Http"));
  // FTP and e-mail need a destination besides the flag; HTTP goes by its flag alone.
  settings.canFtp = Allowed(lines, QStringLiteral("CanFtp")) && !settings.ftpServer.isEmpty();
  settings.canEmail = Allowed(lines, QStringLiteral("CanEmail")) && !settings.email.isEmpty();
  settings.canHttp = Allowed(lines, QStringLiteral("CanHttp"));
  return ServerFileResult::Read;
}
