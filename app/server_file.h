// The order-sending server settings file in the program folder, read once at
// start: where card orders may go (FTP, e-mail, HTTP upload) and with which
// account. The file is enciphered with the key file's "ServerFile.Key" and
// "ServerFile.IV"; deciphered it is lines name=value.
#pragma once

#include <QString>
#include <QStringList>

struct ServerSettings {
  QString ftpServer;    // "Ftp"
  QString ftpUser;      // "FtpUserID"
  QString ftpPassword;  // "FtpPassword"
  QString email;        // "EMail"
  QString http;         // "Http"
  bool canFtp = false;
  bool canEmail = false;
  bool canHttp = true;
};

// The settings the order sending reads; main thread only.
ServerSettings &CurrentServerSettings();

// The names tried in the program folder for municipality code Code, in order.
QStringList ServerFileCandidates(const QString &code);
// The first candidate that exists in Folder, found ignoring case; empty when none.
QString FindServerFile(const QString &folder, const QString &code);

enum class ServerFileResult {
  NoFile,   // none of the names exists: FTP and e-mail not allowed, HTTP allowed
  Read,     // the settings were taken from the file
  Damaged,  // no or empty "Version", or a file that cannot be read
};

// Reads the file for Code from the program folder into Settings. Without a
// file, and on a damaged one, the texts are empty; a damaged file leaves no
// sending allowed but HTTP, whose address is empty.
ServerFileResult ReadServerFile(const QString &code, ServerSettings &settings);
