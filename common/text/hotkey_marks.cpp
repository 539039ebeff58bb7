/*
 * Prepares text for captions and finds an "&" in a caption that marks no key.
 */
#include "common/text/hotkey_marks.h"

QString EscapeHotkeyMarks(const QString &text) {
  QString out = text;
  return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

bool HasLoneHotkeyMark(const QString &caption) {
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
      // Steps past both halves of "&&", so "a&&" does not count.
      ++i;
      continue;
    }
    if (i + 1 == caption.size() || caption[i + 1].isSpace()) return true;
  }
  return false;
}
