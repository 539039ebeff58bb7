// The rules every online request of the program follows, and the proxy
// addresses the online settings hold.
//
// An address must be https, or plain http to the machine itself. Each
// request has the limits of its kind (common/net/network_limits.h: time-outs,
// the whole time, reply sizes), so a silent or endless server ends the
// request instead of freezing the program. Log lines of online requests go
// through RedactSecrets.
#pragma once

#include <QString>

// True for "https://..." (any case) and for "http://" to 127.0.0.0/8, ::1
// or "localhost"; else false and Error = "Adressen %s är inte tillåten:
// förbindelsen måste vara krypterad (https)." with the address.
bool CheckOnlineAddress(const QString &url, QString &error);

// The HTTP parameter list (tagged record) that starts every online request:
// "Url"; the limits of the request's kind apply where it gives none.
QString OnlineHttpParams(const QString &url);

// How FTP and SMTP use TLS, from the program ini's "Internet" key (FtpTlsKey,
// SmtpTlsKey): "required" demands it; empty (or anything else) uses it when
// the server offers it, and demands it whenever a password is to be sent;
// "allow-plain" lets a password go in the clear to a server without TLS.
enum class TlsUse { WhenOffered, Required, PlainPasswordAllowed };
inline const QString FtpTlsKey = QStringLiteral("FtpTls");
inline const QString SmtpTlsKey = QStringLiteral("SmtpTls");
TlsUse ReadTlsUse(const QString &key);
// True when the connection must be encrypted: Required, or a password to
// send without the explicit allowance.
bool DemandsTls(TlsUse use, bool withPassword);
// Writes "allow-plain" (Allowed), or takes it back to "when offered"; a
// "required" stays.
void WritePlainPasswordAllowed(const QString &key, bool allowed);
// The warning the settings dialog shows when the allowance is chosen.
QString PlainPasswordWarning();

// A query value percent-encoded as UTF-8; letters, digits and "-._~" stay.
QString EncodeQueryValue(const QString &value);

// Text with the values of "Password", "ProxyPassword", "SmtpPassword" and
// "DovaRer" (as tagged-record entries or query pairs, keys in any case)
// replaced by "***".
QString RedactSecrets(const QString &text);

// A proxy address "[user[:password]@]host": the host after the last "@",
// the user before the first ":" of the rest, the password after it.
struct ProxyAddressParts {
  QString host, user, password;
};
ProxyAddressParts SplitProxyAddress(const QString &address);

// The address as stored: "user:Encrypted.Hex:<hex>@host" when it has a
// password (enciphered with the key file's "Value.Key" and "Value.IV"), else
// unchanged.
QString EncipherProxyAddress(const QString &address);
// The plain address of either stored form; a password whose hex part cannot
// be deciphered reads empty.
QString DecipherProxyAddress(const QString &stored);

// The address as an edit shows it: the password as "********".
QString MaskProxyAddress(const QString &address);
// The address after an edit that showed MaskProxyAddress(Original): the
// original when the text was left as shown, else the edited text.
QString ApplyEditedProxyAddress(const QString &edited, const QString &original);

// Host and port of a proxy variable's value
// "[scheme://][user[:password]@]host:port[/]"; false when it has no host or
// no port.
bool ParseProxyVariable(const QString &value, QString &host, QString &port);
// The environment's proxy for https: "https_proxy", then "http_proxy"
// (lower case first, then upper case); empty when none is set.
QString SystemProxyVariable();
