/*
 * Ties card jobs together through one file-wide pointer and brackets them with BeginPdfFileBatch
 * and EndPdfFileBatch, so their PDF pages gather in one file. open_ sees to it that the bracket is
 * closed once: by finish(), which writes, or else by the destructor, which does not.
 */
#include "layout_engine/jobs/card_batch.h"

#include "common/messages/message_boxes.h"
#include "common/text/log_session.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/printers.h"

namespace {

const CardBatch *g_batch = nullptr;

}  // namespace

CardBatch::CardBatch(const QString &pdfFileName) : logs_(std::make_unique<LogSession>()) {
  Q_ASSERT(!g_batch);
  g_batch = this;
  BeginPdfFileBatch(pdfFileName);
}

CardBatch::~CardBatch() {
  if (open_) EndPdfFileBatch(false);
  g_batch = nullptr;
}

bool CardBatch::goingOn() const { return open_ && !PdfFileBatchCancelled() && !PdfFileBatchSpoiled(); }

bool CardBatch::finish() {
  if (!open_) return false;
  // Cleared first, so the destructor does not end the batch a second time.
  open_ = false;
  // State and file name are taken while the batch still runs; the messages below need them after
  // it has ended.
  const bool cancelled = PdfFileBatchCancelled();
  const bool spoiled = PdfFileBatchSpoiled();
  const QString file = PdfFileBatchFile();
  const bool written = EndPdfFileBatch(true);
  if (cancelled) return false;
  if (written) return true;
  if (spoiled) {
    MsgBox(QStringLiteral("Ett kort kunde inte skrivas ut, så PDF-filen ") + file + QStringLiteral(" sparades inte."),
           MB_OK | MB_ICONERROR);
  } else {
    MsgBox(PrinterFailureText(PdfFilePrinterName(), QStringLiteral("Kunde inte spara PDF-filen ") + file),
           MB_OK | MB_ICONERROR);
  }
  return false;
}

bool InCardBatch() { return g_batch != nullptr; }

// The printer a card job used stays selected after it.
bool CardJobHeldByBatch() { return InCardBatch() && IsPdfFilePrinter(GetPrinterName()) && PdfFileJobHeld(); }
