/*
 * Reads the text form of a target picture size and turns it into pixels, a ratio or a display
 * text. The three readers share Split, which cuts the text into width, height and a second field,
 * and that second field decides between the millimetre, pixel and ratio forms. Bad numbers become
 * 0 instead of an error.
 */
#include "capture/proportion.h"

#include <QRegularExpression>
#include <QStringList>

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"

namespace {

struct Fields {
  QString w, h, second;
};

// "85:54;300" gives w "85", h "54" and second "300". Without a colon h stays empty, which later
// counts as 0.
Fields Split(const QString &proportion) {
  const QStringList fields = QString(proportion).replace(QLatin1Char(';'), QLatin1Char('\t')).split(QLatin1Char('\t'));
  Fields result;
  const QString first = fields.value(0);
  const int colon = first.indexOf(QLatin1Char(':'));
  result.w = colon < 0 ? first : first.left(colon);
  result.h = colon < 0 ? QString() : first.mid(colon + 1);
  result.second = fields.value(1);
  return result;
}

// A number above 0, or 0 when the text is none.
double Positive(const QString &text) {
  if (text.trimmed().isEmpty()) return 0;
  try {
    const double value = StrToFloatAnySep(text.trimmed());
    // NaN fails this comparison as well and becomes 0.
    return value > 0 ? value : 0;
  } catch (const ConversionError &) {
    return 0;
  }
}

// Digits with an optional sign.
bool IsWholeNumber(const QString &text, int &value) {
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  if (!whole.match(text).hasMatch()) return false;
  bool ok = false;
  // Digits too large for an int fail here, so such a resolution is treated like unknown text.
  value = text.toInt(&ok);
  return ok;
}

}  // namespace

QString DefaultProportion(CaptureKind kind) {
  return kind == CaptureKind::Photo ? QStringLiteral("3:4") : QStringLiteral("4:1");
}

bool ParseProportion(const QString &Proportion, int &Width, int &Height) {
  if (Proportion.isEmpty()) return false;
  const Fields f = Split(Proportion);
  const double w = Positive(f.w), h = Positive(f.h);
  int dpi = 0;
  if (IsWholeNumber(f.second, dpi)) {
    if (w > 0 && h > 0 && dpi > 0) {
      // 25.4 mm make an inch: 85 mm at 300 dpi is 1003.9, so 1004 pixels, and 54 mm gives 638.
      Width = int(RoundHalfEven(w * dpi / 25.4));
      Height = int(RoundHalfEven(h * dpi / 25.4));
    }
  } else if (f.second == QLatin1String("px")) {
    if (w > 0 && h > 0) {
      Width = int(RoundHalfEven(w));
      Height = int(RoundHalfEven(h));
    }
  }
  // True does not mean the sizes were set, so callers fill in Width and Height beforehand.
  return true;
}

double ProportionRatio(const QString &Proportion) {
  const Fields f = Split(Proportion);
  const double w = Positive(f.w), h = Positive(f.h);
  return w > 0 && h > 0 ? w / h : 0;
}

QString ProportionDisplayText(const QString &Proportion) {
  const Fields f = Split(Proportion);
  int dpi = 0;
  if (f.second == QLatin1String("px")) return f.w + QStringLiteral(" x ") + f.h + QStringLiteral(" px");
  if (IsWholeNumber(f.second, dpi))
    return f.w + QStringLiteral(" x ") + f.h + QStringLiteral(" mm  ") + f.second + QStringLiteral(" dpi");
  // An unknown second field is dropped: "3:4;abc" shows as "3:4".
  return QString(Proportion).replace(QLatin1Char(';'), QLatin1Char('\t')).section(QLatin1Char('\t'), 0, 0);
}
