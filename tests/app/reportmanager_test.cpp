// The report manager from the main window: "Rapporter...", the report
// button without a report and its "Rapporthanterare" item; the report menu
// afterwards.
#include "tests/app/report_menu_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "common/ui/gen_edit_string.h"
#include "reports/ui/edit_report.h"
#include "reports/ui/report_manager.h"

namespace {

// Runs the report manager from the main window, once creating a report and once just opening it by
// two routes. Dialog answers are queued before the command is triggered and are used in the order
// the dialogs open. ManagerOpenings counts the manager among the recorded calls, so the name
// prompt and the editor do not disturb the count.
int ManagerOpenings(const UiRecorder &recorder) {
  int count = 0;
  for (const UiRecorder::Call &call : recorder.calls())
    if (call.kind == UiRecorder::Kind::Dialog && call.dialogClass == QLatin1String("TdlgReport")) ++count;
  return count;
}

CARD_REGISTER_CASE_WITH(reportmanager, CreatedReportIsInTheMenuAndRuns, ReportMenuCase, CaseEngines::Both) {
  // The report template must lie in the test's own folder, which starts out empty.
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"),
                          folder_ + QStringLiteral("Rapport.vxl")));
  form_->InitReportUnit();
  form_->BuildReportMenu();
  // This answer is still running when btNew opens the name prompt and the editor, so the two
  // answers queued after it are used up inside that click. The list then goes from 0 reports to 1.
  recorder_->answerDialog([&](QDialog *dialog) {
    auto *manager = static_cast<TdlgReport *>(dialog);
    EXPECT_EQ(manager->lvReports->topLevelItemCount(), 0);
    manager->btNew->click();
    EXPECT_EQ(manager->lvReports->topLevelItemCount(), 1);
    EXPECT_TRUE(manager->btPrintReport->isEnabled());
    manager->btPrintReport->click();
    EXPECT_EQ(previews_, 1);
    // The manager is closed as rejected, yet the new report's file and menu entry are expected to
    // remain.
    return int(QDialog::Rejected);
  });
  recorder_->answerDialog([](QDialog *dialog) {
    static_cast<TdlgGenEditString *>(dialog)->Edit1->setText(QStringLiteral("Min lista"));
    return int(QDialog::Accepted);
  });
  recorder_->answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditReport *>(dialog);
    editor->btOK->click();
    return editor->result();
  });
  form_->Command(QStringLiteral("Rapporter1"))->trigger();
  EXPECT_EQ(ManagerOpenings(*recorder_), 1);
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_TRUE(QFileInfo::exists(folder_ + QStringLiteral("Min lista.rep")));
  QStringList items;
  for (QAction *item : reportItems()) items.append(item->text());
  EXPECT_EQ(items, QStringList({"Min lista"}));
  EXPECT_EQ(ReportUnit().LastReport, QStringLiteral("Min lista"));
  EXPECT_FALSE(ReportUnit().RuleQueryOpen);
}

CARD_REGISTER_CASE_WITH(reportmanager, ManagerItemAndButtonWithoutReport, ReportMenuCase, CaseEngines::SQLiteOnly) {
  form_->InitReportUnit();
  form_->BuildReportMenu();
  // One answer for each of the two openings below.
  recorder_->answerDialog(QDialog::Rejected);
  recorder_->answerDialog(QDialog::Rejected);
  form_->Command(QStringLiteral("Rapporthanterare1"))->trigger();
  EXPECT_EQ(ManagerOpenings(*recorder_), 1);
  QAction *button = form_->Command(QStringLiteral("btReport"));
  // With no report name in its data the button is expected to open the manager instead of running
  // a report.
  button->setData(QString());
  button->trigger();
  // The count covers the whole test: one opening from the menu item and one from the button.
  EXPECT_EQ(ManagerOpenings(*recorder_), 2);
  EXPECT_EQ(previews_, 0);
}

}  // namespace
