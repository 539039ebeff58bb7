/*
 * Renders jobs for "PDF-fil" into a memory buffer and writes the chosen file when the job ends.
 * One shared target carries the state: ChoosePdfPrinterFile stores the path in it, begin opens
 * buffer, writer and painter, and end saves the buffer. The file must be chosen before begin,
 * which gives null without one. Ending a document forgets the path, so the next job needs a new
 * choice, while the path of a failed save stays for PrinterFailureText until a later begin gets
 * past that check.
 */
#include "layout_engine/jobs/pdf_file_printer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>

#include "common/files/save_file.h"
#include "common/messages/ui_hook.h"
#include "common/text/rounding.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

constexpr int kDpi = 300;
const QSizeF kA4Mm(210, 297);

// 210 mm gives 2480.3 and so 2480 pixels; 297 mm gives 3507.9 and so 3508.
int MmToPixels(double mm) { return int(RoundHalfEven(mm * kDpi / 25.4)); }

// One printer, "PDF-fil": A4 paper without margins, or the page size the
// job asks for (a card's own). The document is kept in memory and written
// to the chosen file at the end, so a failed job leaves no file behind.
class PdfFilePrinterTarget : public PrintTarget {
 public:
  ~PdfFilePrinterTarget() override { abort(); }

  QStringList printerNames() const override { return {PdfFilePrinterName()}; }
  QString defaultPrinter() const override { return PdfFilePrinterName(); }
  QList<platform::PaperTray> trays(const QString &) const override { return {}; }

  DeviceCaps deviceCaps(const QString &printer) const override {
    // jobOptions stores a printer's defaults on first use and so is not const, hence the cast.
    const QSizeF page = pageMm(const_cast<PdfFilePrinterTarget *>(this)->jobOptions(printer));
    DeviceCaps caps;
    caps.BitsPerPixel = 24;
    // With -1 the last test of CheckRasterDC, 24 bits and 16777216 colours, does not match this
    // printer.
    caps.NumColors = -1;
    caps.DpiX = caps.DpiY = kDpi;
    caps.PhysicalWidth = caps.HorzRes = MmToPixels(page.width());
    caps.PhysicalHeight = caps.VertRes = MmToPixels(page.height());
    return caps;
  }

  QPainter *begin(const QString &printer, const QString &title) override {
    abort();
    if (file_.isEmpty()) return nullptr;
    failed_ = false;
    if (!buffer_.open(QIODevice::WriteOnly)) return nullptr;
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setTitle(title);
    writer_->setResolution(kDpi);
    // pageMm has already turned the sheet, so the layout stays portrait: landscape A4 comes in as
    // 297 x 210 mm.
    writer_->setPageLayout(QPageLayout(QPageSize(pageMm(jobOptions(printer)), QPageSize::Millimeter),
                                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    if (!painter_.begin(writer_.get())) {
      abort();
      return nullptr;
    }
    return &painter_;
  }

  bool newPage() override { return writer_ && writer_->newPage(); }

  bool end() override {
    if (!writer_) return false;
    // Ending the painter completes the PDF, so it comes before the buffer is read.
    const bool drawn = painter_.end();
    writer_.reset();
    QSaveFile file(file_);
    // The commit comes last in the chain: after a failed or short write the QSaveFile is dropped
    // and an older file at that path stays as it was.
    const bool saved = drawn && file.open(QIODevice::WriteOnly) &&
                       file.write(buffer_.data()) == buffer_.size() && CommitSaveFile(file);
    if (!saved) {
      failed_ = true;
      failedFile_ = file_;
      WriteEngineLog(QStringLiteral("PDF-fil: %s could not be written"), {file_});
    }
    release();
    return saved;
  }

  void abort() override {
    // The order follows who uses whom: painter, writer, then buffer. The buffer must be closed
    // before setData, which does nothing on an open one. file_ stays, since begin calls this
    // before it tests the path.
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    if (buffer_.isOpen()) buffer_.close();
    buffer_.setData(QByteArray());
  }

  void setFile(const QString &file) { file_ = file; }
  // The file of the last job that could not be written; empty when it was.
  QString failedFile() const { return failed_ ? failedFile_ : QString(); }

 private:
  // The job's own page when it asks for one, else the A4 sheet as the job's
  // orientation turns it.
  static QSizeF pageMm(const PrintJobOptions &options) {
    // An 86 x 54 mm page is used as given, whatever the orientation; if either side is zero, A4
    // applies.
    if (options.PageMm.width() > 0 && options.PageMm.height() > 0) return options.PageMm;
    return options.Orientation == PaperOrientation::Landscape ? kA4Mm.transposed() : kA4Mm;
  }
  void release() {
    abort();
    file_.clear();
  }

  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  QString file_, failedFile_;
  bool failed_ = false;
};

PdfFilePrinterTarget &PdfTarget() {
  static PdfFilePrinterTarget target;
  return target;
}

}  // namespace

QString PdfFilePrinterName() { return QStringLiteral("PDF-fil"); }

bool IsPdfFilePrinter(const QString &name) { return name.compare(PdfFilePrinterName(), Qt::CaseInsensitive) == 0; }

PrintTarget &TargetForPrinter(const QString &printer) {
  if (IsPdfFilePrinter(printer)) return PdfTarget();
  return CurrentPrintTarget();
}

bool ChoosePdfPrinterFile(const QString &defaultName) {
  QString name = defaultName.isEmpty() ? Engine().PdfFileDefaultName : defaultName;
  if (name.isEmpty()) name = QStringLiteral("Utskrift");
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Spara PDF-fil");
  request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (request.folder.isEmpty()) request.folder = QDir::homePath();
  request.fileName = name + QStringLiteral(".pdf");
  request.filter = QStringLiteral("PDF-filer (*.pdf)");
  QString chosen = HookChooseFiles(request).value(0);
  if (chosen.isEmpty()) return false;
  // "Kort" becomes "Kort.pdf", while "Kort.v2" already has a suffix and stays as it is.
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
  PdfTarget().setFile(chosen);
  return true;
}

QString PrinterFailureText(const QString &printer, const QString &notSent) {
  if (IsPdfFilePrinter(printer) && !PdfTarget().failedFile().isEmpty())
    return QStringLiteral("Kunde inte spara PDF-filen ") + PdfTarget().failedFile();
  return notSent;
}
