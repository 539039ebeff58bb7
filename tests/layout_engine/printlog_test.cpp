/*
 * Checks the picture copies that SavePrintLogCopy leaves in a print log folder, called directly at
 * first and through PrintOut in the last test. Each test works in its own ScopedProgramFolder and
 * reads the results back from disk. The log folder has to exist and CurrentPrintMode has to be
 * Printer before a save, or no file appears.
 */
#include <QDir>

#include "common/text/date_time_value.h"
#include "common/text/program_folder.h"
#include "layout_engine/painters/print_log.h"
#include "tests/layout_engine/paint_test_support.h"

namespace {

class printlog : public PaintTest {
 protected:
  QStringList Files(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }
  // 6 x 4 mm at 10 pixels a millimetre, with one black pixel that can be looked for after saving.
  QImage Copy() {
    QImage image = WhiteImage(QSize(60, 40), kDpm254);
    image.setPixel(5, 5, qRgb(0, 0, 0));
    return image;
  }
  const QString kLabel = "PrintOut.bmCanvas.preprint";
};

TEST_F(printlog, FolderChoiceAndMode) {
  ScopedProgramFolder folder;
  const QString own = folder.path() + "/" + GetProgramName() + ".Log.Print";
  Engine().CurrentPrintMode = PrintAtMode::Printer;

  SavePrintLogCopy(Copy(), kLabel);  // no folder: nothing, and no folder made
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

  QDir().mkpath(folder.path() + "/log.PRINT");  // found without regard to case
  SavePrintLogCopy(Copy(), kLabel);
  EXPECT_EQ(Files(folder.path() + "/log.PRINT").size(), 1);

  QDir().mkpath(own);  // the folder named after the program wins
  SavePrintLogCopy(Copy(), kLabel);
  EXPECT_EQ(Files(own).size(), 1);
  // Still 1: the second save went to the program's own folder alone, not to both.
  EXPECT_EQ(Files(folder.path() + "/log.PRINT").size(), 1);
  EXPECT_EQ(PrintLogFolder(), own + "/");

  for (PrintAtMode mode : {PrintAtMode::Preview, PrintAtMode::LayoutPicture, PrintAtMode::LayoutPictureAsPrinted,
                           PrintAtMode::PdfPage}) {
    Engine().CurrentPrintMode = mode;
    SavePrintLogCopy(Copy(), kLabel);
  }
  // Unchanged from the Printer save above, so none of the four other modes added a file.
  EXPECT_EQ(Files(own).size(), 1);
}

TEST_F(printlog, NamesByTimeStampAndNeverReplaced) {
  ScopedProgramFolder folder;
  QDir().mkpath(folder.path() + "/Log.Print");
  Engine().CurrentPrintMode = PrintAtMode::Printer;
  double moment = 0;
  ASSERT_TRUE(TryEncodeDateTimeParts(2024, 5, 17, 10, 30, 5, 123, moment));
  // Gives the three saves one and the same stamp, so their names collide down to the millisecond.
  ScopedClock clock(moment);
  SavePrintLogCopy(Copy(), kLabel);
  SavePrintLogCopy(Copy(), kLabel);
  SavePrintLogCopy(Copy(), kLabel);
  const QString stem = "20240517.103005,123 - PrintOut.bmCanvas.preprint";
  // In name order a space comes before a full stop, so the numbered copies precede the first one.
  EXPECT_EQ(Files(folder.path() + "/Log.Print"),
            QStringList({stem + " (2).jpg", stem + " (3).jpg", stem + ".jpg"}));
  const QImage saved(folder.path() + "/Log.Print/" + stem + ".jpg", "JPEG");
  ASSERT_EQ(saved.size(), QSize(60, 40));
  // JPEG is lossy, so the black pixel is only required to be dark.
  EXPECT_LT(qRed(saved.pixel(5, 5)), 128);
}

TEST_F(printlog, WriteFailureIsLoggedNotThrown) {
  ScopedProgramFolder folder;
  QDir().mkpath(folder.path() + "/Log.Print");
  WriteBytes(folder.path() + "/log.txt", "");
  Engine().CurrentPrintMode = PrintAtMode::Printer;
  // A null image cannot be encoded, so the save fails although the folder is there.
  EXPECT_NO_THROW(SavePrintLogCopy(QImage(), kLabel));
  EXPECT_TRUE(Files(folder.path() + "/Log.Print").isEmpty());
  QFile log(folder.path() + "/log.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("SavePrintLogCopy"));
}

TEST_F(printlog, PrinterPageKeepsOneCopyOfWhatWasPainted) {
  ScopedProgramFolder folder;
  QDir().mkpath(folder.path() + "/Log.Print");
  Engine().CurrentPrintMode = PrintAtMode::Printer;
  const QStringList lines{L("typcsz|wid40|hei20"), L("typshp|lft10|top5|wid10|hei5|bcl0|pcl-1")};
  StartCanvas(QSize(400, 200), kDpm254);
  ASSERT_TRUE(PrintOut(lines, PrintAtMode::Printer, PageRotation(0), {}));
  ASSERT_TRUE(PrintOut({lines.first()}, PrintAtMode::Printer, PageRotation(0), {}));  // header only: an empty copy
  const QStringList files = Files(folder.path() + "/Log.Print");
  ASSERT_EQ(files.size(), 2);
  // The copy has the card plus 10 mm and the same shape as the page.
  const QImage copy(folder.path() + "/Log.Print/" + files.first(), "JPEG");
  // (40 + 10) mm x 10 = 500 pixels wide and (20 + 10) mm x 10 = 300 high.
  ASSERT_EQ(copy.size(), QSize(500, 300));
  // The shape covers x 100 to 200 and y 50 to 100, so (145, 75) lies inside it and (300, 75) to
  // its right.
  EXPECT_LT(qRed(copy.pixel(145, 75)), 40);
  EXPECT_GT(qRed(copy.pixel(300, 75)), 215);
  const QImage empty(folder.path() + "/Log.Print/" + files.last(), "JPEG");
  // The spot that was black in the first copy is light here: nothing carries over between pages.
  EXPECT_GT(qRed(empty.pixel(145, 75)), 215);
}

}  // namespace
