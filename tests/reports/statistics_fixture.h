// The statistics tests' register, print target and program folder layout.
#pragma once

#include <QFile>

#include "common/text/program_folder.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/preview.h"
#include "tests/reports/report_fixture.h"

// Works only while a test is running, since current_test_info() is null otherwise. Parameterized
// names contain a slash, which would act as a folder separator in the PDF path, so it becomes an
// underscore.
inline QString TestName() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  QString name = QStringLiteral("reports.%1.%2").arg(QString::fromUtf8(info->test_suite_name()),
                                                      QString::fromUtf8(info->name()));
  return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

class statistics : public ReportSqlTest {
 protected:
  // The base class comes first because ready() depends on it.
  void SetUp() override {
    ReportSqlTest::SetUp();
    if (!ready()) return;
    QDir().mkpath(GetProgramFolder() + QStringLiteral("Layout"));
    layout_ = GetProgramFolder() + QStringLiteral("Layout/Statistik.vxb");
    // QFile::copy does not overwrite, so a layout left by an earlier run has to go first.
    QFile::remove(layout_);
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Layout/Statistik.vxb"), layout_));
    Engine().resetForTests();
    Engine().PumpEnabled = false;
    QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
    pdf_ = QStringLiteral(MORVIK_TEST_SHOTS_DIR "/") + TestName() + QStringLiteral(".pdf");
    QFile::remove(pdf_);
    PdfFilePrinter office;
    office.Name = QStringLiteral("Kontorsskrivare");
    // The statistics layout is A4 landscape; the test printer is set so.
    PdfFilePrinter test;
    test.Orientation = PaperOrientation::Landscape;
    target_ = std::make_shared<PdfFilePrintTarget>(pdf_, QList<PdfFilePrinter>{test, office});
    SetPrintTarget(target_);
    // Counts each preview and closes it without printing. The lambda holds this, so TearDown must
    // clear it before the fixture is destroyed.
    SetPreviewResponder([this](TdlgPreview &) {
      ++previews_;
      return PreviewAnswer::Close;
    });
  }

  // Also runs when SetUp returned early; layout_ is then empty and nothing is removed.
  void TearDown() override {
    SetPreviewResponder(nullptr);
    SetPrintTarget(nullptr);
    Engine().resetForTests();
    QFile::remove(layout_);
    ReportSqlTest::TearDown();
  }

  // The dates are bound unchanged, so a test can store NULL with an empty QVariant, or text that
  // is no date.
  void insertCard(int id, const QVariant &utfardat, const QVariant &giltigtfrm, const QVariant &giltigttom) {
    db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, STATUS, UTFARDAT, GILTIGTFRM, GILTIGTTOM) "
                                "VALUES (?, 99, -1, ?, ?, ?)"),
                 {id, utfardat, giltigtfrm, giltigttom});
  }

  QString layout_;
  QString pdf_;
  std::shared_ptr<PdfFilePrintTarget> target_;
  int previews_ = 0;
};
