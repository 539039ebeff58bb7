/*
 * Keeps pictures in a plain list that is searched from the front by name, ignoring case.
 */
#include "designer/core/logo_store.h"

void LogoStore::PrepareLogoDir(bool emptyIt) {
  if (emptyIt) EmptyLogoDir();
}

void LogoStore::StoreLogoFile(const QString &name, const QByteArray &bytes) {
  // Replacing the bytes of a held name takes an EmptyLogoDir first.
  if (name.isEmpty() || find(name)) return;
  entries_.append({name, bytes});
}

std::optional<QByteArray> LogoStore::LoadLogoStream(const QString &name) const {
  const Entry *entry = find(name);
  if (!entry) return std::nullopt;
  return entry->bytes;
}

void LogoStore::EmptyLogoDir() { entries_.clear(); }

QStringList LogoStore::names() const {
  QStringList out;
  for (const Entry &entry : entries_) out.append(entry.name);
  return out;
}

// The pointer leads into entries_ and holds only until the list next changes.
const LogoStore::Entry *LogoStore::find(const QString &name) const {
  for (const Entry &entry : entries_)
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return &entry;
  return nullptr;
}
