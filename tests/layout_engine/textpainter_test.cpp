#include <QFontMetrics>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "layout_engine/reader/layout_files.h"
#include "tests/layout_engine/paint_test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

class textpainter : public PaintTest {
 protected:
  // Draws one text line (index 1 after the header) at 254 dpi in preview mode
  // and returns the picture.
  QImage Draw(const QString &line, QSize size = QSize(600, 500)) {
    StartCanvas(size, kDpm254);
    Row({kHeader, line}, 1, PrintAtMode::Preview);
    return EndCanvas();
  }
  const QString kHeader = L("typcsz|wid86,00|hei54,00");
};

TEST_F(textpainter, FontHeightStyleAndName) {
  struct Case {
    int dpm;
    double zoom;
    QString keys;
    int pixels;
  };
  const Case cases[] = {
      {kDpm300, 100, "fsp10", 42},  // 10 x 300 / 72 = 41.67
      {kDpm254, 100, "fsp10", 35},  // 35.28
      {kDpm254, 100, "fsz3", 30},
      {kDpm300, 100, "fsz3", 35},   // 35.43
      {kDpm254, 100, "fsz3|fsp10", 35},
      {kDpm254, 200, "fsp10", 71},  // 70.56
      {kDpm254, 200, "fsz3", 60},
  };
  for (const Case &c : cases) {
    StartCanvas(QSize(10, 10), c.dpm);
    Engine().LayoutZoom = c.zoom;
    const QFont font = RecordFont(L("typftx|fst0|" + c.keys), QFont());
    EXPECT_EQ(font.pixelSize(), c.pixels) << c.keys.toStdString() << " dpm " << c.dpm;
  }
  Engine().LayoutZoom = 100;
  const QFont bold = RecordFont(L("typftx|fsz3|fst1|fnmTimes New Roman"), QFont("Liberation Sans"));
  EXPECT_TRUE(bold.bold());
  EXPECT_FALSE(bold.italic());
  EXPECT_EQ(bold.family(), "Times New Roman");
  const QFont both = RecordFont(L("typftx|fsz3|fst3"), QFont("Liberation Sans"));
  EXPECT_TRUE(both.bold() && both.italic());
  EXPECT_EQ(both.family(), "Liberation Sans");  // no fnm: the canvas's font name stays
  EXPECT_FALSE(RecordFont(L("typftx|fsz3|fst7"), QFont()).bold());
  for (const char *fst : {"", "|fstx", "|fst1,5"})
    EXPECT_THROW(RecordFont(L(QStringLiteral("typftx|fsz3") + fst), QFont()), ConversionError) << fst;
}

TEST_F(textpainter, StartPointByAngleAndAlignment) {
  // Box 100,100 300 x 200 px; "HHH" is about 65 px long. Each case names the
  // ink edge that must lie at the box edge the text starts or ends at.
  enum Edge { Left, Right, Top, Bottom, CentreX };
  struct Case {
    int ang;
    const char *ali;
    Edge edge;
    int at;
  };
  const Case cases[] = {
      {0, "left", Left, 100},    {0, "right", Right, 400},  {0, "center", CentreX, 250},
      {180, "left", Right, 400}, {180, "right", Left, 100},  // upside down, runs leftwards to X
      {90, "left", Bottom, 300}, {90, "right", Top, 100},
      {270, "left", Top, 100},   {270, "right", Bottom, 300},
  };
  for (const Case &c : cases) {
    const QRect ink =
        InkRect(Draw(L(QStringLiteral("typftx|lft10|top10|wid30|hei20|fnmArial|fsz3|fst0|ang%1|ali%2|datHHH")
                           .arg(c.ang)
                           .arg(c.ali))));
    const int value = c.edge == Left ? ink.left() : c.edge == Right ? ink.right() + 1 : c.edge == Top ? ink.top()
                    : c.edge == Bottom ? ink.bottom() + 1 : ink.center().x();
    EXPECT_NEAR(value, c.at, 4) << "ang " << c.ang << " " << c.ali;
  }
}

TEST_F(textpainter, WrapTextToWidthBreaksAfterBreakCharacters) {
  StartCanvas(QSize(10, 10), kDpm254);
  QFont font("Liberation Sans");
  font.setPixelSize(20);
  painter_.setFont(font);
  const QFontMetrics metrics(font);
  // The first two words, the blank and the "c" fit: the blank ends line one.
  EXPECT_EQ(WrapTextToWidth("aaa bbb ccc", metrics.horizontalAdvance("aaa bbb c"), painter_), "aaa bbb \r\nccc");
  // Other break characters stay at the end of the line.
  EXPECT_EQ(WrapTextToWidth("ab-cd", metrics.horizontalAdvance("ab-c"), painter_), "ab-\r\ncd");
  // No break character: cut where the width ends; a first-character break does not count.
  EXPECT_EQ(WrapTextToWidth("-abcdef", metrics.horizontalAdvance("-abc"), painter_), "-abc\r\ndef");
  // Narrower than one character: one character per line.
  EXPECT_EQ(WrapTextToWidth("abc", 1, painter_), "a\r\nb\r\nc");
  EXPECT_EQ(WrapTextToWidth("", 100, painter_), "");
  EXPECT_EQ(WrapTextToWidth("fits", 1000, painter_), "fits");
}

TEST_F(textpainter, BottomAlignedLinesWithLineSpacing) {
  // A pixel size whose line height is 20 px.
  int pixels = 10;
  while (pixels < 30 && QFontMetrics([&] {
                          QFont f("Liberation Sans");
                          f.setPixelSize(pixels);
                          return f;
                        }()).height() != 20)
    ++pixels;
  ASSERT_LT(pixels, 30);
  const QString fsz = QString::number(pixels / 10.0).replace('.', ',');
  // Where the ink of "HHH" starts below the top of its text cell.
  const int capOffset =
      InkRect(Draw(L("typftx|lft10|top10|wid30|hei20|fnmArial|fst0|fsz" + fsz + "|datHHH"))).top() - 100;

  // Three lines in a box whose bottom is at 300 px.
  struct Case {
    QString lsp;
    int start;
  };
  const Case cases[] = {{"|lsp1,5", 300 - 90}, {"|lsp1.5", 300 - 90}, {"", 300 - 60}};
  for (const Case &c : cases) {
    const QRect ink = InkRect(Draw(L("typftx|lft10|top10|wid30|hei20|fnmArial|fst0|fsz" + fsz + c.lsp +
                                     QString::fromUtf8("|valbottom|wwp1|datHHHÿHHHÿHHH"))));
    EXPECT_EQ(ink.top(), c.start + capOffset) << c.lsp.toStdString();
  }
}

TEST_F(textpainter, AutoFitShrinksTheFontAtMostThirtySteps) {
  QFont font("Liberation Sans");
  font.setPixelSize(40);
  const int full = QFontMetrics(font).horizontalAdvance("HHHHHH");
  const QString half = QString::number(full / 2 / 10.0).replace('.', ',');

  // Twice as wide as the box: about half the height, and inside the box.
  int pumps = Engine().PumpCount;
  QRect ink = InkRect(Draw(L("typftx|lft10|top10|wid" + half + "|hei10|fnmArial|fsz4|fst0|afs1|datHHHHHH")));
  const int steps = Engine().PumpCount - pumps - 1;  // PrintOutRow pumps once
  EXPECT_LE(ink.right(), 100 + full / 2);
  EXPECT_LE(steps, 2);
  const QRect unfitted = InkRect(Draw(L("typftx|lft10|top10|wid" + half + "|hei10|fnmArial|fsz4|fst0|datHHHHHH")));
  EXPECT_NEAR(ink.height() * 2, unfitted.height(), 3);
  // The baseline stays where the unfitted text has it.
  EXPECT_NEAR(ink.bottom(), unfitted.bottom(), 1);

  // Character spacing (115 px a character) that never fits 200 px: exactly
  // 30 one-pixel steps, from 53 px down to 23 px.
  pumps = Engine().PumpCount;
  Draw(L("typftx|lft0|top10|wid20|hei20|fnmArial|fsz10|fst0|afs1|fxs100|datHH"));
  EXPECT_EQ(Engine().PumpCount - pumps - 1, 30);

  // No effect with word wrap.
  pumps = Engine().PumpCount;
  Draw(L("typftx|lft10|top10|wid" + half + "|hei10|fnmArial|fsz4|fst0|afs1|wwp1|datHHHHHH"));
  EXPECT_EQ(Engine().PumpCount - pumps - 1, 0);
}

TEST_F(textpainter, LineBreakCharacterOnlyBreaksWithWordWrap) {
  const QString text = QString::fromUtf8("|datAbc ÿ Def");
  const QRect single = InkRect(Draw(L("typftx|lft10|top10|wid40|hei20|fnmArial|fsz3|fst0" + text)));
  const QRect wrapped = InkRect(Draw(L("typftx|lft10|top10|wid40|hei20|fnmArial|fsz3|fst0|wwp1" + text)));
  EXPECT_LT(single.height(), 40);
  EXPECT_GT(wrapped.height(), 55);
  EXPECT_LT(wrapped.width(), single.width());
  // Tabs, CR LF kept as text and characters the font lacks draw without failing.
  EXPECT_FALSE(InkRect(Draw(L(QString::fromUtf8("typftx|lft10|top10|wid40|hei20|fnmArial|fsz3|fst0|datA\tB\r\nC 漢 \U0001F600"))))
                   .isNull());
}

TEST_F(textpainter, GroupMembersFollowOneAnother) {
  StartCanvas(QSize(10, 10), kDpm254);
  const QStringList lines{kHeader,
                          L("typftx|lft10|top10|wid20|hei5|fnmArial|fsz3|fst0|grpg|datA"),
                          L("typshp|lft0|top0|wid1|hei1|bcl0|pcl0|grpg"),
                          L("typdtx|lft60|top30|wid20|hei5|fnmArial|fsz3|fst0|grpG|datBB"),
                          L("typftx|lft70|top40|wid20|hei5|fnmArial|fsz5|fst1|grpg|datCCC")};
  auto width = [&](int index, const QString &text) {
    return QFontMetrics(RecordFont(lines[index], QFont()), &image_).horizontalAdvance(text);
  };
  auto ascent = [&](int index) { return QFontMetrics(RecordFont(lines[index], QFont()), &image_).ascent(); };
  Engine().PrintVariableList = QStringList{"BB\tXyz"};  // a data text measures its value
  ObjectContext ctx;
  ctx.Lines = &lines;
  ctx.Offset = MmOffset{1, 2};
  ctx.X = -1, ctx.Y = -1;
  ctx.Index = 1, ctx.Line = lines[1];
  EXPECT_EQ(PlaceGroupedText(ctx), QPoint(-1, -1));  // the first member keeps its place
  ctx.Index = 3, ctx.Line = lines[3];
  EXPECT_EQ(PlaceGroupedText(ctx), QPoint(120 + width(1, "A"), 110));
  ctx.Index = 4, ctx.Line = lines[4];
  EXPECT_EQ(PlaceGroupedText(ctx), QPoint(120 + width(1, "A") + width(3, "Xyz"), 110 - (ascent(4) - ascent(1))));

  // A layout picture measures the texts as it draws them: as written.
  ctx.Mode = PrintAtMode::LayoutPicture;
  EXPECT_EQ(PlaceGroupedText(ctx).x(), 120 + width(1, "A") + width(3, "BB"));
  ctx.Mode = PrintAtMode::Preview;

  // Right-aligned: each member ends where the previous member's text begins.
  QStringList right = lines;
  right[1] = L("typftx|lft10|top10|wid20|hei5|fnmArial|fsz3|fst0|grpg|aliRIGHT|datA");
  ctx.Lines = &right;
  ctx.Offset = {};
  ctx.Index = 3, ctx.Line = right[3];
  EXPECT_EQ(PlaceGroupedText(ctx).x() + 200, 100 + 200 - width(1, "A"));
}

TEST_F(textpainter, FailureShowsErrorBoxAndGoesOn) {
  UiRecorder recorder;
  recorder.answerBox(IDOK);
  const QString bad = L("typftx|lft10|top10|wid30|hei10|fnmArial|fsz3|fstfet|datNej");
  const QImage image = Draw(bad);
  EXPECT_TRUE(InkRect(image).isNull());
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, "error: 89 - " + bad);
  EXPECT_EQ(recorder.boxes()[0].caption, "String");
  EXPECT_EQ(recorder.boxes()[0].flags & kMbIconMask, unsigned(MB_ICONINFORMATION));

  // A whole page of texts is painted once (no card copy is needed for it):
  // one box; the rest is drawn.
  recorder.clear();
  recorder.answerBox(IDOK);
  ASSERT_TRUE(OpenLayoutFile(FixturePath("layout/bad_fst.vxa"), Engine().LayoutLines));
  StartCanvas(QSize(856, 540), kDpm254);
  EXPECT_TRUE(PrintOut(Engine().LayoutLines, PrintAtMode::Preview, PageRotation(0), {}));
  EXPECT_EQ(recorder.boxes().size(), 1u);
  EXPECT_FALSE(InkRect(EndCanvas(), QRect(50, 290, 300, 70)).isNull());
}

TEST_F(textpainter, CharacterSpacingAndOpacity) {
  const QString base = "typftx|lft10|top10|wid40|hei10|fnmArial|fsz3|fst0";
  const QRect plain = InkRect(Draw(L(base + "|datHHHH")));
  const QRect spaced = InkRect(Draw(L(base + "|fxs50|datHHHH")));
  QFont font("Liberation Sans");
  font.setPixelSize(30);
  // Half the text height (33 px) is 16.5: 16 px after every character.
  ASSERT_EQ(QFontMetrics(font).height(), 33);
  const int extra = 16;
  EXPECT_NEAR(spaced.width() - plain.width(), 3 * extra, 2);
  EXPECT_EQ(InkRect(Draw(L(base + "|fxsx|datHHHH"))), plain);  // not a whole number: none

  const QImage translucent = Draw(L(base + "|opa50|datHHHH"));
  int darkest = 255;
  for (int y = plain.top(); y <= plain.bottom(); ++y)
    for (int x = plain.left(); x <= plain.right(); ++x) darkest = qMin(darkest, qRed(translucent.pixel(x, y)));
  EXPECT_NEAR(darkest, 128, 3);
}

TEST_F(textpainter, golden_card) {
  // The card as a printer job paints it, from the print variables.
  QFile vars(FixturePath("layout/card.vars"));
  ASSERT_TRUE(vars.open(QIODevice::ReadOnly));
  Engine().PrintVariableList = LayoutTextLines(vars.readAll());
  Engine().FixedTextList.emplace();
  ASSERT_TRUE(OpenLayoutFile(FixturePath("layout/card_texts.vxa"), Engine().LayoutLines));
  StartCanvas(QSize(856, 540), kDpm254);
  ASSERT_TRUE(PrintOut(Engine().LayoutLines, PrintAtMode::Printer, PageRotation(0), {}));
  const QImage &card = EndCanvas();
  SaveTestShot(card);
  ExpectMatchesGolden(card, "card_texts_mode2");
  // Objects marked not to be printed stay out; the card placeholder too.
  EXPECT_TRUE(InkRect(card, QRect(30, 470, 450, 60)).isNull());
  EXPECT_TRUE(InkRect(card, QRect(560, 140, 270, 140)).isNull());
}

}  // namespace
