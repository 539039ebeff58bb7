/*
 * Checks layouts painted as pictures by three routes: a framed thumbnail, a document drawn on a
 * caller's painter, and the command-line tool's render command. The tests write small layouts or
 * use fixtures, paint them on a white image and look at pixels, fitted zoom and margins. Both
 * painting routines work through the shared engine, so the tests also check what they leave
 * behind: nothing busy or keyed after a picture, and a running job's state unchanged. Run saves
 * and restores the message hook around the tool and resets the engine after it.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "layout_engine/jobs/layout_pictures.h"
#include "tests/layout_engine/paint_test_support.h"
#include "tests/support/ui_recorder.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

class layoutpicture : public PaintTest {
 protected:
  // Lines are joined with CRLF without one at the end, and stored as Latin-1, one byte per letter.
  // An empty list gives an empty file.
  QString Write(const QString &name, const QStringList &lines) {
    return WriteBytes(dir_.filePath(name), lines.join("\r\n").toLatin1());
  }
  // Both routines' state after a picture: nothing left busy or keyed.
  void ExpectCleared() {
    EXPECT_FALSE(Engine().PrintBusy);
    EXPECT_TRUE(Engine().CurrentLayoutName.isEmpty());
    EXPECT_TRUE(Engine().LoadedLayoutKey.Front.isEmpty());
  }
  // layoutctl with its own message hook; the engine is reset after it.
  int Run(const QStringList &arguments) {
    out_.clear();
    err_.clear();
    // The tool's hook refers to the local err stream, so the test's own hook must be back before
    // this function returns.
    const UiHook saved = SetUiHook(UiHook());
    QTextStream out(&out_), err(&err_);
    InstallLayoutctlMessageHook(err);
    const int code = RunLayoutctl(arguments, out, err);
    out.flush();
    err.flush();
    SetUiHook(saved);
    Engine().resetForTests();
    // Set again after the reset, so that later calls in the same test also run with the pump off.
    Engine().PumpEnabled = false;
    return code;
  }
  QString out_, err_;
  QTemporaryDir dir_;
};

TEST_F(layoutpicture, ThumbnailIsFittedCentredAndFramed) {
  ScopedProgramFolder folder;
  QDir().mkpath(folder.path() + "/Log.Print");
  Engine().CurrentPrintMode = PrintAtMode::Printer;  // the job before
  // Leftovers from an earlier job: the name and the key must be cleared by the thumbnail, while
  // the print mode set above must survive it.
  Engine().CurrentLayoutName = "kort";
  Engine().LoadedLayoutKey.Front = "kort.vxa 2024";
  QImage thumb = WhiteImage(QSize(200, 200), 4000);
  RenderLayoutToBitmap(FixturePath("layout/card_texts.vxa"), thumb);
  SaveTestShot(thumb);

  // 85.60 x 54.00 mm: 342 x 216 quarter mm, landscape, fitted to the width.
  EXPECT_EQ(Engine().LayoutZoom, 58);
  // At 4000 dots per metre the image is 50 mm wide. The card then stands 50 x 216 / 342 = 31.58 mm
  // high, and half of the remaining 18.42 mm is the top margin. The zoom is 200 / 342 = 58 %, and
  // 9.21 mm at 4 px per mm is the row 37 used below.
  EXPECT_NEAR(LastLayoutPictureFit().TopMm, 9.2105, 0.0001);
  EXPECT_EQ(LastLayoutPictureFit().LeftMm, 0);
  // The frame: from (0, 37) to the drawn card's size, 199 x 125 px, less one.
  const QRgb black = qRgb(0, 0, 0);
  for (const QPoint &p : {QPoint(0, 37), QPoint(0, 160), QPoint(197, 37), QPoint(197, 160), QPoint(100, 160)})
    EXPECT_EQ(thumb.pixel(p), black) << p.x() << "," << p.y();
  // Nothing may be drawn above or below the frame.
  EXPECT_TRUE(InkRect(thumb, QRect(0, 0, 200, 37)).isNull());
  EXPECT_TRUE(InkRect(thumb, QRect(0, 162, 200, 38)).isNull());

  EXPECT_EQ(Engine().CurrentPrintMode, PrintAtMode::Printer);
  EXPECT_TRUE(QDir(folder.path() + "/Log.Print").isEmpty());  // a thumbnail is no print
  EXPECT_EQ(Engine().LayoutLines.size(), 16);
  ExpectCleared();

  // A portrait layout is fitted to the height and centred across.
  QImage portrait = WhiteImage(QSize(200, 200), 4000);
  RenderLayoutToBitmap(Write("portrait.vxa", {L("typcsz|wid54|hei85,6")}), portrait);
  EXPECT_EQ(Engine().LayoutZoom, 58);
  // The same card with its sides swapped, so zoom and margin are the same and the margin moves
  // from top to left.
  EXPECT_NEAR(LastLayoutPictureFit().LeftMm, 9.2105, 0.0001);
  EXPECT_EQ(LastLayoutPictureFit().TopMm, 0);
  EXPECT_EQ(portrait.pixel(37, 0), black);
}

TEST_F(layoutpicture, DocumentTemplateAsItWouldPrint) {
  const QString layout = Write("mall.vxa", {L("typcsz|wid210|hei297|tblDATA"),
                                             L("typshp|lft0|top0|wid100|hei100|bcl0|pcl-1"),
                                             L("typshp|lft100|top150|wid100|hei100|bcl0|pcl-1|prn0")});
  // The bytes D6 and F6 are Ö and ö in Latin-1; the variable list checked below must hold the
  // decoded letters.
  WriteBytes(dir_.filePath("data.dat"), "Namn\t\xD6str\xF6m\r\n");
  QImage page = WhiteImage(QSize(420, 594), 3780);
  {
    // The painter lives in its own block so that it has finished before the page is read.
    QPainter canvas(&page);
    PrintLayoutFile(layout, canvas, -1);
  }
  SaveTestShot(page);
  // 794 x 1123 px at 96 dpi, portrait: fitted to the height, round(594 / 1123 x 100).
  EXPECT_EQ(Engine().LayoutZoom, 53);
  // The fitted width is 419.98 of 420 px, so the margin is under 0.003 mm and the shape starts in
  // column 0.
  EXPECT_NEAR(LastLayoutPictureFit().LeftMm, (420 - 794.0 * 594 / 1123) / 8, 1e-9);
  // Drawn as on a printer: (53 - 0.25) mm x 3.78 px; the prn0 shape is left out.
  EXPECT_EQ(InkRect(page), QRect(0, 0, 199, 199));
  // Unlike the thumbnail, this routine leaves its own print mode set.
  EXPECT_EQ(Engine().CurrentPrintMode, PrintAtMode::LayoutPictureAsPrinted);
  EXPECT_EQ(Engine().PrintVariableList, QStringList{QString::fromUtf8("Namn\tÖström")});
  EXPECT_EQ(Engine().LayoutLines.size(), 3);
  ExpectCleared();
}

TEST_F(layoutpicture, BadLayoutsShowTheirMessageAndDrawNothing) {
  const QString textFirst = L("typftx|lft1|top1|wid5|hei5|fst0|datA");
  const QString flat = L("typcsz|wid85,6|hei0");
  const QString badShape = L("typshp|lft1|top1|wid5|hei5|bclröd|pcl0");
  struct Case {
    QString file;
    QString message;
  };
  // The cases follow the stages of loading: no file, no lines, a first line that is not the size,
  // a size with no height, and a bad colour in an object after a good size.
  const Case cases[] = {
      {dir_.filePath("saknas.vxa"), "Failed to open " + dir_.filePath("saknas.vxa")},
      {Write("tom.vxa", {}), QString::fromUtf8("fel på lay")},
      {Write("text.vxa", {textFirst, L("typcsz|wid5|hei5")}), QString::fromUtf8("fel på csz ") + textFirst},
      {Write("platt.vxa", {flat}), QString::fromUtf8("fel på csz ") + flat},
      {Write("form.vxa", {L("typcsz|wid5|hei5"), badShape}), "'r\u00f6d' is not a valid integer value"},
  };
  for (const Case &c : cases) {
    // Both routines must fail in the same way, so each case runs through the thumbnail and the
    // document.
    for (bool thumbnail : {true, false}) {
      UiRecorder recorder;
      recorder.answerBox(IDOK);
      // Filled in beforehand, so that ExpectCleared proves the failing path empties it too.
      Engine().LoadedLayoutKey.Front = "x";
      QImage image = WhiteImage(QSize(200, 200), 4000);
      if (thumbnail) {
        RenderLayoutToBitmap(c.file, image);
      } else {
        QPainter canvas(&image);
        PrintLayoutFile(c.file, canvas, 1);
      }
      ASSERT_EQ(recorder.boxes().size(), 1u) << c.file.toStdString();
      // Only the beginning is compared, which leaves room for more text after the message.
      EXPECT_TRUE(recorder.boxes()[0].text.startsWith(c.message)) << recorder.boxes()[0].text.toStdString();
      // In form.vxa the size line is good, so this also shows that no frame is left when a later
      // object fails.
      EXPECT_TRUE(InkRect(image).isNull()) << c.file.toStdString();
      ExpectCleared();
    }
  }
}

TEST_F(layoutpicture, RunningJobIsLeftAlone) {
  UiRecorder recorder;  // no box may come
  // A busy engine must turn both routines away at once, without a message. The lines and the key
  // stand for the running job's data, which loading another layout would overwrite.
  Engine().PrintBusy = true;
  Engine().LayoutLines = {"job"};
  Engine().LoadedLayoutKey.Front = "job.vxa";
  QImage image = WhiteImage(QSize(200, 200), 4000);
  RenderLayoutToBitmap(FixturePath("layout/card_texts.vxa"), image);
  {
    QPainter canvas(&image);
    PrintLayoutFile(FixturePath("layout/card_texts.vxa"), canvas, -1);
  }
  EXPECT_TRUE(Engine().PrintBusy);
  EXPECT_EQ(Engine().LayoutLines, QStringList{"job"});
  EXPECT_EQ(Engine().LoadedLayoutKey.Front, "job.vxa");
  EXPECT_TRUE(InkRect(image).isNull());
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(layoutpicture, mode4_golden) {
  // Texts as written, objects marked not to be printed and the card placeholder.
  const QString png = dir_.filePath("c4.png");
  ASSERT_EQ(Run({"render", "--dpi", "254", "--mode", "4", FixturePath("layout/card_texts.vxa"), png}), 0)
      << err_.toStdString();
  const QImage card(png);
  // 254 dpi is 10 px per mm, so 85.6 x 54 mm gives this size exactly.
  ASSERT_EQ(card.size(), QSize(856, 540));
  SaveTestShot(card);
  ExpectMatchesGolden(card, "card_texts_mode4");
  EXPECT_FALSE(InkRect(card, QRect(30, 470, 450, 60)).isNull());
  // The placeholder's hatching is silver.
  bool silver = false;
  // The hatching leaves gaps, so a stretch of thirty columns is searched instead of one fixed
  // pixel.
  for (int x = 570; x < 600 && !silver; ++x) silver = card.pixel(x, 150) == qRgb(0xC0, 0xC0, 0xC0);
  EXPECT_TRUE(silver);
}

TEST_F(layoutpicture, RenderOptions) {
  // Fixes the number format for the test: the printed 9,21 and the offset 1,5 given below both use
  // a decimal comma.
  ScopedLocaleFormats swedish(LocaleFormats());
  const QString card = FixturePath("layout/card_texts.vxa");
  ASSERT_EQ(Run({"render", "--thumb", "200x200", card, dir_.filePath("t.png")}), 0) << err_.toStdString();
  EXPECT_EQ(out_, "zoom 58, top 9,21 mm, left 0,00 mm\n");
  EXPECT_EQ(QImage(dir_.filePath("t.png")).size(), QSize(200, 200));

  // 300 dpi, turned by 90 degrees, moved by the offsets.
  ASSERT_EQ(Run({"render", "--dpi", "300", "--angle", "90", "--offset-top", "2", "--offset-left", "1,5", card,
                 dir_.filePath("r.png")}),
            0);
  // The offsets are added before the turn, so the longer side, 87.1 mm, ends up as the height.
  EXPECT_EQ(QImage(dir_.filePath("r.png")).size(), QSize(661, 1029));  // (54 + 2) x (85.6 + 1.5) mm at 11.811

  ASSERT_EQ(Run({"render", "--document", "420x594", card, dir_.filePath("d.png")}), 0);
  EXPECT_FALSE(InkRect(QImage(dir_.filePath("d.png")).convertToFormat(QImage::Format_RGB32)).isNull());

  // Code 2 covers a mode that render does not take, a missing output name and a layout that cannot
  // be opened. Code 1 is for a file that opens but cannot be painted.
  EXPECT_EQ(Run({"render", "--mode", "3", card, dir_.filePath("x.png")}), 2);
  EXPECT_EQ(Run({"render", card}), 2);
  EXPECT_EQ(Run({"render", dir_.filePath("saknas.vxa"), dir_.filePath("x.png")}), 2);
  EXPECT_EQ(Run({"render", Write("tom.vxa", {}), dir_.filePath("x.png")}), 1);  // no lines to paint
  EXPECT_EQ(Run({"render", Write("form.vxa", {L("typcsz|wid5|hei5"), L("typshp|bclx|pcl0")}),
                 dir_.filePath("x.png")}),
            1);
}

}  // namespace
