// Files with numbers written under the locale of an office's desktop (the
// tests run under LANG=sv_SE.UTF-8) and read back by outside readers: a
// workbook, a report to .xlsx, metafiles' SVG and a report printed to PDF.
// Under that locale the C library writes "0,7" unless the program keeps its
// numbers in the C form.
#include "tests/reports/output_fixture.h"

#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "platform/metafile.h"
#include "platform/xlsx_workbook.h"
#include "tests/layout_engine/metafile_fixtures.h"

namespace {

// The first sheet's name, column A's width and the page margins (left,
// right, top, bottom, header, footer) as openpyxl reads them; its last line
// of complaint when it cannot read the file.
QString WorkbookNumbers(const QString &file) {
  QProcess python;
  python.start(QStringLiteral(MORVIK_SYSTEM_PYTHON3),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, openpyxl\n"
                               "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                               "m = ws.page_margins\n"
                               "print(ws.title, ws.column_dimensions['A'].width, m.left, m.right, m.top, m.bottom, "
                               "m.header, m.footer)\n"),
                file});
  python.waitForFinished(-1);
  const QString out = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
  if (python.exitCode() == 0) return out;
  const QStringList complaint = QString::fromUtf8(python.readAllStandardError()).trimmed().split(u'\n');
  return QStringLiteral("openpyxl: ") + complaint.last();
}

// Every length attribute of the SVG reads as a C number, and Qt's SVG reader
// takes the picture at its size.
void ExpectSvgReadable(const QByteArray &svg, const QSizeF &size) {
  QXmlStreamReader xml(svg);
  int lengths = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
      static const QStringList kLengths = {QStringLiteral("x"),     QStringLiteral("y"),     QStringLiteral("width"),
                                           QStringLiteral("height"), QStringLiteral("stroke-width"),
                                           QStringLiteral("x1"),    QStringLiteral("y1"),    QStringLiteral("x2"),
                                           QStringLiteral("y2"),    QStringLiteral("rx"),    QStringLiteral("ry")};
      if (!kLengths.contains(attribute.name().toString())) continue;
      bool ok = false;
      attribute.value().toDouble(&ok);
      EXPECT_TRUE(ok) << "<" << xml.name().toString().toStdString() << " " << attribute.name().toString().toStdString()
                      << "=\"" << attribute.value().toString().toStdString() << "\">";
      ++lengths;
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(lengths, 0) << svg.toStdString();
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid()) << svg.toStdString();
  EXPECT_NEAR(renderer.viewBoxF().width(), size.width(), 0.01) << svg.toStdString();
  EXPECT_NEAR(renderer.viewBoxF().height(), size.height(), 0.01) << svg.toStdString();
}

class swedish : public ReportOutputTest {};

TEST_P(swedish, FilesWithNumbersReadBack) {
  if (!ready()) return;
  // A workbook of the platform layer, with a column width of its own.
  {
    const QString file = ShotPath(QStringLiteral(".xlsx"));
    platform::XlsxWorkbook workbook(file, reportDir_.path());
    ASSERT_TRUE(workbook.addSheet(QStringLiteral("Blad")));
    ASSERT_TRUE(workbook.setColumnWidth(0, 12.5));
    ASSERT_TRUE(workbook.writeString(0, 0, QStringLiteral("Öberg")));
    ASSERT_TRUE(workbook.close()) << workbook.errorText().toStdString();
    EXPECT_EQ(WorkbookNumbers(file), QStringLiteral("Blad 13.28515625 0.7 0.7 0.75 0.75 0.3 0.3"));
  }

  // A report to .xlsx.
  WriteReport(QStringLiteral("Giltiga"), "Fields=Enamn;Fnamn\r\nRules=Status:=:1\r\nPrintOut=Method=File\r\n");
  const QString report = reportDir_.filePath(QStringLiteral("giltiga.xlsx"));
  EXPECT_EQ(RunReportToFile(QStringLiteral("Giltiga"), report), QStringList());
  EXPECT_EQ(WorkbookNumbers(report), QStringLiteral("Data 30.7109375 0.7 0.7 0.75 0.75 0.3 0.3"));

  // The metafiles' SVG, from the helper program and from the converter in
  // this process: an EMF of 192 x 95.5 pixels and a placeable WMF.
  const struct {
    const char *name;
    QByteArray data;
    QSizeF size;
  } metafiles[] = {
      {"logo.emf", ReadFileBytes(FixturePath(QStringLiteral("img/logo.emf"))), QSizeF(192, 95.4974)},
      {"placeable WMF", MakeWmf(), QSizeF(192, 96)},
  };
  for (const auto &metafile : metafiles) {
    SCOPED_TRACE(metafile.name);
    platform::MetafileSvg svg;
    QString error;
    ASSERT_TRUE(platform::ConvertMetafileToSvg(metafile.data, &svg, &error)) << error.toStdString();
    ExpectSvgReadable(svg.svg, metafile.size);
    platform::MetafileSvg here;
    ASSERT_TRUE(platform::ConvertMetafileHere(metafile.data, &here, &error)) << error.toStdString();
    ExpectSvgReadable(here.svg, metafile.size);
  }

  // A report printed to PDF, read by poppler.
  WriteReport(QStringLiteral("Giltiga kort"), ReadFileBytes(FixturePath(QStringLiteral("reports/Giltiga kort.rep"))));
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Giltiga kort"), QString(), ReportMode::Print).isEmpty());
  const QString boxes = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {QStringLiteral("-bbox"), pdf_, QStringLiteral("-")});
  const QRegularExpressionMatch page =
      QRegularExpression(QStringLiteral("<page width=\"([^\"]*)\" height=\"([^\"]*)\">")).match(boxes);
  ASSERT_TRUE(page.hasMatch()) << boxes.toStdString();
  EXPECT_NEAR(page.captured(1).toDouble(), 595.28, 0.5) << boxes.toStdString();  // A4 in points
  EXPECT_NEAR(page.captured(2).toDouble(), 841.89, 0.5) << boxes.toStdString();
  EXPECT_TRUE(boxes.contains(QStringLiteral(">Andersson</word>"))) << boxes.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, swedish, ::testing::Values(DbBackend::SQLite), BackendName);

}  // namespace
