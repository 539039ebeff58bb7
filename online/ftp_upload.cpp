/*
 * Keeps one FTP session for the program, from FtpOpen through any number of FtpPutFile calls to
 * FtpDisconnect. The session, its progress callback and the size being sent live in one FtpState
 * held by State(). An address is split into host, folder and file before Open separates the port
 * and connects; during an upload OnUpload turns byte counts into percentages. A failed connection
 * or upload is thrown as AppError, while a refused folder comes back as false.
 */
#include "online/ftp_upload.h"

#include <QFileInfo>
#include <memory>

#include "common/config/program_ini.h"
#include "common/messages/progress_reporter.h"
#include "common/net/http_helper.h"
#include "common/net/net_errors.h"
#include "common/net/network_limits.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/rounding.h"
#include "online/online_transport.h"
#include "platform/ftp_transfer.h"

namespace {

const QString kInternet = QStringLiteral("Internet");

struct FtpState {
  platform::FtpSession session;
  QString loginFolder, subFolder;
  std::function<void(int)> progress;
  qint64 expected = 0;
  // -1 is no percentage, so the first report goes out even when it is 0.
  int lastPercent = -1;
  bool complete = false;
};

// An empty pointer means that there is no session; Open fills it and FtpDisconnect empties it.
std::unique_ptr<FtpState> &State() {
  static std::unique_ptr<FtpState> state;
  return state;
}

QString DropFtpPrefix(const QString &text) {
  return text.left(6).compare(QLatin1String("ftp://"), Qt::CaseInsensitive) == 0 ? text.mid(6) : text;
}

// Host, folder and file of "host[:port][/path]".
void SplitHostPath(const QString &rest, QString &host, QString &folder, QString &fileName) {
  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  // A port stays part of the host here; SplitFtpHost takes it off later, in Open.
  host = slash < 0 ? rest : rest.left(slash);
  const QString path = slash < 0 ? QString() : rest.mid(slash + 1);
  // A dot in the path makes its last part a file name, and the folder then keeps its closing
  // slash. "host/in/a.prn" gives "in/" and "a.prn", while "host/in" gives "in" and no file name.
  if (!path.contains(QLatin1Char('.'))) {
    folder = path;
    fileName.clear();
    return;
  }
  const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
  fileName = path.mid(last + 1);
  folder = path.left(last + 1);
}

void OnUpload(qint64, qint64 sent) {
  FtpState *state = State().get();
  if (!state) return;
  FtpLogFmt(QStringLiteral("evWork - WorkMode: %d, Count :%d"), {1, sent});
  // Without a known size there is nothing to divide by, so no percentage is reported.
  if (state->expected < 1) return;
  // With 2000 bytes expected, 500 sent give 25.
  const int percent =
      static_cast<int>(RoundHalfEven(static_cast<double>(sent) / static_cast<double>(state->expected) * 100.0));
  // Many calls round to the same percentage; only a change is passed on.
  if (percent == state->lastPercent) return;
  state->lastPercent = percent;
  if (state->progress) state->progress(percent);
}

bool Open(const QString &hostAndPort, const QString &folder, const QString &user, const QString &password) {
  // Any earlier session is closed first, so there is never more than one.
  FtpDisconnect();
  State() = std::make_unique<FtpState>();
  FtpState &state = *State();
  QString host;
  int port = 21;
  // A bad port is not thrown at once. It skips the connecting and ends in the failure branch
  // below, which then gives its own text, as the session has no error to tell of.
  const bool portOk = SplitFtpHost(hostAndPort, host, port);
  platform::FtpSessionOptions options;
  options.host = host;
  options.port = port;
  options.user = user;
  options.password = password;
  options.folder = folder;
  // A password goes only over TLS, unless the ini allows it in the clear.
  options.tlsRequired = DemandsTls(ReadTlsUse(FtpTlsKey), !password.isEmpty());
  options.active = ReadIniInteger(kInternet, QStringLiteral("FtpAktiv"), 0) == 1;
  options.extraCaPem = HttpExtraCaPem();
  const NetLimits limits = NetworkLimits(NetKind::Ftp);
  options.connectTimeoutMs = limits.connectMs;
  options.stallTimeoutSec = limits.stallSec;
  options.overallTimeoutSec = limits.overallSec;
  // The stall limit serves twice, for a transfer that stands still and for a reply that does not
  // come.
  options.replyTimeoutSec = limits.stallSec;
  options.onStatus = [](platform::HttpStage stage, const QString &subject) {
    FtpLogFmt(QStringLiteral("evStatus - Status: %d, Text: %s"),
              {static_cast<int>(stage), platform::HttpStageText(stage, subject)});
  };
  options.onUpload = OnUpload;

  Progress().Status(LangFormat(QStringLiteral("Connecting to %s."), QStringLiteral("Ansluter till %s."), {host}));
  platform::FtpSession::OpenResult result = platform::FtpSession::OpenResult::Failed;
  if (portOk) result = state.session.open(options);
  // Cleared before the result is looked at, so the "Connecting" text does not stay behind when the
  // failure is thrown.
  Progress().Status(QString());
  if (result == platform::FtpSession::OpenResult::Failed) {
    if (portOk) LogNetError(QStringLiteral("FTP"), state.session.error());
    // The text must be fetched before the reset below, which destroys the session holding the
    // error and leaves the reference state pointing at nothing.
    const QString why = portOk ? NetErrorText(state.session.error())
                               : LangText(QStringLiteral("Invalid port"), QStringLiteral("Ogiltig port"));
    State().reset();
    throw AppError(LangFormat(QStringLiteral("Failed to connect to %s"), QStringLiteral("Misslyckades att ansluta till %s"),
                              {hostAndPort}) +
                   QStringLiteral("\r\n") + why);
  }
  FtpLog(QStringLiteral("evAfterClientLogin"));
  if (result == platform::FtpSession::OpenResult::FolderRefused) {
    // The login has succeeded at this point, so the session is closed properly and not just
    // dropped. State() is empty when the caller gets false.
    FtpDisconnect();
    return false;
  }
  state.loginFolder = state.session.entryPath();
  state.subFolder = folder;
  return state.session.isOpen();
}

}  // namespace

bool ParseFtpUrl(const QString &Url, QString &Host, QString &Folder, QString &FileName, QString &Password,
                 QString &User) {
  // Without an "@" the outputs are left as they were.
  if (!Url.contains(QLatin1Char('@'))) return false;
  QString s = DropFtpPrefix(Url);
  // The first ":" ends the user name, so a password may hold colons but a user name may not.
  // "u:p@q@host/in" gives user "u", password "p@q", host "host" and folder "in".
  const qsizetype colon = s.indexOf(QLatin1Char(':'));
  User = colon < 0 ? QString() : s.left(colon);
  s = colon < 0 ? QString() : s.mid(colon + 1);
  // Host names never hold "@": the password runs to the last one.
  const qsizetype at = s.lastIndexOf(QLatin1Char('@'));
  Password = at < 0 ? QString() : s.left(at);
  s = at < 0 ? QString() : s.mid(at + 1);
  SplitHostPath(s, Host, Folder, FileName);
  return true;
}

bool SplitFtpHost(const QString &hostAndPort, QString &host, int &port) {
  port = 21;
  const qsizetype colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
  // A text ending in "]" is a bracketed address without a port, whose last ":" belongs to the
  // address. "[a:b]" gives "a:b" and 21, "[a:b]:2121" gives "a:b" and 2121.
  if (colon < 0 || hostAndPort.endsWith(QLatin1Char(']'))) {
    host = hostAndPort;
  } else {
    host = hostAndPort.left(colon);
    bool ok = false;
    port = hostAndPort.mid(colon + 1).toInt(&ok);
    // After false, port may hold 0 or a number out of range and must not be used.
    if (!ok || port < 1 || port > 65535) return false;
  }
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  return true;
}

bool FtpOpen(const QString &Url) {
  QString host, folder, fileName, password, user;
  if (!ParseFtpUrl(Url, host, folder, fileName, password, user)) return false;
  return Open(host, folder, user, password);
}

bool FtpOpen(const FtpAccount &Account) {
  QString host, folder, fileName;
  SplitHostPath(DropFtpPrefix(Account.address), host, folder, fileName);
  // User and password are passed as they are, so here they may hold characters that would divide a
  // URL. A file name in the address is not used.
  return Open(host, folder, Account.user, Account.password);
}

QString FtpAccountFolder(const FtpAccount &Account) {
  QString host, folder, fileName;
  SplitHostPath(DropFtpPrefix(Account.address), host, folder, fileName);
  return folder;
}

bool FtpPutFile(const QString &LocalPath, const std::function<void(int percent)> &Progress) {
  FtpState *state = State().get();
  if (!state || !state->session.isOpen())
    throw AppError(LangText(QStringLiteral("No FTP connection is open."), QStringLiteral("Ingen FTP-förbindelse är öppen.")));
  state->progress = Progress;
  state->complete = false;
  const qint64 size = QFileInfo(LocalPath).size();
  if (size > 0) state->expected = size;
  FtpLogFmt(QStringLiteral("evWorkBegin - WorkMode: %d, CountMax: %d"), {1, size});
  const bool stored = state->session.put(LocalPath);
  // Cleared before the result is tested, so after a failed upload too: the callback may refer to
  // locals of the caller, as the one in SendByFtp does.
  state->progress = nullptr;
  // A failed upload is thrown, so the function either returns true or does not return.
  if (!stored) {
    LogNetError(QStringLiteral("FTP"), state->session.error());
    throw AppError(NetErrorText(state->session.error()));
  }
  state->complete = true;
  FtpLog(QStringLiteral("evWorkEnd"));
  return state->complete;
}

bool FtpDisconnect() {
  // May be called at any time, also twice or with nothing open. Open and the clean-up in SendByFtp
  // count on that.
  if (!State()) return true;
  State()->session.close();
  State().reset();
  FtpLog(QStringLiteral("evDisconnected"));
  return true;
}

// Secrets are taken out here, after FtpLogFmt has filled in its arguments, so those are covered as
// well.
void FtpLog(const QString &Text) { WriteLogFile(RedactSecrets(Text), true, QStringLiteral("FtpLog.txt")); }

void FtpLogFmt(const QString &Format, const QVariantList &Args) { FtpLog(FormatText(Format, Args)); }
