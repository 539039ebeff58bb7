// Hostile report definitions: each is refused with its message before any
// statement runs, or runs with its values bound and selects only the cards
// they match. The card table is unchanged after every case.
#include "tests/reports/report_fixture.h"

#include <QFile>

#include "database/sql_helpers.h"
#include "platform/codecs.h"
#include "reports/report_run.h"

namespace {

// Runs report definitions with SQL fragments in their rules, sort orders and field lists through
// the real report code, on SQLite and on PostgreSQL. RunToFile stores a definition, answers the
// file chooser and returns the two things a run leaves to compare: the message boxes and the lines
// of the text file. SetUp notes the table names before any report has run, so the main test can
// tell after each definition that no table came or went.
class injection : public ReportSqlTest {
 protected:
  void SetUp() override {
    ReportSqlTest::SetUp();
    // A plain return from SetUp does not stop the test, so the test bodies repeat this check.
    if (!ready()) return;
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"),
                            folder_ + QStringLiteral("Rapport.vxl")));
    tables_ = TableList();
  }

  QStringList TableList() {
    QString tables, views, system;
    GetTableList(*db_, tables, views, system);
    return tables.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  }

  // Runs the report to a text file; the boxes shown and the file's lines
  // (empty when none was written).
  QStringList RunToFile(const QByteArray &definition, QStringList &boxes) {
    WriteReport(QStringLiteral("R"), definition);
    const QString out = reportDir_.filePath(QStringLiteral("out.txt"));
    // The path is the same for every case. Without this, the three lines written by the "Lind+="
    // case would be read again for the refused sort order after it.
    QFile::remove(out);
    // The hook has to exist before RunReport asks for a file, and its boxes are read before it
    // goes out of scope.
    RunHook hook({out});
    RunReport(QStringLiteral("R"), ReportMode::Preview, false);
    boxes = hook.boxes;
    const QString text = platform::DecodeAnsiOrBom(ReadFileBytes(out));
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  QStringList tables_;
};

// A rule is field:condition:value. "Status:=1" therefore has "=1" as its condition and is refused,
// while "Enamn:=:x' OR '1'='1" is well formed, runs with the whole text as its value and finds
// nobody.
TEST_P(injection, HostileDefinitionsAreRefusedOrBound) {
  if (!ready()) return;
  const QByteArray head = "PrintOut=Method=File\r\nLayout=Standard\r\nFields=Enamn\r\n";
  const struct {
    const char *lines;
    const char *message;  // the refusal, or empty when the report runs
    int rows;             // data lines written when it runs
  } cases[] = {
      {"Rules=Enamn]) OR 1=1 --:=:x",
       "Regeln \"Enamn]) OR 1=1 --:=:x\" kan inte användas: fältet finns inte i kortregistret.", 0},
      {"Rules=Status:= '1' OR '1'='1:1",
       "Regeln \"Status:= '1' OR '1'='1:1\" kan inte användas: villkoret \"= '1' OR '1'='1\" är inte tillåtet.", 0},
      {"Rules=Status:=1;DELETE FROM QzData;--:1",
       "Regeln \"Status:=1\" kan inte användas: villkoret \"=1\" är inte tillåtet.", 0},
      {"Rules=Enamn:=:x' OR '1'='1", "Inget att rapportera.", 0},
      // ";" ends a rule in the file, so the rest becomes rules of their own.
      {"Rules=Enamn:=:'); DELETE FROM QzData; --",
       "Regeln \" DELETE FROM QzData\" kan inte användas: fältet finns inte i kortregistret.", 0},
      {"Rules=Enamn:=:x'') OR (''1''=''1", "Inget att rapportera.", 0},
      {"Rules=Enamn:=:Ann+=x' OR 'a'='a", "Inget att rapportera.", 0},
      {"Rules=Enamn:=:Lind+=x' OR 'a'='a", "", 2},
      {"Sorting=DELETE FROM QzData",
       "Sorteringen \"DELETE FROM QzData\" kan inte användas: fältet finns inte i kortregistret.", 0},
      {"Sorting=[Enamn]]; DROP TABLE QzData; --",
       "Sorteringen \"[Enamn]]\" kan inte användas: fältet finns inte i kortregistret.", 0},
      {"Rules=Utfardat:=:1' OR 1=1-",
       "Regeln \"Utfardat:=:1' OR 1=1-\" kan inte användas: \"1' OR 1=1-\" är inte ett giltigt datum.", 0},
  };
  // With this type the value of an Utfardat rule must be a date, which the last case relies on for
  // its message.
  ReportUnit().FieldTypeList = QStringLiteral("Utfardat=DateTime");
  for (const auto &c : cases) {
    QStringList boxes;
    const QStringList lines = RunToFile(head + c.lines + "\r\n", boxes);
    // "Inget att rapportera." also takes this branch: the query ran but matched no card, and no
    // file is written.
    if (*c.message) {
      EXPECT_EQ(boxes, QStringList({QString::fromUtf8(c.message)})) << c.lines;
      EXPECT_TRUE(lines.isEmpty()) << c.lines;
    } else {
      EXPECT_TRUE(boxes.isEmpty()) << c.lines << ": " << boxes.join('|').toStdString();
      // The extra line is the caption row: two cards named Lind give three lines.
      EXPECT_EQ(lines.size(), c.rows + 1) << c.lines;
    }
    EXPECT_EQ(Tally(), QStringLiteral("15/120")) << c.lines;
    EXPECT_EQ(TableList(), tables_) << c.lines;
    EXPECT_FALSE(ReportUnit().ReportBusy);
  }
}

// An unknown field in a rule or sort order stops the report, but here the run goes on with the
// fields that are left. The list is split at ";", so " --" counts as a field of its own and keeps
// its leading space in the message.
TEST_P(injection, UnknownFieldsAreDroppedWithTheirMessage) {
  if (!ready()) return;
  QStringList boxes;
  const QStringList lines =
      RunToFile("Fields=Enamn;Fnamn) FROM Settings; --\r\nRules=Status:=:4\r\nPrintOut=Method=File\r\n", boxes);
  EXPECT_EQ(boxes, QStringList({"Fälten Fnamn) FROM Settings,  -- saknas bland tillgängliga fält och har tagist "
                                "bort från rapporten."}))
      << boxes.join('|').toStdString();
  EXPECT_EQ(lines, QStringList({"Efternamn", "Öberg"}));
  EXPECT_EQ(Tally(), QStringLiteral("15/120"));
}

TEST_P(injection, ListReportTakesOnlyTheCardListsSafeCondition) {
  if (!ready()) return;
  // The card list's own builder quotes what a search box holds.
  ReportUnit().ListCondition = QStringLiteral("UPPER(ENAMN) LIKE 'X'' OR ''1''=''1%'");
  QStringList boxes;
  const QStringList lines = RunToFile("Fields=Enamn\r\nPrintOut=Method=File\r\nCurrentDataset=1\r\n", boxes);
  EXPECT_EQ(boxes, QStringList({"Inget att rapportera."}));
  EXPECT_TRUE(lines.isEmpty());
}

TEST_P(injection, RunConnectionCannotWrite) {
  if (!ready()) return;
  DbConnection reader;
  reader.open(db_->connectionString(), DbConnection::OpenMode::ReadOnly);
  EXPECT_THROW(reader.execute(QStringLiteral("DELETE FROM QzData")), DbError);
  EXPECT_EQ(Tally(), QStringLiteral("15/120"));
}

INSTANTIATE_TEST_SUITE_P(, injection, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
