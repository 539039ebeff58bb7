// The print-system target: QPrinter knows each printer's paper, printable
// area and resolution; the document is rendered by QPrinter as a PDF file
// in the process's temporary folder and handed to the print system through
// the platform layer, which also gives the trays.
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QUuid>

#include "common/text/system_names.h"
#include "layout_engine/jobs/page_painting.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

QPageLayout::Orientation ToQt(PaperOrientation orientation) {
  return orientation == PaperOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

class CupsPrintTarget : public PrintTarget {
 public:
  ~CupsPrintTarget() override { abort(); }

  QStringList printerNames() const override { return platform::CupsPrinterNames(); }
  QString defaultPrinter() const override { return platform::CupsDefaultPrinter(); }
  QList<platform::PaperTray> trays(const QString &printer) const override {
    return platform::CupsPrinterTrays(printer).Trays;
  }

  DeviceCaps deviceCaps(const QString &printer) const override {
    QPrinter device(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
    const PrintJobOptions options = const_cast<CupsPrintTarget *>(this)->jobOptions(printer);
    if (options.OrientationSet) device.setPageOrientation(ToQt(options.Orientation));
    return DeviceCapsOf(device);
  }

  QPainter *begin(const QString &printer, const QString &title) override {
    abort();
    // The printer's own paper, printable area and resolution, then PDF output.
    QPrinter probe(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
    const PrintJobOptions options = jobOptions(printer);
    if (options.OrientationSet) probe.setPageOrientation(ToQt(options.Orientation));
    QPageLayout layout = probe.pageLayout();
    const int resolution = probe.resolution();
    // A job of a card's size asks for that size where the printer has it.
    media_.clear();
    if (options.PageMm.width() > 0 && options.PageMm.height() > 0) {
      const platform::CardMediaChoice choice =
          platform::ChooseCardMedia(platform::CupsPrinterMedia(printer), options.PageMm);
      if (choice.Kind != platform::CardMediaKind::PrinterPaper) {
        media_ = choice.Media;
        layout = QPageLayout(QPageSize(options.PageMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                             QPageLayout::Millimeter);
      } else {
        WriteEngineLog(QStringLiteral("%s offers no card-sized media; its own paper is used"), {printer});
      }
    }

    file_ = GetTempFolder() + QStringLiteral("print-") + QUuid::createUuid().toString(QUuid::WithoutBraces) +
            QStringLiteral(".pdf");
    device_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    device_->setOutputFormat(QPrinter::PdfFormat);
    device_->setOutputFileName(file_);
    device_->setResolution(resolution);
    // The whole sheet is the PDF page; the painter starts at the printable
    // area's corner in whole pixels (PDF margins would be whole points).
    QPageLayout sheet = layout;
    sheet.setMinimumMargins(QMarginsF());
    sheet.setMargins(QMarginsF());
    device_->setPageLayout(sheet);
    device_->setDocName(title);
    printer_ = printer;
    title_ = title;
    if (!painter_.begin(device_.get())) {
      abort();
      return nullptr;
    }
    painter_.translate(layout.paintRectPixels(resolution).topLeft());
    return &painter_;
  }

  bool newPage() override { return device_ && device_->newPage(); }

  bool end() override {
    if (!device_) return false;
    const bool drawn = painter_.end();
    platform::CupsJobRequest request;
    request.Printer = printer_;
    request.PdfFile = file_;
    request.Title = title_;
    request.Media = media_;
    const PrintJobOptions options = jobOptions(printer_);
    request.HasOrientation = options.OrientationSet;
    request.Landscape = options.Orientation == PaperOrientation::Landscape;
    if (options.Tray > 0) {
      const platform::PrinterTrays trays = platform::CupsPrinterTrays(printer_);
      if (options.Tray <= trays.Trays.size()) {
        request.TrayKind = trays.Source;
        request.TrayValue = trays.Trays.at(options.Tray - 1).Value;
      }
    }
    QString error;
    const int job = drawn ? platform::CupsSubmitPdf(request, &error) : 0;
    if (job == 0) WriteEngineLog(QStringLiteral("Print job to %s refused: %s"), {printer_, error});
    release();
    return job > 0;
  }

  void abort() override {
    if (painter_.isActive()) painter_.end();
    release();
  }

 private:
  void release() {
    device_.reset();
    if (!file_.isEmpty()) QFile::remove(file_);
    file_.clear();
  }

  QPainter painter_;
  std::unique_ptr<QPrinter> device_;
  QString file_, printer_, title_, media_;
};

}  // namespace

std::shared_ptr<PrintTarget> MakeCupsPrintTarget() { return std::make_shared<CupsPrintTarget>(); }
