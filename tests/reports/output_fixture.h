// A report run to its outputs: the card register and report folder of
// ReportSqlTest with the shipped list layout, print jobs written as PDF files
// under build/test-shots/ and previews answered by the test.
#pragma once

#include <QFile>
#include <QProcess>

#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/preview.h"
#include "platform/codecs.h"
#include "reports/report_run.h"
#include "tests/reports/report_fixture.h"
#include "tests/support/time_scale.h"

// build/test-shots/reports.<suite>.<test>_<engine><ext>, removed first.
inline QString ShotPath(const QString &ext) {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString name = QStringLiteral("reports.%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                      QString::fromUtf8(info->name()));
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
  const QString path = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + name + ext;
  QFile::remove(path);
  return path;
}

// The program's standard output.
inline QString RunProgram(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(ScaledMs(60000));
  return QString::fromUtf8(process.readAllStandardOutput());
}

class ReportOutputTest : public ReportSqlTest {
 protected:
  void SetUp() override {
    ReportSqlTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"),
                            folder_ + QStringLiteral("Rapport.vxl")));
    Engine().resetForTests();
    Engine().PumpEnabled = false;
    PdfFilePrinter test;
    PdfFilePrinter office;
    office.Name = QStringLiteral("Kontorsskrivare");
    pdf_ = ShotPath(QStringLiteral(".pdf"));
    target_ = std::make_shared<PdfFilePrintTarget>(pdf_, QList<PdfFilePrinter>{test, office});
    SetPrintTarget(target_);
    SetPreviewResponder([this](TdlgPreview &) {
      ++previews_;
      if (duringPreview_) duringPreview_();
      return previewAnswer_;
    });
  }

  void TearDown() override {
    SetPreviewResponder(nullptr);
    SetPrintTarget(nullptr);
    Engine().resetForTests();
    ReportSqlTest::TearDown();
  }

  // Runs the report Name with the chooser answered by File; the boxes shown.
  QStringList RunReportToFile(const QString &name, const QString &file, ReportMode mode = ReportMode::Preview) {
    RunHook hook(file.isEmpty() ? QStringList() : QStringList{file});
    RunReport(name, mode, false);
    requests_ = hook.requests;
    return hook.boxes;
  }

  std::shared_ptr<PdfFilePrintTarget> target_;
  QString pdf_;
  int previews_ = 0;
  PreviewAnswer previewAnswer_ = PreviewAnswer::Close;
  std::function<void()> duringPreview_;
  QList<FileChooserRequest> requests_;
};
