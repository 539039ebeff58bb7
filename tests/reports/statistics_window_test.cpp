// The statistics window on the register: years, chart, scale, printing.
#include "tests/reports/statistics_fixture.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>
#include <QValueAxis>

#include "common/text/program_folder.h"
#include "common/text/system_names.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/preview.h"
#include "reports/ui/statistics_window.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {


// Only standard output comes back; the exit code and standard error are dropped. A program that
// does not start gives an empty string, so its absence shows in the caller's expectations rather
// than here.
QString Output(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(ScaledMs(60000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Asks the chart afresh on each call, so a test that has changed the year need not hold a pointer
// from before the change. Null means a chart without series. The cast is unchecked: the first
// series must be a bar series.
QBarSeries *Bars(TdlgStatistik *window) {
  const QList<QAbstractSeries *> series = window->diaPr->chart()->series();
  return series.isEmpty() ? nullptr : static_cast<QBarSeries *>(series.first());
}

// One number per month, January at index 0. The bar set holds floating point values, made int here
// so that they compare exactly with a plain list.
QList<int> Values(QBarSet *set) {
  QList<int> values;
  for (int i = 0; i < set->count(); ++i) values.append(int(set->at(i)));
  return values;
}

// Needs a chart with at least one vertical axis, the first being a value axis; neither is checked.
double AxisMax(TdlgStatistik *window) {
  return static_cast<QValueAxis *>(window->diaPr->chart()->axes(Qt::Vertical).first())->max();
}


// The dialog's part runs while ShowStatistik is still going. What it printed and previewed is
// collected in the fixture's members, and these are looked at once the call has returned.
TEST_P(statistics, Window) {
  if (!ready()) return;
  UiRecorder recorder;
  // The expectations inside the callback count only if it ran. Without this flag a window that
  // never opened would pass them all.
  bool answered = false;
  recorder.answerDialog([&](QDialog *dialog) {
    answered = true;
    auto *window = static_cast<TdlgStatistik *>(dialog);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistik"));
    // Fourteen entries from 2010 reach 2023 when no year is left out (2010 + 13), which is the
    // year chosen further down.
    EXPECT_EQ(window->cbYear->count(), 14);
    EXPECT_EQ(window->tcYear->count(), 14);
    EXPECT_EQ(window->cbYear->itemText(0), QStringLiteral("2010"));
    EXPECT_EQ(window->cbYear->currentText(), QStringLiteral("2018"));
    EXPECT_EQ(window->tcYear->tabText(window->tcYear->currentIndex()), QStringLiteral("2018"));
    QChart *chart = window->diaPr->chart();
    EXPECT_EQ(chart->title(), QStringLiteral("År 2018"));
    auto *months = static_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).first());
    EXPECT_EQ(months->categories(), QStringList({"JAN", "FEB", "MAR", "APR", "MAJ", "JUN", "JUL", "AUG", "SEP",
                                                 "OKT", "NOV", "DEC"}));
    QBarSeries *bars = Bars(window);
    EXPECT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets().at(0)->label(), QStringLiteral("Giltigt from"));
    EXPECT_EQ(bars->barSets().at(0)->color(), QColor(0, 255, 0));
    EXPECT_EQ(bars->barSets().at(1)->label(), QStringLiteral("Giltigt tom"));
    EXPECT_EQ(bars->barSets().at(1)->color(), QColor(0, 0, 255));
    // Index 4 is May and index 5 June: one card starts in May 2018 and two in June.
    EXPECT_EQ(Values(bars->barSets().at(0)), (QList<int>{0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Values(bars->barSets().at(1)), (QList<int>{0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}));
    // This third count has no bars of its own, as the series holds two sets, so it is read from
    // the window's member. June has 3 here against 2 in the bars.
    EXPECT_EQ(window->UtfardatCounts, (QList<int>{0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0}));
    // The highest bar is 2, yet the axis ends at 100: the maximum comes from the scale box, not
    // from the counts.
    EXPECT_EQ(AxisMax(window), 100);
    window->show();
    SaveTestShot(window);

    // The scale is changed before the year so that the last axis check can show that 250 survives
    // the change of year.
    window->cbScale->setCurrentText(QStringLiteral("250"));
    EXPECT_EQ(AxisMax(window), 250);
    // Choosing in the box must move the tab as well. The chart pointer from above is used again,
    // so a new year has to redraw the same chart object, while its series is looked up anew.
    window->cbYear->setCurrentText(QStringLiteral("2023"));
    EXPECT_EQ(chart->title(), QStringLiteral("År 2023"));
    EXPECT_EQ(window->tcYear->currentIndex(), window->cbYear->currentIndex());
    EXPECT_EQ(Values(Bars(window)->barSets().at(1)), (QList<int>{0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(AxisMax(window), 250);

    // Printing 2023 on the test printer.
    window->cbPrinters->setCurrentText(QStringLiteral("Testskrivare"));
    window->toPrint->click();
    // A preview shows its page.
    window->btPreview->click();
    // Without the layout nothing prints and the engine says why.
    QFile::remove(layout_);
    // Counted just before the click, so that only a box raised by this print can satisfy the
    // comparison, whatever was shown earlier.
    const size_t boxes = recorder.boxes().size();
    window->toPrint->click();
    EXPECT_GT(recorder.boxes().size(), boxes);
    // Puts back the scale the window opened with, so that the 250 chosen in between does not count
    // as a changed setting when the window closes.
    window->cbScale->setCurrentText(QStringLiteral("100"));
    return int(QDialog::Accepted);
  });
  // The answer must be in place before ShowStatistik, because the box for the missing layout comes
  // up during that call.
  recorder.answerBox(1);
  StatisticsSettings settings;
  EXPECT_FALSE(ShowStatistik(*db_, settings));
  ASSERT_TRUE(answered);
  EXPECT_EQ(previews_, 1);
  // One job only: neither the preview nor the print without a layout may add another. It is an
  // ASSERT because first() below needs a job.
  ASSERT_EQ(target_->jobs().size(), 1);
  EXPECT_EQ(target_->jobs().first().Printer, QStringLiteral("Testskrivare"));
  EXPECT_TRUE(Output(QStringLiteral(MORVIK_PDFTOTEXT), {pdf_, QStringLiteral("-")}).contains(QStringLiteral("2023")));
  // Dropping empty parts matters for the count: the newline ending the last line would otherwise
  // add a fourth, empty entry.
  const QStringList images = Output(QStringLiteral(MORVIK_PDFIMAGES), {QStringLiteral("-list"), pdf_})
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  EXPECT_EQ(images.size(), 3) << images.join('\n').toStdString();  // two heading lines, one image
  const QString page = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + TestName() + QStringLiteral("-page");
  // With -singlefile pdftoppm adds ".png" to the name but no page number, which gives the file
  // loaded next. Output is called here for its waiting; the text it returns is not used.
  Output(QStringLiteral(MORVIK_PDFTOPPM), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf_, page});
  const QImage rendered(page + QStringLiteral(".png"));
  ASSERT_FALSE(rendered.isNull());
  bool green = false;
  bool blue = false;
  // One matching pixel per colour is enough. A pixel of (30, 230, 35) passes as green, while white
  // fails because its red is 255. The two colours are those of the bar sets checked in the window.
  for (int y = 0; y < rendered.height(); ++y)
    for (int x = 0; x < rendered.width(); ++x) {
      const QRgb pixel = rendered.pixel(x, y);
      // Pure green and blue, give or take the picture's compression.
      green = green || (qGreen(pixel) > 220 && qRed(pixel) < 40 && qBlue(pixel) < 40);
      blue = blue || (qBlue(pixel) > 220 && qRed(pixel) < 40 && qGreen(pixel) < 40);
    }
  EXPECT_TRUE(green);
  EXPECT_TRUE(blue);
  EXPECT_TRUE(QFileInfo::exists(GetTempFolder() + QStringLiteral("diaGram.png")));
}

// Opening the window counts the months of the year it shows, once per
// date column, and no other year: putting the register's years into "År"
// counts none of them.
TEST_P(statistics, OpeningCountsOnlyTheYearShown) {
  if (!ready()) return;
  // Both ends are anchored, so "2018-" matches but a month such as "2018-05" does not.
  static const QRegularExpression yearStart(QStringLiteral("^\\d{4}-$"));
  QStringList counted;
  // Notes a statement only if it counts rows and its single bound value is a year start; other
  // statements pass unrecorded.
  db_->setStatementObserver([&counted](const QString &sql, const QVariantList &values) {
    if (sql.contains(QStringLiteral("COUNT(*)")) && values.size() == 1 &&
        yearStart.match(values.first().toString()).hasMatch())
      counted << values.first().toString();
  });
  UiRecorder recorder;
  QStringList whenShown;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgStatistik *>(dialog);
    // Copied before anything is touched, which separates the counts made by opening from those
    // made by the choice of 2015.
    whenShown = counted;
    EXPECT_EQ(window->cbYear->itemText(0), QStringLiteral("2010"));
    EXPECT_EQ(window->cbYear->currentText(), QStringLiteral("2018"));
    EXPECT_EQ(window->UtfardatCounts, (QList<int>{0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0}));
    // Another year chosen is counted then, once.
    window->tcYear->setCurrentIndex(window->cbYear->findText(QStringLiteral("2015")));
    // The opposite direction to the Window test: here the tab is moved and the box has to follow.
    EXPECT_EQ(window->cbYear->currentText(), QStringLiteral("2015"));
    return int(QDialog::Accepted);
  });
  StatisticsSettings settings;
  ShowStatistik(*db_, settings);
  // The observer refers to the local list, while the connection belongs to the fixture, so it is
  // taken off before the list goes out of scope.
  db_->setStatementObserver({});
  EXPECT_EQ(whenShown, QStringList(3, QStringLiteral("2018-")));
  // Three counts for 2018 and three for 2015 make six. If tab and box each set off a count while
  // following one another, there would be nine.
  EXPECT_EQ(counted, QStringList(3, QStringLiteral("2018-")) + QStringList(3, QStringLiteral("2015-")));
}

// The blocks run in this order for a reason: the later ones add cards, empty the table and finally
// drop it, so a block that needs the register's cards belongs before them.
TEST_P(statistics, WindowChoices) {
  if (!ready()) return;
  {
    // An unlisted scale gives 100, a printer no longer there the current one.
    UiRecorder recorder;
    recorder.answerDialog([&](QDialog *dialog) {
      auto *window = static_cast<TdlgStatistik *>(dialog);
      EXPECT_EQ(window->cbScale->currentText(), QStringLiteral("100"));
      EXPECT_EQ(window->cbPrinters->currentText(), GetPrinterName());
      return int(QDialog::Accepted);
    });
    StatisticsSettings settings{QStringLiteral("Borta"), QStringLiteral("75")};
    // True tells that the settings came back changed: "75" became "100" and the unknown printer's
    // name was cleared.
    EXPECT_TRUE(ShowStatistik(*db_, settings));
    // The window shows the current printer's name, but what is handed back is empty, not that
    // name.
    EXPECT_EQ(settings.StatPrinter, QString());
    EXPECT_EQ(settings.StatScale, QStringLiteral("100"));
  }
  {
    UiRecorder recorder;
    recorder.answerDialog([&](QDialog *dialog) {
      auto *window = static_cast<TdlgStatistik *>(dialog);
      EXPECT_EQ(window->cbScale->currentText(), QStringLiteral("250"));
      EXPECT_EQ(window->cbPrinters->currentText(), QStringLiteral("Kontorsskrivare"));
      return int(QDialog::Accepted);
    });
    StatisticsSettings settings{QStringLiteral("Kontorsskrivare"), QStringLiteral("250")};
    // Both values are known and nothing is chosen, so the settings stay as they were and the
    // result is false.
    EXPECT_FALSE(ShowStatistik(*db_, settings));
  }
  {
    // The scale is the user's: 300 cards produced in one month leave the
    // axis where the scale puts it.
    for (int id = 1000; id < 1300; ++id) insertCard(id, QStringLiteral("2018-12-05"), QVariant(), QVariant());
    UiRecorder recorder;
    recorder.answerDialog([&](QDialog *dialog) {
      auto *window = static_cast<TdlgStatistik *>(dialog);
      // Index 11 is December, and ids 1000 to 1299 make 300 cards. value() gives 0 if the list is
      // too short, so the check fails instead of reading past the end.
      EXPECT_EQ(window->UtfardatCounts.value(11), 300);
      EXPECT_EQ(AxisMax(window), 100);
      return int(QDialog::Accepted);
    });
    StatisticsSettings settings;
    ShowStatistik(*db_, settings);
  }
  {
    // An empty register: the current year alone; a failing statement shows the
    // database's error and an empty chart.
    db_->execute(QStringLiteral("DELETE FROM QzData"));
    UiRecorder recorder;
    recorder.answerDialog([&](QDialog *dialog) {
      auto *window = static_cast<TdlgStatistik *>(dialog);
      EXPECT_EQ(window->cbYear->count(), 1);
      EXPECT_EQ(window->cbYear->currentText(), QStringLiteral("2018"));
      // Dropped only once the window is open: opening must succeed on the empty table, so that the
      // failure belongs to the AnalyseYear call alone.
      db_->execute(QStringLiteral("DROP TABLE QzData"));
      window->AnalyseYear();
      // The series must still be there with twelve zeros; a chart stripped of its series would
      // make Bars return null.
      EXPECT_EQ(Values(Bars(window)->barSets().at(0)), QList<int>(12, 0));
      return int(QDialog::Accepted);
    });
    recorder.answerBox(1);
    StatisticsSettings settings;
    ShowStatistik(*db_, settings);
    // One box for the whole analysis, not one for each date column counted.
    EXPECT_EQ(recorder.boxes().size(), 1u);
  }
}


}  // namespace

// "PDF-fil" has no paper: the chart's page is the layout's 297 x 210 mm
// (842 x 595 pt), all twelve months on it. "Skriv ut" in the preview prints
// the chart it shows.
TEST_P(statistics, PdfFileAndThePreviewsPrintButton) {
  if (!ready()) return;
  const QString file = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + TestName() + QStringLiteral("-pdffil.pdf");
  // Removes what an earlier run left, so that pdfinfo cannot read an old file when nothing is
  // written this time.
  QFile::remove(file);
  // This responder answers Print and so has to count the preview itself. isVisibleTo asks whether
  // the button would show with its window, which holds even if the preview is not on the screen.
  SetPreviewResponder([this](TdlgPreview &preview) {
    ++previews_;
    EXPECT_TRUE(preview.btPrint->isVisibleTo(&preview));
    return PreviewAnswer::Print;
  });
  UiRecorder recorder;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgStatistik *>(dialog);
    window->cbPrinters->setCurrentText(QStringLiteral("PDF-fil"));
    window->btPreview->click();
    return int(QDialog::Accepted);
  });
  // Names the file for the chooser that "PDF-fil" leads to; it has to be set before the window
  // runs.
  recorder.answerFiles({file});
  StatisticsSettings settings;
  ShowStatistik(*db_, settings);
  EXPECT_EQ(previews_, 1);
  // The page goes to the file alone, and the test printer gets no job.
  EXPECT_TRUE(target_->jobs().isEmpty());
  const QString info = Output(QStringLiteral("pdfinfo"), {file});
  // The newline after the 1 keeps a count such as 10 or 12 from matching.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  const auto size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  // 297 mm / 25.4 x 72 is 841.9 pt and 210 mm gives 595.3 pt, both within the 1 pt allowed. The
  // larger number first means the page lies on its side.
  EXPECT_NEAR(size.captured(1).toDouble(), 842, 1);
  EXPECT_NEAR(size.captured(2).toDouble(), 595, 1);
  EXPECT_TRUE(Output(QStringLiteral(MORVIK_PDFTOTEXT), {file, QStringLiteral("-")}).contains(QStringLiteral("Statistik")));
}
