// The help file and the manual beside the program, and the address of the
// online manual.
#pragma once

#include <QString>

// The online manual's address; empty while there is none, which hides its
// command and leaves F1 without a target.
inline const QString kOnlineManualAddress = QString();

struct HelpFiles {
  QString helpFile;    // "<program name>.chm" in the program folder, or empty
  QString manualFile;  // "<program name>.pdf" in the program folder, or empty
};

// Looks for both files in Folder (ignoring case) by the program's name.
HelpFiles FindHelpFiles(const QString &folder, const QString &programName);
