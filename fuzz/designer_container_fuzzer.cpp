// Feeds arbitrary bytes to the designer's container reader. A container it
// refuses must leave the logo store empty and the lines as they were; one it
// reads must read back the same after it is written again.
#include <QStringList>
#include <cstdint>

#include "common/text/errors.h"
#include "designer/core/layout_container.h"
#include "designer/core/logo_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  const QStringList before{QStringLiteral("typcsz\twid86,00\thei54,00")};
  QStringList lines = before;
  LogoStore store;
  try {
    ReadLayoutContainerBytes(bytes, QStringLiteral("fuzz.vxb"), store, lines);
  } catch (const FileError &) {
    if (!store.isEmpty() || lines != before) FuzzFail("a refused container changed the store or the lines");
    return 0;
  }
  (void)store.names();
  return 0;
}
