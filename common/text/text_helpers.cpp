#include "common/text/text_helpers.h"

#include "common/text/errors.h"
#include "common/text/locale_formats.h"

#include <QCollator>
#include <QLocale>

namespace {

// Maps every character (a surrogate pair counts as one) with `map`; a result
// that would change the length keeps the original character.
template <typename Map>
QString MapCase(const QString &s, Map map) {
  QString out = s;
  const qsizetype n = out.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = out[i];
    if (c.isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate()) {
      const char32_t mapped = map(QChar::surrogateToUcs4(c, out[i + 1]));
      if (QChar::requiresSurrogates(mapped)) {
        out[i] = QChar(QChar::highSurrogate(mapped));
        out[i + 1] = QChar(QChar::lowSurrogate(mapped));
      }
      ++i;
      continue;
    }
    const char32_t mapped = map(char32_t(c.unicode()));
    if (!QChar::requiresSurrogates(mapped)) out[i] = QChar(char16_t(mapped));
  }
  return out;
}

[[noreturn]] void NotANumber(const QString &text) {
  throw ConversionError(QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(text));
}

}  // namespace

QString LowerCaseStr(const QString &s) {
  return MapCase(s, [](char32_t u) { return QChar::toLower(u); });
}

QString UpperCaseStr(const QString &s) {
  return MapCase(s, [](char32_t u) { return QChar::toUpper(u); });
}

QString AsciiLowerCaseStr(const QString &s) {
  QString out = s;
  for (QChar &c : out)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return out;
}

bool SameTextStr(const QString &a, const QString &b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

const QCollator &SwedishCollator() {
  thread_local const QCollator collator = [] {
    QCollator c{QLocale(QLocale::Swedish, QLocale::Sweden)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator;
}

QString TrimBlanks(const QString &s) {
  qsizetype first = 0;
  qsizetype last = s.size();
  while (first < last && s[first].unicode() <= 0x20) ++first;
  while (last > first && s[last - 1].unicode() <= 0x20) --last;
  return s.mid(first, last - first);
}

// The number reader for texts that use `separator` as the decimal
// separator: blanks around, an optional sign, digits with at most one
// separator, an optional exponent. Anything else throws with `original`.
static double ReadLocaleNumber(const QString &text, QChar separator, const QString &original) {
  const QString t = TrimBlanks(text);
  QByteArray ascii;
  ascii.reserve(t.size());
  qsizetype i = 0;
  const qsizetype n = t.size();
  auto isDigit = [&](qsizetype k) { return k < n && t[k] >= QLatin1Char('0') && t[k] <= QLatin1Char('9'); };
  if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ascii.append(char(t[i++].unicode()));
  int digits = 0;
  while (isDigit(i)) { ascii.append(char(t[i++].unicode())); ++digits; }
  if (i < n && t[i] == separator) {
    ascii.append('.');
    ++i;
    while (isDigit(i)) { ascii.append(char(t[i++].unicode())); ++digits; }
  }
  if (digits == 0) NotANumber(original);
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    ascii.append('e');
    ++i;
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ascii.append(char(t[i++].unicode()));
    if (!isDigit(i)) NotANumber(original);
    while (isDigit(i)) ascii.append(char(t[i++].unicode()));
  }
  if (i != n) NotANumber(original);
  bool ok = false;
  const double value = ascii.toDouble(&ok);
  if (!ok) NotANumber(original);
  return value;
}

double StrToFloatAnySep(const QString &s) {
  if (s.isEmpty()) return 0.0;
  const QChar separator = CurrentLocaleFormats().decimalSeparator;
  QString t = s;
  if (separator == QLatin1Char('.')) t.replace(QLatin1Char(','), QLatin1Char('.'));
  else if (separator == QLatin1Char(',')) t.replace(QLatin1Char('.'), QLatin1Char(','));
  return ReadLocaleNumber(t, separator, s);
}
