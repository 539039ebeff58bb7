// The main window's "Uppdatera online...": the update settings list from
// the system value, the update wizard run with MenuStartFlag, the list
// stored back when changed, and the restart when the wizard asks for it.
#include <gtest/gtest.h>

#include <QAction>

#include "app/startup.h"
#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "database/settings/settings_store.h"
#include "online/update_session.h"
#include "online/update_wizard_steps.h"
#include "tests/app/commands_fixture.h"

namespace {

// The system value that holds the whole update settings list as one string. Both the cases and the
// command under test read and write it.
const QString kSettingName = QStringLiteral("UppdateraOnlineInställningar");

// Points the settings store at the register's own connection while a case runs, so ReadSystemVar
// and WriteSystemVar work on that register. A case installs a wizard function with
// SetUpdateWizard, calls trigger() and then looks at what the wizard saw and what was stored.
class OnlineUpdateCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it has to be
    // asked for here before the connection is used.
    if (IsSkipped() || HasFatalFailure()) return;
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
  }
  void TearDown() override {
    // The wizard functions capture local variables of the test body by reference. Those are gone
    // by now, so the function is dropped first.
    SetUpdateWizard({});
    SetRestartProgramFile(QString());
    // Undone in the reverse order of SetUp, and before the base class tears down its part.
    SetSettingsRedirect(false);
    SetSettingsConnection(nullptr);
    CommandsCase::TearDown();
  }
  void trigger() {
    QAction *command = form_->Command(QStringLiteral("Uppdateraonline1"));
    ASSERT_TRUE(command);
    command->trigger();
  }
};

#define ONLINE_UPDATE_CASE(Name) CARD_REGISTER_CASE_WITH(onlineupdate, Name, OnlineUpdateCase, CaseEngines::SQLiteOnly)

}  // namespace

ONLINE_UPDATE_CASE(SettingsListAndProxy) {
  WriteSystemVar(kSettingName, QStringLiteral("ProxyPort=8080\t"));
  QString seenList;
  bool seenFlag = false;
  UpdateSession seen;
  // Runs inside trigger(). The session is copied before it is changed, so seen holds what was read
  // from the stored list, here port 8080.
  SetUpdateWizard([&](UpdateSession &session) {
    seenList = UpdateSettingsList();
    seenFlag = MenuStartFlag();
    seen = session;
    // The user sets a proxy in the wizard.
    session.FUseProxy = true;
    session.FProxyAdr = QStringLiteral("u:hemligt@proxy");
    return false;
  });
  trigger();
  EXPECT_EQ(seenList, QStringLiteral("ProxyPort=8080\t"));
  EXPECT_TRUE(seenFlag);
  // The flag is true only while the wizard runs; the command has cleared it when trigger()
  // returns.
  EXPECT_FALSE(MenuStartFlag());
  EXPECT_EQ(seen.FProxyPort, QStringLiteral("8080"));
  const QString stored = ReadSystemVar(kSettingName).toString();
  EXPECT_EQ(GetTagValue(QStringLiteral("UseProxy"), stored), QStringLiteral("1"));
  // The user name before the colon stays readable, and the password after it is stored behind the
  // Encrypted.Hex marker.
  EXPECT_TRUE(GetTagValue(QStringLiteral("ProxyAddress"), stored).startsWith(QStringLiteral("u:Encrypted.Hex:")));
  EXPECT_FALSE(stored.contains(QStringLiteral("hemligt")));
  EXPECT_TRUE(recorder_->boxes().empty());

  // Unchanged: nothing is written.
  WriteSystemVar(kSettingName, QStringLiteral("ProxyPort=8080\t"));
  SetUpdateWizard([](UpdateSession &) { return false; });
  const QVariant before = ReadSystemVar(kSettingName);
  trigger();
  EXPECT_EQ(ReadSystemVar(kSettingName), before);
}

ONLINE_UPDATE_CASE(RestartWhenTheWizardSaysSo) {
  const QString missing = dir_.filePath(QStringLiteral("no-such-program"));
  SetRestartProgramFile(missing);
  QString programFile;
  SetUpdateWizard([&programFile](UpdateSession &session) {
    programFile = session.ProgramFile;
    return false;
  });
  trigger();
  EXPECT_EQ(programFile, missing);
  EXPECT_TRUE(recorder_->boxes().empty());

  // Returning true asks for the restart, which is announced in a box. The first run returned false
  // and showed none.
  SetUpdateWizard([](UpdateSession &) { return true; });
  recorder_->answerBox(IDOK);
  form_->show();
  trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes()[0].text, QStringLiteral("Programmet behöver startas om."));
}
