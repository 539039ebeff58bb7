/*
 * Turns a TAB-separated file into list or label print jobs. ReadFileRows splits the text into
 * captions and rows; for each row LoadRecordVariables refills the variable lists of the shared
 * engine before the job takes its next step. The engine and the list job are global state, so the
 * calls must keep their order. A preview can lead to a second run over the same rows, this time on
 * the printer.
 */
#include "tools/layoutctl/report_print.h"

#include <QFile>
#include <QFileInfo>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/rounding.h"
#include "layout_engine/jobs/label_job.h"
#include "layout_engine/jobs/list_job.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"

bool ReadFileRows(const QString &fileName, FileRows &rows) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QStringList lines = LayoutTextLines(file.readAll());
  // Cleared only once the file is open, so a failed open leaves the caller's rows untouched. An
  // empty file succeeds with no captions and no rows.
  rows = FileRows();
  if (lines.isEmpty()) return true;
  rows.Captions = lines.first().split(QLatin1Char('\t'));
  for (qsizetype i = 1; i < lines.size(); ++i) rows.Rows.append(lines.at(i).split(QLatin1Char('\t')));
  return true;
}

void LoadRecordVariables(const QString &layoutFile, const FileRows &rows, int index) {
  LayoutEngine &engine = Engine();
  // Fresh empty lists drop the previous record's variables; without this each record would add to
  // the last.
  engine.FixedTextList.emplace();
  engine.PrintVariableList.emplace();
  AddPrintVariable(QStringLiteral("Rapportnamn"), QFileInfo(layoutFile).completeBaseName());
  AddPrintVariable(QStringLiteral("Antal poster"), QString::number(rows.Rows.size()));
  AddPrintVariable(QStringLiteral("Dagens datum"), FormatDatePicture(QStringLiteral("yyyy-mm-dd"), Now()));
  AddPrintVariable(QStringLiteral("Dagens datum och tid"), FormatDatePicture(QStringLiteral("yyyy-mm-dd hh:nn"), Now()));
  // The index must lie within the rows. A row shorter than the captions gives empty values for the
  // rest, and cells beyond the last caption are ignored.
  const QStringList &row = rows.Rows.at(index);
  for (qsizetype i = 0; i < rows.Captions.size(); ++i) AddPrintVariable(rows.Captions.at(i), row.value(i));
}

namespace {

// The list object's column widths (cwd, millimetres separated by ";") in
// quarter millimetres, and -1 as every alignment.
void SetListColumns(const FileRows &rows) {
  LayoutEngine &engine = Engine();
  // Empty parts are skipped, so "10;;20" gives the second column 20, not the third.
  const QStringList widths =
      GetLayValue(QStringLiteral("cwd"), engine.ListObjectLine).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  engine.ListColumnCaptions.clear();
  engine.ListColumnWidths.clear();
  engine.ListColumnAligns.clear();
  for (qsizetype i = 0; i < rows.Captions.size(); ++i) {
    engine.ListColumnCaptions += rows.Captions.at(i) + QLatin1Char('\t');
    // A width of 12.5 mm becomes 50, and 10.125 mm, 40.5 quarters, rounds to the even 40. Columns
    // past the last given width get no entry.
    if (i < widths.size())
      engine.ListColumnWidths += QString::number(RoundHalfEven(LayStrToFloat(widths.at(i)) * 4)) + QLatin1Char('\t');
    engine.ListColumnAligns += QStringLiteral("-1\t");
  }
}

bool RunList(const QString &layoutFile, PrintAtMode mode, const FileRows &rows) {
  ListJobArgs args;
  args.LayoutFile = layoutFile;
  args.Mode = mode;
  args.RowCount = int(rows.Rows.size());
  args.Step = ListStep::Begin;
  PrintList(args);
  if (ListJob().Status != ListJobStatus::Running) return false;
  SetListColumns(rows);
  int printed = 0;
  for (int i = 0; i < rows.Rows.size(); ++i) {
    LoadRecordVariables(layoutFile, rows, i);
    args.Step = ListStep::Row;
    PrintList(args);
    ++printed;
    if (ListJob().Status != ListJobStatus::Running) return false;
    // The row is already counted here, so a preview closed early still ends with End rather than
    // Abandon.
    if (mode == PrintAtMode::Preview && ListJob().PreviewFinished) break;
  }
  args.Step = printed > 0 ? ListStep::End : ListStep::Abandon;
  PrintList(args);
  return printed > 0 && ListJob().Status == ListJobStatus::Idle;
}

}  // namespace

bool PrintListRows(const QString &layoutFile, PrintAtMode mode, const FileRows &rows) {
  LayoutEngine &engine = Engine();
  bool printed = RunList(layoutFile, mode, rows);
  if (printed && mode == PrintAtMode::Preview && engine.ShowPreviewPrintButton && engine.PreviewPrintRequested)
    printed = RunList(layoutFile, PrintAtMode::Printer, rows);
  return printed;
}

bool PrintLabelRows(const QString &layoutFile, PrintAtMode mode, const FileRows &rows) {
  LayoutEngine &engine = Engine();
  auto run = [&](PrintAtMode runMode) {
    // Each run counts from zero, so printing after a preview starts again at the first record.
    int next = 0;
    return PrintLabels(layoutFile, runMode, 0, 0, 0, [&](bool) {
      if (next >= rows.Rows.size()) return false;
      LoadRecordVariables(layoutFile, rows, next++);
      return true;
    });
  };
  bool printed = run(mode);
  if (printed && mode == PrintAtMode::Preview && engine.ShowPreviewPrintButton && engine.PreviewPrintRequested)
    printed = run(PrintAtMode::Printer);
  return printed;
}
