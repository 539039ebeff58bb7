/*
 * Lists and selects printers from the engine's print target, with the built-in PDF printer added
 * after them. The choice lives in two engine fields: PrinterInUse, from which GetPrinterName works
 * out the effective printer, and SelectedPrinterName, which carries the name asked for or the
 * installed spelling that matched it. Job options and trays are addressed by the effective name,
 * so a printer must be selected before its options are reset or its tray is chosen.
 */
#include "layout_engine/jobs/printers.h"

#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/text_helpers.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/reader/layout_lines.h"

PrintTarget &CurrentPrintTarget() {
  LayoutEngine &engine = Engine();
  // Made on first use, and again after SetPrintTarget was given a null target. The returned
  // reference is good only while the target is still owned by someone.
  if (!engine.Target) engine.Target = MakeCupsPrintTarget();
  return *engine.Target;
}

std::shared_ptr<PrintTarget> SetPrintTarget(std::shared_ptr<PrintTarget> target) {
  std::shared_ptr<PrintTarget> previous = std::move(Engine().Target);
  Engine().Target = std::move(target);
  return previous;
}

namespace {

QStringList AllPrinterNames() { return CurrentPrintTarget().printerNames() << PdfFilePrinterName(); }

}  // namespace

void FillPrinterList(QStringList &list) { list = AllPrinterNames(); }

bool PrinterExists(const QString &name) {
  const QStringList names = AllPrinterNames();
  return std::any_of(names.begin(), names.end(), [&name](const QString &installed) {
    return SameTextStr(installed, name);
  });
}

bool SelectPrinter(const QString &name) {
  LayoutEngine &engine = Engine();
  engine.SelectedPrinterName = name;
  if (name.isEmpty()) {
    engine.PrinterInUse.clear();
    return true;
  }
  const QString wanted = AsciiLowerCaseStr(name);
  for (const QString &installed : AllPrinterNames()) {
    if (AsciiLowerCaseStr(installed) != wanted) continue;
    engine.SelectedPrinterName = installed;
    engine.pumpMessages();
    engine.PrinterInUse = installed;
    engine.pumpMessages();
    // RefreshPrinterDevMode asks GetPrinterName, which reads PrinterInUse, so the new name must be
    // stored first.
    RefreshPrinterDevMode();
    return true;
  }
  return false;
}

QString GetPrinterName() {
  // "PDF-fil" is the engine's own: the print system need not be asked.
  const QString &selected = Engine().PrinterInUse;
  if (IsPdfFilePrinter(selected)) return PdfFilePrinterName();
  try {
    const PrintTarget &target = CurrentPrintTarget();
    const QStringList names = target.printerNames();
    if (names.isEmpty()) return selected.isEmpty() ? PdfFilePrinterName() : QString();
    if (selected.isEmpty()) {
      const QString fallback = target.defaultPrinter();
      // A default printer that is missing from the list gives way to the first one listed.
      return names.contains(fallback) ? fallback : names.first();
    }
    return names.contains(selected) ? selected : QString();
  } catch (...) {
    return QString();
  }
}

void RefreshPrinterDevMode() {
  if (Engine().KeepPrinterDevMode) return;
  const QString printer = GetPrinterName();
  if (!printer.isEmpty()) TargetForPrinter(printer).resetJobOptions(printer);
}

QString GetPrinterBins(const QString &printerName) {
  LayoutEngine &engine = Engine();
  const QString keptInUse = engine.PrinterInUse;
  const QString keptName = engine.SelectedPrinterName;
  const bool other = !printerName.isEmpty() && !SameTextStr(printerName, GetPrinterName());
  if (other && !SelectPrinter(printerName)) {
    // A failed SelectPrinter has written SelectedPrinterName but not PrinterInUse, so one field is
    // enough to put back.
    engine.SelectedPrinterName = keptName;
    return QString();
  }
  QString result;
  const QString printer = GetPrinterName();
  if (!printer.isEmpty()) {
    const QList<platform::PaperTray> trays = TargetForPrinter(printer).trays(printer);
    // Trays Upper and Lower give "Upper:1", TAB, "Lower:2", TAB. The numbers are the ones
    // SetPrinterBin takes.
    for (int i = 0; i < trays.size(); ++i)
      result += trays.at(i).Name + QLatin1Char(':') + QString::number(i + 1) + QLatin1Char('\t');
  }
  if (other) {
    // Written back directly, because SelectPrinter would pump messages and reset the earlier
    // printer's job options.
    engine.PrinterInUse = keptInUse;
    engine.SelectedPrinterName = keptName;
  }
  return result;
}

bool SetPrinterBin(int tray) {
  const QString printer = GetPrinterName();
  if (printer.isEmpty()) throw AppError(QStringLiteral("Could Not Initialize TDeviceMode structure"));
  PrintTarget &target = TargetForPrinter(printer);
  const int count = int(target.trays(printer).size());
  // For a printer without trays count is 0, so no number passes and the request is only logged.
  if (tray >= 1 && tray <= count) {
    target.jobOptions(printer).Tray = tray;
  } else {
    WriteEngineLog(QStringLiteral("SetPrinterBin: %d is not among the %d trays of %s; the printer's own tray stays"),
                   {tray, count, printer});
  }
  return true;
}

QString PrintNotSentText(const QString &printer) {
  return LangText(QStringLiteral("The print could not be sent to the printer "),
                  QStringLiteral("Utskriften kunde inte skickas till skrivaren ")) +
         printer;
}
