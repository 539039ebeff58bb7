/*
 * Runs a list print as a chain of separate calls, with a short-lived ListCall for each one working
 * on the state that ListJob keeps. Begin opens the printer document, PDF or preview page and loads
 * the layout, Row paints one line and breaks a full page first, End delivers the result and
 * Abandon drops it. PrintList lets Row, End and Abandon through only while the status is Running.
 * It holds PrintBusy during the step and turns exceptions into ListCall::fail, which closes what
 * is open. Canvas, scale and layout lines sit in the shared engine, so run sets the mode and
 * canvas again before the step.
 */
#include "layout_engine/jobs/list_job.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <cmath>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/log_session.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/jobs/pdf_output.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/printers.h"
#include "platform/metafile.h"
#include "layout_engine/painters/list_painter.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/preview.h"

namespace {

// The log session of the running list job, from its first call to its last.
std::unique_ptr<LogSession> &JobLogs() {
  static std::unique_ptr<LogSession> logs;
  return logs;
}

}  // namespace

namespace {

QString Key(const char *key, const QString &line) { return GetLayValue(QLatin1String(key), line); }

// Values other than 1 and 2 leave the printer's options untouched. The change is made in the print
// target's own options, so it has to come before the document is begun.
void SetOrientation(const QString &printer, int orientation) {
  if (orientation != 1 && orientation != 2) return;
  PrintJobOptions &options = CurrentPrintTarget().jobOptions(printer);
  options.Orientation = orientation == 2 ? PaperOrientation::Landscape : PaperOrientation::Portrait;
  options.OrientationSet = true;
}

// One call of the job: the engine's state plus what the call needs.
class ListCall {
 public:
  ListCall(const ListJobArgs &args) : args_(args), engine_(Engine()), job_(ListJob()) {}

  void run();
  // Ends whatever is open and marks the job failed; shows a message that
  // is not empty.
  void fail(const QString &message);

 private:
  bool printer() const { return job_.Mode == PrintAtMode::Printer; }
  bool pdf() const { return job_.Mode == PrintAtMode::PdfPage; }
  bool preview() const { return job_.Mode == PrintAtMode::Preview; }
  MmOffset offsets() const;
  void begin();
  void row();
  void end();
  void abandon();
  void beginDocument(const QString &title);
  void restartDocument(const QString &orientation);
  void newPreviewPage();
  // Shows the page under way; true when Next was pressed.
  bool showPreviewPage(bool offerNext);
  void freePreview();
  void restoreOrientation();
  void loadFront(bool force);
  void setUpList();

  ListJobArgs args_;
  LayoutEngine &engine_;
  // Refers to the state owned by the engine, so what one call changes here is still there for the
  // next ListCall.
  ListJobState &job_;
};

// The preview ignores the caller's offsets and a PDF takes them as given. For a printer the
// unprintable margin, in pixels, is turned into mm and taken off: at 600 dpi (23.62 pixels per mm)
// a margin of 100 pixels is 4.23 mm, so an offset of 10 becomes 5.77. This needs the scale that
// begin sets.
MmOffset ListCall::offsets() const {
  MmOffset offset{args_.OffsetTop, args_.OffsetLeft};
  if (preview()) return MmOffset{};
  if (printer() && engine_.PrintCanvasCaps) {
    offset.Top -= engine_.PrintCanvasCaps->PhysicalOffsetY / engine_.PixelsPerMmY;
    offset.Left -= engine_.PrintCanvasCaps->PhysicalOffsetX / engine_.PixelsPerMmX;
  }
  return offset;
}

void ListCall::beginDocument(const QString &title) {
  QPainter *canvas = CurrentPrintTarget().begin(job_.Printer, title);
  if (!canvas) throw AppError(QStringLiteral("Utskriften kunde inte skickas till skrivaren ") + job_.Printer);
  // Set only once the target has given a canvas; fail relies on it to know that there is a
  // document to abort and options to restore.
  job_.Printing = true;
  job_.Canvas = canvas;
  engine_.PrintCanvas = canvas;
  engine_.PrintCanvasCaps = CurrentPrintTarget().deviceCaps(job_.Printer);
}

// The orientation is a job option, so the open document is dropped and a new one begun. No page
// content is lost, because begin calls this before the first row is painted.
void ListCall::restartDocument(const QString &orientation) {
  CurrentPrintTarget().abort();
  job_.Printing = false;
  SetOrientation(job_.Printer, orientation.toInt());
  beginDocument(QStringLiteral("Tessark"));
}

void ListCall::loadFront(bool force) {
  const QString &file = args_.LayoutFile;
  if (file.isEmpty()) return;
  const QString key = LayoutFileKey(file);
  // Without force, a layout whose key matches the loaded one keeps its lines and logo cache. Row
  // forces the load when the file name changes between pages.
  if (!force && key == engine_.LoadedLayoutKey.Front) return;
  engine_.LoadedLayoutKey.Front = key;
  engine_.CurrentLayoutName = file;
  engine_.LayoutLines.clear();
  engine_.LogoCache = LogoCacheData();
  OpenLayoutFile(file, engine_.LayoutLines);
}

void ListCall::setUpList() {
  engine_.ListObjectLine = FindListObjectLine(engine_.LayoutLines);
  bool ok = false;
  const int rows = Key("rco", engine_.ListObjectLine).trimmed().toInt(&ok);
  // A missing, unreadable, zero or negative row count falls back to 50, which also keeps the page
  // count division in row from dividing by zero.
  job_.RowsPerPage = ok && rows > 0 ? rows : 50;
}

void ListCall::begin() {
  // A new job: whatever an earlier one left open is closed first.
  if (job_.Printing) CurrentPrintTarget().abort();
  if (PdfOutputOpen()) EndPdfOutput(false);
  // The reset below would lose the mode that run has just worked out, including the switch from
  // printer to PDF, so it is carried over.
  const PrintAtMode mode = job_.Mode;
  job_ = ListJobState();
  job_.Mode = mode;
  platform::ClearMetafileCache();  // metafiles are converted once per job
  JobLogs() = std::make_unique<LogSession>();
  job_.Status = ListJobStatus::Running;

  if (preview()) {
    newPreviewPage();
  } else if (printer()) {
    RefreshPrinterDevMode();
    job_.Printer = GetPrinterName();
    int orientation = args_.Orientation;
    if (orientation == 0) {
      const QString first = ReadLayoutFirstLine(args_.LayoutFile);
      // Only a sheet of exactly 297 x 210 gives landscape here; 210 x 297 or a missing size gives
      // portrait.
      orientation = LayStrToFloat(GetLayValueNoCase(QStringLiteral("wid"), first)) == 297 &&
                            LayStrToFloat(GetLayValueNoCase(QStringLiteral("hei"), first)) == 210
                        ? 2
                        : 1;
    }
    // Copied before SetOrientation changes the options, so that restoreOrientation can put the
    // printer back as it was.
    job_.SavedOptions = CurrentPrintTarget().jobOptions(job_.Printer);
    SetOrientation(job_.Printer, orientation);
    beginDocument(ApplicationTitle());
  } else {
    if (!BeginPdfOutput(args_.LayoutFile)) {
      // With the status at Cancelled, PrintList ignores the rows and the end call that follow.
      job_.Status = ListJobStatus::Cancelled;
      return;
    }
    job_.Canvas = engine_.PrintCanvas;
  }

  if (printer()) {
    // Pixels per mm is dots per inch over 25.4, so 600 dpi gives 23.62. The preview has no branch
    // here, since newPreviewPage has already called SetCanvasResolution.
    engine_.PixelsPerMmX = engine_.PrintCanvasCaps->DpiX / 25.4;
    engine_.PixelsPerMmY = engine_.PrintCanvasCaps->DpiY / 25.4;
    engine_.LogPixelsY = engine_.PrintCanvasCaps->DpiY;
  } else if (pdf()) {
    engine_.PixelsPerMmX = engine_.PixelsPerMmY = PdfResolution() / 25.4;
    engine_.LogPixelsY = PdfResolution();
  }
  engine_.LayoutZoom = args_.Zoom;
  engine_.DrawnExtent = {};
  job_.IsListLayout = QFileInfo(args_.LayoutFile).suffix().compare(QLatin1String("vxl"), Qt::CaseInsensitive) == 0;
  loadFront(false);
  setUpList();

  // The template is not drawn on list pages; its orientation counts.
  const QString header = engine_.LayoutLines.value(0);
  const QString mal = Key("mal", header);
  // "BacksideNewPage" is a keyword and not a file name. Another value names a ".vxm" file in the
  // layout's own folder.
  const QString templateFile = mal.isEmpty() || mal == QLatin1String("BacksideNewPage")
                                   ? QString()
                                   : QFileInfo(args_.LayoutFile).absolutePath() + QLatin1Char('/') + mal +
                                         QStringLiteral(".vxm");
  QString orientationLine = header;
  if (!templateFile.isEmpty() && QFileInfo::exists(templateFile)) {
    engine_.TemplateLayoutLines.clear();
    OpenLayoutFile(templateFile, engine_.TemplateLayoutLines);
    engine_.LoadedLayoutKey.Template = LayoutFileKey(templateFile);
    orientationLine = engine_.TemplateLayoutLines.value(0);
  }
  const QString ori = Key("ori", orientationLine);
  // An orientation in the template, or in the list's own header when no template file exists,
  // overrides the one chosen above. Values other than 1 and 2 restart the document with the
  // orientation unchanged.
  if (printer() && !ori.isEmpty()) restartDocument(ori);
  job_.RowOnPage = 0;
  job_.PageNumber = 1;
}

void ListCall::newPreviewPage() {
  // The old painter must go before its bitmap is replaced, because a QPainter may not outlive the
  // image it paints on.
  job_.PreviewPainter.reset();
  job_.PreviewBitmap = NewPreviewBitmap();
  job_.PreviewPainter = std::make_shared<QPainter>(&job_.PreviewBitmap);
  job_.Canvas = job_.PreviewPainter.get();
  engine_.PrintCanvas = job_.Canvas;
  SetCanvasResolution(job_.PreviewBitmap);
}

bool ListCall::showPreviewPage(bool offerNext) {
  // Ends painting before the bitmap is copied. The copy is cut to the drawn extent, so the window
  // does not show the unused rest of the bitmap.
  job_.PreviewPainter.reset();
  engine_.PrintCanvas = nullptr;
  QImage shown = job_.PreviewBitmap.copy(0, 0, engine_.DrawnExtent.Width, engine_.DrawnExtent.Height);
  const int result = ShowPreviewWindow(shown, engine_.ShowPreviewPrintButton, offerNext);
  engine_.PreviewPrintRequested = PreviewPrintPressed && engine_.ShowPreviewPrintButton;
  return offerNext && result == kPreviewNext;
}

void ListCall::freePreview() {
  job_.PreviewPainter.reset();
  job_.PreviewBitmap = QImage();
  // Clears the engine's canvas only when it is this job's own, and does so before the pointer to
  // compare with is lost.
  if (engine_.PrintCanvas == job_.Canvas) engine_.PrintCanvas = nullptr;
  job_.Canvas = nullptr;
}

void ListCall::restoreOrientation() {
  if (!job_.Printer.isEmpty()) CurrentPrintTarget().jobOptions(job_.Printer) = job_.SavedOptions;
}

void ListCall::row() {
  // Rounds up: 101 rows at 50 a page give (101 + 49) / 50 = 3, and 0 rows give 0. An unknown row
  // count leaves the variables empty.
  const QString count =
      args_.RowCount >= 0 ? QString::number((args_.RowCount + job_.RowsPerPage - 1) / job_.RowsPerPage) : QString();
  SetPrintVariable(QStringLiteral("PageCount"), count);
  SetPrintVariable(QStringLiteral("List.PageCount"), count);
  if (preview() && job_.PreviewFinished) return;

  // The page is broken when the next row arrives, not when the last one fits, so 100 rows at 50 a
  // page end on page 2 with no empty third page.
  if (job_.RowOnPage >= job_.RowsPerPage) {
    job_.RowOnPage = 0;
    ++job_.PageNumber;
    if (printer()) {
      if (!CurrentPrintTarget().newPage()) throw AppError(QStringLiteral("Skrivaren tog inte emot en ny sida"));
    } else if (pdf()) {
      NewPdfPage();
    } else {
      // Next is offered only when the row count is known; with -1 the preview ends after its first
      // full page.
      const bool next = showPreviewPage(args_.RowCount >= 0);
      newPreviewPage();
      // The current row is still painted, on the new page, which is why that page is made first.
      // Later rows return early and end does not show the page.
      if (!next) job_.PreviewFinished = true;
    }
    // A different layout file takes effect only at a page break, and its own row count then
    // applies from the new page on.
    if (!args_.LayoutFile.isEmpty() && args_.LayoutFile != engine_.CurrentLayoutName) {
      loadFront(true);
      setUpList();
    }
  }
  const QString page = QString::number(job_.PageNumber);
  // Set before PrintOut, so that the layout painted for the new page finds the new number.
  SetPrintVariable(QStringLiteral("PageNo"), page);
  SetPrintVariable(QStringLiteral("List.PageNo"), page);
  const MmOffset offset = offsets();
  // On a page's first row the layout is painted first, then the list object with index -1, then
  // row 0; later rows add only themselves.
  if (job_.RowOnPage == 0) {
    PrintOut(engine_.LayoutLines, job_.Mode, PageRotation(0), offset);
    PaintListObject(-1, offset);
  }
  PaintListObject(job_.RowOnPage, offset);
  ++job_.RowOnPage;
}

void ListCall::end() {
  if (printer()) {
    // Cleared first so that fail, reached by the throw below, does not abort a document already
    // ended. As fail then skips the restore too, the orientation is put back before the throw.
    job_.Printing = false;
    engine_.PrintCanvas = nullptr;
    const bool accepted = CurrentPrintTarget().end();
    restoreOrientation();
    if (!accepted) throw AppError(QStringLiteral("Utskriften kunde inte skickas till skrivaren ") + job_.Printer);
  } else if (preview()) {
    // Shows the last, perhaps partly filled page without Next, unless the user has already left
    // the preview.
    if (!job_.PreviewFinished) showPreviewPage(false);
    job_.PreviewFinished = true;
    freePreview();
  } else if (!EndPdfOutput(true)) {
    job_.Status = ListJobStatus::Failed;
    return;
  }
  job_.Status = ListJobStatus::Idle;
  JobLogs().reset();
}

void ListCall::abandon() {
  if (printer()) {
    job_.Printing = false;
    CurrentPrintTarget().abort();
    restoreOrientation();
  } else if (pdf()) {
    EndPdfOutput(false);
  } else {
    freePreview();
  }
  engine_.PrintCanvas = nullptr;
  job_.Status = ListJobStatus::Idle;
  JobLogs().reset();
}

// The Failed status makes PrintList ignore further calls until a new Begin. An empty message means
// that the caller has already told the user.
void ListCall::fail(const QString &message) {
  if (job_.Printing) {
    job_.Printing = false;
    CurrentPrintTarget().abort();
    restoreOrientation();
  }
  if (PdfOutputOpen()) EndPdfOutput(false);
  freePreview();
  engine_.PrintCanvas = nullptr;
  job_.Status = ListJobStatus::Failed;
  JobLogs().reset();
  if (message.isEmpty()) return;
  WriteEngineLog(QStringLiteral("PrintList - error: %s"), {message});
  MsgBoxEx(message, QString(), MB_OK | MB_ICONERROR, 0);
}

void ListCall::run() {
  if (args_.Step == ListStep::Begin) {
    // The mode is taken from the arguments at Begin only; later steps follow the stored mode,
    // whatever their own arguments say.
    job_.Mode = args_.Mode;
    // "PDF-fil" also when it is the printer in use without having been
    // selected by name (no printer installed, or chosen before).
    if (job_.Mode == PrintAtMode::Printer &&
        (engine_.SelectedPrinterName.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ||
         IsPdfFilePrinter(engine_.SelectedPrinterName) || IsPdfFilePrinter(GetPrinterName())))
      job_.Mode = PrintAtMode::PdfPage;
    job_.Status = ListJobStatus::Running;
    job_.MissingShown = false;
  } else if (job_.Status != ListJobStatus::Running) {
    return;
  }
  // Checked at every step, so a layout file that disappears during the job fails it at the next
  // call. An empty file name passes.
  if (!args_.LayoutFile.isEmpty() && !QFileInfo::exists(args_.LayoutFile)) {
    if (!job_.MissingShown)
      MsgBoxEx(QStringLiteral("Layout ") + args_.LayoutFile + QStringLiteral(" missing."), QStringLiteral("Error"),
               MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, 0);
    job_.MissingShown = true;
    fail(QString());
    return;
  }
  engine_.CurrentPrintMode = job_.Mode;
  // PrintBusy is off between calls, so other engine work may have changed the shared canvas since
  // the last step.
  if (job_.Canvas) engine_.PrintCanvas = job_.Canvas;
  switch (args_.Step) {
    case ListStep::Begin: begin(); break;
    case ListStep::Row: row(); break;
    case ListStep::End: end(); break;
    case ListStep::Abandon: abandon(); break;
  }
}

}  // namespace

ListJobState &ListJob() {
  LayoutEngine &engine = Engine();
  if (!engine.ListJob) engine.ListJob = std::make_shared<ListJobState>();
  return *engine.ListJob;
}

QString PrintEngineBusyText() { return QStringLiteral("En annan utskrift pågår. Försök igen."); }

void PrintList(const ListJobArgs &args) {
  LayoutEngine &engine = Engine();
  ListJobState &job = ListJob();
  if (args.Step != ListStep::Begin && job.Status != ListJobStatus::Running) return;
  ListCall call(args);
  if (!WaitForPrintEngine()) {
    // PrintBusy is left as it is here, since this call has not taken the engine.
    call.fail(PrintEngineBusyText());
    return;
  }
  engine.PrintBusy = true;
  try {
    call.run();
  } catch (const AppError &error) {
    call.fail(error.message());
  } catch (const std::exception &error) {
    call.fail(QString::fromUtf8(error.what()));
  }
  // Reached after a normal step and after both handlers, so a failed step also releases the
  // engine.
  engine.PrintBusy = false;
}
