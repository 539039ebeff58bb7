/*
 * Prints or previews one document template at a time. A tagged record names the template, and the
 * unit's shared state fills in the printer and tray it leaves out and the folder the path is built
 * from. The printer is settled first, then the card's values and pictures are built, and then the
 * engine runs the job on the template file. A preview that ends in a request to print runs the
 * same function again as a print.
 */
#include "records/printing/documents.h"

#include "database/settings/settings_store.h"
#include "common/files/file_utils.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/preview.h"
#include "records/printing/card_field_values.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/default_files.h"
#include "records/printing/dok_print_dialog.h"
#include "records/printing/kept_dev_mode.h"
#include "records/printing/print_images.h"

namespace {

const QString kSection = QStringLiteral("Dokument");

// A template name is a plain file name: it never leads out of the folder.
bool IsPlainName(const QString &name) {
  // "." and ".." hold no separator, so the comparison with the file name part alone need not stop
  // them.
  return !name.isEmpty() && ExtractFileNameEx(name, true) == name && name != QLatin1String("..") &&
         name != QLatin1String(".");
}

}  // namespace

DocumentUnitState &DocumentUnit() {
  static DocumentUnitState state;
  return state;
}

QString DocumentFolder() { return FolderOrProgramSubfolder(DocumentUnit().folder, QStringLiteral("Dokument")); }

QString GetDocumentTemplateList() {
  ListFileBaseNamesByMasks(ResolvePathNoCase(DocumentFolder()), QStringLiteral("*.vxb"));
  return SharedFileList().join(QLatin1Char('\t'));
}

bool PrintDocuments(const RecordSet *cards, const QString &params) {
  const QString name = GetTagValue(QStringLiteral("Layout"), params);
  if (!IsPlainName(name)) return false;
  const QString file = ResolvePathNoCase(DocumentFolder() + name + QStringLiteral(".vxb"));
  DocumentUnitState &state = DocumentUnit();
  // Text that is no number becomes 0 here, and whatever is not 1 prints.
  const int location = GetTagValueDef(QStringLiteral("Location"), params, QStringLiteral("2")).toInt();
  QString printer = GetTagValueDef(QStringLiteral("Printer"), params, state.printer);
  int tray = GetTagValueDef(QStringLiteral("PrinterBin"), params, QString::number(state.tray)).toInt();
  const PrintAtMode mode = location == 1 ? PrintAtMode::Preview : PrintAtMode::Printer;

  if (mode == PrintAtMode::Printer) {
    if (printer.isEmpty() || !PrinterExists(printer)) {
      // The count -1 hides the dialog's choice between one card and the list; only printer and
      // tray are asked for.
      int count = -1;
      if (!ExecuteDokPrint(printer, tray, count)) return false;
      // The choice is kept before the job runs, so it stays even if printing then fails.
      state.printer = printer;
      state.tray = tray;
      WriteSettingVar(kSection, QStringLiteral("Skrivare"), printer);
      WriteSettingVar(kSection, QStringLiteral("Skrivarfack"), tray);
    }
    if (GetPrinterName().compare(printer, Qt::CaseInsensitive) != 0 && !SelectPrinter(printer)) return false;
  }

  if (cards) {
    BuildCardFieldValues(cards);
    LoadPrintImages(*cards);
  }

  if (mode == PrintAtMode::Preview) {
    // The offer flag is shared with other previews, so its old value is put back once this one
    // closes.
    const bool offered = PreviewOffersPrint();
    PreviewOffersPrint() = true;
    PreviewPrintChosen() = false;
    const bool shown = PrintAtEx(file, mode, 0, MmOffset{}, 100, true);
    PreviewOffersPrint() = offered;
    if (shown && PreviewPrintChosen()) {
      PreviewPrintChosen() = false;
      // With "Location" replaced by 2 the second call takes the printer path, so it goes no deeper
      // than this.
      return PrintDocuments(cards, SetTagValue(QStringLiteral("Location"), QStringLiteral("2"), params));
    }
    return shown;
  }
  // The tray chosen must reach the job: the printer's options are held
  // against the job's own refresh.
  const KeptDevMode kept;
  // Set only after the guard has read the options afresh, since that reading would replace a tray
  // set earlier.
  if (KeptTrayNumber(tray) > 0) SetPrinterBin(tray);
  Engine().PdfFileDefaultName = name;  // what "PDF-fil" offers as the file's name
  return PrintAtEx(file, mode, 0, MmOffset{}, 100, true);
}
