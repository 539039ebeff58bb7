// A stored report: one text file "<name>.rep" in the report folder, lines of
// key "=" value. Lists are TAB-separated in memory and ";"-separated in the
// file.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ReportDefinition {
  QStringList Fields;        // field names in display order
  QStringList Sorting;       // "[name]" entries
  QStringList Rules;         // "field:operator:value"
  QStringList ColumnWidths;  // "name=width"
  QString PrintOut;          // tagged record, ";" between entries
  QString Layout;            // "Standard" or a file name in the report folder
  bool CurrentDataset = false;
};

// Reads the file's text (Windows-1252 or with a byte-order mark): the key is
// the text before the first "=", ignoring case; the first line of a key
// wins; other keys are ignored. Never throws.
ReportDefinition ParseReportDefinition(const QByteArray &bytes);

// The file text as the editor writes it: the keys in their fixed order, the
// lists only when not empty, "PrintOut" and "Layout" always, "CurrentDataset"
// only when set; CR LF. Windows-1252 without a mark, unless a character has
// no place there: then UTF-8 with its mark, so nothing turns into "?".
QByteArray ReportDefinitionText(const ReportDefinition &definition);

// Reads the file. Throws FileError when it cannot be read.
ReportDefinition LoadReportDefinition(const QString &fileName);
// Replaces the file safely (temporary file, then rename). Throws FileError
// when it cannot be written; the old file then stays as it was.
void SaveReportDefinition(const QString &fileName, const ReportDefinition &definition);

// 1 when "Method" of PrintOut is "File" (any case), 0 for any other
// non-empty PrintOut, -1 when it is empty.
int ReportOutputKind(const ReportDefinition &definition);

// True when Name can be a report's file name: not empty, not "." or "..",
// and without "/", "\", ":" or control characters.
bool IsReportNameUsable(const QString &name);

// The file of the report Name in Folder, found ignoring case (a new file
// keeps Name's spelling); empty when Name cannot be a report name.
QString ReportFilePath(const QString &folder, const QString &name);
