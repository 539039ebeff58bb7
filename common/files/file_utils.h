// Plain routines for the file system: listings by masks into one shared
// list, sizes and dates as display texts, safe file names, folders, file
// times, copies and the wait for a file that another program still holds.
//
// Main thread only: the shared file list is unit-wide.
#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

class QFont;

// The shared file list that the listings fill; entries stay until the next
// listing.
QStringList &SharedFileList();

// Masks are separated by ";" ("*.vxb;*.vxc"); an empty mask list means
// "*.*", and the first empty mask ends the list. Files are the entries that
// match, neither folders nor hidden (dot) files, in the file system's order,
// mask after mask (a file matching two masks appears twice).

// The number of files matching one mask in Folder; an empty Folder gives 0.
int CountFilesByMask(const QString &folder, const QString &mask);
// Fill the shared list with Folder + name / the name / the name without its
// extension of every file found; the count. An empty Folder gives 0.
int ListFilesByMasks(const QString &folder, const QString &masks);
int ListFileNamesByMasks(const QString &folder, const QString &masks);
int ListFileBaseNamesByMasks(const QString &folder, const QString &masks);

// Size in bytes of the first entry matching FileName (wildcards allowed,
// folders count with 0); 0 when none.
qint64 GetFileSizeByName(const QString &fileName);

// Size / 1024 rounded, at least 1 for a non-empty file, with the locale's
// thousands separator and " kB".
QString FormatSizeKB(qint64 size);

// True when both files exist and FileA was written later than FileB, in the
// 2-second steps of the file dates the program compares.
bool IsFileNewer(const QString &fileA, const QString &fileB);

// Name with every character that a file name cannot hold replaced by "_":
// control characters, '"' * / : < > ? |, "\" unless allowBackslash, the C1
// controls but U+0091 and U+0092, and every "." but the dot of a
// three-letter extension.
QString MakeValidFileName(const QString &name, bool allowBackslash);

// One trailing separator removed, then the part up to and including the
// last separator or ":".
QString ExtractParentFolder(const QString &path);

bool FolderExists(const QString &path);

// True when the file could be locked exclusively; retried every 100 ms until
// timeoutSeconds have passed (0: one try; negative: without limit). A missing
// file counts as held.
bool WaitForFileAccess(const QString &fileName, int timeoutSeconds);

// Path shortened for a label: leading folders give way to "..." until it
// fits maxWidth pixels in Font; the root and the file name stay.
QString ShortenPathForDisplay(const QString &path, const QFont &font, int maxWidth);

// The shared file-type icon list: filled on demand, an index is a position.
const QList<QIcon> &FileTypeIconList();
// The icon index, a TAB and the type name for FileName (which need not exist).
QString GetShellFileTypeInfo(const QString &fileName);
// The icon index for files with extension Ext ("." optional); -1 when none.
int GetShellIconIndexForExt(const QString &ext);

// Makes the folder with every missing parent; true also when it existed.
// A folder that cannot be made shows `Kan inte skapa katalog "<path>"` in
// the diagnostic box and gives false; an empty Path gives false.
bool ForceFolder(const QString &path);

// The folder picker. The start folder loses its trailing separator
// (BrowseForFolderEx keeps it on a root such as "C:\" or "/") and is
// selected when it exists. BrowseForFolder gives the chosen folder with a
// trailing separator, or StartFolder as passed when cancelled;
// BrowseForFolderEx gives true and sets Path, or false leaving it unchanged.
QString BrowseForFolder(const QString &startFolder);
bool BrowseForFolderEx(QString &path);
// The start folder of the last picker call.
QString BrowseStartFolder();

// Copies the files of a TAB list into the Target folder (made when missing),
// each through a temporary file renamed into place, keeping its last-write
// time. Without Confirm existing files are replaced; with Confirm the user
// is asked for each one, and "Nej" skips it. True when every file was
// copied; false for an empty list, a missing source or a skipped file.
bool ShellCopyFiles(const QString &files, const QString &target, bool confirm);

// The detail lines of a folder: name, TAB, size text
// ("0 kB" for an empty file, else size / 1024 + 1 and " kB"), TAB, date text,
// TAB, Folder with its trailing separator, TAB. Clears the shared list and,
// when Folder exists, fills it with one line per file; the count.
int ListFilesWithDetails(const QString &folder, const QString &masks);

// The last-write time in the locale's short date and long time; empty when
// the file is missing.
QString GetFileDateText(const QString &fileName);

// The local created, written and accessed times of an entry (milliseconds
// kept); created is the birth time where the file system keeps one, else
// the last-write time. False when there is no entry.
bool GetFileTimes(const QString &fileName, double &created, double &written, double &accessed);
// Created, TAB, written, TAB, accessed, TAB as "yyyy-mm-dd hh:nn:ss"; empty
// when there is no entry.
QString GetFileTimesText(const QString &fileName);

// Sets the last-write and last-access times that are not 0 (a creation time
// cannot be set here and is left alone). True when the file exists and the
// last time set was taken; with all three 0, true when the file exists.
bool SetFileTimes(const QString &fileName, double created, double written, double accessed);
// SetFileTimes of the three fields of GetFileTimesText; an empty or
// unreadable field leaves that time unchanged.
bool SetFileTimesFromText(const QString &fileName, const QString &times);

// Files and folders made from now on by this process give other accounts no
// permission: the umask becomes the user's with 007 added, and stays so for
// everything the program writes. The program folder, which an office may
// share through a group, is named here: when it is group-shared
// (IsGroupSharedFolder, as the package makes it), what the program makes in
// it or below it is given the group's rights by ShareWithOfficeGroup as it
// is made; otherwise new files in it and its folders get the group's read
// and write through the folders' default ACL, where the process may set one
// and the file system keeps it.
void RestrictNewFileModes(const QString &programFolder);
// Whether Folder is one that an office shares through its group: a folder
// with the set-group-ID bit (what is made in it belongs to its group) that
// the group may read, write and search. A folder with the group's rights
// but without that bit is not.
bool IsGroupSharedFolder(const QString &folder);
// Whether Path lies in the program folder RestrictNewFileModes named, or
// below it, and that folder is group-shared.
bool InGroupSharedProgramFolder(const QString &path);
// A file or folder the program has just made (or is making: Descriptor, when
// not -1, is the open file that is about to take Path's name) gets, when it
// lies in a group-shared program folder, the group's read and write (a
// folder its search and set-group-ID bit too) and nothing for other
// accounts; so do the folders between the program folder and it that this
// user made. Anything elsewhere keeps the mode the user's umask gave it.
// False when the entry's own mode is needed and cannot be set (it is
// another user's, or a link).
bool ShareWithOfficeGroup(const QString &path, int descriptor = -1);
// A file just made by a library that gives it a fixed mode (SQLite's 0644)
// gets read and write for the group when it lies in a group-shared program
// folder; true when it has them or needs none, false when the file is
// missing or its mode cannot be changed.
bool ShareNewFileWithGroup(const QString &fileName);
// Makes the file readable and writable by its owner alone (0600), or, in a
// group-shared program folder, by its owner and the group (0660), whose members are
// the program's users; false when that cannot be done.
bool KeepFileToProgramUsers(const QString &fileName);
// One of the program folder's own files, and whether the program writes it
// as well as reads it.
struct ProgramFolderFile {
  QString name;
  bool written;
};
// Empty when this user may use the program folder: search, read and write
// it, and read (and where written, write) each of Files that exists there.
// Otherwise the Swedish message that names the folder, the file that cannot
// be used and this user, and for a group-shared folder the group the user
// must be in and that a new login is needed once added; a name that is no
// regular file (a pipe) is told as such, without being opened. A folder or
// file that does not exist is no problem here.
QString ProgramFolderAccessProblem(const QString &folder, const QList<ProgramFolderFile> &files);
// Those of the files that exist and that other accounts may read or write.
QStringList FilesOthersCanRead(const QStringList &fileNames);
