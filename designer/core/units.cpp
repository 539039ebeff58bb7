/*
 * Converts between card pixels, millimetres and points and writes the results as decimal texts.
 * FormatFixed2 and FormatUpTo2 share RoundDecimal, which rounds on written decimal digits, while
 * whole pixels and point sizes go through RoundHalfEven. The two treat an exact half differently,
 * so one cannot stand in for the other.
 */
#include "designer/core/units.h"

#include <QFont>
#include <cmath>
#include <cstdio>

#include "common/text/errors.h"
#include "common/text/general_float.h"
#include "common/text/locale_formats.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"

namespace {

// The value rounded to the decimals, a half away from zero, as the digits
// before and after the point (no sign, no separator). The value is first
// written with 18 significant digits, as the fixed-point patterns do, and
// then rounded on those decimal digits.
void RoundDecimal(long double value, int decimals, QString *whole, QString *fraction) {
  // For 0.125 and two decimals the digits are 125 followed by zeros and the exponent is -1, so
  // keep is 2: "12" is kept, the next digit 5 rounds it up to "13", and padding gives "013", split
  // into "0" and "13".
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(value));
  const QString sci = QString::fromLatin1(buffer);  // d.ddddddddddddddddde±XX
  const qsizetype e = sci.indexOf(u'e');
  QString digits = sci.left(1) + sci.mid(2, e - 2);
  const int exponent = sci.mid(e + 1).toInt();
  // digits times 10^(exponent + 1 - digits.size()); keep exponent + 1 +
  // decimals of them.
  const int keep = exponent + 1 + decimals;
  QString kept;
  bool roundUp = false;
  // The value lies below a tenth of the last decimal, so it cannot round up: 0.0004 has keep -1
  // and gives "0" and "00".
  if (keep < 0) {
    kept = QString();
  } else if (keep >= digits.size()) {
    kept = digits + QString(keep - digits.size(), u'0');
  } else {
    kept = digits.left(keep);
    roundUp = digits.at(keep) >= u'5';
  }
  if (roundUp) {
    qsizetype i = kept.size() - 1;
    for (; i >= 0; --i) {
      if (kept.at(i) == u'9') {
        kept[i] = u'0';
      } else {
        kept[i] = QChar(kept.at(i).unicode() + 1);
        break;
      }
    }
    // The carry ran through every kept digit, or none was kept: 9.999 goes from "999" to "1000",
    // and 0.005 from nothing to "1".
    if (i < 0) kept.prepend(u'1');
  }
  // Guarantees at least one digit before the point.
  if (kept.size() < decimals + 1) kept = QString(decimals + 1 - kept.size(), u'0') + kept;
  *whole = kept.left(kept.size() - decimals);
  *fraction = kept.right(decimals);
  while (whole->size() > 1 && whole->startsWith(u'0')) whole->remove(0, 1);
}

QChar Separator() { return CurrentLocaleFormats().decimalSeparator; }

bool IsZeroText(const QString &whole, const QString &fraction) {
  for (const QString *part : {&whole, &fraction})
    for (QChar c : *part)
      if (c != u'0') return false;
  return true;
}

}  // namespace

QString FormatFixed2(double value) {
  QString whole, fraction;
  RoundDecimal(value, 2, &whole, &fraction);
  // The sign depends on the rounded digits, so -0.001 is written without a minus.
  const QString sign = value < 0 && !IsZeroText(whole, fraction) ? QStringLiteral("-") : QString();
  return sign + whole + Separator() + fraction;
}

QString FormatUpTo2(double value) {
  QString whole, fraction;
  RoundDecimal(value, 2, &whole, &fraction);
  if (IsZeroText(whole, fraction)) return QString();
  while (fraction.endsWith(u'0')) fraction.chop(1);
  QString text = (value < 0 ? QStringLiteral("-") : QString()) + whole;
  if (!fraction.isEmpty()) text += Separator() + fraction;
  return text;
}

QString FloatToStr(double value) { return GeneralFloatText(value); }

QString PixelsToMM(int pixels, double zoom) {
  return FormatFixed2(pixels / 4.0 / zoom);
}

// The inverse of PixelsToMM up to rounding: "1,25" at zoom 2 gives 10. A half goes to the even
// pixel, so at zoom 1 "0,625" (2.5) gives 2 and "0,875" (3.5) gives 4.
int MMToPixels(const QString &mm, double zoom) {
  if (mm.trimmed().isEmpty()) throw ConversionError(QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(mm));
  return int(RoundHalfEven(StrToFloatAnySep(mm) * 4 * zoom));
}

QString PointsToPixelsText(const QString &points) { return FloatToStr(StrToFloatAnySep(points) * 96 / 72); }

QString PixelsToPointsText(const QString &pixels) { return FloatToStr(StrToFloatAnySep(pixels) * 72 / 96); }

QString PixelsToMMText(const QString &pixels) { return FormatUpTo2(StrToFloatAnySep(pixels) / 4); }

QString MMToPixelsText(const QString &mm) { return FormatUpTo2(StrToFloatAnySep(mm) * 4); }

// Counts 96 pixels to the inch, not kCardPixelsPerInch: 10 mm gives 30 points here, but about
// 28.35 in TextMMToPoints.
QString MMToPointsText(const QString &mm) { return FormatUpTo2(StrToFloatAnySep(mm) * 4 * 72 / 96); }

int FontPointSize(const QFont &font) {
  // Qt reports a pixelSize of -1 for a font set in points, so its size is first turned into
  // pixels.
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
  return int(RoundHalfEven(pixels * 72.0 / 96.0));
}

int CardFontHeightOfPoints(double points, double zoom) {
  return -int(RoundHalfEven(points * kCardPixelsPerInch / 72 * zoom));
}

// Not an exact inverse, as the height was rounded: 12 points at zoom 1 give -17, which reads back
// as about 12.05.
double PointsOfCardFontHeight(int height, double zoom) {
  return zoom > 0 ? qAbs(height) * 72 / kCardPixelsPerInch / zoom : 0;
}

QString TextPointsToMM(double points) { return FormatUpTo2(points * 25.4 / 72); }

QString TextMMToPoints(double mm) { return FloatToStr(mm * 72 / 25.4); }

bool PixelsShowMM(const QString &mm, int pixels, double zoom) {
  if (mm.trimmed().isEmpty()) return false;
  double value = 0;
  try {
    value = StrToFloatAnySep(mm);
  } catch (const AppError &) {
    return false;
  }
  // The two ways can differ: 0.6 mm at zoom 1.5 is 4 pixels read directly (3.6), but 3 when 2.4 is
  // first rounded to 2 and then scaled.
  return RoundHalfEven(value * 4 * zoom) == pixels || RoundHalfEven(RoundHalfEven(value * 4) * zoom) == pixels;
}
