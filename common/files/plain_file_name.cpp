/*
 * Refuses blank names and names starting with a dot, then stops at the first forbidden character.
 */
#include "common/files/plain_file_name.h"

bool IsPlainFileBaseName(const QString &name) {
  if (name.trimmed().isEmpty() || name.startsWith(u'.')) return false;
  for (QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    if (QStringLiteral("/\\\"*:<>?|").contains(c)) return false;
  }
  return true;
}
