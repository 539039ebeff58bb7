// Printing the permit card without any printer installed: "PDF-fil" is the
// default printer, asks for its file, writes a card-sized page and marks the
// card printed; Cancel and a folder that cannot be written mark nothing.
// And the media a card job asks of a print-system printer.
#include "tests/records/card_print_fixture.h"

#include <QProcess>
#include <QRegularExpression>

#include "common/text/dates.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "platform/cups_printing.h"
#include "records/printing/print_card.h"
#include "tests/support/time_scale.h"

namespace {

class pdfprinter : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    // No printer installed: the print target lists none.
    target_ = std::make_shared<KeepingPrintTarget>(folder_ + QStringLiteral("/unused.pdf"), QList<PdfFilePrinter>{});
    SetPrintTarget(target_);
  }
  QString cardRow() {
    const DbRows rows = db().select(QStringLiteral("select STATUS, UTSKRIVET from QzData where ID_KORT = 1"));
    return rows.rows.first().at(0).toString() + QLatin1Char('|') + rows.rows.first().at(1).toString();
  }
  int printedLogs() { return db().selectValue(QStringLiteral("select count(*) from Log where LogType = 4")).toInt(); }
};

// pdfinfo's "Page size: W x H pts".
QSizeF PdfPageSizePt(const QString &pdf) {
  const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  const auto match = size.match(QString::fromUtf8(RunPoppler(QStringLiteral("pdfinfo"), {pdf})));
  return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

TEST_F(pdfprinter, CardOnACardSizedPage) {
  install();
  QStringList printers;
  FillPrinterList(printers);
  EXPECT_EQ(printers, QStringList{QStringLiteral("PDF-fil")});
  EXPECT_EQ(GetPrinterName(), QStringLiteral("PDF-fil"));

  ui_.answerFiles({pdf_});
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  EXPECT_TRUE(ui_.boxes().empty());
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls().front().kind, UiRecorder::Kind::ChooseFiles);
  EXPECT_EQ(ui_.calls().front().text, QStringLiteral("00042.pdf"));  // the permit number
  EXPECT_TRUE(target_->jobs().isEmpty());

  // Front and back, each 85,60 x 54,00 mm.
  EXPECT_EQ(PdfPageCount(pdf_), 2);
  const QSizeF page = PdfPageSizePt(pdf_);
  EXPECT_NEAR(page.width(), 242.6, 0.5);
  EXPECT_NEAR(page.height(), 153.1, 0.5);
  EXPECT_TRUE(PdfText(pdf_).contains(QStringLiteral("1234-00042-56K-F")));

  const QString stem = QDir(folder_).filePath(QStringLiteral("card"));
  RunPoppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), pdf_, stem});
  QProcess zbar;
  zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), stem + QStringLiteral("-1.png")});
  ASSERT_TRUE(zbar.waitForFinished(ScaledMs(30000)));
  EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("CODE-128:123400042"));

  EXPECT_EQ(cardRow(), QStringLiteral("1|") + DateToIsoStr(Today()));
  EXPECT_EQ(printedLogs(), 1);
}

// The main window's card view fits the card to its panel and leaves the
// engine's zoom at that fit (84 % for its 286-pixel panels) while a card is
// printed: the page is still the card's own size.
TEST_F(pdfprinter, CardPageIgnoresTheZoomOfTheCardView) {
  install();
  Engine().LayoutZoom = 84;
  ui_.answerFiles({pdf_});
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  const QSizeF page = PdfPageSizePt(pdf_);
  EXPECT_NEAR(page.width(), 242.6, 0.5);
  EXPECT_NEAR(page.height(), 153.1, 0.5);
}

TEST_F(pdfprinter, CancelAndUnwritableFolderMarkNothing) {
  install();
  // Cancel in the file chooser: no box, no file, nothing marked.
  ui_.answerFiles({});
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_FALSE(QFile::exists(pdf_));

  // A file where the folder should be: the file cannot be written.
  const QString blocked = folder_ + QStringLiteral("/blocked");
  ASSERT_TRUE(WriteFileBytes(blocked, "not a folder"));
  const QString target = blocked + QStringLiteral("/kort.pdf");
  ui_.answerFiles({target});
  ui_.answerBox(1);
  EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, QStringLiteral("Kunde inte spara PDF-filen ") + target);
  EXPECT_EQ(QDir(folder_).entryList({QStringLiteral("*.pdf")}, QDir::Files), QStringList());

  EXPECT_EQ(cardRow(), QStringLiteral("2|"));
  EXPECT_EQ(printedLogs(), 0);
}

// A print-system printer is asked for the card's size only when it has it.
TEST_F(pdfprinter, CupsMediaForACard) {
  const QSizeF card(85.6, 54.0);
  using platform::CardMediaKind;
  platform::PrinterMedia cr80;
  cr80.Sizes = {{QStringLiteral("A4"), QSizeF(210, 297)}, {QStringLiteral("CR80"), QSizeF(53.98, 85.6)}};
  platform::PrinterMedia custom;
  custom.Sizes = {{QStringLiteral("iso_a4_210x297mm"), platform::MediaNameSize(QStringLiteral("iso_a4_210x297mm"))}};
  custom.CustomSizes = true;
  custom.CustomMinMm = platform::MediaNameSize(QStringLiteral("custom_min_50x50mm"));
  custom.CustomMaxMm = platform::MediaNameSize(QStringLiteral("custom_max_215.9x355.6mm"));
  platform::PrinterMedia neither;
  neither.Sizes = {{QStringLiteral("A4"), QSizeF(210, 297)}, {QStringLiteral("Letter"), QSizeF(215.9, 279.4)}};
  platform::PrinterMedia tooSmall = custom;  // custom sizes from 100 mm on: the card does not fit
  tooSmall.CustomMinMm = QSizeF(100, 100);

  const struct {
    const platform::PrinterMedia &media;
    CardMediaKind kind;
    QString option;
  } cases[] = {
      {cr80, CardMediaKind::MatchingMedia, QStringLiteral("CR80")},
      {custom, CardMediaKind::CustomSize, QStringLiteral("Custom.85.6x54mm")},
      {neither, CardMediaKind::PrinterPaper, QString()},
      {tooSmall, CardMediaKind::PrinterPaper, QString()},
  };
  for (const auto &c : cases) {
    const platform::CardMediaChoice choice = platform::ChooseCardMedia(c.media, card);
    EXPECT_EQ(choice.Kind, c.kind) << c.option.toStdString();
    EXPECT_EQ(choice.Media, c.option);
  }
  // A self-describing name of the card's size matches without "cr80" in it.
  platform::PrinterMedia named;
  named.Sizes = {{QStringLiteral("oe_card_2.125x3.37in"), platform::MediaNameSize(QStringLiteral("oe_card_2.125x3.37in"))}};
  EXPECT_EQ(platform::ChooseCardMedia(named, card).Media, QStringLiteral("oe_card_2.125x3.37in"));
}

}  // namespace
