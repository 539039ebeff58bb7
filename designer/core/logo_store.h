// The pictures of the layout open in one designer window, by the name its
// fim lines give them. Opening a container fills the store, pasting adds to
// it, and saving and copying take pictures from it first, so a logo travels
// with the layout even when the file it came from is gone. Names are plain
// keys, compared without regard to case; the first copy of a name is kept.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class LogoStore {
 public:
  // Empties the store when emptyIt (opening a layout); a paste keeps what is
  // there.
  void PrepareLogoDir(bool emptyIt);
  // Keeps the bytes under the name unless the name is empty or already held.
  void StoreLogoFile(const QString &name, const QByteArray &bytes);
  // The bytes held under the name, or nothing.
  std::optional<QByteArray> LoadLogoStream(const QString &name) const;
  void EmptyLogoDir();

  bool isEmpty() const { return entries_.isEmpty(); }
  // The names in the order they were stored.
  QStringList names() const;

 private:
  struct Entry {
    QString name;
    QByteArray bytes;
  };
  const Entry *find(const QString &name) const;
  QList<Entry> entries_;
};
