// The user list, rights file and key file of the test's program folder,
// written and read back through the enciphered-file API.
#pragma once

#include <QString>
#include <QStringList>

// Writes the lines (each ended by CR LF) as "User.enc".
void WriteUserLines(const QStringList &lines);
// The deciphered lines of "User.enc".
QStringList ReadUserLines();
// Writes the lines as "UserRights.enc".
void WriteRightsLines(const QStringList &lines);
QStringList ReadRightsLines();
// Program folder + name.
QString ProgramFile(const QString &name);

// Removes the user list, the rights file and the log, and resets the
// current user and the loaded rights.
void ResetUserState();
