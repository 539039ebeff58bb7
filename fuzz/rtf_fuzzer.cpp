// Feeds arbitrary text to the RTF reader, writes what it read as RTF and
// reads that again: the second reading must give the same plain text.
#include <QTextDocument>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "layout_engine/rtf/rtf_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  QTextDocument first;
  ReadRtf(QString::fromLatin1(FuzzBytes(data, size)), first);
  const QString written = WriteRtf(first);
  QTextDocument second;
  ReadRtf(written, second);
  if (second.toPlainText() != first.toPlainText()) FuzzFail("RTF written and read again changed its text");
  return 0;
}
