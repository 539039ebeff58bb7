#include "online/online_transport.h"

#include <QStringList>
#include <QRegularExpression>
#include <QUrl>

#include "common/config/program_ini.h"
#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"

namespace {

const QString kInternet = QStringLiteral("Internet");
const QString kCipherMark = QStringLiteral("Encrypted.Hex:");
const QString kMask = QStringLiteral("********");

bool IsLoopbackHost(QString host) {
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  if (host == QLatin1String("::1") || host == QLatin1String("0:0:0:0:0:0:0:1")) return true;
  const QStringList parts = host.split(QLatin1Char('.'));
  if (parts.size() != 4 || parts.first() != QLatin1String("127")) return false;
  for (const QString &part : parts) {
    bool ok = false;
    const int number = part.toInt(&ok);
    if (!ok || part.isEmpty() || part.size() > 3 || number > 255 || part.startsWith(QLatin1Char('+'))) return false;
  }
  return true;
}

// The host of "http://[user@]host[:port][/...]".
QString HttpHost(const QString &url) {
  QString rest = url.mid(7);
  const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
  if (end >= 0) rest.truncate(end);
  const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) rest = rest.mid(at + 1);
  if (rest.startsWith(QLatin1Char('['))) {
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    return close < 0 ? QString() : rest.left(close + 1);
  }
  const qsizetype colon = rest.indexOf(QLatin1Char(':'));
  return colon < 0 ? rest : rest.left(colon);
}

QString DecipherPassword(const QString &password) {
  if (!password.startsWith(kCipherMark, Qt::CaseInsensitive)) return password;
  try {
    return DecryptHexString(KeyText(QStringLiteral("Value.Key")), KeyText(QStringLiteral("Value.IV")),
                            password.mid(kCipherMark.size()));
  } catch (const AppError &) {
    return QString();
  }
}

QString JoinProxyAddress(const ProxyAddressParts &parts, const QString &password) {
  if (parts.user.isEmpty() && password.isEmpty()) return parts.host;
  return parts.user + QLatin1Char(':') + password + QLatin1Char('@') + parts.host;
}

}  // namespace

bool CheckOnlineAddress(const QString &url, QString &error) {
  error.clear();
  if (url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return true;
  if (url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) && IsLoopbackHost(HttpHost(url))) return true;
  error = LangFormat(QStringLiteral("The address %s is not allowed: the connection must be encrypted (https)."),
                     QStringLiteral("Adressen %s är inte tillåten: förbindelsen måste vara krypterad (https)."),
                     {url});
  return false;
}

QString OnlineHttpParams(const QString &url) { return SetTagValue(QStringLiteral("Url"), url, QString()); }

namespace {
const QString kRequired = QStringLiteral("required");
const QString kAllowPlain = QStringLiteral("allow-plain");
}  // namespace

TlsUse ReadTlsUse(const QString &key) {
  const QString value = ReadIniString(kInternet, key).trimmed();
  if (value.compare(kRequired, Qt::CaseInsensitive) == 0) return TlsUse::Required;
  if (value.compare(kAllowPlain, Qt::CaseInsensitive) == 0) return TlsUse::PlainPasswordAllowed;
  return TlsUse::WhenOffered;
}

bool DemandsTls(TlsUse use, bool withPassword) {
  return use == TlsUse::Required || (withPassword && use == TlsUse::WhenOffered);
}

void WritePlainPasswordAllowed(const QString &key, bool allowed) {
  const TlsUse use = ReadTlsUse(key);
  if (allowed && use != TlsUse::PlainPasswordAllowed)
    WriteIniString(kInternet, key, kAllowPlain);
  else if (!allowed && use == TlsUse::PlainPasswordAllowed)
    WriteIniString(kInternet, key, QString());
}

QString PlainPasswordWarning() {
  return LangText(QStringLiteral("The password will be sent unencrypted when the server offers no encrypted "
                                 "connection, and anyone on the network between can read it.\r\n\r\nChoose this "
                                 "only when the server cannot encrypt."),
                  QStringLiteral("Lösenordet skickas då okrypterat när servern inte erbjuder en krypterad "
                                 "förbindelse, och vem som helst i nätverket däremellan kan läsa det.\r\n\r\nVälj "
                                 "detta bara om servern inte kan kryptera."));
}

QString EncodeQueryValue(const QString &value) {
  return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(), QByteArray()));
}

QString RedactSecrets(const QString &text) {
  static const QRegularExpression secret(
      QStringLiteral("(^|[\\t&?;,\\s])((?:Proxy|Smtp)?Password|DovaRer)=([^\\t&\\r\\n]*)"),
      QRegularExpression::CaseInsensitiveOption);
  QString result = text;
  result.replace(secret, QStringLiteral("\\1\\2=***"));
  return result;
}

ProxyAddressParts SplitProxyAddress(const QString &address) {
  ProxyAddressParts parts;
  const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
  if (at < 0) {
    parts.host = address;
    return parts;
  }
  parts.host = address.mid(at + 1);
  const QString credentials = address.left(at);
  const qsizetype colon = credentials.indexOf(QLatin1Char(':'));
  parts.user = colon < 0 ? credentials : credentials.left(colon);
  if (colon >= 0) parts.password = credentials.mid(colon + 1);
  return parts;
}

QString EncipherProxyAddress(const QString &address) {
  const ProxyAddressParts parts = SplitProxyAddress(address);
  if (parts.password.isEmpty()) return address;
  const QString hex = EncryptStringToHex(KeyText(QStringLiteral("Value.Key")), KeyText(QStringLiteral("Value.IV")),
                                         parts.password);
  if (hex.isEmpty()) throw ConversionError(QStringLiteral("The proxy password cannot be enciphered."));
  return JoinProxyAddress(parts, kCipherMark + hex);
}

QString DecipherProxyAddress(const QString &stored) {
  // The enciphered form's hex holds no "@", so the last "@" still ends the
  // password even when the plain password held one.
  const ProxyAddressParts parts = SplitProxyAddress(stored);
  if (!parts.password.startsWith(kCipherMark, Qt::CaseInsensitive)) return stored;
  return JoinProxyAddress(parts, DecipherPassword(parts.password));
}

QString MaskProxyAddress(const QString &address) {
  const ProxyAddressParts parts = SplitProxyAddress(address);
  if (parts.password.isEmpty()) return address;
  return JoinProxyAddress(parts, kMask);
}

QString ApplyEditedProxyAddress(const QString &edited, const QString &original) {
  return edited == MaskProxyAddress(original) ? original : edited;
}

bool ParseProxyVariable(const QString &value, QString &host, QString &port) {
  QString rest = value.trimmed();
  const qsizetype scheme = rest.indexOf(QLatin1String("://"));
  if (scheme >= 0) rest = rest.mid(scheme + 3);
  const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
  if (at >= 0) rest = rest.mid(at + 1);
  while (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
  const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0 || colon == rest.size() - 1) return false;
  host = rest.left(colon);
  port = rest.mid(colon + 1);
  return true;
}

QString SystemProxyVariable() {
  for (const char *name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
    const QString value = qEnvironmentVariable(name).trimmed();
    if (!value.isEmpty()) return value;
  }
  return QString();
}
