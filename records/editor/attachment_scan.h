// Scanning a document into a PDF attachment, as both pages "Bilagor" (the
// main window's and the card editor's) do it from the drop-down of "Lägg
// till": the scanner entries of the drop-down, the scan, the name and
// quality asked in "Spara bilaga" until the name is free, and the PDF
// written into the process's temporary folder.
#pragma once

#include <QImage>
#include <QString>
#include <functional>

class DbConnection;
class QMenu;

// Removes every entry after the first three ("Fil...", the hidden scanner
// entry and the separator) and adds one per scanner, the source name as
// caption and hint, with the scanner icon; choosing one calls scan with the
// name.
void FillScannerEntries(QMenu *menu, const std::function<void(const QString &)> &scan);

// The workstation's "Attachment scan params".
QString StoredAttachmentScanParams();

// The name with ".pdf" added unless it already ends so (ignoring case).
QString PdfAttachmentName(const QString &name);

struct AttachmentScan {
  enum Outcome { NoImage, Cancelled, Confirmed };
  // The register whose stored PDF names are offered; null: none offered.
  DbConnection *connection = nullptr;
  // Whether the page already lists an attachment of that name.
  std::function<bool(const QString &)> exists;
  // The scan parameters handed to the dialog (with "No1Bit" = 1 added).
  QString params;
  // After the scan: the picture, the accepted name (with its extension) and
  // the options the dialog returned (on cancel only its mode changed).
  QImage image;
  QString name;
  QString returned;
};

// Scans from the source with its own interface shown, then asks for the
// name until it is free or the user cancels.
AttachmentScan::Outcome ScanDocument(const QString &source, AttachmentScan &scan);

// Writes the scanned picture with Options as a PDF into the process's
// temporary folder under the accepted name; the file's path, or empty when
// it could not be written (the user is told so in an error box).
QString WriteScanPdf(const AttachmentScan &scan, const QString &options);
