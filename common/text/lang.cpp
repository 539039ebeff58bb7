/*
 * Chooses the text to show and fills in its arguments. The key matters only when the default text
 * is empty, and forms are left untouched.
 */
#include "common/text/lang.h"

#include "common/text/format_text.h"

QString LangText(const QString &key, const QString &defaultText) {
  return defaultText.isEmpty() ? key : defaultText;
}

QString LangFormat(const QString &key, const QString &defaultText, const QVariantList &args) {
  return FormatText(LangText(key, defaultText), args);
}

QString LangSection(const QString &) { return QString(); }

QString LangCurrentName() { return QString(); }

void TranslateForm(QWidget *, const QString &, bool) {}
