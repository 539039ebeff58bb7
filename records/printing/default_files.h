// The permit layout and document template a fresh installation starts with,
// shipped in the program's data folder and copied below the program folder
// on first start.
#pragma once

#include <QString>

// The shipped data folder: the source tree's data/ for a program run from
// the build tree, else the installed copy.
QString ShippedDataFolder();

// Copies each shipped file of "Layout", "Dokument" and "Rapporter" that the program
// folder lacks (looked up ignoring case) into that folder below it; an
// existing file is never replaced. The number of files copied.
int InstallDefaultPrintFiles();

// Folder with a trailing separator; an empty Folder is the program folder's
// subfolder of that name.
QString FolderOrProgramSubfolder(const QString &folder, const QString &subfolder);
