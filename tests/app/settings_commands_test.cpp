// The main window's settings, maintenance and help commands on the test card
// register (both engines), and the start with the argument "Settings".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <set>

#include "app/admin/log_dialog.h"
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/check_items_dialog.h"
#include "app/dialogs/folder_dialogs.h"
#include "app/main_settings.h"
#include "app/startup.h"
#include "database/settings/settings_store.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "common/text/system_names.h"
#include "common/ui/control_helpers.h"
#include "database/card_data/card_log.h"
#include "database/sql_helpers.h"
#include "database/ui/db_ini_settings.h"
#include "records/printing/documents.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"
#include "records/settings/settings_dialogs.h"
#include "tests/app/commands_fixture.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// Adds the settings store to the commands fixture. The store, the redirection, the Shift override
// and the restart program are set through global functions, so TearDown has to put them back for
// the tests that follow.
class SettingsCommandsCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    CommandsCase::SetUp();
    // A skip or a fatal failure in the base SetUp returns to this point and does not end the
    // function, and the data module cannot be relied on then.
    if (IsSkipped() || HasFatalFailure()) return;
    // As after the start-up: the store on the register, system values in
    // the settings table.
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a skipped or failed SetUp, so these calls must also work
    // when nothing was set. They come before the base class, so that the store no longer points at
    // the connection while the base takes its part down. -1 means no override, as against 1 for
    // held and 0 for released.
    SetShiftDownOverride(-1);
    SetRestartProgramFile(QString());
    SetSettingsRedirect(false);
    SetSettingsConnection(nullptr);
    CommandsCase::TearDown();
  }

  // Every settings row as "workstation|section|name=value".
  std::set<QString> settingsRows() {
    // A set makes two snapshots comparable without regard to row order. An empty workstation and
    // section leave just the bars, as in "||Nytt kort - Giltigt tom månader=24".
    std::set<QString> rows;
    for (const QVariantList &row :
         db_->select(QStringLiteral("select Workstation, Section, Name, Value from Settings")).rows)
      rows.insert(row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') +
                  row.value(2).toString() + QLatin1Char('=') + row.value(3).toString());
    return rows;
  }

  static std::set<QString> namesOf(const std::set<QString> &rows) {
    std::set<QString> names;
    // Field 2, counted from 0, and what follows it is "name=value", and the part before the first
    // equals sign is the name. "||Nytt kort - Status=1" gives "Nytt kort - Status".
    for (const QString &row : rows) names.insert(row.section(QLatin1Char('|'), 2).section(QLatin1Char('='), 0, 0));
    return names;
  }

  // A command that opens a modal dialog returns here only after the dialog has ended, so its
  // answers must be queued before the call. An unknown name fails the case, but the ASSERT leaves
  // just this helper.
  void trigger(const char *name) {
    QAction *command = form_->Command(QString::fromLatin1(name));
    ASSERT_TRUE(command) << name;
    command->trigger();
  }
};

#define SETTINGS_CMD_CASE(Name) CARD_REGISTER_CASE_WITH(settingscmd, Name, SettingsCommandsCase, CaseEngines::Both)

SETTINGS_CMD_CASE(newCardSettingsStoreTheirValuesOnly) {
  const std::set<QString> before = settingsRows();
  // First pass: the value is changed and then cancelled, so the table must come out identical, row
  // for row.
  recorder_->answerDialog([](QDialog *dialog) {
    static_cast<TdlgSettingsNew *>(dialog)->eGilt->setValue(24);
    static_cast<TdlgSettingsNew *>(dialog)->btCancel->click();
    return dialog->result();
  });
  trigger("Allmnnainstllningar1");
  EXPECT_EQ(settingsRows(), before);

  recorder_->answerDialog([](QDialog *dialog) {
    auto *form = static_cast<TdlgSettingsNew *>(dialog);
    form->eGilt->setValue(24);
    form->ckAutoFill->setChecked(false);
    form->ckCheckForUpdate->setChecked(false);
    form->btOK->click();
    return dialog->result();
  });
  trigger("Allmnnainstllningar1");
  const std::set<QString> after = settingsRows();
  std::set<QString> added;
  // A changed value shows up twice, as a new row in added and as a vanished one in replaced,
  // because the value is part of the text compared.
  for (const QString &row : after)
    if (!before.count(row)) added.insert(row);
  std::set<QString> replaced;
  for (const QString &row : before)
    if (!after.count(row)) replaced.insert(row);
  // A vanished row must have a new one of the same name. Otherwise the dialog would have deleted a
  // setting instead of changing it.
  for (const QString &name : namesOf(replaced)) EXPECT_TRUE(namesOf(added).count(name)) << name.toStdString();
  // Three controls were changed, yet ten names appear, since OK also stores values that the test
  // left alone. The exact set also shows that no other setting is touched.
  EXPECT_EQ(namesOf(added),
            (std::set<QString>{"Nytt kort - Löpnummer", "Nytt kort - Status", "Nytt kort - Giltigt from",
                               "Nytt kort - Giltigt from senast", "Nytt kort - Giltigt tom",
                               "Nytt kort - Giltigt tom månader", "Nytt kort - Giltigt tom senast",
                               "Nytt kort - Löpnummer vid ansökan", "Leta efter uppdatering vid uppstart",
                               "Fyll på text"}));
  // The first two are stored without workstation and section, so they are not tied to one
  // computer. The text filling is stored under this computer's name.
  EXPECT_TRUE(added.count(QStringLiteral("||Nytt kort - Giltigt tom månader=24")));
  EXPECT_TRUE(added.count(QStringLiteral("||Leta efter uppdatering vid uppstart=0")));
  EXPECT_TRUE(added.count(GetComputerNameStr() + QStringLiteral("|Inställning|Fyll på text=0")));
  // The running settings follow.
  EXPECT_FALSE(CurrentMainSettings().Boolean(QStringLiteral("Inställning"), QStringLiteral("Fyll på text")));
  EXPECT_FALSE(CurrentMainSettings().Boolean(QString(), QStringLiteral("Leta efter uppdatering vid uppstart")));
}

SETTINGS_CMD_CASE(advancedSettingsOnlyWithShift) {
  QMenu *maintenance = form_->Command(QStringLiteral("Systemunderhll1"))->menu();
  ASSERT_TRUE(maintenance);
  QAction *advanced = form_->Command(QStringLiteral("miAdvancedSettings"));
  ASSERT_TRUE(maintenance->actions().contains(advanced));
  // The override stands in for the keyboard. Visibility is decided when the menu is about to show,
  // so the signal is emitted by hand and no menu has to open.
  SetShiftDownOverride(1);
  emit maintenance->aboutToShow();
  EXPECT_TRUE(advanced->isVisible());
  EXPECT_TRUE(form_->Command(QStringLiteral("N_AdvancedSettings"))->isVisible());
  SetShiftDownOverride(0);
  emit maintenance->aboutToShow();
  EXPECT_FALSE(advanced->isVisible());
  EXPECT_FALSE(form_->Command(QStringLiteral("N_AdvancedSettings"))->isVisible());
}

SETTINGS_CMD_CASE(advancedSettingsOffersTheRestart) {
  // These two rows make sure that the editor has something to delete further down.
  WriteSystemVar(QStringLiteral("Nytt kort - Status"), 1);
  WriteSettingVar(QStringLiteral("Utseende"), QStringLiteral("Top"), 5);
  // Browsing only: no question.
  recorder_->answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Db Ini Settings"));
    return int(QDialog::Rejected);
  });
  trigger("miAdvancedSettings");
  EXPECT_TRUE(recorder_->boxes().empty());

  // A deleted row: the question, and Yes starts the restart script.
  const QString marker = dir_.filePath(QStringLiteral("restarted"));
  const QString script = dir_.filePath(QStringLiteral("restart.sh"));
  ASSERT_TRUE(WriteFileBytes(script, QStringLiteral("#!/bin/sh\necho \"$MORVIK_RESTART_OF\" > '%1'\n").arg(marker).toUtf8()));
  // A newly written file is not executable, so the start of the script would fail without this.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SetRestartProgramFile(script);
  // The dialog ends with Rejected exactly as in the browsing pass, so it is the deletion that
  // brings up the restart question, not the dialog's result.
  recorder_->answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgDbIniSettings *>(dialog);
    EXPECT_GT(editor->Query().RecordCount(), 0);
    editor->btDelete->click();
    return int(QDialog::Rejected);
  });
  // The answers are used in the order they are queued. The first is taken by the box that the
  // click on btDelete opens while the editor is still up.
  recorder_->answerBox(IDYES);  // the delete question
  recorder_->answerBox(IDYES);  // the restart
  form_->show();
  trigger("miAdvancedSettings");
  ASSERT_EQ(recorder_->boxes().size(), 2u);
  EXPECT_EQ(recorder_->boxes()[1].text,
            QStringLiteral("Ändringarna börjar gälla först när programmet startats om. \r\nVill du starta om "
                           "programmet nu?"));
  EXPECT_EQ(recorder_->boxes()[1].flags, unsigned(MB_ICONINFORMATION | MB_YESNO));
  // The script runs as a process of its own and may write after the command has returned. The loop
  // polls for the marker and keeps events running; if the time runs out, the comparison below
  // fails on an empty text.
  QElapsedTimer waited;
  waited.start();
  while (ReadFileBytes(marker).isEmpty() && waited.elapsed() < ScaledMs(60000)) QTest::qWait(50);
  // The new program is told which one it replaces, so that it waits for
  // its end.
  EXPECT_EQ(ReadFileBytes(marker).trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
}

SETTINGS_CMD_CASE(logOpensTheViewer) {
  recorder_->answerDialog([](QDialog *dialog) {
    // The cast is checked before use, so a wrong dialog fails the case without a crash.
    auto *viewer = dynamic_cast<TdlgLog *>(dialog);
    EXPECT_TRUE(viewer);
    if (viewer) {
      EXPECT_TRUE(viewer->Query().Active());
    }
    return int(QDialog::Rejected);
  });
  trigger("Logg1");
  // Exactly one call was recorded, so the command opened the viewer and nothing else.
  EXPECT_EQ(recorder_->calls().size(), 1u);
}

SETTINGS_CMD_CASE(searchPathsAreUsedAndTheReportFolderStored) {
  const QString reports = QDir(dir_.path()).filePath(QStringLiteral("MinaRapporter"));
  const QString documents = QDir(dir_.path()).filePath(QStringLiteral("MinaDokument"));
  QDir().mkpath(reports);
  QDir().mkpath(documents);
  recorder_->answerDialog([&](QDialog *dialog) {
    auto *paths = static_cast<TdlgSearchPaths *>(dialog);
    paths->edRap->setText(reports);
    paths->edDok->setText(documents);
    paths->btOK->click();
    return dialog->result();
  });
  trigger("Skvgar1");
  // The two folders take different ways: the document folder is in use as soon as the dialog
  // closes, while the report folder goes into the running settings first.
  EXPECT_EQ(QDir::cleanPath(DocumentFolder()), QDir::cleanPath(documents));
  EXPECT_EQ(CurrentMainSettings().Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter")), reports);
  // Only this call writes the report folder to the store, from which the next line reads it back.
  // The paths are cleaned first, so that a closing slash makes no difference.
  form_->SaveMainSettings();
  EXPECT_EQ(QDir::cleanPath(ReadSettingStr(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), QString())),
            QDir::cleanPath(reports));
  // Both units are shared beyond this case. They go back to their default state so that no later
  // test works with folders from this case's temporary directory.
  DocumentUnit() = {};
  PermitLayoutUnit() = {};
}

SETTINGS_CMD_CASE(emptyTablesGoesOnAfterAFailure) {
  DbConnection &connection = frmDB()->ADOConnection1;
  // Both tables need rows beforehand. Otherwise a count of 0 at the end would prove nothing, and
  // on SQLite the refusing trigger, which fires per row, would not fire.
  RebuildCardLog(connection);
  connection.execute(QStringLiteral("insert into Notes (NoteType, id, Data) values (1, 1, 'x')"));
  ASSERT_GT(count(QStringLiteral("select count(*) from Log")), 0);
  QString tables, views, systemTables;
  ASSERT_TRUE(GetTableList(connection, tables, views, systemTables));
  const QStringList names = tables.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  // The engines may report table names in different case, as PostgreSQL folds unquoted names to
  // lower case. The comparison ignores case, and the name is later used as the list spells it. -1
  // means not found.
  const auto indexOf = [&names](const char *table) {
    for (int i = 0; i < names.size(); ++i)
      if (names[i].compare(QLatin1String(table), Qt::CaseInsensitive) == 0) return i;
    return -1;
  };
  ASSERT_GE(indexOf("Log"), 0);
  ASSERT_GE(indexOf("Notes"), 0);
  // The table that comes first in the list is made to refuse, so the other one can be emptied only
  // if the command goes on after the failure. With "Log" at 2 and "Notes" at 5, "Log" refuses and
  // "Notes" is emptied.
  const bool logFirst = indexOf("Log") < indexOf("Notes");
  const QString refused = names[logFirst ? indexOf("Log") : indexOf("Notes")];
  const QString emptied = names[logFirst ? indexOf("Notes") : indexOf("Log")];
  // The first ticked table refuses deletes.
  if (onPg()) {
    // PostgreSQL needs a function for the trigger to call, while SQLite takes the refusal inside
    // the trigger itself.
    db_->execute(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                "$$ begin raise exception 'refused'; end $$"));
    db_->execute(QStringLiteral("create trigger refuse before delete on %1 for each statement execute function "
                                "refuse()")
                     .arg(refused));
  } else {
    db_->execute(QStringLiteral("create trigger refuse before delete on %1 begin select raise(abort, 'refused'); "
                                "end")
                     .arg(refused));
  }
  const qint64 kept = count(QStringLiteral("select count(*) from %1").arg(refused));
  recorder_->answerDialog([&](QDialog *dialog) {
    auto *chooser = static_cast<TdlgCheckItems *>(dialog);
    // Just the two tables are ticked, matched by the names from the list. QzData stays unticked
    // and must keep its rows, which the last check confirms.
    for (int i = 0; i < chooser->cklbCheck->count(); ++i) {
      QListWidgetItem *item = chooser->cklbCheck->item(i);
      if (item->text() == refused || item->text() == emptied) item->setCheckState(Qt::Checked);
    }
    chooser->btOK->click();
    return dialog->result();
  });
  recorder_->answerBox(IDOK);
  trigger("mdatabaser1");
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes()[0].text, QStringLiteral("Misslyckades att tömma tabellen %1.").arg(refused));
  // The refused table must have as many rows as before, so a failure may not leave it partly
  // emptied.
  EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(refused)), kept);
  EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(emptied)), 0);
  EXPECT_GT(count(QStringLiteral("select count(*) from QzData")), 0);
}

SETTINGS_CMD_CASE(helpAboutAndExit) {
  // Targets in the commands' hints go to the desktop; a refusal says nothing.
  const QString help = QDir(dir_.path()).filePath(QStringLiteral("Morvik.chm"));
  // The target of a help command is read from its tool tip, so the test sets its own targets there
  // and the recorder keeps what would have been opened.
  form_->Innehll1->setToolTip(help);
  form_->miManualOnline->setToolTip(QStringLiteral("https://manual.example/morvik"));
  trigger("Innehll1");
  // This refusal is for the second command. Its target is still recorded as asked for, and no box
  // may appear.
  recorder_->answerOpenUrl(false);
  trigger("miManualOnline");
  EXPECT_EQ(recorder_->openedUrls(), (QStringList{help, QStringLiteral("https://manual.example/morvik")}));
  // Without a target nothing is opened.
  form_->miManual->setToolTip(QString());
  trigger("miManual");
  EXPECT_EQ(recorder_->openedUrls().size(), 2);
  EXPECT_TRUE(recorder_->boxes().empty());

  recorder_->answerDialog([](QDialog *dialog) {
    auto *about = dynamic_cast<TdlgImAbout *>(dialog);
    EXPECT_TRUE(about);
    if (about) {
      about->show();
      SaveTestShot(about);
    }
    return int(QDialog::Accepted);
  });
  trigger("Om1");

  // The window is shown first, since a window that was hidden from the start would pass the last
  // check without the command doing anything.
  form_->show();
  ASSERT_TRUE(form_->isVisible());
  trigger("Avsluta1");
  EXPECT_FALSE(form_->isVisible());
}

// The start with the argument "Settings".

TEST(settingsroad, systemUserGetsTheEditorOnTheRegister) {
  PrepareStartFolder();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  // The state is taken inside the dialog, because the register is closed again by the time
  // StartProgram returns.
  bool registerOpen = false;
  recorder.answerDialog([&registerOpen](QDialog *dialog) {
    auto *editor = dynamic_cast<TdlgDbIniSettings *>(dialog);
    EXPECT_TRUE(editor);
    if (!editor) return 0;
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Db Ini Settings"));
    registerOpen = frmDB() && frmDB()->ADOConnection1.isOpen() && editor->Query().Active();
    editor->show();
    SaveTestShot(editor);
    return int(QDialog::Rejected);
  });
  StartOptions options;
  // The arguments are separated by a TAB. The word is found behind another argument and in odd
  // letter case.
  options.commandLine = QStringLiteral("-x\tsETTINGS");
  ProgramStart start = StartProgram(options);
  EXPECT_EQ(start.outcome, StartOutcome::SettingsTableRoad);
  EXPECT_TRUE(registerOpen);
  // This start ends after the editor: there is no main window, and the register has been closed.
  EXPECT_FALSE(start.window);
  EXPECT_FALSE(frmDB() && frmDB()->ADOConnection1.isOpen());
  EXPECT_TRUE(recorder.boxes().empty());
}

TEST(settingsroad, userWithoutTheRightIsRefused) {
  PrepareStartFolder();
  UiRecorder recorder;
  // This user can log in but lacks the right "Systemunderhåll", so the answer queued next is for
  // the refusal box and no editor is expected.
  AnswerLogin(recorder, QStringLiteral("bo"));
  recorder.answerBox(IDOK);
  StartOptions options;
  options.commandLine = QStringLiteral("Settings");
  ProgramStart start = StartProgram(options);
  EXPECT_EQ(start.outcome, StartOutcome::SettingsTableDenied);
  EXPECT_FALSE(start.window);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Du har inte behörighet till Systemunderhåll."));
  // A refused start must not leave the register open either, although the login came first.
  EXPECT_FALSE(frmDB() && frmDB()->ADOConnection1.isOpen());
}

}  // namespace
