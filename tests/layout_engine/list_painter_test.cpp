#include "common/text/errors.h"
#include "layout_engine/painters/list_painter.h"
#include "layout_engine/reader/print_variables.h"
#include "tests/layout_engine/paint_test_support.h"

namespace {

using listpainter = PaintTest;

// 10 px per mm: a table at lft 5, top 10, 100 x 60 mm, yellow with black lines.
const QString kTable = "typlob|lft5|top10|wid100|hei60|pcl0|bcl12648447|fst0|fnmArial|fsz4";
const QRgb kYellow = qRgb(0xFF, 0xFF, 0xC0);
const QRgb kBlack = qRgb(0, 0, 0);

void SetColumns(const QString &captions, const QString &widths, const QString &aligns) {
  Engine().ListColumnCaptions = captions;
  Engine().ListColumnWidths = widths;
  Engine().ListColumnAligns = aligns;
}

QRgb At(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF | 0xFF000000; }

TEST_F(listpainter, Measures) {
  StartCanvas(QSize(10, 10), kDpm254);
  SetColumns("A\tB\tC\t", "160\t160\t160\t", "-1\t-1\t-1\t");
  struct Case {
    const char *what;
    QString line;
    MmOffset offset;
    // top, left, width, height, L, C, R, H, M, N, fitted, U
    std::array<int, 12> expected;
  } cases[] = {
      {"defaults; three 40 mm columns in 100 mm: two fit", kTable, {},
       {100, 50, 1000, 600, 2, 2, 0, 50, 2, 10, 2, 806}},
      {"offsets, con0 and ron1, thicker lines", kTable + "|con0|ron1|psz1", {2, 1},
       {120, 60, 1000, 600, 10, 0, 10, 50, 2, 10, 2, 800}},
      {"rco divides the height by rco - 1", kTable + "|rco5", {}, {100, 50, 1000, 600, 2, 2, 0, 150, 2, 5, 2, 806}},
      {"rco 1 keeps the row height", kTable + "|rco1|rhe8", {}, {100, 50, 1000, 600, 2, 2, 0, 80, 2, 1, 2, 806}},
      {"rco 0: no rows", kTable + "|rco0", {}, {100, 50, 1000, 600, 2, 2, 0, 50, 2, 0, 2, 806}},
      {"a row height of 0 is 5 mm", kTable + "|rhe0", {}, {100, 50, 1000, 600, 2, 2, 0, 50, 2, 10, 2, 806}},
      {"a negative row height is 5 mm", kTable + "|rhe-3", {}, {100, 50, 1000, 600, 2, 2, 0, 50, 2, 10, 2, 806}},
      {"no room for any row", "typlob|wid100|hei0|pcl0|bcl0|fst0", {}, {0, 0, 1000, 0, 2, 2, 0, 50, 2, 0, 2, 806}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const ListObjectGeometry g = MeasureListObject(L(c.line), c.offset);
    const std::array<int, 12> actual{g.Top,     g.Left,      g.Width,     g.Height, g.Line,          g.ColumnLine,
                                     g.RowLine, g.RowHeight, g.Margin,    g.Rows,   g.FittedColumns, g.UsedWidth};
    EXPECT_EQ(actual, c.expected);
  }
  // Zoom scales the box and the font size, not the row height.
  Engine().LayoutZoom = 50;
  const ListObjectGeometry half = MeasureListObject(L(kTable), {});
  EXPECT_EQ(half.Width, 500);
  EXPECT_EQ(half.FittedColumns, 1);
  EXPECT_EQ(half.RowHeight, 50);

  for (const QString &bad : {kTable + "|rcoabc", kTable + "|pszx", kTable + "|rhe5mm"})
    EXPECT_THROW(MeasureListObject(L(bad), {}), ConversionError) << bad.toStdString();
  Engine().LayoutZoom = 100;
  SetColumns("A\t", "bred\t", "-1\t");
  EXPECT_THROW(MeasureListObject(L(kTable), {}), ConversionError);
}

TEST_F(listpainter, GridLinesFollowConAndRon) {
  SetColumns("Namn\tOrt\tExtra\t", "160\t160\t160\t", "-1\t-1\t-1\t");
  struct Case {
    const char *what;
    QString keys;
    bool columnLines;
    bool rowLines;
  } cases[] = {
      {"default: column lines only", "", true, false},
      {"con0 ron1: row lines only", "|con0|ron1", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QImage &image = StartCanvas(QSize(1200, 800), kDpm254);
    Engine().ListObjectLine = L(kTable + c.keys);
    const ListObjectGeometry g = MeasureListObject(Engine().ListObjectLine, {});
    PaintListObject(-1, {});
    EndCanvas();
    SaveTestShot(image, c.columnLines ? "_columns" : "_rows");

    const int bottom = g.Top + g.tableHeight();
    // The table is filled up to the used width; the third column is left out.
    EXPECT_EQ(InkRect(image), QRect(QPoint(g.Left, g.Top), QPoint(g.Left + g.UsedWidth - 1, bottom - 1)));
    // The title underline is always there.
    EXPECT_EQ(At(image, g.Left + 300, g.Top + g.RowHeight + 1), kBlack);
    const int midRowY = g.Top + g.RowHeight + g.Line + 25;
    // A column line after the first column, and the left line.
    EXPECT_EQ(At(image, g.Left + g.ColumnLine + g.ColumnWidths[0], midRowY) == kBlack, c.columnLines);
    EXPECT_EQ(At(image, g.Left, midRowY) == kBlack, c.columnLines);
    // The top line and the line under the third data row.
    EXPECT_EQ(At(image, g.Left + 300, g.Top) == kBlack, c.rowLines);
    EXPECT_EQ(At(image, g.Left + 300, g.Top + g.RowHeight + 3 * g.RowHeight) == kBlack, c.rowLines);
    EXPECT_EQ(At(image, g.Left + 300, midRowY), kYellow);
  }
}

TEST_F(listpainter, RowTextsAreCutAlignedOrReplaced) {
  // Columns of 10 mm (left), 30 mm (right) and 30 mm (centred).
  SetColumns("Kort\tHöger\tMitt\t", "40\t120\t120\t", "-1\t1\t0\t");
  const QString longValue = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  struct Case {
    const char *what;
    QString sumInfo, rowInfo;
  } cases[] = {{"values", "", ""}, {"SumInfo", "Summa 12", ""}, {"RowInfo", "", "En rad som är längre än kolumnen"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QImage &image = StartCanvas(QSize(1200, 800), kDpm254);
    Engine().ListObjectLine = L(QString(kTable).replace("pcl0|bcl12648447", "pcl16777215|bcl16777215"));  // only texts show
    Engine().PrintVariableList = QStringList{"Kort\t" + longValue, "Höger\tH", "Mitt\tM", "SumInfo\t" + c.sumInfo,
                                             "RowInfo\t" + c.rowInfo};
    const ListObjectGeometry g = MeasureListObject(Engine().ListObjectLine, {});
    PaintListObject(-1, {});
    // Row 2 only: the title row stays out of the measured band.
    PaintListObject(2, {});
    EndCanvas();
    SaveTestShot(image, QString("_") + c.what);

    const int rowTop = g.Top + g.RowHeight + g.Line + 2 * g.RowHeight;
    const QRect band(g.Left, rowTop, 1000, g.RowHeight);
    const int first = g.Left + g.ColumnLine, second = first + 100 + g.ColumnLine, third = second + 300 + g.ColumnLine;
    auto ink = [&](int from, int to) { return InkRect(image, QRect(QPoint(from, rowTop), QPoint(to - 1, rowTop + g.RowHeight - 1))); };
    ASSERT_FALSE(InkRect(image, band).isNull());
    EXPECT_TRUE(band.contains(InkRect(image, band)));
    if (c.sumInfo.size()) {
      const QRect sum = InkRect(image, band);
      EXPECT_LE(sum.right(), g.Left + g.UsedWidth - g.Margin);
      EXPECT_GE(sum.right(), g.Left + g.UsedWidth - g.Margin - 6);
      EXPECT_GT(sum.left(), third - 300);  // nothing else in the row
    } else if (c.rowInfo.size()) {
      const QRect info = InkRect(image, band);
      EXPECT_LE(info.left(), first + g.Margin + 4);
      EXPECT_GT(info.right(), second);  // not cut to the first column
    } else {
      // The long value is cut to its 10 mm cell, between the margins.
      const QRect cut = ink(first, second);
      EXPECT_GE(cut.left(), first + g.Margin);
      EXPECT_LE(cut.right(), first + 100 - g.Margin);
      EXPECT_GT(cut.width(), 40);
      // "H" right-aligned, "M" centred in its column.
      const QRect right = ink(second, third);
      EXPECT_NEAR(right.right(), second + 300 - g.Margin, 4);
      const QRect centred = ink(third, third + 300);
      EXPECT_NEAR(centred.center().x(), third + 150, 4);
    }
  }
}

TEST_F(listpainter, ErrorsEmptyLineAndRestoredStyle) {
  SetColumns("A\tB\tC\t", "160\t160\t160\t", "-1\t-1\t");  // no alignment for the third, unfitted column
  StartCanvas(QSize(1200, 800), kDpm254);
  PaintListObject(-1, {});
  PaintListObject(0, {});
  EXPECT_TRUE(InkRect(EndCanvas()).isNull());  // an empty list object line draws nothing

  StartCanvas(QSize(1200, 800), kDpm254);
  QPainter &canvas = *Engine().PrintCanvas;
  Engine().ListObjectLine = L("typlob|lft5|top10|wid100|hei60|pcl0|bcl0|fst1|fnmArial|fsz4");
  canvas.setBrush(QBrush(Qt::red, Qt::Dense4Pattern));
  PaintListObject(-1, {});
  // The font stays for the rows, its style put back; the brush put back.
  EXPECT_FALSE(canvas.font().bold());
  EXPECT_EQ(canvas.font().pixelSize(), 40);
  EXPECT_EQ(canvas.brush().style(), Qt::Dense4Pattern);

  for (const char *bad : {"typlob|wid100|hei60|bcl0|fst0", "typlob|wid100|hei60|pcl0|bcl0|fst", "typlob|wid100|hei60|pcl0|bclx|fst0"}) {
    Engine().ListObjectLine = L(bad);
    EXPECT_THROW(PaintListObject(-1, {}), ConversionError) << bad;
    EXPECT_EQ(canvas.brush().style(), Qt::Dense4Pattern) << bad;
  }
  Engine().ListObjectLine = L(kTable);
  SetColumns("A\tB\t", "160\t160\t", "-1\t");  // the second, fitted column has none
  EXPECT_THROW(PaintListObject(0, {}), ConversionError);
}

}  // namespace
