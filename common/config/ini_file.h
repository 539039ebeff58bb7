// An ini file read and written by the private-profile rules: section and key
// names compare without regard to case, a value read loses its surrounding
// blanks and one enclosing pair of double quotes, and the first of two equal
// keys wins. A write changes, adds or deletes only its own line; every other
// line, comment, blank line, the order and the line endings stay as they are.
//
// The file is read afresh by every call. A file with a byte-order mark (UTF-8,
// UTF-16) keeps that encoding; otherwise a file that is valid UTF-8 stays
// UTF-8 and any other is Windows-1252. A new file is UTF-8. A file larger
// than kIniFileLimitBytes, or one that is no regular file, is neither read
// nor written: its keys read as missing and writes fail.
#pragma once

#include <QString>
#include <QVector>
#include <optional>
#include <utility>

class IniFile {
 public:
  explicit IniFile(QString fileName) : fileName_(std::move(fileName)) {}

  const QString &FileName() const { return fileName_; }

  // The value, or nothing when the file, the section or the key is missing.
  std::optional<QString> ReadValue(const QString &section, const QString &key) const;

  // Every key of the section with its value, in file order (duplicates kept).
  QVector<std::pair<QString, QString>> ReadSection(const QString &section) const;

  // Writes the value, creating file, section and key as needed. False when
  // the file could not be read or written; the old file then stays whole.
  bool WriteValue(const QString &section, const QString &key, const QString &value);

  // Deletes the key's first line. True when there was nothing to delete.
  bool DeleteKey(const QString &section, const QString &key);

 private:
  QString fileName_;
};
