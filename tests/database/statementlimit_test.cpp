// A PostgreSQL server that stops answering: a statement a user waits for
// ends within the program's own limit as a lost connection, while work
// under a window that tells of it runs as long as it takes; the
// connection's TCP keepalives and user time-out are set.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <atomic>
#include <thread>

#include "common/ui/status_windows.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/db_failure.h"
#include "pg_fixture.h"
#include "platform/postgres/pg_session.h"
#include "tests/support/pg_relay.h"

namespace {

class statementlimit : public PgFixture {
 protected:
  void SetUp() override { DbConnection::setStatementLimit(1500, 1000); }
  void TearDown() override {
    DbConnection::setStatementLimit(DbConnection::kStatementLimitMs, DbConnection::kStatementGraceMs);
    PgFixture::TearDown();
  }
};

int SocketOption(int socket, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  return getsockopt(socket, level, name, &value, &size) == 0 ? value : -1;
}

}  // namespace

// The relay keeps the connection and passes nothing. The statement ends
// after the limit and its grace time as a lost connection (the "server
// gone" kind). Before, it waited until the relay broke the connection.
TEST_F(statementlimit, PgStalledServerEndsAsServerGone) {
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
  // Without a limit the wait would not end: the relay breaks the
  // connection after 40 s, so the test ends either way.
  std::atomic<bool> done{false};
  std::thread guard([&] {
    QElapsedTimer waited;
    waited.start();
    while (!done.load() && waited.elapsed() < 40000) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done.load()) relay.breakAll();
  });
  QElapsedTimer waited;
  waited.start();
  DbFailure kind = DbFailure::Unclassified;
  try {
    db.selectValue(QStringLiteral("SELECT 1"));
    ADD_FAILURE() << "the stalled server answered";
  } catch (const DbError &error) {
    kind = DbFailureOf(error);
  }
  const qint64 took = waited.elapsed();
  done.store(true);
  guard.join();
  EXPECT_EQ(kind, DbFailure::ServerGone);
  // Limit and grace are 2.5 s; a busy machine gets ample room beyond them.
  EXPECT_LT(took, 20000) << "the statement waited until the relay broke the connection";
}

// A statement that takes longer than the limit is cancelled while nothing
// tells the user of it, and the connection goes on; under the progress
// window the same statement runs to its end.
TEST_F(statementlimit, PgLongWorkUnderAProgressWindowRuns) {
  MORVIK_REQUIRE_PG();
  DbConnection &db = pg();
  EXPECT_THROW(db.selectValue(QStringLiteral("SELECT pg_sleep(4)")), DbError);
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT 7")).toInt(), 7);
  ShowProgressDlg(QStringLiteral("Packar"), 10);
  EXPECT_NO_THROW(db.selectValue(QStringLiteral("SELECT pg_sleep(4)")));
  CloseProgressDlg();
  EXPECT_THROW(db.selectValue(QStringLiteral("SELECT pg_sleep(4)")), DbError);
}
