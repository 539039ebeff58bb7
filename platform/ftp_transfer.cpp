/*
 * Uploads files over FTP with one libcurl easy handle, so that the login, the change of folder and
 * the files can share a control connection. open makes the handle and calls put for the login and,
 * when a folder is given, for the folder; the caller then calls put with file paths until close.
 * put sets the options anew, runs one blocking transfer and leaves the reason for a failure in
 * errorText_ and error_. The libcurl callbacks get the Handle as their user pointer and reach the
 * caller's onStatus and onUpload through it.
 */
#include "platform/ftp_transfer.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "platform/curl_common.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {

struct FtpSession::Handle {
  CURL *curl = nullptr;
  QByteArray caPem;
  const FtpSessionOptions *options = nullptr;
  QFile *upload = nullptr;
  qint64 lastTotal = -1, lastSent = -1;
  // The clean-up can close the connection and so call OnCloseSocket with this object; its members
  // still exist here, and the options it points at must be alive too.
  ~Handle() {
    if (curl) curl_easy_cleanup(curl);
  }
};

namespace {

using Handle = FtpSession::Handle;

void Report(const Handle *handle, HttpStage stage, const QString &subject) {
  if (handle->options && handle->options->onStatus) handle->options->onStatus(stage, subject);
}

curl_socket_t OnOpenSocket(void *user, curlsocktype, curl_sockaddr *address) {
  Report(static_cast<Handle *>(user), HttpStage::Connecting, SocketAddressText(&address->addr));
  return OpenCurlSocket(address);
}

int OnCloseSocket(void *user, curl_socket_t socketHandle) {
  auto *handle = static_cast<Handle *>(user);
  Report(handle, HttpStage::Disconnecting, QString());
  const int result = CloseCurlSocket(socketHandle);
  Report(handle, HttpStage::Disconnected, QString());
  return result;
}

// Returning 0 ends the upload, so a failed read must not look like the end of the file: it aborts
// the transfer.
size_t OnRead(char *buffer, size_t size, size_t count, void *user) {
  auto *handle = static_cast<Handle *>(user);
  if (!handle->upload) return 0;
  const qint64 read = handle->upload->read(buffer, static_cast<qint64>(size * count));
  return read < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(read);
}

// libcurl also calls this when nothing has moved, so a pair equal to the last one is dropped. A
// total of 0, as for an empty file, gives no report. Returning anything but 0 could abort the
// transfer.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow) {
  auto *handle = static_cast<Handle *>(user);
  if (!handle->upload || !handle->options->onUpload || upTotal <= 0) return 0;
  if (upTotal == handle->lastTotal && upNow == handle->lastSent) return 0;
  handle->lastTotal = upTotal;
  handle->lastSent = upNow;
  handle->options->onUpload(upTotal, upNow);
  return 0;
}

// Each segment is encoded by itself so that the slashes stay separators: "/in/my orders" gives
// "in/my%20orders/". The closing slash marks the last segment as a folder and lets put append a
// file name.
QByteArray EncodedPath(const QString &path) {
  QByteArray out;
  for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
    out += QUrl::toPercentEncoding(segment) + '/';
  return out;
}

QString ErrorText(CURLcode code, const char *buffer) {
  return QString::fromUtf8(buffer[0] ? buffer : curl_easy_strerror(code));
}

}  // namespace

FtpSession::FtpSession() = default;
// The explicit close is needed: options_ is declared after handle_ and would be destroyed before
// it, while the clean-up still reports through it.
FtpSession::~FtpSession() { close(); }

bool FtpSession::isOpen() const { return handle_ != nullptr; }

FtpSession::OpenResult FtpSession::open(const FtpSessionOptions &options) {
  close();
  CurlGlobalInitOnce();
  options_ = options;
  errorText_.clear();
  error_ = NetError{};
  entryPath_.clear();
  handle_ = std::make_unique<Handle>();
  handle_->options = &options_;
  handle_->curl = curl_easy_init();
  if (!handle_->curl) {
    handle_.reset();
    errorText_ = QStringLiteral("libcurl could not start a transfer");
    return OpenResult::Failed;
  }
  // The login folder alone, then the folder: a refused change of folder is
  // told apart from a refused login.
  Report(handle_.get(), HttpStage::Resolving, options_.host);
  const bool loggedIn = put(QString());
  if (!loggedIn) {
    const OpenResult result = OpenResult::Failed;
    handle_.reset();
    return result;
  }
  char *entry = nullptr;
  if (curl_easy_getinfo(handle_->curl, CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
    entryPath_ = QString::fromUtf8(entry);
  if (options_.folder.isEmpty()) return OpenResult::Opened;
  if (!put(QStringLiteral("/"))) {
    handle_.reset();
    // lastCode_ belongs to the session, so it can be read after the handle is gone. libcurl gives
    // this code when the server refuses the change of folder.
    return lastCode_ == CURLE_REMOTE_ACCESS_DENIED ? OpenResult::FolderRefused : OpenResult::Failed;
  }
  return OpenResult::Opened;
}

// One operation on the session's handle: with an empty path the login only,
// with "/" the change into the folder, else the upload of that file.
bool FtpSession::put(const QString &localPath) {
  if (!handle_) {
    errorText_ = QStringLiteral("No FTP session is open");
    error_ = NetError{NetFailure::Other, options_.host, errorText_};
    return false;
  }
  CURL *curl = handle_->curl;
  // A reset keeps the open connection; the options are set again.
  curl_easy_reset(curl);
  char errorBuffer[CURL_ERROR_SIZE] = {};
  const QByteArray host = options_.host.toUtf8();
  const QByteArray user = options_.user.toUtf8(), password = options_.password.toUtf8();
  // A host with a colon is an IPv6 address and needs brackets to set it apart from the port that
  // follows.
  QByteArray url = "ftp://" + (options_.host.contains(QLatin1Char(':')) ? '[' + host + ']' : host) + ':' +
                   QByteArray::number(options_.port) + '/';
  // The slash is a marker and not a local path: it adds the folder to the URL but uploads nothing.
  const bool upload = !localPath.isEmpty() && localPath != QLatin1String("/");
  if (!localPath.isEmpty()) url += EncodedPath(options_.folder);
  QFile file(upload ? localPath : QString());
  if (upload) {
    if (!file.open(QIODevice::ReadOnly)) {
      errorText_ = file.errorString();
      error_ = NetError{NetFailure::LocalFile, options_.host, errorText_};
      return false;
    }
    // Encoded, so that a character such as # or ? stays part of the name.
    url += QUrl::toPercentEncoding(QFileInfo(localPath).fileName());
  }

  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  // ALL fails the transfer when the server has no TLS; TRY goes on without it.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(options_.tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
  CurlVerifyPeer(curl, options_.extraCaPem, handle_->caPem);
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR_NONE));
  if (options_.active) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  if (options_.connectTimeoutMs > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  if (options_.stallTimeoutSec > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stallTimeoutSec);
  }
  if (options_.overallTimeoutSec > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, options_.overallTimeoutSec);
  // The wait for each reply, also for the one after the file's data.
  if (options_.replyTimeoutSec > 0)
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, options_.replyTimeoutSec);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, handle_.get());
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, handle_.get());
  if (upload) {
    // The file is local to this call, so the pointer is taken back right after the transfer.
    handle_->upload = &file;
    // -1 matches no real count, so the first report of each file gets through.
    handle_->lastTotal = handle_->lastSent = -1;
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(file.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, handle_.get());
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, handle_.get());
  } else {
    // No body means no directory listing: libcurl logs in, changes folder when the URL has one and
    // stops.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  }
  const bool wasConnected = localPath.isEmpty();
  const CURLcode code = curl_easy_perform(curl);
  lastCode_ = code;
  handle_->upload = nullptr;
  if (wasConnected && code == CURLE_OK) Report(handle_.get(), HttpStage::Connected, QString());
  if (code == CURLE_OK) return true;
  errorText_ = ErrorText(code, errorBuffer);
  error_ = NetError{CurlCodeFailure(code), options_.host, errorText_};
  // Stays 0 when no reply came, and then the kind of failure is left as it is.
  long reply = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
  // A refusal the server answered with (550 on a file, 530 on a folder).
  if (reply >= 400 && (error_.failure == NetFailure::ConnectionLost || error_.failure == NetFailure::Other))
    error_.failure = NetFailure::ServerRefused;
  return false;
}

void FtpSession::close() {
  // The clean-up sends QUIT and closes the connection.
  handle_.reset();
}

}  // namespace platform
