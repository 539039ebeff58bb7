// Test cases on the test card register opened through OpenDatabase, once on
// SQLite and once on PostgreSQL, with today fixed at the card set's day
// (2018-06-12). A case is registered by name: "<Name>/SQLite" and
// "<Name>/PostgreSQL" (the pg label); with CARD_REGISTER_CASE_PLAIN the
// SQLite run has the bare name; CaseEngines::SQLiteOnly runs once on SQLite
// with the bare name; CARD_REGISTER_CASE_NO_ENGINE runs once,
// without a register.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <string>

#include "common/text/date_time_value.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/ui/card_list_controls.h"
#include "database/register/data_module.h"
#include "database/register/register_schema.h"
#include "database/register/register_unit.h"
#include "pg_fixture.h"
#include "tests/support/card_register.h"
#include "tests/support/time_scale.h"

class CardRegisterCase : public PgFixture {
 public:
  explicit CardRegisterCase(DbBackend backend) : backend_(backend) {}

 protected:
  // The card set, or only the empty tables.
  virtual bool withCards() const { return true; }
  // Where the SQLite register is made.
  virtual QString sqliteFile() { return dir_.filePath(QStringLiteral("Kort.sqlite")); }

  void SetUp() override {
    RegisterUnit() = RegisterUnitState{};
    clock_ = std::make_unique<ScopedClock>(CardFixtureToday());
    if (backend_ == DbBackend::None) return;
    if (backend_ == DbBackend::PostgreSQL) {
      requirePg();
      if (IsSkipped() || HasFatalFailure()) return;
      db_ = &pg();
      RegisterUnit().DatabaseDescription = scratchDescription();
      RegisterUnit().DatabaseLogin = serverUser();
      RegisterUnit().DatabasePassword = serverPassword();
    } else {
      const QString file = sqliteFile();
      sqlite_.open(BuildConnectionString(file, {}, {}, {}), DbConnection::OpenMode::Create);
      db_ = &sqlite_;
      RegisterUnit().DatabaseDescription = file;
    }
    if (withCards())
      LoadCardRegister(*db_);
    else
      CreateRegister(*db_);
    ASSERT_TRUE(OpenDatabase());
  }

  void TearDown() override {
    SetCardListControls({});
    CloseDatabase();
    RegisterUnit() = RegisterUnitState{};
    clock_.reset();
    PgFixture::TearDown();
  }

  bool onPg() const { return backend_ == DbBackend::PostgreSQL; }
  RecordSet &cards() { return frmDB()->TKort; }
  // Runs the event loop until the card list's tally, counted after its
  // rows are shown, has come (at most two minutes); true when it did.
  static bool waitForCardCount() {
    TfrmDB *module = frmDB();
    QElapsedTimer waited;
    waited.start();
    while (module && module->TKort.Counting() && waited.elapsed() < ScaledMs(120000)) {
      QCoreApplication::processEvents();
      QThread::msleep(2);
    }
    return !module || !module->TKort.Counting();
  }

  DbBackend backend_;
  QTemporaryDir dir_;
  DbConnection sqlite_;
  DbConnection *db_ = nullptr;  // a second connection to the register
  std::unique_ptr<ScopedClock> clock_;
};

enum class CaseEngines { Both, BothPlainSQLite, SQLiteOnly, None };

template <class Case>
bool AddCardRegisterCase(const char *suite, const char *name, const char *file, int line, CaseEngines engines) {
  const std::initializer_list<DbBackend> both = {DbBackend::SQLite, DbBackend::PostgreSQL};
  const std::initializer_list<DbBackend> none = {DbBackend::None};
  const std::initializer_list<DbBackend> sqlite = {DbBackend::SQLite};
  for (const DbBackend engine : engines == CaseEngines::None ? none : engines == CaseEngines::SQLiteOnly ? sqlite : both) {
    std::string full = name;
    if (engine == DbBackend::PostgreSQL)
      full += "/PostgreSQL";
    else if (engine == DbBackend::SQLite && engines == CaseEngines::Both)
      full += "/SQLite";
    ::testing::RegisterTest(suite, full.c_str(), nullptr, nullptr, file, line,
                            [engine]() -> CardRegisterCase * { return new Case(engine); });
  }
  return true;
}

#define CARD_REGISTER_CASE_WITH(Suite, Name, Base, Engines)                                          \
  class Suite##_##Name##_Case : public Base {                                                      \
   public:                                                                                         \
    using Base::Base;                                                                              \
    void TestBody() override;                                                                      \
  };                                                                                               \
  [[maybe_unused]] const bool kAdded_##Suite##_##Name =                                           \
      AddCardRegisterCase<Suite##_##Name##_Case>(#Suite, #Name, __FILE__, __LINE__, Engines);        \
  void Suite##_##Name##_Case::TestBody()

#define CARD_REGISTER_CASE(Suite, Name) \
  CARD_REGISTER_CASE_WITH(Suite, Name, CardRegisterCase, CaseEngines::Both)
#define CARD_REGISTER_CASE_PLAIN(Suite, Name) \
  CARD_REGISTER_CASE_WITH(Suite, Name, CardRegisterCase, CaseEngines::BothPlainSQLite)
#define CARD_REGISTER_CASE_NO_ENGINE(Suite, Name) \
  CARD_REGISTER_CASE_WITH(Suite, Name, CardRegisterCase, CaseEngines::None)
