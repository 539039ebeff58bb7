// The program's one road to the print system, a thin layer over libcups:
// the printers and the default one, the paper trays of a printer, and the
// submission of a finished PDF document as a print job. Nothing else talks
// to libcups.
#pragma once

#include <QList>
#include <QSizeF>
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

// One paper size a printer offers: the name the print system takes as its
// "media" option, and the size in millimetres (empty when unknown).
struct MediaSize {
  QString Name;
  QSizeF Mm;
};

// The paper sizes of a printer, and whether it takes sizes of its own
// (custom page sizes) between a least and a largest size.
struct PrinterMedia {
  QList<MediaSize> Sizes;
  bool CustomSizes = false;
  QSizeF CustomMinMm, CustomMaxMm;  // empty when the printer does not say
};

// The PageSize choices and custom-size range of a PPD file.
PrinterMedia PpdFileMedia(const QString &ppdFile);
// An installed printer's media: its PPD's, or else its IPP media-supported.
PrinterMedia CupsPrinterMedia(const QString &printer);
// The size in a self-describing media name ("oe_cr80_2.13x3.37in",
// "om_card_54x86mm", "custom_min_20x20mm"); empty when it has none.
QSizeF MediaNameSize(const QString &name);

// What a job of a card's size (cardMm, as drawn) asks a printer for: a
// media of the card's size (CR80 or the same size either way round, 0.5 mm
// apart at most), else a custom size when the printer takes one that large,
// else the printer's own paper.
enum class CardMediaKind { PrinterPaper, MatchingMedia, CustomSize };
struct CardMediaChoice {
  CardMediaKind Kind = CardMediaKind::PrinterPaper;
  QString Media;  // the "media" option's value; empty for the printer's paper
};
CardMediaChoice ChooseCardMedia(const PrinterMedia &media, const QSizeF &cardMm);

struct CupsJobRequest {
  QString Printer;
  QString PdfFile;
  QString Title;        // job-name
  bool Landscape = false;
  bool HasOrientation = false;  // orientation-requested is sent only when set
  TraySource TrayKind = TraySource::None;
  QString TrayValue;    // sent as InputSlot or media-source by TrayKind
  QString Media;        // sent as media when not empty
};

// Submits the file; the job id the print system gave, or 0 with the print
// system's message in *error.
int CupsSubmitPdf(const CupsJobRequest &request, QString *error);

}  // namespace platform
