// Handing a message to the desktop's own mail program: xdg-email (from the
// PATH) is run with an argument list, never through a shell. The mail
// program always opens its compose window; whether the mail then went is
// known only to the user.
#pragma once

#include <QString>
#include <QStringList>

// A message by TAB lists: recipients ("address" or "Name <address>") and
// attachment paths.
struct MapiMailRequest {
  QString to, cc, bcc;
  QString attachments;
  QString subject, body;
  bool showDialog = true;
};

// The message as lists, the attachments that exist only.
struct MapiMessage {
  QString sender;
  QStringList to, cc, bcc;
  QStringList attachments;
  QString subject, body;
  bool showDialog = true;
};

// Each returns the error text, empty on success.
QString MapiSendMail(const MapiMailRequest &request);
QString MapiSendMailLists(const MapiMailRequest &request);
QString MapiSendMailEx(const MapiMessage &message);

// The address of a recipient text: "Name <address>" gives the address
// between " <" and ">", a text without "<" is the address itself, and
// "Name<address>" gives an empty address.
QString MapiRecipientAddress(const QString &entry);

// The error text of a result code ("" for 0, "RaiseLastWin32Error" for a
// code without text).
QString MapiResultText(int code);
