/*
 * Formats record values and fills placeholders in texts with them. An expander finds the first
 * opening mark, splits the text inside into key and format, looks the key up with GetTagValue and
 * puts the formatted value in its place. The search then restarts on the new text, so placeholders
 * inside inserted values are expanded too. ApplyValueFormat takes off a leading case code and
 * chooses the date, piece or width formatter by the shape of the rest.
 */
#include "common/text/value_format.h"

#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

namespace {

// An integer of the piece form: "*" is 0, and so is anything that is not a
// 32-bit integer.
qint64 PieceNumber(const QString &text) {
  // A bare sign or a number too large passes IsIntegerStr but fails in toInt, which also ends as
  // 0.
  if (text == QLatin1String("*") || !IsIntegerStr(text)) return 0;
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

QString PadToWidth(const QString &s, qint64 width) {
  // Empty and integer texts are filled with zeros, others with blanks: width 5 turns "42" into
  // "00042". Both callers cap the width first, which keeps the cast to int in range.
  const QChar pad = s.isEmpty() || IsIntegerStr(s) ? QLatin1Char('0') : QLatin1Char(' ');
  return PadLeftChar(static_cast<int>(width), s, false, pad);
}

QString Capitalised(const QString &name) {
  if (name.isEmpty()) return name;
  return UpperCaseStr(name.left(1)) + name.mid(1);
}

// Replaces the month or day name in a formatted date by its capitalised or
// upper-cased form, as the written picture asks.
void CapitaliseNames(const QString &written, const QString &longName, const QString &shortName,
                     QChar letter, QString &result) {
  const QString upper4(4, letter.toUpper());
  const QString cap4 = QString(letter.toUpper()) + QString(3, letter.toLower());
  const QString upper3 = upper4.left(3);
  const QString cap3 = cap4.left(3);
  QString name;
  QString cap;
  if (written.contains(cap4)) {
    name = longName;
    cap = Capitalised(longName);
  }
  if (written.contains(upper4)) {
    name = longName;
    cap = UpperCaseStr(longName);
  }
  // The four-letter picture contains the three-letter one at the same position, so the short name
  // counts only when the two first positions differ. "Mmmm" gives 0 and 0 and keeps the long name;
  // "Mmm" gives 0 and -1.
  if (written.indexOf(cap3) >= 0 && written.indexOf(cap3) != written.indexOf(cap4)) {
    name = shortName;
    cap = Capitalised(shortName);
  }
  if (written.indexOf(upper3) >= 0 && written.indexOf(upper3) != written.indexOf(upper4)) {
    name = shortName;
    cap = UpperCaseStr(shortName);
  }
  if (!name.isEmpty() && !cap.isEmpty()) result.replace(name, cap, Qt::CaseSensitive);
}

QString ApplyDateFormat(const QString &format, const QString &value) {
  const double date = StrToDateTimeIso(value);
  // A date value of 0 stands for "no date" and gives the empty text.
  if (date == 0) return QString();
  QString written = format.mid(format.indexOf(QLatin1Char('|')) + 1);
  if (SameTextStr(written, QStringLiteral("long"))) written = QStringLiteral("dddddd");
  const QString lower = AsciiLowerCaseStr(written);
  QString result = FormatDatePicture(lower, date);
  // The formatter got the lower-cased picture; capitals in the written one only ask for
  // capitalised names, so without them the result is finished.
  if (result.isEmpty() || lower == written) return result;

  CapitaliseNames(written, FormatDatePicture(QStringLiteral("mmmm"), date),
                  FormatDatePicture(QStringLiteral("mmm"), date), QLatin1Char('m'), result);
  CapitaliseNames(written, FormatDatePicture(QStringLiteral("dddd"), date),
                  FormatDatePicture(QStringLiteral("ddd"), date), QLatin1Char('d'), result);
  return result;
}

// The form is start,length with an optional &old,new. On "abcdef", "2,3" gives "bcd"; "-2,3"
// counts from the right by reversing twice and gives "cde"; "0,3" keeps the last three, "def", and
// pads "7" to "007". The caller has made sure there is a comma.
QString ApplyPieceFormat(const QString &format, const QString &result) {
  const qsizetype comma = format.indexOf(QLatin1Char(','));
  qint64 start = PieceNumber(format.left(comma));
  QString lengthPart = format.mid(comma + 1);
  QString oldText;
  QString newText;
  const qsizetype amp = lengthPart.indexOf(QLatin1Char('&'));
  if (amp >= 0) {
    const QString pair = lengthPart.mid(amp + 1);
    const qsizetype pairComma = pair.indexOf(QLatin1Char(','));
    if (pairComma >= 0) {
      oldText = pair.left(pairComma);
      newText = pair.mid(pairComma + 1);
    }
    lengthPart = lengthPart.left(amp);
  }
  qint64 length = PieceNumber(lengthPart);
  const bool fromRight = start < 0 || length < 0;
  start = std::abs(start);
  length = qMin<qint64>(std::abs(length), kMaxFieldWidth);
  if (start + length == 0) return result;

  QString out = result;
  if (start != 0) {
    if (fromRight) out = ReverseStr(out);
    if (start > out.size())
      out.clear();
    else
      out = length == 0 ? out.mid(start - 1) : out.mid(start - 1, length);
    if (fromRight) out = ReverseStr(out);
  } else if (out.size() > length) {
    out = out.right(length);
  } else {
    out = PadToWidth(out, length);
  }
  if (!oldText.isEmpty()) out.replace(oldText, newText, Qt::CaseSensitive);
  return out;
}

// The sign chooses the side that is kept: "3" cuts "abcdef" to "abc" and "-3" to "def". Shorter
// values are padded in front for both signs.
QString ApplyWidthFormat(const QString &originalFormat, const QString &format, const QString &result) {
  if (format.size() == 1 && !format[0].isDigit()) return result;  // "+" or "-" alone
  bool ok = false;
  const int parsed = format.toInt(&ok);
  if (!ok) throw ConversionError(QStringLiteral("Formatet \"%1\" är ogiltigt.").arg(originalFormat));
  // Widened before abs, because the smallest 32-bit integer has no positive counterpart in 32
  // bits.
  const qint64 width = qMin<qint64>(std::abs(static_cast<qint64>(parsed)), kMaxFieldWidth);
  if (result.size() > width) return parsed < 0 ? result.right(width) : result.left(width);
  return PadToWidth(result, width);
}

// One placeholder's value: Inner is the text between the braces.
QString PlaceholderValue(const QString &inner, const QString &record, bool colonForm) {
  QString key = inner;
  QString format;
  // A bracket takes precedence over a colon, and the text between the brackets is ignored:
  // "Kon[x]uc" gives key "Kon" and format "uc".
  const qsizetype bracket = inner.indexOf(QLatin1Char('['));
  if (bracket >= 0) {
    const qsizetype close = inner.indexOf(QLatin1Char(']'));
    format = close >= 0 ? inner.mid(close + 1) : inner.mid(bracket + 1);
    key = inner.left(bracket);
  } else if (colonForm && inner.contains(QLatin1Char(':'))) {
    const qsizetype colon = inner.indexOf(QLatin1Char(':'));
    format = inner.mid(colon + 1);
    key = inner.left(colon);
  }
  return ApplyValueFormat(format, GetTagValue(key, record));
}

QString Expand(const QString &text, const QString &record, const QString &open,
               const QString &close, bool colonForm) {
  QString result = text;
  // The limit ends the loop when a value contains its own placeholder, which would otherwise
  // expand forever.
  for (int pass = 0; pass < kMaxPlaceholderPasses; ++pass) {
    const qsizetype at = result.indexOf(open);
    if (at < 0) break;
    const QString after = result.mid(at + open.size());
    const qsizetype end = after.indexOf(close);
    const QString inner = end >= 0 ? after.left(end) : QString();
    const QString rest = end >= 0 ? after.mid(end + close.size()) : QString();
    result = result.left(at) + PlaceholderValue(inner, record, colonForm) + rest;
  }
  return result;
}

}  // namespace

QString ApplyValueFormat(const QString &format, const QString &value) {
  QString result = value;
  QString rest = format;
  if (SameTextStr(rest.left(2), QStringLiteral("uc"))) {
    rest.remove(0, 2);
    result = UpperCaseStr(value);
  } else if (SameTextStr(rest.left(2), QStringLiteral("lc"))) {
    rest.remove(0, 2);
    result = LowerCaseStr(value);
  }
  if (rest.isEmpty()) return result;
  // Tested before the comma, since a date picture may contain one. The date is read from the value
  // before any case change.
  if (SameTextStr(rest.left(5), QStringLiteral("Date|"))) return ApplyDateFormat(rest, value);
  if (rest.contains(QLatin1Char(','))) return ApplyPieceFormat(rest, result);
  if (IsIntegerStr(rest)) return ApplyWidthFormat(format, rest, result);
  return result;
}

QString ExpandPlaceholders(const QString &text, const QString &record) {
  return Expand(text, record, QStringLiteral("{"), QStringLiteral("}"), true);
}

QString ExpandRtfPlaceholders(const QString &text, const QString &record) {
  // RTF uses plain braces for groups, so literal ones are escaped with a backslash. A colon stays
  // part of the key here.
  return Expand(text, record, QStringLiteral("\\{"), QStringLiteral("\\}"), false);
}
