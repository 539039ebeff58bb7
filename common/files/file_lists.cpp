/*
 * Finds the files of a folder by mask. The list functions clear and refill one list kept for the
 * whole process and return its size, so a caller must take what it needs before the next call.
 * Counting leaves that list alone.
 */
#include "common/files/file_utils.h"

#include "common/text/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The masks in use: left to right up to the first empty one; none means "*.*".
QStringList MasksOf(const QString &masks) {
  if (masks.isEmpty()) return {QStringLiteral("*.*")};
  QStringList result;
  for (const QString &mask : masks.split(QLatin1Char(';'))) {
    // An empty mask ends the search for more: "*.txt;;*.doc" gives "*.txt" alone, and ";*.txt"
    // gives none.
    if (mask.isEmpty()) break;
    result << mask;
  }
  return result;
}

// Files of Folder matching Mask, in the file system's order. "*.*" matches
// names without a dot too.
QFileInfoList FilesMatching(const QString &folder, const QString &mask) {
  const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
  return QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Unsorted);
}

enum class EntryForm { Path, Name, BaseName };

int ListByMasks(const QString &folder, const QString &masks, EntryForm form) {
  QStringList &list = SharedFileList();
  list.clear();
  if (folder.isEmpty()) return 0;
  const QString prefix = IncludeTrailingBackslashIfAny(folder);
  // Each mask is searched by itself and nothing removes duplicates, so "a*;*.txt" lists a.txt
  // twice.
  for (const QString &mask : MasksOf(masks)) {
    for (const QFileInfo &info : FilesMatching(folder, mask)) {
      switch (form) {
        case EntryForm::Path: list << prefix + info.fileName(); break;
        case EntryForm::Name: list << info.fileName(); break;
        case EntryForm::BaseName: list << RemoveFileExt(info.fileName()); break;
      }
    }
  }
  return list.size();
}

}  // namespace

QStringList &SharedFileList() {
  static QStringList list;
  return list;
}

int CountFilesByMask(const QString &folder, const QString &mask) {
  if (folder.isEmpty()) return 0;
  // The mask is passed on whole, not split at semicolons as the list functions do.
  return FilesMatching(IncludeTrailingBackslashIfAny(folder), mask.isEmpty() ? QStringLiteral("*.*") : mask)
      .size();
}

int ListFilesByMasks(const QString &folder, const QString &masks) {
  return ListByMasks(folder, masks, EntryForm::Path);
}

int ListFileNamesByMasks(const QString &folder, const QString &masks) {
  return ListByMasks(folder, masks, EntryForm::Name);
}

int ListFileBaseNamesByMasks(const QString &folder, const QString &masks) {
  return ListByMasks(folder, masks, EntryForm::BaseName);
}
