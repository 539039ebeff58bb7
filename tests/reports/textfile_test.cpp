// Reports written as text files: Windows-1252 (UTF-8 with a mark when a value
// needs it), TAB between values, CR LF after each line.
#include <QTimer>

#include "common/messages/end_request.h"
#include "common/ui/status_windows.h"
#include "tests/reports/output_fixture.h"

namespace {

class textfile : public ReportOutputTest {
 protected:
  void endWhileWriting(const QString &fileName, const QByteArray &old);
};

inline const char *kGoldenReport =
    "Fields=Enamn;Fnamn;Status;Passage;Giltigttom\r\nSorting=[Enamn];[Fnamn]\r\n"
    "Rules=Status:=:1;Giltigttom:>=:{Dagens datum}\r\nPrintOut=Method=File\r\n";

// The valid cards with their coded values as text, byte for byte.
TEST_P(textfile, Golden) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Giltiga"), kGoldenReport);
  const QString out = ShotPath(QStringLiteral(".txt"));
  EXPECT_EQ(RunReportToFile(QStringLiteral("Giltiga"), out), QStringList());
  EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(FixturePath(QStringLiteral("reports/golden.txt"))));
}

TEST_P(textfile, TextFileHoldsOneLinePerCardInTheReportsOrder) {
  if (!ready()) return;
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 13"), {QStringLiteral("a\tb\r\nc\rd\ne")});
  WriteReport(QStringLiteral("Fil"),
              "Fields=Enamn;Status;extra1;Passage\r\nRules=Enamn:=:Lind\r\nSorting=[tillstnr]\r\nPrintOut=Method=File\r\n"
              "Layout=Standard\r\n");
  const QString out = reportDir_.filePath(QStringLiteral("ut/lista"));
  QDir().mkpath(reportDir_.filePath(QStringLiteral("ut")));
  EXPECT_TRUE(RunReportToFile(QStringLiteral("fil"), out).isEmpty());
  ASSERT_EQ(requests_.size(), 1);
  EXPECT_EQ(requests_.first().fileName, folder_ + QStringLiteral("fil.txt"));
  EXPECT_EQ(requests_.first().folder, folder_);
  EXPECT_EQ(requests_.first().filter, QStringLiteral("Textfiler (*.txt);;Excel-arbetsböcker (*.xlsx)"));
  // No extension: ".txt"; Windows-1252 and CR LF; TAB as ";", line breaks as a blank.
  const QByteArray bytes = ReadFileBytes(out + QStringLiteral(".txt"));
  EXPECT_EQ(bytes, QByteArray("Efternamn\tStatus\t\xd6vrigt 1\tG\xe4ller f\xf6r\r\n"
                              "Lind\tGiltigt\ta;b c d e\tPassagerare\r\n"
                              "Lind\tEj utskrivet\t\tPassagerare\r\n"));
  EXPECT_EQ(ReportUnit().LastFileFolder, reportDir_.filePath(QStringLiteral("ut/")));
  EXPECT_FALSE(ReportUnit().ReportBusy);

  // A value Windows-1252 cannot hold turns the whole file into UTF-8.
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 15"), {QStringLiteral("Łukasz")});
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Fil"), out + QStringLiteral(".txt")).isEmpty());
  const QByteArray utf8 = ReadFileBytes(out + QStringLiteral(".txt"));
  EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(QString::fromUtf8(utf8.mid(3)),
            QStringLiteral("Efternamn\tStatus\tÖvrigt 1\tGäller för\r\nLind\tGiltigt\ta;b c d e\tPassagerare\r\n"
                           "Lind\tEj utskrivet\tŁukasz\tPassagerare\r\n"));
}

// The folder settings keep their stored form ("Rapporter\", relative to the
// program folder): the file is proposed as the report's name in that folder
// of this system, never as a name holding "\".
TEST_P(textfile, StoredFolderFormsBecomeFoldersOfThisSystem) {
  if (!ready()) return;
  const QString program = TestProgramFolder() + QLatin1Char('/');
  QDir(program).mkpath(QStringLiteral("Rapporter"));
  ASSERT_TRUE(QFile::copy(folder_ + QStringLiteral("Rapport.vxl"), program + QStringLiteral("Rapporter/Rapport.vxl")));
  folder_ = QStringLiteral("Rapporter\\");
  ReportUnit().LastFileFolder = QStringLiteral("Rapporter\\");
  WriteFileBytes(program + QStringLiteral("Rapporter/Alla kort.rep"), "Fields=Enamn\r\nPrintOut=Method=File\r\n");
  const QString out = program + QStringLiteral("Rapporter/Alla kort.txt");
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Alla kort"), out).isEmpty());
  ASSERT_EQ(requests_.size(), 1);
  EXPECT_EQ(requests_.first().folder, program + QStringLiteral("Rapporter/"));
  EXPECT_EQ(requests_.first().fileName, program + QStringLiteral("Rapporter/Alla kort.txt"));
  EXPECT_TRUE(QFileInfo(out).isFile());
  QDir(program + QStringLiteral("Rapporter")).removeRecursively();
}

TEST_P(textfile, FilesThatCannotBeWrittenKeepTheOldOneAndSaySo) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Fil"), "Fields=Enamn\r\nPrintOut=Method=File\r\n");
  const QString before = ReportUnit().LastFileFolder = QStringLiteral("/nowhere/");
  // A cancelled chooser writes nothing.
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Fil"), QString(QLatin1String(""))).isEmpty());

  // A folder in the file's place, and a file in the folder's place.
  const QString folderInPlace = reportDir_.filePath(QStringLiteral("lista.txt"));
  QDir().mkpath(folderInPlace);
  QStringList boxes = RunReportToFile(QStringLiteral("Fil"), folderInPlace);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Filen %1 kunde inte sparas.\n").arg(folderInPlace)));
  EXPECT_TRUE(QFileInfo(folderInPlace).isDir());

  ASSERT_TRUE(WriteFileBytes(reportDir_.filePath(QStringLiteral("block")), "old"));
  for (const char *name : {"block/x.txt", "block/x.xlsx"}) {
    boxes = RunReportToFile(QStringLiteral("Fil"), reportDir_.filePath(QString::fromUtf8(name)));
    ASSERT_EQ(boxes.size(), 1) << name;
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Filen ")) ||
                boxes.first().startsWith(QStringLiteral("Kunde inte skapa Excel-filen ")))
        << boxes.first().toStdString();
  }
  EXPECT_EQ(ReadFileBytes(reportDir_.filePath(QStringLiteral("block"))), QByteArray("old"));
  // Nothing else is left behind, not even a temporary file.
  EXPECT_EQ(QDir(reportDir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            QStringList({"Fil.rep", "Rapport.vxl", "block", "lista.txt"}));
  EXPECT_TRUE(QDir(folderInPlace).isEmpty());
  EXPECT_EQ(ReportUnit().LastFileFolder, before);
  EXPECT_FALSE(ReportUnit().ReportBusy);
}

// A logout while a report is written to a file: the run asks for the end of
// the program from the first event it lets through once the file's progress
// window is up (the file begun, its captions written). The file stops
// before its next row, without a message, and nothing of it is left: no
// new file, an old one of that name as it was, no temporary file. One case
// per process: an end asked for is not taken back.
void textfile::endWhileWriting(const QString &fileName, const QByteArray &old) {
  WriteReport(QStringLiteral("Fil"), "Fields=Enamn;Fnamn;Status\r\nPrintOut=Method=File\r\n");
  if (!old.isNull()) ASSERT_TRUE(WriteFileBytes(fileName, old));
  const QStringList before =
      QDir(QFileInfo(fileName).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  QTimer asker;
  asker.setInterval(0);
  bool begun = false;
  QObject::connect(&asker, &QTimer::timeout, [&] {
    if (!ProgressDlg()) return;
    begun = true;
    RequestEnd();
    asker.stop();
  });
  asker.start();
  EXPECT_EQ(RunReportToFile(QStringLiteral("Fil"), fileName), QStringList());
  EXPECT_TRUE(begun);
  if (old.isNull())
    EXPECT_FALSE(QFileInfo::exists(fileName));
  else
    EXPECT_EQ(ReadFileBytes(fileName), old);
  EXPECT_EQ(QDir(QFileInfo(fileName).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
  EXPECT_FALSE(ReportUnit().ReportBusy);
}

TEST_P(textfile, EndStopsATextFileAndLeavesNone) {
  if (!ready()) return;
  endWhileWriting(reportDir_.filePath(QStringLiteral("lista.txt")), QByteArray());
}

TEST_P(textfile, EndStopsAWorkbookAndKeepsTheOldFile) {
  if (!ready()) return;
  endWhileWriting(reportDir_.filePath(QStringLiteral("lista.xlsx")), QByteArray("den gamla filen"));
}

INSTANTIATE_TEST_SUITE_P(, textfile, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
