// The list job, the label-sheet job and the PDF output, driven as the report
// runner drives them; PDFs read back with poppler.
#include <QDir>
#include <QPushButton>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"

#include "common/text/date_time_value.h"
#include "layout_engine/jobs/label_job.h"
#include "layout_engine/jobs/list_job.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "layout_engine/jobs/pdf_output.h"
#include "layout_engine/reader/print_variables.h"
#include "tests/layout_engine/print_test_support.h"
#include "tools/layoutctl/report_print.h"

namespace {

const QString kListLayout = FixturePath("layout/list_a4_landscape.vxl");

// Rows are numbered from 1, so the last of n rows holds Person n and a test can check that the end
// of the list was printed.
FileRows Rows(int count) {
  FileRows rows;
  rows.Captions = QStringList{"Namn", "Ort", "Kortnr"};
  for (int i = 1; i <= count; ++i) rows.Rows.append({QString("Person %1").arg(i), "Ort", QString::number(i)});
  return rows;
}

class listjob : public PrintJobTest {
 protected:
  void SetUp() override {
    PrintJobTest::SetUp();
    ASSERT_TRUE(SelectPrinter(QString()));
  }
  // A rowCount of -1 stands for an unknown number of rows, which leaves PageCount empty. Tests
  // that need another layout or step change those fields in the result.
  ListJobArgs args(ListStep step, PrintAtMode mode = PrintAtMode::Printer, int rowCount = -1) {
    ListJobArgs a;
    a.LayoutFile = kListLayout;
    a.Mode = mode;
    a.Step = step;
    a.RowCount = rowCount;
    return a;
  }
  // The texts of the boxes shown so far.
  QStringList boxTexts() const {
    QStringList texts;
    for (const auto &box : ui_.boxes()) texts << box.text;
    return texts;
  }
};

TEST_F(listjob, PagesPageVariablesAndOrientation) {
  // The layout is landscape, but only the options of the job may turn; the printer's own setting
  // is compared with this afterwards.
  const PaperOrientation before = CurrentPrintTarget().jobOptions("Testskrivare").Orientation;
  ASSERT_TRUE(PrintListRows(kListLayout, PrintAtMode::Printer, Rows(120)));
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Options.Orientation, PaperOrientation::Landscape);
  EXPECT_EQ(CurrentPrintTarget().jobOptions("Testskrivare").Orientation, before);
  EXPECT_EQ(PdfPageCount(pdf_), 3);
  const QString text = PdfText(pdf_);
  for (const char *page : {"Sida 1 av 3", "Sida 2 av 3", "Sida 3 av 3"}) EXPECT_TRUE(text.contains(page)) << page;
  EXPECT_TRUE(text.contains("Person 120"));
  EXPECT_EQ(Engine().ListObjectLine.left(6), "typlob");
  EXPECT_EQ(Engine().ListColumnWidths, "400\t320\t240\t");  // cwd in quarter millimetres
  EXPECT_TRUE(ui_.boxes().empty());

  // Unknown row count: PageCount stays empty.
  PrintList(args(ListStep::Begin));
  // The row's variables must be loaded before the Row step that prints them.
  LoadRecordVariables(kListLayout, Rows(1), 0);
  PrintList(args(ListStep::Row));
  EXPECT_EQ(GetPrintVariable("PageCount"), "");
  EXPECT_EQ(GetPrintVariable("List.PageNo"), "1");
  PrintList(args(ListStep::Abandon));
}

TEST_F(listjob, NoRowsAbandonsAndNothingReachesThePrinter) {
  // Begin alone sends nothing: Abandon, with no Row before it, brings the job back to Idle and
  // leaves no output.
  PrintList(args(ListStep::Begin, PrintAtMode::Printer, 0));
  PrintList(args(ListStep::Abandon, PrintAtMode::Printer, 0));
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_FALSE(printed());
  EXPECT_EQ(ListJob().Status, ListJobStatus::Idle);
}

// 120 rows fill pages of 50, 50 and 20. Row 51 needs a new page, which shows the first one; Next
// then goes on to 120 rows and three pages, while Close sets PreviewFinished and the loop ends
// with 51 rows sent.
TEST_F(listjob, PreviewNextAtEveryBreakOrCloseAtTheFirst) {
  struct Case {
    PreviewAnswer answer;
    int shown;      // pages shown
    int rowsSent;   // the caller stops when PreviewFinished is set
  } cases[] = {{PreviewAnswer::Next, 3, 120}, {PreviewAnswer::Close, 1, 51}};
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.answer));
    QList<bool> offeredNext;
    // The responder holds references to locals of this loop turn, so each turn has to install its
    // own before the job begins.
    SetPreviewResponder([&](TdlgPreview &window) {
      // isVisibleTo tells whether the button would show together with its window, so it works even
      // while the window itself is hidden.
      offeredNext.append(window.btNext->isVisibleTo(&window));
      if (offeredNext.size() == 1) SaveTestShot(&window);
      return c.answer;
    });
    const FileRows rows = Rows(120);
    PrintList(args(ListStep::Begin, PrintAtMode::Preview, 120));
    // This test sends the steps itself, without PrintListRows, so it has to supply the columns:
    // one entry per column, each ended by a TAB.
    Engine().ListColumnCaptions = "Namn\tOrt\tKortnr\t";
    Engine().ListColumnWidths = "400\t320\t240\t";
    Engine().ListColumnAligns = "-1\t-1\t1\t";
    int sent = 0;
    for (int i = 0; i < rows.Rows.size() && !ListJob().PreviewFinished; ++i, ++sent) {
      LoadRecordVariables(kListLayout, rows, i);
      PrintList(args(ListStep::Row, PrintAtMode::Preview, 120));
    }
    // End is sent after Close too. After Next it shows the last page, the third, which no row
    // break brings up.
    PrintList(args(ListStep::End, PrintAtMode::Preview, 120));
    EXPECT_EQ(offeredNext.size(), c.shown);
    // After Next the pages offer true, true, false. After Close the one page shown was not the
    // last, so it offers Next as well, hence the second condition.
    EXPECT_EQ(sent, c.rowsSent);
    // Every page but the last offers Next.
    for (int i = 0; i < offeredNext.size(); ++i) EXPECT_EQ(offeredNext.at(i), i + 1 < c.shown || c.shown == 1) << i;
    EXPECT_TRUE(PreviewClosed());
    EXPECT_TRUE(target_->jobs().isEmpty());
  }
}

TEST_F(listjob, PrinterNamedPdfWritesAFileOrCancels) {
  Engine().SelectedPrinterName = "PDF";
  const QString file = folder_.top("lista.pdf");
  // The answer is queued before the job starts, because the file is asked for during it.
  ui_.answerFiles({file});
  ASSERT_TRUE(PrintListRows(kListLayout, PrintAtMode::Printer, Rows(120)));
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_EQ(PdfPageCount(file), 3);
  EXPECT_TRUE(QString::fromUtf8(RunPoppler("pdfinfo", {file})).contains(QRegularExpression("Page size:\\s+842 x 595")));
  EXPECT_TRUE(PdfText(file).contains("Sida 3 av 3"));

  // A cancelled file choice cancels the job: the later steps do nothing.
  QFile::remove(file);
  ui_.answerFiles({});
  EXPECT_FALSE(PrintListRows(kListLayout, PrintAtMode::Printer, Rows(3)));
  EXPECT_EQ(ListJob().Status, ListJobStatus::Cancelled);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(ui_.boxes().empty());
}

// "PDF-fil" as the printer in use, never selected by name: the only printer
// of a machine without any, or the one the job's printer name already is.
TEST_F(listjob, PdfFilePrinterInUseWritesAFile) {
  SetPrintTarget(std::make_shared<PdfFilePrintTarget>(folder_.top("unused.pdf"), QList<PdfFilePrinter>{}));
  ASSERT_EQ(GetPrinterName(), PdfFilePrinterName());
  ASSERT_TRUE(Engine().SelectedPrinterName.isEmpty());
  const QString file = folder_.top("rapport.pdf");
  ui_.answerFiles({file});
  ASSERT_TRUE(PrintListRows(kListLayout, PrintAtMode::Printer, Rows(3)));
  EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" | ").toStdString();
  EXPECT_EQ(PdfPageCount(file), 1);
  EXPECT_TRUE(PdfText(file).contains("Person 3"));
}

TEST_F(listjob, FailuresShowOneMessageAndSendNothing) {
  // A missing layout: one box for the whole job.
  const QString missing = folder_.top("saknas.vxl");
  ui_.answerBox(IDOK);
  // The steps after the failed Begin are sent on purpose, as by a caller that does not look at the
  // status. They must stay silent.
  for (ListStep step : {ListStep::Begin, ListStep::Row, ListStep::Row, ListStep::End}) {
    ListJobArgs a = args(step);
    a.LayoutFile = missing;
    PrintList(a);
  }
  EXPECT_EQ(boxTexts(), QStringList{"Layout " + missing + " missing."});
  EXPECT_EQ(ui_.boxes().front().caption, "Error");
  EXPECT_EQ(ListJob().Status, ListJobStatus::Failed);

  // A painting error (no pcl): one box, the document aborted.
  ui_.clear();
  // The typlob line has bcl and fst but no pcl, so the layout loads and the error comes from
  // painting the list.
  const QString bad = writeLayout("bad.vxl", {"typcsz|wid297,00|hei210,00", "typlob|lft10|top20|wid200|hei100|bcl0|fst0"});
  ui_.answerBox(IDOK);
  ListJobArgs a = args(ListStep::Begin);
  a.LayoutFile = bad;
  PrintList(a);
  Engine().ListColumnCaptions = "Namn\t";
  Engine().ListColumnWidths = "100\t";
  Engine().ListColumnAligns = "-1\t";
  for (ListStep step : {ListStep::Row, ListStep::Row, ListStep::End}) {
    a.Step = step;
    PrintList(a);
  }
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_FALSE(printed());

  // A job that finds the engine busy gives up with its message.
  ui_.clear();
  ui_.answerBox(IDOK);
  // Stands in for another print in progress. The flag is cleared right after the call so that it
  // does not block a later job.
  Engine().PrintBusy = true;
  PrintList(args(ListStep::Begin));
  Engine().PrintBusy = false;
  EXPECT_EQ(boxTexts(), QStringList{"En annan utskrift pågår. Försök igen."});
  EXPECT_EQ(ListJob().Status, ListJobStatus::Failed);
}

using pdf = listjob;

TEST_F(pdf, SuggestedNameFolderTitleAndSize) {
  // The fixed clock makes the suggested file name and the time in the metadata predictable.
  ScopedClock clock(QDateTimeToDateTime(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0))));
  QList<FileChooserRequest> requests;
  QStringList answers{folder_.top("out/first.pdf"), QString()};
  QDir().mkpath(folder_.top("out"));
  UiHook hook = CurrentUiHook();
  // Only the file chooser is replaced; the rest of the hook stays. The request is stored first, so
  // size() - 1 is the index of its answer. An empty answer becomes an empty list, which cancels.
  hook.chooseFiles = [&](const FileChooserRequest &request) {
    requests.append(request);
    return answers.value(requests.size() - 1).isEmpty() ? QStringList() : QStringList{answers.at(requests.size() - 1)};
  };
  const UiHook saved = SetUiHook(hook);
  Engine().PdfSettings = "Author=Handläggare\t";

  ASSERT_TRUE(BeginPdfOutput(kListLayout));
  // Begin has already opened the first page, so this makes the second, and pdfinfo reports 2.
  NewPdfPage();
  EXPECT_TRUE(EndPdfOutput(true));
  // The second job asks again, in the folder of the first file.
  EXPECT_FALSE(BeginPdfOutput(kListLayout));
  // The lambda refers to locals of this test, so the old hook has to be back before the test ends.
  SetUiHook(saved);

  ASSERT_EQ(requests.size(), 2);
  EXPECT_EQ(requests.at(0).fileName, "20240105 093000.pdf");
  EXPECT_EQ(QDir(requests.at(0).folder), QDir(folder_.path()));
  EXPECT_EQ(requests.at(0).mode, FileChooserRequest::Mode::Save);
  EXPECT_EQ(QDir(requests.at(1).folder), QDir(folder_.top("out")));
  EXPECT_EQ(GetTagValue("Filename", Engine().PdfSettings), folder_.top("out/first.pdf"));

  const QString info = QString::fromUtf8(RunPoppler("pdfinfo", {folder_.top("out/first.pdf")}));
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+first"))) << info.toStdString();
  const QString meta = QString::fromUtf8(RunPoppler("pdfinfo", {"-meta", folder_.top("out/first.pdf")}));
  EXPECT_TRUE(meta.contains("Handläggare")) << meta.toStdString();
  EXPECT_TRUE(meta.contains("2024-01-05T09:30:00")) << meta.toStdString();
}

TEST_F(pdf, UnsavedOrUnwritableLeavesNoFile) {
  const QString file = folder_.top("kastad.pdf");
  ui_.answerFiles({file});
  ASSERT_TRUE(BeginPdfOutput(kListLayout));
  // False throws the document away; that counts as success, unlike the failed save below.
  EXPECT_TRUE(EndPdfOutput(false));
  EXPECT_FALSE(QFile::exists(file));

  const QString unwritable = folder_.top("finns-inte/lista.pdf");
  ui_.answerFiles({unwritable});
  ui_.answerBox(IDOK);
  // The folder does not exist, yet Begin succeeds: the error shows only when End saves the file.
  ASSERT_TRUE(BeginPdfOutput(kListLayout));
  EXPECT_FALSE(EndPdfOutput(true));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, "Kunde inte spara PDF-filen " + unwritable);
  EXPECT_FALSE(QFile::exists(unwritable));
}

class labeljob : public listjob {
 protected:
  // A 3 x 8 sheet of 70 x 35 mm labels below a 17 mm top margin.
  QString sheet(const QString &extraLabelObject = QString(), const QString &etk = "3") {
    QStringList lines{
        "typcsz|wid210,00|hei297,00|ETK" + etk + "|etr8|eml0|emt17|emr0|emb0",
        // lft equal to eml: a sheet object, drawn once per sheet.
        "typftx|lft0|top2|wid150|hei6|fnmArial|fsz4|fst0|col0|dat!!special:ft\"Ark \"!kd\"Sida\"!ft\" av \"!kd\"Sidor totalt\"!",
        "typftx|lft2|top19|wid60|hei6|fnmArial|fsz4|fst0|col0|dat!!special:ft\"E\"!kd\"EtNr\"!ft\" R\"!kd\"Rad\"!ft\" S\"!kd\"Sida\"!",
    };
    if (!extraLabelObject.isEmpty()) lines << extraLabelObject;
    return writeLayout("sheet.vxe", lines);
  }
};

TEST_F(labeljob, SheetsLabelsAndTheirVariables) {
  QList<bool> noPhoto;
  // Counts the labels still to come. With 30 the callback runs 31 times: thirty true answers and
  // the false one that ends the job.
  int left = 30;
  auto next = [&](bool flag) {
    noPhoto.append(flag);
    return left-- > 0;
  };
  // Thirty labels at 24 a sheet need two sheets. Label 24 closes row 8 of the first, 25 starts row
  // 1 of the second, and 30 is the sixth there, at the end of row 2.
  ASSERT_TRUE(PrintLabels(sheet(), PrintAtMode::Printer, 0, 0, 50, next));
  EXPECT_EQ(PdfPageCount(pdf_), 2);
  const QString text = PdfText(pdf_);
  for (const char *label : {"E1 R1 S1", "E24 R8 S1", "E25 R1 S2", "E30 R2 S2"})
    EXPECT_TRUE(text.contains(label)) << label;
  EXPECT_FALSE(text.contains("E31"));
  // 50 labels to come at 24 a sheet: three sheets; the sheet text once per sheet.
  EXPECT_EQ(text.count("Ark 1 av 3"), 1);
  EXPECT_EQ(text.count("Ark 2 av 3"), 1);
  EXPECT_EQ(noPhoto, QList<bool>(31, true));

  // A photo in the label: the callback loads pictures. Labels before the
  // job move the numbers on; a negative count is 0.
  noPhoto.clear();
  // The job before left the counter at -1, so it is set again before the next one.
  left = 2;
  // With 24 labels before the job, its two are 25 and 26, both in row 1 of sheet 2.
  ASSERT_TRUE(PrintLabels(sheet("typpho|lft40|top20|wid20|hei10"), PrintAtMode::Printer, 0, 24, 0, next));
  EXPECT_EQ(noPhoto, QList<bool>(3, false));
  EXPECT_TRUE(PdfText(pdf_).contains("E26 R1 S2"));
  left = 1;
  ASSERT_TRUE(PrintLabels(sheet(), PrintAtMode::Printer, 0, -5, 0, next));
  EXPECT_TRUE(PdfText(pdf_).contains("E1 R1 S1"));
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(labeljob, PreviewShowsTheFirstSheetOnly) {
  QSize shown;
  SetPreviewResponder([&](TdlgPreview &window) {
    shown = QSize(window.FitWidth, window.FitHeight);
    SaveTestShot(&window);
    return PreviewAnswer::Close;
  });
  // A screen large enough that the sheet is not scaled down: 210 x 297 mm at four pixels per
  // millimetre is 840 x 1188.
  SetPreviewScreenSize(QSize(4000, 4000));
  Engine().DrawnExtent = {100, 100};  // left by an earlier job: not used
  int calls = 0;
  // The callback would give 30 labels, but 24 fill the first sheet and no more are asked for.
  ASSERT_TRUE(PrintLabels(sheet(), PrintAtMode::Preview, 0, 0, 0, [&](bool) { return ++calls <= 30; }));
  SetPreviewScreenSize(QSize());
  EXPECT_EQ(calls, 24);
  EXPECT_EQ(shown, QSize(840, 1188));
  EXPECT_TRUE(target_->jobs().isEmpty());
}

TEST_F(labeljob, BadSheetsAndMissingFilesPrintNothing) {
  // Zero, a text and a fraction are all refused as a number of columns.
  struct Case {
    QString etk;
    QString message;
  } cases[] = {{"0", "Etikettlayouten har ogiltiga värden för etk eller etr: "},
               {"x", "Etikettlayouten har ogiltiga värden för etk eller etr: "},
               {"2,5", "Etikettlayouten har ogiltiga värden för etk eller etr: "}};
  for (const Case &c : cases) {
    ui_.clear();
    ui_.answerBox(IDOK);
    int calls = 0;
    const QString file = sheet(QString(), c.etk);
    // The limit of four labels ends the job should the sheet be accepted; calls staying at 0 shows
    // that the refusal comes before the first label is loaded.
    EXPECT_FALSE(PrintLabels(file, PrintAtMode::Printer, 0, 0, 0, [&](bool) { return ++calls < 5; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(boxTexts(), QStringList{c.message + file}) << c.etk.toStdString();
  }
  ui_.clear();
  ui_.answerBox(IDOK);
  const QString missing = folder_.top("saknas.vxe");
  EXPECT_FALSE(PrintLabels(missing, PrintAtMode::Printer, 0, 0, 0, [](bool) { return true; }));
  EXPECT_EQ(boxTexts(), QStringList{"Layout " + missing + " missing."});
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_FALSE(printed());
}

// "PDF-fil" turns the page with the job: a landscape list or label sheet
// gives an A4 page 297 x 210 mm wide (842 x 595 points), a portrait one the
// upright page.
TEST_F(labeljob, PdfFilePrinterTurnsLandscapePages) {
  ASSERT_TRUE(SelectPrinter(PdfFilePrinterName()));
  const QString landscapeSheet = writeLayout(
      "liggande.vxe",
      {"typcsz|wid297,00|hei210,00|ori2|ETK3|etr4|eml0|emt10|emr0|emb0",
       "typftx|lft2|top12|wid60|hei6|fnmArial|fsz4|fst0|col0|dat!!special:ft\"Etikett \"!kd\"EtNr\"!"});
  struct Case {
    const char *what;
    QString layout;
    bool list;
    const char *pageSize;
    const char *text;
  };
  const Case cases[] = {
      {"landscape list", kListLayout, true, "842 x 595", "Person 3"},
      {"landscape label sheet", landscapeSheet, false, "842 x 595", "Etikett 3"},
      {"portrait label sheet", sheet(), false, "595 x 842", "E3 R1 S1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = folder_.top(QStringLiteral("%1.pdf").arg(c.what));
    // PdfSettings keeps the Filename of the job before, so it is emptied to start each case
    // afresh.
    Engine().PdfSettings.clear();
    ui_.clear();
    ui_.answerFiles({file});
    // Three labels fill the first row, so the last one is E3 R1 S1 on the portrait sheet.
    int left = 3;
    if (c.list)
      ASSERT_TRUE(PrintListRows(c.layout, PrintAtMode::Printer, Rows(3)));
    else
      ASSERT_TRUE(PrintLabels(c.layout, PrintAtMode::Printer, 0, 0, 0, [&](bool) { return left-- > 0; }));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(" | ").toStdString();
    const QString info = QString::fromUtf8(RunPoppler("pdfinfo", {file}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + c.pageSize + " pts")))
        << info.toStdString();
    EXPECT_TRUE(PdfText(file).contains(c.text)) << PdfText(file).toStdString();
  }
  EXPECT_TRUE(target_->jobs().isEmpty());
}

}  // namespace
