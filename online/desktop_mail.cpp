/*
 * Sends a message by making it into an argument list for xdg-email and waiting for that program to
 * end. MapiSendMail and MapiSendMailLists take TAB-separated texts and pass them on as lists to
 * MapiSendMailEx, which checks the addresses, runs the process and turns its exit code into a
 * result code and that into a text. An empty text means that xdg-email reported success.
 */
#include "online/desktop_mail.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "common/text/lang.h"
#include "common/text/log_file.h"

namespace {

QStringList TabItems(const QString &list) {
  QStringList items;
  // Doubled and trailing TABs give no items, and an empty text gives an empty list.
  for (const QString &item : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (!item.isEmpty()) items << item;
  return items;
}

// An address xdg-email takes as an address and nothing else: no option, no
// mailto text with parameters of its own, no list.
bool IsPlainAddress(const QString &address) {
  if (address.isEmpty() || address.startsWith(QLatin1Char('-')) ||
      address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) || !address.contains(QLatin1Char('@')))
    return false;
  for (const QChar c : address) {
    if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    // In a mailto address "?" starts the parameters and "&" divides them, while "," and ";" divide
    // recipients. An address followed by "?cc=" is thus refused at the "?".
    if (c == QLatin1Char('?') || c == QLatin1Char('&') || c == QLatin1Char(',') || c == QLatin1Char(';')) return false;
  }
  return true;
}

// xdg-email's exit codes as the result codes of the texts.
int ResultCode(int exitCode) {
  // Three exit codes share 2, whose text speaks of unspecified errors. An exit code not listed
  // gives -1, for which MapiResultText has only its fallback text.
  switch (exitCode) {
    case 0: return 0;
    case 1: return 2;  // syntax error
    case 2: return 11;  // a file does not exist
    case 3: return 2;  // a required tool is missing
    case 4: return 2;  // the mail program failed
    case 5: return 12;  // no permission to read a file
    default: return -1;
  }
}

}  // namespace

QString MapiRecipientAddress(const QString &entry) {
  if (!entry.contains(QLatin1Char('<'))) return entry;
  const qsizetype open = entry.indexOf(QStringLiteral(" <"));
  // An empty result is refused by IsPlainAddress, so such an entry stops the message.
  if (open < 0) return QString();
  const qsizetype close = entry.indexOf(QLatin1Char('>'), open + 2);
  // For "Name <x@y>" open is 4 and close is 9, so 3 characters are taken from position 6: "x@y".
  // Without a ">" the length -1 takes the rest of the text.
  return entry.mid(open + 2, close < 0 ? -1 : close - open - 2);
}

QString MapiResultText(int code) {
  // The calls in MapiSendMailEx bring only 0, 2, 11, 12 and -1 here.
  switch (code) {
    case 0: return QString();
    case 1: return QStringLiteral("The user canceled one of the dialog boxes; no message was sent.");
    case 2: return QStringLiteral("One or more unspecified errors occurred; no message was sent.");
    case 3:
      return QStringLiteral(
          "There was no default logon, and the user failed to log on successfully when the logon dialog box was "
          "displayed. No message was sent.");
    case 5: return QStringLiteral("There was insufficient memory to proceed. No message was sent.");
    case 9: return QStringLiteral("There were too many file attachments; no message was sent.");
    case 10: return QStringLiteral("There were too many recipients; no message was sent.");
    case 11: return QStringLiteral("The specified attachment was not found. No message was sent.");
    case 12: return QStringLiteral("The specified attachment could not be open; no message was sent.");
    case 14: return QStringLiteral("A recipient did not appear in the address list; no message was sent.");
    case 15: return QStringLiteral("The type of a recipient was not MAPI_TO, MAPI_CC, or MAPI_BCC. No message was sent.");
    case 18: return QStringLiteral("The text in the message was too large to sent; the message was not sent.");
    case 21:
      return QStringLiteral(
          "A recipient matched more than one of the recipient descriptor structures and MAPI_DIALOG was not set. No "
          "message was sent.");
    default: return QStringLiteral("RaiseLastWin32Error");
  }
}

QString MapiSendMail(const MapiMailRequest &request) { return MapiSendMailLists(request); }

QString MapiSendMailLists(const MapiMailRequest &request) {
  MapiMessage message;
  message.to = TabItems(request.to);
  message.cc = TabItems(request.cc);
  message.bcc = TabItems(request.bcc);
  for (const QString &path : TabItems(request.attachments))
    if (QFileInfo(path).isFile()) message.attachments << path;
  message.subject = request.subject;
  message.body = request.body;
  message.showDialog = request.showDialog;
  return MapiSendMailEx(message);
}

QString MapiSendMailEx(const MapiMessage &message) {
  // Every address is checked before anything runs: xdg-email would take an
  // option or a whole mailto text (with its own attachments) from it.
  QStringList arguments{QStringLiteral("--utf8")};
  QStringList to;
  // Adds the addresses of one list to out and stops at the first one refused. The error text gets
  // the entry as it was written, not the address cut out of it.
  const auto addresses = [](const QStringList &entries, QStringList &out, QString &refused) {
    for (const QString &entry : entries) {
      const QString address = MapiRecipientAddress(entry);
      if (!IsPlainAddress(address)) {
        refused = entry;
        return false;
      }
      out << address;
    }
    return true;
  };
  QStringList cc, bcc;
  QString refused;
  // The first list that fails ends the test, so refused holds the entry from that list.
  if (!addresses(message.to, to, refused) || !addresses(message.cc, cc, refused) ||
      !addresses(message.bcc, bcc, refused))
    return LangFormat(QStringLiteral("Invalid e-mail address: %s"), QStringLiteral("Ogiltig e-postadress: %s"), {refused});
  // Option and value are separate arguments and no shell reads them, so blanks and quotes in a
  // subject or body need no escaping.
  for (const QString &address : cc) arguments << QStringLiteral("--cc") << address;
  for (const QString &address : bcc) arguments << QStringLiteral("--bcc") << address;
  if (!message.subject.isEmpty()) arguments << QStringLiteral("--subject") << message.subject;
  if (!message.body.isEmpty()) arguments << QStringLiteral("--body") << message.body;
  // Tested here as well, since a caller of MapiSendMailEx may bring paths that MapiSendMailLists
  // has not sifted. The path is made absolute so that it does not depend on the current folder of
  // the program reading it.
  for (const QString &path : message.attachments)
    if (QFileInfo(path).isFile()) arguments << QStringLiteral("--attach") << QFileInfo(path).absoluteFilePath();
  // The main recipients come last, without an option before them, which is why an address starting
  // with "-" must have been refused by now.
  arguments << to;

  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  QProcess process;
  if (!program.isEmpty()) process.start(program, arguments);
  // The empty test comes first, so a process that was never started is not waited for.
  if (program.isEmpty() || !process.waitForStarted()) {
    WriteLogFile(QStringLiteral("The desktop mail program could not be started (xdg-email: %1)")
                     .arg(program.isEmpty() ? QStringLiteral("not found") : process.errorString()),
                 true, QStringLiteral("log.txt"));
    return MapiResultText(2);
  }
  // The mail program may take its time; the program keeps drawing meanwhile.
  while (!process.waitForFinished(50)) {
    // waitForFinished gives false both when the 50 ms are over and when the process has already
    // ended. Without this test the second case would loop for ever.
    if (process.state() == QProcess::NotRunning) break;
    // Other handlers of the program can run inside this call, so a caller cannot count on shared
    // state being the same afterwards.
    QCoreApplication::processEvents();
  }
  // After a crash the exit code means nothing, so it is not translated.
  if (process.exitStatus() != QProcess::NormalExit) return MapiResultText(-1);
  return MapiResultText(ResultCode(process.exitCode()));
}
