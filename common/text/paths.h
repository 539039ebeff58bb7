// Path texts: stored relative paths, folder and file-name parts, and the
// case-insensitive look-up of stored names on disk.
//
// Every routine accepts "\" and "/" as separators. Where a routine adds a
// separator it writes "\" when the path it extends holds "\" and no "/",
// else "/"; so stored Windows forms keep theirs and native paths get "/".
// Drive letters, ":" and UNC forms are handled as text.
#pragma once

#include <QString>

// The separator to add to Path: "\" when Path holds "\" and no "/", else "/".
QChar SeparatorFor(const QString &path);

// True for "\" and "/".
bool IsPathSeparator(QChar c);

// Index of the last separator or ":" in Path; -1 when it has none.
int LastPathDelimiter(const QString &path);

// Path with a separator appended when it is non-empty and does not end with one.
QString IncludeTrailingBackslashIfAny(const QString &path);

// A folder as settings store it ("Rapporter\", "..\Delat\", "/srv/kort/":
// relative to the program folder or absolute, with "\" or "/") as a folder
// of this system, to join file names to: absolute, "/" as separator and a
// trailing "/". Empty stays empty.
QString FolderPathOfSetting(const QString &folder);

// The parent of Folder, with a trailing separator: one trailing separator is
// dropped, then everything after the last separator or ":". A root ("/",
// "C:\") is its own parent.
QString ParentFolderOf(const QString &folder);

// The absolute path of a stored relative path. An empty Base means the
// program folder. "\rest" is below Base, "..\rest" below its parent (once per
// "..\", never above the root), "\\server\..." and any other path stay as
// they are. A path that begins with a single "/" is an absolute native path
// and also stays. The rest joined to a native base gets "/" separators.
QString ExpandRelativePath(const QString &path, const QString &base = QString());

// The stored form of Path: "\" and the rest (written with "\") when Path lies
// below Base (compared ignoring case), else Path unchanged. An empty Base
// means the program folder.
QString MakeRelativePath(const QString &path, const QString &base = QString());

// The folder part of Path. An empty Path gives the empty text; a Path without
// any "." is taken as a folder as it is; otherwise the part up to and
// including the last separator or ":". With withBackslash a separator is
// ensured at the end (an empty folder part becomes one separator); without
// it one trailing separator is removed.
QString ExtractFolderOf(const QString &path, bool withBackslash);

// The file name part of Path (after the last separator or ":"), with or
// without its extension.
QString ExtractFileNameEx(const QString &path, bool withExtension);

// What follows the last "." of the file name part; empty when it has none.
QString ExtractFileExtNoDot(const QString &path);

// Path without the extension of its file name part (and without that dot).
QString RemoveFileExt(const QString &path);

// True when the extension of Path equals Ext, ignoring case.
bool HasFileExt(const QString &path, const QString &ext);

// Path as it exists on disk: each component missing in its exact case is
// replaced by the entry of its folder that equals it ignoring case (the
// first in sorted order). Components after the first one that cannot be
// found are kept as given, so a new file below an existing folder still
// lands in that folder. The result always uses "/", also for a path that
// does not exist at all.
QString ResolvePathNoCase(const QString &path);
