// The computer's and user's names and the system folders.
#pragma once

#include <QString>

// The host name before its first ".", at most 50 characters.
QString GetComputerNameStr();

// The login name of the effective user, at most 50 characters.
QString GetUserNameStr();

// The environment variable USERDOMAIN, at most 30 characters.
QString GetUserDomainName();

// There is no Windows folder: these give the per-user application-data
// folder, with a trailing separator.
QString GetWindowsFolder();
QString GetSystemFolder();
QString GetSysFolder();

// One private temporary folder of the process, made on first use and removed
// when the program ends; with a trailing separator. Its name holds the
// process id ("morvik-<pid>-XXXXXX" in the system's temporary folder).
QString GetTempFolder();
// Removes this user's temporary folders of runs that ended without removing
// theirs (killed, the computer switched off; a run ended but not yet reaped
// counts as ended): an opened attachment's full text stays there otherwise.
// Only folders named exactly as GetTempFolder names them are removed, never
// through a link and never into a file system mounted inside one. The
// number removed.
int RemoveTempFoldersOfEndedRuns();

// Paths have no short form here: Path unchanged.
QString GetLongPathNameStr(const QString &path);

// The operating-system password is never checked by this program: both give
// false. UserText may be "domain\user".
bool CheckWindowsLogon(const QString &userText, const QString &password);
bool TryLogonUser(const QString &domain, const QString &user, const QString &password);
