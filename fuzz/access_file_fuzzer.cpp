// Feeds arbitrary bytes as an Access file to the reader as the program uses
// it: the helper program "morvik-access" reads the file under its limits,
// and the program's side takes its answers (the tables and their columns,
// each table's count and rows). A damaged file must end in an error with
// its reason, never in a crash, a hang or a runaway of the program; what
// libmdb does inside the helper is contained there.
#include <QByteArray>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/access_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QString path = FuzzFile(QStringLiteral("fuzz.mdb"), FuzzBytes(data, size));
  AccessFile file;
  QString error;
  if (!file.open(path, &error)) {
    if (error.isEmpty()) FuzzFail("a file refused without a reason");
    return 0;
  }
  int tables = 0;
  for (const QString &table : file.tables()) {
    if (++tables > 4) break;
    QString countError;
    const qint64 count = file.count(table, &countError);
    if (count < 0 && countError.isEmpty()) FuzzFail("a count failed without a reason");
    const std::unique_ptr<AccessTableReader> reader = file.read(table);
    if (!reader) FuzzFail("a listed table cannot be read");
    QVariantList row;
    qint64 rows = 0;
    while (rows < 10000 && reader->next(&row)) {
      if (row.size() != reader->columns().size()) FuzzFail("a row without a value for every column");
      ++rows;
    }
    // Rows read to their end without an error are the rows counted.
    if (rows < 10000 && reader->error().isEmpty() && count >= 0 && rows != count)
      FuzzFail("the rows read are not the rows counted");
  }
  return 0;
}
