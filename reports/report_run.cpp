/*
 * Carries a stored report from its definition file to a text file, a workbook, the printer or a
 * preview. RunReport loads the definition, builds the query, reads it on a connection of its own
 * and chooses the output from the definition's output kind or the layout's extension. The
 * functions that take rows expect them to stand on the first row and read them forward; a second
 * pass has to call First again. ReportBusy holds off a second run until the first has ended, and
 * the running report's name is kept in RunningName for the print variables.
 */
#include "reports/report_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>
#include <optional>

#include "common/files/save_file.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/files/file_failure.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/locale_formats.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/rounding.h"
#include "common/text/system_names.h"
#include "common/ui/status_windows.h"
#include "database/db_connection.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/label_job.h"
#include "layout_engine/jobs/list_job.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/painters/list_painter.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/preview.h"
#include "platform/codecs.h"
#include "platform/xlsx_workbook.h"
#include "reports/report_query.h"
#include "reports/report_rules.h"

namespace {

const QChar kTab = QLatin1Char('\t');

// The name is kept after a run has ended, until the next run sets its own.
QString &RunningName() {
  static QString name;
  return name;
}

// Steps the progress window, repainting it at most every 100 ms.
class ProgressStepper {
 public:
  void step() {
    ++pending_;
    // The first step is shown at once, as the timer has not been started. Steps that follow within
    // 100 ms are collected in pending_, so a loop must call flush at its end or the last ones are
    // lost.
    if (timer_.isValid() && timer_.elapsed() < 100) return;
    flush();
  }
  void flush() {
    if (pending_ > 0) StepProgressBy(pending_);
    pending_ = 0;
    timer_.restart();
  }

 private:
  QElapsedTimer timer_;
  int pending_ = 0;
};

// A value on one line of a text file or cell: TAB as ";", line breaks as
// one blank.
QString OneLine(QString text) {
  text.replace(kTab, QLatin1Char(';'));
  // The pair must go before the single characters, or a CRLF would become two blanks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return text;
}

bool SamePrinter(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Leaves a printer that is already selected, in whatever case its name is written, as it is.
void SelectPrinterWhenOther(const QString &printer) {
  if (!SamePrinter(GetPrinterName(), printer)) SelectPrinter(printer);
}

void EnsureEngineLists() {
  LayoutEngine &engine = Engine();
  // Created only when missing, so the contents of existing lists are kept.
  if (!engine.FixedTextList) engine.FixedTextList.emplace();
  if (!engine.PrintVariableList) engine.PrintVariableList.emplace();
}

// A layout name that is a plain file name of the report folder.
bool IsPlainLayoutName(const QString &name) {
  // Separators, colons and ".." are turned down so that the report folder plus the name can't
  // point outside that folder.
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QLatin1Char(':')) && !name.contains(QStringLiteral(".."));
}

QString ExistingFile(const QString &path) {
  const QString resolved = ResolvePathNoCase(path);
  // A folder of that name does not count; the result is then empty, as for a missing file.
  return QFileInfo(resolved).isFile() ? resolved : QString();
}

void ShowFileNotSaved(const QString &fileName, const QString &reason) {
  MsgInfo(FormatText(QStringLiteral("Filen %s kunde inte sparas."), {fileName}) + QLatin1Char('\n') + reason);
}

// The text file in one encoding; false with reason when it cannot be
// written, or with needsUtf8 set when a value does not fit Windows-1252.
bool WriteTextFile(const QString &fileName, ReportRows &rows, bool utf8, bool &needsUtf8, QString &reason) {
  // QSaveFile leaves an existing file of that name untouched until the commit, so an export broken
  // off halfway does not destroy the earlier one.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    reason = file.errorString();
    return false;
  }
  auto encode = [&](const QString &line) -> bool {
    QByteArray bytes;
    if (utf8) {
      bytes = line.toUtf8();
    } else {
      bytes = platform::EncodeCp1252(line);
      // The bytes are decoded again and compared, since a character outside Windows-1252 does not
      // survive the round trip. reason stays empty in this case; needsUtf8 tells the caller to try
      // again.
      if (platform::DecodeCp1252(bytes) != line) {
        needsUtf8 = true;
        return false;
      }
    }
    bytes += "\r\n";
    if (file.write(bytes) != bytes.size()) {
      reason = file.errorString();
      return false;
    }
    return true;
  };
  // Only the UTF-8 form starts with a byte order mark, which lets readers tell it from the
  // Windows-1252 form.
  if (utf8 && file.write("\xEF\xBB\xBF", 3) != 3) {
    reason = file.errorString();
    file.cancelWriting();
    return false;
  }
  QStringList captions;
  // Captions pass through OneLine like the values, since a tab inside one would shift the columns
  // after it.
  for (const QString &field : rows.VisibleFields()) captions.append(OneLine(ReportFieldCaption(field)));
  // If this line already fails, the loop below does not run, but the progress window is still
  // opened and closed as a pair.
  bool ok = encode(captions.join(kTab));
  ShowProgressDlg(LangText(QStringLiteral("Creating file"), QStringLiteral("Skapar fil")), rows.RecordCount());
  ProgressStepper stepper;
  try {
    for (; ok && !rows.Eof(); rows.Next()) {
      stepper.step();
      // The end of the program stops the file between two rows; the
      // unfinished file is dropped below.
      if (EndRequested()) {
        // reason is left empty here, so WriteReportFile has to ask EndRequested before it shows a
        // message.
        ok = false;
        break;
      }
      QStringList values;
      for (const QString &field : rows.VisibleFields()) values.append(OneLine(rows.Text(field)));
      ok = encode(values.join(kTab));
    }
  } catch (const AppError &error) {
    reason = error.message();
    ok = false;
  }
  stepper.flush();
  CloseProgressDlg();
  if (!ok) {
    file.cancelWriting();
    return false;
  }
  if (!CommitSaveFile(file)) {
    reason = file.errorString();
    return false;
  }
  return true;
}

}  // namespace

const QString &CurrentReportName() { return RunningName(); }

void AddReportVariables(const QString &reportName, int recordCount) {
  // The time is read once, so the date alone and the date with time can't fall on different days
  // around midnight.
  const double now = Now();
  AddPrintVariable(QStringLiteral("Rapportnamn"), reportName);
  AddPrintVariable(QStringLiteral("Antal poster"), QString::number(recordCount));
  AddPrintVariable(QStringLiteral("Dagens datum"), FormatDatePicture(QStringLiteral("yyyy-mm-dd"), now));
  AddPrintVariable(QStringLiteral("Dagens datum och tid"),
                   FormatDatePicture(QStringLiteral("yyyy-mm-dd"), now) + QLatin1Char(' ') +
                       FormatDatePicture(CurrentLocaleFormats().shortTimeFormat, now));
}

// Tries in turn the standard layout when it is asked for by name, the definition's own layout
// file, a file named after the report and last Rapport.vxl. The extension of the file found later
// decides in RunReport which kind of job prints it.
QString ResolveReportLayout(const QString &name, const ReportDefinition &definition) {
  const QString folder = ReportFolder();
  QString layout;
  if (definition.Layout.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0) {
    layout = QStringLiteral("Rapport.vxl");
  } else if (IsPlainLayoutName(definition.Layout) && !ExistingFile(folder + definition.Layout).isEmpty()) {
    layout = definition.Layout;
  } else {
    // The test for an empty layout keeps the first hit, so a .vxl goes before a .vxe and a .vxb of
    // the same name.
    for (const char *ext : {".vxl", ".vxe", ".vxb"})
      if (layout.isEmpty() && !ExistingFile(folder + name + QLatin1String(ext)).isEmpty())
        layout = name + QLatin1String(ext);
    if (layout.isEmpty()) layout = QStringLiteral("Rapport.vxl");
  }
  // Empty only when the standard layout can't be found either.
  return FindReportLayoutFile(layout);
}

QString StandardReportLayoutFile() {
  // The copy in SYS goes before the one in Rapporter.
  for (const char *candidate : {"SYS/Rapport.vxl", "Rapporter/Rapport.vxl"}) {
    const QString found = ExistingFile(GetProgramFolder() + QLatin1String(candidate));
    if (!found.isEmpty()) return found;
  }
  return QString();
}

// Keeps the report's order and spelling and names the dropped fields in one message. An empty
// result is possible; RunReport then takes all the report fields.
QStringList AvailableReportFields(const QStringList &fields) {
  const QStringList known = ReportFieldNames();
  QStringList available;
  QStringList dropped;
  for (const QString &field : fields) {
    if (field.isEmpty()) continue;
    if (known.contains(field, Qt::CaseInsensitive))
      available.append(field);
    else
      dropped.append(field);
  }
  if (!dropped.isEmpty())
    MsgInfo(FormatText(QStringLiteral("Fälten %s saknas bland tillgängliga fält och har tagist bort från rapporten."),
                       {dropped.join(QStringLiteral(", "))}));
  return available;
}

QString FindReportLayoutFile(const QString &layout) {
  // A name with folder parts is not looked up at all and gives the standard layout.
  const QString found = IsPlainLayoutName(layout) ? ExistingFile(ReportFolder() + layout) : QString();
  return found.isEmpty() ? StandardReportLayoutFile() : found;
}

void PrintReportWithLayout(ReportMode mode, const QString &printer, const QString &layoutFile, ReportRows &rows,
                           const QStringList &columnWidths) {
  LayoutEngine &engine = Engine();
  EnsureEngineLists();
  ShowDispStatus(LangText(QStringLiteral("Loading layout"), QStringLiteral("Laddar layout")), false);
  if (mode == ReportMode::Print) SelectPrinterWhenOther(printer);
  ListJobArgs args;
  args.LayoutFile = layoutFile;
  args.Mode = mode == ReportMode::Print ? PrintAtMode::Printer : PrintAtMode::Preview;
  args.Step = ListStep::Begin;
  args.RowCount = rows.RecordCount();
  // The Begin step comes before the column set-up, which reads its names and widths from the
  // loaded list object.
  PrintList(args);

  // These lists live outside this call, so columns left by an earlier report must be cleared
  // before new ones are added.
  ListColumnFields().clear();
  engine.ListColumnWidths.clear();
  ListColumnAlignments().clear();
  QString names = GetLayValue(QStringLiteral("cnm"), LoadedListObject());
  names.replace(QLatin1Char(';'), kTab);
  // Splitting an empty text would give one empty entry, and the report would then look as if its
  // layout had a column.
  const QStringList layoutColumns = names.isEmpty() ? QStringList() : names.split(kTab);
  if (!layoutColumns.isEmpty()) {
    const QStringList widths = GetLayValue(QStringLiteral("cwd"), LoadedListObject()).split(QLatin1Char(';'));
    for (int j = 0; j < layoutColumns.size(); ++j) {
      QString c = layoutColumns.at(j);
      // An entry may read "field=variable"; the column takes the part after "=", cut off at
      // "[DB]". "Name=Title[DB]" gives the column "Title".
      if (c.contains(QLatin1Char('='))) c = c.mid(c.indexOf(QLatin1Char('=')) + 1);
      if (c.contains(QStringLiteral("[DB]"))) c = c.left(c.indexOf(QStringLiteral("[DB]")));
      ListColumnFields() += c + kTab;
      // Widths may be written with a decimal comma and are stored as whole numbers of quarter
      // units: "12,5" becomes 12.5 * 4 = 50.
      engine.ListColumnWidths +=
          QString::number(RoundHalfEven(LayStrToFloat(widths.value(j).replace(QLatin1Char(','), QLatin1Char('.'))) *
                                        4)) +
          kTab;
      ListColumnAlignments() += QStringLiteral("-1\t");
    }
  } else {
    for (const QString &field : rows.VisibleFields()) {
      // The layout names no columns, so the report's visible fields are used. The caption must be
      // the same as the variable name given for each row below, as it links the column to its
      // value.
      ListColumnFields() += ReportFieldCaption(field) + kTab;
      engine.ListColumnWidths += QString::number(ColumnWidthOf(field, columnWidths) + 1) + kTab;
      ListColumnAlignments() += QStringLiteral("-1\t");
    }
  }
  CloseDispStatus();
  ShowProgressDlg(LangText(QStringLiteral("Printing"), QStringLiteral("Skriver ut")), rows.RecordCount());
  ProgressStepper stepper;
  int printed = 0;
  // Read once after Begin, so that the end of this function can tell a job that never started from
  // one that started and printed nothing.
  const bool running = ListJob().Status == ListJobStatus::Running;
  for (; running && !rows.Eof(); rows.Next()) {
    // Emptied for each row so that a value missing in this row does not show the previous row's.
    // The report's own variables are then added again.
    engine.PrintVariableList->clear();
    AddReportVariables(RunningName(), rows.RecordCount());
    if (!layoutColumns.isEmpty()) {
      for (const QString &entry : layoutColumns) {
        QString field = entry;
        QString variable = entry;
        if (entry.contains(QLatin1Char('='))) {
          // The part before "=" is the field to read and the part after it the variable to fill.
          // Without "=" the entry serves as both.
          field = entry.left(entry.indexOf(QLatin1Char('=')));
          variable = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
        }
        for (QString *text : {&field, &variable})
          if (text->contains(QStringLiteral("[DB]"))) *text = text->left(text->indexOf(QStringLiteral("[DB]")));
        // A name the query doesn't have gets a second lookup through FindReportField. If the
        // result is unknown too, no variable is added for the column.
        if (rows.FieldName(field).isEmpty()) field = FindReportField(field);
        if (!rows.FieldName(field).isEmpty()) AddPrintVariable(variable, rows.Value(field));
      }
    } else {
      for (const QString &field : rows.VisibleFields()) AddPrintVariable(ReportFieldCaption(field), rows.Text(field));
    }
    if (mode == ReportMode::Preview) PreviewRunning() = true;
    args.Step = ListStep::Row;
    args.RowNumber = rows.RecNo();
    PrintList(args);
    ++printed;
    stepper.step();
    // The job's state is checked after each row, so a job that has stopped gets no more rows.
    if (ListJob().Status != ListJobStatus::Running) break;
    if (mode == ReportMode::Preview && PreviewClosed()) break;
  }
  stepper.flush();
  CloseProgressDlg();
  // End is sent only when a row was printed and the job is still running.
  if (printed > 0 && ListJob().Status == ListJobStatus::Running) {
    if (mode == ReportMode::Preview) PreviewRunning() = true;
    args.Step = ListStep::End;
    PrintList(args);
    if (mode == ReportMode::Preview && PrintAfterPreview()) {
      PrintAfterPreview() = false;
      PreviewRunning() = false;
      // The preview has read the rows, so the query is run again before printing. The call below
      // uses Print mode, which can't come back into this branch, so it nests one level deep.
      rows.First();
      PrintReportWithLayout(ReportMode::Print, printer, layoutFile, rows, columnWidths);
    }
  } else if (running) {
    // A job that was started has to be ended even when it got no rows. If Begin did not start one,
    // neither End nor Abandon is sent.
    args.Step = ListStep::Abandon;
    PrintList(args);
    MsgInfo(LangText(QStringLiteral("There is nothing to print"), QStringLiteral("Det finns inget att skriva ut")));
  }
}

void PrintReportLabels(ReportMode mode, const QString &printer, const QString &layoutFile, ReportRows &rows) {
  if (mode == ReportMode::Print) SelectPrinterWhenOther(printer);
  ReportUnitState &unit = ReportUnit();
  auto run = [&](PrintAtMode jobMode) {
    ShowProgressDlg(LangText(QStringLiteral("Printing labels"), QStringLiteral("Skriver ut etiketter")),
                    rows.RecordCount());
    ProgressStepper stepper;
    // PrintLabels asks for one label at a time. The callback fills the variables and images from
    // the current row, moves to the next row and returns true; false says that the rows are used
    // up.
    PrintLabels(layoutFile, jobMode, 0, 0, 0, [&](bool noImages) {
      if (rows.Eof()) return false;
      stepper.step();
      LayoutEngine &engine = Engine();
      EnsureEngineLists();
      engine.PrintVariableList->clear();
      // Goes through all the fields of the query, not just the visible ones, so a label layout can
      // use any of them. Each value is set under the field name and, where it differs, under the
      // caption too.
      for (const QString &field : rows.AllFields()) {
        const QString text = rows.Text(field);
        AddPrintVariable(field, text);
        const QString caption = ReportFieldCaption(field);
        if (caption.compare(field, Qt::CaseInsensitive) != 0) AddPrintVariable(caption, text);
      }
      if (!noImages) {
        // The images are made anew for each label; otherwise a holder without a photo or signature
        // could be shown with those of the label before.
        FreePrintImages();
        CreatePrintImages();
        QImage photo;
        QImage signature;
        // An empty or non-numeric value turns into 0, and the test below then skips fetching
        // pictures.
        const qint64 person = rows.Value(QStringLiteral("id_person")).toLongLong();
        if (unit.ImageCallback && person > 0) {
          try {
            unit.ImageCallback(person, photo, signature);
          } catch (const AppError &) {
            // A holder whose pictures cannot be read gets a label without them.
          }
        }
        if (!photo.isNull()) engine.PrintPhotoImage->setImage(photo, Picture::Kind::Jpeg);
        if (!signature.isNull()) engine.PrintSignatureImage->setImage(signature, Picture::Kind::Jpeg);
      }
      AddReportVariables(RunningName(), rows.RecordCount());
      // Moves on only after the values have been taken over, since rows.Text reads the current
      // row.
      rows.Next();
      return true;
    });
    stepper.flush();
    CloseProgressDlg();
  };
  if (mode == ReportMode::Preview) PreviewRunning() = true;
  run(mode == ReportMode::Print ? PrintAtMode::Printer : PrintAtMode::Preview);
  // The pass above used up the rows. Running the query again puts them back on the first row for a
  // print after the preview.
  rows.First();
  if (mode == ReportMode::Preview) {
    // The request is copied and then cleared before printing, so it can't set off another print
    // later.
    const bool print = PrintAfterPreview();
    PrintAfterPreview() = false;
    PreviewRunning() = false;
    if (print) {
      SelectPrinterWhenOther(printer);
      run(PrintAtMode::Printer);
    }
  }
  // Releases the images of the last label, which no following callback would free.
  FreePrintImages();
}

// Prints the layout once for the whole report. No row is passed in, so of the report's data this
// adds just the name, the record count and the dates.
void PrintReportCard(ReportMode mode, const QString &printer, const QString &layoutFile, int recordCount) {
  EnsureEngineLists();
  if (mode == ReportMode::Print) SelectPrinterWhenOther(printer);
  AddReportVariables(RunningName(), recordCount);
  if (mode == ReportMode::Preview) PreviewRunning() = true;
  PrintAtEx(layoutFile, mode == ReportMode::Print ? PrintAtMode::Printer : PrintAtMode::Preview, 0, MmOffset{}, 100,
            true);
  if (mode == ReportMode::Preview) {
    const bool print = PrintAfterPreview();
    PrintAfterPreview() = false;
    PreviewRunning() = false;
    // The nested call prints and does not preview, so it doesn't come here again.
    if (print) PrintReportCard(ReportMode::Print, printer, layoutFile, recordCount);
  }
}

bool WriteReportFile(const QString &fileName, ReportRows &rows) {
  const QString ext = ExtractFileExtNoDot(fileName);
  // Both Excel extensions go to the workbook writer, which shows its own error messages; any other
  // extension gives a text file.
  if (ext.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0 ||
      ext.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
    return ExportReportToExcel(fileName, rows);
  bool needsUtf8 = false;
  QString reason;
  // Windows-1252 is tried first. UTF-8 is used only when some value or caption does not fit, so
  // most characters of a Swedish report don't lead to a second pass.
  bool written = WriteTextFile(fileName, rows, false, needsUtf8, reason);
  if (!written && needsUtf8 && !EndRequested()) {
    try {
      // The first attempt may have stopped in the middle of the rows, so they are read again from
      // the start.
      rows.First();
      written = WriteTextFile(fileName, rows, true, needsUtf8, reason);
    } catch (const AppError &error) {
      reason = error.message();
    }
  }
  if (!written) {
    // Broken off by the end of the program: no file, and no message, which
    // nobody is there to read.
    if (!EndRequested()) ShowFileNotSaved(fileName, reason);
    return false;
  }
  QString folder = QFileInfo(fileName).absolutePath();
  // absolutePath ends without a slash except for the root folder, and the remembered folder is
  // kept with one.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  ReportUnit().LastFileFolder = folder;
  return true;
}

bool ExportReportToExcel(const QString &fileName, ReportRows &rows) {
  ShowDispStatus(QStringLiteral("Förbereder excel-dokument."), false);
  const QFileInfo target(fileName);
  // The temporary file is put in the target's own folder, so the rename at the end stays within
  // one file system. QTemporaryFile replaces the X characters to make the name unique.
  QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                           QStringLiteral("-XXXXXX.tmp"));
  QString error;
  bool ended = false;
  bool ok = temporary.open();
  if (!ok) error = FileWriteFailureText(errno);
  const QString temporaryName = temporary.fileName();
  if (ok) {
    // Closed so that the workbook can write under this name; the empty file keeps the name taken
    // until then.
    temporary.close();
    platform::XlsxWorkbook workbook(temporaryName, GetTempFolder());
    ok = workbook.addSheet(QStringLiteral("Data"));
    const QList<ColumnInfo> &columns = ReportUnit().TableColumnInfo;
    int column = 0;
    for (const QString &field : rows.VisibleFields()) {
      // 10 is the width for columns without a known text size; a text column gets the size the
      // table gives for it.
      int width = 10;
      for (const ColumnInfo &info : columns)
        if (info.name.compare(field, Qt::CaseInsensitive) == 0 && IsTextKind(info.kind) && info.size > 0)
          width = info.size;
      // Once ok is false the && chain skips the remaining workbook calls.
      ok = ok && workbook.setColumnWidth(column, width) &&
           workbook.writeString(0, column, ReportFieldCaption(field), true);
      ++column;
    }
    CloseDispStatus();
    ShowProgressDlg(QStringLiteral("Skapar xls fil"), rows.RecordCount());
    ProgressStepper stepper;
    try {
      // Sheet row 0 holds the captions, so the data starts at 1.
      for (int row = 1; ok && !rows.Eof(); rows.Next(), ++row) {
        stepper.step();
        // The end of the program stops the workbook between two rows; its
        // temporary file is removed below.
        if (EndRequested()) {
          ok = false;
          ended = true;
          break;
        }
        column = 0;
        for (const QString &field : rows.VisibleFields())
          ok = ok && workbook.writeString(row, column++, rows.Text(field).replace(kTab, QLatin1Char(';')));
      }
    } catch (const AppError &failure) {
      ok = false;
      error = failure.message();
    }
    stepper.flush();
    CloseProgressDlg();
    // Packing the rows into the workbook takes a while on a large report:
    // an end that came after the last row drops it as well.
    if (ok && EndRequested()) {
      ok = false;
      ended = true;
    }
    ShowDispStatus(QStringLiteral("Sparar excel-dokument."), false);
    if (ok) ok = workbook.close();
    // Runs only for failures of the workbook itself. A message caught while reading the rows is
    // kept, and an export ended by the program shows none.
    if (!ok && !ended && error.isEmpty()) {
      // The cause in Swedish; the library's own words to the log.
      WriteLogFile(FormatText(QStringLiteral("Excel-filen %s: %s"), {fileName, workbook.errorText()}), true,
                   QStringLiteral("log.txt"));
      error = workbook.systemError() != 0 ? FileWriteFailureText(workbook.systemError())
                                          : QStringLiteral("Arbetsboken kunde inte skrivas.");
    }
    // The finished workbook takes the target's name only after it has been closed without error,
    // so a failed export leaves an earlier file in place.
    if (ok && std::rename(QFile::encodeName(temporaryName).constData(), QFile::encodeName(fileName).constData()) != 0) {
      ok = false;
      error = FileWriteFailureText(errno);
    }
    // Made private as a temporary file: in the program folder, the group's.
    if (ok) ShareWithOfficeGroup(fileName);
  }
  if (!ok) QFile::remove(temporaryName);
  CloseDispStatus();
  // Broken off by the end of the program: no file, and no message, which
  // nobody is there to read.
  if (!ok && !ended)
    MsgInfo(FormatText(QStringLiteral("Kunde inte skapa Excel-filen %s."), {fileName}) + QLatin1Char('\n') + error);
  return ok;
}

// Runs one report from start to end and shows its own messages, returning nothing to the caller.
// Each early return after the busy flag is set relies on endOfRun for the clean-up.
void RunReport(const QString &name, ReportMode mode, bool closeQueryAfterwards) {
  ReportUnitState &unit = ReportUnit();
  // A call made while a report is still running is dropped without a message.
  if (unit.ReportBusy) return;
  const QString folder = ReportFolder();
  const QString path = ReportFilePath(folder, name);
  // Checked before the busy flag is set, so this return has nothing to undo.
  if (path.isEmpty() || !QFileInfo(path).isFile()) {
    MsgInfo(LangFormat(QStringLiteral("Report %s is missing"), QStringLiteral("Rapporten %s saknas."), {name}));
    return;
  }
  unit.ReportBusy = true;
  RunningName() = name;
  std::optional<DbConnection> readConnection;
  std::unique_ptr<ReportRows> rows;
  struct EndOfRun {
    bool close;
    std::unique_ptr<ReportRows> &rows;
    std::optional<DbConnection> &connection;
    ~EndOfRun() {
      // The order matters: the rows hold a reference to the connection and must go first. The busy
      // flag is cleared last, so no new run can start before the old one is closed down.
      rows.reset();
      connection.reset();
      if (close) CloseRuleQuery();
      ReportUnit().ReportBusy = false;
    }
  } endOfRun{closeQueryAfterwards, rows, readConnection};

  ReportDefinition definition;
  try {
    definition = LoadReportDefinition(path);
  } catch (const AppError &) {
    MsgInfo(FormatText(QStringLiteral("Rapporten %s kan inte läsas."), {name}));
    return;
  }
  const QString layout = ResolveReportLayout(name, definition);
  if (layout.isEmpty()) {
    MsgInfo(QStringLiteral("Layout saknas."));
    return;
  }
  QStringList fields = AvailableReportFields(definition.Fields);
  // A report with no usable field left shows all the fields instead of an empty page.
  if (fields.isEmpty()) fields = ReportFieldNames();

  // BuildRuleSql reads the table and the connection from the unit state, so the rule query has to
  // be open by now.
  if (!unit.RuleQueryOpen || !unit.Connection) {
    MsgInfo(QStringLiteral("Error in report."));
    return;
  }
  const RuleCondition condition = BuildRuleFilter(definition.Rules, ReportRuleFields());
  // A refused condition is passed in as it is. BuildRuleSql hands its refusal on, so the one test
  // below covers both rules and sorting.
  const ReportQuery query = BuildRuleSql(fields, {}, condition, definition.Sorting, definition.CurrentDataset);
  if (!query.refusal.isEmpty()) {
    MsgInfo(query.refusal);
    return;
  }
  try {
    readConnection.emplace();
    readConnection->open(unit.Connection->connectionString(), DbConnection::OpenMode::ReadOnly);
    rows = std::make_unique<ReportRows>(*readConnection, query);
    rows->First();
  } catch (const AppError &error) {
    MsgInfo(QStringLiteral("Error in report.\r\n\r\n") + error.message());
    return;
  }
  // First has already tried to read a row, so an empty result is known before a file dialog or
  // print job is started.
  if (rows->Eof()) {
    MsgInfo(QStringLiteral("Inget att rapportera."));
    return;
  }
  try {
    if (ReportOutputKind(definition) == 1) {
      // The first file of a session is offered in the report folder, later ones in the folder last
      // written to.
      if (unit.LastFileFolder.isEmpty()) unit.LastFileFolder = folder;
      FileChooserRequest request;
      request.mode = FileChooserRequest::Mode::Save;
      request.caption = QStringLiteral("Skapa fil");
      request.folder = FolderPathOfSetting(unit.LastFileFolder);
      request.fileName = request.folder + name + QStringLiteral(".txt");
      request.filter = QStringLiteral("Textfiler (*.txt);;Excel-arbetsböcker (*.xlsx)");
      const QStringList chosen = HookChooseFiles(request);
      // Cancelling the dialog ends the run without a message.
      if (chosen.isEmpty() || chosen.first().isEmpty()) return;
      QString fileName = chosen.first();
      // A name typed without an extension becomes a text file.
      if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".txt");
      WriteReportFile(fileName, *rows);
      return;
    }
    QString printer;
    // PrintOut is a list of "name=value" entries separated by ";". If Printer occurs more than
    // once, the last one counts.
    for (const QString &entry : definition.PrintOut.split(QLatin1Char(';'))) {
      const qsizetype eq = entry.indexOf(QLatin1Char('='));
      if (eq > 0 && entry.left(eq).compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0)
        printer = entry.mid(eq + 1);
    }
    // A preview may go on without a printer; printing may not.
    if (printer.isEmpty() && mode == ReportMode::Print) {
      MsgInfo(LangText(QStringLiteral("No printer is selected"), QStringLiteral("Skrivare måste anges.")));
      return;
    }
    // The extension chooses the job: .vxl prints the rows as a list, .vxe one label per row and
    // .vxb a single card for the whole report.
    const QString ext = ExtractFileExtNoDot(layout).toLower();
    if (ext == QLatin1String("vxl"))
      PrintReportWithLayout(mode, printer, layout, *rows, definition.ColumnWidths);
    else if (ext == QLatin1String("vxe"))
      PrintReportLabels(mode, printer, layout, *rows);
    else if (ext == QLatin1String("vxb"))
      PrintReportCard(mode, printer, layout, rows->RecordCount());
    FreePrintObjects();
  } catch (const AppError &) {
    // The print jobs show their own errors; the run still ends normally.
    CloseProgressDlg();
    CloseDispStatus();
  }
}

// Closes the rule query when the run ends. A caller that still needs it open has to use RunReport
// with false.
void RunReportByName(const QString &name, ReportMode mode) { RunReport(name, mode, true); }
