// A report run to its outputs: text files, workbooks, list and label print
// jobs, and the run's own messages.
#include "tests/reports/report_fixture.h"

#include <QFile>
#include <QProcess>

#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/preview.h"
#include "platform/codecs.h"
#include "reports/report_run.h"

namespace {

// The name joins suite and test, so each test and backend gets files of its own. Parameterized
// tests carry a "/" before the parameter name; turning it into "_" keeps the result one file name
// instead of a path into a folder that does not exist.
QString ShotPath(const QString &ext) {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString name = QStringLiteral("reports.%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                      QString::fromUtf8(info->name()));
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
  const QString path = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + name + ext;
  // A file left by an earlier run must go: QFile::copy refuses to overwrite, and an old PDF could
  // otherwise be read as the result of this run.
  QFile::remove(path);
  return path;
}

// Returns what the program wrote to standard output, read as UTF-8, after waiting at most 60
// seconds. Exit code and standard error are not looked at; a program that does not start gives an
// empty string.
QString RunProgram(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Adds printing to the database fixture: a print target that writes PDF files, and a responder
// that stands in for the user in the preview. Tests start a run through RunReportToFile and then
// look at the boxes it returns, the chooser requests, the print jobs or the files.
class output : public ReportSqlTest {
 protected:
  // The base goes first because it opens the database and sets folder_. Returning early here does
  // not by itself stop the test body, so each test asks ready() again.
  void SetUp() override {
    ReportSqlTest::SetUp();
    if (!ready()) return;
    // The standard layout has to lie in the report folder, since runs that print look for it
    // there. RunMessages moves this copy away to get the message about a missing layout.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"),
                            folder_ + QStringLiteral("Rapport.vxl")));
    Engine().resetForTests();
    Engine().PumpEnabled = false;
    PdfFilePrinter test;
    PdfFilePrinter office;
    office.Name = QStringLiteral("Kontorsskrivare");
    pdf_ = ShotPath(QStringLiteral(".pdf"));
    // The fixture keeps its own reference to the target so that tests can read jobs() after a run.
    // Two printers are offered, to show that a job lands on the one named Kontorsskrivare.
    target_ = std::make_shared<PdfFilePrintTarget>(pdf_, QList<PdfFilePrinter>{test, office});
    SetPrintTarget(target_);
    // The responder reads previewAnswer_ when a preview opens, so a test can change the answer
    // between two runs. It captures the fixture, which is why TearDown has to remove it.
    SetPreviewResponder([this](TdlgPreview &) {
      ++previews_;
      return previewAnswer_;
    });
  }

  // Runs also when SetUp stopped early. The responder, the target and the engine outlive a single
  // test, so they are cleared before the base takes the report unit down.
  void TearDown() override {
    SetPreviewResponder(nullptr);
    SetPrintTarget(nullptr);
    Engine().resetForTests();
    ReportSqlTest::TearDown();
  }

  // Runs the report Name with the chooser answered by File; the boxes shown.
  QStringList RunReportToFile(const QString &name, const QString &file, ReportMode mode = ReportMode::Preview) {
    // An empty file name becomes an empty list, which the hook passes on as a cancelled chooser.
    // Runs that only print use this too, as they need no file.
    RunHook hook(file.isEmpty() ? QStringList() : QStringList{file});
    RunReport(name, mode, false);
    // Copied out because the hook is gone when this method returns. Each run replaces the list, so
    // requests_ describes the latest run alone.
    requests_ = hook.requests;
    return hook.boxes;
  }

  std::shared_ptr<PdfFilePrintTarget> target_;
  QString pdf_;
  int previews_ = 0;
  PreviewAnswer previewAnswer_ = PreviewAnswer::Close;
  QList<FileChooserRequest> requests_;
};

TEST_P(output, TextFileHoldsOneLinePerCardInTheReportsOrder) {
  if (!ready()) return;
  // The value holds a TAB and all three kinds of line break. CR LF must count as one break:
  // "b\r\nc" becomes "b c" with a single blank, not two.
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 13"), {QStringLiteral("a\tb\r\nc\rd\ne")});
  WriteReport(QStringLiteral("Fil"),
              "Fields=Enamn;Status;extra1;Passage\r\nRules=Enamn:=:Lind\r\nSorting=[tillstnr]\r\nPrintOut=Method=File\r\n"
              "Layout=Standard\r\n");
  const QString out = reportDir_.filePath(QStringLiteral("ut/lista"));
  QDir().mkpath(reportDir_.filePath(QStringLiteral("ut")));
  // The report is stored as "Fil" but asked for as "fil": lookup ignores case, while the file name
  // proposed below keeps the spelling of the request.
  EXPECT_TRUE(RunReportToFile(QStringLiteral("fil"), out).isEmpty());
  ASSERT_EQ(requests_.size(), 1);
  EXPECT_EQ(requests_.first().fileName, folder_ + QStringLiteral("fil.txt"));
  EXPECT_EQ(requests_.first().folder, folder_);
  EXPECT_EQ(requests_.first().filter, QStringLiteral("Textfile (*.txt);;Excel-arbetsbok (*.xlsx)"));
  // No extension: ".txt"; Windows-1252 and CR LF; TAB as ";", line breaks as a blank.
  const QByteArray bytes = ReadFileBytes(out + QStringLiteral(".txt"));
  // The escapes are single Windows-1252 bytes, D6 for Ö, E4 for ä and F6 for ö. Codes are written
  // as names from ValueLists: Status 1 is "Giltigt" and Passage 1 "Passagerare". An empty value
  // keeps its column, hence the two TABs in a row in the last line.
  EXPECT_EQ(bytes, QByteArray("Efternamn\tStatus\t\xd6vrigt 1\tG\xe4ller f\xf6r\r\n"
                              "Lind\tGiltigt\ta;b c d e\tPassagerare\r\n"
                              "Lind\tEj utskrivet\t\tPassagerare\r\n"));
  // A successful save remembers the folder with its closing slash; the next test shows that a
  // failed one leaves it alone.
  EXPECT_EQ(ReportUnit().LastFileFolder, reportDir_.filePath(QStringLiteral("ut/")));
  EXPECT_FALSE(ReportUnit().ReportBusy);

  // A value Windows-1252 cannot hold turns the whole file into UTF-8.
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 15"), {QStringLiteral("Łukasz")});
  // This time the name already ends in ".txt", so nothing is added to it, and the file from the
  // first run is replaced.
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Fil"), out + QStringLiteral(".txt")).isEmpty());
  const QByteArray utf8 = ReadFileBytes(out + QStringLiteral(".txt"));
  EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF"));
  // The first three bytes are the byte order mark, so the text starts at offset 3. The captions
  // are compared again because the change of encoding covers the heading line as well.
  EXPECT_EQ(QString::fromUtf8(utf8.mid(3)),
            QStringLiteral("Efternamn\tStatus\tÖvrigt 1\tGäller för\r\nLind\tGiltigt\ta;b c d e\tPassagerare\r\n"
                           "Lind\tEj utskrivet\tŁukasz\tPassagerare\r\n"));
}

TEST_P(output, FilesThatCannotBeWrittenKeepTheOldOneAndSaySo) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Fil"), "Fields=Enamn\r\nPrintOut=Method=File\r\n");
  // The folder serves as a marker: it is put in place before the runs and compared at the end, to
  // show that neither a cancelled nor a failed save changes LastFileFolder.
  const QString before = ReportUnit().LastFileFolder = QStringLiteral("/nowhere/");
  // A cancelled chooser writes nothing.
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Fil"), QString(QLatin1String(""))).isEmpty());

  // A folder in the file's place, and a file in the folder's place.
  const QString folderInPlace = reportDir_.filePath(QStringLiteral("lista.txt"));
  QDir().mkpath(folderInPlace);
  QStringList boxes = RunReportToFile(QStringLiteral("Fil"), folderInPlace);
  ASSERT_EQ(boxes.size(), 1);
  // Only the start of the message is compared; what follows the line break is left open.
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Filen %1 kunde inte sparas.\n").arg(folderInPlace)));
  EXPECT_TRUE(QFileInfo(folderInPlace).isDir());

  // "block" is an ordinary file, so no path below it can be created. The loop tries both the text
  // and the workbook extension, and the file must still hold "old" afterwards.
  ASSERT_TRUE(WriteFileBytes(reportDir_.filePath(QStringLiteral("block")), "old"));
  for (const char *name : {"block/x.txt", "block/x.xlsx"}) {
    boxes = RunReportToFile(QStringLiteral("Fil"), reportDir_.filePath(QString::fromUtf8(name)));
    ASSERT_EQ(boxes.size(), 1) << name;
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Filen ")) ||
                boxes.first().startsWith(QStringLiteral("Kunde inte skapa Excel-filen ")))
        << boxes.first().toStdString();
  }
  EXPECT_EQ(ReadFileBytes(reportDir_.filePath(QStringLiteral("block"))), QByteArray("old"));
  EXPECT_EQ(ReportUnit().LastFileFolder, before);
  EXPECT_FALSE(ReportUnit().ReportBusy);
}

TEST_P(output, WorkbookHoldsTextCellsUnderBoldCaptions) {
  if (!ready()) return;
  // Text that starts with "=" is what a spreadsheet would take for a formula. It has to arrive as
  // the plain string "=1+1".
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 13"), {QStringLiteral("=1+1")});
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 15"), {QStringLiteral("a\tb")});
  WriteReport(QStringLiteral("Xl"),
              "Fields=Enamn;tillstnr;extra1\r\nRules=Enamn:=:Lind\r\nSorting=[tillstnr]\r\nPrintOut=Method=File\r\n");
  // The extension in capitals must still select the workbook format, and the old content put there
  // next must be replaced.
  const QString out = reportDir_.filePath(QStringLiteral("kort.XLSX"));
  ASSERT_TRUE(WriteFileBytes(out, "old"));
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Xl"), out).isEmpty());
  QFile::copy(out, ShotPath(QStringLiteral(".xlsx")));
  // Prints value, data type and bold flag of each cell. openpyxl reports "s" for a string, "n" for
  // a number and "f" for a formula, so "00004:s:False" shows that the leading zeros survived as
  // text.
  const QString cells = RunProgram(QStringLiteral(MORVIK_SYSTEM_PYTHON3),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, openpyxl\n"
                                            "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                            "ws = wb['Data']\n"
                                            "print(wb.sheetnames)\n"
                                            "for row in ws.iter_rows():\n"
                                            "  print('|'.join('%s:%s:%s' % (c.value, c.data_type, c.font.b) for c in row))\n"
                                            "print(ws.column_dimensions['A'].width)\n"),
                             out});
  EXPECT_EQ(cells, QStringLiteral("['Data']\n"
                                  "Efternamn:s:True|TillstNr:s:True|Övrigt 1:s:True\n"
                                  "Lind:s:False|00004:s:False|=1+1:s:False\n"
                                  "Lind:s:False|00015:s:False|a;b:s:False\n"
                                  "30.7109375\n"))
      << cells.toStdString();
  // The cells are shared or inline strings, never formulas.
  const QString sheet = RunProgram(QStringLiteral(MORVIK_UNZIP), {QStringLiteral("-p"), out, QStringLiteral("xl/worksheets/sheet1.xml")});
  EXPECT_FALSE(sheet.contains(QStringLiteral("<f>"))) << sheet.toStdString();
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(reportDir_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

TEST_P(output, ListPrintsThroughTheStandardLayout) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Giltiga kort"),
              ReadFileBytes(FixturePath(QStringLiteral("reports/Giltiga kort.rep"))));
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Giltiga kort"), QString(), ReportMode::Print).isEmpty());
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Printer, QStringLiteral("Kontorsskrivare"));
  // The option -layout keeps the words of a table row on one line, and "-" sends the text to
  // standard output, where RunProgram picks it up.
  const QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {QStringLiteral("-layout"), pdf_, QStringLiteral("-")});
  for (const char *expected : {"Giltiga kort", "Efternamn", "Förnamn", "TillstNr", "Giltigt tom", "Andersson",
                               "Östen", "2023-05-28", "00009", "Lind"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Sorted by surname: Andersson, Lind, Öberg.
  EXPECT_LT(text.indexOf(QStringLiteral("Andersson")), text.indexOf(QStringLiteral("Lind")));
  // In Swedish Ö comes after Z, so Öberg follows Lind. If the name were missing, indexOf would
  // give -1 and the comparison would fail as well.
  EXPECT_LT(text.indexOf(QStringLiteral("Lind")), text.indexOf(QStringLiteral("Öberg")));

  // A preview shows its page; printing from it prints the whole report.
  previewAnswer_ = PreviewAnswer::Print;
  // The default mode is Preview, so the job count goes from 1 to 2 only because the responder now
  // answers Print.
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Giltiga kort"), QString()).isEmpty());
  EXPECT_GE(previews_, 1);
  EXPECT_EQ(target_->jobs().size(), 2);
}

TEST_P(output, LabelsGetEveryFieldByNameAndCaption) {
  if (!ready()) return;
  // Items are separated by TABs. The texts sit at 19, 24 and 29 with a height of 5, so they do not
  // overlap. Enamn is a column name, whereas Förnamn is the caption of the column FNAMN, which
  // covers both ways to name a field.
  const QStringList lines = {
      "typcsz\twid210,00\thei297,00\tetk3\tetr8\teml0\temt17\temr0\temb0\t",
      "typdtx\tlft2,00\ttop19,00\twid60,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatEnamn[DB]\t",
      "typdtx\tlft2,00\ttop24,00\twid60,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatFörnamn[DB]\t",
      "typdtx\tlft2,00\ttop29,00\twid60,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatStatus[DB]\t",
  };
  // Written in lower case while the report asks for "Etiketter.vxe", so the layout too must be
  // found whatever its case.
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("etiketter.vxe"),
                             platform::EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
  // Only Enamn is the report's field; labels see every field, by name and by caption.
  WriteReport(QStringLiteral("Etiketter"),
              "Fields=Enamn\r\nRules=Enamn:=:Lind+=Andersson\r\nSorting=[tillstnr]\r\n"
              "PrintOut=Method=Printer;Printer=Testskrivare\r\nLayout=Etiketter.vxe\r\n");
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Etiketter"), QString(), ReportMode::Print).isEmpty());
  ASSERT_EQ(target_->jobs().size(), 1);
  const QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {pdf_, QStringLiteral("-")});
  for (const char *expected : {"Andersson", "Östen", "Lind", "Karin", "Giltigt", "Ej utskrivet"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Two cards carry each surname and every card gets one label, so a count of 2 rules out both a
  // lost and a repeated label.
  EXPECT_EQ(text.count(QStringLiteral("Lind")), 2);
  EXPECT_EQ(text.count(QStringLiteral("Andersson")), 2);
}

TEST_P(output, RunMessages) {
  if (!ready()) return;
  // Each case expects exactly one box, so a run that stops must not go on to a second message. A
  // name that leads out of the report folder is answered like any unknown name.
  EXPECT_EQ(RunReportToFile(QStringLiteral("Saknas"), QString()), QStringList({"Rapporten Saknas saknas."}));
  EXPECT_EQ(RunReportToFile(QStringLiteral("../x"), QString()), QStringList({"Rapporten ../x saknas."}));
  WriteReport(QStringLiteral("Tom"), "Rules=Enamn:=:Ingen\r\nPrintOut=Method=Printer\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Tom"), QString()), QStringList({"Inget att rapportera."}));
  WriteReport(QStringLiteral("Utan"), "Rules=Enamn:=:Lind\r\nPrintOut=Method=Printer\r\n");
  // Print mode needs a printer, and this report names the method alone. The rule does select
  // cards, so the run gets past the message about nothing to report.
  EXPECT_EQ(RunReportToFile(QStringLiteral("Utan"), QString(), ReportMode::Print),
            QStringList({"Skrivare måste anges."}));
  // A layout with a folder part counts as missing; with no standard layout
  // anywhere the run ends.
  WriteReport(QStringLiteral("Ut"), "Rules=Enamn:=:Lind\r\nLayout=sub/Rapport.vxl\r\nPrintOut=Method=Printer\r\n");
  QDir(folder_).mkdir(QStringLiteral("sub"));
  // The layout does exist at the path the report gives, so it is the folder part that makes it
  // count as missing. The move also takes away the standard layout that could have replaced it.
  ASSERT_TRUE(QFile::rename(folder_ + QStringLiteral("Rapport.vxl"), folder_ + QStringLiteral("sub/Rapport.vxl")));
  EXPECT_EQ(RunReportToFile(QStringLiteral("Ut"), QString()), QStringList({"Layout saknas."}));
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_FALSE(ReportUnit().ReportBusy);
}

// Runs every test once per backend. With the empty prefix the suite is plainly "output", and the
// backend follows the test name after a "/".
INSTANTIATE_TEST_SUITE_P(, output, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
