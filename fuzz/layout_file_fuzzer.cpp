// Feeds arbitrary bytes to the layout file readers: the container split (as
// the engine takes the header and as the designer repairs it), the text
// decoding and line split, and the whole load of a layout file with its
// embedded pictures into the logo cache.
#include <QList>
#include <QStringList>
#include <cstdint>

#include "common/text/errors.h"
#include "fuzz/fuzz_support.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  for (const ContainerTextSize textSize : {ContainerTextSize::AsWritten, ContainerTextSize::RepairByMeasuring}) {
    QList<QByteArray> blocks;
    try {
      if (SplitLayoutContainer(bytes, QStringLiteral("fuzz.vxb"), &blocks, textSize)) {
        qsizetype total = 0;
        for (const QByteArray &block : blocks) total += block.size();
        if (total > bytes.size()) FuzzFail("container blocks larger than the file");
        (void)LayoutTextLines(blocks.value(0));
      }
    } catch (const FileError &) {
    }
  }
  (void)MeasureLayoutText(bytes, 0);
  (void)LayoutTextLines(bytes);

  Engine().resetForTests();
  FreePrintObjects();
  const QString file = FuzzFile(QStringLiteral("fuzz.vxb"), bytes);
  // A damaged container header throws FileError from every reader of the
  // file, as the callers (guarded slots, print jobs, layoutctl) expect.
  QStringList lines;
  try {
    (void)OpenVXBLayoutEx(file, lines);
  } catch (const FileError &) {
  }
  (void)FindListObjectLine(lines);
  try {
    (void)GetListObjectWidth(file);
  } catch (const FileError &) {
  }
  try {
    (void)ReadLayoutFirstLine(file);
  } catch (const FileError &) {
  }
  return 0;
}
