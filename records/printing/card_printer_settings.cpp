/*
 * Holds the settings in one static record that readers get by reference, so a later replacement
 * shows through references already handed out.
 */
#include "records/printing/card_printer_settings.h"

namespace {

CardPrinterSettingsRecord &State() {
  static CardPrinterSettingsRecord settings;
  return settings;
}

}  // namespace

const CardPrinterSettingsRecord &CardPrinterSettings() { return State(); }

void SetCardPrinterSettings(const CardPrinterSettingsRecord &settings) {
  State() = settings;
  State().tray = KeptTrayNumber(settings.tray);
}

int KeptTrayNumber(int tray) { return tray == 15 ? 0 : tray; }
