/*
 * Formats a list of QVariant values by a printf-like picture with optional argument index,
 * alignment, width and precision. FormatText parses one specifier at a time, checks the argument's
 * type against it, builds the piece through the helpers above it and pads the piece to the width.
 * Numbers are first written by QString::number, which uses a dot whatever the locale, and the
 * helpers then put in the locale's separators. A specifier that does not fit its argument throws
 * ConversionError, so callers get either the whole text or none.
 */
#include "common/text/format_text.h"

#include "common/text/errors.h"
#include "common/text/locale_formats.h"

#include <QMetaType>
#include <cmath>

namespace {

// Types outside this list, such as bool, are refused by the integer specifiers.
bool IsIntegerArg(const QVariant &v) {
  switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

bool IsNumberArg(const QVariant &v) {
  const int id = v.metaType().id();
  return IsIntegerArg(v) || id == QMetaType::Double || id == QMetaType::Float;
}

bool IsTextArg(const QVariant &v) {
  const int id = v.metaType().id();
  return id == QMetaType::QString || id == QMetaType::QChar;
}

[[noreturn]] void Mismatch(const QString &specifier) {
  throw ConversionError(QStringLiteral("Formatet \"%1\" passar inte till värdena.").arg(specifier));
}

// Digits of a fixed-point number with `decimals` decimals, the locale's
// separators, thousands grouped when asked.
QString FixedText(double value, int decimals, bool group) {
  const LocaleFormats &lf = CurrentLocaleFormats();
  QString text = QString::number(value, 'f', decimals);
  bool negative = text.startsWith(QLatin1Char('-'));
  if (negative) text.remove(0, 1);
  QString intPart = text;
  QString fracPart;
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  // With 0 decimals there is no dot, and the fraction stays empty.
  if (dot >= 0) {
    intPart = text.left(dot);
    fracPart = text.mid(dot + 1);
  }
  if (group) {
    QString grouped;
    const qsizetype n = intPart.size();
    for (qsizetype i = 0; i < n; ++i) {
      // Counts the digits still to come, so groups form from the right: in "1234567" separators go
      // before the 2 and the 5.
      if (i > 0 && (n - i) % 3 == 0) grouped.append(lf.thousandSeparator);
      grouped.append(intPart[i]);
    }
    intPart = grouped;
  }
  // "-0,00" is written without its sign.
  bool allZero = true;
  for (QChar c : intPart + fracPart)
    if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
  QString out = (negative && !allZero) ? QStringLiteral("-") : QString();
  out += intPart;
  if (!fracPart.isEmpty()) {
    out += lf.decimalSeparator;
    out += fracPart;
  }
  return out;
}

QString ScientificText(double value, int precision) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  // Precision counts all significant digits, while 'e' counts those after the point, hence one
  // less.
  QString text = QString::number(value, 'e', precision - 1);  // d.ddde+XX
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  QString mantissa = text.left(e);
  QString exponent = text.mid(e + 1);
  QChar sign = exponent[0];
  // The exponent is filled up to three digits: 1234.5 with precision 5 goes from "1.2345e+03" to
  // "1.2345E+003" before the separator is replaced.
  QString digits = exponent.mid(1);
  while (digits.size() < 3) digits.prepend(QLatin1Char('0'));
  mantissa.replace(QLatin1Char('.'), CurrentLocaleFormats().decimalSeparator);
  return mantissa + QLatin1Char('E') + sign + digits;
}

QString GeneralText(double value, int precision) {
  // A precision out of range becomes 15 and is not moved to the nearest limit.
  if (precision < 1 || precision > 15) precision = 15;
  QString text = QString::number(value, 'g', precision);
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  if (e >= 0) {
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QChar sign = exponent[0];
    QString digits = exponent.mid(1);
    while (digits.size() > 2 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    text = mantissa + QLatin1Char('E') + sign + digits;
  }
  text.replace(QLatin1Char('.'), CurrentLocaleFormats().decimalSeparator);
  return text;
}

}  // namespace

QString FormatText(const QString &format, const QVariantList &args) {
  QString out;
  out.reserve(format.size() + 16);
  int nextArg = 0;
  const qsizetype n = format.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = format[i];
    if (c != QLatin1Char('%')) {
      out.append(c);
      ++i;
      continue;
    }
    const qsizetype start = i;
    ++i;
    if (i < n && format[i] == QLatin1Char('%')) {
      out.append(QLatin1Char('%'));
      ++i;
      continue;
    }
    // [index ":"] ["-"] [width] ["." precision] type
    qsizetype j = i;
    // A leading number may be an index or a width, and the character after it decides: "%1:d"
    // picks argument 1, counted from 0, while "%5d" has width 5.
    long long number = -1;
    auto readNumber = [&](long long &value) {
      value = -1;
      if (j < n && format[j].isDigit()) {
        value = 0;
        while (j < n && format[j].isDigit()) {
          // Digits beyond the limit are still consumed but no longer added, so the value stays
          // below a million and cannot overflow.
          if (value < 100000) value = value * 10 + format[j].digitValue();
          ++j;
        }
      }
    };
    readNumber(number);
    if (number >= 0 && j < n && format[j] == QLatin1Char(':')) {
      // Later specifiers go on from here: "%1:s %s" takes arguments 1 and 2.
      nextArg = static_cast<int>(number);
      ++j;
      number = -1;
    }
    bool left = false;
    if (number < 0 && j < n && format[j] == QLatin1Char('-')) {
      left = true;
      ++j;
    }
    long long width = number;
    if (width < 0) readNumber(width);
    long long precision = -1;
    if (j < n && format[j] == QLatin1Char('.')) {
      ++j;
      readNumber(precision);
      // A dot without digits means precision 0, unlike no dot at all, which stays -1 and selects
      // the default.
      if (precision < 0) precision = 0;
    }
    if (j >= n) {
      out.append(format.mid(start));  // a lone "%" at the end stays as it is
      break;
    }
    const QChar type = format[j].toLower();
    const QString specifier = format.mid(start, j - start + 1);
    i = j + 1;
    if (QStringLiteral("sduxfgen").indexOf(type) < 0) Mismatch(specifier);
    // Too few arguments, or an index past the last one, is reported like a wrong type.
    if (nextArg < 0 || nextArg >= args.size()) Mismatch(specifier);
    const QVariant &arg = args[nextArg++];

    QString piece;
    switch (type.unicode()) {
      case 's': {
        if (!IsTextArg(arg)) Mismatch(specifier);
        piece = arg.toString();
        // For text the precision is the greatest length.
        if (precision >= 0 && piece.size() > precision) piece.truncate(precision);
        break;
      }
      case 'd':
      case 'u':
      case 'x': {
        if (!IsIntegerArg(arg)) Mismatch(specifier);
        const bool isUnsigned =
            arg.metaType().id() == QMetaType::ULongLong || arg.metaType().id() == QMetaType::UInt;
        QString digits;
        bool negative = false;
        if (type == QLatin1Char('x')) {
          if (isUnsigned) {
            digits = QString::number(arg.toULongLong(), 16).toUpper();
          } else {
            const qint64 v = arg.toLongLong();
            // A signed value that fits 32 bits is shown as 32 bits, so -1 gives FFFFFFFF and not
            // sixteen digits. Values outside that range show all 64.
            const quint64 bits = (v >= INT32_MIN && v <= INT32_MAX)
                                     ? static_cast<quint64>(static_cast<quint32>(v))
                                     : static_cast<quint64>(v);
            digits = QString::number(bits, 16).toUpper();
          }
        } else if (isUnsigned) {
          digits = QString::number(arg.toULongLong());
        } else {
          const qint64 v = arg.toLongLong();
          if (type == QLatin1Char('u') && v < 0) {
            // Follows the same rule as x: -1 is written as 4294967295.
            const quint64 bits = (v >= INT32_MIN) ? static_cast<quint64>(static_cast<quint32>(v))
                                                   : static_cast<quint64>(v);
            digits = QString::number(bits);
          } else {
            negative = v < 0;
            digits = QString::number(v);
            // The sign is set aside so that the zeros go between it and the digits: -5 with
            // precision 3 gives "-005".
            if (negative) digits.remove(0, 1);
          }
        }
        if (precision > 0) {
          while (digits.size() < precision) digits.prepend(QLatin1Char('0'));
        }
        piece = negative ? QStringLiteral("-") + digits : digits;
        break;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g': {
        if (!IsNumberArg(arg)) Mismatch(specifier);
        const double v = arg.toDouble();
        if (type == QLatin1Char('f') || type == QLatin1Char('n')) {
          // Two decimals unless the format says otherwise, and at most 18.
          int decimals = precision < 0 ? 2 : static_cast<int>(std::min<long long>(precision, 18));
          piece = FixedText(v, decimals, type == QLatin1Char('n'));
        } else if (type == QLatin1Char('e')) {
          piece = ScientificText(v, precision < 0 ? 15 : static_cast<int>(precision));
        } else {
          piece = GeneralText(v, precision < 0 ? 15 : static_cast<int>(precision));
        }
        break;
      }
    }
    // The width only widens: a longer piece is kept whole, and blanks go in front unless "-" was
    // given.
    if (width > piece.size()) {
      const QString pad(static_cast<qsizetype>(width - piece.size()), QLatin1Char(' '));
      piece = left ? piece + pad : pad + piece;
    }
    out.append(piece);
  }
  return out;
}
