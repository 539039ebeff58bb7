// A statement the user waits for: it runs as long as the server (or the
// embedded register) works on it while the windows go on answering, a
// window says what the program waits for with "Avbryt", and "Avbryt" ends
// the wait as a cancel (not as a busy register), also when the server never
// answers. The connection's TCP keepalives and user time-out are set. What
// an event handler tries on the connection meanwhile is refused without
// touching the statement under way.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTimer>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "common/ui/status_windows.h"
#include "common/ui/window_wait_reporter.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/db_failure.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "pg_fixture.h"
#include "platform/postgres/pg_session.h"
#include "tests/support/pg_relay.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/wait_window.h"
#include "tests/support/time_scale.h"

namespace {

const QString kWaitCancelled = QStringLiteral("Väntan på databasservern avbröts innan den hade utfört åtgärden.");

class statementwait : public PgFixture {
 protected:
  void SetUp() override { InstallWindowWaitReporter(); }
  void TearDown() override {
    SetWaitReporter(nullptr);
    PgFixture::TearDown();
  }
};

int SocketOption(int socket, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  return getsockopt(socket, level, name, &value, &size) == 0 ? value : -1;
}

struct WaitFailure {
  bool thrown = false;
  DbFailure kind = DbFailure::Unclassified;
  bool busy = false;
  QString text;
};

WaitFailure WaitFailureOf(DbConnection &db, const QString &sql) {
  WaitFailure failure;
  try {
    db.selectValue(sql);
  } catch (const DbError &error) {
    failure.thrown = true;
    failure.kind = DbFailureOf(error);
    failure.busy = IsBusyDbError(db, error);
    failure.text = DbErrorText(error);
  }
  return failure;
}

// A search of about 3 s that gives 7 (sql) is waited for to its end with
// "Söker..." after about a second, the program's events running meanwhile.
void ExpectAnsweringWait(DbConnection &db, const QString &sql) {
  const WaitWindowWatch watch(false);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(100);
  QVariant value;
  {
    const DbWaitCaption caption(QStringLiteral("Söker..."));
    value = db.selectValue(sql);
  }
  EXPECT_EQ(value.toInt(), 7);
  EXPECT_EQ(watch.text(), QStringLiteral("Söker..."));
  EXPECT_GE(watch.shownAfter(), 500);
  EXPECT_LT(watch.shownAfter(), 2900) << "the window came late or not at all";
  EXPECT_GE(ticks, 10) << "the events did not run while the statement ran";
}

// An SQLite register with a function that takes its time, as a search
// through a large register does: slow_ms(n) sleeps n ms and gives 0. The
// engine looks for an interrupt between its calls.
class SlowSqlite {
 public:
  SlowSqlite() {
    db.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\";").arg(dir_.filePath(QStringLiteral("kort.db3"))),
            DbConnection::OpenMode::Create);
    db.execute(QStringLiteral("CREATE TABLE QzData (ID integer primary key, Enamn text)"));
    db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (1, 'Öberg')"));
    const QVariant handle = db.database().driver()->handle();
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.data());
    sqlite3_create_function(
        sqlite, "slow_ms", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *context, int, sqlite3_value **values) {
          std::this_thread::sleep_for(std::chrono::milliseconds(sqlite3_value_int(values[0])));
          sqlite3_result_int(context, 0);
        },
        nullptr, nullptr);
  }
  // A statement of `steps` calls of slow_ms(100) that gives 7.
  static QString Taking(int steps) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "SELECT 7 + sum(slow_ms(100)) FROM n")
        .arg(steps);
  }
  DbConnection db;

 private:
  QTemporaryDir dir_;
};

}  // namespace

// A statement that takes its time is waited for to its end; after about a
// second a window says what the program waits for, and the events of the
// program run meanwhile. Before, the wait held the thread with nothing to see.
TEST_F(statementwait, PgLongStatementRunsWithTheWindowAnswering) {
  MORVIK_REQUIRE_PG();
  ExpectAnsweringWait(pg(), QStringLiteral("SELECT 7 FROM pg_sleep(3)"));
  // The window is gone with the wait.
  for (QWidget *window : QApplication::topLevelWidgets())
    EXPECT_FALSE(window->objectName() == QLatin1String("dlgWait") && window->isVisible());
}

// "Avbryt" cancels the statement at once: the failure is a cancel, told as
// such, never the busy register (which would be tried again), and the
// connection goes on. Another statement that an event handler tries on the
// connection meanwhile is refused rather than sent into the one under way.
TEST_F(statementwait, PgAvbrytIsToldAsCancelledNotBusy) {
  MORVIK_REQUIRE_PG();
  DbConnection &db = pg();
  const WaitWindowWatch watch(true);
  bool nestedRefused = false;
  QTimer::singleShot(200, [&] {
    try {
      db.selectValue(QStringLiteral("SELECT 1"));
    } catch (const DbError &) {
      nestedRefused = true;
    }
  });
  QElapsedTimer took;
  took.start();
  const WaitFailure failure = WaitFailureOf(db, QStringLiteral("SELECT pg_sleep(60)"));
  EXPECT_LT(took.elapsed(), 20000);
  EXPECT_TRUE(watch.pressed());
  EXPECT_EQ(watch.text(), QStringLiteral("Väntar på databasservern..."));
  EXPECT_TRUE(nestedRefused);
  ASSERT_TRUE(failure.thrown);
  EXPECT_EQ(failure.kind, DbFailure::Cancelled);
  EXPECT_FALSE(failure.busy);
  EXPECT_EQ(failure.text, kWaitCancelled);
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT 8")).toInt(), 8);
}

// The relay keeps the connection and passes nothing, so the cancel never
// reaches the server: a few seconds after "Avbryt" the connection is shut
// down and the wait ends, told as cancelled. Before, the program's own limit
// cut the statement off by itself and told a server gone.
TEST_F(statementwait, PgAvbrytEndsTheWaitOnAStalledServer) {
  MORVIK_REQUIRE_PG();
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection db;
  db.open(relayConnectionString(relay.port()));
  const int socket = PgSocketOf(db.database().driver()->handle());
  ASSERT_GE(socket, 0);
  EXPECT_EQ(SocketOption(socket, SOL_SOCKET, SO_KEEPALIVE), 1);
  EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_KEEPIDLE), 10);
  EXPECT_EQ(SocketOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT), 30000);

  relay.setMode(PgRelay::Mode::Stall);
  // Should the wait not end, the relay breaks the connection after 40 s.
  std::atomic<bool> done{false};
  std::thread guard([&] {
    QElapsedTimer waited;
    waited.start();
    while (!done.load() && waited.elapsed() < ScaledMs(40000)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done.load()) relay.breakAll();
  });
  const WaitWindowWatch watch(true);
  QElapsedTimer waited;
  waited.start();
  const WaitFailure failure = WaitFailureOf(db, QStringLiteral("SELECT 1"));
  const qint64 took = waited.elapsed();
  done.store(true);
  guard.join();
  EXPECT_TRUE(watch.pressed());
  EXPECT_EQ(failure.kind, DbFailure::Cancelled);
  EXPECT_FALSE(failure.busy);
  // A second to the window, the grace after the cancel, and ample room.
  EXPECT_GE(took, DbConnection::kCancelGraceMs);
  EXPECT_LT(took, 30000) << "the wait ended only when the relay broke the connection";
}

// Work under a window that tells of it (the progress window) runs its
// statements as they come: no window of a wait over it.
TEST_F(statementwait, PgLongWorkUnderAProgressWindowShowsNoWait) {
  MORVIK_REQUIRE_PG();
  DbConnection &db = pg();
  const WaitWindowWatch watch(false);
  ShowProgressDlg(QStringLiteral("Packar"), 10);
  QTimer ticker;
  int ticks = 0;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(100);
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT 3 FROM pg_sleep(2)")).toInt(), 3);
  CloseProgressDlg();
  EXPECT_EQ(watch.shownAfter(), -1);
  EXPECT_EQ(ticks, 0);
}

// The embedded register waits the same way: a slow statement runs while the
// windows answer, with "Söker..." after about a second. Before, the window
// thread ran it and nothing else happened until it ended.
TEST_F(statementwait, SqliteLongStatementRunsWithTheWindowAnswering) {
  SlowSqlite register_;
  ExpectAnsweringWait(register_.db, SlowSqlite::Taking(30));
}

// "Avbryt" interrupts an SQLite statement: told as cancelled, never as a
// busy register. A write interrupted inside a transaction leaves nothing
// behind: the engine has taken the transaction back, the rollback that
// follows fails no more, and the connection goes on writing.
TEST_F(statementwait, SqliteAvbrytInterruptsTheStatement) {
  SlowSqlite register_;
  DbConnection &db = register_.db;
  {
    const WaitWindowWatch watch(true);
    QElapsedTimer took;
    took.start();
    const WaitFailure failure = WaitFailureOf(db, SlowSqlite::Taking(600));
    EXPECT_LT(took.elapsed(), 20000);
    EXPECT_TRUE(watch.pressed());
    ASSERT_TRUE(failure.thrown);
    EXPECT_EQ(failure.kind, DbFailure::Cancelled);
    EXPECT_FALSE(failure.busy);
    EXPECT_EQ(failure.text, kWaitCancelled);
  }
  {
    const WaitWindowWatch watch(true);
    db.beginWrite();
    db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (2, 'Åkesson')"));
    DbFailure kind = DbFailure::Unclassified;
    try {
      db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) ") +
                 SlowSqlite::Taking(600).replace(QStringLiteral("SELECT 7 + sum(slow_ms(100))"),
                                                 QStringLiteral("SELECT i + 10, slow_ms(100)")));
    } catch (const DbError &error) {
      kind = DbFailureOf(error);
    }
    EXPECT_TRUE(watch.pressed());
    EXPECT_EQ(kind, DbFailure::Cancelled);
    EXPECT_NO_THROW(db.rollback());
  }
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(), 1);
  db.beginWrite();
  db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (3, 'Ek')"));
  db.commit();
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(), 2);
}

// "Avbryt" pressed while a statement ends, with the request to cancel it
// slow to reach the server (the relay holds new connections, as a slow
// network does): the next statement of the same work runs to its end, for
// the wait of the first ends only once the server has answered the cancel
// request. Another connection watches the session and lets the request
// through as soon as the session runs the next statement, or after it has
// been idle for a second. Before, the request went out from a thread that
// nobody waited for, and cancelled the next statement.
TEST_F(statementwait, PgLateCancelNeverReachesTheNextStatement) {
  MORVIK_REQUIRE_PG();
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection db;
  db.open(relayConnectionString(relay.port()));
  const qint64 pid = db.selectValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
  relay.setMode(PgRelay::Mode::HoldNew);
  const QString server = scratchConnectionString();
  std::atomic<bool> done{false};
  std::atomic<bool> sawNext{false};
  std::thread releaser([&] {
    try {
      DbConnection watcher;  // a connection belongs to the thread that opened it
      watcher.open(server);
      QElapsedTimer idle;
      QElapsedTimer waited;
      waited.start();
      while (!done.load() && waited.elapsed() < ScaledMs(30000)) {
        const DbRows rows = watcher.select(
            QStringLiteral("SELECT state, query FROM pg_stat_activity WHERE pid = ?"), {pid});
        const QString state = rows.rows.isEmpty() ? QString() : rows.rows.first().value(0).toString();
        const QString query = rows.rows.isEmpty() ? QString() : rows.rows.first().value(1).toString();
        if (state == QLatin1String("active") && query.contains(QLatin1String("next_statement"))) {
          sawNext.store(true);
          break;
        }
        if (state != QLatin1String("idle")) {
          idle.invalidate();
        } else if (!idle.isValid()) {
          idle.start();
        } else if (idle.elapsed() >= ScaledMs(1000)) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    } catch (const AppError &) {
    }
    relay.setMode(PgRelay::Mode::Pass);
  });
  QVariant first;
  bool pressed = false;
  {
    const WaitWindowWatch watch(true);
    first = db.selectValue(QStringLiteral("SELECT 4 FROM pg_sleep(2.5)"));
    pressed = watch.pressed();
  }
  QString nextFailed;
  QVariant next;
  try {
    next = db.selectValue(QStringLiteral("SELECT 5 AS next_statement FROM pg_sleep(1.5)"));
  } catch (const DbError &error) {
    nextFailed = DbErrorText(error);
  }
  done.store(true);
  releaser.join();
  EXPECT_TRUE(pressed) << "the statement ended before Avbryt could be pressed";
  EXPECT_EQ(first.toInt(), 4);
  EXPECT_EQ(nextFailed, QString()) << "the cancel reached the next statement";
  EXPECT_EQ(next.toInt(), 5);
  EXPECT_FALSE(sawNext.load()) << "the next statement began while the cancel was still on its way";
}

namespace {

DbFailure KindOf(const std::function<void()> &work) {
  try {
    work();
  } catch (const DbError &error) {
    return DbFailureOf(error);
  }
  return DbFailure::Unclassified;
}

// What an event handled during a wait tries on the connection that waits:
// a statement, the look whether the connection is lost, a close, an open,
// a transaction, and the helpers that tell a failure in a box. Each is
// refused as a wait under way, nothing touches the handle the statement's
// thread works on, no box is shown, and the statement ends as it would have.
void ExpectRefusalsLeaveTheConnectionAlone(DbConnection &db, const QString &slow) {
  const UiRecorder recorder;
  const QString connectionString = db.connectionString();
  bool tried = false;
  DbFailure select = DbFailure::Unclassified;
  DbFailure open = DbFailure::Unclassified;
  DbFailure begin = DbFailure::Unclassified;
  bool openAfterCloseIfLost = false;
  bool openAfterClose = false;
  QTimer::singleShot(300, [&] {
    tried = WindowWaitUnderWay();
    select = KindOf([&] { db.selectValue(QStringLiteral("SELECT 1")); });
    CloseIfLost(db);
    openAfterCloseIfLost = db.isOpen();
    db.close();
    openAfterClose = db.isOpen();
    open = KindOf([&] { db.open(connectionString); });
    begin = KindOf([&] { db.beginWrite(); });
    ExecSql(QStringLiteral("UPDATE QzData SET Enamn = 'x'"), db, false);
    std::unique_ptr<RecordSet> query;
    OpenQuery(QStringLiteral("SELECT Enamn FROM QzData"), db, false, query);
  });
  EXPECT_EQ(db.selectValue(slow).toInt(), 7);
  ASSERT_TRUE(tried) << "the handler did not run during the wait";
  EXPECT_EQ(select, DbFailure::StillWaiting);
  EXPECT_TRUE(openAfterCloseIfLost) << "CloseIfLost closed the connection under its statement";
  EXPECT_TRUE(openAfterClose) << "close() closed the connection under its statement";
  EXPECT_EQ(open, DbFailure::StillWaiting);
  EXPECT_EQ(begin, DbFailure::StillWaiting);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_TRUE(recorder.boxes().empty()) << recorder.boxes().front().text.toStdString();
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData WHERE Enamn = 'x'")).toInt(), 0);
}

// A save begun by an event during the wait of a save in its transaction is
// refused before it joins that transaction: the first save commits what it
// wrote. Before, the second joined, was refused, rolled back and doomed the
// first ("Transaktionen rullades tillbaka").
void ExpectASecondSaveLeavesTheFirstWhole(DbConnection &db, const QString &slow) {
  db.beginWrite();
  db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (21, 'Först')"));
  bool tried = false;
  DbFailure second = DbFailure::Unclassified;
  QTimer::singleShot(300, [&] {
    tried = WindowWaitUnderWay();
    second = KindOf([&] {
      WriteTransaction transaction(db);
      db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (22, 'Andra')"));
      transaction.commit();
    });
  });
  EXPECT_EQ(db.selectValue(slow).toInt(), 7);
  ASSERT_TRUE(tried) << "the second save did not come during the wait";
  EXPECT_EQ(second, DbFailure::StillWaiting);
  EXPECT_NO_THROW(db.commit());
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData WHERE ID = 21")).toInt(), 1);
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData WHERE ID = 22")).toInt(), 0);
}

// A windowed set whose rows a grid asks for during a wait of its
// connection draws them empty then, and reads them when asked again after
// the wait. Before, the refusal stayed as the set's read error and no row
// was read again until the set was opened anew.
void ExpectRowsAskedForDuringAWaitAreReadAfterIt(DbConnection &db, const QString &slow) {
  {
    WriteTransaction transaction(db);
    for (int i = 100; i < 500; ++i)
      db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (?, ?)"), {i, QStringLiteral("Namn %1").arg(i)});
    transaction.commit();
  }
  RecordSet rows(&db);
  rows.SetSql(QStringLiteral("SELECT ID, Enamn FROM QzData WHERE ID >= 100"));
  rows.SetWindow(QStringLiteral("ID"), 50);
  rows.Open();
  ASSERT_EQ(rows.RecordCount(), 400);
  bool tried = false;
  QString during;
  QTimer::singleShot(300, [&] {
    tried = WindowWaitUnderWay();
    during = rows.CellText(300, 1);
  });
  EXPECT_EQ(db.selectValue(slow).toInt(), 7);
  ASSERT_TRUE(tried);
  EXPECT_EQ(during, QString());
  EXPECT_EQ(rows.ReadError(), QString());
  EXPECT_EQ(rows.CellText(300, 1), QStringLiteral("Namn 400"));
}

const QString kPgSlow = QStringLiteral("SELECT 7 FROM pg_sleep(2)");

void CreatePgCards(DbConnection &db) {
  db.execute(QStringLiteral("CREATE TABLE QzData (ID integer primary key, Enamn text)"));
  db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (1, 'Öberg')"));
}

}  // namespace

TEST_F(statementwait, SqliteRefusalsDuringAWaitLeaveTheConnectionAlone) {
  SlowSqlite register_;
  ExpectRefusalsLeaveTheConnectionAlone(register_.db, SlowSqlite::Taking(20));
}

TEST_F(statementwait, PgRefusalsDuringAWaitLeaveTheConnectionAlone) {
  MORVIK_REQUIRE_PG();
  CreatePgCards(pg());
  ExpectRefusalsLeaveTheConnectionAlone(pg(), kPgSlow);
}

TEST_F(statementwait, SqliteASecondSaveDuringAWaitLeavesTheFirstWhole) {
  SlowSqlite register_;
  ExpectASecondSaveLeavesTheFirstWhole(register_.db, SlowSqlite::Taking(20));
}

TEST_F(statementwait, PgASecondSaveDuringAWaitLeavesTheFirstWhole) {
  MORVIK_REQUIRE_PG();
  CreatePgCards(pg());
  ExpectASecondSaveLeavesTheFirstWhole(pg(), kPgSlow);
}

TEST_F(statementwait, SqliteRowsAskedForDuringAWaitAreReadAfterIt) {
  SlowSqlite register_;
  ExpectRowsAskedForDuringAWaitAreReadAfterIt(register_.db, SlowSqlite::Taking(20));
}

TEST_F(statementwait, PgRowsAskedForDuringAWaitAreReadAfterIt) {
  MORVIK_REQUIRE_PG();
  CreatePgCards(pg());
  ExpectRowsAskedForDuringAWaitAreReadAfterIt(pg(), kPgSlow);
}
