// The main window's report menu: the reports of the report folder in Swedish
// order, each running its report; the hand-over of the remembered values.
#include "tests/app/report_menu_fixture.h"

namespace {

CARD_REGISTER_CASE_WITH(reportmenu, ListsReportsAndRunsThem, ReportMenuCase, CaseEngines::Both) {
  for (const char *name : {"Zeta", "ärenden", "Äpple", "adress", "Bil", "Öst"})
    ASSERT_TRUE(WriteFileBytes(folder_ + QString::fromUtf8(name) + QStringLiteral(".rep"),
                               "Fields=Enamn;Fnamn\r\nRules=Enamn:=:Lind\r\nPrintOut=Method=Printer\r\n"));
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("ignored.txt"), "x"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Rapporter/Rapport.vxl"),
                          folder_ + QStringLiteral("Rapport.vxl")));
  form_->InitReportUnit();
  form_->BuildReportMenu();
  QStringList captions;
  for (QAction *item : reportItems()) captions.append(item->text());
  EXPECT_EQ(captions, QStringList({"adress", "Bil", "Zeta", "Äpple", "ärenden", "Öst"}));
  EXPECT_EQ(ReportUnit().LastReport, QStringLiteral("adress"));
  // The manager's item stays last.
  EXPECT_EQ(form_->findChild<QMenu *>(QStringLiteral("pmReport"))->actions().last()->text(),
            QStringLiteral("Rapporthanterare"));

  // Building again keeps one item per report; a folder chosen meanwhile holds at once.
  CurrentMainSettings().Set(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), reports_.filePath("tom"));
  form_->BuildReportMenu();
  EXPECT_TRUE(reportItems().isEmpty());
  CurrentMainSettings().Set(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), folder_);
  form_->BuildReportMenu();
  ASSERT_EQ(reportItems().size(), 6);

  // An item runs its report as a preview and becomes the button's report.
  reportItems().at(2)->trigger();
  EXPECT_EQ(previews_, 1);
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_EQ(form_->Command(QStringLiteral("btReport"))->data().toString(), QStringLiteral("Zeta"));
  EXPECT_EQ(ReportUnit().LastReport, QStringLiteral("Zeta"));
  EXPECT_FALSE(ReportUnit().RuleQueryOpen);
  EXPECT_FALSE(ReportUnit().FieldTypeList.isEmpty());
  // The button repeats it.
  form_->Command(QStringLiteral("btReport"))->trigger();
  EXPECT_EQ(previews_, 2);

  // The remembered values go back into the settings before they are written.
  ReportUnit().LastFileFolder = QStringLiteral("/tmp/x/");
  form_->HandReportSettingsBack();
  EXPECT_EQ(CurrentMainSettings().Text(QStringLiteral("Rapport"), QStringLiteral("Senast")), QStringLiteral("Zeta"));
  EXPECT_EQ(CurrentMainSettings().Text(QStringLiteral("Rapport"), QStringLiteral("Senast filmapp")),
            QStringLiteral("/tmp/x/"));
}

}  // namespace
