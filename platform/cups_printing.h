// The program's one road to the print system, a thin layer over libcups:
// the printers and the default one, the paper trays of a printer, and the
// submission of a finished PDF document as a print job. Nothing else talks
// to libcups.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// One paper tray: the value the print system takes and the name people see.
struct PaperTray {
  QString Value;  // the PPD InputSlot choice, or the IPP media-source keyword
  QString Name;   // the choice's text (the keyword for IPP sources)
};

// Where a printer's trays come from, which decides the option that picks one.
enum class TraySource { None, PpdInputSlot, IppMediaSource };

struct PrinterTrays {
  TraySource Source = TraySource::None;
  QList<PaperTray> Trays;
};

// The print system's printers, in its own order; empty when it cannot be
// reached.
QStringList CupsPrinterNames();
// The print system's default printer; empty when there is none.
QString CupsDefaultPrinter();

// The InputSlot choices of a PPD file, in the file's order; none when the
// file cannot be read or has no InputSlot option.
PrinterTrays PpdFileTrays(const QString &ppdFile);

// The trays of an installed printer: its PPD's InputSlot choices, or else
// its IPP media-source values.
PrinterTrays CupsPrinterTrays(const QString &printer);

struct CupsJobRequest {
  QString Printer;
  QString PdfFile;
  QString Title;        // job-name
  bool Landscape = false;
  bool HasOrientation = false;  // orientation-requested is sent only when set
  TraySource TrayKind = TraySource::None;
  QString TrayValue;    // sent as InputSlot or media-source by TrayKind
};

// Submits the file; the job id the print system gave, or 0 with the print
// system's message in *error.
int CupsSubmitPdf(const CupsJobRequest &request, QString *error);

}  // namespace platform
