// Feeds arbitrary bytes to the Access file reader as a whole file: the
// catalogue, every table's columns and every row are read.
#include <QByteArray>
#include <cstdint>

#include "platform/access_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  AccessFile file;
  if (!file.openBytes(bytes, nullptr)) return 0;
  for (const QString &table : file.tables()) {
    const std::unique_ptr<AccessTableReader> reader = file.read(table);
    if (!reader) continue;
    QVariantList row;
    for (int rows = 0; rows < 10000 && reader->next(&row); ++rows) {
    }
  }
  return 0;
}
