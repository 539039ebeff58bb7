// The permit card printed on a card printer of a real CUPS server (the
// test's own, tests/support/cups_test_server.h): the printer settings list
// the queue and its PPD's trays; the card goes as one job of two card-sized
// pages (front, back) with the stored tray, and is marked printed once CUPS
// took the job; a queue that refuses jobs and a server that is gone leave
// the card unprinted with the program's message; a stopped queue holds the
// job it took.
#include "tests/records/card_print_fixture.h"

#include <QComboBox>
#include <QRegularExpression>

#include "common/text/dates.h"
#include "records/printing/print_card.h"
#include "records/printing/printer_settings_dialog.h"
#include "tests/support/cups_test_server.h"

namespace {

const QString kQueue = QStringLiteral("Kortskrivare");

// The pages of a PDF, in points, as pdfinfo gives them.
QList<QSizeF> PageSizes(const QString &pdf) {
  const QString info = QString::fromUtf8(RunPoppler(QStringLiteral("pdfinfo"),
                                                    {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                     QStringLiteral("99"), pdf}));
  static const QRegularExpression page(QStringLiteral("^Page\\s+\\d+ size:\\s+(\\S+) x (\\S+) pts"),
                                       QRegularExpression::MultilineOption);
  QList<QSizeF> sizes;
  for (auto match = page.globalMatch(info); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    sizes.append(QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble()));
  }
  return sizes;
}

// Two pages, front and back, of 85.6 x 54 mm (242.65 x 153.07 points; the
// PDF writer gives whole points).
void ExpectFrontAndBackOfACard(const QString &pdf) {
  const QList<QSizeF> pages = PageSizes(pdf);
  ASSERT_EQ(pages.size(), 2) << pdf.toStdString();
  for (const QSizeF &page : pages) {
    EXPECT_NEAR(page.width(), 85.6 / 25.4 * 72, 0.5);
    EXPECT_NEAR(page.height(), 54.0 / 25.4 * 72, 0.5);
  }
}

class cupsprint : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    server_ = std::make_unique<CupsTestServer>(folder_ + QStringLiteral("/queue"), kQueue);
    ASSERT_TRUE(server_->running());
    SetPrintTarget(MakeCupsPrintTarget());
    setTray(2);
  }
  void TearDown() override {
    CardPrintTest::TearDown();
    server_.reset();
  }

  void setTray(int tray) {
    CardPrinterSettingsRecord settings;
    settings.printer = kQueue;
    settings.tray = tray;
    SetCardPrinterSettings(settings);
  }

  std::unique_ptr<CupsTestServer> server_;
};

}  // namespace

TEST_F(cupsprint, settings_list_the_queue_and_its_trays_by_their_ppd_names) {
  EXPECT_EQ(GetPrinterBins(kQueue), QStringLiteral("Kortmagasin 1:1\tKortmagasin 2:2\t"));

  setTray(2);
  ui_.answerDialog([](QDialog *dialog) {
    auto *box = dynamic_cast<TdlgSettingsPrinter *>(dialog);
    EXPECT_TRUE(box);
    if (!box) return int(QDialog::Rejected);
    QStringList printers, trays;
    for (int i = 0; i < box->cbPrinter->count(); ++i) printers.append(box->cbPrinter->itemText(i));
    for (int i = 0; i < box->cbPrinterBin->count(); ++i) trays.append(box->cbPrinterBin->itemText(i));
    EXPECT_EQ(printers, (QStringList{"(Standardskrivare)", "Kortskrivare", "PDF-fil"}));
    EXPECT_EQ(box->cbPrinter->currentText(), kQueue);
    EXPECT_EQ(trays, (QStringList{"Kortmagasin 1", "Kortmagasin 2"}));
    // The stored number 2 is the second tray of the PPD's list.
    EXPECT_EQ(box->cbPrinterBin->currentText(), QStringLiteral("Kortmagasin 2"));
    SaveTestShot(box->grab().toImage());
    box->cbPrinterBin->setCurrentText(QStringLiteral("Kortmagasin 1"));
    box->btOK->click();
    return box->result();
  });
  ASSERT_TRUE(ShowPrinterSettings());
  EXPECT_EQ(CardPrinterSettings().printer, kQueue);
  EXPECT_EQ(CardPrinterSettings().tray, 1);
}

TEST_F(cupsprint, card_goes_as_one_job_of_two_card_pages_on_the_stored_tray) {
  install();
  // The stored tray number is the place in the PPD's list of InputSlot
  // choices, counting from 1.
  for (int tray : {2, 1}) {
    setTray(tray);
    ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly)) << tray;
  }
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(cardRow(), QStringLiteral("1|") + DateToIsoStr(Today()));
  EXPECT_EQ(printedLogs(), 2);

  const QList<CupsTestServer::Job> jobs = server_->waitForPrintedJobs(2);
  ASSERT_EQ(jobs.size(), 2);
  const QStringList inputSlots{QStringLiteral("Tray2"), QStringLiteral("Tray1")};
  for (int i = 0; i < 2; ++i) {
    const CupsTestServer::Job &job = jobs.at(i);
    EXPECT_EQ(job.options.value(QStringLiteral("InputSlot")), inputSlots.at(i));
    EXPECT_EQ(job.options.value(QStringLiteral("media")), QStringLiteral("CR80"));
    // Duplex stays the queue's own setting.
    EXPECT_FALSE(job.options.contains(QStringLiteral("Duplex")));
    EXPECT_FALSE(job.options.contains(QStringLiteral("sides")));
    EXPECT_EQ(job.copies, 1);
    ExpectFrontAndBackOfACard(job.document);
    // The front carries the permit text: municipality code, permit number.
    EXPECT_TRUE(PdfText(job.document).contains(QStringLiteral("1234-00042"))) << PdfText(job.document).toStdString();
  }
  QFile::copy(jobs.first().document, QStringLiteral(MORVIK_TEST_SHOTS_DIR "/records.cupsprint.card.pdf"));
}

TEST_F(cupsprint, refused_or_gone_says_so_and_leaves_the_card_unprinted) {
  install();
  struct Case {
    const char *what;
    std::function<void(CupsTestServer &)> happen;
  };
  const Case cases[] = {
      {"a queue that refuses jobs",
       [](CupsTestServer &server) { server.command(QStringLiteral("cupsreject"), {kQueue}); }},
      {"a server gone, the card printer its default", [](CupsTestServer &server) { server.stop(); }},
      {"a server gone, the card printer selected by name",
       [](CupsTestServer &server) {
         ASSERT_TRUE(SelectPrinter(kQueue));
         server.stop();
       }},
  };
  int round = 0;
  for (const Case &c : cases) {
    // A server of the case's own, its printer as the system's default.
    server_.reset();
    server_ = std::make_unique<CupsTestServer>(folder_ + QStringLiteral("/queue-%1").arg(++round), kQueue);
    ASSERT_TRUE(server_->running());
    SelectPrinter(QString());
    c.happen(*server_);
    ui_.clear();
    ui_.answerBox(1);
    EXPECT_FALSE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly)) << c.what;
    ASSERT_EQ(ui_.boxes().size(), 1u) << c.what;
    EXPECT_EQ(ui_.boxes().front().text, QStringLiteral("Utskriften kunde inte skickas till skrivaren Kortskrivare"))
        << c.what;
    EXPECT_EQ(cardRow(), QStringLiteral("2|")) << c.what;
    EXPECT_EQ(printedLogs(), 0) << c.what;
    EXPECT_TRUE(server_->printedJobs().isEmpty()) << c.what;
  }
}

TEST_F(cupsprint, stopped_queue_takes_the_job_and_holds_it) {
  install();
  server_->command(QStringLiteral("cupsdisable"), {kQueue});
  ASSERT_TRUE(PrintCard(PrintMode::Printer, cards(), PrintWhat::CardOnly));
  EXPECT_TRUE(ui_.boxes().empty());
  // CUPS took the job: the card is printed as far as the program can know.
  EXPECT_EQ(cardRow(), QStringLiteral("1|") + DateToIsoStr(Today()));
  EXPECT_EQ(printedLogs(), 1);
  EXPECT_EQ(server_->heldJobs().size(), 1);
  EXPECT_TRUE(server_->printedJobs().isEmpty());

  // Started again, the queue prints it.
  server_->command(QStringLiteral("cupsenable"), {kQueue});
  const QList<CupsTestServer::Job> jobs = server_->waitForPrintedJobs(1);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs.first().options.value(QStringLiteral("InputSlot")), QStringLiteral("Tray2"));
  ExpectFrontAndBackOfACard(jobs.first().document);
  EXPECT_TRUE(server_->heldJobs().isEmpty());
}
