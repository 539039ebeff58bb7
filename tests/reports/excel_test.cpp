// Reports written as Excel workbooks: one sheet "Data", the captions in bold,
// every value a text cell.
#include "tests/reports/output_fixture.h"
#include "tests/support/file_size_limit.h"

namespace {

class excel : public ReportOutputTest {
 protected:
  // Each row of the workbook's sheet "Data" as value:type:bold cells joined
  // by "|", then the width of column A; the sheet names first.
  QString Cells(const QString &workbook) {
    return RunProgram(QStringLiteral(MORVIK_SYSTEM_PYTHON3),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sys, openpyxl\n"
                                      "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                      "ws = wb['Data']\n"
                                      "print(wb.sheetnames)\n"
                                      "for row in ws.iter_rows():\n"
                                      "  print('|'.join('%s:%s:%s' % (c.value, c.data_type, c.font.b) for c in row))\n"
                                      "print(ws.column_dimensions['A'].width)\n"),
                       workbook});
  }
};

// The golden report of the text file tests as a workbook.
TEST_P(excel, Workbook) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Giltiga"),
              "Fields=Enamn;Fnamn;Status;Passage;Giltigttom\r\nSorting=[Enamn];[Fnamn]\r\n"
              "Rules=Status:=:1;Giltigttom:>=:{Dagens datum}\r\nPrintOut=Method=File\r\n");
  const QString out = ShotPath(QStringLiteral(".xlsx"));
  EXPECT_EQ(RunReportToFile(QStringLiteral("Giltiga"), out), QStringList());
  EXPECT_TRUE(RunProgram(QStringLiteral(MORVIK_FILE), {QStringLiteral("-b"), out})
                  .startsWith(QStringLiteral("Microsoft Excel 2007+")));
  const QString cells = Cells(out);
  EXPECT_EQ(cells, QStringLiteral("['Data']\n"
                                  "Efternamn:s:True|Förnamn:s:True|Status:s:True|Gäller för:s:True|Giltigt tom:s:True\n"
                                  "Andersson:s:False|Östen:s:False|Giltigt:s:False|Förare:s:False|2023-05-28:s:False\n"
                                  "Lind:s:False|Karin:s:False|Giltigt:s:False|Passagerare:s:False|2019-10-20:s:False\n"
                                  "Öberg:s:False|Anna:s:False|Giltigt:s:False|Förare:s:False|2021-02-10:s:False\n"
                                  "30.7109375\n"))
      << cells.toStdString();

  // One record: the captions and its row.
  WriteReport(QStringLiteral("En"), "Fields=Enamn\r\nRules=Tillstnr:=:00004\r\nPrintOut=Method=File\r\n");
  const QString one = reportDir_.filePath(QStringLiteral("en.xlsx"));
  EXPECT_EQ(RunReportToFile(QStringLiteral("En"), one), QStringList());
  EXPECT_EQ(Cells(one), QStringLiteral("['Data']\nEfternamn:s:True\nLind:s:False\n30.7109375\n"));

  // A target folder that is not there.
  const QString nowhere = reportDir_.filePath(QStringLiteral("saknas/en.xlsx"));
  const QStringList boxes = RunReportToFile(QStringLiteral("En"), nowhere);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Kunde inte skapa Excel-filen %1.").arg(nowhere)))
      << boxes.first().toStdString();
  EXPECT_FALSE(QFileInfo::exists(reportDir_.filePath(QStringLiteral("saknas"))));

  // A full disk (no file may grow): the cause in Swedish, not the library's
  // "Zip generic error ZIP_ERRNO while creating the xlsx file."; no file.
  const QString full = reportDir_.filePath(QStringLiteral("full.xlsx"));
  QStringList fullBoxes;
  WithFileSizeLimit(0, [&] {
    fullBoxes = RunReportToFile(QStringLiteral("En"), full);
    return true;
  });
  EXPECT_EQ(fullBoxes, QStringList{QStringLiteral("Kunde inte skapa Excel-filen %1.\nDisken är full.").arg(full)});
  EXPECT_FALSE(QFileInfo::exists(full));
}

TEST_P(excel, WorkbookHoldsTextCellsUnderBoldCaptions) {
  if (!ready()) return;
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 13"), {QStringLiteral("=1+1")});
  db_->execute(QStringLiteral("UPDATE QzData SET EXTRA1 = ? WHERE ID_KORT = 15"), {QStringLiteral("a\tb")});
  WriteReport(QStringLiteral("Xl"),
              "Fields=Enamn;tillstnr;extra1\r\nRules=Enamn:=:Lind\r\nSorting=[tillstnr]\r\nPrintOut=Method=File\r\n");
  const QString out = reportDir_.filePath(QStringLiteral("kort.XLSX"));
  ASSERT_TRUE(WriteFileBytes(out, "old"));
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Xl"), out).isEmpty());
  QFile::copy(out, ShotPath(QStringLiteral(".xlsx")));
  const QString cells = Cells(out);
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

INSTANTIATE_TEST_SUITE_P(, excel, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
