/*
 * Works out facts about files from their names, and shapes names and sizes for storing or showing.
 * The functions share no state and do not change files; those that ask the file system give zero
 * or false for a missing file.
 */
#include "common/files/file_utils.h"

#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/format_text.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>

qint64 GetFileSizeByName(const QString &fileName) {
  QFileInfo info(fileName);
  // With a wildcard the first match in the folder's unsorted order is measured; when that is a
  // folder the size is 0.
  if (fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?'))) {
    const QFileInfoList found =
        info.dir().entryInfoList({info.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                        QDir::NoDotAndDotDot, QDir::Unsorted);
    if (found.isEmpty()) return 0;
    info = found.first();
  }
  if (!info.exists() || info.isDir()) return 0;
  return info.size();
}

QString FormatSizeKB(qint64 size) {
  qint64 kilobytes = RoundHalfEven(static_cast<double>(size) / 1024.0);
  // A small file would round to zero: 100 bytes is shown as 1 kB, not 0.
  if (size > 0 && kilobytes == 0) kilobytes = 1;
  return FormatText(QStringLiteral("%.0n kB"), {static_cast<double>(kilobytes)});
}

bool IsFileNewer(const QString &fileA, const QString &fileB) {
  const QFileInfo a(fileA);
  const QFileInfo b(fileB);
  if (!a.exists() || !b.exists()) return false;
  // Times are cut to two-second steps: 2000 ms and 3999 ms both give step 1, so neither file is
  // newer.
  const qint64 stepA = a.lastModified().toMSecsSinceEpoch() / 2000;
  const qint64 stepB = b.lastModified().toMSecsSinceEpoch() / 2000;
  return stepA > stepB;
}

QString MakeValidFileName(const QString &name, bool allowBackslash) {
  QString result = name;
  // In "a.b.txt" this is 3, so that dot stays and the one at 1 becomes "_". Under four characters
  // it is negative and no dot stays.
  const int extensionDot = result.size() - 4;  // 0-based place of the dot of a three-letter extension
  for (int i = 0; i < result.size(); ++i) {
    const char16_t c = result.at(i).unicode();
    const bool bad = c < 0x20 || c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' ||
                     c == u'>' || c == u'?' || c == u'|' || (c == u'\\' && !allowBackslash) ||
                     (c >= 0x7F && c <= 0x90) || (c >= 0x93 && c <= 0x9F) ||
                     (c == u'.' && i != extensionDot);
    // One character replaces one, so the length and the extension's place stay valid.
    if (bad) result[i] = QLatin1Char('_');
  }
  return result;
}

QString ExtractParentFolder(const QString &path) {
  QString folder = path;
  // One closing separator is dropped first, so "/a/b/" and "/a/b" both give "/a/".
  if (!folder.isEmpty() && IsPathSeparator(folder.back())) folder.chop(1);
  folder.truncate(LastPathDelimiter(folder) + 1);
  return folder;
}

bool FolderExists(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString ShortenPathForDisplay(const QString &path, const QFont &font, int maxWidth) {
  const QFontMetrics metrics(font);
  if (metrics.horizontalAdvance(path) <= maxWidth) return path;
  const QChar separator = SeparatorFor(path);
  QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
  if (parts.size() < 3) return path;  // nothing between the root and the name
  const QString root = parts.takeFirst();
  const QString name = parts.takeLast();
  const QString head = root + separator + QStringLiteral("...") + separator;
  QString shortened;
  // Folders go from the left until the text fits: "/a/b/c.txt" becomes "/.../b/c.txt", then
  // "/.../c.txt". The last form is returned even if still too wide.
  while (!parts.isEmpty()) {
    parts.removeFirst();
    shortened = head + (parts.isEmpty() ? QString() : parts.join(separator) + separator) + name;
    if (metrics.horizontalAdvance(shortened) <= maxWidth) break;
  }
  return shortened;
}
