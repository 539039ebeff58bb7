// The card register on each engine for the tests of the card data around the
// card table: an empty register or the test card set, a second connection to
// the same data (another workstation), the program's ini file with the
// municipality code 1234, and a login of its own.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "backend_fixture.h"
#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "common/text/program_folder.h"
#include "database/current_login.h"
#include "database/register/register_schema.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"

// 2018-06-12 10:15:30.456, for a ScopedClock.
inline double FixedMoment() {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(2018, 6, 12, 10, 15, 30, 456, value));
  return value;
}

// A workstation with US date and time formats, which stored times never
// follow.
inline LocaleFormats UsFormats() {
  LocaleFormats us;
  us.dateSeparator = QLatin1Char('/');
  us.shortDateFormat = QStringLiteral("m/d/yyyy");
  us.longTimeFormat = QStringLiteral("h:nn:ss AMPM");
  us.timeAmString = QStringLiteral("AM");
  us.timePmString = QStringLiteral("PM");
  return us;
}

class CardDataTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(WriteFileBytes(GetProgramIniFileName(), "[Kund]\r\nKommunkod=1234\r\n"));
    SetCurrentLogin(QStringLiteral("lisa"));
  }

  void TearDown() override {
    QFile::remove(GetProgramIniFileName());
    SetCurrentLogin(QString());
    other_.reset();
    BackendTest::TearDown();
  }

  void emptyRegister() { ASSERT_TRUE(CreateRegister(*db_)); }
  void cardRegister() { LoadCardRegister(*db_); }

  // The connection string of the data db_ reaches.
  QString connectionString() const {
    return GetParam() == DbBackend::PostgreSQL ? scratchConnectionString()
                                               : BuildConnectionString(sqliteFile_, {}, {}, {});
  }
  DbConnection &other() {
    if (!other_) {
      other_ = std::make_unique<DbConnection>();
      other_->open(connectionString());
    }
    return *other_;
  }

  QVariant value(const QString &sql, const QVariantList &values = {}) {
    return db_->selectValue(sql, values);
  }
  qint64 count(const QString &table) {
    return value(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
  }

 private:
  std::unique_ptr<DbConnection> other_;
};

#define MORVIK_CARD_DATA_SUITE(suite)                                                        \
  class suite : public CardDataTest {};                                                      \
  INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), \
                           BackendName)
