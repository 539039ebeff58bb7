// "Importera från Morvik version 2.xx" on the main window: the import, the
// settings taken over into the running settings and written to the store,
// the list queried again; refused to a user who is not the system's.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSet>

#include "app/main_settings.h"
#include "commands_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/text/system_names.h"
#include "database/settings/settings_store.h"
#include "database/ui/konvert_data.h"
#include "tests/support/old_installation.h"

namespace {

// Runs the import command against a generated old installation and compares the running settings,
// the Settings rows and the card list with the expected values. The settings and the connection
// they are stored through belong to the whole process, so the fixture points them at this case's
// database and puts them back afterwards. The first case queues its answers in the recorder and
// triggers the menu command; the second calls the handler directly and expects nothing to be
// shown.
class ImportCommandCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    // A skip or fatal failure in the base SetUp ends that function alone, so it is asked for here;
    // otherwise the lines below would use a form and a connection that may not have been made.
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = CurrentMainSettings();
    // The connection and the redirect come before ReadMainSettings, so that the settings are read
    // with this case's database in place.
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
    // The running settings as the start-up reads them.
    MainSettingsContext context;
    context.designSize = form_->size();
    CurrentMainSettings() = ReadMainSettings(context);
  }
  void TearDown() override {
    // The connection given was a pointer into frmDB(), so it is taken back before the base
    // TearDown runs.
    SetSettingsConnection(nullptr);
    SetSettingsRedirect(false);
    CurrentMainSettings() = saved_;
    CommandsCase::TearDown();
  }

  // The settings rows as "workstation|section|name" -> value.
  QHash<QString, QString> settingsRows() {
    // A null or empty workstation or section gives an empty part, so a shared row without a
    // section becomes "||Nytt kort - Status".
    QHash<QString, QString> rows;
    for (const QVariantList &row :
         db_->select(QStringLiteral("SELECT Workstation, Section, Name, Value FROM Settings")).rows)
      rows.insert(row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') +
                      row.value(2).toString(),
                  row.value(3).toString());
    return rows;
  }

  QString oldFolder() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised case has a slash in its name; as a dot it gives one folder, "Case.0" for
    // "Case/0", not a nested one. The test info is null outside a running test, so call this from
    // a case or its fixture functions.
    QString test = QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('.'));
    return QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/app.importold.%1/old").arg(test);
  }

  MainSettings saved_;
};

#define IMPORT_COMMAND_CASE(Name) CARD_REGISTER_CASE_WITH(importold, Name, ImportCommandCase, CaseEngines::Both)

}  // namespace

IMPORT_COMMAND_CASE(CommandImportsAndTakesOverTheSettings) {
  const QString old = MakeOldInstallation(oldFolder());
  const QHash<QString, QString> before = settingsRows();
  // Queued before the command is triggered, because the dialog is answered while trigger() is
  // still running.
  recorder_->answerDialog([this, old](QDialog *dialog) {
    auto *form = dynamic_cast<TdlgKonvertData *>(dialog);
    if (!form) return int(QDialog::Rejected);
    recorder_->answerFiles({old + QStringLiteral("Morvik.exe")});
    form->btBrowse->click();
    form->btOK->click();
    return form->result();
  });
  // One answer for each of the two boxes, Yes and then OK; the box count after the command is
  // checked against them.
  recorder_->answerBox(IDYES);
  recorder_->answerBox(IDOK);
  auto *cardCount = form_->findChild<QLabel *>(QStringLiteral("LAKort"));
  auto *lastPermit = form_->findChild<QLabel *>(QStringLiteral("LTillSt"));
  ASSERT_TRUE(cardCount && lastPermit);
  // No count gives a question mark, so the label checks at the end pass only if the labels were
  // filled again.
  cardCount->setText(QStringLiteral("?"));
  lastPermit->setText(QStringLiteral("?"));
  form_->Command(QStringLiteral("KonverterafrnMorvikEUversion1xx1"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 2u);

  const MainSettings &running = CurrentMainSettings();
  EXPECT_EQ(running.Integer(QStringLiteral("Bildimport"), QStringLiteral("Signatur metod")), 4);
  EXPECT_EQ(running.Integer(QStringLiteral("Bildimport"), QStringLiteral("Foto metod")), 2);
  EXPECT_EQ(running.Text(QStringLiteral("Utskrift"), QStringLiteral("Skrivare")), QStringLiteral("Kortskrivare"));
  // The two leading spaces belong to the value: an import that trimmed it would fail here.
  EXPECT_EQ(running.Text(QString(), QStringLiteral("Kommunuppgifter - KommunRad1")), QStringLiteral("  Växjö kommun"));

  // Only the imported keys were written.
  const QString station = GetComputerNameStr();
  // The comparison is case-sensitive, so "BildImport" and "Bildimport" are different sections
  // here.
  const QSet<QString> imported = {
      QStringLiteral("||Nytt kort - Löpnummer"), QStringLiteral("||Nytt kort - Status"),
      QStringLiteral("||Nytt kort - Giltigt from"), QStringLiteral("||Nytt kort - Giltigt from senast"),
      QStringLiteral("||Nytt kort - Giltigt tom"), QStringLiteral("||Nytt kort - Giltigt tom månader"),
      QStringLiteral("||Nytt kort - Giltigt tom senast"), QStringLiteral("||Nytt kort - Löpnummer vid ansökan"),
      QStringLiteral("||Kommunuppgifter - KommunRad1"), QStringLiteral("||Kommunuppgifter - KommunRad2"),
      QStringLiteral("||Kommunuppgifter - KommunLogo"), QStringLiteral("||Nytt kort - Senaste Löpnummer"),
      QStringLiteral("Bildimport|Foto metod"), QStringLiteral("Bildimport|Signatur metod"),
      QStringLiteral("Bildimport|Foto videodrivrutin"), QStringLiteral("Bildimport|Foto twaindrivrutin"),
      QStringLiteral("Bildimport|Signatur videodrivrutin"), QStringLiteral("Bildimport|Signatur twaindrivrutin"),
      QStringLiteral("Bildimport|Split pos"), QStringLiteral("Bildimport|Split vert"), QStringLiteral("Bildimport|Split"),
      QStringLiteral("Bildimport|ScannerUI"), QStringLiteral("Bildimport|ScannerUISign"),
      QStringLiteral("BildImport|ImporteraBåda"), QStringLiteral("Special|Bildimport"),
      QStringLiteral("Utskrift|Skrivare"), QStringLiteral("Utskrift|Orientering"),
      QStringLiteral("Utskrift|Vänsterkant"), QStringLiteral("Utskrift|Överkant")};
  const QHash<QString, QString> after = settingsRows();
  for (auto it = after.begin(); it != after.end(); ++it) {
    // The default marks a key that was not there before. With an empty default, a new row with an
    // empty value would look unchanged and be skipped.
    if (before.value(it.key(), QStringLiteral("\x01")) == it.value()) continue;
    QString key = it.key();
    // Drops the workstation and its bar: for a station PC1, "PC1|Utskrift|Skrivare" becomes
    // "Utskrift|Skrivare". Shared rows keep both leading bars.
    if (key.startsWith(station + QLatin1Char('|'))) key = key.mid(station.size() + 1);
    EXPECT_TRUE(imported.contains(key)) << key.toStdString();
  }
  const QString print = station + QStringLiteral("|Utskrift|");
  EXPECT_EQ(after.value(print + QStringLiteral("Vänsterkant")), QStringLiteral("2,5"));
  EXPECT_EQ(after.value(print + QStringLiteral("Överkant")), QStringLiteral("1,5"));
  EXPECT_EQ(after.value(station + QStringLiteral("|Bildimport|Signatur metod")), QStringLiteral("4"));
  // Stored as text, so the leading zeros must survive.
  EXPECT_EQ(after.value(QStringLiteral("||Nytt kort - Senaste Löpnummer")), QStringLiteral("00042"));
  EXPECT_EQ(after.value(QStringLiteral("||Nytt kort - Status")), QStringLiteral("1"));

  // The list was queried again and the statistics panel counted the new register.
  ASSERT_TRUE(WaitForInfoFigures(*form_));
  EXPECT_EQ(cards().RecordCount(), 300);
  EXPECT_EQ(cardCount->text(), QStringLiteral("300"));
  EXPECT_EQ(lastPermit->text(), QStringLiteral("00042"));
}

IMPORT_COMMAND_CASE(RefusedToANormalUser) {
  CurrentUser().userType = 1;
  // Calls the handler itself, so the refusal must come from there and not from a disabled menu
  // item.
  form_->KonverterafrnMorvikEUversion1xx1Click();
  EXPECT_TRUE(recorder_->calls().empty());
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QzData")), 15);
}
