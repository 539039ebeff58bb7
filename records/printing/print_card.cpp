#include "records/printing/print_card.h"

#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "database/card_data/card_log.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "layout_engine/jobs/card_batch.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "records/printing/card_field_values.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/documents.h"
#include "records/printing/dok_print_dialog.h"
#include "records/printing/kept_dev_mode.h"
#include "records/printing/print_images.h"

namespace {

constexpr int kStatusValid = 1;
constexpr int kStatusNotPrinted = 2;

// The print dialog: printer and tray; a preview takes nothing of the choice.
bool ShowCardPrintDialog(PrintMode mode) {
  QString printer = GetPrinterName();
  int tray = CardPrinterSettings().tray;
  int count = -1;
  if (!ExecuteDokPrint(printer, tray, count, QStringLiteral("Skriv ut"))) return false;
  if (mode == PrintMode::Printer) {
    if (GetPrinterName().compare(printer, Qt::CaseInsensitive) != 0) SelectPrinter(printer);
    if (tray > 0) SetPrinterBin(tray);
  }
  return true;
}

// The card printer could not be selected and the engine has no real printer
// in its place: the print system is gone (or holds no printer at all). The
// card then goes nowhere, rather than to "PDF-fil" as if it were the one
// printer installed. (A card printer that was removed while others remain
// leaves its cards to the printer still selected.)
bool CardPrinterUnreachable(const QString &cardPrinter) {
  if (cardPrinter.isEmpty()) return false;
  const QString inUse = GetPrinterName();
  return inUse.compare(cardPrinter, Qt::CaseInsensitive) != 0 && (inUse.isEmpty() || IsPdfFilePrinter(inUse));
}

// The "printed" log entry and, for a card not yet printed, status valid and
// today's print date: together or not at all.
bool MarkCardPrinted(RecordSet &cards) {
  DbConnection &connection = *cards.Connection();
  const auto integer = [&cards](const char *name) { return cards.FieldByName(QLatin1String(name))->AsInteger(); };
  try {
    WriteTransaction transaction(connection);
    const bool firstPrint = integer("STATUS") == kStatusNotPrinted;
    const int status = firstPrint ? kStatusValid : int(integer("STATUS"));
    if (!InsertLogRecord(connection, kLogPrinted, integer("ID_KORT"), integer("ID_PERSON"), nullptr, QString(),
                         QString(), QString(), status))
      throw DbError(QStringLiteral("Log"), connection.errors(), QString());
    if (firstPrint) {
      cards.Edit();
      try {
        cards.FieldByName(QStringLiteral("UTSKRIVET"))->SetValue(DateToIsoStr(Today()));
        cards.FieldByName(QStringLiteral("STATUS"))->SetValue(kStatusValid);
        cards.Post();
      } catch (...) {
        cards.Cancel();
        throw;
      }
    }
    transaction.commit();
    return true;
  } catch (const DbError &) {
    ShowDbError(&cards, true);
    return false;
  }
}

}  // namespace

bool PrintCard(PrintMode mode, RecordSet &cards, PrintWhat what, QList<RecordSet::Bookmark> *held) {
  BuildCardFieldValues(&cards);
  LoadPrintImages(cards);
  const CardPrinterSettingsRecord &settings = CardPrinterSettings();
  const PrintAtMode jobMode = mode == PrintMode::Preview ? PrintAtMode::Preview : PrintAtMode::Printer;

  if (what != PrintWhat::DocumentsOnly) {
    const RecordField *layout = cards.FindField(QStringLiteral("LAYOUT"));
    const QString file = ResolvePathNoCase(GetProgramFolder() + QStringLiteral("Layout/") +
                                           PermitLayoutFileName(layout ? int(layout->AsInteger()) : -1));
    bool printed = false;
    {
      if (mode == PrintMode::Printer && GetPrinterName().compare(settings.printer, Qt::CaseInsensitive) != 0)
        SelectPrinter(settings.printer);
      if (mode == PrintMode::Printer && CardPrinterUnreachable(settings.printer)) {
        MsgBox(PrintNotSentText(settings.printer), MB_OK | MB_ICONERROR);
        return false;
      }
      const KeptDevMode kept;
      if (mode == PrintMode::Printer && settings.tray > 0) SetPrinterBin(settings.tray);
      if (settings.showPrintDialog && !ShowCardPrintDialog(mode)) return false;
      // A card printed to "PDF-fil" is offered the permit number as its name,
      // on a page of the card's size.
      const RecordField *permit = cards.FindField(QStringLiteral("TILLSTNR"));
      Engine().PdfFileDefaultName = permit ? permit->AsString() : QString();
      Engine().CardPageJob = true;
      printed = PrintAtSimple(file, jobMode, settings.orientation, MmOffset{settings.top, settings.left}, 100);
    }
    if (!printed) return false;
    if (mode == PrintMode::Printer) {
      // In the batch's file the card is printed once that file is written.
      if (CardJobHeldByBatch()) {
        if (held) held->append(cards.GetBookmark());
      } else if (!MarkCardPrinted(cards)) {
        return false;
      }
    }
  }

  if (what != PrintWhat::CardOnly) {
    for (const QString &name : settings.documents.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
      QString params = SetTagValue(QStringLiteral("Layout"), name, QString());
      params = SetTagValue(QStringLiteral("Location"), QString::number(int(mode)), params);
      PrintDocuments(nullptr, params);
    }
  }
  return true;
}

bool MarkCardsPrinted(RecordSet &cards, const QList<RecordSet::Bookmark> &held) {
  bool all = true;
  for (const RecordSet::Bookmark bookmark : held) {
    cards.GotoBookmark(bookmark);
    all = MarkCardPrinted(cards) && all;
  }
  return all;
}
