// Listing, finding and selecting printers, resetting a printer's job
// options before a job, and reading and choosing its paper trays. Every
// printer comes from the engine's print target.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "layout_engine/jobs/print_target.h"

// The engine's print target, a print-system target when none was set.
PrintTarget &CurrentPrintTarget();
// Sets the target and returns the one it replaces.
std::shared_ptr<PrintTarget> SetPrintTarget(std::shared_ptr<PrintTarget> target);

// The list emptied and filled with the printers in the system's order, and
// "PDF-fil" after them (see pdf_file_printer.h).
void FillPrinterList(QStringList &list);
// True when an installed printer, or "PDF-fil", has that name (SameTextStr).
bool PrinterExists(const QString &name);
// Selects the printer whose name equals name ignoring ASCII case and keeps
// its installed spelling in SelectedPrinterName; an empty name selects the
// default printer. False, with the selection unchanged, when none matches.
bool SelectPrinter(const QString &name);
// The selected printer's name; "PDF-fil" when no printer is installed and
// none is selected; empty when the selected one is gone or on any failure.
QString GetPrinterName();
// Resets the selected printer's job options to its defaults, unless
// KeepPrinterDevMode is set.
void RefreshPrinterDevMode();
// "name:number" and a TAB per tray, numbers counting from 1 in the printer's
// list; "" for a printer without trays or one that is not installed. A
// printer other than the selected one is selected for the call only.
QString GetPrinterBins(const QString &printerName);
// "Utskriften kunde inte skickas till skrivaren " and the printer's name:
// what a job says when a printer did not take it.
QString PrintNotSentText(const QString &printer);
// Chooses the tray-th tray for the selected printer's next job; true. A
// number outside the list keeps the printer's own tray and is logged.
// Throws AppError "Could Not Initialize TDeviceMode structure" when the
// selected printer is no longer installed.
bool SetPrinterBin(int tray);
