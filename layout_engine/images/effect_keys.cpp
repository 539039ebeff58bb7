/*
 * Reads the effect keys of a tagged record and runs the transparency and pixel steps they ask for
 * on a QImage. A layout line first passes through LayoutLineToTaggedRecord, which gives its fields
 * the key=value form that the lookups need. Transparency and pixel effect are separate calls that
 * change the image in place, while the opacity is only read and left to the caller to blend.
 */
#include "layout_engine/images/effect_keys.h"

#include <algorithm>

#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "layout_engine/images/pixel_effects.h"

namespace {

const QString kTab = QStringLiteral("\t");

// Values beyond the int range are limited instead of wrapping: 5000000000 gives 2147483647.
int IntOrDefault(const QString &key, const QString &record, int defaultValue) {
  return static_cast<int>(std::clamp<qint64>(GetTagInt(key, record, defaultValue), -0x7FFFFFFF, 0x7FFFFFFF));
}

}  // namespace

QString LayoutLineToTaggedRecord(const QString &line) {
  QString out;
  const int count = CountTabFields(line);
  for (int i = 0; i < count; ++i) {
    const QString field = GetTabField(i, line);
    // "trp5" becomes "trp=5". The split is fixed at three characters, so a longer key must be
    // written with "=": "ImFxLine" would turn into "ImF=xLine".
    out = AppendDelimited(field.contains(QLatin1Char('=')) ? field : field.left(3) + QLatin1Char('=') + field.mid(3),
                          out, kTab);
  }
  return out;
}

bool HasImageEffectKeys(const QString &record) {
  const QString rec = SemicolonsToTabs(record);
  if (HasTag(QStringLiteral("trp"), rec) && GetTagValue(QStringLiteral("trp"), rec) != QLatin1String("0"))
    return true;
  if (HasTag(QStringLiteral("opa"), rec) && GetTagValue(QStringLiteral("opa"), rec) != QLatin1String("0"))
    return true;
  return !GetTagValue(QStringLiteral("ImFx"), rec).isEmpty();
}

bool ApplyTransparencyKeys(QImage &work, const QString &record, qint32 &keyColor) {
  const QString trp = GetTagValueDef(QStringLiteral("trp"), record, QStringLiteral("0"));
  if (trp == QLatin1String("0") || work.isNull()) return false;
  int seedX = -1, seedY = -1, grow = 0;
  // Length tells an anchor from a colour: "5" names an anchor, while "000000" is also an integer
  // but is read as a colour.
  if (trp.size() < 3 && IsIntegerStr(trp)) {
    bool ok = false;
    const int anchor = trp.toInt(&ok);  // a lone sign gives !ok: no anchor
    int x = 0, y = 0;
    if (!ok || !GetAnchorPoint(anchor, work, x, y)) return false;
    keyColor = GetPixelAtAnchor(anchor, work);
    // A tpf of -1 counts as absent, and the seed then stays at -1, -1 with no growth.
    const int tpf = IntOrDefault(QStringLiteral("tpf"), record, -1);
    if (tpf != -1) {
      seedX = x;
      seedY = y;
      grow = tpf;
    }
  } else {
    // A text that is not six characters long reads as -1: white.
    keyColor = HexRgbToColor(trp) & 0xFFFFFF;
  }
  const int tolerance = std::max(IntOrDefault(QStringLiteral("tpt"), record, 0), 0);
  return ReplaceNearColor(work, keyColor, tolerance, seedX, seedY, grow);
}

// An unknown name gives None without an error, although HasImageEffectKeys still counts it as an
// effect.
PixelEffect PixelEffectOf(const QString &record) {
  const QString effect = GetTagValue(QStringLiteral("ImFx"), record);
  if (effect.compare(QLatin1String("GrayScale"), Qt::CaseInsensitive) == 0) return PixelEffect::GrayScale;
  if (effect.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0) return PixelEffect::Line;
  return PixelEffect::None;
}

PixelEffect ApplyPixelEffectKeys(QImage &work, const QString &record) {
  const PixelEffect effect = PixelEffectOf(record);
  if (effect == PixelEffect::GrayScale) {
    ConvertBitmapToGrayscale(work);
  } else if (effect == PixelEffect::Line) {
    // The companion keys are read only for Line, so a malformed hei does not disturb GrayScale.
    const double heightMm = StrToFloatAnySep(GetTagValueDef(QStringLiteral("hei"), record, QStringLiteral("40")));
    const double spaceMm =
        StrToFloatAnySep(GetTagValueDef(QStringLiteral("ImFxLineSpace"), record, QStringLiteral("1")));
    const int threshold = IntOrDefault(QStringLiteral("ImFxLineThreshold"), record, 127);
    const qint32 lineColor =
        HexRgbToColor(GetTagValueDef(QStringLiteral("ImFxLineColor"), record, QStringLiteral("000000"))) & 0xFFFFFF;
    const int step = LineEffectStep(work.height(), heightMm, spaceMm);
    // Reporting None here tells the caller that the pixels were not screened, so it does not make
    // white transparent.
    if (step < 1) return PixelEffect::None;
    ApplyLineEffect(work, threshold, step, lineColor);
  }
  return effect;
}

int OpacityOf(const QString &record) {
  const QString opa = GetTagValueDef(QStringLiteral("opa"), record, QStringLiteral("100"));
  bool ok = false;
  const int value = opa.toInt(&ok);
  // Text such as "50.5" ends here, while integers outside the range are accepted and clamped: 250
  // gives 100 and -5 gives 0.
  if (!ok) throw ConversionError(QStringLiteral("\"%1\" är inte ett giltigt heltal.").arg(opa));
  return std::clamp(value, 0, 100);
}
