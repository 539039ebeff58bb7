// Card batches on "PDF-fil": every card in one file, written when the batch
// ends; a card whose layout is missing leaves nothing and the batch goes
// on, a card that fails after it drew stops the batch and no file is
// written; the batch's own progress window stays.
#include "tests/layout_engine/print_test_support.h"

#include <QLabel>

#include "common/messages/message_boxes.h"
#include "common/ui/status_windows.h"
#include "layout_engine/jobs/card_batch.h"
#include "layout_engine/jobs/pdf_file_printer.h"

namespace {

QString CardLine(const QString &permit) {
  return QStringLiteral("typftx|lft5,00|top5,00|wid60,00|hei8,00|fnmArial|fsz5,00|fst1|dat") + permit;
}

class cardbatch : public PrintJobTest {
 protected:
  void SetUp() override {
    PrintJobTest::SetUp();
    SelectPrinter(PdfFilePrinterName());
    file_ = folder_.top(QStringLiteral("kort.pdf"));
  }
  // The answer to the next file choice: file_.
  void answerFile() {
    ui_.answerFilesWith([this](const FileChooserRequest &request) {
      asked_ << request.fileName;
      return QStringList{file_};
    });
  }
  // A card of 85,6 x 54 mm with the back on a page of its own, both naming
  // the card.
  QString card(const QString &permit, const QString &headerExtra = QString()) {
    writeLayout(permit + QStringLiteral("_bak.vxc"),
                {QStringLiteral("typcsz|wid85,60|hei54,00"), CardLine(QStringLiteral("Baksida ") + permit)});
    return writeLayout(permit + QStringLiteral(".vxb"),
                       {QStringLiteral("typcsz|wid85,60|hei54,00|bak") + permit +
                            QStringLiteral("_bak|malBacksideNewPage") + headerExtra,
                        CardLine(QStringLiteral("Kort ") + permit)});
  }
  bool print(const QString &layout) {
    Engine().CardPageJob = true;
    return PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100);
  }
  QStringList boxTexts() const {
    QStringList texts;
    for (const UiRecorder::Call &call : ui_.boxes()) texts << call.text;
    return texts;
  }

  QString file_;
  QStringList asked_;
};

TEST_F(cardbatch, CardsGoIntoOneFileWrittenAtTheEnd) {
  const QStringList cards = {card(QStringLiteral("A1")), card(QStringLiteral("A2"), QStringLiteral("|ori2")),
                             card(QStringLiteral("A3"))};
  answerFile();
  CardBatch batch(QStringLiteral("Kort 1"));
  for (const QString &layout : cards) {
    EXPECT_TRUE(print(layout));
    EXPECT_TRUE(CardJobHeldByBatch());
    EXPECT_TRUE(batch.goingOn());
  }
  EXPECT_FALSE(QFile::exists(file_));  // written when the batch ends
  ASSERT_TRUE(batch.finish());
  EXPECT_EQ(asked_, QStringList{QStringLiteral("Kort 1.pdf")});
  EXPECT_EQ(PdfPageCount(file_), 6);
  const QString text = PdfText(file_);
  const QStringList order = {QStringLiteral("Kort A1"), QStringLiteral("Baksida A1"), QStringLiteral("Kort A2"),
                             QStringLiteral("Baksida A2"), QStringLiteral("Kort A3"), QStringLiteral("Baksida A3")};
  qsizetype at = 0;
  for (const QString &page : order) {
    at = text.indexOf(page, at);
    EXPECT_GE(at, 0) << page.toStdString() << " in " << text.toStdString();
  }
  // Every page is the card's own, the turned one's too.
  const QString info = QString::fromUtf8(RunPoppler(QStringLiteral("pdfinfo"),
                                                    {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("6"), file_}));
  EXPECT_EQ(info.count(QStringLiteral("size:  243 x 153 pts")), 6) << info.toStdString();
  EXPECT_TRUE(ui_.boxes().empty()) << boxTexts().join('\n').toStdString();
  // Without a batch a card is a file of its own again, asked for each time.
  answerFile();
  EXPECT_TRUE(print(cards.first()));
  EXPECT_FALSE(CardJobHeldByBatch());
  EXPECT_EQ(PdfPageCount(file_), 2);
  EXPECT_EQ(asked_.size(), 2);
}

// A card whose layout is missing prints nothing and the others go on; one
// that fails after it began to draw (a card object whose angle is no
// number) spoils the file: the batch stops and writes nothing.
TEST_F(cardbatch, FailedCardsAndTheFile) {
  const QString first = card(QStringLiteral("B1")), last = card(QStringLiteral("B3"));
  answerFile();
  ui_.answerBox(IDOK);  // "Failed to open"
  {
    CardBatch batch(QStringLiteral("Kort"));
    EXPECT_TRUE(print(first));
    EXPECT_FALSE(print(folder_.top(QStringLiteral("lay/saknas.vxb"))));
    EXPECT_TRUE(batch.goingOn());
    EXPECT_TRUE(print(last));
    ASSERT_TRUE(batch.finish());
  }
  EXPECT_EQ(PdfPageCount(file_), 4);
  EXPECT_TRUE(PdfText(file_).contains(QStringLiteral("Kort B3")));
  QFile::remove(file_);
  ui_.clear();

  answerFile();
  ui_.answerBox(IDOK);  // the card's error
  ui_.answerBox(IDOK);  // no file
  {
    CardBatch batch(QStringLiteral("Kort"));
    EXPECT_TRUE(print(first));
    EXPECT_FALSE(print(FixturePath(QStringLiteral("layout/bad_crd_angle.vxb"))));
    EXPECT_FALSE(batch.goingOn());
    EXPECT_FALSE(batch.finish());
  }
  EXPECT_FALSE(QFile::exists(file_));
  ASSERT_FALSE(ui_.boxes().empty());
  EXPECT_EQ(ui_.boxes().back().text,
            QStringLiteral("Ett kort kunde inte skrivas ut, så PDF-filen ") + file_ + QStringLiteral(" sparades inte."));
}

TEST_F(cardbatch, CancelAndUnwritableFile) {
  const QString layout = card(QStringLiteral("C1"));
  {
    CardBatch batch(QStringLiteral("Kort"));
    ui_.answerFiles({});  // Cancel
    EXPECT_FALSE(print(layout));
    EXPECT_FALSE(batch.goingOn());
    EXPECT_FALSE(print(layout));  // not asked again
    EXPECT_FALSE(batch.finish());
  }
  EXPECT_TRUE(ui_.boxes().empty()) << boxTexts().join('\n').toStdString();

  // A file where the folder should be: the batch's file cannot be written.
  WriteBytes(folder_.top(QStringLiteral("inte-en-mapp")), "x");
  file_ = folder_.top(QStringLiteral("inte-en-mapp/kort.pdf"));
  answerFile();
  ui_.answerBox(IDOK);
  CardBatch batch(QStringLiteral("Kort"));
  EXPECT_TRUE(print(layout));
  EXPECT_FALSE(batch.finish());
  EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Kunde inte spara PDF-filen ") + file_});
}

// The batch's caller counts cards in its window; the card jobs neither
// step it per layout line nor close it.
TEST_F(cardbatch, TheBatchKeepsItsProgressWindow) {
  const QString layout = card(QStringLiteral("D1"));
  ShowProgressDlg(QStringLiteral("Skriver ut kort"), 2);
  answerFile();
  {
    CardBatch batch(QStringLiteral("Kort"));
    StepProgress();
    EXPECT_TRUE(print(layout));
    StepProgress();
    EXPECT_TRUE(print(layout));
    ASSERT_NE(ProgressDlg(), nullptr);
    EXPECT_EQ(ProgressDlg()->windowTitle(), QStringLiteral("Skriver ut kort"));
    EXPECT_EQ(ProgressDlg()->lStat->text(), QStringLiteral("2/2"));
    EXPECT_TRUE(batch.finish());
  }
  CloseProgressDlg();
  // A card on its own shows and closes its own.
  answerFile();
  EXPECT_TRUE(print(layout));
  EXPECT_EQ(ProgressDlg(), nullptr);
}

}  // namespace
