// The online update's server, information and proxy settings: the
// directories on the update server, the information file "auto_<program>.txt"
// with "Version" and "Date", the HTTP header parsers and the newer-than
// rules, and the two entry points CheckForUpdates and RunUpdateDialog.
//
// The server's host is the issuer's "OnlineServer" (section "Kund"); the
// named values "OnlineDir.*" override single directories. Addresses are
// https, plain http only to the machine itself (CheckOnlineAddress).
#pragma once

#include <QString>
#include <functional>

// What one update run knows: directories, names, proxy and the program file.
struct UpdateSession {
  QString FBaseUrl, FUrl, FKundUrl, FKundUrlAsp, FUpdateUrl;
  QString FExeName;   // the program file's name without extension, lower-cased
  QString FFil;       // "auto_" + FExeName, or the caller's name
  QString FAppTitle;  // the application title
  QString Caption;    // "Uppdatera " + FAppTitle
  QString FtDate;     // the server's program file time (ParseLastModified), empty when unknown
  bool FUseProxy = false;
  QString FProxyAdr;  // "[user[:password]@]host", password in plain text in memory only
  QString FProxyPort = QStringLiteral("80");
  QString ProgramFile;  // the program file an update replaces
};

// Sets names and directories: the program file (empty: the running
// program), the title, the caller's address (replaces FUrl) and file name
// (replaces FFil).
void SetUpUpdateSession(UpdateSession &session, const QString &programFile, const QString &appTitle,
                        const QString &urlOverride, const QString &fileOverride);

// Url := the directory of kind 0 (program files), 1 (customer files),
// 2 (additional files), else the base.
void GetUpdateDir(const UpdateSession &session, int kind, QString &url);

// The request options of the session's proxy settings.
QString SessionHttpOptions(const UpdateSession &session);

// "Version" and "Date" of the last GetUpdateInfo (tagged record; an empty
// value leaves its key out).
QString &UpdateInfoResult();
inline QString &UpdateInfoRecord() { return UpdateInfoResult(); }

// Reads the information file; when it gives no Date, the server's program
// pack time goes to FtDate. True when it gave a Date or a Version. Shows no
// message; false without a request when there is no program directory.
bool GetUpdateInfo(UpdateSession &session);

// The update settings list (tagged record), "-1" while none is given: then
// the proxy settings live in "UpdateOnline.cfg" in the program folder.
QString &UpdateSettingsList();
void LoadProxySettings(UpdateSession &session);
void SaveProxySettings(UpdateSession &session);
// "UpdateOnline.cfg" in the program folder.
QString UpdateOnlineConfigPath();

// The wizard that RunUpdateDialog shows; until one is installed it returns
// false. True when it closed with OK.
using UpdateWizard = std::function<bool(UpdateSession &session)>;
void SetUpdateWizard(UpdateWizard wizard);
bool HasUpdateWizard();
bool RunUpdateWizard(UpdateSession &session);

// With "GetUpdateInfo" = "1" in Settings only GetUpdateInfo runs; else the
// wizard. Proxy settings are loaded before and stored after either.
bool RunUpdateDialog(const QString &AppTitle, const QString &UrlOverride, const QString &Settings, bool KeepDate,
                     const QString &FileOverride, const QString &ProgramFile = QString());
bool CheckForUpdates(const QString &Settings, const QString &ProgramFile = QString());

// The start-up check's question: CheckForUpdates(Settings) with the update
// settings list set to SystemList (the system value "UppdateraOnline-
// Inställningar"; empty: the file "UpdateOnline.cfg") while it runs, so a
// proxy set in the wizard is used; the list is put back afterwards. Info
// gets UpdateInfoResult().
bool StartUpUpdateInfo(const QString &SystemList, const QString &Settings, QString &Info,
                       const QString &ProgramFile = QString());

// Header parsers: the value after "Content-Length: " (name in any case) up
// to the next CR, empty when none follows; the month number "01".."12" of an
// English month name ("01" for any other text); the Last-Modified time plus
// one hour as "<short date> hh:nn:ss", empty when missing or unreadable.
void ParseContentLength(const QString &header, QString &value);
void MonthNameToNumber(const QString &name, QString &number);
void ParseLastModified(const QString &header, QString &text);

// Newer-than rules (texts compared, never parsed dates). The program: the
// local file's date text against FtDate, first 10 characters, locale order
// ignoring case. Help, manual and "server_qz.enc": first 10 characters of
// the local date text against the header's ParseLastModified, ordinal; a
// missing local file is older. Customer files: the whole local date text
// against the list's date; a missing local file is older.
bool ServerProgramIsNewer(const QString &localDateText, const QString &serverFtDate);
bool ServerFileIsNewer(const QString &localFile, const QString &headerText);
bool ServerCustomerFileIsNewer(const QString &localFile, const QString &serverDate);
