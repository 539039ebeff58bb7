/*
 * Draws one card, front and optional back, through PrintOut onto engine_.PrintCanvas, which is
 * either a painter on a preview picture or the painter of the printer's target. PrintAt raises
 * PrintBusy, builds a CardJob and turns exceptions into messages; CardJob::run loads the layouts,
 * opens the output, works out resolution and offsets, draws and finishes. The loaded lines, zoom,
 * canvas and drawn extent live in the shared LayoutEngine, so the order of these steps matters:
 * page size and orientation before the document begins, resolution after it, drawing last. The
 * CardJob destructor puts the engine back on each way out.
 */
#include "layout_engine/jobs/card_print_job.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/log_session.h"
#include "common/ui/status_windows.h"
#include "layout_engine/jobs/card_batch.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/view/preview.h"

namespace {

// As a value of mal this names no template file: it asks for the back side on a page of its own.
const QString kBacksideNewPage = QStringLiteral("BacksideNewPage");

// The preview picture: an A4 page fits at four pixels per millimetre.
constexpr int kPreviewSide = 1188;
// 4000 per metre is 4 per millimetre, so 1188 pixels cover 297 mm, the long side of A4.
constexpr int kPreviewDotsPerMetre = 4000;

void Log(const char *text) { WriteEngineLog(QLatin1String(text)); }

QString Key(const char *key, const QString &line) { return GetLayValue(QLatin1String(key), line); }

// Fifteen significant digits drop the last-bit noise of a double: 0.7300000000000001 still becomes
// "0.73".
QString NumberText(double value) { return QString::number(value, 'g', 15); }

// Reads fileName into lines unless key is already loaded (and force is
// off). The key is kept only once the read succeeded.
bool LoadLines(const QString &fileName, QStringList &lines, QString &loadedKey, bool force) {
  // The key holds the file's time and size, so a layout saved again since the last job is read
  // anew. The result tells whether a read took place, not whether there are lines.
  const QString key = LayoutFileKey(fileName);
  if (!force && key == loadedKey) return false;
  // An empty key matches no file, as real keys contain a bar. If OpenLayoutFile throws, the next
  // job therefore reads again instead of using the emptied list.
  loadedKey.clear();
  lines.clear();
  OpenLayoutFile(fileName, lines);
  loadedKey = key;
  return true;
}

// The state of one job, and everything that must be undone when it ends,
// whichever way that is.
class CardJob {
 public:
  CardJob(const QString &file, PrintAtMode mode) : file_(file), mode_(mode), engine_(Engine()) {}
  // printing_ is still set here only when the job broke off between beginDocument() and the final
  // end(); the abort then drops the unfinished document.
  ~CardJob() {
    if (printing_) TargetForPrinter(printer_).abort();
    if (preview_.isActive()) preview_.end();
    engine_.PrintCanvas = nullptr;
    engine_.PrintCanvasCaps.reset();
    closeProgress();
    // PrintAt raised this flag before building the job; lowering it here covers early returns and
    // exceptions alike. The two settings below last for one job, so a caller must set them again
    // before the next.
    engine_.PrintBusy = false;
    engine_.PdfFileDefaultName.clear();
    engine_.CardPageJob = false;
  }
  CardJob(const CardJob &) = delete;
  CardJob &operator=(const CardJob &) = delete;

  bool run(int orientation, MmOffset offset, double zoom, bool fromPaperEdge);

 private:
  bool printer() const { return mode_ == PrintAtMode::Printer; }
  // Orientation 1 or 2 goes into the printer's job options; the title notes it.
  void setOrientation(const QString &value);
  void beginDocument();
  // Drops the document begun so far and begins another with the given orientation. Call it before
  // beginPage(), since anything already drawn is lost.
  void restartDocument(const QString &orientation);
  // The job's progress window; a card of a batch has none of its own.
  void showProgress(int count);
  void closeProgress();
  // The printer's first page, before anything is drawn on it.
  void beginPage();
  // The printer by its installed name, else as it was asked for.
  QString NotSentMessage() const {
    return PrinterFailureText(printer_,
                              PrintNotSentText(printer_.isEmpty() ? engine_.SelectedPrinterName : printer_));
  }
  // A card (CardPageJob) printed on its own page gets a page of the card's
  // size where the printer can give one; a card on a page template, and
  // any other layout, keep the paper.
  void setCardPage(const QString &header, bool onTemplate);
  bool finishPreview(const QStringList *backPage, MmOffset backOffset);

  QString file_;
  PrintAtMode mode_;
  LayoutEngine &engine_;
  // Empty in preview mode, and until run() has asked for the selected printer.
  QString printer_;
  QString noted_;
  // True from a successful beginDocument() until the document is ended or aborted.
  bool printing_ = false;
  // Declared before preview_, so that the painter is destroyed first and does not outlive the
  // picture it paints on.
  QImage bitmap_;
  QPainter preview_;
};

void CardJob::setOrientation(const QString &value) {
  // The options belong to the target, which reads them when a document begins; a later change
  // needs restartDocument(). Values other than 1 and 2 leave both the options and the title note
  // as they were.
  PrintJobOptions &options = TargetForPrinter(printer_).jobOptions(printer_);
  if (value == QLatin1String("1")) {
    options.Orientation = PaperOrientation::Portrait;
    options.OrientationSet = true;
    noted_ = QStringLiteral("Portrait");
  } else if (value == QLatin1String("2")) {
    options.Orientation = PaperOrientation::Landscape;
    options.OrientationSet = true;
    noted_ = QStringLiteral("Landscape");
  }
}

void CardJob::setCardPage(const QString &header, bool onTemplate) {
  // A default QSizeF has negative sides and stands for the printer's own paper. PageMm is assigned
  // on each path, so a card size left by an earlier job on this printer does not stay in force.
  QSizeF card;
  if (engine_.CardPageJob && !onTemplate) {
    card = QSizeF(GetLayFloat(QStringLiteral("wid"), header), GetLayFloat(QStringLiteral("hei"), header));
    // Written as a negation so that a NaN side also counts as no size.
    if (!(card.width() > 0 && card.height() > 0)) {
      WriteEngineLog(QStringLiteral("PrintAt - %s has no card size; the printer's paper is kept"), {file_});
      card = QSizeF();
    }
  } else if (IsPdfFilePrinter(printer_)) {
    // A PDF file has no paper of its own: its page is the layout's (the
    // template's page when the layout has one), as a PDF list job's is.
    double width = 0, height = 0;
    if (GetLayoutSize(file_, width, height, 1) && width > 0 && height > 0) card = QSizeF(width, height);
  }
  TargetForPrinter(printer_).jobOptions(printer_).PageMm = card;
}

void CardJob::beginDocument() {
  PrintTarget &target = TargetForPrinter(printer_);
  QString title = ApplicationTitle();
  if (!noted_.isEmpty()) title += QStringLiteral(" - ") + noted_;
  // Without a printer name the target is not asked at all; the null canvas leads to the same error
  // as a refused begin().
  QPainter *canvas = printer_.isEmpty() ? nullptr : target.begin(printer_, title);
  if (!canvas) throw AppError(NotSentMessage());
  // Set as soon as the target has opened the document, so that a throw from here on makes the
  // destructor abort it.
  printing_ = true;
  engine_.PrintCanvas = canvas;
  engine_.PrintCanvasCaps = target.deviceCaps(printer_);
}

void CardJob::restartDocument(const QString &orientation) {
  TargetForPrinter(printer_).abort();
  // Lowered before the new begin(): if that fails, there is no open document left for the
  // destructor to abort.
  printing_ = false;
  engine_.PrintCanvas = nullptr;
  setOrientation(orientation);
  beginDocument();
}

void CardJob::showProgress(int count) {
  if (!InCardBatch()) ShowProgressDlg(QFileInfo(engine_.CurrentLayoutName).fileName(), count);
}

void CardJob::closeProgress() {
  if (!InCardBatch()) CloseProgressDlg();
}

void CardJob::beginPage() {
  // In preview mode printer_ is empty, and the target must not be asked for a page.
  if (printer() && !TargetForPrinter(printer_).beginPage())
    throw AppError(QStringLiteral("The printer refused a new page"));
}

// Shows the preview picture cut to what was drawn; with a back page, the
// front offers Next and Next shows the back as a page of its own.
bool CardJob::finishPreview(const QStringList *backPage, MmOffset backOffset) {
  // Read once, so the front and the back offer the same button.
  const bool offerPrint = engine_.ShowPreviewPrintButton;
  engine_.PreviewPrintRequested = false;
  // Round 0 shows the front. Only when the user presses Next and there is a back does the loop
  // draw the back and go on to round 1, which offers no Next and so ends the loop.
  for (int page = 0; page < 2; ++page) {
    // The painter has to let go of the picture here, because bitmap_ is replaced below and an
    // active painter must not lose its device.
    if (preview_.isActive()) preview_.end();
    engine_.PrintCanvas = nullptr;
    // An extent of 0 x 0 makes a null rectangle, for which QImage::copy returns the whole page.
    QImage shown = bitmap_.copy(0, 0, engine_.DrawnExtent.Width, engine_.DrawnExtent.Height);
    const bool offerNext = page == 0 && backPage;
    const int result = ShowPreviewWindow(shown, offerPrint, offerNext);
    engine_.PreviewPrintRequested = PreviewPrintPressed && offerPrint;
    if (result != kPreviewNext || !offerNext) break;
    // The back, as a page of its own.
    bitmap_ = NewPreviewBitmap();
    preview_.begin(&bitmap_);
    engine_.PrintCanvas = &preview_;
    // Starts over, so that the back is cut to its own drawing and not to the front's.
    engine_.DrawnExtent = {};
    Log("PrintAt - 13");
    PrintOut(*backPage, mode_, PageRotation(0), backOffset);
  }
  return true;
}

bool CardJob::run(int orientation, MmOffset offset, double zoom, bool fromPaperEdge) {
  // 3: the printer information instead of a print.
  if (printer() && NumberText(offset.Left) == NumberText(0.73)) {
    ShowPrinterInfo(QString());
    return false;
  }
  // 4
  engine_.pumpMessages();
  if (!QFileInfo::exists(file_)) {
    MsgBox(QStringLiteral("Failed to open ") + file_, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // The front is read before the output starts: its header gives the page.
  const bool frontRead = LoadLines(file_, engine_.LayoutLines, engine_.LoadedLayoutKey.Front, false);
  // 5: the output.
  if (printer()) {
    RefreshPrinterDevMode();
    printer_ = GetPrinterName();
    // "PDF-fil" asks for its file; Cancel ends the job with nothing printed.
    if (IsPdfFilePrinter(printer_) && !ChoosePdfPrinterFile(QString())) return false;
    // The card's page is measured at the job's zoom: the zoom left by the
    // on-screen card view (fitted to its panel) would shrink the page.
    engine_.LayoutZoom = zoom;
    // A layout without lines is passed over here and reported in step 9.
    if (!engine_.LayoutLines.isEmpty()) {
      const QString first = engine_.LayoutLines.first();
      const QString mal = Key("mal", first);
      // mal counts as a template only when its .vxm file lies beside the layout. A name without a
      // file leaves the card on its own page, which is also how step 14 prints it.
      const bool onTemplate = !mal.isEmpty() && mal != kBacksideNewPage &&
                              QFileInfo::exists(QFileInfo(file_).absolutePath() + QLatin1Char('/') + mal +
                                                QStringLiteral(".vxm"));
      setCardPage(first, onTemplate);
    }
    // Page size and orientation must both be in the job options before beginDocument(), as the
    // target lays out its page from them.
    setOrientation(QString::number(orientation));
    engine_.pumpMessages();
    beginDocument();
  } else {
    bitmap_ = NewPreviewBitmap();
    preview_.begin(&bitmap_);
    engine_.PrintCanvas = &preview_;
    // The preview draws from the corner of its picture, so the caller's offset is dropped.
    offset = MmOffset{};
  }
  // 6, 7: zoom and resolution.
  engine_.pumpMessages();
  engine_.LayoutZoom = zoom;
  if (printer()) {
    // Dots per inch become pixels per millimetre: 600 dpi gives 23.62.
    engine_.PixelsPerMmX = engine_.PrintCanvasCaps->DpiX / 25.4;
    engine_.PixelsPerMmY = engine_.PrintCanvasCaps->DpiY / 25.4;
    engine_.LogPixelsY = engine_.PrintCanvasCaps->DpiY;
  } else {
    SetCanvasResolution(bitmap_);
  }
  // 8: offsets.
  MmOffset front = offset, back = offset;
  // The canvas starts at the corner of the printable area, so a position counted from the sheet's
  // edge needs the margin taken off. With a top of 5 mm and a PhysicalOffsetY of 100 pixels at 600
  // dpi (4.23 mm), the top becomes 0.77 mm.
  if (printer() && (offset.Top == -999 || fromPaperEdge)) {
    const MmOffset margin{engine_.PrintCanvasCaps->PhysicalOffsetY / engine_.PixelsPerMmY,
                          engine_.PrintCanvasCaps->PhysicalOffsetX / engine_.PixelsPerMmX};
    // A top of -999 is a mark, not a distance. It discards the left offset as well, so just the
    // negative margin remains: -4.23 mm in the example above.
    if (offset.Top == -999) front = back = MmOffset{};
    front = back = MmOffset{front.Top - margin.Top, front.Left - margin.Left};
  } else if (offset.Top == -999) {
    front = back = MmOffset{};
  }
  // The offset shrinks and grows with the layout: 10 mm at a zoom of 50 percent becomes 5 mm.
  front.Top *= engine_.LayoutZoom / 100;
  front.Left *= engine_.LayoutZoom / 100;
  // Grows from nothing for this job; finishPreview() cuts the picture to it.
  engine_.DrawnExtent = {};
  Log("PrintAt - 1");

  // 9: the front.
  if (frontRead) {
    Log("PrintAt - 2");
    engine_.CurrentLayoutName = file_;
  }
  Log("PrintAt - 3");
  if (engine_.LayoutLines.isEmpty()) {
    // Without this the file would count as loaded with no lines, and the next job would not read
    // it again. For a printer the document is already open, and the return leaves it to the
    // destructor to abort it.
    engine_.LoadedLayoutKey.Front.clear();
    MsgBox(QStringLiteral("fel på lay"), MB_OK);
    return false;
  }
  const QString header = engine_.LayoutLines.first();
  // The data, back and template files are all looked for beside the front layout.
  const QString folder = QFileInfo(file_).absolutePath() + QLatin1Char('/');

  // 10: a data file replaces the print variables.
  const QString tbl = Key("tbl", header);
  // The data file is optional: when it is missing, the variables stay as the caller set them. One
  // that exists but cannot be opened stops the job.
  if (!tbl.isEmpty() && QFileInfo::exists(folder + tbl + QStringLiteral(".dat"))) {
    QFile data(folder + tbl + QStringLiteral(".dat"));
    if (!data.open(QIODevice::ReadOnly))
      throw FileError(QStringLiteral("Cannot read ") + data.fileName() + QStringLiteral(": ") + data.errorString());
    engine_.PrintVariableList = LayoutTextLines(data.readAll());
  }

  // 11: the back side.
  const QString bak = Key("bak", header);
  Log("PrintAt - 4");
  const QString backFile = bak.isEmpty() ? QString() : folder + bak + QStringLiteral(".vxc");
  // A back that is named but not on disk counts as no back, and the front is printed without it.
  const bool backExists = !backFile.isEmpty() && QFileInfo::exists(backFile);
  if (backExists && LoadLines(backFile, engine_.BackLayoutLines, engine_.LoadedLayoutKey.Back, frontRead))
    Log("PrintAt - 5");

  // 12: the template.
  const QString mal = Key("mal", header);
  const QString templateFile =
      mal.isEmpty() || mal == kBacksideNewPage ? QString() : folder + mal + QStringLiteral(".vxm");
  Log("PrintAt - 6");

  // Cannot be true together with a template, since templateFile is empty for this value of mal.
  const bool backPage = backExists && mal == kBacksideNewPage;
  if (!templateFile.isEmpty() && QFileInfo::exists(templateFile)) {
    // 13: front and back on one page at the template's card objects.
    Log("PrintAt - 7");
    LoadLines(templateFile, engine_.TemplateLayoutLines, engine_.LoadedLayoutKey.Template, frontRead);
    // A copy of its own (Qt shares the data), so the references into it stay valid while drawing
    // and message pumping may touch the engine's list.
    const QStringList page = engine_.TemplateLayoutLines;
    const QString pageHeader = page.value(0);
    // On a template it is the template's header that settles the orientation, not the card's. This
    // has to happen before beginPage().
    if (printer() && !page.isEmpty() && !Key("ori", pageHeader).isEmpty()) restartDocument(Key("ori", pageHeader));
    // The progress total: each template line counts as one, and each card object adds the lines of
    // its side. A template of 10 lines with a front of 20 and a back of 15 gives 45.
    int count = int(page.size());
    for (const QString &line : page) {
      if (Key("typ", line) != QLatin1String("crd")) continue;
      const bool backObject = Key("tpe", line) == QLatin1String("b") || Key("bak", line) == QLatin1String("1");
      count += int(backObject && backExists ? engine_.BackLayoutLines.size() : engine_.LayoutLines.size());
    }
    Log("PrintAt - 8");
    showProgress(count);
    beginPage();
    engine_.pumpMessages();
    const MmSize pageSize{GetLayFloat(QStringLiteral("wid"), pageHeader),
                          GetLayFloat(QStringLiteral("hei"), pageHeader)};
    // Template rows and cards are drawn in file order, so a later object lies on top of an earlier
    // one.
    for (int i = 0; i < page.size(); ++i) {
      const QString &line = page.at(i);
      if (Key("typ", line) != QLatin1String("crd")) {
        PrintOutRow(i, page, mode_, front, pageSize, PageRotation(0), *engine_.PrintCanvas);
        continue;
      }
      engine_.pumpMessages();
      const QString ang = Key("ang", line);
      int angle = ang.isEmpty() ? 0 : LayStrToInt(ang);
      // One full turn is taken off: 450 becomes 90, while 360 stays 360.
      if (angle > 360) angle -= 360;
      const double top = GetLayFloat(QStringLiteral("top"), line);
      const double left = GetLayFloat(QStringLiteral("lft"), line);
      // An object stands for the back side when tpe is b or when bak is 1. The counting loop above
      // uses the same test and must change with this one.
      const bool backObject = Key("tpe", line) == QLatin1String("b") || Key("bak", line) == QLatin1String("1");
      if (backObject) {
        // Without a back file the object's place on the page stays empty.
        if (backExists)
          PrintOut(engine_.BackLayoutLines, mode_, PageRotation(angle), MmOffset{top + back.Top, left + back.Left});
      } else {
        // The object's place and the job's offset add up: a card at top 20, left 15 with an offset
        // of 2 and 1 is drawn from 22 and 16.
        PrintOut(engine_.LayoutLines, mode_, PageRotation(angle), MmOffset{top + front.Top, left + front.Left});
      }
    }
    closeProgress();
    Log("PrintAt - 9");
  } else {
    // 14: the front, and the back on a page of its own when asked for.
    Log("PrintAt - 10");
    // An ori of 1 or 2 in the card's header wins over the orientation argument, with which the
    // document was first begun.
    if (printer() && !Key("ori", header).isEmpty()) restartDocument(Key("ori", header));
    showProgress(int(engine_.LayoutLines.size() + (backPage ? engine_.BackLayoutLines.size() : 0)));
    beginPage();
    engine_.pumpMessages();
    Log("PrintAt - 11");
    PrintOut(engine_.LayoutLines, mode_, PageRotation(0), front);
    // In preview mode the back is not drawn here; finishPreview() draws it once the user asks for
    // the next page.
    if (backPage && printer()) {
      Log("PrintAt - 12");
      if (!TargetForPrinter(printer_).newPage())
        throw AppError(QStringLiteral("The printer refused a new page"));
      engine_.pumpMessages();
      Log("PrintAt - 13");
      PrintOut(engine_.BackLayoutLines, mode_, PageRotation(0), back);
    }
    closeProgress();
    Log("PrintAt - 14");
  }

  // 15: finish.
  if (printer()) {
    // The engine lets go of the canvas before end() closes it. printing_ falls as well, whatever
    // end() answers, so the destructor does not abort a document that was already handed over.
    engine_.PrintCanvas = nullptr;
    engine_.PrintCanvasCaps.reset();
    printing_ = false;
    if (!TargetForPrinter(printer_).end()) {
      MsgBox(NotSentMessage(), MB_OK | MB_ICONERROR);
      return false;
    }
  } else {
    // Copied, so the pointer given to finishPreview() stays good while its window is open, even if
    // the engine's list changes.
    const QStringList backLines = engine_.BackLayoutLines;
    finishPreview(backPage && templateFile.isEmpty() ? &backLines : nullptr, back);
  }
  return true;
}

}  // namespace

QImage NewPreviewBitmap() {
  QImage bitmap(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
  bitmap.setDotsPerMeterX(kPreviewDotsPerMetre);
  bitmap.setDotsPerMeterY(kPreviewDotsPerMetre);
  // A new QImage holds undefined pixels, so the white has to be painted in.
  bitmap.fill(Qt::white);
  return bitmap;
}

bool WaitForPrintEngine() {
  LayoutEngine &engine = Engine();
  if (!engine.PrintBusy) return true;
  QElapsedTimer waited;
  waited.start();
  while (engine.PrintBusy && waited.elapsed() < engine.BusyWaitTimeoutMs) {
    engine.pumpMessages();
    // The short sleep keeps the loop from using up a processor core. The flag is tested again
    // because pumping messages may have let it fall, and then the wait ends without delay.
    if (engine.PrintBusy) QThread::msleep(1);
  }
  // The flag decides and not the clock: a job that ends in the last round still gives true.
  return !engine.PrintBusy;
}

QString LayoutFileKey(const QString &fileName) {
  const QFileInfo info(fileName);
  // The absolute name keeps the key independent of the working folder.
  return info.absoluteFilePath() + QLatin1Char('|') +
         QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') + QString::number(info.size());
}

bool PrintAt(const QString &layoutFile, PrintAtMode mode, int orientation, MmOffset offset, double zoom,
             bool fromPaperEdge) {
  LayoutEngine &engine = Engine();
  // 1: one job at a time; a job reached through the message pump waits.
  Log("PrintAt - try");
  if (engine.PrintBusy) {
    Log("PrintAt - wait for ready");
    if (!WaitForPrintEngine()) {
      Log("PrintAt - not ready");
      return false;
    }
    Log("PrintAt - ready");
  }
  // 2
  engine.PrintBusy = true;
  const LogSession logs;           // the job's log lines through one open file
  // Built outside the try block, so it is cleaned up only when PrintAt returns, after the error
  // messages below. PrintBusy thus stays up while such a message is open, and a job started from
  // there has to wait.
  CardJob job(layoutFile, mode);
  bool result = false;
  try {
    engine.pumpMessages();
    engine.CurrentPrintMode = mode;
    Log("PrintAt - Start");
    result = job.run(orientation, offset, zoom, fromPaperEdge);
  } catch (const AppError &error) {
    WriteEngineLog(QStringLiteral("PrintAt - error: %s"), {error.message()});
    MsgBox(error.message(), MB_OK | MB_ICONERROR);
  } catch (const std::exception &error) {
    WriteEngineLog(QStringLiteral("PrintAt - error: %s"), {QString::fromUtf8(error.what())});
    MsgBox(QString::fromUtf8(error.what()), MB_OK | MB_ICONERROR);
  }
  if (result) Log("PrintAt - 15");
  return result;
}

bool PrintAtSimple(const QString &layoutFile, PrintAtMode mode, int orientation, MmOffset offset, double zoom) {
  return PrintAt(layoutFile, mode, orientation, offset, zoom, false);
}

bool PrintAtEx(const QString &layoutFile, PrintAtMode mode, int orientation, MmOffset offset, double zoom,
               bool fromPaperEdge) {
  return PrintAt(layoutFile, mode, orientation, offset, zoom, fromPaperEdge);
}

void ShowPrinterInfo(const QString &printer) {
  // A named printer becomes the selected one and stays so afterwards; the figures below are then
  // asked for by the selected name.
  QString name = printer;
  if (!name.isEmpty())
    SelectPrinter(name);
  else
    name = GetPrinterName();
  RefreshPrinterDevMode();
  const DeviceCaps caps = TargetForPrinter(GetPrinterName()).deviceCaps(GetPrinterName());
  const double perMmX = caps.DpiX / 25.4, perMmY = caps.DpiY / 25.4;
  // A resolution of 0 gives 0.00 mm instead of a division by zero. At 600 dpi, 4961 pixels show as
  // 210.02 mm.
  auto mm = [](int pixels, double perMm) {
    return FormatText(QStringLiteral("%.2f"), {perMm > 0 ? pixels / perMm : 0.0}) + QStringLiteral(" mm");
  };
  const QString crlf = QStringLiteral("\r\n"), tab = QStringLiteral("\t");
  QString text = name + crlf + crlf;
  text += QStringLiteral("Upplösning X:   ") + tab + QString::number(caps.DpiX) + QStringLiteral(" dpi") + crlf;
  text += QStringLiteral("Upplösning Y:   ") + tab + QString::number(caps.DpiY) + QStringLiteral(" dpi") + crlf + crlf;
  text += QStringLiteral("Bitar/pixel:    ") + tab + QString::number(caps.BitsPerPixel) + crlf;
  text += QStringLiteral("Antal färger:   ") + tab + QString::number(caps.NumColors) + crlf;
  text += QStringLiteral("Rasterskrivare: ") + tab + (CheckRasterDC(caps) ? QStringLiteral("1") : QStringLiteral("0")) +
          crlf + crlf;
  text += QStringLiteral("Pappersbredd:  ") + tab + mm(caps.PhysicalWidth, perMmX) + crlf;
  text += QStringLiteral("Pappershöjd:    ") + tab + mm(caps.PhysicalHeight, perMmY) + crlf;
  text += QStringLiteral("Marginal X:     ") + tab + mm(caps.PhysicalOffsetX, perMmX) + crlf;
  text += QStringLiteral("Marginal Y:     ") + tab + mm(caps.PhysicalOffsetY, perMmY) + crlf;
  text += QStringLiteral("Skrivbar bredd: ") + tab + mm(caps.HorzRes, perMmX) + crlf;
  text += QStringLiteral("Skrivbar höjd:  ") + tab + mm(caps.VertRes, perMmY) + crlf;
  MsgBox(text, MB_OK);
}
