// The print-system layer on a real CUPS server (tests/support/cups_test_server.h):
// the queue, its PPD's trays and card size as the program reads them, and a
// PDF handed over with its tray, media and orientation, or refused by a
// queue that takes no jobs and by a server that is gone.
#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/cups_printing.h"
#include "tests/support/cups_test_server.h"
#include "tests/support/test_support.h"

namespace {

QString TestFolder() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  return QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/platform.cups.") + QString::fromUtf8(info->name());
}

// A one-page PDF of a card's size.
QString WriteCardPdf(const QString &file) {
  QPdfWriter writer(file);
  writer.setPageSize(QPageSize(QSizeF(85.6, 54), QPageSize::Millimeter));
  QPainter painter(&writer);
  painter.drawText(QPointF(100, 200), QStringLiteral("Kort"));
  painter.end();
  return file;
}

}  // namespace

TEST(cups, lists_the_queue_its_trays_and_its_card_size) {
  CupsTestServer server(TestFolder() + QStringLiteral("/queue"));
  ASSERT_TRUE(server.running());

  EXPECT_EQ(platform::CupsPrinterNames(), QStringList{QStringLiteral("Kortskrivare")});
  EXPECT_EQ(platform::CupsDefaultPrinter(), QStringLiteral("Kortskrivare"));

  // The trays are the PPD's InputSlot choices: their values and their names.
  const platform::PrinterTrays trays = platform::CupsPrinterTrays(QStringLiteral("Kortskrivare"));
  EXPECT_EQ(trays.Source, platform::TraySource::PpdInputSlot);
  QStringList listed;
  for (const platform::PaperTray &tray : trays.Trays) listed.append(tray.Value + QLatin1Char('/') + tray.Name);
  EXPECT_EQ(listed, (QStringList{"Tray1/Kortmagasin 1", "Tray2/Kortmagasin 2"}));

  // The PPD's one page size is the CR80 card, which a card job asks for.
  const platform::PrinterMedia media = platform::CupsPrinterMedia(QStringLiteral("Kortskrivare"));
  ASSERT_EQ(media.Sizes.size(), 1);
  EXPECT_EQ(media.Sizes.first().Name, QStringLiteral("CR80"));
  EXPECT_NEAR(media.Sizes.first().Mm.width(), 54.0, 0.01);
  EXPECT_NEAR(media.Sizes.first().Mm.height(), 85.6, 0.01);
  const platform::CardMediaChoice choice = platform::ChooseCardMedia(media, QSizeF(85.6, 54));
  EXPECT_EQ(choice.Kind, platform::CardMediaKind::MatchingMedia);
  EXPECT_EQ(choice.Media, QStringLiteral("CR80"));
}

TEST(cups, hands_over_a_pdf_with_its_options_or_says_why_not) {
  const QString folder = TestFolder();
  CupsTestServer server(folder + QStringLiteral("/queue"));
  ASSERT_TRUE(server.running());
  const QString pdf = WriteCardPdf(folder + QStringLiteral("/kort.pdf"));

  platform::CupsJobRequest request;
  request.Printer = QStringLiteral("Kortskrivare");
  request.PdfFile = pdf;
  request.Title = QStringLiteral("Morvik 3 - Landscape");
  request.HasOrientation = true;
  request.Landscape = true;
  request.TrayKind = platform::TraySource::PpdInputSlot;
  request.TrayValue = QStringLiteral("Tray2");
  request.Media = QStringLiteral("CR80");
  QString error;
  const int id = platform::CupsSubmitPdf(request, &error);
  ASSERT_GT(id, 0) << error.toStdString();

  const QList<CupsTestServer::Job> jobs = server.waitForPrintedJobs(1);
  ASSERT_EQ(jobs.size(), 1);
  EXPECT_EQ(jobs.first().id, id);
  EXPECT_EQ(jobs.first().title, QStringLiteral("Morvik 3 - Landscape"));
  EXPECT_EQ(jobs.first().copies, 1);
  EXPECT_EQ(jobs.first().options.value(QStringLiteral("InputSlot")), QStringLiteral("Tray2"));
  EXPECT_EQ(jobs.first().options.value(QStringLiteral("media")), QStringLiteral("CR80"));
  EXPECT_EQ(jobs.first().options.value(QStringLiteral("orientation-requested")), QStringLiteral("4"));
  EXPECT_EQ(ReadFileBytes(jobs.first().document), ReadFileBytes(pdf));

  // A queue that takes no jobs, and a server that is gone: no job, and the
  // print system's reason.
  server.command(QStringLiteral("cupsreject"), {QStringLiteral("Kortskrivare")});
  error.clear();
  EXPECT_EQ(platform::CupsSubmitPdf(request, &error), 0);
  EXPECT_FALSE(error.isEmpty());

  server.stop();
  EXPECT_TRUE(platform::CupsPrinterNames().isEmpty());
  error.clear();
  EXPECT_EQ(platform::CupsSubmitPdf(request, &error), 0);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(server.printedJobs().size(), 1);
}
