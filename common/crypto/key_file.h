// The key file "Keys.ini" in the program folder: the key and
// initialisation-vector texts of the enciphered files and values, and the
// first-run account's password. Section "Keys"; names compare without
// regard to case.
#pragma once

#include <QString>
#include <QVector>
#include <utility>

// The entries of one key file, read once when constructed.
class KeyFile {
 public:
  explicit KeyFile(const QString &fileName);

  bool Exists() const { return exists_; }

  // The entry's text. Throws FileError when the file or the entry is missing
  // or the entry is empty, so nothing is enciphered with an empty key.
  QString Text(const QString &name) const;

 private:
  bool exists_ = false;
  QVector<std::pair<QString, QString>> entries_;
};

// The entry of the program's key file, read on first use and kept for the
// run (a missing file is looked for again on the next call).
QString KeyText(const QString &name);
