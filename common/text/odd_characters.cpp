/*
 * Detects, replaces or removes characters unfit for queries and stored keys, working on single
 * UTF-16 units. The routines share one test for surrogates without a partner, which looks only at
 * the direct neighbour.
 */
#include "common/text/odd_characters.h"

namespace {

const QChar kReplacement(0xFFFD);

bool UnpairedAt(const QString &text, qsizetype i) {
  const QChar c = text.at(i);
  if (c.isHighSurrogate()) return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
  if (c.isLowSurrogate()) return i == 0 || !text.at(i - 1).isHighSurrogate();
  return false;
}

}  // namespace

bool HasOddCharacters(const QString &text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == 0 || c == 0xFEFF || c == 0xFFFF || UnpairedAt(text, i)) return true;
  }
  return false;
}

QString CleanSearchValue(const QString &value) {
  QString clean = value;
  // One unit replaces one unit, so the same index fits both clean and value.
  for (qsizetype i = 0; i < clean.size(); ++i)
    if (clean.at(i).unicode() == 0xFFFF || UnpairedAt(value, i)) clean[i] = kReplacement;
  while (clean.startsWith(QChar(0xFEFF))) clean.remove(0, 1);
  return clean;
}

bool SearchValueRefused(const QString &value) { return value.contains(QChar(0)); }

QString CleanLineText(const QString &text) {
  QString clean;
  clean.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // Partners are looked up in text, not in clean: two halves separated by a control character
    // are both dropped instead of joining into a new pair.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFEFF || c == 0xFFFF || UnpairedAt(text, i)) continue;
    clean.append(text.at(i));
  }
  return clean;
}

QString CutToWholeCharacters(const QString &text, qsizetype size) {
  // A negative size means no limit.
  if (size < 0 || text.size() <= size) return text;
  qsizetype end = size;
  // The text is longer than size here, so at(end) exists. A lone pair cut to 1 gives the empty
  // text.
  if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) --end;
  return text.left(end);
}
