/*
 * Turns a failed network exchange into two texts: a sentence for the user and a line for the log.
 * NetErrorText picks a sentence by the kind of failure, builds it in English and in Swedish around
 * the host name, and hands both to LangText. LogNetError writes the short kind name together with
 * the library's own detail text. That detail stays out of the user's sentence, except for the
 * status code of an HTTP answer. Both functions work from the NetError alone and keep no state.
 */
#include "common/net/net_errors.h"

#include "common/text/lang.h"
#include "common/text/log_file.h"

using platform::NetFailure;

namespace {

// "servern x" or, without a host, "servern"; Server() begins the sentence.
QString server(const QString &host) {
  // Without a host the bare word is used, so the sentences built around it still read correctly
  // when no address is known.
  return host.isEmpty() ? QStringLiteral("servern") : QStringLiteral("servern ") + host;
}
// Swaps the first letter for a capital: "servern x.example" becomes "Servern x.example". This
// works because server() begins with a small "s" in both its forms; a changed wording there must
// keep that first letter or change it here too.
QString Server(const QString &host) { return QLatin1Char('S') + server(host).mid(1); }

// The English counterpart of server(), in the form used inside a sentence.
QString serverEn(const QString &host) {
  return host.isEmpty() ? QStringLiteral("the server") : QStringLiteral("the server ") + host;
}
// Relies on serverEn() beginning with "t" in both its forms, as Server() relies on the "s".
QString ServerEn(const QString &host) { return QLatin1Char('T') + serverEn(host).mid(1); }

// These names go into the log and do not pass through LangText, so a log line names a kind the
// same way whatever language the messages use.
QString KindName(NetFailure failure) {
  switch (failure) {
    case NetFailure::None: return QStringLiteral("none");
    case NetFailure::NoAddress: return QStringLiteral("no address");
    case NetFailure::NameNotFound: return QStringLiteral("name not found");
    case NetFailure::NotReached: return QStringLiteral("not reached");
    case NetFailure::TimedOut: return QStringLiteral("timed out");
    case NetFailure::Certificate: return QStringLiteral("certificate refused");
    case NetFailure::TlsFailed: return QStringLiteral("TLS failed");
    case NetFailure::TlsNotOffered: return QStringLiteral("TLS not offered");
    case NetFailure::LoginRefused: return QStringLiteral("login refused");
    case NetFailure::TooLarge: return QStringLiteral("reply too large");
    case NetFailure::ServerRefused: return QStringLiteral("refused by the server");
    case NetFailure::ConnectionLost: return QStringLiteral("connection lost");
    case NetFailure::LocalFile: return QStringLiteral("local file");
    case NetFailure::Other: return QStringLiteral("other");
  }
  // Reached only for a value that has no case above; the log line then has an empty kind.
  return QString();
}

// " (svarskod 404)" for an HTTP status line, else nothing.
QString StatusCode(const QString &detail) {
  // Detail texts that are not an HTTP status line add nothing to the sentence.
  if (!detail.startsWith(QLatin1String("HTTP/"))) return QString();
  // The second field between spaces is the code: "HTTP/1.1 404 Not Found" gives "404". A status
  // line without a second field gives an empty text, and then no brackets are added.
  const QString code = detail.section(QLatin1Char(' '), 1, 1);
  return code.isEmpty() ? QString() : QStringLiteral(" (svarskod ") + code + QLatin1Char(')');
}

}  // namespace

QString NetErrorText(const platform::NetError &error) {
  const QString &host = error.host;
  switch (error.failure) {
    case NetFailure::None:
      // Empty text means that there is nothing to report.
      return QString();
    case NetFailure::NoAddress:
      // There is no usable address here, so the sentence leaves the host out.
      return LangText(QStringLiteral("No valid server address is given."),
                      QStringLiteral("Ingen giltig serveradress är angiven."));
    case NetFailure::NameNotFound:
      // LangText takes the English text first and the Swedish second, and both are built on each
      // call. Forms with a capital letter open a sentence; the lower-case forms serve inside one.
      return LangText(ServerEn(host) + QStringLiteral(" was not found (its name could not be looked up)."),
                      Server(host) + QStringLiteral(" hittades inte (namnet kunde inte slås upp)."));
    case NetFailure::NotReached:
      return LangText(ServerEn(host) + QStringLiteral(" could not be reached."),
                      Server(host) + QStringLiteral(" kunde inte nås."));
    case NetFailure::TimedOut:
      return LangText(ServerEn(host) + QStringLiteral(" did not answer in time."),
                      Server(host) + QStringLiteral(" svarade inte i tid."));
    case NetFailure::Certificate:
      return LangText(ServerEn(host) + QStringLiteral(" has a certificate that is not accepted."),
                      Server(host) + QStringLiteral(" har ett certifikat som inte godkänns."));
    case NetFailure::TlsFailed:
      return LangText(QStringLiteral("No encrypted connection could be made with ") + serverEn(host) +
                          QLatin1Char('.'),
                      QStringLiteral("Ingen krypterad förbindelse kunde upprättas med ") + server(host) +
                          QLatin1Char('.'));
    case NetFailure::TlsNotOffered:
      // The sentence tells the user that the password was not sent, so this kind fits only a
      // failure found before the login begins.
      return LangText(ServerEn(host) + QStringLiteral(" offers no encrypted connection, so the password was not sent."),
                      Server(host) + QStringLiteral(" erbjuder ingen krypterad förbindelse, så lösenordet skickades inte."));
    case NetFailure::LoginRefused:
      return LangText(ServerEn(host) + QStringLiteral(" did not accept the user name or password."),
                      Server(host) + QStringLiteral(" godtog inte användarnamnet eller lösenordet."));
    case NetFailure::TooLarge:
      return LangText(QStringLiteral("The reply from ") + serverEn(host) + QStringLiteral(" is larger than allowed."),
                      QStringLiteral("Svaret från ") + server(host) + QStringLiteral(" är större än tillåtet."));
    case NetFailure::ServerRefused:
      // Only the code is taken from the detail: "HTTP/1.1 403 Forbidden" adds " (svarskod 403)"
      // before the full stop.
      return LangText(ServerEn(host) + QStringLiteral(" refused the request") + StatusCode(error.detail) +
                          QLatin1Char('.'),
                      Server(host) + QStringLiteral(" avvisade begäran") + StatusCode(error.detail) + QLatin1Char('.'));
    case NetFailure::ConnectionLost:
      return LangText(QStringLiteral("The connection with ") + serverEn(host) + QStringLiteral(" broke off."),
                      QStringLiteral("Förbindelsen med ") + server(host) + QStringLiteral(" bröts."));
    case NetFailure::LocalFile:
      // The fault lies on this computer, so no server is named even when the error carries a host.
      return LangText(QStringLiteral("A local file could not be read or written."),
                      QStringLiteral("En fil på den här datorn kunde inte läsas eller skrivas."));
    case NetFailure::Other:
      return LangText(QStringLiteral("The connection with ") + serverEn(host) + QStringLiteral(" failed."),
                      QStringLiteral("Förbindelsen med ") + server(host) + QStringLiteral(" misslyckades."));
  }
  // A kind without a case above gives the same empty text as no failure, so a new kind needs a
  // case here as well as in KindName().
  return QString();
}

void LogNetError(const QString &context, const platform::NetError &error) {
  // Callers may pass the outcome of any exchange; one that did not fail leaves no line.
  if (!error.failed()) return;
  // The fields are joined by ": ", as in "Update: x.example: timed out: " followed by the detail.
  // A missing host is written as "-" so that the kind stays the third field, while an empty detail
  // is left out together with its separator.
  WriteLogFile(context + QStringLiteral(": ") + (error.host.isEmpty() ? QStringLiteral("-") : error.host) +
                   QStringLiteral(": ") + KindName(error.failure) +
                   (error.detail.isEmpty() ? QString() : QStringLiteral(": ") + error.detail),
               true, QStringLiteral("log.txt"));
}
