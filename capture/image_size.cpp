/*
 * Converts a target size from its text form to dialog values and back. ImageSizeStart splits the
 * text, ConvertImageSizeUnit rewrites the values in place when the unit changes, and
 * ImageSizeResult joins them into text that ImageSizeStart can read again. Width and height stay
 * text throughout, so numbers are parsed only for a conversion.
 */
#include "capture/image_size.h"

#include <QRegularExpression>
#include <QStringList>

#include "capture/proportion.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"

namespace {

QString Whole(double value) { return QString::number(RoundHalfEven(value)); }

}  // namespace

ImageSizeValues ImageSizeStart(const QString &Proportion, int KindIndex) {
  const CaptureKind kind = KindIndex == 1 ? CaptureKind::Signature : CaptureKind::Photo;
  const QString text = Proportion.isEmpty() ? DefaultProportion(kind) : Proportion;
  // Semicolon and TAB both separate the fields: "35:45;300" opens as 35 by 45 millimetres at 300
  // dpi.
  const QStringList fields = QString(text).replace(QLatin1Char(';'), QLatin1Char('\t')).split(QLatin1Char('\t'));
  const QString first = fields.value(0);
  ImageSizeValues values;
  values.width = first.section(QLatin1Char(':'), 0, 0);
  values.height = first.section(QLatin1Char(':'), 1);
  const QString second = fields.value(1);
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  if (second == QLatin1String("px")) {
    values.unit = SizeUnit::Pixels;
  } else if (whole.match(second).hasMatch()) {
    // Any other second field leaves the defaults, a ratio at 300 dpi. A number too large for int
    // reads as 0, which the conversion treats as no resolution.
    values.unit = SizeUnit::Millimeter;
    values.dpi = second.toInt();
  }
  return values;
}

void ConvertImageSizeUnit(ImageSizeValues &values, SizeUnit to) {
  const SizeUnit from = values.unit;
  // The unit changes even where the numbers are kept below.
  values.unit = to;
  if (from == to) return;
  const double w = StrToFloatAnySep(values.width.trimmed());
  const double h = StrToFloatAnySep(values.height.trimmed());
  const double dpi = values.dpi;
  auto set = [&values](double nw, double nh) {
    values.width = Whole(nw);
    values.height = Whole(nh);
  };
  // Pixels need a resolution; without one the values are kept.
  if ((from == SizeUnit::Pixels || to == SizeUnit::Pixels) && dpi <= 0) return;
  // One ratio unit counts as 10 mm: 3:4 becomes 30 x 40 mm, or 354 x 472 pixels at 300 dpi.
  if (from == SizeUnit::Ratio && to == SizeUnit::Millimeter) {
    set(w * 10, h * 10);
  } else if (from == SizeUnit::Pixels && to == SizeUnit::Millimeter) {
    set(w / dpi * 25.4, h / dpi * 25.4);
  } else if (from == SizeUnit::Ratio && to == SizeUnit::Pixels) {
    set(w * dpi * 10 / 25.4, h * dpi * 10 / 25.4);
  } else if (from == SizeUnit::Millimeter && to == SizeUnit::Pixels) {
    set(w * dpi / 25.4, h * dpi / 25.4);
  } else if (from == SizeUnit::Millimeter && to == SizeUnit::Ratio) {
    // Both sides must reach 1, or neither is divided, since dividing one alone would change the
    // shape: 8 x 30 mm becomes 8:30.
    if (w / 10 >= 1 && h / 10 >= 1) set(w / 10, h / 10);
    else set(w, h);
  } else if (from == SizeUnit::Pixels && to == SizeUnit::Ratio) {
    const double rw = w / dpi * 25.4 / 10, rh = h / dpi * 25.4 / 10;
    if (rw >= 1 && rh >= 1) set(rw, rh);
  }
}

QRect ImageSizePreview(double Width, double Height, int BoxSize) {
  // Written as negated comparisons so that NaN is turned away too.
  if (!(Width > 0) || !(Height > 0)) return QRect();
  const int inner = BoxSize - 8;
  int w = inner, h = inner;
  // The longer side fills the inner size. For 3:4 in a box of 101 that is 70 x 93, placed at 15,
  // 4.
  if (Width <= Height) w = int(RoundHalfEven(inner * Width / Height));
  else h = int(RoundHalfEven(inner * Height / Width));
  return QRect((BoxSize - w) / 2, (BoxSize - h) / 2, w, h);
}

QString ImageSizeResult(const ImageSizeValues &values, int KindIndex) {
  QString result = values.width + QLatin1Char(':') + values.height;
  if (values.unit == SizeUnit::Millimeter) result += QLatin1Char('\t') + QString::number(values.dpi);
  else if (values.unit == SizeUnit::Pixels) result += QStringLiteral("\tpx");
  const CaptureKind kind = KindIndex == 1 ? CaptureKind::Signature : CaptureKind::Photo;
  // The comparison is by text, so only the default's exact spelling becomes empty. ImageSizeStart
  // turns empty back into the default for the same kind.
  return result == DefaultProportion(kind) ? QString() : result;
}
