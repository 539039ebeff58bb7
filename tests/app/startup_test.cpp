#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "common/text/date_time_value.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "database/register/data_module.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/documents.h"
#include "records/printing/permit_layout.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

struct StatusLine {
  QString text;
  QString secondLine;
};

ProgramStart Start(std::vector<StatusLine> *lines = nullptr, const QString &commandLine = QString()) {
  StartOptions options;
  options.commandLine = commandLine;
  if (lines)
    options.onStatus = [lines](const QString &text, const QString &second) { lines->push_back({text, second}); };
  return StartProgram(options);
}

bool RegisterOpen() { return frmDB() && frmDB()->ADOConnection1.isOpen(); }

}  // namespace

TEST(startup, MainWindowAfterStart) {
  PrepareStartFolder();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  std::vector<StatusLine> lines;
  ProgramStart start = Start(&lines);
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Morvik %1 (0180 - Testkommun)").arg(GetProgramVersion(true)));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, QStringLiteral("Startar..."));
  EXPECT_EQ(lines[1].text, QStringLiteral("Läser inställningar..."));
  EXPECT_EQ(lines[1].secondLine, QStringLiteral("0180 - Testkommun"));
  EXPECT_EQ(lines[2].text, QStringLiteral("Öppnar databaser..."));
  EXPECT_EQ(form.LUser->text(), QStringLiteral("Anna Ek (anna)"));
  EXPECT_EQ(form.LUser->toolTip(), QStringLiteral("Namn: Anna Ek, AnvändarID: anna, Telefon: 08-1, E-post: anna@x.se"));
  EXPECT_TRUE(RegisterOpen());
  // SQLite registers can be compacted; no help file, manual or online manual.
  EXPECT_TRUE(form.Packaochreparera1->isVisible());
  EXPECT_FALSE(form.Innehll1->isVisible());
  EXPECT_FALSE(form.miManual->isVisible());
  EXPECT_FALSE(form.miManualOnline->isVisible());
  EXPECT_TRUE(recorder.boxes().empty());
  EXPECT_TRUE(QFile::exists(SaveTestShot(&form)));
  form.close();
}

TEST(startup, HelpFilesBesideTheProgram) {
  PrepareStartFolder();
  const QString name = GetProgramName();
  ASSERT_TRUE(WriteFileBytes(GetProgramFolder() + name.toUpper() + QStringLiteral(".CHM"), "x"));
  ASSERT_TRUE(WriteFileBytes(GetProgramFolder() + name + QStringLiteral(".pdf"), "x"));
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = Start();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_TRUE(start.window->Innehll1->isVisible());
  EXPECT_TRUE(start.window->miManual->isVisible());
  EXPECT_EQ(start.window->miManual->toolTip(), GetProgramFolder() + name + QStringLiteral(".pdf"));
}

TEST(startup, OrderModeChoosesOrderOrPrintCommands) {
  for (const bool orderMode : {true, false}) {
    SCOPED_TRACE(orderMode);
    PrepareStartFolder(QStringLiteral("Beställningsläge=%1\r\n").arg(orderMode ? 1 : 0));
    UiRecorder recorder;
    AnswerLogin(recorder, QStringLiteral("anna"));
    ProgramStart start = Start();
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    const TForm1 &form = *start.window;
    EXPECT_EQ(form.btSend->isVisible(), orderMode);
    EXPECT_EQ(form.Bestllinstllningar1->isVisible(), orderMode);
    EXPECT_EQ(form.btPrint->isVisible(), !orderMode);
    EXPECT_EQ(form.Utskrift1->isVisible(), !orderMode);
    start.window->close();
    CloseDatabase();
  }
}

TEST(startup, CancelledLoginShowsNothingAndOpensNoRegister) {
  PrepareStartFolder();
  UiRecorder recorder;
  recorder.answerDialog(QDialog::Rejected);
  std::vector<StatusLine> lines;
  ProgramStart start = Start(&lines);
  EXPECT_EQ(start.outcome, StartOutcome::LoginRefused);
  EXPECT_FALSE(start.window);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(frmDB(), nullptr);
  EXPECT_FALSE(QFile::exists(GetProgramFolder() + QStringLiteral("Db/Morvik.sqlite")));
}

TEST(startup, StatisticsYearLabels) {
  PrepareStartFolder();
  const ScopedClock clock(QDateTimeToDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 0))));
  TForm1 form;
  SetStatisticsYearCaptions(form, 2024);
  EXPECT_TRUE(form.laTillThisYearLabel->text().endsWith(QStringLiteral("2024")));
  EXPECT_TRUE(form.laTillLastYearLabel->text().endsWith(QStringLiteral("2023")));
  EXPECT_TRUE(form.laLastNewYearEveLabel->text().endsWith(QStringLiteral("2023-12-31")));

  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = Start();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_EQ(start.window->udYearStat->value(), 2023);
  EXPECT_TRUE(start.window->laTillThisYearLabel->text().endsWith(QStringLiteral(" 2024")));
}

TEST(startup, singleInstanceRefusesASecondStart) {
  PrepareStartFolder();
  QProcess holder;
  holder.start(QStringLiteral(MORVIK_LOCK_HOLDER), {});
  ASSERT_TRUE(holder.waitForReadyRead(60000));
  ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

  UiRecorder recorder;
  recorder.answerBox(1);
  ProgramStart start = Start();
  EXPECT_EQ(start.outcome, StartOutcome::AlreadyRunning);
  EXPECT_FALSE(start.window);
  ASSERT_EQ(recorder.calls().size(), 1u);  // the message, and no login dialog
  EXPECT_EQ(recorder.calls()[0].text, QStringLiteral("Detta program är redan startat."));
  EXPECT_EQ(recorder.calls()[0].caption, QStringLiteral("Program startat"));
  EXPECT_EQ(recorder.calls()[0].flags & 0xF0u, 0x10u);

  // The lock of a process that died is taken over.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(60000));
  EXPECT_EQ(AcquireSingleInstance(), InstanceLock::Taken);
  ReleaseSingleInstance();
}

// A restart: the new program waits until the one it replaces (here a
// process holding the lock as that program does until its end) has ended,
// then starts; before, it started beside the old one (which still had the
// register open) or was refused. An old program that does not end within
// the limit is named, and the new one ends without opening anything.
TEST(startup, restartWaitsForTheProgramItReplaces) {
  PrepareStartFolder();
  for (const bool ends : {true, false}) {
    SCOPED_TRACE(ends ? "the old program ends" : "the old program does not end");
    QProcess old;
    old.start(QStringLiteral(MORVIK_LOCK_HOLDER), ends ? QStringList{QStringLiteral("400")} : QStringList());
    ASSERT_TRUE(old.waitForReadyRead(60000));
    ASSERT_EQ(old.readLine().trimmed(), QByteArray("locked"));
    qputenv(kRestartOfVariable, QByteArray::number(old.processId()));
    SetRestartWaitLimit(ends ? 20000 : 300);
    UiRecorder recorder;
    if (ends)
      AnswerLogin(recorder, QStringLiteral("anna"));
    else
      recorder.answerBox(1);
    ProgramStart start = Start();
    SetRestartWaitLimit(30000);
    EXPECT_TRUE(qEnvironmentVariableIsEmpty(kRestartOfVariable));
    if (ends) {
      EXPECT_EQ(start.outcome, StartOutcome::Running);
      if (start.window) start.window->close();
    } else {
      EXPECT_EQ(start.outcome, StartOutcome::AlreadyRunning);
      ASSERT_EQ(recorder.calls().size(), 1u);  // no login dialog
      EXPECT_EQ(recorder.calls()[0].text,
                QStringLiteral("Programmet kunde inte startas om: det program som skulle avslutas körs fortfarande. "
                               "Avsluta det och starta programmet igen."));
      old.closeWriteChannel();
    }
    EXPECT_TRUE(old.state() == QProcess::NotRunning || old.waitForFinished(60000));
    CloseDatabase();
    ReleaseSingleInstance();
  }
}

// A run that was killed (a logout, a power cut) leaves its temporary folder
// with the full text of the attachments it opened; the next start removes
// it, and leaves the folder of a program that still runs.
TEST(startup, TemporaryFoldersOfEndedRunsGo) {
  PrepareStartFolder();
  QProcess ended;
  ended.start(QStringLiteral("sleep"), {QStringLiteral("0.1")});
  ASSERT_TRUE(ended.waitForStarted(60000));
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished(60000));
  QProcess running;
  running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(running.waitForStarted(60000));
  const auto folderOf = [](qint64 pid) {
    const QString folder = QDir::tempPath() + QStringLiteral("/morvik-%1-Ab12Cd").arg(pid);
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(WriteFileBytes(folder + QStringLiteral("/Läkarintyg.txt"), "Läkarintyg: Tolvan Tolvansson"));
    return folder;
  };
  const QString left = folderOf(endedPid);
  const QString kept = folderOf(running.processId());
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = Start();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_FALSE(QFileInfo::exists(left));
  EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/Läkarintyg.txt")));
  running.kill();
  running.waitForFinished(60000);
  QDir(kept).removeRecursively();
  start.window->close();
}

// The start with "Settings": settings_commands_test.cpp (settingsroad).

TEST(startup, FreshFolderGetsThePrintFilesAndPrintSettings) {
  const QString folder = PrepareStartFolder();
  // An office's own permit layout, in another case, stays as it is.
  QDir().mkpath(folder + QStringLiteral("/layout"));
  ASSERT_TRUE(WriteFileBytes(folder + QStringLiteral("/layout/MORVIKFP.VXB"), "typcsz\twid85,60\thei54,00\t\r\n"));
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = Start();
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("/layout/MORVIKFP.VXB")), "typcsz\twid85,60\thei54,00\t\r\n");
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/layout/morvikFP.vxc")));
  EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Dokument/Följebrev.vxb")));
  EXPECT_EQ(GetDocumentTemplateList(), QStringLiteral("Följebrev"));
  EXPECT_TRUE(QFileInfo(ResolvePathNoCase(PermitLayoutFolder() + QStringLiteral("morvikfp.vxc"))).isFile());
  const CardPrinterSettingsRecord &printing = CardPrinterSettings();
  EXPECT_EQ(printing.printer, QString());
  EXPECT_EQ(printing.tray, 0);
  EXPECT_FALSE(printing.showPrintDialog);
  start.window->close();
}
