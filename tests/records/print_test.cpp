// Printing a permit card: the fresh installation's card on the card
// printer, what a preview and a cancelled dialog leave alone, the card
// marked printed with its log, jobs that do not print, the holder's own
// pictures and the documents after the card.
#include "tests/records/card_print_fixture.h"

#include <QProcess>

#include "common/text/dates.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/reader/image_placement.h"
#include "records/printing/print_card.h"
#include "tests/support/time_scale.h"

namespace {

class print : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    CardPrinterSettingsRecord settings;
    settings.printer = QStringLiteral("Kortskrivare");
    settings.tray = 2;
    SetCardPrinterSettings(settings);
  }
  void setDocuments(const QString &documents) {
    CardPrinterSettingsRecord settings = CardPrinterSettings();
    settings.documents = documents;
    SetCardPrinterSettings(settings);
  }
};

// The colour in the middle of the back side's photo box (page 2).
QRgb PhotoColour(const QString &pdf) { return PdfPagePicture(pdf, 2).pixel(170, 240); }

}  // namespace

TEST_F(print, fresh_install) {
  install();
  EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("Layout/morvikFP.vxb"))));
  EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("Layout/morvikFP.vxc"))));
  EXPECT_TRUE(QFile::exists(programFile(QStringLiteral("Dokument/Följebrev.vxb"))));

  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardAndDocuments));
  EXPECT_TRUE(ui_.boxes().empty());
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Printer, QStringLiteral("Kortskrivare"));
  EXPECT_EQ(target_->jobs().first().Options.Tray, 2);
  EXPECT_EQ(PdfPageCount(pdf_), 2);
  const QString text = PdfText(pdf_);
  for (const char *part : {"Anna Berg", "1234-00042-56K-F", "31-MAJ-2019", "PARKERINGSTILLSTÅND", "Åby kommun"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;

  // The barcode reads back from a 600 dpi page.
  const QString stem = QDir(folder_).filePath(QStringLiteral("card"));
  RunPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), pdf_, stem});
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), stem + QStringLiteral("-1.png")});
  ASSERT_TRUE(zbar.waitForFinished(ScaledMs(30000)));
  EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("CODE-128:123400042"));
  EXPECT_GT(qRed(PhotoColour(pdf_)), 150);

  EXPECT_EQ(cardRow(), QStringLiteral("1|") + DateToIsoStr(Today()));
  EXPECT_EQ(printedLogs(), 1);
}

TEST_F(print, PreviewAndCancelledDialogTouchNothing) {
  install();
  ASSERT_TRUE(SelectPrinter(QStringLiteral("Dokumentskrivare")));
  ASSERT_TRUE(PrintCard(PrintMode::Preview, cards(), PrintWhat::CardAndDocuments));
  EXPECT_EQ(previews_, 1);

  // With the print dialog: before the preview too; a preview takes no
  // printer or tray from it.
  CardPrinterSettingsRecord settings = CardPrinterSettings();
  settings.showPrintDialog = true;
  SetCardPrinterSettings(settings);
  ui_.answerDialog([](QDialog *dialog) {
    SaveTestShot(dialog);
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(PrintCard(PrintMode::Preview, cards(), PrintWhat::CardOnly));
  EXPECT_EQ(previews_, 2);
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls().front().caption, QStringLiteral("Skriv ut"));
  EXPECT_EQ(GetPrinterName(), QStringLiteral("Dokumentskrivare"));
  EXPECT_EQ(target_->jobOptions(QStringLiteral("Kortskrivare")).Tray, 0);

  ui_.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardAndDocuments));
  EXPECT_EQ(previews_, 2);
  EXPECT_FALSE(Engine().KeepPrinterDevMode);

  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_EQ(cardRow(), QStringLiteral("2|"));
  EXPECT_EQ(printedLogs(), 0);
}

TEST_F(print, FirstPrintMarksTheCardLaterPrintsOnlyLog) {
  install();
  {
    const ScopedClock clock(CardFixtureToday());
    ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  }
  EXPECT_EQ(cardRow(), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cards().FieldByName(QStringLiteral("STATUS"))->AsInteger(), 1);
  EXPECT_EQ(db().selectValue(QStringLiteral("select status from Log where LogType = 4")).toInt(), 1);
  EXPECT_FALSE(Engine().KeepPrinterDevMode);

  const ScopedClock later(CardFixtureToday() + 3);
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  EXPECT_EQ(cardRow(), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(printedLogs(), 2);
  EXPECT_EQ(db().selectValue(QStringLiteral("select count(*) from Log")).toInt(), 2);
  EXPECT_EQ(target_->jobs().size(), 2);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(print, JobThatDoesNotPrintChangesNothing) {
  install();
  DocumentUnit().printer = QStringLiteral("Dokumentskrivare");
  setDocuments(QStringLiteral("Följebrev"));

  // A missing layout file: the job says so; nothing is marked or printed.
  ASSERT_TRUE(QFile::remove(programFile(QStringLiteral("Layout/morvikFP.vxb"))));
  ui_.answerBox(1);
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardAndDocuments));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Failed to open ")));
  EXPECT_TRUE(ui_.boxes().front().text.contains(QStringLiteral("morvikFP.vxb")));

  // A print target that refuses the document.
  InstallDefaultPrintFiles();
  ui_.clear();
  target_->refuse = true;
  ui_.answerBox(1);
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardAndDocuments));
  target_->refuse = false;
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_EQ(cardRow(), QStringLiteral("2|"));
  EXPECT_EQ(printedLogs(), 0);

  // The row changed meanwhile on another workstation: the error is shown
  // and the log entry goes with the failed edit.
  ui_.clear();
  ui_.answerBox(1);
  db().execute(QStringLiteral("update QzData set STATUS = 5 where ID_KORT = 1"));
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardAndDocuments));
  EXPECT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(target_->jobs().size(), 1);  // the card, no document
  EXPECT_EQ(cardRow(), QStringLiteral("5|"));
  EXPECT_EQ(printedLogs(), 0);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("STATUS"))->AsInteger(), 2);
  EXPECT_EQ(cards().State(), DataSetState::Browse);
}

TEST_F(print, CarriesTheRecordsOwnPictures) {
  install();
  addSecondCard(-1);
  // The main window still shows another holder's photo.
  CreatePrintImages();
  Engine().PrintPhotoImage->setImage(QImage::fromData(SolidJpeg(kOthersPhoto)), Picture::Kind::Jpeg);

  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  const QRgb anna = PhotoColour(pdf_);
  EXPECT_GT(qRed(anna), 150);
  EXPECT_LT(qBlue(anna), 80);

  // A holder without pictures prints an empty photo box, not the last one.
  cards().Next();
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  EXPECT_EQ(PhotoColour(pdf_), qRgb(255, 255, 255));
  EXPECT_TRUE(Engine().PrintPhotoImage->isEmpty());
  EXPECT_TRUE(Engine().PrintSignatureImage->isEmpty());

  // A photo whose data does not decode leaves the photo empty; the card prints.
  db().execute(QStringLiteral("update Images set Photo = ? where im_ID_Person = 7"), {QByteArray("no jpeg")});
  cards().First();
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  EXPECT_EQ(PhotoColour(pdf_), qRgb(255, 255, 255));
}

TEST_F(print, DocumentsFollowTheCardInListOrder) {
  install();
  addSecondCard();
  WriteFileBytes(programFile(QStringLiteral("Dokument/Kvitto.vxb")),
                 "typcsz\tver4.12\twid210,00\thei297,00\t\r\n"
                 "typftx\tlft20,00\ttop20,00\twid100,00\thei8,00\tfnmArial\tfsz5,00\tfst1\tdatKVITTO\t\r\n"
                 "typdtx\tlft20,00\ttop30,00\twid100,00\thei8,00\tfnmArial\tfsz5,00\tfst0\tdatfnamnenamn[DB]\t\r\n");
  DocumentUnit().printer = QStringLiteral("Dokumentskrivare");
  setDocuments(QStringLiteral("Kvitto\tFöljebrev"));

  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardAndDocuments));
  ASSERT_EQ(target_->copies.size(), 3);
  EXPECT_EQ(target_->jobs().at(0).Printer, QStringLiteral("Kortskrivare"));
  EXPECT_EQ(target_->jobs().at(1).Printer, QStringLiteral("Dokumentskrivare"));
  EXPECT_TRUE(PdfText(target_->copies.at(1)).contains(QStringLiteral("KVITTO")));
  const QString letter = PdfText(target_->copies.at(2));
  EXPECT_TRUE(letter.contains(QStringLiteral("Ert parkeringstillstånd")));
  EXPECT_TRUE(letter.contains(QStringLiteral("Anna Berg")));

  // Documents only, with an empty list: the values are built again and
  // nothing else happens.
  setDocuments(QString());
  Engine().PrintVariableList = QStringList{QStringLiteral("x\ty")};
  cards().Next();
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::DocumentsOnly));
  EXPECT_EQ(target_->jobs().size(), 3);
  EXPECT_EQ(GetPrintVariable(QStringLiteral("fnamnenamn")), QStringLiteral("Per Lind"));
  EXPECT_EQ(printedLogs(), 1);
}

// A card printer that was removed while other printers remain leaves the
// card to the printer still selected (the default one); only "PDF-fil",
// which stands in when no printer is there at all, does not take it.
TEST_F(print, RemovedCardPrinterLeavesTheCardToTheSelectedPrinter) {
  install();
  target_->removePrinter(QStringLiteral("Kortskrivare"));
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().front().Printer, QStringLiteral("Dokumentskrivare"));
  EXPECT_EQ(printedLogs(), 1);

  target_->removePrinter(QStringLiteral("Dokumentskrivare"));
  ui_.answerBox(1);
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, QStringLiteral("Utskriften kunde inte skickas till skrivaren Kortskrivare"));
  EXPECT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(printedLogs(), 1);
}
