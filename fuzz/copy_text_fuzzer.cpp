// Feeds arbitrary text to the reader of copy texts (design objects on the
// clipboard). A text it refuses leaves the result as it was; the objects of
// a text it reads are read again unchanged from the copy text they make.
#include <QStringList>
#include <cstdint>

#include "designer/core/copy_text.h"
#include "designer/core/logo_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QString text = QString::fromUtf8(FuzzBytes(data, size));
  LayoutCopyText parsed;
  parsed.handle = QStringLiteral("untouched");
  const CopyTextParse outcome = ParseLayoutCopyText(text, &parsed);
  if (outcome != CopyTextParse::Ok) {
    if (parsed.handle != QStringLiteral("untouched") || !parsed.lines.isEmpty() || !parsed.files.isEmpty())
      FuzzFail("a refused copy text changed the result");
    return 0;
  }
  LogoStore store;
  for (const auto &[name, bytes] : parsed.files) store.StoreLogoFile(name, bytes);
  const QString again = BuildLayoutCopyText(parsed.handle, parsed.lines, store);
  LayoutCopyText reread;
  if (ParseLayoutCopyText(again, &reread) != CopyTextParse::Ok) FuzzFail("a copy text made from read objects is refused");
  if (reread.handle != parsed.handle || reread.lines != parsed.lines) FuzzFail("objects changed on a second reading");
  return 0;
}
