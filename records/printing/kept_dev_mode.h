// Keeps the selected printer's job options (its tray above all) as they
// are for the length of one job: the options are read afresh, then held
// against the engine's own refreshes until the guard ends.
#pragma once

#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"

class KeptDevMode {
 public:
  KeptDevMode() {
    Engine().KeepPrinterDevMode = false;
    RefreshPrinterDevMode();
    Engine().KeepPrinterDevMode = true;
  }
  ~KeptDevMode() { Engine().KeepPrinterDevMode = false; }
  KeptDevMode(const KeptDevMode &) = delete;
  KeptDevMode &operator=(const KeptDevMode &) = delete;
};
