// "PDF-fil": a printer of the engine's own, offered after the print
// target's printers in every printer list, so a job can be printed before
// any printer is installed. A job on it writes a PDF file the user chooses.
#pragma once

#include <QString>

class PrintTarget;

// The printer's name as every list shows it.
QString PdfFilePrinterName();
// True for "PDF-fil", ignoring case.
bool IsPdfFilePrinter(const QString &name);

// The target that runs a job for printer: the PDF-file printer's for
// "PDF-fil", else the engine's print target.
PrintTarget &TargetForPrinter(const QString &printer);

// Asks through the file chooser where the next job on "PDF-fil" goes
// (folder: the user's documents folder; name: defaultName, else the
// engine's PdfFileDefaultName, plus ".pdf"). False when the user cancels.
bool ChoosePdfPrinterFile(const QString &defaultName);

// The message for a job the printer could not hand over: for "PDF-fil" whose
// file could not be written "Kunde inte spara PDF-filen " and the file,
// else notSent.
QString PrinterFailureText(const QString &printer, const QString &notSent);

// A batch on "PDF-fil" (see card_batch.h): while it lasts the jobs go on in
// one document, the file is chosen once (under defaultName; Cancel stops the
// batch) and EndPdfFileBatch writes it, when write is set and no job spoiled
// it by failing after it drew. True when the file was written or the batch
// held nothing; false when not (PrinterFailureText names a file that could
// not be written).
void BeginPdfFileBatch(const QString &defaultName);
bool EndPdfFileBatch(bool write);
// The user cancelled the batch's file choice; a job spoiled its document.
bool PdfFileBatchCancelled();
bool PdfFileBatchSpoiled();
// The last job on "PDF-fil" ended into a batch's document, which is not
// written yet.
bool PdfFileJobHeld();
// The batch's file; empty until it was chosen.
QString PdfFileBatchFile();
