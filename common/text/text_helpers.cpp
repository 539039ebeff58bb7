/*
 * Provides text, number and colour helpers built on a few shared primitives: per-character case
 * mapping, folded search and replace, and one number reader. Searches fold both texts, find the
 * position in the folded copy and cut the original there, which works only because the foldings
 * keep the length. Number texts are first adapted to the current decimal separator and then pass
 * through ReadLocaleNumber, which reports failures with the caller's original text. Calls need no
 * particular order; the one lasting object is a collator kept per thread.
 */
#include "common/text/text_helpers.h"

#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "platform/codecs.h"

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
    // An unpaired surrogate fails this test and goes through the single-unit branch, where it has
    // no case mapping and stays as it is.
    if (c.isHighSurrogate() && i + 1 < n && out[i + 1].isLowSurrogate()) {
      const char32_t mapped = map(QChar::surrogateToUcs4(c, out[i + 1]));
      if (QChar::requiresSurrogates(mapped)) {
        out[i] = QChar(QChar::highSurrogate(mapped));
        out[i + 1] = QChar(QChar::lowSurrogate(mapped));
      }
      // Skips the low half, which was mapped together with its high half.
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

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Callers must test for a negative result before combining two digits. For 'b' the result is 98 -
// 97 + 10 = 11.
int HexDigit(QChar c) {
  if (IsAsciiDigit(c)) return c.unicode() - '0';
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  return -1;
}

// Position of the first (or last) occurrence of Sub in S, both mapped with
// `fold` (which keeps lengths); -1 when none or when Sub is empty.
qsizetype FoldedIndex(const QString &sub, const QString &s, QString (*fold)(const QString &), bool last) {
  // indexOf finds an empty text at position 0, so without this test an empty marker would count as
  // found.
  if (sub.isEmpty()) return -1;
  return last ? fold(s).lastIndexOf(fold(sub)) : fold(s).indexOf(fold(sub));
}

// Takes the place of a folding where exact case is wanted, so exact and folded searches share one
// code path.
QString Identity(const QString &s) { return s; }

// Matches are found in the folded copy, but the stretches between them come from s and keep their
// case. Replacing "ab" by "x" in "cABd" with ASCII folding finds position 1, copies "c", adds "x"
// and resumes at 3 with "d".
QString ReplaceFolded(const QString &oldText, const QString &newText, const QString &s,
                      QString (*fold)(const QString &), bool all) {
  // An empty needle would match without moving `from` forward, and the loop would not end when
  // `all` is set.
  if (oldText.isEmpty()) return s;
  const QString haystack = fold(s);
  const QString needle = fold(oldText);
  QString out;
  qsizetype from = 0;
  for (;;) {
    const qsizetype pos = haystack.indexOf(needle, from);
    if (pos < 0) break;
    out += QStringView(s).mid(from, pos - from);
    out += newText;
    from = pos + needle.size();
    if (!all) break;
  }
  out += QStringView(s).mid(from);
  return out;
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
  // Built on a thread's first call and then reused. The reference belongs to the calling thread:
  // do not hand it to another thread or keep it after the thread ends.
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
  // Both loops stop when the ends meet, so a text of blanks alone gives the empty text.
  return s.mid(first, last - first);
}

// The number reader for texts that use `separator` as the decimal
// separator: blanks around, an optional sign, digits with at most one
// separator, an optional exponent. Anything else throws with `original`.
namespace {
double ReadLocaleNumber(const QString &text, QChar separator, const QString &original) {
  const QString t = TrimBlanks(text);
  QByteArray ascii;
  ascii.reserve(t.size());
  qsizetype i = 0;
  const qsizetype n = t.size();
  auto isDigit = [&](qsizetype k) { return k < n && IsAsciiDigit(t[k]); };
  if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) ascii.append(char(t[i++].unicode()));
  // Counts digits on both sides of the separator, so "5," and ",5" pass while "-" and "," alone
  // throw.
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
    // An exponent mark must be followed by a digit: "1e" and "1e+" throw here.
    if (!isDigit(i)) NotANumber(original);
    while (isDigit(i)) ascii.append(char(t[i++].unicode()));
  }
  // Whatever the grammar did not consume makes the text invalid, for example the second separator
  // in "1,2,3".
  if (i != n) NotANumber(original);
  bool ok = false;
  const double value = ascii.toDouble(&ok);
  // The form is already checked, so this catches values outside the range of a double, such as
  // "1e999".
  if (!ok) NotANumber(original);
  return value;
}

}  // namespace

double StrToFloatAnySep(const QString &s) {
  // Just the empty text gives 0; a text of blanks goes on to the reader, which finds no digit and
  // throws.
  if (s.isEmpty()) return 0.0;
  const QChar separator = CurrentLocaleFormats().decimalSeparator;
  QString t = s;
  // With "," as separator, "1.5" and "1,5" both give 1.5. Thousands marks are not understood:
  // "1.234,5" becomes "1,234,5" and throws.
  if (separator == QLatin1Char('.')) t.replace(QLatin1Char(','), QLatin1Char('.'));
  else if (separator == QLatin1Char(',')) t.replace(QLatin1Char('.'), QLatin1Char(','));
  return ReadLocaleNumber(t, separator, s);
}

// --- Search and cutting ---------------------------------------------------

QString TextBefore(const QString &sub, const QString &s) {
  const qsizetype pos = FoldedIndex(sub, s, &LowerCaseStr, false);
  // A marker at the very start also gives the empty text, so the result does not tell whether the
  // marker was found.
  return pos < 0 ? QString() : s.left(pos);
}

QString TextAfter(const QString &sub, const QString &s) {
  const qsizetype pos = FoldedIndex(sub, s, &LowerCaseStr, false);
  return pos < 0 ? QString() : s.mid(pos + sub.size());
}

QString TextBeforeLast(const QString &sub, const QString &s) {
  const qsizetype pos = FoldedIndex(sub, s, &LowerCaseStr, true);
  return pos < 0 ? QString() : s.left(pos);
}

QString TextAfterLast(const QString &sub, const QString &s) {
  const qsizetype pos = FoldedIndex(sub, s, &LowerCaseStr, true);
  return pos < 0 ? QString() : s.mid(pos + sub.size());
}

QString TextBetween(const QString &startMark, const QString &endMark, const QString &s) {
  // The end mark is searched only behind the start mark: "b)a(c)d" with "(" and ")" gives "c". A
  // missing end mark gives the empty text even when the start mark is there.
  return TextBefore(endMark, TextAfter(startMark, s));
}

QString GetXmlElementText(const QString &tag, const QString &text) {
  // The opening tag is matched as a whole, so one that carries attributes is not found. With
  // nested elements of the same name the text ends at the inner closing tag.
  return TextBetween(QLatin1Char('<') + tag + QLatin1Char('>'), QLatin1String("</") + tag + QLatin1Char('>'), text);
}

int LastPos(const QString &sub, const QString &s) {
  // Adding 1 turns the 0-based index into a position and the -1 for "none" into 0.
  return int(FoldedIndex(sub, s, &Identity, true) + 1);
}

bool ContainsSubText(const QString &sub, const QString &text) {
  return FoldedIndex(sub, text, &AsciiLowerCaseStr, false) >= 0;
}

QString FirstWord(const QString &s) {
  const qsizetype blank = s.indexOf(QLatin1Char(' '));
  return blank < 0 ? s : s.left(blank);
}

QString TextAfterFirstBlank(const QString &s) {
  const qsizetype blank = s.indexOf(QLatin1Char(' '));
  return blank < 0 ? QStringLiteral("-1") : s.mid(blank + 1);
}

// QString::right gives the whole text for a negative count, so the guard is needed for n < 0.
QString RightStr(const QString &s, int n) { return n <= 0 ? QString() : s.right(n); }

// back() must not be called on an empty text.
QChar LastChar(const QString &s) { return s.isEmpty() ? QChar(0) : s.back(); }

QString ReverseStr(const QString &s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = s.size() - 1; i >= 0; --i) {
    // Going backwards meets the low half first; the pair is written high half first and the extra
    // step passes over the high half.
    if (s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()) {
      out += s[i - 1];
      out += s[i];
      --i;
    } else {
      out += s[i];
    }
  }
  return out;
}

QString AppendIfNonEmpty(const QString &suffix, const QString &s) {
  return s.isEmpty() ? QString() : s + suffix;
}

QString QuotedStrIf(const QString &s, bool quote) {
  if (!quote) return s;
  QString inner = s;
  inner.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString StripHotkeyMarks(const QString &caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // "A && &B" becomes "A & B": the pair gives one mark and the single one is dropped. A single
    // mark at the end is dropped too.
    if (caption[i] != QLatin1Char('&')) {
      out += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
      out += QLatin1Char('&');
      ++i;
    }
  }
  return out;
}

// --- Replacing --------------------------------------------------------------

QString ReplaceChar(QChar oldChar, QChar newChar, const QString &s) {
  QString out = s;
  out.replace(oldChar, newChar);
  return out;
}

QString ReplaceFirstStr(const QString &oldText, const QString &newText, const QString &s) {
  return ReplaceFolded(oldText, newText, s, &Identity, false);
}

QString ReplaceFirstText(const QString &oldText, const QString &newText, const QString &s) {
  return ReplaceFolded(oldText, newText, s, &AsciiLowerCaseStr, false);
}

QString ReplaceAllStr(const QString &oldText, const QString &newText, const QString &s) {
  return ReplaceFolded(oldText, newText, s, &Identity, true);
}

QString ReplaceAllText(const QString &oldText, const QString &newText, const QString &s) {
  return ReplaceFolded(oldText, newText, s, &UpperCaseStr, true);
}

// Semicolons already in the text are not escaped, so SemicolonsToTabs turns them into TABs as well
// and the round trip is exact only for texts without them.
QString TabsToSemicolons(const QString &s) { return ReplaceChar(QLatin1Char('\t'), QLatin1Char(';'), s); }

QString SemicolonsToTabs(const QString &s) { return ReplaceChar(QLatin1Char(';'), QLatin1Char('\t'), s); }

QString SemicolonsToLineBreaks(const QString &s) {
  return ReplaceAllStr(QStringLiteral(";"), QStringLiteral("\r\n"), s);
}

// --- Numbers and padding --------------------------------------------------

bool IsIntegerStr(const QString &s) {
  // Checks the form and not the range: a text of thirty digits passes, so a later conversion can
  // still fail.
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (IsAsciiDigit(s[i])) continue;
    if (i == 0 && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) continue;
    return false;
  }
  return true;
}

bool IsDigitsOnly(const QString &s) { return std::all_of(s.begin(), s.end(), IsAsciiDigit); }

QString KeepDigits(const QString &s) {
  QString out;
  for (QChar c : s)
    if (IsAsciiDigit(c)) out += c;
  return out;
}

double StrToAmount(const QString &s) {
  if (s.isEmpty() || s == QLatin1String("******")) return 0.0;
  const QChar separator = CurrentLocaleFormats().decimalSeparator;
  QString kept;
  // With "," as the system separator, "1.234,50" is reduced to "1234,50" and reads as 1234.5.
  // Letters are dropped too, so no exponent reaches the reader, and a text without digits, such as
  // "kr", throws.
  for (QChar c : s) {
    if (IsAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char(',') ||
        c == separator)
      kept += c;
  }
  return ReadLocaleNumber(kept, separator, s);
}

QString PadLeftChar(int width, const QString &s, bool cut, QChar pad) {
  // Without `cut` the width is a minimum and a longer text comes back whole. The max is needed
  // because left() gives the whole text for a negative count. Past this line the number of pad
  // characters is positive.
  if (s.size() >= width) return cut ? s.left(std::max(width, 0)) : s;
  return QString(width - s.size(), pad) + s;
}

QString IntToStrZeroPad(int width, qint32 value, bool cut) {
  // Cutting keeps the leading digits: width 2 with 1234 gives "12", while width 5 with 42 gives
  // "00042".
  return PadLeftChar(width, QString::number(value), cut, QLatin1Char('0'));
}

// --- Colours -----------------------------------------------------------------

bool ParseHexRgb(const QString &text, quint8 &r, quint8 &g, quint8 &b) {
  if (text.isEmpty()) return false;
  const QString t = text.startsWith(QLatin1Char('$')) ? text.mid(1) : text;
  if (t.size() != 6) return false;
  // Collected here first, so r, g and b keep their old values when a later pair throws.
  int bytes[3];
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(t[2 * i]);
    const int low = HexDigit(t[2 * i + 1]);
    if (high < 0 || low < 0)
      throw ConversionError(QStringLiteral("\"%1\" är inte en giltig färg.").arg(text));
    bytes[i] = high * 16 + low;
  }
  r = quint8(bytes[0]);
  g = quint8(bytes[1]);
  b = quint8(bytes[2]);
  return true;
}

qint32 HexRgbToColor(const QString &text) {
  quint8 r = 0, g = 0, b = 0;
  if (!ParseHexRgb(text, r, g, b)) return -1;
  // "FF8000" gives 255 + 128 * 256 + 0 = 33023. The largest result is 16777215, so a valid colour
  // cannot be mistaken for -1.
  return qint32(r) + qint32(g) * 256 + qint32(b) * 65536;
}

QString ColorToHexRgb(qint32 color) {
  // Unsigned, so a negative colour shifts without sign bits. The top byte is ignored: -1 gives
  // "FFFFFF", and 33023 gives "FF8000".
  const quint32 c = quint32(color);
  return QStringLiteral("%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

// --- Code pages --------------------------------------------------------------

QString OemToCharStr(const QString &s) {
  // Characters above U+00FF hold their place with "?" so that bytes and characters stay aligned;
  // the last loop puts the originals back. This relies on the decoder giving one character for one
  // byte.
  QByteArray bytes(s.size(), '?');
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i].unicode() <= 0xFF) bytes[i] = char(s[i].unicode());
  QString out = platform::DecodeCp850(bytes);
  for (qsizetype i = 0; i < s.size(); ++i)
    if (s[i].unicode() > 0xFF) out[i] = s[i];
  return out;
}

// fromLatin1 turns a byte into the character with the same number, so the cp850 bytes survive
// unchanged inside a QString.
QString CharToOemStr(const QString &s) { return QString::fromLatin1(platform::EncodeCp850(s)); }
