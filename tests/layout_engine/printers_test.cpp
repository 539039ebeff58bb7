// Printers and paper trays through the PDF-file print target.
#include "tests/layout_engine/print_test_support.h"

#include "common/text/errors.h"

namespace {

class printers : public PrintJobTest {
 protected:
  void SetUp() override {
    PrintJobTest::SetUp();
    PdfFilePrinter office;
    office.Name = QStringLiteral("Kontorsskrivare");
    PdfFilePrinter card;
    card.Name = QStringLiteral("Kortskrivare Nord");
    for (const platform::PaperTray &tray : platform::PpdFileTrays(FixturePath("printers/card_printer.ppd")).Trays)
      card.Trays.append(tray.Name);
    useTarget({office, card, PdfFilePrinter{}});
  }
  QString card_ = QStringLiteral("tray_card.vxa");
};

TEST_F(printers, SelectionIgnoresCaseAndKeepsInstalledSpelling) {
  QStringList list{QStringLiteral("gammal rad")};
  FillPrinterList(list);
  EXPECT_EQ(list, QStringList({"Kontorsskrivare", "Kortskrivare Nord", "Testskrivare", "PDF-fil"}));

  EXPECT_TRUE(SelectPrinter(QStringLiteral("kORTSKRIVARE nord")));
  EXPECT_EQ(Engine().SelectedPrinterName, QStringLiteral("Kortskrivare Nord"));
  EXPECT_EQ(GetPrinterName(), QStringLiteral("Kortskrivare Nord"));
  EXPECT_TRUE(PrinterExists(QStringLiteral("TESTSKRIVARE")));

  // An unknown name keeps the selection but is remembered as asked for.
  EXPECT_FALSE(SelectPrinter(QStringLiteral("Kortskrivare Syd")));
  EXPECT_EQ(Engine().SelectedPrinterName, QStringLiteral("Kortskrivare Syd"));
  EXPECT_EQ(GetPrinterName(), QStringLiteral("Kortskrivare Nord"));
  EXPECT_FALSE(PrinterExists(QStringLiteral("Kortskrivare Syd")));

  // The empty name is the default printer, the target's first.
  EXPECT_TRUE(SelectPrinter(QString()));
  EXPECT_EQ(GetPrinterName(), QStringLiteral("Kontorsskrivare"));

  // A printer that disappears after its selection gives no name.
  ASSERT_TRUE(SelectPrinter(QStringLiteral("testskrivare")));
  target_->removePrinter(QStringLiteral("Testskrivare"));
  EXPECT_EQ(GetPrinterName(), QString());
  EXPECT_THROW(
      {
        try {
          SetPrinterBin(1);
        } catch (const AppError &error) {
          EXPECT_EQ(error.message(), QStringLiteral("Could Not Initialize TDeviceMode structure"));
          throw;
        }
      },
      AppError);
}

TEST_F(printers, TraysFromThePpdNumberedInItsOrder) {
  const platform::PrinterTrays ppd = platform::PpdFileTrays(FixturePath("printers/card_printer.ppd"));
  EXPECT_EQ(ppd.Source, platform::TraySource::PpdInputSlot);
  ASSERT_EQ(ppd.Trays.size(), 3);
  EXPECT_EQ(ppd.Trays.at(1).Value, QStringLiteral("Manual"));
  EXPECT_EQ(ppd.Trays.at(1).Name, QStringLiteral("Manuell matning"));
  EXPECT_EQ(platform::PpdFileTrays(FixturePath("layout/card_texts.vxa")).Source, platform::TraySource::None);

  ASSERT_TRUE(SelectPrinter(QStringLiteral("Kontorsskrivare")));
  EXPECT_EQ(GetPrinterBins(QString()), QString());  // no trays
  // Another printer's trays; the selection stays as it was.
  EXPECT_EQ(GetPrinterBins(QStringLiteral("kortskrivare nord")),
            QStringLiteral("Kortmagasin:1\tManuell matning:2\tBakre fack:3\t"));
  EXPECT_EQ(GetPrinterName(), QStringLiteral("Kontorsskrivare"));
  EXPECT_EQ(Engine().SelectedPrinterName, QStringLiteral("Kontorsskrivare"));
  // An unknown printer has no trays, rather than those of the selected one.
  EXPECT_EQ(GetPrinterBins(QStringLiteral("Okänd")), QString());
  EXPECT_EQ(Engine().SelectedPrinterName, QStringLiteral("Kontorsskrivare"));
}

// As the card print unit does around a card print: the tray chosen before
// the job survives the job's own reset only while KeepPrinterDevMode is set.
TEST_F(printers, KeepPrinterDevModeKeepsTheTrayThroughTheJob) {
  const QString layout = writeLayout(card_, {"typcsz|wid86,00|hei54,00"});
  ASSERT_TRUE(SelectPrinter(QStringLiteral("Kortskrivare Nord")));

  Engine().KeepPrinterDevMode = false;
  RefreshPrinterDevMode();
  Engine().KeepPrinterDevMode = true;
  EXPECT_TRUE(SetPrinterBin(2));
  EXPECT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  Engine().KeepPrinterDevMode = false;
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().last().Printer, QStringLiteral("Kortskrivare Nord"));
  EXPECT_EQ(target_->jobs().last().Options.Tray, 2);

  // Without the flag the job's refresh puts the printer's own tray back.
  EXPECT_TRUE(SetPrinterBin(3));
  EXPECT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  ASSERT_EQ(target_->jobs().size(), 2);
  EXPECT_EQ(target_->jobs().last().Options.Tray, 0);

  // A number outside the list keeps the tray and says so in the log.
  Engine().KeepPrinterDevMode = true;
  EXPECT_TRUE(SetPrinterBin(1));
  EXPECT_TRUE(SetPrinterBin(7));
  EXPECT_TRUE(log().contains(QStringLiteral("SetPrinterBin: 7 is not among the 3 trays of Kortskrivare Nord")));
  EXPECT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  EXPECT_EQ(target_->jobs().last().Options.Tray, 1);
}

}  // namespace
