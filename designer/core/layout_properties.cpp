/*
 * Supplies the choices of the layout properties: size presets, sorted name lists and the table for
 * a new layout. Sizes are matched as formatted texts, and files are looked up without regard to
 * letter case. The name lists are all drawn from one shared file list, which ListFilesWithDetails
 * fills and SharedFileList then reads, so the two calls must stay together.
 */
#include "designer/core/layout_properties.h"

#include <QCollator>
#include <QFileInfo>
#include <algorithm>

#include "common/files/file_utils.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/text_helpers.h"
#include "designer/core/units.h"

namespace {

bool FileExistsNoCase(const QString &path) { return QFileInfo(ResolvePathNoCase(path)).isFile(); }

QString WithoutExtension(const QString &name) {
  // A dot in first place does not count as an extension: "a.b.vxb" gives "a.b", but ".tab" stays
  // ".tab".
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 ? name.left(dot) : name;
}

}  // namespace

const LayoutSizePreset *LayoutSizePresets() {
  // The positions are the preset numbers in LayoutSizeChoice; the first number after them, 3,
  // stands for the custom size.
  static const LayoutSizePreset presets[kLayoutSizePresetCount] = {
      {"A4", 210.0, 297.0}, {"Kortinlaga", 50.0, 82.0}, {"CR80", 54.0, 85.5}};
  return presets;
}

LayoutSizeChoice RecogniseLayoutSize(const QString &width, const QString &height) {
  LayoutSizeChoice choice;
  // Both sides are compared with two decimals, so "85.5" and "85,50" are the same measure and
  // floating-point noise plays no part.
  choice.width = FormatFixed2(StrToFloatAnySep(width.trimmed()));
  choice.height = FormatFixed2(StrToFloatAnySep(height.trimmed()));
  for (int i = 0; i < kLayoutSizePresetCount; ++i) {
    const LayoutSizePreset &preset = LayoutSizePresets()[i];
    const QString w = FormatFixed2(preset.width), h = FormatFixed2(preset.height);
    // Portrait is tried first, then the same preset with its sides exchanged. Width 85,5 and
    // height 54 fail as portrait CR80 but match it as landscape.
    for (const bool landscape : {false, true}) {
      if (choice.width == (landscape ? h : w) && choice.height == (landscape ? w : h)) {
        choice.preset = i;
        choice.landscape = landscape;
        return choice;
      }
    }
  }
  return choice;
}

QStringList FillLayoutNameList(const QString &folder, const QString &masks) {
  QStringList names;
  ListFilesWithDetails(folder, masks);
  // The file name is the first TAB-separated field of each line; the details after it are dropped.
  for (const QString &line : SharedFileList()) names.append(WithoutExtension(line.section(u'\t', 0, 0)));
  std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return SwedishCollator().compare(a, b) < 0; });
  return names;
}

QStringList FillTableList() {
  const QString folder = GetProgramFolder();
  QStringList names = FillLayoutNameList(folder, QStringLiteral("*.tab"));
  if (names.isEmpty()) names = FillLayoutNameList(ResolvePathNoCase(folder + QStringLiteral("/Sys")), QStringLiteral("*.tab"));
  return names;
}

QString NewLayoutTable(const QString &defaultTable, const QString &current) {
  const QString folder = GetProgramFolder() + u'/';
  if (FileExistsNoCase(folder + QStringLiteral("tessark.exe")) && FileExistsNoCase(folder + QStringLiteral("tessark.tab")))
    return QStringLiteral("Tessark");
  // An empty default is skipped, since it would otherwise look for a file named just ".tab".
  if (!defaultTable.isEmpty() && FileExistsNoCase(folder + QStringLiteral("sys/") + defaultTable + QStringLiteral(".tab")))
    return defaultTable;
  if (FileExistsNoCase(folder + QStringLiteral("sys/tessarkn.tab"))) return QStringLiteral("TessarkN");
  return current;
}

QStringList ChipLayoutList(const QString &folder) {
  QString masks = QStringLiteral("*.vxx");
  if (FileExistsNoCase(GetProgramFolder() + QStringLiteral("/dravonicproduktion.txt"))) masks += QStringLiteral(";*.xml");
  QStringList names;
  ListFilesWithDetails(folder, masks);
  // Unlike FillLayoutNameList, this keeps the extension, which tells the two file types apart.
  for (const QString &line : SharedFileList()) names.append(line.section(u'\t', 0, 0));
  std::sort(names.begin(), names.end(),
            [](const QString &a, const QString &b) { return SwedishCollator().compare(a, b) < 0; });
  // Added after sorting, so that it stays first whatever the collation.
  names.prepend(LangText(QStringLiteral("(Not used)"), QStringLiteral("(Används ej)")));
  return names;
}
