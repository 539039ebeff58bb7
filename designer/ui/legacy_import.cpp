/*
 * Converts an old layout file into the designer's layout lines and reports what was left out.
 * ImportLegacyLayout sets up the engine's converter and hands it ResolveLegacyPicture as a
 * callback, so the missing-logo dialog can open in the middle of a conversion. Errors gather in a
 * list while the converter runs and are shown together once it has finished.
 */
#include "designer/ui/legacy_import.h"

#include <QFileInfo>

#include "common/messages/message_boxes.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "designer/core/design_objects.h"
#include "designer/ui/small_dialogs.h"
#include "layout_engine/reader/legacy_layout.h"

QString ResolveLegacyPicture(const QString &layoutFile, const QString &hint) {
  const QString layoutFolder = ExtractFolderOf(layoutFile, true);
  const QString name = ExtractFileNameEx(hint, true);
  // For a layout "/d/Kort/a.lay" and a hint ending in "foto.bmp", the order is the hint,
  // "/d/Logo/foto.bmp", then "/d/Kort/foto.bmp".
  QString found = ExistingPicturePath(hint);
  if (found.isEmpty() && !name.isEmpty())
    found = ExistingPicturePath(ParentFolderOf(layoutFolder) + QStringLiteral("Logo/") + name);
  if (found.isEmpty() && !name.isEmpty()) found = ExistingPicturePath(layoutFolder + name);
  if (found.isEmpty()) found = ShowMissingLogoDialog(hint);
  if (found.isEmpty()) return QString();
  return MakeRelativePath(found);
}

void ImportLegacyLayout(const QString &fileName, QStringList &lines) {
  const QString path = ResolvePathNoCase(fileName);
  if (!QFileInfo(path).isFile()) {
    MsgInfo(LangText(QStringLiteral("Can not find layout"), QStringLiteral("Kan inte hitta layout")) + u' ' +
            fileName);
    return;
  }
  QStringList errors;
  LegacyConvertOptions options;
  options.ExtraHeaderFields = {QStringLiteral("ver") + DesignLayout().version};
  options.Millimetres = QuarterMmText;  // 4 legacy pixels to the millimetre, whatever the zoom
  // The callback holds fileName by reference, which is enough because convertFile returns before
  // this function does.
  options.ResolvePicture = [&fileName](const QString &hint) { return ResolveLegacyPicture(fileName, hint); };
  options.DropUnresolvedPictures = true;
  options.Errors = &errors;
  LegacyLayoutConverter(options).convertFile(path, lines);
  if (errors.isEmpty()) return;
  // Each entry begins with the class name of the component left out.
  QString text = LangText(QStringLiteral("Some items could not be opened"), QStringLiteral("Vissa saker kunde inte öppnas"));
  for (const QString &error : std::as_const(errors)) text += QStringLiteral("\r\n") + error.section(u' ', 0, 0);
  MsgInfo(text);
}
