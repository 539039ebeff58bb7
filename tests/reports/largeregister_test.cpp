// A report over a register of national size is streamed to its file: the
// exports hold every card while the process's memory stays near where it was.
#include <sys/resource.h>

#include "tests/reports/output_fixture.h"
#include "tests/support/time_scale.h"

namespace {

constexpr int kCards = 100000;

// The process's peak resident size so far, in kilobytes.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class largeregister : public ReportOutputTest {
 protected:
  void SetUp() override {
    ReportOutputTest::SetUp();
    if (!ready()) return;
    // One set-based statement fills every text column of each card, so that
    // holding all rows would take far more than the limit below.
    db_->execute(QStringLiteral("DELETE FROM QzData"));
    db_->execute(QStringLiteral(
        "INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, TILLSTNR, ENAMN, FNAMN, "
        "PERSONNR, COADRESS, UTADRESS, POSTNRORT, TELEFON, DIARIENR, UTFARDAT, GILTIGTFRM, GILTIGTTOM, SKAPAT, "
        "SENAST, UTSKRIVET, SIGNATUR, EXTRA1, EXTRA2, EXTRA3, Epost) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "SELECT i, i, 1, i % 7, i % 2, 1 + i % 2, 0, 'T' || i, 'Efternamn' || ((i * 7919) % %1), "
        "'Förnamn' || (i % 997), '19' || (10 + i % 90) || '0101-' || (1000 + i % 9000), "
        "'c/o Någon Annan ' || i, 'Storgatan ' || (i % 200) || ' lägenhet ' || i, "
        "(10000 + i % 89999) || ' Ort ' || (i % 290), '070-' || (1000000 + i), 'D2018-' || i, "
        "'2018-06-01', '2018-06-12', '2023-06-12', '2018-06-01', '2018-06-05', '2018-06-12', 'hand' || (i % 100), "
        "'Ett ' || (i % 100000), 'Två ' || (i % 100000), 'Tre ' || (i % 100000), "
        "'kort' || i || '@example.se' FROM n")
                     .arg(kCards));
    ASSERT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), kCards);
  }
};

TEST_P(largeregister, EveryCardStreamedToTextAndWorkbook) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Alla"), "Sorting=[Enamn]\r\nPrintOut=Method=File\r\n");
  const QString text = reportDir_.filePath(QStringLiteral("alla.txt"));
  long before = PeakResidentKb();
  EXPECT_EQ(RunReportToFile(QStringLiteral("Alla"), text), QStringList());
  EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int lines = 0;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine();
    ASSERT_TRUE(line.endsWith("\r\n")) << lines;
    ++lines;
  }
  EXPECT_EQ(lines, kCards + 1);

  const QString workbook = reportDir_.filePath(QStringLiteral("alla.xlsx"));
  before = PeakResidentKb();
  EXPECT_EQ(RunReportToFile(QStringLiteral("Alla"), workbook), QStringList());
  EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
  QProcess unzip;
  unzip.start(QStringLiteral(MORVIK_UNZIP), {QStringLiteral("-p"), workbook, QStringLiteral("xl/worksheets/sheet1.xml")});
  ASSERT_TRUE(unzip.waitForStarted(ScaledMs(30000)));
  qint64 rows = 0;
  QByteArray tail;
  while (unzip.waitForReadyRead(ScaledMs(60000)) || unzip.bytesAvailable() > 0) {
    const QByteArray chunk = tail + unzip.readAll();
    rows += chunk.count("<row ");
    // The last bytes go with the next read, in case a "<row " is split
    // between two reads; four bytes never hold a whole one.
    tail = chunk.right(4);
    if (unzip.state() == QProcess::NotRunning && unzip.bytesAvailable() == 0) break;
  }
  unzip.waitForFinished(ScaledMs(60000));
  EXPECT_EQ(rows, kCards + 1);
}

INSTANTIATE_TEST_SUITE_P(, largeregister, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
