#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "common/text/date_time_value.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/system_names.h"
#include "database/register/data_module.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/documents.h"
#include "records/printing/permit_layout.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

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
  ASSERT_TRUE(holder.waitForReadyRead(ScaledMs(60000)));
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
  ASSERT_TRUE(holder.waitForFinished(ScaledMs(60000)));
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
    ASSERT_TRUE(old.waitForReadyRead(ScaledMs(60000)));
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
    EXPECT_TRUE(old.state() == QProcess::NotRunning || old.waitForFinished(ScaledMs(60000)));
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
  ASSERT_TRUE(ended.waitForStarted(ScaledMs(60000)));
  const qint64 endedPid = ended.processId();
  ASSERT_TRUE(ended.waitForFinished(ScaledMs(60000)));
  QProcess running;
  running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(running.waitForStarted(ScaledMs(60000)));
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
  running.waitForFinished(ScaledMs(60000));
  QDir(kept).removeRecursively();
  start.window->close();
}

namespace {

// The id of a process that has ended and was reaped.
qint64 EndedPid() {
  QProcess ended;
  ended.start(QStringLiteral("true"), {});
  EXPECT_TRUE(ended.waitForStarted(ScaledMs(10000)));
  const qint64 pid = ended.processId();
  EXPECT_TRUE(ended.waitForFinished(ScaledMs(10000)));
  return pid;
}

// A folder of that name in the system's temporary folder, holding a file.
QString TempFolderWithFile(const QString &name) {
  const QString folder = QDir::tempPath() + QLatin1Char('/') + name;
  EXPECT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(WriteFileBytes(folder + QStringLiteral("/intyg.txt"), "Läkarintyg"));
  return folder;
}

}  // namespace

// Only folders named exactly as the program names its own go: "morvik-" in
// that case, the id of a run that ended in plain decimal, "-" and six
// letters or digits; and only this user's.
TEST(startup, OnlyTemporaryFoldersNamedAsTheProgramsGo) {
  const qint64 pid = EndedPid();
  const QString id = QString::number(pid);
  struct Case {
    QString name;
    bool removed;
    bool othersFolder = false;
  };
  // The end of this run's own folder's name, as the program makes it.
  const QString own = QDir(GetTempFolder()).dirName();
  ASSERT_TRUE(own.startsWith(QStringLiteral("morvik-%1-").arg(QCoreApplication::applicationPid())))
      << own.toStdString();
  const Case cases[] = {
      {QStringLiteral("morvik-%1-%2").arg(id, own.section(QLatin1Char('-'), 2)), true},
      {QStringLiteral("morvik-%1-Ab12Cd").arg(id), true},
      {QStringLiteral("Morvik-%1-Ab12Cd").arg(id), false},
      {QStringLiteral("MORVIK-%1-Ab12Cd").arg(id), false},
      {QStringLiteral("morvik-+%1-Ab12Cd").arg(id), false},
      {QStringLiteral("morvik-0%1-Ab12Cd").arg(id), false},
      {QStringLiteral("morvik- %1-Ab12Cd").arg(id), false},
      {QStringLiteral("morvik-%1-x").arg(id), false},
      {QStringLiteral("morvik-%1-Ab12Cd7").arg(id), false},
      {QStringLiteral("morvik-%1-Ab-2Cd").arg(id), false},
      {QStringLiteral("morvik-%1-Ab12Cd").arg(pid + (qint64(1) << 32)), false},  // the same id in 32 bits
      {QStringLiteral("morvik-2147483648-Ab12Cd"), false},
      {QStringLiteral("morvik-%1-Ef34Gh").arg(id), false, true},
  };
  for (const Case &c : cases) {
    const QString folder = TempFolderWithFile(c.name);
    if (c.othersFolder) ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
  }
  RemoveTempFoldersOfEndedRuns();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString folder = QDir::tempPath() + QLatin1Char('/') + c.name;
    EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/intyg.txt")), !c.removed);
    EXPECT_EQ(QFileInfo::exists(folder), !c.removed);
    QDir(folder).removeRecursively();
  }
}

// The clean-up never leaves an ended run's folder: a file system mounted
// inside it (a bind mount of another folder here) keeps its files, a link
// inside goes as a link, and a folder that is a link stays; the links'
// targets are untouched.
TEST(startup, TemporaryFolderCleanUpStaysInTheFolder) {
  const QString id = QString::number(EndedPid());
  QTemporaryDir outside;
  ASSERT_TRUE(outside.isValid());
  const QString source = outside.filePath(QStringLiteral("källa"));
  const QString target = outside.filePath(QStringLiteral("mål"));
  ASSERT_TRUE(QDir().mkpath(source));
  ASSERT_TRUE(QDir().mkpath(target));
  ASSERT_TRUE(WriteFileBytes(source + QStringLiteral("/register.sqlite"), "de andras register"));
  ASSERT_TRUE(WriteFileBytes(target + QStringLiteral("/brev.txt"), "ett brev"));

  const QString folder = TempFolderWithFile(QStringLiteral("morvik-%1-Mnt1ab").arg(id));
  const QString mountPoint = folder + QStringLiteral("/monterad");
  ASSERT_TRUE(QDir().mkpath(mountPoint));
  ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/länk")));
  ASSERT_TRUE(QFile::link(target + QStringLiteral("/brev.txt"), folder + QStringLiteral("/fillänk")));
  const QString linked = QDir::tempPath() + QStringLiteral("/morvik-%1-Lnk1ab").arg(id);
  ASSERT_TRUE(QFile::link(target, linked));

  const QByteArray mounted = QFile::encodeName(mountPoint);
  ASSERT_EQ(::mount(QFile::encodeName(source).constData(), mounted.constData(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  const auto cleanUp = qScopeGuard([&] {
    ::umount2(mounted.constData(), MNT_DETACH);
    QDir(folder).removeRecursively();
    QFile::remove(linked);
  });

  RemoveTempFoldersOfEndedRuns();
  EXPECT_EQ(ReadFileBytes(source + QStringLiteral("/register.sqlite")), "de andras register");
  EXPECT_EQ(ReadFileBytes(target + QStringLiteral("/brev.txt")), "ett brev");
  EXPECT_TRUE(QFileInfo(linked).isSymLink());
  // What lay on the folder's own file system went.
  EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/intyg.txt")));
  EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/länk")).isSymLink());
  EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/fillänk")).isSymLink());
}

// A run that has ended but was not yet reaped by its parent (a zombie)
// counts as ended.
TEST(startup, TemporaryFolderOfARunNotYetReapedGoes) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  // Waits for its end and leaves it unreaped.
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
  const QString folder = TempFolderWithFile(QStringLiteral("morvik-%1-Zmb1ab").arg(child));
  RemoveTempFoldersOfEndedRuns();
  EXPECT_FALSE(QFileInfo::exists(folder));
  ::waitpid(child, nullptr, 0);
  QDir(folder).removeRecursively();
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
