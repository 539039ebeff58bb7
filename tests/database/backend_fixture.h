// A fixture parameterised by the engine: db_ is a fresh SQLite file or a
// PostgreSQL scratch database (skipped, or failed with CI=true, when the
// test server is not running).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "pg_fixture.h"

class BackendTest : public PgFixture, public ::testing::WithParamInterface<DbBackend> {
 protected:
  void SetUp() override {
    if (GetParam() == DbBackend::PostgreSQL) {
      requirePg();
      if (IsSkipped() || HasFatalFailure()) return;
      db_ = &pg();
    } else {
      sqliteFile_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
      sqlite_.open(BuildConnectionString(sqliteFile_, {}, {}, {}), DbConnection::OpenMode::Create);
      db_ = &sqlite_;
    }
  }

  // Stops the derived SetUp when the engine is not there.
  bool ready() const { return db_ != nullptr; }

  QTemporaryDir dir_;
  QString sqliteFile_;
  DbConnection sqlite_;
  DbConnection *db_ = nullptr;
};

inline std::string BackendName(const ::testing::TestParamInfo<DbBackend> &info) {
  return info.param == DbBackend::PostgreSQL ? "PostgreSQL" : "SQLite";
}
