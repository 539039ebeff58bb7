/*
 * Turns pointer positions, typed text and stored records into bounded adjustment values and
 * rectangles, and back again. The functions keep no state between calls, so the caller holds the
 * current values and passes them in. For the picker that means keeping the values from before the
 * pointer entered a cell, since PickerLeave needs them to undo a reset. The picker and the
 * variants are driven by constant tables whose order is the index callers use.
 */
#include "capture/adjust_tools.h"

#include <algorithm>
#include <limits>

#include "common/text/rounding.h"
#include "common/text/tagged_records.h"

namespace {

int R(double value) { return int(RoundHalfEven(value)); }

constexpr int kBigStep = 6;
constexpr int kSmallStep = 3;

// In the six colour cells the red, green and blue steps add up to 0, so they shift the balance and
// not the sum: 6 - 3 - 3 for more red.
struct PickerCell {
  const char *hint;
  ClassicAdjustValues step;
};

// The hover step of each cell; the resetting cells carry none.
const PickerCell kPicker[kPickerCells] = {
    {"Återställ kontrast och ljus", {}},
    {"Mindre kontrast", {-kSmallStep, 0, 0, 0, 0}},
    {"Nollställ kontrast", {}},
    {"Mer kontrast", {kSmallStep, 0, 0, 0, 0}},
    {"Mindre ljus", {0, -kBigStep, 0, 0, 0}},
    {"Nollställ ljus", {}},
    {"Mer ljus", {0, kBigStep, 0, 0, 0}},
    {"Mer rött", {0, 0, kBigStep, -kSmallStep, -kSmallStep}},
    {"Mer grönt", {0, 0, -kSmallStep, kBigStep, -kSmallStep}},
    {"Mer blått", {0, 0, -kSmallStep, -kSmallStep, kBigStep}},
    {"Mer gult", {0, 0, kSmallStep, kSmallStep, -kBigStep}},
    {"Mer cyan", {0, 0, -kBigStep, kSmallStep, kSmallStep}},
    {"Mer magenta", {0, 0, kSmallStep, -kBigStep, kSmallStep}},
    {"Nollställ färg", {}},
};

const AdjustVariant kVariants[9] = {
    {7, 10, 10, "+", "+"},  {8, 10, 0, "+", "0"},  {9, 10, -10, "+", "-"},
    {4, 0, 10, "0", "+"},   {5, 0, 0, "0", "0"},   {6, 0, -10, "0", "-"},
    {1, -10, 10, "-", "+"}, {2, -10, 0, "-", "0"}, {3, -10, -10, "-", "-"},
};

bool ValidCell(int cell) { return cell >= 0 && cell < kPickerCells; }

// The limit of 12 digits keeps toLongLong from overflowing before the 32-bit check. A plus sign, a
// space or a lone "-" is refused.
bool ParseWhole(const QString &text, qint64 &value) {
  if (text.isEmpty()) return false;
  int i = 0;
  if (text[0] == QLatin1Char('-')) i = 1;
  if (i >= text.size() || text.size() - i > 12) return false;
  for (int k = i; k < text.size(); ++k)
    if (text[k] < QLatin1Char('0') || text[k] > QLatin1Char('9')) return false;
  value = text.mid(i).toLongLong();
  if (i == 1) value = -value;
  // A whole number is one that fits 32 bits.
  return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

}  // namespace

// Shifts x by 2 so that 0..60 maps to -50..50: x = 32 gives t = 30 and the value 0, while x = 62
// and beyond gives 50.
int SliderValueFromClick(int x) {
  const int t = std::clamp(x - kAdjustThumbWidth / 2 + 2, 0, kAdjustRange);
  return R(100.0 / kAdjustRange * t) - 50;
}

// The 101 values share 61 positions, so a round trip can change a value: 1 and 2 both put the
// thumb at 31, which reads back as 2.
int ThumbFromValue(int value) {
  return std::clamp(R((value + 50) / (100.0 / kAdjustRange)), 0, kAdjustRange);
}

// With 10, 4 and 0 the common part is 14 / 3 = 4, leaving 6, 0 and -4.
StandardAdjustValues WithoutCommonColour(StandardAdjustValues values) {
  const int d = (values.cyanRed + values.magentaGreen + values.yellowBlue) / 3;  // truncates toward zero
  values.cyanRed -= d;
  values.magentaGreen -= d;
  values.yellowBlue -= d;
  return values;
}

QString PickerCellHint(int cell) { return ValidCell(cell) ? QString::fromUtf8(kPicker[cell].hint) : QString(); }

// These numbers must match the cases in PickerHover and the empty steps in kPicker; a cell missing
// here would not get its old values back on leaving.
bool PickerCellResets(int cell) { return cell == 0 || cell == 2 || cell == 5 || cell == 13; }

// The result is not limited to -50..50: a contrast of 50 becomes 53 on the cell for more contrast.
ClassicAdjustValues PickerHover(int cell, const ClassicAdjustValues &values) {
  ClassicAdjustValues v = values;
  if (!ValidCell(cell)) return v;
  switch (cell) {
    case 0:
      v.contrast = v.brightness = 0;
      return v;
    case 2:
      v.contrast = 0;
      return v;
    case 5:
      v.brightness = 0;
      return v;
    case 13:
      v.red = v.green = v.blue = 0;
      return v;
    default:
      break;
  }
  const ClassicAdjustValues &s = kPicker[cell].step;
  v.contrast += s.contrast;
  v.brightness += s.brightness;
  v.red += s.red;
  v.green += s.green;
  v.blue += s.blue;
  return v;
}

// Subtracting the step, rather than returning before, keeps any other change made while the
// pointer was on the cell. A reset has lost the old value, so there before is the only source.
ClassicAdjustValues PickerLeave(int cell, const ClassicAdjustValues &current, const ClassicAdjustValues &before) {
  if (!ValidCell(cell)) return current;
  if (PickerCellResets(cell)) return before;
  const ClassicAdjustValues &s = kPicker[cell].step;
  ClassicAdjustValues v = current;
  v.contrast -= s.contrast;
  v.brightness -= s.brightness;
  v.red -= s.red;
  v.green -= s.green;
  v.blue -= s.blue;
  return v;
}

QRect PreviewRegionFromRecord(const QString &record, QSize frame) {
  const QRect whole(QPoint(0, 0), frame);
  const QString half = GetTagValue(QStringLiteral("Half"), record);
  const int w = frame.width();
  const int h = frame.height();
  if (!half.isEmpty()) {
    if (half.compare(QStringLiteral("Left"), Qt::CaseInsensitive) == 0) return QRect(0, 0, w / 2, h);
    // With an odd width the middle column belongs to neither half: for 641, the left half covers
    // 0..319 and the right one starts at 321.
    if (half.compare(QStringLiteral("Right"), Qt::CaseInsensitive) == 0) return QRect(w - w / 2, 0, w / 2, h);
    if (half.compare(QStringLiteral("Top"), Qt::CaseInsensitive) == 0) return QRect(0, 0, w, h / 2);
    if (half.compare(QStringLiteral("Bottom"), Qt::CaseInsensitive) == 0) return QRect(0, h - h / 2, w, h / 2);
    if (half.compare(QStringLiteral("Center"), Qt::CaseInsensitive) == 0) return QRect(w / 4, h / 4, w / 2, h / 2);
    return whole;
  }
  const qint64 width = GetTagInt(QStringLiteral("Width"), record, 0);
  const qint64 height = GetTagInt(QStringLiteral("Height"), record, 0);
  if (width <= 0 || height <= 0) return whole;
  const qint64 left = GetTagInt(QStringLiteral("Left"), record, 0);
  const qint64 top = GetTagInt(QStringLiteral("Top"), record, 0);
  // Limits the values before they are narrowed to int, which also keeps QRect's sums of position
  // and size within range.
  auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, -1000000, 1000000)); };
  const QRect stored(clampInt(left), clampInt(top), clampInt(width), clampInt(height));
  // In a frame 640 wide, a left of 600 and a width of 200 leave 40 columns.
  const QRect clipped = stored.intersected(whole);
  return clipped.isEmpty() ? whole : clipped;
}

// Starts from an empty record, so no "Half" tag is left to override the rectangle when it is read
// back.
QString PreviewRecordFromRect(const QRect &region) {
  QString record = SetTagInt(QStringLiteral("Width"), QString(), region.width());
  record = SetTagInt(QStringLiteral("Height"), record, region.height());
  record = SetTagInt(QStringLiteral("Left"), record, region.left());
  return SetTagInt(QStringLiteral("Top"), record, region.top());
}

// An index outside 0..8 gives the nearest end of the table.
const AdjustVariant &AdjustVariantAt(int index) { return kVariants[std::clamp(index, 0, 8)]; }

int AdjustVariantOfDigit(int digit) {
  for (int i = 0; i < 9; ++i)
    if (kVariants[i].keypadDigit == digit) return i;
  return -1;
}

int KnobTopClamped(int top) { return std::clamp(top, 0, 100); }

// "75" gives 50 with clampedText "50", but "050" gives 50 with no clampedText. Eleven nines do not
// fit 32 bits and are Invalid, not clamped.
ValueFieldCheck CheckValueField(const QString &text) {
  ValueFieldCheck check;
  if (text.isEmpty() || text == QStringLiteral("-")) return check;
  qint64 value = 0;
  if (!ParseWhole(text, value)) {
    check.kind = ValueFieldCheck::Invalid;
    return check;
  }
  check.kind = ValueFieldCheck::Value;
  if (value < -50) {
    check.value = -50;
    check.clampedText = QStringLiteral("-50");
  } else if (value > 50) {
    check.value = 50;
    check.clampedText = QStringLiteral("50");
  } else {
    check.value = int(value);
  }
  return check;
}

// Out-of-range numbers arrive clamped, so "80" reads as 50; unfinished and invalid texts both read
// as 0.
int ValueFieldOrZero(const QString &text) {
  const ValueFieldCheck check = CheckValueField(text);
  return check.kind == ValueFieldCheck::Value ? check.value : 0;
}

// The longer side becomes 246 and the other follows in proportion: 400 x 200 gives 246 x 123.
QSize SmallAdjustPreviewSize(int width, int height) {
  if (width <= 0 || height <= 0) return QSize(246, 246);
  if (width > height) return QSize(246, R(double(height) / width * 246));
  return QSize(R(double(width) / height * 246), 246);
}
