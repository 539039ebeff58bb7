// The workstation's card printer settings (section "Utskrift", per
// workstation): which printer and tray print permit cards, the orientation,
// the print position's corrections, the documents printed after each card
// and whether the print dialog comes first. The start-up hands them over
// from the settings it has read.
#pragma once

#include <QString>

struct CardPrinterSettingsRecord {
  QString printer;          // "Skrivare": empty is the default printer
  int tray = 0;             // "Skrivarfack": 0 or below keeps the printer's own
  int orientation = 0;      // "Orientering": 0 the printer's, 1 portrait, 2 landscape
  double left = 0;          // "Vänsterkant", mm
  double top = 0;           // "Överkant", mm
  QString documents;        // "DokumentKopia": template names, TAB-separated
  bool showPrintDialog = false;  // "Visa dialogruta"
};

// The program's one set; main thread only.
const CardPrinterSettingsRecord &CardPrinterSettings();
// Replaces the set; a tray of 15 is kept as 0.
void SetCardPrinterSettings(const CardPrinterSettingsRecord &settings);

// A tray number as kept: 15 (the printer's form source) counts as 0.
int KeptTrayNumber(int tray);
