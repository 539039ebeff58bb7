/*
 * Keeps the images carried by layouts in one byte store with a text index, and finds image files
 * that a layout only names. AddEmbeddedLogo and GetEmbeddedLogo share the engine's LogoCache,
 * where an index line holds name, offset and size. FindLogoFile turns a stored name into
 * candidates through ResolveLayoutPath and has ExistingFile check them on disk. It changes the
 * caller's name only when a file is found.
 */
#include "layout_engine/reader/logo_files.h"

#include <QDir>
#include <QFileInfo>

#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

QString ProgramFolder() { return QDir::cleanPath(GetProgramFolder()); }

// A cleaned path keeps its final slash only when it is the root "/", which must not get a second
// one.
QString Join(const QString &folder, const QString &rest) {
  return folder.endsWith(QLatin1Char('/')) ? folder + rest : folder + QLatin1Char('/') + rest;
}

bool IsNetworkPath(const QString &path) {
  return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

// The path as it exists on disk when it names a file; else empty. A relative
// path is taken below the program folder.
QString ExistingFile(const QString &path) {
  const QString full = QDir::isRelativePath(path) ? Join(ProgramFolder(), path) : path;
  const QString found = ResolvePathNoCase(full);
  return QFileInfo(found).isFile() ? found : QString();
}

// Only a dot behind the last "/" counts, so "a.b/logo" has no extension. Backslashes must already
// be converted.
bool HasExtension(const QString &path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  return path.lastIndexOf(QLatin1Char('.')) > slash;
}

}  // namespace

void AddEmbeddedLogo(const QString &name, const QByteArray &image) {
  LogoCacheData &cache = Engine().LogoCache;
  // The offset is the store's size before the append, so the index line has to be written first:
  // after one image of 100 bytes the next starts at 100.
  cache.Index.append(name + QLatin1Char('\t') + QString::number(cache.Store.size()) + QLatin1Char('\t') +
                     QString::number(image.size()));
  cache.Store.append(image);
}

bool GetEmbeddedLogo(const QString &name, QByteArray *target) {
  LayoutEngine &engine = Engine();
  for (const QString &line : engine.LogoCache.Index) {
    if (!SameTextStr(GetTabField(0, line), name)) continue;
    bool offsetOk = false, sizeOk = false;
    const qint64 offset = GetTabField(1, line).toLongLong(&offsetOk);
    const qint64 size = GetTabField(2, line).toLongLong(&sizeOk);
    const qint64 storeSize = engine.LogoCache.Store.size();
    // The first line of the name decides, even when its range is bad. Comparing size with
    // storeSize - offset avoids an overflow of offset + size.
    if (!offsetOk || !sizeOk || size <= 0 || offset < 0 || offset > storeSize || size > storeSize - offset)
      return false;
    QByteArray &out = target ? *target : engine.LastLogoStream;
    out = engine.LogoCache.Store.mid(qsizetype(offset), qsizetype(size));
    return out.size() == size;
  }
  return false;
}

QString ResolveLayoutPath(const QString &path) {
  QString rest = path;
  rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (rest.startsWith(QLatin1String("../"))) {
    QString folder = ProgramFolder();
    // With the program folder /opt/app, "..\img\a.bmp" gives /opt/img/a.bmp.
    while (rest.startsWith(QLatin1String("../"))) {
      folder = QDir::cleanPath(Join(folder, QStringLiteral("..")));
      rest = rest.mid(3);
    }
    if (rest.startsWith(QLatin1Char('/'))) rest = rest.mid(1);
    return Join(folder, rest);
  }
  if (rest.startsWith(QLatin1String("//"))) return rest;
  // Both kinds start with "/" by now, so the original text has to tell a stored "\logo\a.bmp",
  // which starts at the program folder, from a native "/home/a.bmp", which stays.
  if (rest.startsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('\\')))
    return Join(ProgramFolder(), rest.mid(1));
  if (rest.startsWith(QLatin1String(".."))) return Join(ProgramFolder(), rest.mid(2));
  return rest;
}

QString FindImageFileByExt(const QString &fileName) {
  static const char *const kExtensions[] = {".jpg", ".jpeg", ".bmp", ".wmf", ".emf"};
  for (const char *ext : kExtensions) {
    const QString found = ExistingFile(fileName + QLatin1String(ext));
    if (!found.isEmpty()) return found;
  }
  return QString();
}

bool FindLogoFile(QString &fileName) {
  if (fileName.isEmpty()) return false;
  if (IsNetworkPath(fileName)) {
    WriteEngineLog(QStringLiteral("FindLogoFile - network path not reachable: %s"), {fileName});
    return false;
  }
  // A native absolute name is tried as it is; a stored "\name" never is.
  if (!fileName.startsWith(QLatin1Char('\\')) && QDir::isAbsolutePath(fileName)) {
    const QString found = ExistingFile(fileName);
    if (!found.isEmpty()) {
      fileName = found;
      return true;
    }
  }
  const QString resolved = ResolveLayoutPath(fileName);
  const bool relative = QDir::isRelativePath(resolved);
  const QString folder = ProgramFolder();
  // ExistingFile takes a relative name below the program folder, so this first candidate already
  // looks there, ahead of "dblogo" and "logo".
  QStringList candidates{resolved};
  if (relative)
    candidates << Join(Join(folder, QStringLiteral("dblogo")), resolved)
               << Join(Join(folder, QStringLiteral("logo")), resolved) << Join(folder, resolved);
  const bool withExtension = HasExtension(resolved);
  for (const QString &candidate : candidates) {
    // A name such as "logo.v2" counts as having an extension, so no other is tried for it.
    const QString found = withExtension ? ExistingFile(candidate) : FindImageFileByExt(candidate);
    if (!found.isEmpty()) {
      fileName = found;
      return true;
    }
  }
  return false;
}

bool FindLogoFileOrClear(QString &fileName) {
  if (FindLogoFile(fileName)) return true;
  fileName.clear();
  return false;
}
