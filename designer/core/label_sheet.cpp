/*
 * Checks measures typed as text and turns them into pixel geometry for label sheets and lists. The
 * checks return an empty string for sound input and otherwise a message to show, stopping at the
 * first fault. ApplyLabelSheetInput runs its checks, computes the cells on a copy of the settings
 * and stores that copy last. The geometry functions parse the texts again without catching
 * ConversionError, so they need texts that have already passed the checks. The measures stay text
 * in the settings, and pixels are derived from them.
 */
#include "designer/core/label_sheet.h"

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"

namespace {

constexpr double kPixelsPerMM = 4.0;

QString NotANumber(const QString &text) { return QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(text); }

// A margin: the empty text is 0.
bool ReadMargin(const QString &text, double &value, QString &message) {
  if (text.trimmed().isEmpty()) {
    value = 0;
    return true;
  }
  return ReadMeasure(text, value, message);
}

// A whole number of at least 1, written as digits only.
bool ReadCount(const QString &text, int &value) {
  // The sign test is needed because a negative whole number is still an integer text. The ok flag
  // from toInt catches digits too large for an int, such as 99999999999.
  const QString t = text.trimmed();
  if (t.isEmpty() || !IsIntegerStr(t) || t.startsWith(u'-')) return false;
  bool ok = false;
  value = t.toInt(&ok);
  return ok && value >= 1;
}

// Gives ComputeLabelSheetCells a number to parse where the box was left blank. Other texts are
// stored as typed, with their own decimal separator.
QString MarginOrZero(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("0") : text; }

struct StandardColour {
  int red, green, blue;
};

// The position in this table is the colour index that ColorIndexToColor and ColorToColorIndex
// exchange, so reordering the rows changes what an index means.
constexpr StandardColour kStandardColours[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

}  // namespace

// On failure value keeps what it held, and on success message is left alone. Blank text is refused
// before parsing, and the message quotes the text untrimmed, as it was typed.
bool ReadMeasure(const QString &text, double &value, QString &message) {
  if (text.trimmed().isEmpty()) {
    message = NotANumber(text);
    return false;
  }
  try {
    value = StrToFloatAnySep(text.trimmed());
    return true;
  } catch (const ConversionError &) {
    message = NotANumber(text);
    return false;
  }
}

QString CheckPageSize(const QString &width, const QString &height) {
  double w = 0, h = 0;
  QString message;
  if (!ReadMeasure(width, w, message) || !ReadMeasure(height, h, message)) return message;
  // The upper limit is also written out as 1200 in the message, so the two must change together.
  if (w <= 0 || h <= 0 || w > kMaxLayoutMeasure || h > kMaxLayoutMeasure)
    return QStringLiteral("Bredd och höjd ska vara större än 0 och högst 1200 mm.");
  return QString();
}

QString ApplyLabelSheetInput(LabelSheetSettings &settings, const LabelSheetInput &input) {
  QString message = CheckPageSize(input.SheetWidth, input.SheetHeight);
  if (!message.isEmpty()) return message;
  int columns = 0, rows = 0;
  if (!ReadCount(input.Columns, columns) || !ReadCount(input.Rows, rows))
    return QStringLiteral("Kolumner och rader ska vara heltal, minst 1.");
  // The parsed margin is thrown away: this loop just proves that the texts are numbers before
  // ComputeLabelSheetCells parses them again.
  double margin = 0;
  for (const QString *text : {&input.MarginTop, &input.MarginBottom, &input.MarginLeft, &input.MarginRight})
    if (!ReadMargin(*text, margin, message)) return message;

  // All changes go into this copy, so the return for margins that are too large still leaves
  // settings untouched.
  LabelSheetSettings next = settings;
  next.SheetWidth = input.SheetWidth;
  next.SheetHeight = input.SheetHeight;
  next.Columns = columns;
  next.Rows = rows;
  next.MarginTop = MarginOrZero(input.MarginTop);
  next.MarginBottom = MarginOrZero(input.MarginBottom);
  next.MarginLeft = MarginOrZero(input.MarginLeft);
  next.MarginRight = MarginOrZero(input.MarginRight);
  next.Table = input.Table;
  ComputeLabelSheetCells(next);
  if (next.CellWidth <= 0 || next.CellHeight <= 0) return QStringLiteral("Marginalerna är större än arket.");
  settings = next;
  return QString();
}

// The left and top margins are rounded to whole pixels first, and the cells share what is left
// between them and the unrounded right and bottom margins. A sheet 210 wide with side margins of
// 10 and 2 columns gives LeftPx 40 and CellWidth (840 - (40 + 40)) / 2 = 380.
void ComputeLabelSheetCells(LabelSheetSettings &settings) {
  const auto n = [](const QString &text) { return StrToFloatAnySep(text.trimmed()); };
  const int topPx = int(RoundHalfEven(n(settings.MarginTop) * kPixelsPerMM));
  settings.LeftPx = int(RoundHalfEven(n(settings.MarginLeft) * kPixelsPerMM));
  // Keeps the divisions below from dividing by zero when the settings hold no count yet.
  const int columns = qMax(1, settings.Columns);
  const int rows = qMax(1, settings.Rows);
  settings.CellWidth =
      (n(settings.SheetWidth) * kPixelsPerMM - (n(settings.MarginRight) * kPixelsPerMM + settings.LeftPx)) / columns;
  settings.CellHeight =
      (n(settings.SheetHeight) * kPixelsPerMM - (n(settings.MarginBottom) * kPixelsPerMM + topPx)) / rows;
}

QString CheckListPageInput(const ListPageInput &input) {
  QString message = CheckPageSize(input.PageWidth, input.PageHeight);
  if (!message.isEmpty()) return message;
  double value = 0;
  for (const QString *text : {&input.MarginTop, &input.MarginBottom, &input.MarginLeft, &input.MarginRight})
    if (!ReadMargin(*text, value, message)) return message;
  // The message ReadMeasure sets is dropped here, so text that is no number and a size of 0 or
  // less get the same answer.
  for (const QString *text : {&input.HeaderFontSize, &input.RowFontSize})
    if (!ReadMeasure(*text, value, message) || value <= 0)
      return QStringLiteral("Teckenstorleken ska vara ett tal större än 0.");
  if (!input.LineWidth.trimmed().isEmpty() && (!ReadMeasure(input.LineWidth, value, message) || value < 0))
    return QStringLiteral("Linjetjockleken ska vara ett tal, minst 0.");
  return QString();
}

QString CheckColumnWidth(const QString &width) {
  double value = 0;
  QString message;
  if (!ReadMeasure(width, value, message) || value <= 0) return QStringLiteral("Bredden ska vara ett tal större än 0.");
  return QString();
}

// Measures are set as text, in the form the dialogs edit; the comma in the line width is accepted
// by ReadMeasure. Fields and widths are emptied together, so no old column survives.
void SetNewListDefaults(ListLayoutSettings &settings, const DesignFont &font) {
  settings.PageWidth = QStringLiteral("210");
  settings.PageHeight = QStringLiteral("297");
  settings.MarginTop = QStringLiteral("20");
  settings.MarginBottom = QStringLiteral("10");
  settings.MarginLeft = QStringLiteral("20");
  settings.MarginRight = QStringLiteral("10");
  settings.ColumnFields.clear();
  settings.ColumnWidths.clear();
  settings.HeaderFontSize = QStringLiteral("11");
  settings.RowFontSize = QStringLiteral("11");
  settings.RowHeight.clear();
  settings.LineWidth = QStringLiteral("0,25");
  settings.HeaderFont = settings.RowFont = font;
  settings.BackgroundColor = 0xFFFFFF;
  settings.LineColor = 0;
  settings.ColumnLines = settings.RowLines = true;
}

QRect ListAreaOf(const ListLayoutSettings &settings) {
  const auto px = [](const QString &text) { return int(RoundHalfEven(StrToFloatAnySep(text.trimmed()) * kPixelsPerMM)); };
  const auto pxOf = [](double mm) { return int(RoundHalfEven(mm * kPixelsPerMM)); };
  const auto n = [](const QString &text) { return StrToFloatAnySep(text.trimmed()); };
  const int left = px(settings.MarginLeft);
  const int top = px(settings.MarginTop);
  const int right = pxOf(n(settings.PageWidth) - n(settings.MarginRight));
  const int bottom = pxOf(n(settings.PageHeight) - n(settings.MarginBottom));
  // Built from two corner points, and QRect counts both as inside. A 210 by 297 page with margins
  // 20 left and top and 10 right and bottom gives corners (80, 80) and (800, 1148), so width() is
  // 721, not 720.
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

qint64 ColorIndexToColor(int index) {
  if (index < 0 || index >= 16) return 0;
  const StandardColour &c = kStandardColours[index];
  // Each part is widened to qint64 before the shift. Index 12, with just blue at 255, gives 255 *
  // 65536 = 16711680.
  return qint64(c.red) | (qint64(c.green) << 8) | (qint64(c.blue) << 16);
}

// Searches by packing each table entry with ColorIndexToColor, so both directions share one byte
// order. The match must be exact: a colour one step off a standard one gives -1.
int ColorToColorIndex(qint64 color) {
  for (int i = 0; i < 16; ++i)
    if (ColorIndexToColor(i) == color) return i;
  return -1;
}
