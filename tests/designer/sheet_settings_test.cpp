// Label-sheet and list settings: the checks of the properties dialogs, the
// derived cells and list area, the standard colours, the size presets, the
// name lists of layouts and tables, and the sheet and list drawings.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "common/text/locale_formats.h"
#include "designer/core/label_sheet.h"
#include "designer/core/layout_properties.h"
#include "designer/core/sheet_drawing.h"
#include "tests/designer/layout_props_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Goes through the same text form as the dialog, so counts become plain digits. The braces fill
// LabelSheetInput by position, so the values must follow the order of its fields.
LabelSheetInput InputOf(const LabelSheetSettings &s) {
  return {s.SheetWidth, s.SheetHeight, QString::number(s.Columns), QString::number(s.Rows),
          s.MarginTop,  s.MarginBottom, s.MarginLeft, s.MarginRight, s.Table};
}

// Creates missing folders first. A failed ASSERT leaves only this helper, and the calling test
// runs on without the file.
void Touch(const QString &path) {
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(WriteFileBytes(path, QByteArray("Förnamn=FNAMN\r\n")));
}

// Compares the three colour channels and ignores alpha.
bool IsSilver(QRgb p) { return qRed(p) == 0xC0 && qGreen(p) == 0xC0 && qBlue(p) == 0xC0; }
bool IsGrey(QRgb p) { return qRed(p) == 0x80 && qGreen(p) == 0x80 && qBlue(p) == 0x80; }

// The sheet of 3 x 7 labels with margins of 20 (top) and 10 mm.
LabelSheetSettings MarginSheet() {
  // The margins go through ApplyLabelSheetInput so that the derived cells are filled in too.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  LabelSheetSettings sheet;
  LabelSheetInput input = InputOf(sheet);
  input.MarginTop = QStringLiteral("20");
  input.MarginLeft = input.MarginRight = input.MarginBottom = QStringLiteral("10");
  EXPECT_EQ(ApplyLabelSheetInput(sheet, input), QString());
  return sheet;
}

// The defaults of a new list layout.
ListLayoutSettings NewList() {
  ListLayoutSettings list;
  DesignFont arial;
  arial.name = QStringLiteral("Arial");
  SetNewListDefaults(list, arial);
  return list;
}

}  // namespace

// One mm is 4 px here: 210 mm gives 840 px, so three columns are 280 px each, and 297 mm gives
// 1188 px, or 169.71 for each of seven rows.
TEST(labelsheet, DerivedCellsOfTheStartAndMarginSheets) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  LabelSheetSettings sheet;
  ASSERT_EQ(ApplyLabelSheetInput(sheet, InputOf(sheet)), QString());
  EXPECT_EQ(sheet.LeftPx, 0);
  EXPECT_DOUBLE_EQ(sheet.CellWidth, 280.0);
  EXPECT_NEAR(sheet.CellHeight, 169.71, 0.005);

  // The margins come off before the division: (840 - 40 - 40) / 3 = 253.33 and (1188 - 80 - 40) /
  // 7 = 152.57.
  const LabelSheetSettings margins = MarginSheet();
  EXPECT_EQ(margins.LeftPx, 40);
  EXPECT_NEAR(margins.CellWidth, 253.33, 0.005);
  EXPECT_NEAR(margins.CellHeight, 152.57, 0.005);

  // An empty or blank margin counts as zero and is stored as "0", unlike an empty width, which is
  // refused in the next test.
  LabelSheetSettings emptied;
  LabelSheetInput input = InputOf(emptied);
  input.MarginLeft = QString();
  input.MarginTop = QStringLiteral("  ");
  ASSERT_EQ(ApplyLabelSheetInput(emptied, input), QString());
  EXPECT_EQ(emptied.MarginLeft, QStringLiteral("0"));
  EXPECT_EQ(emptied.MarginTop, QStringLiteral("0"));
}

TEST(labelsheet, RefusedInputChangesNothing) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  const QString size = QStringLiteral("Bredd och höjd ska vara större än 0 och högst 1200 mm.");
  const QString counts = QStringLiteral("Kolumner och rader ska vara heltal, minst 1.");
  struct Case {
    const char *field;
    QString text;
    QString message;
  };
  // "2,5" is a number in the Swedish format but not a whole one, so it gets the message about
  // counts. "left" sets both side margins, so 150 + 150 exceeds 210. A bottom margin of 297 equals
  // the sheet height and is refused as well, since no height is left for labels.
  const Case cases[] = {
      {"width", QStringLiteral("abc"), QStringLiteral("\"abc\" är inte ett giltigt tal.")},
      {"width", QString(), QStringLiteral("\"\" är inte ett giltigt tal.")},
      {"width", QStringLiteral("0"), size},
      {"height", QStringLiteral("-5"), size},
      {"height", QStringLiteral("99999"), size},
      {"columns", QStringLiteral("0"), counts},
      {"rows", QStringLiteral("2,5"), counts},
      {"rows", QStringLiteral("x"), counts},
      {"columns", QStringLiteral("-2"), counts},
      {"left", QStringLiteral("x"), QStringLiteral("\"x\" är inte ett giltigt tal.")},
      {"left", QStringLiteral("150"), QStringLiteral("Marginalerna är större än arket.")},
      {"bottom", QStringLiteral("297"), QStringLiteral("Marginalerna är större än arket.")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text.toStdString());
    // A fresh sheet for each case, so that a value left by an earlier case cannot hide a change.
    LabelSheetSettings sheet;
    LabelSheetInput input = InputOf(sheet);
    const std::string field = c.field;
    if (field == "width") input.SheetWidth = c.text;
    if (field == "height") input.SheetHeight = c.text;
    if (field == "columns") input.Columns = c.text;
    if (field == "rows") input.Rows = c.text;
    if (field == "left") input.MarginLeft = input.MarginRight = c.text;
    if (field == "bottom") input.MarginBottom = c.text;
    EXPECT_EQ(ApplyLabelSheetInput(sheet, input), c.message);
    EXPECT_EQ(sheet.SheetWidth, QStringLiteral("210"));
    EXPECT_EQ(sheet.Columns, 3);
    EXPECT_EQ(sheet.Rows, 7);
    EXPECT_EQ(sheet.MarginLeft, QStringLiteral("0"));
    // Still zero because the cells are computed only when the input is accepted; the start values
    // alone do not fill them.
    EXPECT_EQ(sheet.CellWidth, 0.0);
  }
}

TEST(listprops, PageChecksAreaAndColours) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  const ListLayoutSettings list = NewList();
  const QRect area = ListAreaOf(list);
  // At 4 px per mm the left and top edges lie 20 mm in. QRect::right() and bottom() are inclusive,
  // so the area is 721 px wide, not 720.
  EXPECT_EQ(area.left(), 80);
  EXPECT_EQ(area.top(), 80);
  EXPECT_EQ(area.right(), 800);
  EXPECT_EQ(area.bottom(), 1148);

  // Filled by position, so the order must match the fields of ListPageInput. The defaults of a new
  // list have to pass their own check.
  ListPageInput input{list.PageWidth, list.PageHeight, list.MarginTop, list.MarginBottom, list.MarginLeft,
                      list.MarginRight, list.HeaderFontSize, list.RowFontSize, list.LineWidth};
  EXPECT_EQ(CheckListPageInput(input), QString());
  // Line width and margins may be left empty.
  ListPageInput emptyLine = input;
  emptyLine.LineWidth.clear();
  emptyLine.MarginLeft.clear();
  EXPECT_EQ(CheckListPageInput(emptyLine), QString());
  // Each bad case starts again from the valid input, so only one field can cause the message.
  ListPageInput bad = input;
  bad.PageHeight = QStringLiteral("abc");
  EXPECT_EQ(CheckListPageInput(bad), QStringLiteral("\"abc\" är inte ett giltigt tal."));
  bad = input;
  bad.RowFontSize = QStringLiteral("x");
  EXPECT_EQ(CheckListPageInput(bad), QStringLiteral("Teckenstorleken ska vara ett tal större än 0."));
  bad = input;
  bad.LineWidth = QStringLiteral("-1");
  EXPECT_EQ(CheckListPageInput(bad), QStringLiteral("Linjetjockleken ska vara ett tal, minst 0."));
  EXPECT_EQ(CheckColumnWidth(QStringLiteral("35,5")), QString());
  EXPECT_FALSE(CheckColumnWidth(QStringLiteral("0")).isEmpty());
  EXPECT_FALSE(CheckColumnWidth(QString()).isEmpty());

  // Layout colour values keep red in the low byte.
  EXPECT_EQ(ColorIndexToColor(1), 0x000080);
  EXPECT_EQ(ColorIndexToColor(12), 0xFF0000);
  // Indexes on either side of 0 to 15 fall back to 0 and do not read outside the table.
  EXPECT_EQ(ColorIndexToColor(16), 0);
  EXPECT_EQ(ColorIndexToColor(-1), 0);
  // The round trip holds only while all 16 colours differ; with two alike, the later index would
  // come back as the earlier or the other way round.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ColorToColorIndex(ColorIndexToColor(i)), i);
  // A colour outside the standard ones has no index.
  EXPECT_EQ(ColorToColorIndex(1193046), -1);
}

TEST(cardsize, SizeRecognisedAsPresetOrCustom) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  struct Case {
    QString w, h;
    int preset;
    bool landscape;
    QString width, height;
  };
  // Both decimal point and comma are read, and the answer has two decimals with a comma. A preset
  // matches in either orientation, and landscape means the width is the larger side. 85,6 is only
  // 0.1 mm from a preset but already counts as custom.
  const Case cases[] = {
      {"210", "297", 0, false, "210,00", "297,00"},  {"297,00", "210", 0, true, "297,00", "210,00"},
      {"85.5", "54", 2, true, "85,50", "54,00"},     {"54", "85,5", 2, false, "54,00", "85,50"},
      {"82", "50", 1, true, "82,00", "50,00"},       {"100", "50", kCustomSizeIndex, false, "100,00", "50,00"},
      {"85,6", "54", kCustomSizeIndex, false, "85,60", "54,00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((c.w + u'x' + c.h).toStdString());
    const LayoutSizeChoice choice = RecogniseLayoutSize(c.w, c.h);
    EXPECT_EQ(choice.preset, c.preset);
    // The orientation has no agreed value for a custom size, so it is not compared there.
    if (c.preset != kCustomSizeIndex) EXPECT_EQ(choice.landscape, c.landscape);
    EXPECT_EQ(choice.width, c.width);
    EXPECT_EQ(choice.height, c.height);
  }
}

TEST(layoutprops, NameListsKeepEverythingButTheExtension) {
  ScopedProgramFolder program;
  const QString folder = program.path() + QStringLiteral("/lay");
  // The names cover an inner dot, an extension in capitals, a space before the extension, another
  // layout type, and an extension that merely begins with the wanted one.
  for (const char *name : {"kort.v2.vxm", "Bas.VXM", "blank .vxm", "annat.vxc", "a.vxmx"})
    Touch(folder + u'/' + QLatin1String(name));
  EXPECT_EQ(FillLayoutNameList(folder, QStringLiteral("*.vxm")),
            QStringList({QStringLiteral("Bas"), QStringLiteral("blank "), QStringLiteral("kort.v2")}));
  // Three vxm files and one vxc; "a.vxmx" matches neither pattern.
  EXPECT_EQ(FillLayoutNameList(folder, QStringLiteral("*.vxc;*.vxm")).size(), 4);
  EXPECT_TRUE(FillLayoutNameList(folder + QStringLiteral("/none"), QStringLiteral("*.vxm")).isEmpty());

  // Tables: the program folder's, else those of "Sys" in any letter case.
  EXPECT_TRUE(FillTableList().isEmpty());
  Touch(program.path() + QStringLiteral("/SYS/TessarkN.tab"));
  EXPECT_EQ(FillTableList(), QStringList{QStringLiteral("TessarkN")});
  // Tables in the program folder replace those of "SYS" and are not merged with them, so TessarkN
  // drops out of the list.
  Touch(program.path() + QStringLiteral("/b.tab"));
  Touch(program.path() + QStringLiteral("/a.x.tab"));
  EXPECT_EQ(FillTableList(), QStringList({QStringLiteral("a.x"), QStringLiteral("b")}));
}

// The files pile up from step to step, so the order of the steps matters: each new file may only
// change the answer by outranking what was there. With no files at all, the second argument is
// returned.
TEST(layoutprops, TableOfANewLayout) {
  ScopedProgramFolder program;
  const QString p = program.path() + u'/';
  EXPECT_EQ(NewLayoutTable(QStringLiteral("Egen"), QStringLiteral("TessarkN")), QStringLiteral("TessarkN"));
  EXPECT_EQ(NewLayoutTable(QString(), QStringLiteral("X")), QStringLiteral("X"));
  Touch(p + QStringLiteral("SYS/TessarkN.tab"));
  EXPECT_EQ(NewLayoutTable(QString(), QStringLiteral("X")), QStringLiteral("TessarkN"));
  Touch(p + QStringLiteral("SYS/EGEN.tab"));  // "sys" in other letter case
  // The wanted name now has a table and goes before TessarkN. It comes back as it was asked for,
  // not in the letter case on disk.
  EXPECT_EQ(NewLayoutTable(QStringLiteral("Egen"), QStringLiteral("X")), QStringLiteral("Egen"));
  // This table alone does not displace the wanted one; with Tessark.EXE beside it, it does.
  Touch(p + QStringLiteral("tessark.tab"));
  EXPECT_EQ(NewLayoutTable(QStringLiteral("Egen"), QStringLiteral("X")), QStringLiteral("Egen"));
  Touch(p + QStringLiteral("Tessark.EXE"));
  EXPECT_EQ(NewLayoutTable(QStringLiteral("Egen"), QStringLiteral("X")), QStringLiteral("Tessark"));
}

TEST(sheetdrawing, LabelSheetGridMarginsAndFirstLabel) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  const LabelSheetSettings sheet = MarginSheet();
  // 210 x 297 mm at 4 px per mm, so at scale 1.0 the picture is exactly the sheet.
  QImage picture(840, 1188, QImage::Format_RGB32);
  DrawLabelSheetBackground(picture, sheet, 1.0);
  SaveTestShot(picture, QStringLiteral("margins"));

  // Dotted: black on every other pixel along the line, inside the sheet.
  for (int x : {293, 547, 800}) {
    SCOPED_TRACE(x);
    const int black = BlackInColumn(picture, x, 300, 1000);
    EXPECT_GE(black, 340);
    EXPECT_LE(black, 360);
    EXPECT_LE(BlackInColumn(picture, x + 1, 300, 1000), 10);  // where rows cross
  }
  EXPECT_GE(BlackInColumn(picture, 40, 300, 1000), 340);
  // Seven rows have eight lines, 152.57 px apart from 80 and each rounded on its own. Half of the
  // 490 px is 245.
  for (int y : {80, 233, 385, 538, 690, 843, 995, 1148}) {
    SCOPED_TRACE(y);
    EXPECT_GE(BlackInRow(picture, y, 300, 790), 240);
    EXPECT_LE(BlackInRow(picture, y + 1, 300, 790), 10);
  }
  // Silver margins, grey labels, the first label silver in a black frame.
  EXPECT_TRUE(IsSilver(picture.pixel(20, 600)));
  EXPECT_TRUE(IsSilver(picture.pixel(820, 600)));
  EXPECT_TRUE(IsSilver(picture.pixel(400, 40)));
  EXPECT_TRUE(IsSilver(picture.pixel(400, 1160)));
  EXPECT_TRUE(IsGrey(picture.pixel(400, 600)));
  EXPECT_TRUE(IsSilver(picture.pixel(150, 150)));
  // One point on each side of the first label: left, top, right and bottom.
  for (QPoint p : {QPoint(40, 81), QPoint(41, 80), QPoint(293, 150), QPoint(150, 233)}) {
    SCOPED_TRACE(p.x() * 10000 + p.y());
    EXPECT_TRUE(IsBlack(picture.pixel(p)));
  }
  EXPECT_TRUE(IsBlack(picture.pixel(0, 600)));  // the border

  LabelSheetSettings plain;
  // The cells must be computed before drawing, because a fresh sheet has a cell width of 0.
  ComputeLabelSheetCells(plain);
  DrawLabelSheetBackground(picture, plain, 1.0);
  SaveTestShot(picture, QStringLiteral("plain"));
  int silver = 0;
  // Samples a coarse grid below the first label, keeping off the border at the left and right
  // edges.
  for (int y = 300; y < 1188; y += 7)
    for (int x = 1; x < 838; x += 5) silver += IsSilver(picture.pixel(x, y)) ? 1 : 0;
  EXPECT_EQ(silver, 0);  // no strip, and the first label ends at 170
  EXPECT_TRUE(IsSilver(picture.pixel(100, 100)));
}

TEST(sheetdrawing, ListPageHeadingsRowsAndRowsPerPage) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  ListLayoutSettings list = NewList();
  QImage picture(840, 1188, QImage::Format_RGB32);
  // A fixed text height keeps the row count independent of the fonts on the machine.
  const TextHeightOf twenty = [](const QFont &) { return 20; };
  const int rows = DrawListBackground(picture, list, ListAreaOf(list), 1.0, twenty);
  SaveTestShot(picture, QStringLiteral("variable"));
  // lw 1: heading row 21 high, y1 = 80 + 21 + 1 = 102, rows 22 high; the
  // last row is the one whose next row would reach 1148.
  EXPECT_EQ(rows, (1148 - 102 - 22) / 22 + 1);
  EXPECT_TRUE(qRed(picture.pixel(10, 10)) == 0xC0);
  EXPECT_EQ(picture.pixel(300, 500), qRgb(255, 255, 255));
  // The area from 80 to 800 is split in three, 240 px each. These lines are solid, so nearly all
  // 900 pixels are black, not half as on the label sheet.
  for (int x : {320, 560}) EXPECT_GE(BlackInColumn(picture, x, 200, 1100), 890);
  EXPECT_LT(BlackInColumn(picture, 200, 200, 1100), 100);  // only the row lines
  EXPECT_GE(BlackInRow(picture, 102, 90, 790), 690);
  // "Variabla kolumner" centred: ink on both sides of the middle, in the heading row.
  int left = 0, right = 0;
  // Stays inside the frame and skips the two column lines, so that only the text is counted. The
  // middle is (80 + 800) / 2 = 440.
  for (int y = 81; y < 102; ++y)
    for (int x = 81; x < 799; ++x)
      if (IsBlack(picture.pixel(x, y)) && x != 320 && x != 560) (x < 440 ? left : right) += 1;
  EXPECT_GT(left, 20);
  EXPECT_NEAR(double(left) / right, 1.0, 0.35);

  // A list area lower than one row still has one row.
  list.MarginBottom = QStringLiteral("275");
  EXPECT_EQ(DrawListBackground(picture, list, ListAreaOf(list), 1.0, twenty), 1);
  // Margins wider than the page: no area, one row, no crash.
  list.MarginLeft = QStringLiteral("300");
  EXPECT_EQ(DrawListBackground(picture, list, ListAreaOf(list), 1.0, twenty), 1);

  // Fixed columns: a line after each column, the heading after "=".
  list = NewList();
  // Each entry ends with a tab, the last one too, and widths pair with fields by position. 40 and
  // 30 mm are 160 and 120 px, so the lines fall 160 and 280 px from the left edge at 80.
  list.ColumnFields = QStringLiteral("Fnamn=Namn\tOrt\t");
  list.ColumnWidths = QStringLiteral("40\t30\t");
  DrawListBackground(picture, list, ListAreaOf(list), 1.0, FontLineHeight);
  SaveTestShot(picture, QStringLiteral("fixed"));
  for (int x : {80 + 160, 80 + 280}) EXPECT_GE(BlackInColumn(picture, x, 200, 1100), 890);
  // The column line of the variable layout must be gone; only row lines cross here.
  EXPECT_LT(BlackInColumn(picture, 320, 200, 1100), 100);
}
