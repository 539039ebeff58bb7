// Feeds arbitrary bytes to the card print job as a layout file: loaded,
// every object drawn, and the page written by the PDF-file print target.
// Errors inside the job are the job's (shown through the message hook);
// only a fault of the process is a finding.
#include <QDir>
#include <QFile>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "layout_engine/jobs/card_print_job.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/image_placement.h"
#include "layout_engine/reader/layout_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QString pdf = QDir(FuzzFolder()).filePath(QStringLiteral("fuzz.pdf"));
  static const bool targetSet = [&pdf] {
    SetPrintTarget(std::make_shared<PdfFilePrintTarget>(pdf));
    return true;
  }();
  (void)targetSet;
  Engine().resetForTests();
  FreePrintObjects();
  CreatePrintImages();
  const QString file = FuzzFile(QStringLiteral("fuzz.vxb"), FuzzBytes(data, size));
  (void)PrintAtEx(file, PrintAtMode::Printer, 0, MmOffset{}, 100, false);
  QFile::remove(pdf);
  return 0;
}
