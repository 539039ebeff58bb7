/*
 * Sorts the numeric results of libcurl and libldap into the NetFailure kinds, and takes the bare
 * host name out of an address. The two sorting functions are plain lookups without state: a
 * success code gives None, and a code without a case of its own falls to the default branch.
 * NetAddressHost works on the text alone and resolves nothing.
 */
#include "platform/net_failure.h"

#include <curl/curl.h>
#include <ldap.h>

#include <QUrl>

namespace platform {

// Takes an int, so the header needs no curl include; the value must be a CURLcode. A code not
// listed, such as CURLE_ABORTED_BY_CALLBACK, becomes Other.
NetFailure CurlCodeFailure(int curlCode) {
  switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_OK:
      return NetFailure::None;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return NetFailure::NoAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return NetFailure::NameNotFound;
    case CURLE_COULDNT_CONNECT:
      return NetFailure::NotReached;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
      return NetFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return NetFailure::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return NetFailure::TlsFailed;
    case CURLE_USE_SSL_FAILED:
      return NetFailure::TlsNotOffered;
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
      return NetFailure::LoginRefused;
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_TOO_MANY_REDIRECTS:
      return NetFailure::TooLarge;
    case CURLE_REMOTE_ACCESS_DENIED:
    // libcurl gives this code only when the transfer set CURLOPT_FAILONERROR. Without it a 404
    // reply ends as CURLE_OK and is None here.
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_RANGE_ERROR:
      return NetFailure::ServerRefused;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return NetFailure::ConnectionLost;
    case CURLE_READ_ERROR:
    // Also what libcurl returns when a write callback takes fewer bytes than it was handed, so a
    // callback that stops a transfer that way is sorted here too.
    case CURLE_WRITE_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
      return NetFailure::LocalFile;
    default:
      return NetFailure::Other;
  }
}

// Without a diagnostic, LDAP_CONNECT_ERROR can only become TlsFailed; a text such as "certificate
// verify failed" turns it into Certificate.
NetFailure LdapCodeFailure(int ldapCode, const QString &diagnostic) {
  switch (ldapCode) {
    case LDAP_SUCCESS:
    case LDAP_SIZELIMIT_EXCEEDED:  // what came is used
      return NetFailure::None;
    case LDAP_SERVER_DOWN:
      return NetFailure::NotReached;
    case LDAP_TIMEOUT:
    case LDAP_TIMELIMIT_EXCEEDED:
      return NetFailure::TimedOut;
    case LDAP_CONNECT_ERROR:
      // The TLS layer's failures; its diagnostic names a refused certificate.
      return diagnostic.contains(QLatin1String("cert"), Qt::CaseInsensitive) ? NetFailure::Certificate
                                                                            : NetFailure::TlsFailed;
    case LDAP_STRONG_AUTH_REQUIRED:
    case LDAP_CONFIDENTIALITY_REQUIRED:
      return NetFailure::TlsNotOffered;
    case LDAP_INVALID_CREDENTIALS:
    case LDAP_INAPPROPRIATE_AUTH:
    case LDAP_AUTH_METHOD_NOT_SUPPORTED:
    case LDAP_AUTH_UNKNOWN:
      return NetFailure::LoginRefused;
    case LDAP_PARAM_ERROR:
    case LDAP_FILTER_ERROR:
    case LDAP_NO_MEMORY:
    case LDAP_LOCAL_ERROR:
    case LDAP_NOT_SUPPORTED:
    case LDAP_USER_CANCELLED:
      return NetFailure::Other;
    case LDAP_ENCODING_ERROR:
    case LDAP_DECODING_ERROR:
      return NetFailure::ConnectionLost;
    // OpenLDAP numbers the library's own errors below zero and the server's results above it: 32
    // (no such object) becomes ServerRefused, an unlisted negative code Other.
    default:
      // Every other answer is the server refusing the operation.
      return ldapCode > 0 ? NetFailure::ServerRefused : NetFailure::Other;
  }
}

QString NetAddressHost(const QString &address) {
  const QString text = address.trimmed();
  if (text.isEmpty()) return QString();
  if (text.contains(QLatin1String("://"))) return QUrl(text).host();
  QString rest = text;
  // The path goes first, so that an @ inside it is not taken for the end of a user name:
  // "host/a@b" gives "host".
  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  if (slash >= 0) rest.truncate(slash);
  const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) rest = rest.mid(at + 1);
  // Brackets enclose an IPv6 address, whose colons are no port separators: "[::1]:636" gives
  // "::1".
  if (rest.startsWith(QLatin1Char('['))) {
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    return close < 0 ? rest.mid(1) : rest.mid(1, close - 1);
  }
  // One colon starts a port, two or more mean a bare IPv6 address, which is kept whole: "host:389"
  // gives "host", "fe80::1" stays.
  const qsizetype colon = rest.indexOf(QLatin1Char(':'));
  return colon < 0 || rest.indexOf(QLatin1Char(':'), colon + 1) >= 0 ? rest : rest.left(colon);
}

}  // namespace platform
