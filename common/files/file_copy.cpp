/*
 * Copies a tab-separated list of files into one folder. Each file goes block by block through a
 * QSaveFile, so an existing target stays whole until the commit. A source that is missing,
 * declined or fails does not stop the rest; it turns the result false.
 */
#include "common/files/file_utils.h"
#include "common/files/save_file.h"

#include "common/messages/message_boxes.h"
#include "common/text/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Source into Destination through a temporary file in the target folder,
// renamed into place; the copy keeps the source's last-write time.
bool CopyOne(const QString &source, const QString &destination) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(destination);
  if (!out.open(QIODevice::WriteOnly)) return false;
  char buffer[64 * 1024];
  for (;;) {
    const qint64 got = in.read(buffer, sizeof buffer);
    if (got < 0) {
      out.cancelWriting();
      return false;
    }
    if (got == 0) break;
    if (out.write(buffer, got) != got) {
      out.cancelWriting();
      return false;
    }
  }
  if (!CommitSaveFile(out)) return false;
  QFile copy(destination);
  // The time is set after the commit, on the file under its final name; if this fails the copy
  // still counts as done.
  if (copy.open(QIODevice::ReadWrite))
    copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
  return true;
}

}  // namespace

bool ShellCopyFiles(const QString &files, const QString &target, bool confirm) {
  const QStringList sources = files.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  if (sources.isEmpty() || target.isEmpty()) return false;
  if (!QDir().mkpath(target)) return false;
  ShareWithOfficeGroup(target);
  const QString folder = IncludeTrailingBackslashIfAny(target);
  bool allCopied = true;
  for (const QString &source : sources) {
    const QFileInfo info(source);
    if (!info.isFile()) {
      allCopied = false;
      continue;
    }
    // The source's folder is dropped, so two sources with the same file name share one target and
    // the later replaces the earlier, after a question when confirm is set.
    const QString destination = folder + info.fileName();
    if (confirm && QFileInfo::exists(destination) &&
        MsgBox(QStringLiteral("Filen \"%1\" finns redan. Vill du ersätta den?").arg(destination),
               MB_YESNO | MB_ICONQUESTION) != IDYES) {
      allCopied = false;
      continue;
    }
    if (!CopyOne(source, destination)) allCopied = false;
  }
  return allCopied;
}
