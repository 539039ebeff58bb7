// The program's FTP client, a thin layer over libcurl: one session logs in,
// changes into a folder and stores files there until it is closed.
//
// Only ftp is allowed. Explicit TLS (AUTH TLS on the control port, control
// and data protected) is used whenever the server offers it, or demanded;
// TLS 1.2 or later with the peer's certificate and host name verified
// against the system's CAs plus any extra CA given. Data connections are
// passive (EPSV, then PASV) unless active ones are asked for. No proxy, no
// verbose output.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/http_transfer.h"

namespace platform {

struct FtpSessionOptions {
  QString host;
  int port = 21;
  QString user, password;
  QString folder;  // entered after login ("in/orders"); empty: the login folder
  bool tlsRequired = false;  // else TLS only when the server offers it
  bool active = false;       // active data connections (PORT/EPRT)
  QByteArray extraCaPem;
  long connectTimeoutMs = 0;   // 0: the library's default
  long stallTimeoutSec = 0;    // 0: none; else no byte for that long fails the transfer
  long overallTimeoutSec = 0;  // 0: none; else the limit of one login or one file
  long replyTimeoutSec = 0;    // 0: the library's default; else the wait for each server reply
  // Connection stages (the HTTP client's numbers) and upload counts.
  std::function<void(HttpStage stage, const QString &subject)> onStatus;
  std::function<void(qint64 total, qint64 sent)> onUpload;
};

class FtpSession {
 public:
  enum class OpenResult { Opened, FolderRefused, Failed };
  FtpSession();
  ~FtpSession();
  FtpSession(const FtpSession &) = delete;
  FtpSession &operator=(const FtpSession &) = delete;

  // Connects, logs in and enters the folder (never creating it). Failed:
  // no connection or login, with errorText.
  OpenResult open(const FtpSessionOptions &options);
  // Stores the local file under its own name in the folder, replacing a file
  // of that name; false with errorText.
  bool put(const QString &localPath);
  // Ends the session (QUIT); harmless when none is open.
  void close();

  bool isOpen() const;
  QString entryPath() const { return entryPath_; }  // the folder after login
  QString errorText() const { return errorText_; }
  // Why the last open or put failed (the kind, the host, the library's text).
  NetError error() const { return error_; }

  struct Handle;  // the library's handle and what its callbacks share

 private:
  std::unique_ptr<Handle> handle_;
  FtpSessionOptions options_;
  QString entryPath_, errorText_;
  NetError error_;
  int lastCode_ = 0;
};

}  // namespace platform
