// The rules every online request of the program follows, and the proxy
// addresses the online settings hold.
//
// An address must be https, or plain http to the machine itself. Each
// request takes its time-outs from the program's ini file (section
// "Internet": "ConnectTimeout" and "ReadTimeout", milliseconds, defaults
// 15000 and 60000), so a silent server ends the request instead of freezing
// the program. Log lines of online requests go through RedactSecrets.
#pragma once

#include <QString>

// True for "https://..." (any case) and for "http://" to 127.0.0.0/8, ::1
// or "localhost"; else false and Error = "Adressen %s är inte tillåten:
// förbindelsen måste vara krypterad (https)." with the address.
bool CheckOnlineAddress(const QString &url, QString &error);

// The HTTP parameter list (tagged record) that starts every online request:
// "Url", "ConnectTimeout" and "ReadTimeout" from the ini file.
QString OnlineHttpParams(const QString &url);

// The same time-outs for the FTP and SMTP clients: connect (ms) and stall
// (whole seconds, rounded up).
struct OnlineTimeouts {
  long connectMs = 0;
  long stallSec = 0;
};
OnlineTimeouts ReadOnlineTimeouts();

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
