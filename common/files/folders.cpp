/*
 * Makes folders and runs the folder picker. Both Browse calls trim the start folder, store it in
 * StartFolder and then call PickFolder, which reads it from there, so the store must come first.
 * The stored text stays after a cancel too.
 */
#include "common/files/file_utils.h"

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString &StartFolder() {
  static QString folder;
  return folder;
}

// The chosen folder with a trailing separator; empty when cancelled.
QString PickFolder() {
  const QString &start = StartFolder();
  const QString shown = !start.isEmpty() && QFileInfo(start).isDir() ? start : QString();
  return IncludeTrailingBackslashIfAny(HookChooseFolder(QString(), shown));
}

}  // namespace

bool ForceFolder(const QString &path) {
  if (path.isEmpty()) return false;
  const QString folder = IncludeTrailingBackslashIfAny(path);
  if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) {
    ShareWithOfficeGroup(folder);
    return true;
  }
  ShowTextBox(QStringLiteral("Kan inte skapa katalog \"%1\"").arg(folder));
  return false;
}

QString BrowseStartFolder() { return StartFolder(); }

QString BrowseForFolder(const QString &startFolder) {
  QString start = startFolder;
  // A bare "/" becomes empty here, and PickFolder then shows no start folder.
  if (!start.isEmpty() && IsPathSeparator(start.back())) start.chop(1);
  StartFolder() = start;
  const QString chosen = PickFolder();
  return chosen.isEmpty() ? startFolder : chosen;
}

bool BrowseForFolderEx(QString &path) {
  QString start = path;
  // "/" is kept by the length test and "C:\" by the ":" before its separator, while "/home/"
  // becomes "/home".
  if (start.size() >= 2 && IsPathSeparator(start.back()) && start.at(start.size() - 2) != QLatin1Char(':'))
    start.chop(1);
  StartFolder() = start;
  const QString chosen = PickFolder();
  if (chosen.isEmpty()) return false;
  path = chosen;
  return true;
}
