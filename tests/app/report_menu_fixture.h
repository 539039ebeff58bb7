// The main window over the card register with a report folder of its own,
// PDF printers and a preview responder that counts the previews.
#pragma once

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include "app/main_settings.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/view/preview.h"
#include "reports/report_unit.h"
#include "tests/app/commands_fixture.h"
#include "tests/support/test_support.h"

// Gives report tests a main window whose report folder is a temporary directory, so files they
// create vanish with the fixture. SetUp points the settings there and swaps in a PDF print target
// and a preview responder that counts and closes each preview. TearDown takes these global hooks
// away again before the base class is torn down.
class ReportMenuCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder_ = reports_.path() + QLatin1Char('/');
    // Copied before the two Set calls below, so TearDown can bring back the untouched values.
    savedSettings_ = CurrentMainSettings();
    CurrentMainSettings().Set(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), folder_);
    CurrentMainSettings().Set(QStringLiteral("Rapport"), QStringLiteral("Senast"), QString());
    ReportUnit() = ReportUnitState();
    Engine().resetForTests();
    Engine().PumpEnabled = false;
    target_ = std::make_shared<PdfFilePrintTarget>(reports_.filePath(QStringLiteral("out.pdf")));
    SetPrintTarget(target_);
    // The responder captures this, so it must be removed before the fixture object goes away.
    SetPreviewResponder([this](TdlgPreview &) {
      ++previews_;
      return PreviewAnswer::Close;
    });
  }

  void TearDown() override {
    SetPreviewResponder(nullptr);
    SetPrintTarget(nullptr);
    Engine().resetForTests();
    CloseRuleQuery();
    SetReportFolderSource(nullptr);
    ReportUnit() = ReportUnitState();
    CurrentMainSettings() = savedSettings_;
    CommandsCase::TearDown();
  }

  // Keeps only the menu entries that carry data; the others are left out.
  QList<QAction *> reportItems() {
    QList<QAction *> items;
    for (QAction *item : form_->findChild<QMenu *>(QStringLiteral("pmReport"))->actions())
      if (!item->data().toString().isEmpty()) items.append(item);
    return items;
  }

  QTemporaryDir reports_;
  QString folder_;
  MainSettings savedSettings_;
  std::shared_ptr<PdfFilePrintTarget> target_;
  int previews_ = 0;
};
