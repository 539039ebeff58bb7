// E-mail over SMTP: SendMail sends a prepared message at once, lets the user
// edit it in the composer first, or hands it to the worker thread. Every
// attempt may be logged to "MailLog.txt", "MailLogOK.txt" or
// "MailLogFailed.txt" in the program folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The SMTP options record: "Host" ("host" or "host:port"), "Port" (25 when
// not given), "UserID", "Password" (an "Encrypted.Hex:" value deciphered).
// A user or password the record lacks comes from the program ini's
// "Internet" "SmtpUser" and "SmtpPassword" (a plain password there is
// rewritten enciphered). "Internet" "SmtpTls" as ReadTlsUse says: with a
// user, STARTTLS or no login unless "allow-plain"; "required" always
// demands it. Port 465 speaks TLS from the start. The limits are the mail
// row's of network_limits.h, also for the answer after the final dot.
QString &SmtpOptions();

// One message as it goes out. The value "-1" for CC or BCC leaves it out.
struct MailMessage {
  QString from, to, cc, bcc, subject, body, name;  // To, CC and BCC: TAB lists
  QStringList attachments;                         // paths; missing files are left out
};

// "Ogiltigt tecken i e-postadress eller ämne." when a header field holds CR
// or LF, else empty.
QString CheckMailHeaders(const MailMessage &message);

// The whole message as sent (CR LF line ends): From, To, Cc, Subject (RFC
// 2047 encoded words outside ASCII), Date, Message-ID, MIME-Version, one
// text part ("text/html" when the body holds "<html>", else "text/plain",
// UTF-8) and one base64 part per existing attachment.
QByteArray ComposeMailContent(const MailMessage &message);

// The address of "Name <address>", or the text itself.
QString MailAddressOf(const QString &entry);

// The composer's values: what SendMail passes in and gets back after OK.
struct MailComposerValues {
  QString from, to, cc, bcc, subject, body, name;
  int mode = 1;
  QString caption, fields, attachments;
};
// The composer (a form, installed by the user interface); true after OK with
// the edited values written back.
using MailComposer = std::function<bool(MailComposerValues &values)>;
void SetMailComposer(MailComposer composer);

// Modes: 0 send at once; 1 composer, then send; 2 composer, the edited values
// only; -1 composer read-only, never sends; 10 send on the worker thread
// (false at once, nothing shown or logged). Fields and Attachments are TAB
// lists. True when sent (mode 2: after OK).
bool SendMail(QString &From, QString &To, QString &CC, QString &BCC, QString &Subject, QString &Body,
              QString &Name, int Mode, const QString &Caption, const QString &Fields, const QString &Attachments);

// Appends one mail-log record: "Result" ("OK" when FailureText is empty,
// else "Failed - " + FailureText), then FieldsRecord (the non-empty "From",
// "To", "CC", "BCC", "Subject" and "Host" as "key=value", each closed by a
// TAB), with every "=" written ": " and every TAB ", ".
void WriteMailLog(const QString &FailureText, const QString &FieldsRecord);
