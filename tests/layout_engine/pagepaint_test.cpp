/*
 * Runs PrintOut over short lists of layout lines and checks what reaches the canvas, the
 * off-screen card copy, the progress bar and the log; the last test covers the raster checks. Most
 * tests put a lambda in the global image painter hook, which either records the engine's state
 * during the call or changes it while the page is being painted. Results are then read from the
 * ink left on the canvas, so each expected rectangle is the object's millimetres times the canvas
 * resolution.
 */
#include <QDir>
#include <QProgressBar>

#include "common/text/date_time_value.h"
#include "common/ui/status_windows.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "tests/layout_engine/paint_test_support.h"

namespace {

class pagepaint : public PaintTest {
 protected:
  // The hooks are shared by the whole process, and the lambdas capture locals of the test body by
  // reference. Putting the saved hooks back keeps a later test from calling into variables that
  // are gone.
  void TearDown() override {
    ObjectPainters() = saved_;
    PaintTest::TearDown();
  }
  // Copied while the fixture is constructed, so before a test body can replace a hook.
  const ObjectPainterHooks saved_ = ObjectPainters();
};

// What the image painter's hook saw on each call.
struct Seen {
  bool onCopy;
  QSize copySize;
  QSize deviceSize;
};

TEST_F(pagepaint, EveryObjectIsPaintedOnThePageAndOnTheCopy) {
  QList<Seen> seen;
  ObjectPainters().Image = [&](ObjectContext &ctx) {
    const LayoutEngine &engine = Engine();
    // The device size shows which surface the canvas paints on: the page has the size given to
    // StartCanvas, the copy that of CardCopyBitmap.
    seen.append({engine.DrawingCardCopy, engine.CardCopyBitmap.size(),
                 QSize(ctx.Canvas->device()->width(), ctx.Canvas->device()->height())});
    return false;  // a failing painter does not stop the page
  };
  // A translucent picture blends over what lies beneath it: the copy is made.
  const QStringList lines{L("typcsz|wid85,60|hei54,00"), L("typfim|lft1|top1|wid5|hei5|trp1"),
                          L("typshp|lft10|top10|wid10|hei10|bcl0|pcl-1")};
  StartCanvas(QSize(1011, 638), kDpm300);
  EXPECT_TRUE(PrintOut(lines, PrintAtMode::Preview, PageRotation(0), {}));
  // The copy: round(95.60 x 11.811) x round(64.00 x 11.811).
  ASSERT_EQ(seen.size(), 2);
  // The page is painted first, then the copy. The copy is 10 mm larger than the card each way:
  // 85.60 + 10 = 95.60 mm gives 1129 pixels.
  EXPECT_FALSE(seen[0].onCopy);
  EXPECT_EQ(seen[0].deviceSize, QSize(1011, 638));
  EXPECT_TRUE(seen[1].onCopy);
  EXPECT_EQ(seen[1].copySize, QSize(1129, 756));
  EXPECT_EQ(seen[1].deviceSize, QSize(1129, 756));
  EXPECT_FALSE(InkRect(EndCanvas()).isNull());  // the shape after the failing image
  // The copy lives only during PrintOut; neither the bitmap nor the flag may remain for the next
  // job.
  EXPECT_TRUE(Engine().CardCopyBitmap.isNull());
  EXPECT_FALSE(Engine().DrawingCardCopy);

  // Offsets grow the copy: (85.60 + 5 + 10) x 10, (54 + 2 + 10) x 10 at 254 dpi.
  seen.clear();
  StartCanvas(QSize(10, 10), kDpm254);
  // The offset holds top before left, so 5 widens the copy and 2 makes it taller. The 10 x 10
  // canvas has no influence on the copy's size.
  PrintOut(lines, PrintAtMode::Preview, PageRotation(0), MmOffset{2, 5});
  ASSERT_EQ(seen.size(), 2);
  EXPECT_EQ(seen[1].copySize, QSize(1006, 660));

  // A plain picture draws the same without one: painted once, on the page.
  seen.clear();
  StartCanvas(QSize(1011, 638), kDpm300);
  EXPECT_TRUE(PrintOut({lines[0], L("typfim|lft1|top1|wid5|hei5|trp0"), lines[2]}, PrintAtMode::Preview,
                       PageRotation(0), {}));
  ASSERT_EQ(seen.size(), 1);
  EXPECT_FALSE(seen[0].onCopy);
  EXPECT_TRUE(seen[0].copySize.isEmpty());
}

TEST_F(pagepaint, EmptyAndHeaderOnlyLists) {
  StartCanvas(QSize(100, 100), kDpm254);
  // An empty list is refused before any message is pumped, while a header alone counts as a
  // painted, blank page.
  EXPECT_FALSE(PrintOut({}, PrintAtMode::Preview, PageRotation(0), {}));
  EXPECT_EQ(Engine().PumpCount, 0);
  EXPECT_TRUE(PrintOut({L("typcsz|wid5|hei5")}, PrintAtMode::Preview, PageRotation(0), {}));
  EXPECT_TRUE(InkRect(EndCanvas()).isNull());
}

TEST_F(pagepaint, PaintsFromTheLinesAsTheyWereAtTheStart) {
  // A message pumped meanwhile may load another layout: the job keeps its own.
  Engine().LayoutLines = {L("typcsz|wid40|hei20"), L("typfim|lft0|top0|wid1|hei1"),
                          L("typshp|lft10|top10|wid10|hei5|bcl0|pcl-1")};
  ObjectPainters().Image = [](ObjectContext &) {
    // This replaces the very list that was handed to PrintOut. If painting followed it, the shape
    // on the third line would be lost and the canvas would stay blank.
    Engine().LayoutLines = {L("typcsz|wid1|hei1")};
    return true;
  };
  StartCanvas(QSize(400, 200), kDpm254);
  EXPECT_TRUE(PrintOut(Engine().LayoutLines, PrintAtMode::Preview, PageRotation(0), {}));
  EXPECT_EQ(InkRect(EndCanvas()), QRect(100, 100, 100, 50));
}

TEST_F(pagepaint, ProgressStepsOncePerLine) {
  ShowProgressDlg("Skriver ut", 10);
  StartCanvas(QSize(100, 100), kDpm254);
  PrintOut({L("typcsz|wid5|hei5"), L("typxyz"), L("typxyz")}, PrintAtMode::Preview, PageRotation(0), {});
  // The header and the two lines of unknown type each count as a step.
  EXPECT_EQ(ProgressDlg()->ProgressBar1->value(), 3);
  SaveTestShot(ProgressDlg());
  CloseProgressDlg();
}

TEST_F(pagepaint, CopyThatCannotBeMadeIsLoggedAndThePageStillPainted) {
  ScopedProgramFolder folder;
  WriteBytes(folder.path() + "/log.txt", "");
  bool copyPainted = false;
  ObjectPainters().Image = [&](ObjectContext &) {
    // Stays true once set, so a single call on a copy is enough to fail the test.
    copyPainted = copyPainted || Engine().DrawingCardCopy;
    return true;
  };
  StartCanvas(QSize(200, 200), kDpm254);
  // The half opaque picture calls for a copy, but at 10 pixels per mm this card would need one
  // about a million pixels wide.
  EXPECT_TRUE(PrintOut({L("typcsz|wid99999|hei5"), L("typfim|lft0|top0|wid1|hei1|opa50"),
                        L("typshp|lft1|top1|wid5|hei5|bcl0|pcl-1")},
                       PrintAtMode::Preview, PageRotation(0), {}));
  EXPECT_FALSE(copyPainted);
  EXPECT_EQ(InkRect(EndCanvas()), QRect(10, 10, 50, 50));
  QFile log(folder.path() + "/log.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("no card copy"));
}

TEST_F(pagepaint, RasterTest) {
  struct Case {
    QImage::Format format;
    int dpm;
    QString printer;
    bool raster;
  };
  // Resolutions are in dots per metre: 23622 x 0.0254 is 600 dpi. The printer names show that PDF
  // at the start of a name is not enough.
  const Case cases[] = {
      {QImage::Format_Mono, kDpm254, "", true},           // 1 bit per pixel
      {QImage::Format_RGB32, 23622, "", true},             // 600 x 600 dpi
      {QImage::Format_RGB32, 3780, "", false},             // 96 dpi but no physical page
      {QImage::Format_RGB32, kDpm254, "", false},
      {QImage::Format_RGB32, kDpm254, "Kontor Acrobat PDF Writer", true},
      {QImage::Format_RGB32, kDpm254, "Skrivare.PDF", true},  // ends in pdf, any case
      {QImage::Format_RGB32, kDpm254, "PDF-skrivaren", false},
      {QImage::Format_RGB32, kDpm254, "Rimage Everest II kortskrivare", true},
      {QImage::Format_RGB888, kDpm254, "", false},         // 24 bits but no colour count
  };
  for (const Case &c : cases) {
    QImage device(8, 8, c.format);
    device.setDotsPerMeterX(c.dpm);
    device.setDotsPerMeterY(c.dpm);
    // The device carries no printer name; the check takes it from the engine, so it must be set
    // before each call.
    Engine().SelectedPrinterName = c.printer;
    EXPECT_EQ(CheckRasterDC(device), c.raster) << c.printer.toStdString() << " dpm " << c.dpm;
  }
  Engine().SelectedPrinterName.clear();
  EXPECT_FALSE(CheckRaster());  // no canvas at all
  QImage mono(8, 8, QImage::Format_Mono);
  QPainter painter(&mono);
  EXPECT_TRUE(CheckRaster(&painter));
}

}  // namespace
