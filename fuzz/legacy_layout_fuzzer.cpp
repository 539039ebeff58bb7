// Feeds arbitrary bytes to the converter of older ".lay" layouts: the whole
// stream as the engine converts a file, and once more with every component
// left out reported.
#include <QStringList>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "layout_engine/reader/legacy_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  QStringList lines;
  ConvertLayFile(FuzzFile(QStringLiteral("fuzz.lay"), bytes), lines);
  QStringList errors, reported;
  LegacyConvertOptions options;
  options.Errors = &errors;
  options.ResolvePicture = [](const QString &hint) { return hint; };
  LegacyLayoutConverter(options).convertData(bytes, reported);
  return 0;
}
