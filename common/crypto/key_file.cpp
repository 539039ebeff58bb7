/*
 * Loads one section of an ini file into memory when a KeyFile is built and answers lookups from
 * that copy, so a changed file is not seen by a copy already kept.
 */
#include "common/crypto/key_file.h"

#include <QFileInfo>
#include <optional>

#include "common/config/ini_file.h"
#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"

namespace {

const QString kKeyFileName = QStringLiteral("Keys.ini");

}  // namespace

KeyFile::KeyFile(const QString &fileName) {
  exists_ = QFileInfo(fileName).isFile();
  if (exists_) entries_ = IniFile(fileName).ReadSection(QStringLiteral("Keys"));
}

QString KeyFile::Text(const QString &name) const {
  for (const auto &[key, value] : entries_) {
    if (QString::compare(key, name, Qt::CaseInsensitive) != 0) continue;
    // An empty value ends the search, so a later duplicate is not tried, and the error is the same
    // as for a missing entry.
    if (value.isEmpty()) break;
    return value;
  }
  throw FileError(QStringLiteral("Nyckelfilen %1 saknas eller saknar \"%2\".").arg(kKeyFileName, name));
}

QString KeyText(const QString &name) {
  static std::optional<KeyFile> keys;
  if (!keys) {
    KeyFile file(ResolvePathNoCase(GetProgramFolder() + kKeyFileName));
    if (file.Exists())
      keys = std::move(file);
    else
      return file.Text(name);  // throws
  }
  return keys->Text(name);
}
