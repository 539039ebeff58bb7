// Two workstations saving cards for one holder: "Nytt kort" opened on the
// same card by two caseworkers and saved one after the other leaves one
// current card; the lock of the card table comes before any update.
#include <gtest/gtest.h>

#include "../database/backend_fixture.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "records/editor/card_saving.h"
#include "tests/support/ui_recorder.h"

namespace {

class concurrentsaves : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(CreateRegister(*db_));
    SetCurrentLogin(QStringLiteral("lisa"));
    db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN) "
                                "VALUES (1, 7, 1, 1, 0, 1, 'Berg')"));
    second_.open(GetParam() == DbBackend::PostgreSQL ? scratchConnectionString()
                                                      : BuildConnectionString(sqliteFile_, {}, {}, {}));
  }
  void TearDown() override {
    SetCurrentLogin(QString());
    second_.close();
    BackendTest::TearDown();
  }

  // A caseworker's card list on the holder's first card.
  static std::unique_ptr<RecordSet> OpenOnFirstCard(DbConnection &db) {
    auto cards = std::make_unique<RecordSet>(&db);
    cards->SetSql(QStringLiteral("select * from QzData where ID_KORT = 1"));
    cards->Open();
    return cards;
  }

  static CardEntry NewCardEntry() {
    CardEntry entry;
    entry.set(QStringLiteral("ENAMN"), QStringLiteral("Berg"));
    entry.set(QStringLiteral("STATUS"), QStringLiteral("5"));
    entry.set(QStringLiteral("KON"), QStringLiteral("0"));
    return entry;
  }

  DbConnection second_;
};

}  // namespace

TEST_P(concurrentsaves, TwoNewCardsForOneHolderLeaveOneCurrent) {
  if (!ready()) return;
  const auto first = OpenOnFirstCard(*db_);
  const auto second = OpenOnFirstCard(second_);
  UiRecorder ui;  // a failed save would show its message here
  PermitCounterRule rule;
  ASSERT_TRUE(SaveNewCard(*first, NewCardEntry(), rule, false));
  ASSERT_TRUE(SaveNewCard(*second, NewCardEntry(), rule, false));
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE ID_PERSON = 7")).toInt(), 3);
  const DbRows current = db_->select(QStringLiteral("SELECT ID_KORT FROM QzData WHERE ID_PERSON = 7 AND PFILTER = 1"));
  ASSERT_EQ(current.rows.size(), 1);
  EXPECT_EQ(current.rows.first().first().toInt(), 3);  // the last one saved
}

INSTANTIATE_TEST_SUITE_P(, concurrentsaves, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL),
                         BackendName);
