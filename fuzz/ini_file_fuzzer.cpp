// Feeds arbitrary bytes to the ini file reader and writer: every read of
// the file, then a value written that must read back while every other key
// of that section and the whole of another section stay as they were.
#include <QStringList>
#include <cstdint>

#include "common/config/ini_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using Entries = QVector<std::pair<QString, QString>>;

Entries Without(const Entries &entries, const QString &key) {
  Entries rest;
  for (const auto &entry : entries)
    if (entry.first.compare(key, Qt::CaseInsensitive) != 0) rest.append(entry);
  return rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  IniFile ini(FuzzFile(QStringLiteral("fuzz.ini"), FuzzBytes(data, size)));
  const QString section = QStringLiteral("Allmänt"), key = QStringLiteral("Språk"), value = QStringLiteral("svenska");
  const QString other = QStringLiteral("Keys");
  const Entries sectionBefore = ini.ReadSection(section);
  const Entries otherBefore = ini.ReadSection(other);
  (void)ini.ReadValue(other, QStringLiteral("UserList.Key"));
  if (!ini.WriteValue(section, key, value)) return 0;
  if (ini.ReadValue(section, key) != value) FuzzFail("a written value does not read back");
  if (Without(ini.ReadSection(section), key) != Without(sectionBefore, key))
    FuzzFail("a write changed another key of its section");
  if (ini.ReadSection(other) != otherBefore) FuzzFail("a write changed another section");
  if (!ini.DeleteKey(section, key)) FuzzFail("a written key cannot be deleted");
  return 0;
}
