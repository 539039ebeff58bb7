/*
 * Draws one table on the engine's print canvas, the title and grid in one call and a data row in
 * each further call. The geometry is measured anew per call from the layout line, the offset and
 * the column lists, so these must stay unchanged between calls or the rows leave the grid. The
 * title call leaves its pen colour, font family and pixel size on the canvas for the rows, and so
 * has to come first. Brush, bold and italic go back to what they were after each call.
 */
#include "layout_engine/painters/list_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"

namespace {

int Round(double value) { return int(RoundHalfEven(value)); }

QString Key(const char *key, const QString &line) { return GetLayValue(QLatin1String(key), line); }

// A number key of the list object, or its default when the key is absent.
double NumberKey(const char *key, const QString &line, double defaultValue) {
  const QString text = Key(key, line);
  return text.isEmpty() ? defaultValue : LayStrToFloat(text);
}

int TextWidth(const QPainter &canvas, const QString &text) {
  return QFontMetrics(canvas.font(), canvas.device()).horizontalAdvance(text);
}

// GDI text output: (x, y) is the top left of the text cell.
void DrawTextAt(QPainter &canvas, int x, int y, const QString &text) {
  // drawText takes the baseline, so the ascent is added: top 100 with an ascent of 12 draws at
  // 112.
  canvas.drawText(x, y + QFontMetrics(canvas.font(), canvas.device()).ascent(), text);
}

// The text cut from its end until it fits the cell between its margins.
QString FitToCell(const QPainter &canvas, QString text, int cellWidth, int margin) {
  while (!text.isEmpty() && TextWidth(canvas, text) > cellWidth - 2 * margin) text.chop(1);
  // Can be empty: in a cell of 50 with a margin of 2 a text keeps at most 46 pixels, and a cell no
  // wider than its margins loses the whole text.
  return text;
}

// Horizontal offset in the cell by the column's alignment field: 0 centred,
// 1 right-aligned, any other number left-aligned.
int AlignedOffset(const QString &alignField, int cellWidth, int textWidth, int margin) {
  switch (LayStrToInt(alignField)) {
    case 0: return (cellWidth - textWidth) / 2;
    case 1: return cellWidth - textWidth - margin;
    default: return margin;
  }
}

// Draws each fitted column's text at row top y; texts come from textOf.
template <typename TextOf>
void DrawCells(QPainter &canvas, const ListObjectGeometry &g, int y, TextOf textOf) {
  const LayoutEngine &engine = Engine();
  int x = g.ColumnLine;
  for (int i = 0; i < g.FittedColumns; ++i) {
    const int w = g.ColumnWidths.at(i);
    const QString text = FitToCell(canvas, textOf(i), w, g.Margin);
    const int offset = AlignedOffset(GetTabField(i, engine.ListColumnAligns), w, TextWidth(canvas, text), g.Margin);
    DrawTextAt(canvas, g.Left + x + offset, y, text);
    x += w + g.ColumnLine;
  }
}

// The canvas's brush and font style, put back when a call ends (also when
// it fails).
class KeepBrushAndFontStyle {
 public:
  explicit KeepBrushAndFontStyle(QPainter &canvas)
      : canvas_(canvas), brush_(canvas.brush()), bold_(canvas.font().bold()), italic_(canvas.font().italic()) {}
  ~KeepBrushAndFontStyle() {
    // Starts from the font as it is now, so that the family and size set by the title survive and
    // the later rows use them.
    QFont font = canvas_.font();
    font.setBold(bold_);
    font.setItalic(italic_);
    canvas_.setFont(font);
    canvas_.setBrush(brush_);
  }
  KeepBrushAndFontStyle(const KeepBrushAndFontStyle &) = delete;
  KeepBrushAndFontStyle &operator=(const KeepBrushAndFontStyle &) = delete;

 private:
  QPainter &canvas_;
  QBrush brush_;
  bool bold_;
  bool italic_;
};

// (H - height of "M") div 2 in the canvas's current font.
int TextOffset(const QPainter &canvas, const ListObjectGeometry &g) {
  // Negative when the font is taller than the row, which moves the text above the row's top: 20 -
  // 26 gives -3.
  return (g.RowHeight - QFontMetrics(canvas.font(), canvas.device()).height()) / 2;
}

void PaintTitle(QPainter &canvas, const QString &line, const ListObjectGeometry &g) {
  const LayoutEngine &engine = Engine();
  const QColor lineColour = LayColor(LayStrToInt(Key("pcl", line)));
  const QColor background = LayColor(LayStrToInt(Key("bcl", line)));
  const int style = LayStrToInt(Key("fst", line));
  const QString colourText = Key("col", line);
  const QColor textColour = LayColor(colourText.isEmpty() ? 0 : LayStrToInt(colourText));

  QFont font = canvas.font();
  const QString name = Key("fnm", line);
  if (!name.isEmpty()) font.setFamily(name);
  const QString points = Key("fsp", line);
  // Points win over millimetres: 12 points at 300 pixels per inch give 50 pixels, while without
  // fsp an fsz of 3 at 8 pixels per mm gives 24.
  const int height = points.isEmpty() ? Round(GetLayFloat(QStringLiteral("fsz"), line) * engine.PixelsPerMmY)
                                      : Round(LayStrToFloat(points) * engine.LogPixelsY / 72);
  if (height > 0) font.setPixelSize(height);
  font.setBold(style == 1 || style == 3);
  font.setItalic(style == 2 || style == 3);
  // Has to be set before the texts, since their widths and vertical offset are measured with the
  // canvas's font.
  canvas.setFont(font);

  const int left = g.Left, top = g.Top, right = g.Left + g.UsedWidth;
  const int tableBottom = top + g.tableHeight();
  canvas.setPen(QPen(background, 1));
  canvas.setBrush(QBrush(background));
  gdiRect(canvas, left, top, right, tableBottom);

  canvas.setPen(QPen(lineColour, 1));
  canvas.setBrush(QBrush(lineColour));
  gdiRect(canvas, left, top + g.RowHeight, right, top + g.RowHeight + g.Line);
  if (g.RowLine > 0) {
    gdiRect(canvas, left, top, right, top + g.RowLine);
    // The title line's thickness is left out of y, so the last line ends on the table's bottom:
    // with H 40, L and R 2 and two rows, lines start at 80 and 120 and the bottom is 122.
    for (int i = 1; i <= g.Rows; ++i) {
      const int y = top + g.RowHeight + i * g.RowHeight;
      gdiRect(canvas, left, y, right, y + g.RowLine);
    }
  }
  if (g.ColumnLine > 0) {
    gdiRect(canvas, left, top, left + g.ColumnLine, tableBottom);
    int x = 0;
    for (int i = 0; i < g.FittedColumns; ++i) {
      // Takes the same steps as MeasureListObject, so the last line ends at UsedWidth: with C 2
      // and widths 100 and 50, lines start at 102 and 154 and UsedWidth is 156.
      x += g.ColumnLine + g.ColumnWidths.at(i);
      gdiRect(canvas, left + x, top, left + x + g.ColumnLine, tableBottom);
    }
  }

  canvas.setBrush(Qt::NoBrush);
  // The text colour stays on the pen for the row calls, as a font colour would.
  canvas.setPen(QPen(textColour));
  DrawCells(canvas, g, top + g.RowLine + TextOffset(canvas, g),
            [&engine](int i) { return GetTabField(i, engine.ListColumnCaptions); });
}

void PaintRow(QPainter &canvas, int row, const ListObjectGeometry &g) {
  const LayoutEngine &engine = Engine();
  canvas.setBrush(Qt::NoBrush);
  const int y = g.Top + g.RowHeight + g.Line + row * g.RowHeight + TextOffset(canvas, g);
  const QString sumInfo = GetPrintVariable(QStringLiteral("SumInfo"));
  if (!sumInfo.isEmpty()) {
    // SumInfo replaces the whole row and is neither cut nor put in a column; it ends one margin
    // before the table's right edge.
    DrawTextAt(canvas, g.Left + g.UsedWidth - g.Margin - TextWidth(canvas, sumInfo), y, sumInfo);
    return;
  }
  const QString rowInfo = GetPrintVariable(QStringLiteral("RowInfo"));
  if (!rowInfo.isEmpty()) {
    const int offset = g.ColumnWidths.isEmpty()
                           ? g.Margin
                           : AlignedOffset(GetTabField(0, engine.ListColumnAligns), g.ColumnWidths.first(),
                                           TextWidth(canvas, rowInfo), g.Margin);
    DrawTextAt(canvas, g.Left + g.ColumnLine + offset, y, rowInfo);
    return;
  }
  // The caption is also the name of the variable, so a changed caption changes where the row's
  // value comes from.
  DrawCells(canvas, g, y,
            [&engine](int i) { return GetPrintVariable(GetTabField(i, engine.ListColumnCaptions)); });
}

}  // namespace

ListObjectGeometry MeasureListObject(const QString &line, MmOffset offset) {
  const LayoutEngine &engine = Engine();
  const double px = engine.PixelsPerMmX, py = engine.PixelsPerMmY;
  ListObjectGeometry g;
  // Edge and offset are rounded apart: 10.4 and 0.4 pixels give 10, not 11.
  g.Top = Round(GetLayFloat(QStringLiteral("top"), line) * py) + Round(offset.Top * py);
  g.Left = Round(GetLayFloat(QStringLiteral("lft"), line) * px) + Round(offset.Left * px);
  g.Width = Round(GetLayFloat(QStringLiteral("wid"), line) * px);
  g.Height = Round(GetLayFloat(QStringLiteral("hei"), line) * py);
  g.Line = qMax(2, Round(NumberKey("psz", line, 0.25) * px));
  g.ColumnLine = Key("con", line) == QLatin1String("0") ? 0 : g.Line;
  g.RowLine = Key("ron", line) == QLatin1String("1") ? g.Line : 0;
  g.RowHeight = Round(NumberKey("rhe", line, 5) * px);
  if (g.RowHeight <= 0) g.RowHeight = Round(5 * px);
  if (g.RowHeight <= 0) g.RowHeight = 1;  // a canvas of less than 0.1 pixel per mm
  g.Margin = Round(0.25 * px);
  const QString rco = Key("rco", line);
  if (rco.isEmpty()) {
    // Whole rows left below the title: a height of 202 with H 40 and L and R 2 gives 158 / 40, so
    // 3.
    g.Rows = (g.Height - g.RowLine - g.RowHeight - g.Line) / g.RowHeight;
  } else {
    g.Rows = LayStrToInt(rco);
    if (g.Rows >= 2) g.RowHeight = qMax(1, (g.Height - g.RowLine) / (g.Rows - 1));
  }
  g.Rows = qMax(0, g.Rows);

  const int columns = CountTabFields(engine.ListColumnCaptions);
  int x = g.ColumnLine;
  bool fits = true;
  for (int i = 0; i < columns; ++i) {
    // Widths are in quarter millimetres: 80 is 20 mm, or 160 pixels at 8 per mm. Columns past the
    // last fitted one are converted too, so a bad width there still throws.
    const int w = Round(LayStrToFloat(GetTabField(i, engine.ListColumnWidths)) / 4 * px);
    g.ColumnWidths.append(w);
    if (fits && x + w + g.ColumnLine <= g.Width) {
      x += w + g.ColumnLine;
      ++g.FittedColumns;
    } else {
      // One column too wide ends the fitting, even if a narrower one follows; the fitted columns
      // are thus the first FittedColumns entries, as the drawing loops expect.
      fits = false;
    }
  }
  g.UsedWidth = x;
  return g;
}

void PaintListObject(int rowIndex, MmOffset offset) {
  const LayoutEngine &engine = Engine();
  const QString line = engine.ListObjectLine;
  if (line.isEmpty() || !engine.PrintCanvas) return;
  QPainter &canvas = *engine.PrintCanvas;
  const ListObjectGeometry g = MeasureListObject(line, offset);
  KeepBrushAndFontStyle keep(canvas);
  if (rowIndex < 0) {
    PaintTitle(canvas, line, g);
  } else {
    PaintRow(canvas, rowIndex, g);
  }
}
