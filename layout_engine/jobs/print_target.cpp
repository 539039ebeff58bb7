/*
 * Keeps job options per printer for print targets, and implements a target that describes its
 * printers by records and writes its documents to one fixed PDF path. begin paints into memory,
 * newPage counts pages, end writes the file and lists the job, and abort drops it unlisted. The
 * job options feed both deviceCaps and begin, so the orientation has to be set before begin.
 */
#include "layout_engine/jobs/print_target.h"
#include "common/files/save_file.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "common/text/rounding.h"

PrintTarget::~PrintTarget() = default;

// The reference points into options_. Do not hold it across a call that may add another printer,
// since a growing hash can move its entries.
PrintJobOptions &PrintTarget::jobOptions(const QString &printer) {
  auto it = options_.find(printer);
  if (it == options_.end()) it = options_.insert(printer, defaultJobOptions(printer));
  return *it;
}

void PrintTarget::resetJobOptions(const QString &printer) { options_.insert(printer, defaultJobOptions(printer)); }

PrintJobOptions PrintTarget::defaultJobOptions(const QString &) const { return PrintJobOptions{}; }

namespace {

// 5 mm at 300 dpi gives 59.06 and so 59 pixels.
int MmToPixels(double mm, int dpi) { return int(RoundHalfEven(mm * dpi / 25.4)); }

// The sheet and the physical offsets as the job's orientation turns them.
struct SheetMm {
  QSizeF Paper;
  QPointF Offset;
};
// Landscape swaps both pairs: a 210 x 297 mm sheet with offsets 4 and 6 becomes 297 x 210 with
// offsets 6 and 4.
SheetMm OrientedSheet(const PdfFilePrinter &printer, PaperOrientation orientation) {
  if (orientation == PaperOrientation::Portrait) return {printer.PaperMm, printer.OffsetMm};
  return {printer.PaperMm.transposed(), QPointF(printer.OffsetMm.y(), printer.OffsetMm.x())};
}

}  // namespace

// The painter is declared after the writer and the buffer and so is destroyed before them; an
// early return in begin can simply let the document go.
struct PdfFilePrintTarget::Document {
  QBuffer Buffer;
  std::unique_ptr<QPdfWriter> Writer;
  QPainter Painter;
  PdfFileJob Job;
};

PdfFilePrintTarget::PdfFilePrintTarget(const QString &path, QList<PdfFilePrinter> printers)
    : path_(path), printers_(std::move(printers)) {}

PdfFilePrintTarget::~PdfFilePrintTarget() { abort(); }

// The name must match exactly, case included, and the first match wins. The pointer leads into
// printers_, so removePrinter can invalidate it.
const PdfFilePrinter *PdfFilePrintTarget::find(const QString &name) const {
  for (const PdfFilePrinter &printer : printers_)
    if (printer.Name == name) return &printer;
  return nullptr;
}

QStringList PdfFilePrintTarget::printerNames() const {
  QStringList names;
  for (const PdfFilePrinter &printer : printers_) names.append(printer.Name);
  return names;
}

QString PdfFilePrintTarget::defaultPrinter() const { return printers_.isEmpty() ? QString() : printers_.first().Name; }

QList<platform::PaperTray> PdfFilePrintTarget::trays(const QString &printer) const {
  QList<platform::PaperTray> result;
  if (const PdfFilePrinter *found = find(printer))
    for (const QString &tray : found->Trays) result.append(platform::PaperTray{tray, tray});
  return result;
}

// jobOptions calls this on a printer's first use and keeps the result; an unknown name gets the
// plain defaults.
PrintJobOptions PdfFilePrintTarget::defaultJobOptions(const QString &printer) const {
  PrintJobOptions options;
  if (const PdfFilePrinter *found = find(printer)) options.Orientation = found->Orientation;
  return options;
}

DeviceCaps PdfFilePrintTarget::deviceCaps(const QString &printer) const {
  DeviceCaps caps;
  const PdfFilePrinter *found = find(printer);
  if (!found) return caps;
  const auto options = const_cast<PdfFilePrintTarget *>(this)->jobOptions(printer);
  const SheetMm sheet = OrientedSheet(*found, options.Orientation);
  caps.BitsPerPixel = found->BitsPerPixel;
  caps.NumColors = found->NumColors;
  caps.DpiX = caps.DpiY = found->Dpi;
  // Upright A4 at 300 dpi with a 5 mm left offset: width 2480, offset 59, printable width 2480 - 2
  // * 59 = 2362.
  caps.PhysicalWidth = MmToPixels(sheet.Paper.width(), found->Dpi);
  caps.PhysicalHeight = MmToPixels(sheet.Paper.height(), found->Dpi);
  caps.PhysicalOffsetX = MmToPixels(sheet.Offset.x(), found->Dpi);
  caps.PhysicalOffsetY = MmToPixels(sheet.Offset.y(), found->Dpi);
  // The unprintable margin is as wide on the far edges as on the near ones.
  caps.HorzRes = caps.PhysicalWidth - 2 * caps.PhysicalOffsetX;
  caps.VertRes = caps.PhysicalHeight - 2 * caps.PhysicalOffsetY;
  return caps;
}

QPainter *PdfFilePrintTarget::begin(const QString &printer, const QString &title) {
  abort();
  const PdfFilePrinter *found = find(printer);
  if (!found) return nullptr;
  auto doc = std::make_unique<Document>();
  doc->Job.Printer = printer;
  doc->Job.Title = title;
  // A copy, so jobs() later shows the options as they were at begin.
  doc->Job.Options = jobOptions(printer);
  // begin already opens the first page; newPage counts from there.
  doc->Job.Pages = 1;
  if (!doc->Buffer.open(QIODevice::WriteOnly)) return nullptr;
  doc->Writer = std::make_unique<QPdfWriter>(&doc->Buffer);
  doc->Writer->setTitle(title);
  doc->Writer->setResolution(found->Dpi);
  const SheetMm sheet = OrientedSheet(*found, doc->Job.Options.Orientation);
  // The page size is given as the oriented sheet, so the layout stays portrait.
  doc->Writer->setPageLayout(QPageLayout(QPageSize(sheet.Paper, QPageSize::Millimeter), QPageLayout::Portrait,
                                         QMarginsF(), QPageLayout::Millimeter));
  if (!doc->Painter.begin(doc->Writer.get())) return nullptr;
  // A printer draws from the printable area's corner, whole device pixels
  // into the sheet. (PDF page margins would be rounded to whole points.)
  const DeviceCaps caps = deviceCaps(printer);
  // Set after Painter.begin, which resets the painter's transform.
  doc->Painter.translate(caps.PhysicalOffsetX, caps.PhysicalOffsetY);
  // Stored last: after any earlier return doc_ is still null, and newPage and end give false.
  doc_ = std::move(doc);
  return &doc_->Painter;
}

bool PdfFilePrintTarget::newPage() {
  if (!doc_ || !doc_->Writer->newPage()) return false;
  ++doc_->Job.Pages;
  return true;
}

bool PdfFilePrintTarget::end() {
  if (!doc_) return false;
  // Moved out first, so the target is free for a new document whatever the outcome.
  std::unique_ptr<Document> doc = std::move(doc_);
  doc->Painter.end();
  doc->Job.Accepted = false;
  // A printer removed since begin rejects the job: the file at path_ is left alone, but the job is
  // still listed, with Accepted false.
  if (find(doc->Job.Printer)) {
    QSaveFile file(path_);
    // Commit is reached only after a complete write, so a failure before it keeps the previous
    // PDF.
    doc->Job.Accepted = file.open(QIODevice::WriteOnly) && file.write(doc->Buffer.data()) == doc->Buffer.size() &&
                        CommitSaveFile(file);
  }
  jobs_.append(doc->Job);
  return doc->Job.Accepted;
}

void PdfFilePrintTarget::abort() {
  if (!doc_) return;
  if (doc_->Painter.isActive()) doc_->Painter.end();
  doc_.reset();
}

void PdfFilePrintTarget::removePrinter(const QString &name) {
  // Removes each entry of that name. Its job options stay in options_, and a document already
  // begun on it can go on until end.
  printers_.erase(std::remove_if(printers_.begin(), printers_.end(),
                                 [&name](const PdfFilePrinter &printer) { return printer.Name == name; }),
                  printers_.end());
}
