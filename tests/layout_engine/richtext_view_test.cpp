// Rich text on widgets, devices and pictures, and the translucent shape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include "engine_test_support.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/painters/rich_text_painter.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/rtf/rtf_codec.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/transparent_rich_edit.h"
#include "tests/support/time_scale.h"

namespace {

// A fixture that fails to open marks the test as failed but does not stop it, because a fatal
// assertion needs a function returning void. The caller then works on an empty string.
QString Fixture(const QString &name) {
  QFile file(FixturePath(QStringLiteral("rtf/") + name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // Latin-1 turns each byte into the character with the same number, so bytes above 0x7F reach the
  // RTF reader unchanged.
  return QString::fromLatin1(file.readAll());
}

// The smallest rectangle holding every pixel that is darker than mid grey.
QRect DarkArea(const QImage &image) {
  // A null rectangle joined with another gives that other one, so the first dark pixel sets the
  // area. It stays empty when nothing dark is found, which callers test before using its size.
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // A fully transparent pixel has zero colour and would count as black, so the alpha test
      // leaves it out. Images filled with Qt::transparent depend on this.
      if (qAlpha(p) > 128 && qGray(p) < 128) area |= QRect(x, y, 1, 1);
    }
  return area;
}

// The resolution is stored in the image because a painter on it turns point sizes into pixels by
// it: 12 points become 16 px at 96 dpi and about 42 px at 254 dpi.
QImage WhitePage(int w, int h, int dpi) {
  QImage page(w, h, QImage::Format_ARGB32);
  page.fill(Qt::white);
  // Adding 0.5 before the cast rounds to the nearest whole number: 96 dpi is 3779.5 dots per metre
  // and is stored as 3780, 254 dpi is exactly 10000.
  page.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
  page.setDotsPerMeterY(page.dotsPerMeterX());
  return page;
}

// The default tolerance absorbs rounding when colours are blended. Pass 0 where a colour must
// arrive unblended.
void ExpectColour(QRgb actual, int r, int g, int b, int tolerance = 3) {
  EXPECT_NEAR(qRed(actual), r, tolerance);
  EXPECT_NEAR(qGreen(actual), g, tolerance);
  EXPECT_NEAR(qBlue(actual), b, tolerance);
}

// \fs24 counts half-points, so the text is 12 points high. The escaped braces are literal text in
// RTF and open no group, which keeps {Namn} readable as a placeholder.
const QString kNameRtf = QStringLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Liberation Sans;}}"
    "\\viewkind4\\uc1\\pard\\f0\\fs24 Namn: \\{Namn\\}\\par}");

// A panel of one colour for controls to lie on.
void PaintPanel(QWidget &panel, const QSize &size, const QColor &colour) {
  panel.resize(size);
  // A child widget does not fill its own background by default. With this flag Qt fills it with
  // the palette's Window colour, set below.
  panel.setAutoFillBackground(true);
  QPalette pal = panel.palette();
  pal.setColor(QPalette::Window, colour);
  panel.setPalette(pal);
}

// Every rich-text test starts from a fresh engine state.
using richtext = EngineTest;

}  // namespace

TEST_F(richtext, TransparentRichEditShowsBackgroundAndWhatIsBeneath) {
  QWidget panel;
  PaintPanel(panel, QSize(340, 150), QColor(0, 160, 0));
  TTransparentRichEdit edit(&panel);
  edit.setGeometry(10, 10, 320, 130);
  // The picture is 120 px wide and the edit 320, so one shot shows both cases: x = 12 lies on the
  // picture, x = 325 lies to the right of it but still inside the edit.
  QPixmap picture(120, 130);
  picture.fill(QColor(255, 255, 0));
  edit.setBackground(picture);
  EXPECT_EQ(edit.Background().size(), picture.size());
  LoadRichText(edit, Fixture(QStringLiteral("card_text.rtf")));
  SaveTestShot(&panel);

  const QImage shot = panel.grab().toImage();
  ExpectColour(shot.pixel(12, 137), 255, 255, 0);  // the background picture
  ExpectColour(shot.pixel(325, 137), 0, 160, 0);   // the panel beneath
  EXPECT_FALSE(DarkArea(shot.copy(10, 10, 320, 130)).isEmpty());

  // The edit's content goes out as RTF and back into a plain document. Characters and paragraph
  // breaks are compared here, not the formatting.
  QTextDocument back;
  ReadRtf(GetRichText(edit), back);
  EXPECT_EQ(back.toPlainText(), edit.toPlainText());
}

TEST_F(richtext, no_main_window) {
  // This must hold before painting, otherwise the same check afterwards would say nothing about
  // what the painting created.
  ASSERT_TRUE(QApplication::topLevelWidgets().isEmpty());
  SetPrintVariable(QStringLiteral("Namn"), QStringLiteral("Anna Andersson"));
  // At 254 dpi one millimetre is 10 px, so the record's 50 x 12 mm match the 500 x 120 px box
  // passed to the painter.
  QImage page = WhitePage(600, 200, 254);
  {
    QPainter painter(&page);
    PaintRichTextObject(kNameRtf, 50, 40, 500, 120, painter, QStringLiteral("typrtf\twid50,00\thei12,00\t"));
  }
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  const QRect dark = DarkArea(page);
  ASSERT_FALSE(dark.isEmpty());
  EXPECT_TRUE(QRect(50, 40, 500, 120).contains(dark)) << dark.x() << "," << dark.y();
  // 12 points at 254 dpi: capitals about 30 px high.
  EXPECT_GT(dark.height(), 25);
  // The upper limit also rules out wrapping: a second line would start about 48 px further down
  // and bring the height to nearly 80.
  EXPECT_LT(dark.height(), 60);
  SaveTestShot(page);
}

// The rich-text object of a layout file filled from a variables file, as a
// print job draws it onto a PDF page.
TEST_F(richtext, PdfHoldsTheFilledTextAtZoom100) {
  const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(FixturePath(QStringLiteral("layout/rtf_object.vxa")), lines));
  // Fatal, because lines.at(1) below needs the second line to exist.
  ASSERT_EQ(lines.size(), 2);
  QFile vars(FixturePath(QStringLiteral("layout/card.vars")));
  ASSERT_TRUE(vars.open(QIODevice::ReadOnly));
  Engine().PrintVariableList = LayoutTextLines(vars.readAll());

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("rtf.pdf"));
  {
    // At 300 dpi the box 59, 59, 709, 236 is 5 mm from the left and top and 60 x 20 mm in size.
    // The painter is declared after the writer and so ends first, and the file is complete before
    // pdftotext opens it.
    QPdfWriter writer(pdf);
    writer.setResolution(300);
    QPainter painter(&writer);
    PaintRichTextObject(GetLayValue(QStringLiteral("dat"), lines.at(1)), 59, 59, 709, 236, painter, lines.at(1));
  }
  QProcess process;
  process.start(pdftotext, {pdf, QStringLiteral("-")});
  ASSERT_TRUE(process.waitForFinished(ScaledMs(30000)));
  const QString text = QString::fromUtf8(process.readAllStandardOutput());
  // Runs of spaces and line breaks collapse to one space, so the way pdftotext lays out the words
  // does not matter.
  EXPECT_TRUE(text.simplified().contains(QLatin1String("Kortinnehavare: Anna Andersson"))) << text.toStdString();
}

TEST_F(richtext, zoom200_golden) {
  SetPrintVariable(QStringLiteral("Namn"), QStringLiteral("Anna Andersson"));
  const QString line = QStringLiteral("typrtf\tlft0,00\ttop0,00\twid50,00\thei10,00\t");
  // At 96 dpi a 50 x 10 mm object is 189 x 38 px at zoom 100.
  QImage natural = WhitePage(189, 38, 96);
  {
    QPainter painter(&natural);
    PaintRichTextObject(kNameRtf, 0, 0, 189, 38, painter, line);
  }
  // The zoom changes after the first drawing. Record and resolution stay the same for both, so
  // larger text has to come from the zoom and the doubled box.
  Engine().LayoutZoom = 200;
  QImage zoomed = WhitePage(378, 76, 96);
  {
    QPainter painter(&zoomed);
    PaintRichTextObject(kNameRtf, 0, 0, 378, 76, painter, line);
  }
  const QRect small = DarkArea(natural);
  const QRect large = DarkArea(zoomed);
  ASSERT_FALSE(small.isEmpty());
  ASSERT_FALSE(large.isEmpty());
  // Glyph sizes round to whole pixels, so exact doubling is not required. With a small width of
  // 150 the target is 300, and a measured 310 passes because 8 % of it is 24.8. The height is a
  // few pixels and gets a wider margin.
  EXPECT_NEAR(large.width(), 2.0 * small.width(), 0.08 * large.width());
  EXPECT_NEAR(large.height(), 2.0 * small.height(), 0.15 * large.height());
  // Away from the text the page stays as it was: the key colour is left out.
  for (int y = large.bottom() + 4; y < zoomed.height(); ++y)
    for (int x = 0; x < zoomed.width(); ++x) ASSERT_EQ(zoomed.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;

  // The natural picture takes rows 0 to 37, four grey rows separate the two, and the zoomed one
  // starts at row 42.
  QImage both(378, 38 + 76 + 4, QImage::Format_ARGB32);
  both.fill(Qt::lightGray);
  QPainter painter(&both);
  painter.drawImage(0, 0, natural);
  painter.drawImage(0, 42, zoomed);
  painter.end();
  SaveTestShot(both);
}

TEST_F(richtext, RenderRichTextForView) {
  QWidget panel;
  PaintPanel(panel, QSize(220, 80), QColor(0, 160, 0));
  ImageControl image(&panel);
  image.setGeometry(10, 10, 200, 60);
  // The record is a row of TAB-separated fields with the RTF in the dat field. kNameRtf must
  // therefore hold no TAB character.
  image.picture().Hint = QStringLiteral("typrtf\tlft1,00\tdat") + kNameRtf + QStringLiteral("\t");
  RenderRichTextForView(image);
  SaveTestShot(&panel);

  const QImage picture = image.picture().image();
  ASSERT_EQ(picture.size(), QSize(200, 60));
  // The unpainted part of the picture is exactly this grey. It is lighter than DarkArea's limit,
  // so the measured area holds text alone.
  ExpectColour(picture.pixel(0, 0), 0xC0, 0xC0, 0xC0, 0);
  ExpectColour(picture.pixel(199, 59), 0xC0, 0xC0, 0xC0, 0);
  const QImage shot = panel.grab().toImage();
  // The point is (100, 58) inside the picture, where no text lies. Exact green means that the grey
  // is not drawn on screen.
  ExpectColour(shot.pixel(110, 68), 0, 160, 0, 0);  // the panel shows through
  const QRect dark = DarkArea(picture);
  ASSERT_FALSE(dark.isEmpty());

  // The text is the one rendered straight into the box, moved by (3, 3).
  QTextDocument document;
  ReadRtf(kNameRtf, document);
  QImage direct(200, 60, QImage::Format_ARGB32);
  direct.fill(Qt::transparent);
  QPainter painter(&direct);
  RenderRichText(document, direct.rect(), painter, 96);
  painter.end();
  EXPECT_EQ(DarkArea(direct).translated(3, 3), dark);
}

TEST(exshape, opacity50) {
  QWidget panel;
  panel.resize(120, 80);
  // Siblings created later lie on top, so the red panel has to come before the shape.
  QWidget red(&panel);
  PaintPanel(red, QSize(120, 80), Qt::red);
  TExShape shape(&panel);
  EXPECT_EQ(shape.Opacity(), 100);
  shape.setGeometry(20, 10, 80, 60);
  shape.setBrush(QColor(0, 0, 255));
  shape.setPen(QPen(QColor(0, 0, 255), 0));
  shape.setOpacity(50);
  SaveTestShot(&panel);
  const QImage shot = panel.grab().toImage();
  // Half of blue over red is 127.5 in both channels, which may round either way.
  ExpectColour(shot.pixel(60, 40), 128, 0, 127);
  ExpectColour(shot.pixel(5, 5), 255, 0, 0, 0);

  // The same shape drawn at its place on another canvas.
  QImage canvas(120, 80, QImage::Format_RGB32);
  canvas.fill(Qt::red);
  QPainter painter(&canvas);
  shape.paintAt(painter);
  painter.end();
  // The box covers x 20 to 99 and y 10 to 69. The points are its middle, its first and last corner
  // pixels, and the pixels diagonally just outside them.
  for (const QPoint p : {QPoint(60, 40), QPoint(20, 10), QPoint(99, 69), QPoint(19, 9), QPoint(100, 70)})
    EXPECT_EQ(canvas.pixel(p), shot.pixel(p)) << p.x() << "," << p.y();
}

TEST(exshape, Figures) {
  const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0), yellow = qRgb(255, 255, 0);
  const struct {
    TShapeType shape;
    // The outline lies inside the 40 x 30 box: a rectangle with pen 3 is black up to (2, 2) and
    // again at (37, 27), and (3, 3) is already fill. Width 0 draws no outline, so the fill reaches
    // the corners.
    int penWidth;
    QList<QPair<QPoint, QRgb>> pixels;
  } cases[] = {
      {stRectangle, 1, {{{0, 0}, black}, {{39, 29}, black}, {{1, 1}, yellow}, {{20, 15}, yellow}}},
      {stRectangle, 3, {{{2, 2}, black}, {{37, 27}, black}, {{3, 3}, yellow}}},
      {stRectangle, 0, {{{0, 0}, yellow}, {{39, 29}, yellow}, {{20, 15}, yellow}}},
      {stEllipse, 1, {{{0, 0}, white}, {{39, 0}, white}, {{20, 15}, yellow}, {{20, 0}, black}}},
      {stSquare, 1, {{{20, 15}, black}, {{20, 5}, white}, {{0, 0}, white}}},
      {stCircle, 1, {{{20, 15}, black}, {{5, 15}, white}}},
      {stRoundSquare, 1, {{{0, 0}, black}, {{20, 15}, black}, {{39, 0}, white}}},
      {stRoundRect, 1, {{{20, 15}, black}, {{0, 0}, white}, {{39, 29}, white}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "shape " << c.shape << " pen " << c.penWidth);
    QWidget panel;
    // The panel is white so that pixels the figure leaves uncovered can be told from its black
    // outline and yellow fill.
    PaintPanel(panel, QSize(40, 30), Qt::white);
    TExShape shape(&panel);
    shape.setGeometry(0, 0, 40, 30);
    shape.setShape(c.shape);
    shape.setBrush(QColor(yellow));
    shape.setPen(QPen(Qt::black, c.penWidth));
    const QImage shot = panel.grab().toImage();
    // The mask removes the alpha byte, so the comparison is on colour alone.
    for (const auto &[point, colour] : c.pixels)
      EXPECT_EQ(shot.pixel(point) & 0xFFFFFF, colour & 0xFFFFFF) << point.x() << "," << point.y();
  }
}
