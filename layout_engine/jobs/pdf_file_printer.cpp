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

int MmToPixels(double mm) { return int(RoundHalfEven(mm * kDpi / 25.4)); }

// One printer, "PDF-fil": A4 paper without margins, or the page size the
// job asks for (a card's own). The document is kept in memory and written
// to the chosen file at the end, so a failed job leaves no file behind.
//
// In a batch the jobs go on in one document: the first job begins it, each
// later one adds its first page when it starts drawing (beginPage), and the
// file is written when the batch ends. A later job that ends leaves its
// pages in the document; one that fails before it drew leaves nothing, and
// one that fails after it drew spoils the document, which is then not
// written.
class PdfFilePrinterTarget : public PrintTarget {
 public:
  ~PdfFilePrinterTarget() override { abort(); }

  QStringList printerNames() const override { return {PdfFilePrinterName()}; }
  QString defaultPrinter() const override { return PdfFilePrinterName(); }
  QList<platform::PaperTray> trays(const QString &) const override { return {}; }

  DeviceCaps deviceCaps(const QString &printer) const override {
    const QSizeF page = pageMm(const_cast<PdfFilePrinterTarget *>(this)->jobOptions(printer));
    DeviceCaps caps;
    caps.BitsPerPixel = 24;
    caps.NumColors = -1;
    caps.DpiX = caps.DpiY = kDpi;
    caps.PhysicalWidth = caps.HorzRes = MmToPixels(page.width());
    caps.PhysicalHeight = caps.VertRes = MmToPixels(page.height());
    return caps;
  }

  QPainter *begin(const QString &printer, const QString &title) override {
    lastJobHeld_ = false;
    if (batch_ && writer_) {
      if (spoiled_) return nullptr;
      pendingLayout_ = pageLayout(printer);
      pagePending_ = true;
      jobMadeDocument_ = false;
      return &painter_;
    }
    dropDocument();
    if (file_.isEmpty()) return nullptr;
    failed_ = false;
    if (!buffer_.open(QIODevice::WriteOnly)) return nullptr;
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setTitle(title);
    writer_->setResolution(kDpi);
    writer_->setPageLayout(pageLayout(printer));
    if (!painter_.begin(writer_.get())) {
      dropDocument();
      return nullptr;
    }
    // A batch's later jobs start from the painter's state as it began.
    if (batch_) {
      painter_.save();
      saved_ = true;
    }
    pagePending_ = false;
    jobMadeDocument_ = true;
    return &painter_;
  }

  bool beginPage() override {
    if (!writer_) return false;
    if (!pagePending_) return true;
    pagePending_ = false;
    if (saved_) {
      painter_.restore();
      painter_.save();
    }
    writer_->setPageLayout(pendingLayout_);
    return writer_->newPage();
  }

  bool newPage() override { return beginPage() && writer_->newPage(); }

  bool end() override {
    if (!writer_) return false;
    if (batch_) {
      if (spoiled_) return false;
      pagePending_ = false;
      jobMadeDocument_ = false;
      lastJobHeld_ = true;
      return true;
    }
    const bool saved = writeFile();
    release();
    return saved;
  }

  void abort() override {
    if (batch_ && writer_ && !jobMadeDocument_) {
      // A later job of the batch: what it drew cannot be taken out again.
      if (!pagePending_) spoiled_ = true;
      pagePending_ = false;
      return;
    }
    dropDocument();
  }

  void setFile(const QString &file) { file_ = file; }
  const QString &file() const { return file_; }
  // The file of the last job that could not be written; empty when it was.
  QString failedFile() const { return failed_ ? failedFile_ : QString(); }

  void beginBatch(const QString &name) {
    release();
    batch_ = true;
    batchName_ = name;
    spoiled_ = false;
    cancelled_ = false;
    lastJobHeld_ = false;
  }
  // Ends the batch: writes its document when it has one and nothing spoiled
  // it. Nothing: true.
  bool endBatch(bool write) {
    batch_ = false;
    lastJobHeld_ = false;
    bool written = true;
    if (writer_) written = write && !spoiled_ && writeFile();
    release();
    spoiled_ = false;
    cancelled_ = false;
    return written;
  }
  bool inBatch() const { return batch_; }
  const QString &batchName() const { return batchName_; }
  bool spoiled() const { return spoiled_; }
  bool cancelled() const { return cancelled_; }
  void cancel() { cancelled_ = true; }
  bool lastJobHeld() const { return lastJobHeld_; }

 private:
  // The job's own page when it asks for one, else the A4 sheet as the job's
  // orientation turns it.
  static QSizeF pageMm(const PrintJobOptions &options) {
    if (options.PageMm.width() > 0 && options.PageMm.height() > 0) return options.PageMm;
    return options.Orientation == PaperOrientation::Landscape ? kA4Mm.transposed() : kA4Mm;
  }
  QPageLayout pageLayout(const QString &printer) {
    return QPageLayout(QPageSize(pageMm(jobOptions(printer)), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
  }
  // Ends the document and writes it to the file; false (noted as the failed
  // file) when that cannot be done.
  bool writeFile() {
    endSaved();
    const bool drawn = painter_.end();
    writer_.reset();
    QSaveFile file(file_);
    const bool saved = drawn && file.open(QIODevice::WriteOnly) &&
                       file.write(buffer_.data()) == buffer_.size() && CommitSaveFile(file);
    if (!saved) {
      failed_ = true;
      failedFile_ = file_;
      WriteEngineLog(QStringLiteral("PDF-fil: %s could not be written"), {file_});
    }
    return saved;
  }
  void endSaved() {
    if (saved_ && painter_.isActive()) painter_.restore();
    saved_ = false;
  }
  void dropDocument() {
    endSaved();
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    if (buffer_.isOpen()) buffer_.close();
    buffer_.setData(QByteArray());
    pagePending_ = false;
    jobMadeDocument_ = false;
  }
  void release() {
    dropDocument();
    file_.clear();
  }

  QBuffer buffer_;
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  QString file_, failedFile_;
  bool failed_ = false;
  // The batch, and the state of its jobs.
  bool batch_ = false;
  QString batchName_;
  bool spoiled_ = false;
  bool cancelled_ = false;
  bool pagePending_ = false;
  QPageLayout pendingLayout_;
  bool jobMadeDocument_ = false;
  bool lastJobHeld_ = false;
  bool saved_ = false;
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
  PdfFilePrinterTarget &target = PdfTarget();
  // A batch asks once, under its own name; Cancel ends the batch.
  if (target.inBatch() && (target.cancelled() || !target.file().isEmpty())) return !target.cancelled();
  QString name = target.inBatch()       ? target.batchName()
                 : defaultName.isEmpty() ? Engine().PdfFileDefaultName
                                         : defaultName;
  if (name.isEmpty()) name = QStringLiteral("Utskrift");
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Spara PDF-fil");
  request.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (request.folder.isEmpty()) request.folder = QDir::homePath();
  request.fileName = name + QStringLiteral(".pdf");
  request.filter = QStringLiteral("PDF-filer (*.pdf)");
  QString chosen = HookChooseFiles(request).value(0);
  if (chosen.isEmpty()) {
    if (target.inBatch()) target.cancel();
    return false;
  }
  if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".pdf");
  target.setFile(chosen);
  return true;
}

QString PrinterFailureText(const QString &printer, const QString &notSent) {
  if (IsPdfFilePrinter(printer) && !PdfTarget().failedFile().isEmpty())
    return QStringLiteral("Kunde inte spara PDF-filen ") + PdfTarget().failedFile();
  return notSent;
}

void BeginPdfFileBatch(const QString &defaultName) { PdfTarget().beginBatch(defaultName); }

bool EndPdfFileBatch(bool write) { return PdfTarget().endBatch(write); }

bool PdfFileBatchCancelled() { return PdfTarget().cancelled(); }

bool PdfFileBatchSpoiled() { return PdfTarget().spoiled(); }

bool PdfFileJobHeld() { return PdfTarget().lastJobHeld(); }

QString PdfFileBatchFile() { return PdfTarget().file(); }
