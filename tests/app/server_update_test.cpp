/*
 * Checks the enciphered server file and the update check, partly through the functions themselves
 * and partly through a whole program start. WriteServerFile puts a file into the prepared start
 * folder, and ReadServerFile or StartProgram then finds and reads it. A case calls
 * PrepareStartFolder before it writes files or starts the program. The answers to dialogs and
 * boxes must be queued in the UiRecorder before StartProgram, since they are taken while it runs.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QFile>

#include "app/dialogs/message_dialog.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/server_file.h"
#include "app/startup.h"
#include "app/update_check.h"
#include "database/settings/settings_store.h"
#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/program_folder.h"
#include "database/register/data_module.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The lines are joined with CRLF and enciphered with the key texts stored for the server file. A
// failing ASSERT leaves just this helper and the calling case goes on.
void WriteServerFile(const QString &name, const QStringList &lines) {
  ASSERT_TRUE(SaveEncryptedTextFile(KeyText(QStringLiteral("ServerFile.Key")), KeyText(QStringLiteral("ServerFile.IV")),
                                    GetProgramFolder() + name, lines.join(QStringLiteral("\r\n"))));
}

}  // namespace

// The files are added from the lowest rank to the highest and none is removed, so each step shows
// a better candidate winning over those already there: "server_qz", then "0180_Server", then
// "Server 0180".
TEST(serverfile, CandidatesInOrder) {
  PrepareStartFolder();
  const QString folder = GetProgramFolder();
  EXPECT_EQ(FindServerFile(folder, QStringLiteral("0180")), QString());
  // The odd letter case is deliberate input: the search ignores case and returns the name as it is
  // spelled on disk.
  WriteServerFile(QStringLiteral("server_qz.ENC"), {QStringLiteral("Version=1"), QStringLiteral("Http=qz")});
  EXPECT_TRUE(FindServerFile(folder, QStringLiteral("0180")).endsWith(QStringLiteral("server_qz.ENC")));
  // With no code the candidates with an empty code are tried first.
  EXPECT_TRUE(FindServerFile(folder, QString()).endsWith(QStringLiteral("server_qz.ENC")));
  WriteServerFile(QStringLiteral("0180_Server.enc"), {QStringLiteral("Version=1")});
  EXPECT_TRUE(FindServerFile(folder, QStringLiteral("0180")).endsWith(QStringLiteral("0180_Server.enc")));
  WriteServerFile(QStringLiteral("Server 0180.enc"), {QStringLiteral("Version=1"), QStringLiteral("Http=first")});
  ServerSettings settings;
  ASSERT_EQ(ReadServerFile(QStringLiteral("0180"), settings), ServerFileResult::Read);
  // "server_qz.ENC" is still in the folder with Http=qz, so the value "first" tells which file was
  // really read.
  EXPECT_EQ(settings.http, QStringLiteral("first"));
}

TEST(serverfile, AllowedFlags) {
  struct Case {
    const char *name;
    QStringList lines;
    bool canFtp, canEmail, canHttp;
  };
  // FTP and e-mail need an address, so CanFtp=1 alone gives false, while HTTP is allowed even
  // without one. A flag set to 0 takes the way back although the address is given. A line without
  // an equals sign is passed over.
  const Case cases[] = {
      {"only a version", {"Version=3"}, false, false, true},
      {"CanFtp without Ftp", {"Version=3", "CanFtp=1"}, false, false, true},
      {"all given", {"Version=3", "Ftp=ftp.x", "EMail=o@x", "Http=https://x", "no equals sign here"}, true, true, true},
      {"switched off", {"Version=3", "Ftp=ftp.x", "CanFtp=0", "EMail=o@x", "CanEmail=0", "CanHttp=0"}, false, false, false},
  };
  for (const Case &item : cases) {
    SCOPED_TRACE(item.name);
    PrepareStartFolder();
    WriteServerFile(QStringLiteral("Server_qz.enc"), item.lines);
    ServerSettings settings;
    ASSERT_EQ(ReadServerFile(QStringLiteral("0180"), settings), ServerFileResult::Read);
    EXPECT_EQ(settings.canFtp, item.canFtp);
    EXPECT_EQ(settings.canEmail, item.canEmail);
    EXPECT_EQ(settings.canHttp, item.canHttp);
  }
  PrepareStartFolder();
  ServerSettings none;
  EXPECT_EQ(ReadServerFile(QStringLiteral("0180"), none), ServerFileResult::NoFile);
  EXPECT_FALSE(none.canFtp);
  EXPECT_FALSE(none.canEmail);
  // Without a file the settings keep the same outcome as a file with nothing but a version: HTTP
  // alone is allowed.
  EXPECT_TRUE(none.canHttp);
}

TEST(serverfile, DamagedFileEndsTheStart) {
  // Two kinds of damage must end alike: a file that cannot be deciphered, and one that can but has
  // an empty version.
  for (const bool undecipherable : {false, true}) {
    SCOPED_TRACE(undecipherable);
    PrepareStartFolder();
    if (undecipherable)
      ASSERT_TRUE(WriteFileBytes(GetProgramFolder() + QStringLiteral("Server 0180.enc"), "not enciphered"));
    else
      WriteServerFile(QStringLiteral("Server 0180.enc"), {QStringLiteral("Http=https://x"), QStringLiteral("Version=")});
    UiRecorder recorder;
    AnswerLogin(recorder, QStringLiteral("anna"));
    recorder.answerBox(1);
    ProgramStart start = StartProgram(StartOptions());
    EXPECT_EQ(start.outcome, StartOutcome::ServerFileDamaged);
    EXPECT_NE(start.exitCode, 0);
    EXPECT_FALSE(start.window);
    // The data module may be gone or still exist with its connection closed; both count as a
    // closed register.
    EXPECT_FALSE(frmDB() && frmDB()->ADOConnection1.isOpen());
    // The second file does contain an Http line, so an empty value shows that nothing of a damaged
    // file is taken over.
    EXPECT_TRUE(CurrentServerSettings().http.isEmpty());
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Server.enc är felaktig, kan inte starta"));
    // The mask 0xF0 cuts the icon out of the message box flags, and 0x10 is the error icon.
    EXPECT_EQ(recorder.boxes()[0].flags & 0xF0u, 0x10u);
  }
}

TEST(update, VersionsCompareAsNumbers) {
  struct Case {
    const char *update, *date, *current, *currentDate;
    bool newer;
  };
  const Case cases[] = {
      {"3.0.0.4", "", "3.0.0.31", "2024-01-01", false},
      {"3.0.0.32", "", "3.0.0.31", "2024-01-01", true},
      {"3.1.0.0", "", "3.0.9.99", "2024-01-01", true},
      {"3.0.0.31", "2030-01-01", "3.0.0.31", "2024-01-01", false},
      {"3.0.0", "2030-01-01", "3.0.0.0", "2024-01-01", false},
      {"3.0.0.x", "", "3.0.0.0", "2024-01-01", false},
      {"", "2024-02-01 10:00", "3.0.0.0", "2024-01-31", true},
      {"", "2024-01-31", "3.0.0.0", "2024-01-31", false},
  };
  for (const Case &item : cases) {
    SCOPED_TRACE(item.update);
    EXPECT_EQ(IsNewerUpdate(QString::fromUtf8(item.update), QString::fromUtf8(item.date),
                            QString::fromUtf8(item.current), QString::fromUtf8(item.currentDate)),
              item.newer);
  }
}

TEST(update, UntickedCheckBoxTurnsTheCheckOff) {
  PrepareStartFolder();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  QString question;
  recorder.answerDialog([&question](QDialog *dialog) {
    auto *box = dynamic_cast<TdlgMessage *>(dialog);
    // Another kind of dialog is rejected, which leaves question empty and fails the check on it
    // below.
    if (!box) return int(QDialog::Rejected);
    question = box->laMess->text();
    EXPECT_TRUE(box->ckCheck->isChecked());
    box->ckCheck->setChecked(false);
    return 7;  // Nej
  });
  QStringList requests;
  // The provider replaces the real request, keeps what was asked and answers with TAB-separated
  // fields. Returning true reports that the information was obtained.
  SetUpdateInfoProvider([&requests](const QString &settings, QString &info) {
    requests.append(settings);
    info = QStringLiteral("Version=99.0.0.1\tDate=2099-01-01\t");
    return true;
  });
  std::vector<QString> texts;
  StartOptions options;
  options.onStatus = [&texts](const QString &text, const QString &) { texts.push_back(text); };
  ProgramStart start = StartProgram(options);
  // The provider refers to a local variable and is held outside this case, so it is removed before
  // the first ASSERT that could leave the case early.
  SetUpdateInfoProvider({});
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_EQ(requests, QStringList{QStringLiteral("GetUpdateInfo=1")});
  EXPECT_TRUE(question.contains(QStringLiteral("Uppdatering - version: 99.0.0.1, datum: 2099-01-01.")));
  // The search message may stand anywhere among the start's messages, but the found message must
  // be the last.
  EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Letar efter uppdatering...")), texts.end());
  EXPECT_EQ(texts.back(), QStringLiteral("Uppdatering hittad..."));
  // The unticked box must reach both places: the stored value and the settings of the running
  // program.
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Leta efter uppdatering vid uppstart")).toString(), QStringLiteral("0"));
  EXPECT_FALSE(CurrentMainSettings().Boolean(QString(), QStringLiteral("Leta efter uppdatering vid uppstart")));

  // Switched off, the next start does not ask.
  bool checkAtStart = false;
  EXPECT_FALSE(CheckForUpdate(checkAtStart, true, [](const QString &) {}));
}
