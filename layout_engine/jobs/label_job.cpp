/*
 * Prints sheets of labels from a single layout, in which the lines inside the first cell make up
 * the label and the rest belong to the sheet. PrintLabels claims PrintBusy and runs a LabelJob,
 * whose readSheet() splits the layout into TemplateLayoutLines (sheet) and LayoutLines (label).
 * run() then takes records from the caller's function one by one, draws the sheet lines at the
 * start of each sheet and the label lines once per record, moved to its cell. Page, row and label
 * numbers reach the drawing as print variables, so they are set just before it. A preview ends
 * with its first full sheet.
 */
#include "layout_engine/jobs/label_job.h"

#include <QFileInfo>
#include <QPainter>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/log_session.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/list_job.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/preview.h"

namespace {

// The sheet as the preview shows it: A4 at four pixels per millimetre.
const QSize kShownSheet(840, 1188);

double Mm(const char *key, const QString &header) {
  return LayStrToFloat(GetLayValueNoCase(QLatin1String(key), header));
}

// A whole number above 0, else 0.
int Count(const char *key, const QString &header) {
  // toInt() refuses an empty value or one such as 2.5; these and a negative number come back as 0,
  // which readSheet() turns down.
  bool ok = false;
  const int value = GetLayValueNoCase(QLatin1String(key), header).trimmed().toInt(&ok);
  return ok && value > 0 ? value : 0;
}

void SetVariables(std::initializer_list<const char *> names, int value) {
  // One value goes out under several names, so a layout may use whichever it likes.
  for (const char *name : names) SetPrintVariable(QLatin1String(name), QString::number(value));
}

struct SheetGeometry {
  int Across = 0;
  int Down = 0;
  double Left = 0, Top = 0;  // margins eml, emt
  // Also the step from one label to the next, in millimetres, as the cells lie edge to edge.
  double CellWidth = 0, CellHeight = 0;
  int perSheet() const { return Across * Down; }
};

// Everything a label job opens, closed whichever way the job ends.
class LabelJob {
 public:
  LabelJob(const QString &file, PrintAtMode mode) : file_(file), mode_(mode), engine_(Engine()) {}
  ~LabelJob() {
    if (printing_) TargetForPrinter(printer_).abort();
    // Needed when PrintOut throws between the two calls in run(): the box of that label would
    // otherwise stay set after the job.
    SetCardCopyBox(QRectF());
    if (sheetPainter_.isActive()) sheetPainter_.end();
    engine_.PrintCanvas = nullptr;
    engine_.PrintCanvasCaps.reset();
  }
  LabelJob(const LabelJob &) = delete;
  LabelJob &operator=(const LabelJob &) = delete;

  bool run(int orientation, int labelsBefore, int labelTotal, const NextLabelRecord &next);

 private:
  bool printer() const { return mode_ == PrintAtMode::Printer; }
  bool readSheet(SheetGeometry &g);
  void beginDocument(const QString &title);

  QString file_;
  PrintAtMode mode_;
  LayoutEngine &engine_;
  QString printer_;
  bool printing_ = false;
  QImage sheet_;
  QPainter sheetPainter_;
};

bool LabelJob::readSheet(SheetGeometry &g) {
  engine_.CurrentLayoutName = file_;
  engine_.LoadedLayoutKey.Front = LayoutFileKey(file_);
  engine_.TemplateLayoutLines.clear();
  engine_.LayoutLines.clear();
  engine_.LogoCache = LogoCacheData();
  OpenLayoutFile(file_, engine_.TemplateLayoutLines);

  const QString header = engine_.TemplateLayoutLines.value(0);
  g.Across = Count("etk", header);
  g.Down = Count("etr", header);
  // Both counts are divisors, here and through perSheet() in run(), so a zero has to stop the job
  // now.
  if (g.Across == 0 || g.Down == 0) {
    MsgBoxEx(QStringLiteral("Etikettlayouten har ogiltiga värden för etk eller etr: ") + file_, QString(),
             MB_OK | MB_ICONERROR, 0);
    return false;
  }
  g.Left = Mm("eml", header);
  g.Top = Mm("emt", header);
  // What the margins leave is shared out evenly: a sheet 210 mm wide with 5 mm on either side and
  // 4 labels across gives cells of 50 mm.
  g.CellWidth = (Mm("wid", header) - g.Left - Mm("emr", header)) / g.Across;
  g.CellHeight = (Mm("hei", header) - g.Top - Mm("emb", header)) / g.Down;

  // The label: lines whose top-left lies strictly inside the first cell.
  QStringList &sheet = engine_.TemplateLayoutLines;
  QStringList label{header};
  // Going backwards, a removal does not shift the lines still to be visited, and inserting each at
  // place 1 brings the label's lines back into file order.
  for (qsizetype i = sheet.size() - 1; i >= 1; --i) {
    const double left = Mm("lft", sheet.at(i));
    const double top = Mm("top", sheet.at(i));
    // With a margin of 5 and a cell of 50, an object at 5 or at 55 stays with the sheet, while one
    // at 5.1 goes to the label.
    if (g.Left < left && left < g.Left + g.CellWidth && g.Top < top && top < g.Top + g.CellHeight) {
      label.insert(1, sheet.at(i));
      sheet.removeAt(i);
    }
  }
  engine_.LayoutLines = label;
  return true;
}

void LabelJob::beginDocument(const QString &title) {
  QPainter *canvas = TargetForPrinter(printer_).begin(printer_, title);
  if (!canvas) throw AppError(QStringLiteral("Utskriften kunde inte skickas till skrivaren ") + printer_);
  printing_ = true;
  engine_.PrintCanvas = canvas;
  engine_.PrintCanvasCaps = TargetForPrinter(printer_).deviceCaps(printer_);
}

bool LabelJob::run(int orientation, int labelsBefore, int labelTotal, const NextLabelRecord &next) {
  SheetGeometry g;
  if (!readSheet(g)) return false;

  MmOffset offset;
  if (printer()) {
    RefreshPrinterDevMode();
    printer_ = GetPrinterName();
    // "PDF-fil" asks for its file; Cancel ends the job with nothing printed.
    if (IsPdfFilePrinter(printer_) && !ChoosePdfPrinterFile(QFileInfo(engine_.CurrentLayoutName).completeBaseName()))
      return false;
    PrintJobOptions &options = TargetForPrinter(printer_).jobOptions(printer_);
    if (orientation == 1 || orientation == 2) {
      options.Orientation = orientation == 2 ? PaperOrientation::Landscape : PaperOrientation::Portrait;
      options.OrientationSet = true;
    }
    beginDocument(ApplicationTitle());
    const QString ori = GetLayValue(QStringLiteral("ori"), engine_.TemplateLayoutLines.value(0));
    // The layout's own ori wins over the argument. The document just begun has no page yet, so it
    // can be dropped and begun again with the new orientation.
    if (ori == QLatin1String("1") || ori == QLatin1String("2")) {
      TargetForPrinter(printer_).abort();
      printing_ = false;
      options.Orientation = ori == QLatin1String("2") ? PaperOrientation::Landscape : PaperOrientation::Portrait;
      options.OrientationSet = true;
      beginDocument(QStringLiteral("Tessark"));
    }
    if (!TargetForPrinter(printer_).beginPage()) throw AppError(QStringLiteral("Skrivaren tog inte emot en ny sida"));
    engine_.PixelsPerMmX = engine_.PrintCanvasCaps->DpiX / 25.4;
    engine_.PixelsPerMmY = engine_.PrintCanvasCaps->DpiY / 25.4;
    engine_.LogPixelsY = engine_.PrintCanvasCaps->DpiY;
    // Cells are measured from the sheet's edge but the canvas starts at the printable area, hence
    // the negative margin: 100 pixels at 600 dpi give -4.23 mm.
    offset = MmOffset{-engine_.PrintCanvasCaps->PhysicalOffsetY / engine_.PixelsPerMmY,
                      -engine_.PrintCanvasCaps->PhysicalOffsetX / engine_.PixelsPerMmX};
  } else {
    sheet_ = NewPreviewBitmap();
    sheetPainter_.begin(&sheet_);
    engine_.PrintCanvas = &sheetPainter_;
    SetCanvasResolution(sheet_);
  }
  engine_.LayoutZoom = 100;
  engine_.DrawnExtent = {};

  // Looks at the label's lines alone; a photo object that belongs to the sheet does not count.
  const bool noPhoto = !HasPhotoObject(engine_.LayoutLines);
  // Labels printed earlier move the numbers, not the place: printing starts in the first cell.
  // With 24 labels per sheet and 48 before, the first label is number 49 on sheet 3. A negative
  // count is taken as 0.
  const int before = qMax(0, labelsBefore);
  int column = 0, row = 0, label = before;
  int sheetNumber = before > 0 ? before / g.perSheet() : 0;
  bool firstSheet = true;
  // The record is fetched before a sheet is opened, so records that end on a full sheet leave no
  // blank page behind them.
  while (next(noPhoto)) {
    engine_.pumpMessages();
    if (column == 0 && row == 0) {
      // The first page was opened by beginPage() above, so a new one is asked for only from the
      // second sheet on.
      if (printer() && !firstSheet && !TargetForPrinter(printer_).newPage())
        throw AppError(QStringLiteral("Skrivaren tog inte emot en ny sida"));
      firstSheet = false;
      ++sheetNumber;
      SetVariables({"Sida", "PageNo", "List.PageNo", "Label.PageNo"}, sheetNumber);
      // Rounded up: 50 labels at 24 per sheet make (50 + 23) / 24 = 3 pages. Without a total the
      // page count variables are left alone.
      if (labelTotal > 0)
        SetVariables({"Sidor totalt", "PageCount", "List.PageCount", "Label.PageCount"},
                     (labelTotal + g.perSheet() - 1) / g.perSheet());
      // Drawn before the labels, which therefore lie on top of the sheet's own objects.
      PrintOut(engine_.TemplateLayoutLines, mode_, PageRotation(0), offset);
    }
    SetVariables({"Rad", "Row", "List.Row", "Label.Row"}, row + 1);
    ++label;
    SetVariables({"EtNr", "LabelNo", "Label.No"}, label);
    // The label's lines keep their places from the first cell and are only shifted: with cells of
    // 50 x 30 mm, row 2 and column 1 move them 60 mm down and 50 mm to the right.
    const MmOffset at{row * g.CellHeight + offset.Top, column * g.CellWidth + offset.Left};
    // The label's card copy covers the label, not the sheet.
    SetCardCopyBox(QRectF(g.Left + at.Left, g.Top + at.Top, g.CellWidth, g.CellHeight));
    PrintOut(engine_.LayoutLines, mode_, PageRotation(0), at);
    SetCardCopyBox(QRectF());
    // Cells fill from left to right, then downwards. After the last one both counters are back at
    // 0, which opens the next sheet in the following round.
    if (++column >= g.Across) {
      column = 0;
      if (++row >= g.Down) row = 0;
    }
    if (!printer() && column == 0 && row == 0) break;
  }

  if (printer()) {
    // Cleared before end(), so the throw below does not make the destructor abort a document that
    // has already been ended.
    printing_ = false;
    engine_.PrintCanvas = nullptr;
    if (!TargetForPrinter(printer_).end())
      throw AppError(
          PrinterFailureText(printer_, QStringLiteral("Utskriften kunde inte skickas till skrivaren ") + printer_));
    return true;
  }
  sheetPainter_.end();
  engine_.PrintCanvas = nullptr;
  const double scale = engine_.LayoutZoom / 100;
  // The picture is a square of 1188 pixels; at zoom 100 the cut leaves 840 x 1188, an upright A4
  // sheet.
  QImage shown = sheet_.copy(QRect(QPoint(0, 0), kShownSheet * scale));
  ShowPreviewWindow(shown, engine_.ShowPreviewPrintButton, false);
  engine_.PreviewPrintRequested = PreviewPrintPressed && engine_.ShowPreviewPrintButton;
  sheet_ = QImage();
  return true;
}

}  // namespace

bool HasPhotoObject(const QStringList &lines) {
  for (qsizetype i = 1; i < lines.size(); ++i)
    if (GetLayValue(QStringLiteral("typ"), lines.at(i)) == QLatin1String("pho")) return true;
  return false;
}

bool PrintLabels(const QString &layoutFile, PrintAtMode mode, int orientation, int labelsBefore, int labelTotal,
                 const NextLabelRecord &nextLabelRecord) {
  LayoutEngine &engine = Engine();
  // Comes before any change to the engine, whose lines and canvas a running job still uses.
  if (!WaitForPrintEngine()) {
    MsgBoxEx(PrintEngineBusyText(), QString(), MB_OK | MB_ICONERROR, 0);
    return false;
  }
  if (!QFileInfo::exists(layoutFile)) {
    MsgBoxEx(QStringLiteral("Layout ") + layoutFile + QStringLiteral(" missing."), QStringLiteral("Error"),
             MB_OK | MB_ICONERROR | MB_SYSTEMMODAL, 0);
    return false;
  }
  engine.PrintBusy = true;
  engine.CurrentPrintMode = mode;
  const LogSession logs;           // the job's log lines through one open file
  bool result = false;
  try {
    // Lives inside the try block, so an unfinished document is aborted and the canvas released
    // before an error message is shown and before PrintBusy falls.
    LabelJob job(layoutFile, mode);
    result = job.run(orientation, labelsBefore, labelTotal, nextLabelRecord);
  } catch (const AppError &error) {
    WriteEngineLog(QStringLiteral("PrintLabels - error: %s"), {error.message()});
    MsgBoxEx(error.message(), QString(), MB_OK | MB_ICONERROR, 0);
  } catch (const std::exception &error) {
    MsgBoxEx(QString::fromUtf8(error.what()), QString(), MB_OK | MB_ICONERROR, 0);
  }
  engine.PrintBusy = false;
  return result;
}
