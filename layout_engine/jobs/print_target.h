// The one seam between the engine and printing. A target lists printers,
// keeps each printer's job options (orientation, tray), reports a printer's
// device record, and runs one document at a time: begin, pages, end or
// abort. Two targets exist: the print system's printers, and a PDF file for
// tests and the command-line tool.
#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>

#include "layout_engine/layout_engine.h"
#include "platform/cups_printing.h"

class QPainter;

enum class PaperOrientation { Portrait, Landscape };

// The settings a job of one printer gets: what a printer driver keeps in its
// device mode.
struct PrintJobOptions {
  PaperOrientation Orientation = PaperOrientation::Portrait;
  // Whether the orientation was set for the job, rather than the printer's.
  bool OrientationSet = false;
  // 1-based place in the printer's tray list; 0 keeps the printer's own.
  int Tray = 0;
  // A page of this size (mm, as drawn) instead of the printer's paper: a
  // card job's own size. Empty keeps the paper; a target that cannot give
  // the size keeps the paper too.
  QSizeF PageMm;
};

class PrintTarget {
 public:
  virtual ~PrintTarget();

  virtual QStringList printerNames() const = 0;
  // Empty when there is no default printer.
  virtual QString defaultPrinter() const = 0;
  // The printer's trays in the print system's order.
  virtual QList<platform::PaperTray> trays(const QString &printer) const = 0;
  // The printer's device record under its current job options.
  virtual DeviceCaps deviceCaps(const QString &printer) const = 0;

  // The printer's job options, made with its defaults on first use.
  PrintJobOptions &jobOptions(const QString &printer);
  void resetJobOptions(const QString &printer);

  // Starts a document on printer; null when that cannot be done. The
  // painter belongs to the target and draws from the printable area's corner.
  virtual QPainter *begin(const QString &printer, const QString &title) = 0;
  // Called before a job draws on its first page. A target that adds that
  // page only then (a card of a batch that goes on in one document) adds it
  // here; the others have it from begin.
  virtual bool beginPage() { return true; }
  virtual bool newPage() = 0;
  // Ends the document and hands it over; true when it was accepted.
  virtual bool end() = 0;
  // Drops the document; nothing is handed over.
  virtual void abort() = 0;

 protected:
  virtual PrintJobOptions defaultJobOptions(const QString &printer) const;

 private:
  QHash<QString, PrintJobOptions> options_;
};

// The print system's printers: geometry from the printer's own settings,
// documents rendered to PDF in the process's temporary folder and submitted
// with the job name, orientation and tray.
std::shared_ptr<PrintTarget> MakeCupsPrintTarget();

// One printer of a PDF-file target, as its creator describes it.
struct PdfFilePrinter {
  QString Name = QStringLiteral("Testskrivare");
  QStringList Trays;
  int Dpi = 300;
  QSizeF PaperMm{210, 297};      // portrait
  QPointF OffsetMm{0, 0};        // physical offsets, left and top
  int BitsPerPixel = 24;
  qint64 NumColors = -1;  // as drivers report more than 256 colours
  PaperOrientation Orientation = PaperOrientation::Portrait;
};

// A job as the PDF-file target received it.
struct PdfFileJob {
  QString Printer;
  QString Title;
  PrintJobOptions Options;
  int Pages = 0;
  bool Accepted = false;
};

// Writes each accepted document as one PDF to its path, replacing the
// previous one; an aborted document leaves no file.
class PdfFilePrintTarget : public PrintTarget {
 public:
  explicit PdfFilePrintTarget(const QString &path, QList<PdfFilePrinter> printers = {PdfFilePrinter{}});
  ~PdfFilePrintTarget() override;

  QStringList printerNames() const override;
  QString defaultPrinter() const override;
  QList<platform::PaperTray> trays(const QString &printer) const override;
  DeviceCaps deviceCaps(const QString &printer) const override;
  QPainter *begin(const QString &printer, const QString &title) override;
  bool newPage() override;
  bool end() override;
  void abort() override;

  // Takes a printer away, as when it is removed from the system.
  void removePrinter(const QString &name);
  // Every document that was ended, in order; aborted ones are not listed.
  const QList<PdfFileJob> &jobs() const { return jobs_; }
  const QString &path() const { return path_; }

 protected:
  PrintJobOptions defaultJobOptions(const QString &printer) const override;

 private:
  const PdfFilePrinter *find(const QString &name) const;
  struct Document;
  QString path_;
  QList<PdfFilePrinter> printers_;
  QList<PdfFileJob> jobs_;
  std::unique_ptr<Document> doc_;
};
