// The plain half of the layout properties: the size presets and how a size
// is recognised, the layout and table name lists, and the table a new
// layout takes.
#pragma once

#include <QString>
#include <QStringList>

// The size presets of the layout properties, in millimetres (portrait).
struct LayoutSizePreset {
  const char *caption;
  double width;
  double height;
};
// "A4", "Kortinlaga", "CR80"; "Egen" (index 3) is no preset.
const LayoutSizePreset *LayoutSizePresets();
inline constexpr int kLayoutSizePresetCount = 3;
inline constexpr int kCustomSizeIndex = 3;

// What the size page shows for a size: the preset and orientation that
// match the two measures as "0,00" texts, or the custom size with them.
struct LayoutSizeChoice {
  int preset = kCustomSizeIndex;
  bool landscape = false;  // only for a preset
  QString width;           // the formatted texts
  QString height;
};
// The measures are read with "," or "."; a text that is no number throws
// ConversionError.
LayoutSizeChoice RecogniseLayoutSize(const QString &width, const QString &height);

// The names of the files of folder matching the ";"-separated masks,
// without their extension (only the last "." goes), sorted.
QStringList FillLayoutNameList(const QString &folder, const QString &masks);

// The data-field tables: the ".tab" names of the program folder, or, when
// it has none, of its folder "Sys".
QStringList FillTableList();

// The table a new card layout takes: "Tessark" when the program folder
// holds both "tessark.exe" and "tessark.tab", else defaultTable when
// "Sys/<defaultTable>.tab" exists, else "TessarkN" when "Sys/tessarkn.tab"
// exists, else current. Names are found without regard to case.
QString NewLayoutTable(const QString &defaultTable, const QString &current);

// The chip layout files (".vxx", and ".xml" when the program folder holds
// "dravonicproduktion.txt") of the folder, sorted, after "(Används ej)".
QStringList ChipLayoutList(const QString &folder);
