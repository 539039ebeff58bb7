// Report runs to print jobs: which layout prints a report, the list, label
// and card outputs, previews, and the run's own messages.
#include "tests/reports/output_fixture.h"

#include <QImage>

#include "database/card_data/person_images.h"
#include "records/printing/default_files.h"

namespace {

class run : public ReportOutputTest {
 protected:
  // A label sheet of 3 x 8 labels below a 17 mm margin whose first label
  // holds the lines, written as the report folder's File.
  void WriteLabelLayout(const QString &file, const QStringList &labelLines) {
    const QStringList lines =
        QStringList{QStringLiteral("typcsz\twid210,00\thei297,00\tetk3\tetr8\teml0\temt17\temr0\temb0\t")} + labelLines;
    ASSERT_TRUE(WriteFileBytes(folder_ + file,
                               platform::EncodeCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
  }
  // A data text of the label at Top mm showing Field.
  static QString LabelText(int top, const char *field) {
    return QStringLiteral("typdtx\tlft2,00\ttop%1,00\twid60,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdat%2[DB]\t")
        .arg(top)
        .arg(QString::fromUtf8(field));
  }

  // A list layout: the shipped one with its list object changed by Change.
  QByteArray ListLayout(const std::function<void(QString &)> &change) {
    QString text = QString::fromLatin1(ReadFileBytes(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl")));
    change(text);
    return text.toLatin1();
  }
};

TEST_P(run, ListPrintsThroughTheStandardLayout) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Giltiga kort"),
              ReadFileBytes(FixturePath(QStringLiteral("reports/Giltiga kort.rep"))));
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Giltiga kort"), QString(), ReportMode::Print).isEmpty());
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Printer, QStringLiteral("Kontorsskrivare"));
  const QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {QStringLiteral("-layout"), pdf_, QStringLiteral("-")});
  for (const char *expected : {"Giltiga kort", "Efternamn", "Förnamn", "TillstNr", "Giltigt tom", "Andersson",
                               "Östen", "2023-05-28", "00009", "Lind"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  // Sorted by surname: Andersson, Lind, Öberg.
  EXPECT_LT(text.indexOf(QStringLiteral("Andersson")), text.indexOf(QStringLiteral("Lind")));
  EXPECT_LT(text.indexOf(QStringLiteral("Lind")), text.indexOf(QStringLiteral("Öberg")));

  // A preview shows its page; printing from it prints the whole report.
  previewAnswer_ = PreviewAnswer::Print;
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Giltiga kort"), QString()).isEmpty());
  EXPECT_GE(previews_, 1);
  EXPECT_EQ(target_->jobs().size(), 2);
}

TEST_P(run, LabelsGetEveryFieldByNameAndCaption) {
  if (!ready()) return;
  WriteLabelLayout(QStringLiteral("etiketter.vxe"),
                   {LabelText(19, "Enamn"), LabelText(24, "Förnamn"), LabelText(29, "Status")});
  // Only Enamn is the report's field; labels see every field, by name and by caption.
  WriteReport(QStringLiteral("Etiketter"),
              "Fields=Enamn\r\nRules=Enamn:=:Lind+=Andersson\r\nSorting=[tillstnr]\r\n"
              "PrintOut=Method=Printer;Printer=Testskrivare\r\nLayout=Etiketter.vxe\r\n");
  EXPECT_TRUE(RunReportToFile(QStringLiteral("Etiketter"), QString(), ReportMode::Print).isEmpty());
  ASSERT_EQ(target_->jobs().size(), 1);
  const QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {pdf_, QStringLiteral("-")});
  for (const char *expected : {"Andersson", "Östen", "Lind", "Karin", "Giltigt", "Ej utskrivet"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_EQ(text.count(QStringLiteral("Lind")), 2);
  EXPECT_EQ(text.count(QStringLiteral("Andersson")), 2);
}

TEST_P(run, RunMessages) {
  if (!ready()) return;
  EXPECT_EQ(RunReportToFile(QStringLiteral("Saknas"), QString()), QStringList({"Rapporten Saknas saknas."}));
  EXPECT_EQ(RunReportToFile(QStringLiteral("../x"), QString()), QStringList({"Rapporten ../x saknas."}));
  WriteReport(QStringLiteral("Tom"), "Rules=Enamn:=:Ingen\r\nPrintOut=Method=Printer\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Tom"), QString()), QStringList({"Inget att rapportera."}));
  WriteReport(QStringLiteral("Utan"), "Rules=Enamn:=:Lind\r\nPrintOut=Method=Printer\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Utan"), QString(), ReportMode::Print),
            QStringList({"Skrivare måste anges."}));
  // A layout with a folder part counts as missing; with no standard layout
  // anywhere the run ends.
  WriteReport(QStringLiteral("Ut"), "Rules=Enamn:=:Lind\r\nLayout=sub/Rapport.vxl\r\nPrintOut=Method=Printer\r\n");
  QDir(folder_).mkdir(QStringLiteral("sub"));
  ASSERT_TRUE(QFile::rename(folder_ + QStringLiteral("Rapport.vxl"), folder_ + QStringLiteral("sub/Rapport.vxl")));
  EXPECT_EQ(RunReportToFile(QStringLiteral("Ut"), QString()), QStringList({"Layout saknas."}));
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_FALSE(ReportUnit().ReportBusy);
}

// Which layout prints a report: "Standard", a named file, the report's own
// name with .vxl, .vxe or .vxb, else the report folder's Rapport.vxl, else
// the program folder's "SYS/Rapport.vxl" or "Rapporter/Rapport.vxl".
TEST_P(run, LayoutOfAReport) {
  if (!ready()) return;
  const QString program = TestProgramFolder() + QLatin1Char('/');
  QDir(program).mkpath(QStringLiteral("SYS"));
  QDir(program).mkpath(QStringLiteral("Rapporter"));
  for (const char *file : {"Egen.vxl", "Lista.vxe", "Kort.vxb", "Kort.vxe", "Lista.vxl"})
    ASSERT_TRUE(WriteFileBytes(folder_ + QString::fromUtf8(file), "typcsz\twid210,00\thei297,00\t\r\n"));
  ASSERT_TRUE(WriteFileBytes(program + QStringLiteral("SYS/Rapport.vxl"), "x"));
  ASSERT_TRUE(WriteFileBytes(program + QStringLiteral("Rapporter/Rapport.vxl"), "x"));
  ASSERT_TRUE(WriteFileBytes(reportDir_.filePath(QStringLiteral("x.vxl")), "x"));
  const QString own = folder_ + QStringLiteral("Rapport.vxl");
  struct Case {
    const char *report;
    const char *layout;
    QString expected;
  };
  const QList<Case> cases = {
      {"Lista", "Standard", own},
      {"Lista", "standard", own},
      {"Lista", "Egen.vxl", folder_ + QStringLiteral("Egen.vxl")},
      {"Lista", "egen.VXL", folder_ + QStringLiteral("Egen.vxl")},
      // A named layout that is missing: the report's name, .vxl first.
      {"Lista", "Gammal.vxl", folder_ + QStringLiteral("Lista.vxl")},
      {"Kort", "Gammal.vxl", folder_ + QStringLiteral("Kort.vxe")},
      {"Kort", "", folder_ + QStringLiteral("Kort.vxe")},
      {"Ingen", "Gammal.vxl", own},
      // A folder part never leaves the report folder.
      {"Ingen", "../x.vxl", own},
      {"Ingen", "sub/Egen.vxl", own},
  };
  for (const Case &c : cases) {
    ReportDefinition definition;
    definition.Layout = QString::fromUtf8(c.layout);
    EXPECT_EQ(ResolveReportLayout(QString::fromUtf8(c.report), definition), c.expected) << c.report << " " << c.layout;
  }
  ReportDefinition missing;
  missing.Layout = QStringLiteral("Gammal.vxl");
  ASSERT_TRUE(QFile::remove(own));
  EXPECT_EQ(ResolveReportLayout(QStringLiteral("Ingen"), missing), program + QStringLiteral("SYS/Rapport.vxl"));
  ASSERT_TRUE(QFile::remove(program + QStringLiteral("SYS/Rapport.vxl")));
  EXPECT_EQ(ResolveReportLayout(QStringLiteral("Ingen"), missing), program + QStringLiteral("Rapporter/Rapport.vxl"));
  ASSERT_TRUE(QFile::remove(program + QStringLiteral("Rapporter/Rapport.vxl")));
  EXPECT_EQ(ResolveReportLayout(QStringLiteral("Ingen"), missing), QString());
}

// A report that selects nothing says so before anything is asked; on a fresh
// program folder the shipped list layout previews the report.
TEST_P(run, NothingToReportAndTheShippedLayout) {
  if (!ready()) return;
  WriteReport(QStringLiteral("Tom fil"), "Rules=Enamn:=:Ingen\r\nPrintOut=Method=File\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Tom fil"), reportDir_.filePath(QStringLiteral("ut.txt"))),
            QStringList({"Inget att rapportera."}));
  EXPECT_TRUE(requests_.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(reportDir_.filePath(QStringLiteral("ut.txt"))));

  ASSERT_TRUE(QFile::remove(folder_ + QStringLiteral("Rapport.vxl")));
  // The program folder belongs to the process: an earlier case may have
  // installed the shipped files there already.
  QFile::remove(TestProgramFolder() + QStringLiteral("/Rapporter/Rapport.vxl"));
  EXPECT_GE(InstallDefaultPrintFiles(), 1);
  ASSERT_TRUE(QFileInfo::exists(TestProgramFolder() + QStringLiteral("/Rapporter/Rapport.vxl")));
  WriteReport(QStringLiteral("Alla"), "Fields=Enamn;Fnamn\r\nLayout=Standard\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Alla"), QString()), QStringList());
  EXPECT_EQ(previews_, 1);
  EXPECT_TRUE(target_->jobs().isEmpty());
}

// A list object naming its columns ("cnm") gets the stored values under the
// names it gives; without it each field prints its text under its caption.
TEST_P(run, ListColumnsNamedByTheLayout) {
  if (!ready()) return;
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("Kolumner.vxl"), ListLayout([](QString &text) {
    text.replace(QStringLiteral("\tron1\t"), QStringLiteral("\tron1\tcnmEnamn=Efternamn;Status\tcwd40,00;20,00\t"));
  })));
  WriteReport(QStringLiteral("Kolumner"),
              "Fields=Enamn;Status\r\nRules=Enamn:=:Lind\r\nPrintOut=Method=Printer;Printer=Testskrivare\r\n"
              "Layout=Kolumner.vxl\r\n");
  WriteReport(QStringLiteral("Texter"),
              "Fields=Enamn;Status\r\nRules=Enamn:=:Lind\r\nPrintOut=Method=Printer;Printer=Testskrivare\r\n"
              "Layout=Standard\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Kolumner"), QString(), ReportMode::Print), QStringList());
  QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {QStringLiteral("-layout"), pdf_, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Efternamn"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Lind +1\\b")))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Giltigt"))) << text.toStdString();

  EXPECT_EQ(RunReportToFile(QStringLiteral("Texter"), QString(), ReportMode::Print), QStringList());
  ASSERT_EQ(target_->jobs().size(), 2);
  text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {QStringLiteral("-layout"), pdf_, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Lind +Gilti")))) << text.toStdString();
}

// A list of two rows a page: closing the preview on its first page stops the
// run; printing from the preview prints every row; a report started while a
// preview is open does nothing.
TEST_P(run, PrintedList) {
  if (!ready()) return;
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("Par.vxl"), ListLayout([](QString &text) {
    // Two rows a page, each row as high as the box.
    text.replace(QStringLiteral("\thei255,00\trco50\t"), QStringLiteral("\thei20,00\trco2\t"));
  })));
  WriteReport(QStringLiteral("Par"),
              "Fields=Enamn;Fnamn\r\nRules=Status:=:1;Giltigttom:>=:{Dagens datum}\r\nSorting=[Enamn]\r\n"
              "PrintOut=Method=Printer;Printer=Testskrivare\r\nLayout=Par.vxl\r\n");
  WriteReport(QStringLiteral("Annan"), "Fields=Enamn\r\nPrintOut=Method=Printer;Printer=Testskrivare\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Par"), QString()), QStringList());
  EXPECT_EQ(previews_, 1);
  EXPECT_TRUE(target_->jobs().isEmpty());

  previews_ = 0;
  previewAnswer_ = PreviewAnswer::Print;
  QStringList nestedBoxes;
  duringPreview_ = [&] {
    RunHook hook;
    RunReportByName(QStringLiteral("Annan"), ReportMode::Print);
    nestedBoxes += hook.boxes;
  };
  EXPECT_EQ(RunReportToFile(QStringLiteral("Par"), QString()), QStringList());
  EXPECT_EQ(previews_, 1);
  EXPECT_TRUE(nestedBoxes.isEmpty());
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Printer, QStringLiteral("Testskrivare"));
  const QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {pdf_, QStringLiteral("-")});
  for (const char *name : {"Andersson", "Lind", "Öberg"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << "\n" << text.toStdString();
}

// Labels get the holder's photo; a card layout sees the report's name and
// its number of records.
TEST_P(run, LabelPhotoAndCardVariables) {
  if (!ready()) return;
  QImage photo(60, 80, QImage::Format_RGB32);
  photo.fill(QColor(200, 30, 30));
  const qint64 person = db_->selectValue(QStringLiteral("SELECT ID_PERSON FROM QzData WHERE ID_KORT = 13")).toLongLong();
  ASSERT_TRUE(SavePersonImages(*db_, person, photo, QImage()));
  ReportUnit().ImageCallback = [this](qint64 id, QImage &picture, QImage &signature) {
    return LoadPersonImages(*db_, id, picture, signature);
  };
  WriteLabelLayout(QStringLiteral("Foto.vxe"),
                   {LabelText(19, "Enamn"), LabelText(24, "Efternamn"),
                    QStringLiteral("typpho\tlft40,00\ttop19,00\twid15,00\thei12,00\tknd1\t")});
  WriteReport(QStringLiteral("Foto"),
              "Fields=Fnamn\r\nRules=Enamn:=:Lind\r\nSorting=[tillstnr]\r\n"
              "PrintOut=Method=Printer;Printer=Testskrivare\r\nLayout=Foto.vxe\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Foto"), QString(), ReportMode::Print), QStringList());
  ASSERT_EQ(target_->jobs().size(), 1);
  const QString text = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {pdf_, QStringLiteral("-")});
  EXPECT_EQ(text.count(QStringLiteral("Lind")), 4) << text.toStdString();  // two labels, two lines each
  const QStringList images = RunProgram(QStringLiteral(MORVIK_PDFIMAGES), {QStringLiteral("-list"), pdf_})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(images.size(), 2 + 2) << images.join('\n').toStdString();  // two heading lines, a photo per label

  const QStringList card = {
      "typcsz\twid85,60\thei54,00\t",
      "typdtx\tlft2,00\ttop2,00\twid60,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatRapportnamn[DB]\t",
      "typdtx\tlft2,00\ttop10,00\twid60,00\thei5,00\tfnmArial\tfsz3,00\tfst0\tdatAntal poster[DB]\t",
  };
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("Kortet.vxb"),
                             platform::EncodeCp1252(card.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))));
  WriteReport(QStringLiteral("Kortet"),
              "Fields=Enamn\r\nRules=Status:=:1;Giltigttom:>=:{Dagens datum}\r\nPrintOut=Method=Printer;Printer=Testskrivare\r\n");
  EXPECT_EQ(RunReportToFile(QStringLiteral("Kortet"), QString(), ReportMode::Print), QStringList());
  ASSERT_EQ(target_->jobs().size(), 2);
  const QString cardText = RunProgram(QStringLiteral(MORVIK_PDFTOTEXT), {pdf_, QStringLiteral("-")});
  EXPECT_TRUE(cardText.contains(QStringLiteral("Kortet"))) << cardText.toStdString();
  EXPECT_TRUE(cardText.contains(QRegularExpression(QStringLiteral("(^|\\n)3\\n")))) << cardText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, run, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
