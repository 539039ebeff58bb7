// Why a network operation failed, in the few kinds the program tells its
// users about. The result codes of libcurl (HTTP, FTP, SMTP) and of libldap
// are sorted into these kinds here and nowhere else; common/net/net_errors.h
// gives each kind its Swedish sentence.
#pragma once

#include <QString>

namespace platform {

enum class NetFailure {
  None,
  NoAddress,       // no usable server address was given
  NameNotFound,    // the server's name does not resolve
  NotReached,      // nothing answered at the address (refused, unreachable)
  TimedOut,        // a time-out: connecting, a stalled or too long transfer, a silent server
  Certificate,     // the server's certificate is not trusted or not for its name
  TlsFailed,       // no encrypted connection could be made
  TlsNotOffered,   // encryption was demanded (a password waited) and the server offers none
  LoginRefused,    // the server refused the user name or password
  TooLarge,        // the reply passed the size allowed for it
  ServerRefused,   // the server answered with an error (HTTP 400 or above, an FTP, SMTP or LDAP refusal)
  ConnectionLost,  // the connection broke off during the exchange
  LocalFile,       // a local file could not be read or written
  Other,
};

// A failure with what the log needs: the server concerned and the library's
// own text (or the server's answer).
struct NetError {
  NetFailure failure = NetFailure::None;
  QString host;
  QString detail;

  bool failed() const { return failure != NetFailure::None; }
};

// The kind of a libcurl result code (CURLcode); CURLE_OK is None.
NetFailure CurlCodeFailure(int curlCode);
// The kind of a libldap result code; Diagnostic is the connection's
// diagnostic message, which tells a refused certificate from other TLS
// failures.
NetFailure LdapCodeFailure(int ldapCode, const QString &diagnostic = QString());

// The host of an address such as "https://host:443/path", "ldaps://host" or
// "host:port"; empty when it has none.
QString NetAddressHost(const QString &address);

}  // namespace platform
