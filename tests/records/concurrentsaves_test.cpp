// Two workstations saving cards for one holder: "Nytt kort" opened on the
// same card by two caseworkers and saved one after the other leaves one
// current card; the lock of the card table comes before any update.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <future>
#include <thread>

#include "tests/records/card_set_fixture.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "common/messages/message_boxes.h"
#include "records/editor/card_saving.h"
#include "records/editor/save_retries.h"
#include "tests/support/ui_recorder.h"

namespace {

class concurrentsaves : public CardSetTest {
 protected:
  void SetUp() override {
    CardSetTest::SetUp();
    if (!ready()) return;
    db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN) "
                                "VALUES (1, 7, 1, 1, 0, 1, 'Berg')"));
    second_.open(GetParam() == DbBackend::PostgreSQL ? scratchConnectionString()
                                                      : BuildConnectionString(sqliteFile_, {}, {}, {}));
  }
  void TearDown() override {
    second_.close();
    CardSetTest::TearDown();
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

  // Another workstation holds the register's write lock (on PostgreSQL the
  // card table's, which a save takes first) for a while; Locked is set once
  // it has it.
  void HoldLock(int milliseconds, std::promise<void> &locked) {
    const bool pg = GetParam() == DbBackend::PostgreSQL;
    DbConnection other;
    other.open(pg ? scratchConnectionString() : BuildConnectionString(sqliteFile_, {}, {}, {}));
    other.beginWrite();
    if (pg) other.execute(QStringLiteral("LOCK TABLE QzData IN EXCLUSIVE MODE"));
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    other.rollback();
    other.close();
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

// Another workstation holds the register's write lock for a while. A save
// that meets it at once (no busy wait) is tried again and gets through when
// the lock goes within the retries; when it stays, the save rolls back and
// says in Swedish that the register is busy and nothing was saved (the
// engine's words only in the log), and the connection takes the next save.
// On PostgreSQL the other workstation holds the card table's lock, which a
// save takes first: before, the save waited for it without end, the window
// frozen; now it waits as long as on SQLite (here: not at all).
TEST_P(concurrentsaves, BusyRegisterIsTriedAgainThenTold) {
  if (!ready()) return;
  const auto holdLock = [this](int milliseconds, std::promise<void> &locked) { HoldLock(milliseconds, locked); };
  db_->setBusyWait(false);
  PermitCounterRule rule;
  const auto cards = OpenOnFirstCard(*db_);
  {
    UiRecorder ui;
    std::promise<void> locked;
    std::thread other(holdLock, 120, std::ref(locked));
    locked.get_future().wait();
    EXPECT_TRUE(SaveNewCard(*cards, NewCardEntry(), rule, false));
    other.join();
    EXPECT_TRUE(ui.boxes().empty());
  }
  {
    UiRecorder ui;
    std::promise<void> locked;
    ui.answerBox(IDOK);
    std::thread other(holdLock, 3000, std::ref(locked));
    locked.get_future().wait();
    EXPECT_FALSE(SaveNewCard(*cards, NewCardEntry(), rule, false));
    other.join();
    ASSERT_EQ(ui.boxes().size(), 1u);
    const QString text = ui.boxes().front().text;
    EXPECT_EQ(text, QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en stund."
                                   "\r\n\r\nInget sparades."));
    EXPECT_FALSE(db_->inTransaction());
  }
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE ID_PERSON = 7")).toInt(), 2);
  UiRecorder ui;
  EXPECT_TRUE(SaveNewCard(*cards, NewCardEntry(), rule, false));
  EXPECT_TRUE(ui.boxes().empty());
}

// With the busy wait on (as the program runs), a lock another workstation
// holds longer than that wait is told after the one wait: the save neither
// tries again for another wait of its own (the window would stand still
// four times as long) nor gets through when the lock goes a moment later.
TEST_P(concurrentsaves, LockHeldPastTheBusyWaitIsToldAfterOneWait) {
  if (!ready()) return;
  db_->setBusyWait(true);
  PermitCounterRule rule;
  const auto cards = OpenOnFirstCard(*db_);
  UiRecorder ui;
  ui.answerBox(IDOK);
  std::promise<void> locked;
  // The lock goes half a wait after the busy wait has ended: a second wait
  // of the save's own would still be under way then, and a save that tried
  // again a moment later would get through. (A busy machine wakes the busy
  // wait's many short sleeps late: they add up to a second or more.)
  const int held = DbConnection::kBusyWaitMs * 3 / 2;
  std::thread other([&] { HoldLock(held, locked); });
  locked.get_future().wait();
  QElapsedTimer waited;
  waited.start();
  const bool saved = SaveNewCard(*cards, NewCardEntry(), rule, false);
  const qint64 elapsed = waited.elapsed();
  other.join();
  EXPECT_FALSE(saved) << "the save got through after a second wait";
  EXPECT_LT(elapsed, held) << "the save was still waiting when the lock went";
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en "
                                                    "stund.\r\n\r\nInget sparades."));
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE ID_PERSON = 7")).toInt(), 1);
}

// Two sessions in the order that used to deadlock on PostgreSQL: another
// workstation (a thread with a connection of its own) has cleared the
// holder's mark (a row lock and the table's ROW EXCLUSIVE lock) and then
// takes the card table's lock to draw a number, while this workstation's
// save of a new card for the same holder runs. A save that updated the card
// first and locked the table afterwards waited for the other's row while
// holding what the other's table lock waited for: a deadlock. The save
// takes the table lock before any update, so it waits and both succeed.
TEST_P(concurrentsaves, SessionsInTheOldDeadlockOrderBothSucceed) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  const auto cards = OpenOnFirstCard(*db_);
  std::promise<void> updated;
  std::promise<void> saveUnderway;
  std::string otherError;
  bool told = false;
  const QString connection = scratchConnectionString();
  std::thread other([&] {
    DbConnection session;  // a connection belongs to the thread that opened it
    try {
      session.open(connection);
      session.beginWrite();
      session.execute(QStringLiteral("UPDATE QzData SET PFILTER = 0 WHERE ID_PERSON = 7"));
      told = true;
      updated.set_value();
      saveUnderway.get_future().wait();
      // Long enough for the save to be waiting on the server.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      session.execute(QStringLiteral("LOCK TABLE QzData IN SHARE ROW EXCLUSIVE MODE"));
      session.execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN) "
                                     "VALUES (100, 7, 1, 1, 'Berg')"));
      session.commit();
    } catch (const AppError &error) {
      otherError = error.message().toStdString();
      session.rollback();
      if (!told) updated.set_value();
    }
  });
  updated.get_future().wait();
  UiRecorder ui;
  PermitCounterRule rule;
  saveUnderway.set_value();
  const int retriesBefore = CardSaveRetries();
  const bool ok = SaveNewCard(*cards, NewCardEntry(), rule, false);
  other.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(CardSaveRetries(), retriesBefore);  // no deadlock to try again after
  EXPECT_EQ(otherError, "");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE ID_PERSON = 7")).toInt(), 3);
  // The save came second: its card is the current one.
  const DbRows current = db_->select(QStringLiteral("SELECT ID_KORT FROM QzData WHERE ID_PERSON = 7 AND PFILTER = 1"));
  ASSERT_EQ(current.rows.size(), 1);
  EXPECT_NE(current.rows.first().first().toInt(), 100);
}

INSTANTIATE_TEST_SUITE_P(, concurrentsaves, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL),
                         BackendName);
