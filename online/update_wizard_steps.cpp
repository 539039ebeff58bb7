/*
 * Takes an update from search to installation: it lists what the server has, downloads the checked
 * rows, replaces the program from its pack and moves the other files into place. The
 * UpdateWizardState carries everything between the steps: SearchUpdates fills the rows,
 * DownloadUpdates turns the checked ones into local paths, and FinishUpdate installs from those
 * paths, so they run in that order. The program is replaced already at the end of DownloadUpdates,
 * while the other files wait in a download folder until FinishUpdate. RemoveUpdateDownloads
 * deletes that folder and so belongs after it.
 */
#include "online/update_wizard_steps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "common/config/issuer_configuration.h"
#include "common/files/file_utils.h"
#include "common/files/safe_child_path.h"
#include "common/messages/message_boxes.h"
#include "common/net/net_errors.h"
#include "common/text/format_text.h"
#include "common/text/log_file.h"
#include "common/text/program_folder.h"
#include "common/text/system_names.h"
#include "common/text/tagged_records.h"
#include "online/online_transport.h"
#include "online/update_files.h"
#include "online/update_http.h"
#include "online/update_pack.h"
#include "online/update_session.h"

namespace {

// DownloadUpdates fills this folder under the temporary folder and RemoveUpdateDownloads deletes
// it with all its contents, so nothing that must last may be put there.
const QString kDownloadFolder = QStringLiteral("Dravonic update");

QString Options(const UpdateWizardState &state) { return SessionHttpOptions(state.session); }

// Options for an address whose query values are encoded already.
QString EncodedOptions(const UpdateWizardState &state) {
  return SetTagValue(QStringLiteral("UrlEncoded"), QStringLiteral("1"), Options(state));
}

// A program in the root folder has a path that ends with a slash already, so one is added only
// when it is missing.
QString ProgramFolderOf(const UpdateWizardState &state) {
  const QString folder = QFileInfo(state.session.ProgramFile).absolutePath();
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

// "\r\n" stands first in the pattern so that the pair counts as one break. Empty lines are
// dropped, so a trailing break gives no extra entry.
QStringList Lines(const QString &text) {
  return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
}

// Follows the same rule as LineValue in update_session.cpp, which is local to that file; a change
// to the name=value format has to be made in both.
QString InfoValue(const QStringList &lines, const QString &name) {
  for (const QString &line : lines) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
      return line.mid(equals + 1).trimmed();
  }
  return QString();
}

// The announced length of a HEAD's header, -1 when it has none.
qint64 AnnouncedBytes(const QString &header) {
  QString length;
  ParseContentLength(header, length);
  // An absent length leaves the text empty, the conversion fails and -1 results. A length of 0 is
  // a real answer and is kept apart from that.
  bool ok = false;
  const qint64 bytes = length.trimmed().toLongLong(&ok);
  return ok && bytes >= 0 ? bytes : -1;
}

// The help, manual and settings rows show a size of 0 when none is announced; the program row
// leaves the column blank.
QString SizeText(const QString &header, bool zeroWhenNone) {
  const qint64 bytes = AnnouncedBytes(header);
  if (bytes >= 0) return FormatSizeKB(bytes);
  return zeroWhenNone ? FormatSizeKB(0) : QString();
}

// The options of a row's download: its announced size is the most it may be.
QString DownloadOptions(const UpdateWizardState &state, const UpdateRow &row) {
  const QString options = SessionHttpOptions(state.session);
  // With -1 (no length announced) or 0 no limit is passed on, because neither is a usable upper
  // bound.
  return row.bytes > 0 ? SetTagInt(QStringLiteral("ExpectedSize"), options, row.bytes) : options;
}

// Gives only the text shown in the row; where a file is installed is decided by
// GetCustomerFileTarget. The extension is lower-cased first, so "LOGO.JPG" is a picture too.
QString TypeOf(const QString &name) {
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension == QLatin1String("clt")) return QStringLiteral("Klientfil");
  if (extension == QLatin1String("vxb")) return QStringLiteral("Layout");
  if (extension == QLatin1String("vxc")) return QStringLiteral("Baksida");
  if (extension == QLatin1String("vxm")) return QStringLiteral("Kortmall");
  if (extension == QLatin1String("jpg")) return QStringLiteral("Bildfil");
  return QStringLiteral("Okänd");
}

void LogInvalidName(UpdateWizardState &state, const QString &name) {
  state.log.append(FormatText(QStringLiteral("Ogiltigt filnamn från servern: %s"), {name}));
}

// The additional file row of Name when the server has it.
void AddServerFileRow(UpdateWizardState &state, UpdateRow::Kind kind, const QString &name, const QString &type) {
  QString header;
  // A failed request gives neither a row nor a message: these files are extras that a server need
  // not have.
  if (!HttpHeadSync(state.session.FUpdateUrl + name, header, Options(state))) return;
  // The name becomes part of a local path below and again at download, so it is tested before
  // either.
  if (!IsSafeChildName(name)) {
    LogInvalidName(state, name);
    return;
  }
  UpdateRow row;
  row.kind = kind;
  row.caption = name;
  row.serverName = name;
  row.size = SizeText(header, true);
  row.bytes = AnnouncedBytes(header);
  row.type = type;
  ParseLastModified(header, row.date);
  // DownloadUpdates sorts the finished files by this address: anything but FKundUrl goes to the
  // list that InstallProgramFiles works through.
  row.directory = state.session.FUpdateUrl;
  // Compared with the copy in the program folder, since that is where InstallProgramFiles puts the
  // file.
  row.checked = ServerFileIsNewer(GetProgramFolder() + name, header);
  state.rows.append(row);
}

void DeleteOnServer(UpdateWizardState &state, const QString &name) {
  QString reply;
  // Customer file names can contain blanks, as in number, blank, name, so the name is encoded for
  // the query. A failure only adds a line to the log, and the installation goes on.
  if (!HttpGetSync(state.session.FKundUrlAsp + QStringLiteral("?proc=delete&fil=") + EncodeQueryValue(name), reply,
                   EncodedOptions(state)))
    state.log.append(FormatText(QStringLiteral("%s kunde inte tas bort från servern: %s"), {name, HttpSyncLastError()}));
}

// The names handed to JudgeUpdateFile as protected. The program file is among them: it is replaced
// from its pack by ReplaceProgramFromPack, not as a single file.
QStringList ProtectedNames(const UpdateWizardState &state) {
  return {QFileInfo(state.session.ProgramFile).fileName(),
          QStringLiteral("Keys.ini"),
          QFileInfo(GetProgramIniFileName()).fileName(),
          QStringLiteral("User.enc"),
          QStringLiteral("UserRights.enc"),
          QStringLiteral("Db")};
}

UpdateFileVerdict Judge(const UpdateWizardState &state, const QString &path) {
  QFile file(path);
  // Stays empty when the file cannot be opened; the verdict then rests on the name alone.
  QByteArray head;
  if (file.open(QIODevice::ReadOnly)) head = file.read(16);
  return JudgeUpdateFile(QFileInfo(path).fileName(), head, ProtectedNames(state));
}

void ShowInstallError(const QString &format, const QString &name) {
  MsgBoxEx(FormatText(format, {name}), QString(), MB_OK | MB_ICONERROR, 0);
}

// Moves Source to Target (an existing target removed first); a move across
// file systems copies beside the target and renames.
bool MoveInto(const QString &source, const QString &target, const QString &name) {
  // QFile::rename does not overwrite, so an existing target has to go first.
  if (QFileInfo::exists(target) && !QFile::remove(target)) {
    ShowInstallError(QStringLiteral("Kunde inte ersätta filen %s"), name);
    return false;
  }
  if (QFile::rename(source, target)) return true;
  const QString beside = target + QStringLiteral(".part");
  // QFile::copy does not overwrite either, so a ".part" left by an interrupted move would make the
  // copy fail.
  QFile::remove(beside);
  // The copy is made under another name and renamed within the same folder, so a half-written file
  // never stands under the target's name. The source is removed only when both steps have worked.
  if (QFile::copy(source, beside) && QFile::rename(beside, target)) {
    QFile::remove(source);
    return true;
  }
  QFile::remove(beside);
  ShowInstallError(QStringLiteral("Kunde inte flytta filen %s"), name);
  return false;
}

void LogError(const QString &text) { WriteLogFile(text, true, QStringLiteral("log.txt")); }

// Whether the downloaded file may go into the program folder; Runnable
// tells that it is a signed program to be run. A file kept out is said in a
// box and in the log.
bool MayInstall(UpdateWizardState &state, const QString &path, bool &runnable) {
  const QString name = QFileInfo(path).fileName();
  // Cleared first, so a data file and every refusal report a file that is not to be run.
  runnable = false;
  // Data is installed without a signature, a refused name is kept out whatever its signature, and
  // only NeedsSignature goes on to the check below.
  switch (Judge(state, path)) {
    case UpdateFileVerdict::Data:
      return true;
    case UpdateFileVerdict::Refused: {
      const QString text = FormatText(QStringLiteral("Filen %s får inte ersättas av en uppdatering."), {name});
      state.log.append(text);
      MsgBoxEx(text, QString(), MB_OK | MB_ICONERROR, 0);
      return false;
    }
    case UpdateFileVerdict::NeedsSignature:
      break;
  }
  QString why;
  // The signature is looked for beside the file, where DownloadUpdates stored it under the same
  // UpdateFileSignaturePath.
  if (VerifyPackSignature(path, UpdateFileSignaturePath(path), why)) {
    // A signed program (a script, a name without extension) is run, so it
    // gets the run bit; a library is only loaded.
    QFile file(path);
    const bool script = file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
    runnable = script || QFileInfo(name).suffix().isEmpty();
    return true;
  }
  // The technical reason goes to the log file; the box only tells a signature that was not
  // accepted from one that is not there.
  LogError(QStringLiteral("Uppdateringen: ") + name + QStringLiteral(": ") + why);
  const QString text =
      QFileInfo::exists(UpdateFileSignaturePath(path))
          ? FormatText(QStringLiteral("Filen %s installeras inte: programmet skulle kunna köra den, och dess "
                                      "signatur godtas inte."),
                       {name})
          : FormatText(QStringLiteral("Filen %s installeras inte: programmet skulle kunna köra den, och den är "
                                      "inte signerad."),
                       {name});
  state.log.append(text);
  MsgBoxEx(text, QString(), MB_OK | MB_ICONERROR, 0);
  return false;
}

// A data file gets no run bit; a signed program or library keeps what it
// needs: the run bit wherever it may be read.
void SetRunBit(const QString &path, bool runnable) {
  const QFileDevice::Permissions run = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther |
                                       QFileDevice::ExeUser;
  // All run bits are taken away before any is given back, so rights that came with the download do
  // not survive: a data file with 0755 ends as 0644.
  QFileDevice::Permissions permissions = QFile::permissions(path) & ~run;
  if (runnable) {
    permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    // Group and others get the run bit only where they may read: 0640 becomes 0750, and 0644
    // becomes 0755.
    if (permissions & QFileDevice::ReadGroup) permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther) permissions |= QFileDevice::ExeOther;
  }
  QFile::setPermissions(path, permissions);
}

}  // namespace

// One flag for the whole process. FinishUpdate reads it to choose between returning true and
// telling the user to restart the program.
bool &MenuStartFlag() {
  static bool flag = false;
  return flag;
}

QString PackagedProgramMessage() {
  return QStringLiteral(
      "Det finns en nyare programversion, men programmet är installerat av systemets pakethanterare och "
      "uppdateras där.");
}

// Tries the folder by creating and removing a file instead of reading permission bits, since
// replacing the program needs just these two operations there.
bool CanReplaceProgramFile(const QString &programFile) {
  const QFileInfo program(programFile);
  if (!program.isFile()) return false;
  const QString probe = program.absolutePath() + QStringLiteral("/.morvik-update-probe");
  QFile file(probe);
  // NewOnly makes the open fail when the name is taken, so an existing file is neither emptied nor
  // deleted; the answer is then false.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  file.close();
  // A folder where files can be made but not removed counts as one where the program cannot be
  // replaced.
  return QFile::remove(probe);
}

// An empty result means that the extension has no folder of its own. ReadCustomerFiles then checks
// the row without comparing dates, and InstallCustomerFiles uses the program folder.
QString GetCustomerFileTarget(const QString &name) {
  const QString extension = QFileInfo(name).suffix().toLower();
  if (extension == QLatin1String("clt")) return GetProgramFolder() + QStringLiteral("client/");
  if (extension == QLatin1String("vxb") || extension == QLatin1String("vxc") || extension == QLatin1String("vxm"))
    return GetProgramFolder() + QStringLiteral("layout/");
  return QString();
}

// Each line of the reply is name, size and date separated by tabs. Shared tells that the number is
// a municipality's: captions then keep their prefix, and a message is not deleted from the server.
void ReadCustomerFiles(UpdateWizardState &state, const QString &number, bool shared) {
  QString list;
  if (!HttpGetSync(state.session.FKundUrlAsp + QStringLiteral("?kundnr=") + EncodeQueryValue(number), list,
                   EncodedOptions(state)))
    return;
  for (const QString &line : Lines(list)) {
    const QStringList fields = line.split(u'\t');
    // value(0) gives an empty text instead of failing when there is no such field.
    const QString name = fields.value(0);
    if (!IsSafeChildName(name)) {
      LogInvalidName(state, name);
      continue;
    }
    // A message is shown at once and never becomes a row: for number 12345678 it is the file
    // "12345678-mess.txt".
    if (name.compare(number + QStringLiteral("-mess.txt"), Qt::CaseInsensitive) == 0) {
      QString message;
      const QString base = state.session.FKundUrl.endsWith(u'/') ? state.session.FKundUrl : state.session.FKundUrl + u'/';
      if (HttpGetSync(base + name, message, Options(state)))
        MsgBoxEx(message, QStringLiteral("Kundmeddelande"), MB_OK | MB_ICONINFORMATION, 0);
      if (!shared) DeleteOnServer(state, name);
      continue;
    }
    bool sizeOk = false;
    const qint64 size = fields.value(1).trimmed().toLongLong(&sizeOk);
    // The count must be tested before fields[2] is read below. A line with too few fields or an
    // unreadable size is left out without a message.
    if (fields.size() < 3 || !sizeOk) continue;
    UpdateRow row;
    row.caption = name;
    // Only the caption loses the number and its separator: "12345678-Kort.vxb" is shown as
    // "Kort.vxb", while serverName keeps the full name for the download.
    if (!shared && (name.startsWith(number + u' ') || name.startsWith(number + u'-')))
      row.caption = name.mid(number.size() + 1);
    row.size = FormatSizeKB(size);
    row.bytes = size;
    row.type = TypeOf(name);
    row.date = fields[2];
    row.serverName = name;
    row.directory = state.session.FKundUrl;
    const QString target = GetCustomerFileTarget(name);
    // The empty target is tested first, because without a folder there is no local file to compare
    // with.
    row.checked = target.isEmpty() || ServerCustomerFileIsNewer(target + name, row.date);
    state.rows.append(row);
  }
}

// The result tells only whether the program pack was found. The customer files are read in either
// case, so the rows can be filled although it is false.
bool SearchUpdates(UpdateWizardState &state) {
  UpdateSession &session = state.session;
  // Emptied first, so a repeated search neither doubles the rows nor keeps an old failure.
  state.rows.clear();
  state.serverFailure.clear();
  QString header;
  bool found = false;
  if (session.FUrl.isEmpty()) {
    state.serverFailure = QStringLiteral("Ingen adress till uppdateringsservern är angiven");
    MsgBoxEx(state.serverFailure + u'.', QString(), MB_OK | MB_ICONERROR, 0);
  } else {
    found = HttpHeadSync(session.FUrl + session.FFil + QStringLiteral(".dpk"), header, Options(state));
    // Copied right after the request, because it is the state of the last one and later requests
    // replace it.
    const platform::NetError error = HttpSyncLastNetError();
    // A server that answered "not found" has no update; any other failure
    // is no answer at all.
    if (!found && error.failure != platform::NetFailure::ServerRefused) {
      LogNetError(QStringLiteral("Uppdateringen"), error);
      state.serverFailure = QStringLiteral("Kunde inte ansluta till uppdateringsservern");
      MsgBoxEx(state.serverFailure + QStringLiteral(".\r\n\r\n") + HttpSyncLastError(), QString(),
               MB_OK | MB_ICONERROR, 0);
    }
  }
  if (found) {
    state.FFilAndExt = session.FFil + QStringLiteral(".dpk");
    // Must come before the row is built: FtDate is both the fallback for its date and the basis of
    // its check mark.
    ParseLastModified(header, session.FtDate);
    QString info;
    // The information file is optional; without it version and date are empty and the row falls
    // back to a general type and FtDate.
    const QStringList lines =
        HttpGetSync(session.FUrl + session.FFil + QStringLiteral(".txt"), info, Options(state)) ? Lines(info)
                                                                                              : QStringList();
    const QString version = InfoValue(lines, QStringLiteral("Version"));
    const QString date = InfoValue(lines, QStringLiteral("Date"));
    UpdateRow row;
    row.kind = UpdateRow::Kind::Program;
    row.caption = QStringLiteral("Programuppdatering");
    row.size = SizeText(header, false);
    row.bytes = AnnouncedBytes(header);
    row.type = version.isEmpty() ? QStringLiteral("Uppdatering") : QStringLiteral("Ver ") + version;
    row.date = date.isEmpty() ? session.FtDate : date;
    row.serverName = state.FFilAndExt;
    row.directory = session.FUrl;
    // Decided by the time of the pack itself; the Date of the information file is only shown.
    row.checked = ServerProgramIsNewer(GetFileDateText(session.ProgramFile), session.FtDate);
    // Without a row the program cannot be chosen for download.
    if (CanReplaceProgramFile(session.ProgramFile)) {
      state.rows.append(row);
    } else if (row.checked && !state.packagedProgramNoted) {
      // Remembered in the state, so the message comes once and not with each new search; the test
      // above limits it to a server program that is newer.
      state.packagedProgramNoted = true;
      MsgBoxEx(PackagedProgramMessage(), QString(), MB_OK | MB_ICONINFORMATION, 0);
    }
    AddServerFileRow(state, UpdateRow::Kind::Help, session.FExeName + QStringLiteral(".chm"), QStringLiteral("Hjälpfil"));
    AddServerFileRow(state, UpdateRow::Kind::Manual, session.FExeName + QStringLiteral(".pdf"), QStringLiteral("Manual"));
    if (session.FExeName.compare(QLatin1String("morvik"), Qt::CaseInsensitive) == 0 ||
        session.FExeName.compare(QLatin1String("morvik3"), Qt::CaseInsensitive) == 0)
      AddServerFileRow(state, UpdateRow::Kind::ServerSettings, QStringLiteral("server_qz.enc"),
                       QStringLiteral("Inställningar för beställning"));
  }
  const IssuerConfig issuer = IssuerConfiguration();
  if (!issuer.customerNumber.isEmpty()) ReadCustomerFiles(state, issuer.customerNumber, false);
  // An eight-character customer number can also bring in its municipality's files. A
  // four-character code is used as it is, otherwise the number's first four: "12345678" gives
  // "1234".
  if (issuer.customerNumber.size() == 8 && issuer.sharedMunicipalityFiles)
    ReadCustomerFiles(state,
                      issuer.municipalityCode.size() == 4 ? issuer.municipalityCode : issuer.customerNumber.left(4),
                      true);
  return found;
}

// True as soon as one file was downloaded. A program that could not be replaced afterwards shows a
// box but does not change the result.
bool DownloadUpdates(UpdateWizardState &state, const std::function<void(const QString &, int)> &progress) {
  bool any = false;
  const QString temp = GetTempFolder();
  for (const UpdateRow &row : state.rows) {
    if (!row.checked) continue;
    const auto report = [&progress, &row](int percent) {
      // Progress may be an empty function, and calling that would throw.
      if (progress) progress(row.caption, percent);
    };
    if (row.kind == UpdateRow::Kind::Program) {
      // An empty path means that the name was not accepted; the row is logged and skipped, and the
      // others go on.
      QString target = SafeChildPath(temp, state.FFilAndExt);
      if (target.isEmpty()) {
        LogInvalidName(state, state.FFilAndExt);
        continue;
      }
      QFile::remove(target);
      QString signature = PackSignaturePath(target);
      // The result of the signature request below is ignored, so a signature left from an earlier
      // run would otherwise be taken for this pack's.
      QFile::remove(signature);
      if (HttpGetSync(state.session.FUrl + state.FFilAndExt, target, DownloadOptions(state, row), report)) {
        // A missing signature is found when the pack is checked.
        HttpGetSync(state.session.FUrl + state.FFilAndExt + QStringLiteral(".sig"), signature, Options(state));
        state.log.append(row.caption + QStringLiteral(" nedladdad OK"));
        // Records only that a pack has arrived; FinishUpdate asks for programReplaced as well
        // before it returns true.
        state.FDoRestart = true;
        state.packPath = target;
        any = true;
      } else {
        state.log.append(row.caption + QStringLiteral(" misslyckades att ladda ner"));
        LogNetError(QStringLiteral("Uppdateringen"), HttpSyncLastNetError());
      }
      // The pack is handled after the loop through packPath and must not reach the lists of single
      // files.
      continue;
    }
    // The pack lies directly in the temporary folder, the other files in a folder below it, so
    // RemoveUpdateDownloads does not touch the pack.
    const QString folder = temp + kDownloadFolder;
    QDir().mkpath(folder);
    QString target = SafeChildPath(folder, row.serverName);
    if (target.isEmpty()) {
      LogInvalidName(state, row.serverName);
      continue;
    }
    QFile::remove(target);
    // An old signature must not stay beside a new file, because MayInstall would check the file
    // against it.
    QFile::remove(UpdateFileSignaturePath(target));
    if (HttpGetSync(row.directory + row.serverName, target, DownloadOptions(state, row), report)) {
      // A file the program could run comes with its signature, or is not
      // installed.
      if (Judge(state, target) == UpdateFileVerdict::NeedsSignature) {
        QString signature = UpdateFileSignaturePath(target);
        // The result is not needed here: without a signature MayInstall keeps the file out and
        // says so.
        HttpGetSync(row.directory + row.serverName + QStringLiteral(".sig"), signature, Options(state));
      }
      // The address decides the installer: customer files can go to folders of their own and be
      // deleted on the server afterwards, the others go straight to the program folder.
      if (row.directory.compare(state.session.FKundUrl, Qt::CaseInsensitive) == 0)
        state.FstrKundFiler.append(target);
      else
        state.FstrUpdateFiler.append(target);
      state.log.append(row.caption + QStringLiteral(" nedladdad OK"));
      any = true;
    } else {
      state.log.append(row.caption + QStringLiteral(" misslyckades att ladda ner"));
      LogNetError(QStringLiteral("Uppdateringen"), HttpSyncLastNetError());
    }
  }
  // Runs after the loop, so the other rows are already downloaded when the program is replaced,
  // and a failure here does not cost them.
  if (!state.packPath.isEmpty() && QFileInfo::exists(state.packPath)) {
    QString error;
    if (!ReplaceProgramFromPack(state, error) && !error.isEmpty())
      MsgBoxEx(FormatText(QStringLiteral("Programmet kunde inte bytas ut: %s"), {error}), QString(),
               MB_OK | MB_ICONERROR, 0);
  }
  return any;
}

bool ReplaceProgramFromPack(UpdateWizardState &state, QString &error) {
  error.clear();
  // Reset first, so an earlier success is not taken by FinishUpdate for the result of this
  // attempt.
  state.programReplaced = false;
  const QString program = state.session.ProgramFile;
  // The copy is made only once the pack is known to be the maker's.
  const auto keepOld = [&program](QString &why) {
    const QString old = program + QStringLiteral(".old");
    // QFile::copy does not overwrite, so the copy of an earlier update has to go first.
    QFile::remove(old);
    if (QFile::copy(program, old)) return true;
    why = FormatText(QStringLiteral("kopian %s kunde inte göras"), {old});
    return false;
  };
  // The options are shared by the whole process; they are set for this one call and cleared after
  // it whether it worked or not.
  PackOptions() = SetTagValue(QStringLiteral("Overwrite"), QStringLiteral("New"), QString());
  RunningExeName().clear();
  QStringList result;
  QString reason;
  // Set by the callback, which runs once the signature is accepted. It stays false for a refused
  // pack; error is then left empty, and DownloadUpdates shows no second box.
  bool checked = false;
  const bool unpacked = ExtractVerifiedPack(state.packPath, ProgramFolderOf(state), QString(), result, reason,
                                            [&](QString &why) {
                                              checked = true;
                                              return keepOld(why);
                                            });
  PackOptions().clear();
  if (!unpacked) {
    // A refused signature has said so itself; the rest is named by the caller.
    if (checked) error = reason.isEmpty() ? LastPackError() : reason;
    return false;
  }
  state.programReplaced = true;
  return true;
}

void InstallCustomerFiles(UpdateWizardState &state) {
  const QString number = IssuerConfiguration().customerNumber;
  for (const QString &path : state.FstrKundFiler) {
    const QString name = QFileInfo(path).fileName();
    bool runnable = false;
    // Skipping here also skips DeleteOnServer, so a file that was kept out stays on the server.
    if (!MayInstall(state, path, runnable)) continue;
    QString folder = GetCustomerFileTarget(name);
    const bool client = QFileInfo(name).suffix().compare(QLatin1String("clt"), Qt::CaseInsensitive) == 0;
    if (folder.isEmpty()) folder = GetProgramFolder();
    // mkpath also succeeds when the folder is there already, so only a real failure ends up here.
    if (!QDir().mkpath(folder)) {
      ShowInstallError(QStringLiteral("Kunde inte flytta filen %s"), name);
      continue;
    }
    ShareWithOfficeGroup(folder);
    // The steps below work on the file in its new place, so they are reached only after a
    // successful move.
    if (!MoveInto(path, folder + name, name)) continue;
    SetRunBit(folder + name, runnable);
    ShareWithOfficeGroup(folder + name);
    if (client) state.customerFilesInstalled = true;
    // Only files that bear the customer's full number are deleted on the server, and only once
    // installed. With number 12345678 a shared "1234-Kort.vxb" does not match and stays there.
    if (!number.isEmpty() && (name.startsWith(number + u'-') || name.startsWith(number + u' ') ||
                              name.startsWith(number + u'.')))
      DeleteOnServer(state, name);
  }
  // The moved files are gone from the download folder, so a second run must not try them again.
  state.FstrKundFiler.clear();
}

// Unlike the customer files, these all go straight into the program folder, and nothing is deleted
// on the server.
void InstallProgramFiles(UpdateWizardState &state) {
  for (const QString &path : state.FstrUpdateFiler) {
    const QString name = QFileInfo(path).fileName();
    bool runnable = false;
    if (!MayInstall(state, path, runnable)) continue;
    if (MoveInto(path, GetProgramFolder() + name, name)) SetRunBit(GetProgramFolder() + name, runnable);
  }
  state.FstrUpdateFiler.clear();
}

// True needs a downloaded pack, a program that was replaced and is there, and the menu start flag.
// Without the flag a replaced program gives a message to restart instead, and the result is false.
bool FinishUpdate(UpdateWizardState &state) {
  InstallCustomerFiles(state);
  InstallProgramFiles(state);
  if (state.FDoRestart && state.programReplaced && MenuStartFlag() && QFileInfo::exists(state.session.ProgramFile))
    return true;
  if (state.programReplaced && !MenuStartFlag())
    MsgBoxEx(QStringLiteral("Uppdateringen slutförd. Starta om programmet."), QString(), MB_OK | MB_ICONINFORMATION, 0);
  return false;
}

// Files that were kept out or could not be moved are still in the folder and are deleted with it.
void RemoveUpdateDownloads() { QDir(GetTempFolder() + kDownloadFolder).removeRecursively(); }
