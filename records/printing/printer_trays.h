// A printer's trays as the engine lists them ("name:number", TAB after
// each) and the tray list of the printer dialogs built from them.
#pragma once

#include <QList>
#include <QString>

class QComboBox;

struct PrinterTray {
  QString name;    // the text before the first ":", blanks trimmed
  int number = -1;  // the number after it; -1 when it is none
};

QList<PrinterTray> ParsePrinterBins(const QString &bins);

// Refills the list with the trays (each entry's data its number). The tray
// chosen before stays chosen when an entry has its number; otherwise the
// first entry is chosen (none in an empty list).
void FillTrayList(QComboBox *trays, const QString &bins);
