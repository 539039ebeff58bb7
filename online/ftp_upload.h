// Uploading order files to the card producer's FTP server: one session per
// run (open, any number of files, disconnect), progress as a percentage, and
// the optional event log "FtpLog.txt" in the program folder.
#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

// "[ftp://]user:password@host[:port]/path": the user before the first ":",
// the password up to the last "@", the host up to the next "/" (the whole
// rest without one). A path whose last element holds "." names a file: the
// folder is the path before it (ending in "/"). False without "@"; the
// outputs are then untouched.
bool ParseFtpUrl(const QString &Url, QString &Host, QString &Folder, QString &FileName, QString &Password,
                 QString &User);

// An address "[ftp://]host[:port][/folder]" with the credentials apart.
struct FtpAccount {
  QString address;
  QString user, password;
};

// The folder of the account's address ("in/orders").
QString FtpAccountFolder(const FtpAccount &Account);

// "host:port" split: the port 21 when none is given; false for a port that
// is no number from 1 to 65535.
bool SplitFtpHost(const QString &hostAndPort, QString &host, int &port);

// Connects, logs in and enters the folder of the address (never making
// one). True when connected and in the folder; false when the folder could
// not be entered. A failed connection or login throws AppError
// "Misslyckades att ansluta till <host>" + CR LF + what failed (in Swedish,
// net_errors.h; the client's own text goes to "log.txt").
// The program ini's "Internet" section: "FtpTls" as ReadTlsUse says (with a
// password TLS or no login, unless "allow-plain"), "FtpAktiv" 1 makes data
// connections active, "CAFil" names an extra CA; the limits of the FTP row
// of network_limits.h, also for the answer after a file's data.
bool FtpOpen(const QString &Url);
bool FtpOpen(const FtpAccount &Account);

// Stores the file under its own name in the session's folder, replacing one
// of that name. True when stored; a failed transfer throws AppError saying
// in Swedish what failed.
bool FtpPutFile(const QString &LocalPath, const std::function<void(int percent)> &Progress);

// Ends the session; always true, harmless when none is open.
bool FtpDisconnect();

// One stamped line in "FtpLog.txt" when that file exists (Windows-1252),
// secrets redacted.
void FtpLog(const QString &Text);
void FtpLogFmt(const QString &Format, const QVariantList &Args);
