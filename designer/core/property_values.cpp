/*
 * Converts between what the panel's boxes and lists show and the values a layout keeps, without
 * holding anything between calls. Typed numbers go through ReadNumber or ReadInteger, which turn
 * bad text into nullopt; the callers then pass on the failure or fall back to a default. List
 * entries are tied to values by position or by exact text, so a list and the functions that read
 * its entries have to change together.
 */
#include "designer/core/property_values.h"

#include <QPair>
#include <cmath>

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "designer/core/units.h"

namespace {

// Rows follow the order of CardSizeItems, because the entry number indexes both.
const char *const kCardSizes[4][2] = {{"100", "82"}, {"164", "50"}, {"54", "85,6"}, {"85,6", "54"}};

QString NotANumber(const QString &text) {
  return QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(text);
}

QString OutOfRange() { return QStringLiteral("Värdet är utanför det tillåtna intervallet."); }

// Blank text is refused before conversion, and infinite or NaN results count as not a number.
// error may be null and is left untouched on success.
std::optional<double> ReadNumber(const QString &text, QString *error) {
  double value = 0;
  bool ok = !text.trimmed().isEmpty();
  if (ok) {
    try {
      value = StrToFloatAnySep(text);
    } catch (const ConversionError &) {
      ok = false;
    }
  }
  if (!ok || !std::isfinite(value)) {
    if (error) *error = NotANumber(text);
    return std::nullopt;
  }
  return value;
}

// Digits that do not fit an int give nullopt as well, since toInt then reports failure.
std::optional<int> ReadInteger(const QString &text) {
  if (!IsIntegerStr(text)) return std::nullopt;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QStringList TextFontSizeItems() {
  QStringList items;
  for (int size = 4; size <= 20; ++size) items << QString::number(size);
  for (int size = 22; size <= 40; size += 2) items << QString::number(size);
  items << QStringLiteral("44") << QStringLiteral("48") << QStringLiteral("72");
  return items;
}

QStringList SmallFontSizeItems() {
  QStringList items;
  for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) items << QString::number(size);
  return items;
}

std::optional<double> ReadPanelFontSize(const QString &text, QString *error) {
  const std::optional<double> value = ReadNumber(text, error);
  // Both limits are accepted. When ReadNumber has failed, value is empty and its error text stays
  // in place.
  if (value && (*value < 1 || *value > 1638)) {
    if (error) *error = OutOfRange();
    return std::nullopt;
  }
  return value;
}

std::optional<double> ReadPanelLineWidth(const QString &text, QString *error) {
  const std::optional<double> value = ReadNumber(text, error);
  if (value && *value < 0) {
    if (error) *error = OutOfRange();
    return std::nullopt;
  }
  return value;
}

// points is a double, so 96 / 72 is not cut to 1. Zoom is applied before rounding: 10 points give
// 13.33 and -13 at zoom 1, but -20 at zoom 1.5.
int FontHeightOfPointSize(double points, double zoom) { return -int(RoundHalfEven(points * 96 / 72 * zoom)); }

int ShapePenWidth(const QString &mm, double zoom) {
  const int pixels = MMToPixels(mm, zoom);
  // Keeps a thin line visible when zoomed out, while a width of exactly 0 still gives 0.
  if (pixels == 0 && StrToFloatAnySep(mm) > 0) return 1;
  return pixels;
}

std::optional<QString> StepLineWidth(const QString &text, bool up) {
  const std::optional<double> value = ReadNumber(text, nullptr);
  if (!value) return std::nullopt;
  const double next = up ? *value + 0.05 : *value - 0.05;
  // A step below 0 is refused rather than cut to 0: 0.03 cannot be stepped down.
  if (next < 0) return std::nullopt;
  return FormatFixed2(next);
}

int ExtraSpaceValue(const QString &text) { return ReadInteger(text).value_or(0); }

QStringList CardSizeItems() {
  return {QStringLiteral("100 x 82 mm"), QStringLiteral("164 x 50 mm"), QStringLiteral("54 x 85,6 mm"),
          QStringLiteral("85,6 x 54 mm"), QStringLiteral("Annan storlek")};
}

// The zoom has to be the one the pixels were made with, as sizes are compared after rounding to
// pixels. A match at another zoom is not to be expected, and the result is then normally 4.
int CardSizeEntry(QSize pixels, double zoom) {
  for (int entry = 0; entry < 4; ++entry)
    if (CardSizeOfEntry(entry, zoom) == pixels) return entry;
  return 4;
}

std::optional<QSize> CardSizeOfEntry(int entry, double zoom) {
  if (entry < 0 || entry > 3) return std::nullopt;
  return QSize(MMToPixels(QLatin1String(kCardSizes[entry][0]), zoom),
               MMToPixels(QLatin1String(kCardSizes[entry][1]), zoom));
}

bool IsCardBackSide(const QString &keyText) {
  return FindTagValueExact(QStringLiteral("tpe"), keyText).compare(QLatin1String("b"), Qt::CaseInsensitive) == 0 ||
         FindTagValueExact(QStringLiteral("bak"), keyText) == QLatin1String("1");
}

int CardOrientationIndex(const QString &ang) {
  if (ang.isEmpty() || ang == QLatin1String("0")) return 0;
  if (ang == QLatin1String("90")) return 1;
  if (ang == QLatin1String("180")) return 2;
  if (ang == QLatin1String("270")) return 3;
  return -1;
}

QStringList BarcodeTypeItems() {
  return {QStringLiteral("Code39"),  QStringLiteral("Interleaved2of5"), QStringLiteral("EAN128"),
          QStringLiteral("Code128"), QStringLiteral("Plessey"),         QStringLiteral("DataMatrix"),
          QStringLiteral("QrCode")};
}

QStringList BarcodeCheckTypeItems() {
  return {QStringLiteral("Standard Mod 10 Weight 2,1,2..."), QStringLiteral("Mod 10 Weight 3,1,3...")};
}

QStringList DataMatrixTypeItems() {
  return {QStringLiteral("Auto"), QStringLiteral("Numerisk"), QStringLiteral("ASCII 128"), QStringLiteral("Binärt")};
}

QStringList DataMatrixSizeItems() {
  // "Auto" must stay at 0, the index DataMatrixSizeIndex falls back to. The 24 squares take 1 to
  // 24 and the rectangles follow from 25.
  QStringList items{QStringLiteral("Auto")};
  for (int side : {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40, 44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144})
    items << QStringLiteral("%1 x %1").arg(side);
  for (const char *size : {"18 x 8", "32 x 8", "26 x 12", "36 x 12", "36 x 16", "48 x 16"})
    items << QLatin1String(size);
  return items;
}

QStringList LineBreakItems() { return {QStringLiteral("Cr"), QStringLiteral("Lf"), QStringLiteral("CrLf")}; }

int BarcodeTypeIndex(const QStringList &items, const QString &btp) {
  for (int i = 0; i < items.size(); ++i)
    if (items[i].compare(btp, Qt::CaseInsensitive) == 0) return i;
  return 0;
}

// The first four entries go by index alone and the rest by text, so Code39 to Code128 must keep
// positions 0 to 3 while the others may change places. Unknown entries become Code39.
QString BarcodeTypeOfItem(int index, const QString &itemText) {
  static const char *const first[] = {"Code39", "Interleaved2of5", "EAN128", "Code128"};
  if (index >= 0 && index < 4) return QLatin1String(first[index]);
  for (const char *named : {"QrCode", "Plessey", "DataMatrix"})
    if (itemText == QLatin1String(named)) return itemText;
  return QStringLiteral("Code39");
}

bool HasCheckDigit(const QString &chk) { return !chk.isEmpty() && chk != QLatin1String("0"); }

int CheckTypeIndex(const QString &chk, int count) {
  if (!HasCheckDigit(chk) || chk == QLatin1String("1")) return 0;
  const std::optional<int> value = ReadInteger(chk);
  if (!value) return 0;
  // chk is one higher than the item: "2" shows item 1, while "3" in a list of two falls back to
  // item 0.
  const int item = *value - 1;
  return item >= 0 && item < count ? item : 0;
}

// The reverse of CheckTypeIndex. A list with no choice (-1) writes "1", the same as its first
// item.
QString CheckDigitValue(bool checked, int item) {
  if (!checked) return QStringLiteral("0");
  return item <= 0 ? QStringLiteral("1") : QString::number(item + 1);
}

int DataMatrixTypeIndex(const QString &dxt) {
  const std::optional<int> value = ReadInteger(dxt);
  return value && *value >= 0 && *value < 4 ? *value : 3;
}

// The joined text must match an entry exactly, including the spaces round the x: "18" and "8" give
// "18 x 8", index 25. A missing entry gives -1, which qMax turns into 0.
int DataMatrixSizeIndex(const QString &dxw, const QString &dxh) {
  if (!ReadInteger(dxw)) return 0;
  return qMax(0, DataMatrixSizeItems().indexOf(dxw.trimmed() + QStringLiteral(" x ") + dxh.trimmed()));
}

QPair<QString, QString> DataMatrixSizeKeys(const QString &itemText) {
  const int at = itemText.indexOf(QLatin1String(" x "));
  // "Auto" has no separator and takes this path.
  if (at < 0) return {};
  return {itemText.left(at), itemText.mid(at + 3)};
}

int ShownRtfFontSize(double editorSize) { return int(RoundHalfEven(editorSize * 0.945)); }

// A whole size chosen in the tool bar is shown unchanged afterwards: 12 becomes 13 in the editor,
// and 13 * 0.945 = 12.285 shows 12. The other way can drift: editor size 9 shows as 9, which
// converts back to 10.
int RtfSizeToEditor(double shownSize) { return int(RoundHalfEven(shownSize / 0.945)); }

QStringList StandardColourNames() {
  return {QStringLiteral("Svart"),   QStringLiteral("Rödgul"),  QStringLiteral("Grön"),    QStringLiteral("Olivgrön"),
          QStringLiteral("Marinblå"), QStringLiteral("Lila"),    QStringLiteral("Blågrön"), QStringLiteral("Grå"),
          QStringLiteral("Ljusgrå"), QStringLiteral("Röd"),     QStringLiteral("Gröngul"), QStringLiteral("Gul"),
          QStringLiteral("Blå"),     QStringLiteral("Magenta"), QStringLiteral("Turkos"),  QStringLiteral("Vit")};
}

QStringList FontColourMenuCaptions() {
  return StandardColourNames() << QStringLiteral("Automatisk") << QStringLiteral("Välj...");
}

// The tag is the position in FontColourMenuCaptions, so the hex table must keep the order of
// StandardColourNames; tag 9 is "Röd" and FF0000.
std::optional<qint32> FontColourOfTag(int tag) {
  static const char *const hex[16] = {"000000", "800000", "008000", "808000", "000080", "800080",
                                      "008080", "808080", "C0C0C0", "FF0000", "00FF00", "FFFF00",
                                      "0000FF", "FF00FF", "00FFFF", "FFFFFF"};
  if (tag >= 0 && tag < 16) return HexRgbToColor(QLatin1String(hex[tag]));
  if (tag == 16) return kAutomaticColour;
  return std::nullopt;
}

QString ShownFontSize(const QString &fsp) {
  // indexOf gives -1 for a separator that does not occur, so qMax picks the one present, or -1 for
  // a whole number.
  const qsizetype separator = qMax(fsp.indexOf(u','), fsp.indexOf(u'.'));
  // Up to two decimals the text is kept as written, so "12,5" is not reformatted; "10,6299" has
  // four and goes on to rounding.
  if (separator < 0 || fsp.size() - separator - 1 <= 2) return fsp;
  try {
    return FormatUpTo2(StrToFloatAnySep(fsp));
  } catch (const AppError &) {
    return fsp;
  }
}
