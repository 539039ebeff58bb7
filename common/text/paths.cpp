/*
 * Takes path texts apart, converts between stored relative and absolute forms, and finds names on
 * disk whatever their case. Most routines work on the text alone; only ResolvePathNoCase looks at
 * the disk. Expanding and making relative paths are counterparts that share the program folder as
 * default base, and the splitting routines all rest on LastPathDelimiter.
 */
#include "common/text/paths.h"

#include "common/text/program_folder.h"
#include "common/text/text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// Index of the dot that starts the extension of the file name part; -1 when none.
int ExtensionDot(const QString &path) {
  const int dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot in a folder name is no extension: in "a.b/c" the dot is at 1, before the delimiter at 3.
  return dot > LastPathDelimiter(path) ? dot : -1;
}

QString WithSeparators(QString path, QChar separator) {
  const QChar other = separator == QLatin1Char('/') ? QLatin1Char('\\') : QLatin1Char('/');
  path.replace(other, separator);
  return path;
}

bool StartsWithParentStep(const QString &path) {
  return path.size() >= 3 && path.startsWith(QLatin1String("..")) && IsPathSeparator(path.at(2));
}

QString BaseOrProgramFolder(const QString &base) {
  return base.isEmpty() ? GetProgramFolder() : base;
}

}  // namespace

bool IsPathSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

int LastPathDelimiter(const QString &path) {
  for (int i = path.size() - 1; i >= 0; --i) {
    const QChar c = path.at(i);
    // Counting ":" lets "C:a.txt" split into "C:" and "a.txt".
    if (IsPathSeparator(c) || c == QLatin1Char(':')) return i;
  }
  return -1;
}

QChar SeparatorFor(const QString &path) {
  return path.contains(QLatin1Char('\\')) && !path.contains(QLatin1Char('/')) ? QLatin1Char('\\')
                                                                               : QLatin1Char('/');
}

QString IncludeTrailingBackslashIfAny(const QString &path) {
  if (path.isEmpty() || IsPathSeparator(path.back())) return path;
  return path + SeparatorFor(path);
}

QString FolderPathOfSetting(const QString &folder) {
  if (folder.trimmed().isEmpty()) return QString();
  // Expansion handles the "\rest" and "..\rest" forms; a plain "Rapporter\" comes back unchanged
  // and is joined to the program folder next. That join adds no separator, so it relies on the
  // program folder ending with one.
  QString path = WithSeparators(ExpandRelativePath(folder), QLatin1Char('/'));
  if (QDir::isRelativePath(path)) path = WithSeparators(GetProgramFolder(), QLatin1Char('/')) + path;
  path = QDir::cleanPath(path);
  // cleanPath drops a trailing "/" except for the root, so it is put back here.
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

QString ParentFolderOf(const QString &folder) {
  QString result = folder;
  if (!result.isEmpty() && IsPathSeparator(result.back())) result.chop(1);
  if (result.isEmpty()) return folder;  // the root "/" or "\"
  result.truncate(LastPathDelimiter(result) + 1);
  if (result.isEmpty()) return result;  // a bare name has no parent
  // Reached for a drive: "C:\" was chopped to "C:", which ends in ":", and gets its separator
  // back. "C:\a\b\" already ended as "C:\a\".
  if (!IsPathSeparator(result.back())) result += SeparatorFor(folder);
  return result;
}

QString ExpandRelativePath(const QString &path, const QString &base) {
  if (path.isEmpty()) return path;
  const QString b = BaseOrProgramFolder(base);
  const QChar separator = SeparatorFor(b);

  if (StartsWithParentStep(path)) {
    QString folder = b;
    QString rest = path;
    // Each "..\" climbs one folder: "..\..\x" on "/srv/app/" goes through "/srv/" to "/" and gives
    // "/x".
    while (StartsWithParentStep(rest)) {
      rest.remove(0, 3);
      folder = ParentFolderOf(folder);
    }
    if (!rest.isEmpty() && IsPathSeparator(rest.front())) rest.remove(0, 1);
    if (!folder.isEmpty() && !IsPathSeparator(folder.back())) folder += separator;
    return folder + WithSeparators(rest, separator);
  }
  // Must come before the test for a single "\", which would otherwise join a server path to the
  // base.
  if (path.size() >= 2 && IsPathSeparator(path.at(0)) && IsPathSeparator(path.at(1))) return path;
  if (path.front() == QLatin1Char('\\')) {
    if (b.isEmpty()) return path;
    QString folder = b;
    if (!IsPathSeparator(folder.back())) folder += separator;
    return folder + WithSeparators(path.mid(1), separator);
  }
  if (path.startsWith(QLatin1String("..")) && !b.isEmpty()) {
    QString folder = b;
    if (!IsPathSeparator(folder.back())) folder += separator;
    return folder + WithSeparators(path.mid(2), separator);
  }
  return path;
}

QString MakeRelativePath(const QString &path, const QString &base) {
  QString b = BaseOrProgramFolder(base);
  if (b.isEmpty() || path.isEmpty()) return path;
  // Without its trailing separator the base leaves that separator at the front of the rest, where
  // it is checked below.
  if (IsPathSeparator(b.back())) b.chop(1);
  // The lowered copies serve the comparison only; the rest is cut from path itself and keeps its
  // case.
  const QString comparablePath = LowerCaseStr(WithSeparators(path, QLatin1Char('/')));
  const QString comparableBase = LowerCaseStr(WithSeparators(b, QLatin1Char('/')));
  if (!comparablePath.startsWith(comparableBase)) return path;
  const QString rest = path.mid(b.size());
  // The rest must begin at a separator, or "/srv/application" would count as lying below
  // "/srv/app".
  if (rest.isEmpty() || !IsPathSeparator(rest.front())) return path;
  // For base "/srv/app", "/srv/app/Data/x.txt" becomes "\Data\x.txt", which ExpandRelativePath can
  // join to a base again.
  return WithSeparators(rest, QLatin1Char('\\'));
}

QString ExtractFolderOf(const QString &path, bool withBackslash) {
  if (path.isEmpty()) return path;
  QString folder = path;
  if (path.contains(QLatin1Char('.'))) folder.truncate(LastPathDelimiter(path) + 1);
  if (withBackslash) {
    // The separator is chosen from the whole path, since the folder part may be empty by now.
    if (folder.isEmpty() || !IsPathSeparator(folder.back())) folder += SeparatorFor(path);
  } else if (!folder.isEmpty() && IsPathSeparator(folder.back())) {
    folder.chop(1);
  }
  return folder;
}

QString ExtractFileNameEx(const QString &path, bool withExtension) {
  const QString name = path.mid(LastPathDelimiter(path) + 1);
  return withExtension ? name : RemoveFileExt(name);
}

QString ExtractFileExtNoDot(const QString &path) {
  const int dot = ExtensionDot(path);
  return dot < 0 ? QString() : path.mid(dot + 1);
}

QString RemoveFileExt(const QString &path) {
  const int dot = ExtensionDot(path);
  // Only the last extension goes: "a.tar.gz" becomes "a.tar".
  return dot < 0 ? path : path.left(dot);
}

bool HasFileExt(const QString &path, const QString &ext) {
  // Ext is given without its dot; an empty Ext matches a path without an extension.
  return SameTextStr(ExtractFileExtNoDot(path), ext);
}

QString ResolvePathNoCase(const QString &path) {
  if (path.isEmpty()) return path;
  const QString native = WithSeparators(path, QLatin1Char('/'));
  // An exact hit saves listing any folder.
  if (QFileInfo::exists(native)) return native;

  const bool trailing = native.endsWith(QLatin1Char('/'));
  const QStringList parts = native.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString resolved = native.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  bool changed = false;
  int i = 0;
  for (; i < parts.size(); ++i) {
    const QString &part = parts.at(i);
    QString candidate = resolved + part;
    if (!QFileInfo::exists(candidate)) {
      // Nothing resolved yet means a relative path, so the search starts in the current folder.
      const QDir folder(resolved.isEmpty() ? QStringLiteral(".") : resolved);
      const QStringList entries = folder.entryList(
          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
      QString match;
      for (const QString &entry : entries) {
        if (QString::compare(entry, part, Qt::CaseInsensitive) == 0) {
          match = entry;
          break;
        }
      }
      // Leaves i at the component not found, so the loop after this one appends it and the rest as
      // given.
      if (match.isEmpty()) break;
      candidate = resolved + match;
      changed = true;
    }
    resolved = candidate + QLatin1Char('/');
  }
  // Returning native here keeps its doubled slashes, which the split dropped from parts.
  if (!changed) return native;
  for (; i < parts.size(); ++i) resolved += parts.at(i) + QLatin1Char('/');
  // Each component was added with a "/" behind it, so one is surplus. With "/srv/kort" on disk,
  // "/srv/KORT/new.txt" has become "/srv/kort/new.txt/" and loses the last "/".
  if (!trailing) resolved.chop(1);
  return resolved;
}
