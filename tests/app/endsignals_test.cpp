// SIGTERM and SIGHUP (a logout, a shutdown) end the program as "Avsluta"
// does: every signal, also one that comes while the program starts. Each
// case runs in a process of its own: signals are installed once and an end
// asked for is not taken back.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>

#include "app/end_signals.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/wait_reporter.h"
#include "common/ui/window_wait_reporter.h"
#include "database/settings/settings_store.h"
#include "database/ui/db_grid.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/time_scale.h"
#include "tests/support/ui_recorder.h"

namespace {

// Generous: the waits below end as soon as what they wait for is there.
const int kEndWaitMs = ScaledMs(20000);

DbGridColumn EndTestColumn(const char *name, int width) {
  DbGridColumn column;
  column.FieldName = QString::fromUtf8(name);
  column.Width = width;
  return column;
}

}  // namespace

// The end runs on the main thread for each signal, the second one too (a
// session manager sends SIGTERM again, or SIGHUP, when the first did not
// end the program), and the end is asked for at once for long work to see.
TEST(endsignals, EverySignalRunsTheEnd) {
  int ends = 0;
  InstallEndSignals([&ends] { ++ends; });
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, kEndWaitMs));
  EXPECT_TRUE(EndRequested());
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, kEndWaitMs)) << ends << " ends for two signals";
}

// A signal that comes while the end runs, as it closes a dialog that runs
// an event loop of its own, is covered by the end under way: the end does
// not run again inside itself. A signal after the end has run runs it again.
TEST(endsignals, SignalDuringTheEndRunsItOnce) {
  int ends = 0;
  int depth = 0;
  int deepest = 0;
  InstallEndSignals([&] {
    ++ends;
    deepest = std::max(deepest, ++depth);
    if (ends == 1) {
      // The second signal's byte is written before raise() returns; the
      // event loop below then sees it as soon as it looks at its sockets.
      // A notifier of the test's own, written after it, tells when the loop
      // has looked: both are ready in the same pass.
      int pair[2];
      ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      ASSERT_EQ(::raise(SIGTERM), 0);
      ASSERT_EQ(::write(pair[1], "x", 1), 1);
      QEventLoop dialogLoop;
      QSocketNotifier looked(pair[0], QSocketNotifier::Read);
      QObject::connect(&looked, &QSocketNotifier::activated, &dialogLoop, [&dialogLoop] { dialogLoop.quit(); });
      QTimer limit;
      limit.setSingleShot(true);
      QObject::connect(&limit, &QTimer::timeout, &dialogLoop, [&dialogLoop] { dialogLoop.exit(1); });
      limit.start(kEndWaitMs);
      EXPECT_EQ(dialogLoop.exec(), 0) << "the loop never saw the signal";
      // A few more passes, for a late activation to show.
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      ::close(pair[0]);
      ::close(pair[1]);
    }
    --depth;
  });
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ends >= 1 && depth == 0; }, kEndWaitMs));
  QCoreApplication::processEvents();
  EXPECT_EQ(ends, 1) << "the end ran again inside itself";
  EXPECT_EQ(deepest, 1);
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 2; }, kEndWaitMs)) << ends << " ends";
  EXPECT_EQ(deepest, 1);
}

// A signal that comes while the main thread waits for a statement cancels
// the wait's statement, but the end (which closes the windows and the
// register, saving settings into it) runs only once the wait is over: inside
// it the register is still the statement's, and the settings it saves would
// be refused with a box that nobody closes.
TEST(endsignals, TheEndWaitsForTheStatementUnderWay) {
  InstallWindowWaitReporter();
  int ends = 0;
  InstallEndSignals([&ends] { ++ends; });
  bool cancelled = false;
  QElapsedTimer sinceCancel;
  QTimer::singleShot(50, [] { ASSERT_EQ(::raise(SIGTERM), 0); });
  Waiting().WaitFor(
      QStringLiteral("Söker..."),
      // The statement gives way a while after its cancel.
      [&] { return cancelled && sinceCancel.elapsed() >= 300; },
      [&] {
        cancelled = true;
        sinceCancel.start();
      });
  EXPECT_TRUE(cancelled) << "the end did not cancel the statement";
  EXPECT_EQ(ends, 0) << "the end ran inside the wait for the statement";
  EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, kEndWaitMs)) << ends << " ends after the wait";
}

// Two signals while the end is put off by one wait (SIGTERM, then SIGHUP as
// a session manager sends it): the end runs once after the wait, not once
// for each. Work put off after both, by the same means, runs after the
// ends put off before it: once it has run, every end has.
TEST(endsignals, TwoSignalsDuringOneWaitRunTheEndOnce) {
  InstallWindowWaitReporter();
  int ends = 0;
  InstallEndSignals([&ends] { ++ends; });
  // A byte on a socket of the test's own, written after each raise: when
  // its notifier fires, the loop has looked at the end's socket too, in the
  // same pass (so the second signal comes after the first was taken).
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  QSocketNotifier looked(pair[0], QSocketNotifier::Read);
  int passes = 0;
  bool putOff = false, lastRan = false;
  const auto signalAndMark = [&pair](int number) {
    ASSERT_EQ(::raise(number), 0);
    ASSERT_EQ(::write(pair[1], "x", 1), 1);
  };
  QObject::connect(&looked, &QSocketNotifier::activated, [&] {
    char byte;
    if (::read(pair[0], &byte, 1) != 1) return;
    ++passes;
    if (passes == 1) {
      signalAndMark(SIGHUP);
    } else if (passes == 2) {
      // One pass more, so that the end's notifier has taken the second signal.
      ASSERT_EQ(::write(pair[1], "x", 1), 1);
    } else if (passes == 3) {
      AfterWindowWait(&looked, [&lastRan] { lastRan = true; });
      putOff = true;
    }
  });
  QTimer::singleShot(50, [&] { signalAndMark(SIGTERM); });
  Waiting().WaitFor(QStringLiteral("Söker..."), [&] { return putOff; }, [] {});
  EXPECT_EQ(ends, 0) << "the end ran inside the wait for the statement";
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastRan; }, kEndWaitMs));
  EXPECT_EQ(ends, 1) << "two signals during one wait ran the end " << ends << " times";
  ::close(pair[0]);
  ::close(pair[1]);
}

// After SIGTERM the main window's settings are in the register, as
// "Avsluta" leaves them.
TEST(endsignals, MainWindowSettingsSaved) {
  PrepareStartFolder();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = StartProgram(StartOptions());
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  start.window->DBGrid1->SetColumns(
      {EndTestColumn("Tillstnr", 50), EndTestColumn("Enamn", 140), EndTestColumn("Id_Kort", 10)});
  InstallEndSignals(&EndAsQuit);
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !start.window->isVisible(); }, kEndWaitMs)) << "the main window stays open";
  EXPECT_EQ(ReadSettingStr(QStringLiteral("Databas"), QStringLiteral("Ordning"), QString()),
            QStringLiteral("Tillstnr;Enamn"));
  EXPECT_EQ(ReadSettingList(QStringLiteral("Databas"), QStringLiteral("Bredd"), QString()),
            QStringLiteral("Enamn=140\tId_Kort=10\t"));
  EXPECT_TRUE(recorder.boxes().empty());
}

// SIGTERM while a box of the start-up is open (the register cannot be
// opened): the box closes, and the program ends instead of opening its
// main window and running on.
TEST(endsignals, EndDuringStartIsHonoured) {
  PrepareStartFolder();
  WriteProgramIni(QStringLiteral("[Databas]\r\nNamn=\\Db\\Saknas.sqlite\r\n[Kund]\r\nKommunkod=0180\r\n"
                                 "Kommunnamn=Testkommun\r\n"));
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  bool boxClosedByTheEnd = false;
  recorder.answerBoxWith([&boxClosedByTheEnd] {
    EXPECT_EQ(::raise(SIGTERM), 0);
    // What a shown box does meanwhile: it runs the events until it is
    // closed, here by the end.
    QEventLoop box;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &box, [&box] { box.exit(1); });
    limit.start(kEndWaitMs);
    boxClosedByTheEnd = box.exec() == 0;
    return int(IDOK);
  });
  // Should the program run on, its loop is ended after a while, as a test
  // must end: the failure is then told.
  bool ranOn = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&ranOn] {
    ranOn = true;
    QCoreApplication::exit(3);
  });
  deadline.start(kEndWaitMs);
  const int code = RunProgram(StartOptions());
  deadline.stop();
  EXPECT_TRUE(boxClosedByTheEnd);
  EXPECT_FALSE(ranOn) << "the program ran on after SIGTERM during its start";
  EXPECT_EQ(code, 0);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_TRUE(recorder.boxes().front().text.startsWith(QStringLiteral("Kunde inte öppna databasen")))
      << recorder.boxes().front().text.toStdString();
}
