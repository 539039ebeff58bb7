/*
 * Turns the engine's tray text into entries and refills a tray list, keeping the chosen tray
 * number where it can.
 */
#include "records/printing/printer_trays.h"

#include <QComboBox>

QList<PrinterTray> ParsePrinterBins(const QString &bins) {
  QList<PrinterTray> trays;
  for (const QString &item : bins.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    PrinterTray tray;
    tray.name = item.left(colon < 0 ? item.size() : colon).trimmed();
    bool ok = false;
    // "Fack 1:257" gives "Fack 1" and 257; without a colon, or with no integer after it, the
    // number is -1.
    const int number = colon < 0 ? -1 : item.mid(colon + 1).trimmed().toInt(&ok);
    tray.number = ok ? number : -1;
    trays.append(tray);
  }
  return trays;
}

void FillTrayList(QComboBox *trays, const QString &bins) {
  // Must be read before clear(), which drops the entries and their data.
  const QVariant before = trays->currentIndex() >= 0 ? trays->currentData() : QVariant();
  trays->clear();
  for (const PrinterTray &tray : ParsePrinterBins(bins)) trays->addItem(tray.name, tray.number);
  const int keep = before.isValid() ? trays->findData(before) : -1;
  trays->setCurrentIndex(keep >= 0 ? keep : trays->count() > 0 ? 0 : -1);
}
