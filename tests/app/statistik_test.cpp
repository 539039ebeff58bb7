// "Statistik...": the statistics window from the main window, and the
// workstation's printer and scale stored only when they changed.
#include <QComboBox>
#include <QFileInfo>

#include "app/main_settings.h"
#include "database/settings/settings_store.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "records/printing/default_files.h"
#include "reports/ui/statistics_window.h"
#include "tests/app/commands_fixture.h"

namespace {

// Opens the "Statistik" window through the main form's command, with the recorder playing the
// user, and compares the Settings table and CurrentMainSettings() with what was chosen. The
// fixture redirects state that outlives a test, namely the main settings, the settings connection
// and the print target, and TearDown puts back the saved settings and clears the other two. The
// last case stands apart: it needs no database engine and looks only at the installed layout
// files.
class StatistikCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    saved_ = CurrentMainSettings();
    if (frmDB()) SetSettingsConnection(&frmDB()->ADOConnection1);
    target_ = std::make_shared<PdfFilePrintTarget>(dir_.filePath(QStringLiteral("out.pdf")));
    SetPrintTarget(target_);
  }
  void TearDown() override {
    SetPrintTarget(nullptr);
    // The connection points into frmDB(), so it is let go before the base class tears down its own
    // part.
    SetSettingsConnection(nullptr);
    CurrentMainSettings() = saved_;
    CommandsCase::TearDown();
  }
  qint64 settingRows() { return count(QStringLiteral("SELECT COUNT(*) FROM Settings")); }
  MainSettings saved_;
  std::shared_ptr<PdfFilePrintTarget> target_;
};

CARD_REGISTER_CASE_WITH(statistik, StoresChangedScaleOnly, StatistikCase, CaseEngines::Both) {
  // Known start values: no printer and scale 100, so that choosing 250 is a real change.
  CurrentMainSettings().Set(QStringLiteral("Statistik"), QStringLiteral("Skrivare"), QString());
  CurrentMainSettings().Set(QStringLiteral("Statistik"), QStringLiteral("Skala"), QStringLiteral("100"));
  recorder_->answerDialog([](QDialog *dialog) {
    static_cast<TdlgStatistik *>(dialog)->cbScale->setCurrentText(QStringLiteral("250"));
    return int(QDialog::Accepted);
  });
  // The window runs inside this call, so its answer has to be queued first.
  form_->Statistik1Click();
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Statistik"), QStringLiteral("Skala"), QString()), QStringLiteral("250"));
  // The default printer left selected is stored as an empty printer.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Section = ? AND Name = ? AND "
                                 "COALESCE(Value, '') = ''"),
                  {QStringLiteral("Statistik"), QStringLiteral("Skrivare")}),
            1);
  EXPECT_EQ(CurrentMainSettings().Text(QStringLiteral("Statistik"), QStringLiteral("Skala")), QStringLiteral("250"));

  // Unchanged: nothing written; the next opening starts on "250".
  const qint64 rows = settingRows();
  QString scale;
  recorder_->answerDialog([&](QDialog *dialog) {
    // Read before accepting and without touching the box, so the value is the one the window
    // opened with.
    scale = static_cast<TdlgStatistik *>(dialog)->cbScale->currentText();
    return int(QDialog::Accepted);
  });
  form_->Statistik1Click();
  EXPECT_EQ(scale, QStringLiteral("250"));
  EXPECT_EQ(settingRows(), rows);
}

CARD_REGISTER_CASE_NO_ENGINE(statistik, FirstStartInstallsTheLayouts) {
  InstallDefaultPrintFiles();
  EXPECT_TRUE(QFileInfo(ResolvePathNoCase(GetProgramFolder() + QStringLiteral("Layout/Statistik.vxb"))).isFile());
  EXPECT_TRUE(QFileInfo(ResolvePathNoCase(GetProgramFolder() + QStringLiteral("Rapporter/Rapport.vxl"))).isFile());
}

}  // namespace
