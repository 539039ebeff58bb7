// The card print job, printed through the PDF-file target and read back
// with poppler, or shown through a preview responder.
#include "tests/layout_engine/print_test_support.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "common/ui/status_windows.h"

namespace {

const QString kBlackSquare = QStringLiteral("typshp|lft10,00|top20,00|wid10,00|hei10,00|knd0|bcl0|pcl-1|psz0");

QString TextLine(const QString &top, const QString &dat) {
  return QStringLiteral("typftx|lft5,00|top%1|wid60,00|hei8,00|fnmArial|fsz5,00|fst1|dat%2").arg(top, dat);
}

// Rewrites a file and sets its last-write time.
void Rewrite(const QString &path, const QByteArray &bytes, const QDateTime &written) {
  WriteBytes(path, bytes);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
}

// Where the ink of the first page starts, in tenths of a millimetre.
QPoint InkCorner(const QString &pdf) { return InkRect(PdfPagePicture(pdf)).topLeft(); }

class cardjob : public PrintJobTest {
 protected:
  // Answers every preview with answers in turn (Close when they run out)
  // and keeps the page each one showed.
  void answerPreviews(QList<PreviewAnswer> answers) {
    SetPreviewResponder([this, answers](TdlgPreview &window) mutable {
      shown_.append(window.Image1->pixmap().toImage());
      offeredNext_.append(window.btNext->isVisible());
      offeredPrint_.append(window.btPrint->isVisible());
      return answers.isEmpty() ? PreviewAnswer::Close : answers.takeFirst();
    });
  }
  QList<QImage> shown_;
  QList<bool> offeredNext_, offeredPrint_;
};

TEST_F(cardjob, SecondJobWaitsForTheRunningOne) {
  const QString layout = writeLayout("wait.vxa", {"typcsz|wid86,00|hei54,00", kBlackSquare});

  // Reached through the first job's message pump: the first job cannot end
  // meanwhile, so the second gives up after the wait.
  int second = -1;
  QTimer::singleShot(0, [&] { second = PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100); });
  EXPECT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(second, 0);
  EXPECT_EQ(logCount("PrintAt - not ready"), 1);
  EXPECT_EQ(logCount("PrintAt - Start"), 1);
  EXPECT_EQ(target_->jobs().size(), 1);
  EXPECT_FALSE(Engine().PrintBusy);

  // Busy work that ends within the wait: the job then runs.
  Engine().PrintBusy = true;
  QTimer::singleShot(20, [] { Engine().PrintBusy = false; });
  EXPECT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(logCount("PrintAt - ready"), 1);
  EXPECT_EQ(target_->jobs().size(), 2);
  EXPECT_EQ(logCount("PrintAt - 15"), 2);
}

TEST_F(cardjob, UnchangedFilesAreReadOnceTouchedOnesAgainWithTheirBack) {
  const QString front = writeLayout("kort.vxa", {"typcsz|wid86,00|hei54,00|bakkort_bak|malBacksideNewPage",
                                                 TextLine("5,00", "FRAMSIDA")});
  const QString back = writeLayout("kort_bak.vxc", {"typcsz|wid86,00|hei54,00", TextLine("20,00", "BAKSIDA")});
  const QDateTime written = QFileInfo(front).lastModified().addSecs(-10);
  Rewrite(front, ReadFileBytes(front), written);
  Rewrite(back, ReadFileBytes(back), written);
  ASSERT_TRUE(PrintAtSimple(front, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(PdfPageCount(pdf_), 2);

  // New texts of the same length under the old file times: still the old lines.
  Rewrite(front, ReadFileBytes(front).replace("FRAMSIDA", "FRAMSID2"), written);
  Rewrite(back, ReadFileBytes(back).replace("BAKSIDA", "BAKSID2"), written);
  ASSERT_TRUE(PrintAtSimple(front, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(logCount("PrintAt - 2"), 1);
  EXPECT_EQ(logCount("PrintAt - 5"), 1);
  EXPECT_TRUE(PdfText(pdf_).contains("FRAMSIDA"));

  // A touched front is read again, and its back with it, though the back's
  // own key did not change.
  Rewrite(front, ReadFileBytes(front), written.addMSecs(1));
  ASSERT_TRUE(PrintAtSimple(front, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(logCount("PrintAt - 2"), 2);
  EXPECT_EQ(logCount("PrintAt - 5"), 2);
  const QString text = PdfText(pdf_);
  EXPECT_TRUE(text.contains("FRAMSID2")) << text.toStdString();
  EXPECT_TRUE(text.contains("BAKSID2")) << text.toStdString();
}

// The square sits at 10, 20 mm of the layout on a printer whose printable
// area starts 4 mm from the left and 3 mm from the top of the sheet.
TEST_F(cardjob, OffsetsAgainstThePrintersMargins) {
  PdfFilePrinter printer;
  printer.OffsetMm = QPointF(4, 3);
  useTarget({printer});
  const QString layout = writeLayout("offsets.vxa", {"typcsz|wid86,00|hei54,00", kBlackSquare});
  struct Case {
    MmOffset offset;
    bool fromPaperEdge;
    QPoint inkAt;  // tenths of a millimetre from the sheet's corner
  };
  const Case cases[] = {
      {{0, 0}, false, {140, 230}},     // positions count from the printable area
      {{2, 1}, false, {150, 250}},     // the caller's corrections
      {{-999, 5}, false, {100, 200}},  // from the paper's edge; corrections dropped
      {{2, 0}, true, {100, 220}},      // from the paper's edge, moved down 2 mm
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset.Top << " / " << c.offset.Left << " edge " << c.fromPaperEdge);
    ASSERT_TRUE(PrintAtEx(layout, PrintAtMode::Printer, 0, c.offset, 100, c.fromPaperEdge));
    const QPoint ink = InkCorner(pdf_);
    EXPECT_NEAR(ink.x(), c.inkAt.x(), 1);
    EXPECT_NEAR(ink.y(), c.inkAt.y(), 1);
  }
}

// A preview is the card at four pixels per millimetre, whatever the
// orientation, the offsets or the printer information value say.
TEST_F(cardjob, PreviewIgnoresOrientationOffsetsAndPrinterInfo) {
  const QString layout = writeLayout("preview.vxa", {"typcsz|wid86,00|hei54,00|ori2", kBlackSquare});
  answerPreviews({PreviewAnswer::Close});
  EXPECT_TRUE(PrintAtEx(layout, PrintAtMode::Preview, 2, MmOffset{7, 0.73}, 100, true));
  ASSERT_EQ(shown_.size(), 1);
  EXPECT_EQ(shown_.first().size(), QSize(344, 216));
  EXPECT_EQ(InkRect(shown_.first()).topLeft(), QPoint(40, 80));
  EXPECT_FALSE(offeredPrint_.first());
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_FALSE(Engine().PreviewPrintRequested);
}

TEST_F(cardjob, PrinterInformationInsteadOfAPrint) {
  PdfFilePrinter printer;
  printer.OffsetMm = QPointF(4, 3);
  printer.Dpi = 254;
  printer.NumColors = 16777216;
  useTarget({printer});
  const QString layout = writeLayout("info.vxa", {"typcsz|wid86,00|hei54,00", kBlackSquare});
  ScopedLocaleFormats swedish{LocaleFormats()};
  ui_.answerBox(IDOK);
  EXPECT_FALSE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{0, 0.73}, 100));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  const QString text = ui_.boxes().front().text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Testskrivare\r\n\r\nUpplösning X:   \t254 dpi\r\n"))) << text.toStdString();
  for (const char *line : {"Rasterskrivare: \t1\r\n\r\n", "Pappersbredd:  \t210,00 mm\r\n",
                           "Marginal X:     \t4,00 mm\r\n", "Marginal Y:     \t3,00 mm\r\n",
                           "Skrivbar höjd:  \t291,00 mm\r\n"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_FALSE(printed());
  EXPECT_FALSE(Engine().PrintBusy);
}

TEST_F(cardjob, DataFileReplacesTheVariables) {
  const QString layout = writeLayout("data.vxa", {"typcsz|wid86,00|hei54,00|tblkortdata",
                                                  "typdtx|lft5,00|top5,00|wid60,00|hei8,00|fnmArial|fsz5,00|fst0|dattillstnr[DB]"});
  WriteBytes(folder_.top("lay/kortdata.dat"), "tillstnr\t4711-99\r\nNamn\tAnna\tAndersson\r\n");
  Engine().PrintVariableList = QStringList{QStringLiteral("tillstnr\t1111-11")};
  ASSERT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  const QString text = PdfText(pdf_);
  EXPECT_TRUE(text.contains("4711-99")) << text.toStdString();
  EXPECT_FALSE(text.contains("1111-11"));
  EXPECT_EQ(*Engine().PrintVariableList, QStringList({"tillstnr\t4711-99", "Namn\tAnna\tAndersson"}));
}

TEST_F(cardjob, TemplatePlacesFrontAndBackOnOnePage) {
  ASSERT_TRUE(PrintAtSimple(FixturePath("layout/card_on_template.vxb"), PrintAtMode::Printer, 0, MmOffset{2, 3}, 100));
  ASSERT_EQ(PdfPageCount(pdf_), 1);
  // Word boxes in points: the front's text at the first card object
  // (30 + 5 mm down), the back's at the second (120 + 20 mm), both 2 mm lower.
  const QString boxes = QString::fromUtf8(RunPoppler("pdftotext", {"-bbox", pdf_, "-"}));
  auto topOf = [&boxes](const QString &word) {
    const QRegularExpression box(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>%1<").arg(word));
    const auto match = box.match(boxes);
    return match.hasMatch() ? match.captured(1).toDouble() * 25.4 / 72 : -1.0;
  };
  EXPECT_NEAR(topOf("FRAMSIDA"), 30 + 5 + 2, 2.0);
  EXPECT_NEAR(topOf("BAKSIDA"), 120 + 20 + 2, 2.0);
}

TEST_F(cardjob, OrientationFromTheCallerAndFromTheHeader) {
  const QString plain = writeLayout("plain.vxa", {"typcsz|wid86,00|hei54,00", kBlackSquare});
  ASSERT_TRUE(PrintAtSimple(plain, PrintAtMode::Printer, 2, MmOffset{}, 100));
  EXPECT_EQ(target_->jobs().last().Title, QStringLiteral("Morvik 3 - Landscape"));
  EXPECT_EQ(target_->jobs().last().Options.Orientation, PaperOrientation::Landscape);
  EXPECT_LT(PdfPagePicture(pdf_).height(), PdfPagePicture(pdf_).width());

  // The header's ori replaces the begun document: one job, portrait.
  const QString upright = writeLayout("upright.vxa", {"typcsz|wid86,00|hei54,00|ori1", kBlackSquare});
  ASSERT_TRUE(PrintAtSimple(upright, PrintAtMode::Printer, 2, MmOffset{}, 100));
  EXPECT_EQ(target_->jobs().size(), 2);
  EXPECT_EQ(target_->jobs().last().Title, QStringLiteral("Morvik 3 - Portrait"));
  EXPECT_EQ(target_->jobs().last().Options.Orientation, PaperOrientation::Portrait);
}

TEST_F(cardjob, PreviewShowsTheBackAfterNext) {
  const QString front = FixturePath("layout/backside_newpage.vxb");
  Engine().ShowPreviewPrintButton = true;
  answerPreviews({PreviewAnswer::Next, PreviewAnswer::Close});
  EXPECT_TRUE(PrintAtSimple(front, PrintAtMode::Preview, 0, MmOffset{}, 100));
  ASSERT_EQ(shown_.size(), 2);
  EXPECT_EQ(offeredNext_, QList<bool>({true, false}));
  EXPECT_EQ(offeredPrint_, QList<bool>({true, true}));
  EXPECT_EQ(shown_.at(1).size(), QSize(342, 216));
  // The front's text near the top, the back's further down.
  EXPECT_LT(InkRect(shown_.at(0), QRect(10, 10, 300, 60)).height(), 60);
  EXPECT_TRUE(InkRect(shown_.at(1), QRect(10, 10, 300, 50)).isNull());
  EXPECT_FALSE(Engine().PreviewPrintRequested);

  // Print on the front ends the preview with the request; Close skips the back.
  shown_.clear();
  answerPreviews({PreviewAnswer::Print});
  EXPECT_TRUE(PrintAtSimple(front, PrintAtMode::Preview, 0, MmOffset{}, 100));
  EXPECT_EQ(shown_.size(), 1);
  EXPECT_TRUE(Engine().PreviewPrintRequested);
  shown_.clear();
  answerPreviews({PreviewAnswer::Close});
  EXPECT_TRUE(PrintAtSimple(front, PrintAtMode::Preview, 0, MmOffset{}, 100));
  EXPECT_EQ(shown_.size(), 1);
  EXPECT_FALSE(Engine().PreviewPrintRequested);
}

// Every way a job fails: one message, false, no document, and the engine
// ready for the next job.
TEST_F(cardjob, FailuresShowOneMessageAndPrintNothing) {
  const QString good = writeLayout("good.vxa", {"typcsz|wid86,00|hei54,00", kBlackSquare});
  const QString empty = WriteBytes(folder_.top("lay/empty.vxa"), QByteArray());
  const QString badShape = writeLayout("shape.vxa", {"typcsz|wid86,00|hei54,00", "typshp|lft1|top1|wid5|hei5|bclgrön|pcl0"});
  const QString damaged = WriteBytes(folder_.top("lay/damaged.vxb"), "12\t99999\t\xFEtypcsz\t\r\n");
  const QString unreadableData = writeLayout("nodata.vxa", {"typcsz|wid86,00|hei54,00|tblmapp"});
  QDir().mkpath(folder_.top("lay/mapp.dat"));  // a folder where the data file should be
  struct Case {
    QString layout;
    QString message;  // the start of the one box
  };
  const Case cases[] = {
      {folder_.top("lay/saknas.vxa"), "Failed to open " + folder_.top("lay/saknas.vxa")},
      {empty, "fel på lay"},
      {FixturePath("layout/bad_crd_angle.vxb"), "'9x' is not a valid integer value"},
      {badShape, "'grön'"},
      {damaged, "Layoutfilen är skadad"},
      {unreadableData, "Cannot read "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.layout.toStdString());
    ui_.clear();
    ui_.answerBox(IDOK);
    EXPECT_FALSE(PrintAtSimple(c.layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_TRUE(ui_.boxes().front().text.startsWith(c.message)) << ui_.boxes().front().text.toStdString();
    EXPECT_FALSE(printed());
    EXPECT_FALSE(Engine().PrintBusy);
    EXPECT_EQ(Engine().PrintCanvas, nullptr);
    EXPECT_EQ(ProgressDlg(), nullptr);
  }
  EXPECT_TRUE(target_->jobs().isEmpty());

  // A printer taken away after its selection refuses the document.
  ASSERT_TRUE(SelectPrinter("Testskrivare"));
  target_->removePrinter("Testskrivare");
  ui_.clear();
  ui_.answerBox(IDOK);
  EXPECT_FALSE(PrintAtSimple(good, PrintAtMode::Printer, 0, MmOffset{}, 100));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, QStringLiteral("Utskriften kunde inte skickas till skrivaren Testskrivare"));
  EXPECT_FALSE(printed());

  // And the engine prints again afterwards.
  useTarget({PdfFilePrinter{}});
  ASSERT_TRUE(SelectPrinter(QString()));
  EXPECT_TRUE(PrintAtSimple(good, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_TRUE(printed());
}

}  // namespace
