// A GoogleTest fixture for tests that need PostgreSQL: each such test works
// in a scratch database of its own on the server that tests/pg/with-pg.sh
// started (MORVIK_TEST_PG), dropped afterwards. Without that server the test
// fails when CI=true and is skipped otherwise.
//
// A test that needs the server begins with MORVIK_REQUIRE_PG(); and is named
// Pg<Case> (or parameterised with the backend PostgreSQL), which gives it the
// ctest label "pg".
#pragma once

#include <gtest/gtest.h>

#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "common/messages/wait_reporter.h"
#include "database/connection_string.h"
#include "database/db_connection.h"

class PgFixture : public ::testing::Test {
 protected:
  static constexpr const char *kNotRunning =
      "PostgreSQL test server not running (run through tests/pg/with-pg.sh)";

  static QString serverDescription() { return qEnvironmentVariable("MORVIK_TEST_PG"); }
  static QString serverUser() { return qEnvironmentVariable("MORVIK_TEST_PG_USER"); }
  static QString serverPassword() { return qEnvironmentVariable("MORVIK_TEST_PG_PASSWORD"); }

  // Skips (or, with CI=true, fails) the test when the server is not there;
  // else makes the scratch database and opens pg() on it.
  void requirePg() {
    if (serverDescription().isEmpty()) {
      if (qEnvironmentVariable("CI") == QLatin1String("true")) GTEST_FAIL() << kNotRunning;
      GTEST_SKIP() << kNotRunning;
    }
    admin_ = std::make_unique<DbConnection>();
    admin_->open(BuildConnectionString(serverDescription(), serverUser(), serverPassword(), {}));
    scratchName_ = QStringLiteral("morvik_t_") + QUuid::createUuid().toString(QUuid::Id128);
    admin_->execute(QStringLiteral(
                        "CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu "
                        "ICU_LOCALE 'sv-SE' LOCALE 'C.UTF-8'")
                        .arg(scratchName_));
    pg_ = std::make_unique<DbConnection>();
    pg_->open(scratchConnectionString());
  }

  // The scratch database's description ("PgSqlServer=...;PgSqlDatabase=...;")
  // and connection string with the server's user and password.
  QString scratchDescription() const {
    const PgSqlServerEntries server = ParsePgSqlDescription(serverDescription());
    return QStringLiteral("PgSqlServer=%1%2;PgSqlDatabase=%3;")
        .arg(server.host, !server.hasPort ? QString() : QLatin1Char(':') + server.port,
             scratchName_);
  }
  QString scratchConnectionString() const {
    return BuildConnectionString(scratchDescription(), serverUser(), serverPassword(), {});
  }

  // The scratch database's connection string through a relay on this
  // loopback port (tests/support/pg_relay.h).
  QString relayConnectionString(int port) const {
    return BuildConnectionString(QStringLiteral("PgSqlServer=127.0.0.1:%1;PgSqlDatabase=%2;").arg(port).arg(scratchName_),
                                 serverUser(), serverPassword(), {});
  }

  DbConnection &pg() { return *pg_; }

  void TearDown() override {
    pg_.reset();
    if (admin_ && !scratchName_.isEmpty()) {
      // A test that asked for the program's end leaves it asked for; the
      // scratch database goes all the same.
      struct Patient : WaitReporter {
        void WaitFor(const QString &, const std::function<bool()> &finished, const std::function<void()> &) override {
          while (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      } patient;
      WaitReporter &before = Waiting();
      SetWaitReporter(&patient);
      struct Back {
        WaitReporter *reporter;
        ~Back() { SetWaitReporter(reporter); }
      } back{&before};
      try {
        admin_->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(scratchName_));
      } catch (const DbError &e) {
        ADD_FAILURE() << "scratch database not dropped: " << e.what();
      }
    }
    admin_.reset();
  }

 private:
  std::unique_ptr<DbConnection> admin_;
  std::unique_ptr<DbConnection> pg_;
  QString scratchName_;
};

#define MORVIK_REQUIRE_PG()                        \
  do {                                             \
    requirePg();                                   \
    if (IsSkipped() || HasFailure()) return;       \
  } while (0)
