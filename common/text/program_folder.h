// The program's installation: its folder, file name, ini file name, version
// and command line.
//
// The program folder is the folder named by MORVIK_PROGRAM_FOLDER (made when
// missing); else the executable's folder when it is writable; else the
// user's application-data folder. Everything the program keeps "below the
// program folder" lives there.
#pragma once

#include <QString>

// The rule itself: the variable's value (empty when unset), the executable's
// folder and whether it is writable, and the application-data folder. The
// result is one of the folders as given.
QString ChooseProgramFolder(const QString &variable, const QString &executableFolder,
                            bool executableFolderWritable, const QString &appDataFolder);

// The program folder with a trailing separator.
QString GetProgramFolder();

// The program is its only module: the executable file, and the program folder.
QString GetModuleFileNameStr();
QString GetModuleFolder();

// The executable's file name without its extension, case as on disk; the
// whole file name when it has no extension.
QString GetProgramName();
QString GetProgramBaseName();

// The program folder + program name + ".ini", as it exists on disk in any
// case; a file not there yet gets the lower-case name.
QString GetProgramIniFileName();

// "major.minor.release.build" (Full) or "major.minor" of the compiled-in version.
QString GetProgramVersion(bool full);

// The command-line elements from 0 (fromZero) or 1, joined by TAB.
QString GetCommandLineTabbed(bool fromZero);
