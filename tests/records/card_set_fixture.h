// The card editor's flows on both engines (records tests): a fresh register
// of the engine, "lisa" logged in, the new-card settings as shipped, and the
// card set cards_ that the flows work on (every card, in id order).
#pragma once

#include <memory>

#include "../database/backend_fixture.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "records/settings/new_card_settings.h"

class CardSetTest : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (!ready()) return;
    ASSERT_TRUE(CreateRegister(*db_));
    SetCurrentLogin(QStringLiteral("lisa"));
    NewCardSettingsState() = NewCardSettings();
    cards_ = OpenCards(*db_, QStringLiteral("select * from QzData order by ID_KORT"));
  }
  void TearDown() override {
    cards_.reset();
    NewCardSettingsState() = NewCardSettings();
    SetCurrentLogin(QString());
    BackendTest::TearDown();
  }

  // A card set of the statement on the connection, opened.
  static std::unique_ptr<RecordSet> OpenCards(DbConnection &db, const QString &sql) {
    auto cards = std::make_unique<RecordSet>(&db);
    cards->SetSql(sql);
    cards->Open();
    return cards;
  }

  std::unique_ptr<RecordSet> cards_;
};
