// The program's SMTP client, a thin layer over libcurl: one message to one
// server per call.
//
// Only smtp and smtps are allowed. Port 465 speaks TLS from the start; any
// other port upgrades with STARTTLS when the server offers it, or demands
// it. TLS 1.2 or later with the peer's certificate and host name verified
// against the system's CAs plus any extra CA given. AUTH only when a user is
// given. No proxy, no verbose output.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/net_failure.h"

namespace platform {

struct SmtpMessage {
  QString host;
  int port = 25;
  bool tlsRequired = false;
  QString user, password;
  QByteArray sender;                // the envelope sender
  QList<QByteArray> recipients;     // the envelope recipients
  QByteArray content;               // the whole message, CR LF line ends
  QByteArray extraCaPem;
  long connectTimeoutMs = 0;   // 0: the library's default
  long stallTimeoutSec = 0;    // 0: none
  long overallTimeoutSec = 0;  // 0: none; else the limit of the whole exchange
  long replyTimeoutSec = 0;    // 0: the library's default; else the wait for each server reply
};

struct SmtpOutcome {
  bool sent = false;
  bool connected = false;  // a connection (with its TLS handshake) was made
  QString errorText;       // the library's text when not sent
  NetError error;          // why it was not sent
};

SmtpOutcome SendSmtpMessage(const SmtpMessage &message);

}  // namespace platform
