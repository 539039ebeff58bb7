/*
 * Keeps a JPEG copy of a painted bitmap when a print-log folder exists and the engine prints on a
 * printer. The folder is looked up at each call, so making or removing it takes effect with the
 * next copy.
 */
#include "layout_engine/painters/print_log.h"

#include "common/files/file_utils.h"
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

QString ExistingFolder(const QString &path) {
  const QString found = ResolvePathNoCase(path);
  // A plain file of that name does not count.
  return QFileInfo(found).isDir() ? found + QLatin1Char('/') : QString();
}

// name, or name with " (n)" before ".jpg" for the first n from 2 not taken.
QString FreeName(const QString &name) {
  if (!QFileInfo::exists(name)) return name;
  // Cuts ".jpg", so name must end in those four characters: "a.jpg" becomes "a (2).jpg".
  const QString stem = name.left(name.size() - 4);
  for (int n = 2;; ++n) {
    const QString candidate = stem + QStringLiteral(" (%1).jpg").arg(n);
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

}  // namespace

QString PrintLogFolder() {
  const QString programFolder = GetProgramFolder();
  const QString own = ExistingFolder(programFolder + GetProgramName() + QStringLiteral(".Log.Print"));
  return own.isEmpty() ? ExistingFolder(programFolder + QStringLiteral("Log.Print")) : own;
}

void SavePrintLogCopy(const QImage &bitmap, const QString &label) {
  const QString folder = PrintLogFolder();
  // Tested before a name is sought, so a job without a log folder costs no encoding.
  if (folder.isEmpty() || Engine().CurrentPrintMode != PrintAtMode::Printer) return;
  const QString name =
      FreeName(FormatText(QStringLiteral("%s - %s.jpg"), {folder + TimeStampText(), label}));
  QImageWriter writer(name, "jpeg");
  writer.setQuality(70);
  // Converted because JPEG stores no alpha channel.
  if (writer.write(bitmap.convertToFormat(QImage::Format_RGB888)))
    ShareWithOfficeGroup(name);
  else
    WriteEngineLog(QStringLiteral("SavePrintLogCopy: %s: %s"), {name, writer.errorString()});
}
