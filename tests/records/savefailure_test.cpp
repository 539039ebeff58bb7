// A save through the card editor that the register does not take: the
// editor stays open with everything typed, the message says in Swedish why
// and that nothing was saved, the card list holds no row of it (nothing to
// show or print), and OK once the register takes writes again saves the
// card with the next free permit number.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

#include "tests/records/card_set_fixture.h"
#include "common/messages/message_boxes.h"
#include "database/card_data/card_numbers.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "database/sqlite_journal.h"
#include "records/editor/card_flows.h"
#include "records/settings/new_card_settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

class savefailure : public CardSetTest {
 protected:
  void SetUp() override {
    // The commit of a rollback journal waits for every reader to leave.
    if (GetParam() == DbBackend::SQLite) ForceSQLiteRollbackJournal(true);
    CardSetTest::SetUp();
  }
  void TearDown() override {
    ForceSQLiteRollbackJournal(false);
    CardSetTest::TearDown();
  }

  static void Type(TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Fel"));
    e.eFnamn->setText(QStringLiteral("Anna"));
    e.ePersonnr->setText(QStringLiteral("8112189876"));
    e.btDriver->click();
    e.mPerson->setPlainText(QStringLiteral("Ringer före besök."));
  }
  static bool StillAsTyped(TdlgEditKort &e) {
    return e.result() != QDialog::Accepted && e.eEnamn->text() == QStringLiteral("Fel") &&
           e.eFnamn->text() == QStringLiteral("Anna") && e.ePersonnr->text() == QStringLiteral("811218-9876") &&
           e.mPerson->toPlainText() == QStringLiteral("Ringer före besök.");
  }
};

}  // namespace

// The row is posted, then the commit fails: on SQLite because another
// connection is still reading (the rollback journal's commit waits for it),
// on PostgreSQL because a check deferred to the commit refuses it. Before,
// the editor had closed before the save and the posted row stayed in the
// card list (and printable) after the rollback.
TEST_P(savefailure, FailedCommitLeavesNoRowAndTheEditorOpen) {
  if (!ready()) return;
  DbConnection reader;
  std::unique_ptr<DbCursor> reading;
  if (GetParam() == DbBackend::SQLite) {
    db_->setBusyWait(false);
    reader.open(BuildConnectionString(sqliteFile_, {}, {}, {}));
    reading = reader.openCursor(QStringLiteral("SELECT name FROM sqlite_master"));
    ASSERT_TRUE(reading->next());  // inside its read, holding the register's shared lock
  } else {
    db_->execute(QStringLiteral(
        "CREATE FUNCTION refuse_at_commit() RETURNS trigger AS $$ BEGIN IF NEW.enamn = 'Fel' THEN "
        "RAISE EXCEPTION 'refused at commit'; END IF; RETURN NULL; END $$ LANGUAGE plpgsql"));
    db_->execute(QStringLiteral("CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT ON QzData "
                                "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()"));
  }
  UiRecorder ui;
  bool openAfterFailure = false;
  ui.answerBox(IDOK);
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    Type(e);
    e.btOKClick();
    openAfterFailure = StillAsTyped(e);
    return e.result();  // the user cancels
  });
  EXPECT_FALSE(NewPersonCardOn(*cards_));
  EXPECT_TRUE(openAfterFailure);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes().front().text.endsWith(QStringLiteral("\r\n\r\nInget sparades.")))
      << ui.boxes().front().text.toStdString();
  EXPECT_EQ(cards_->RecordCount(), 0);
  reading.reset();
  reader.close();
  EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData")).toInt(), 0);
  EXPECT_EQ(PeekNextPermitNumber(*db_), QStringLiteral("00001"));
}

// A full disk (no file may grow: the WAL file's frames of the commit are
// refused): the message names it and that nothing was saved; the editor
// stays open with what was typed and the list holds no row of it; with room
// again the same OK saves the card with the next free number.
TEST_P(savefailure, FullDiskThenRoomAgain) {
  if (!ready() || GetParam() != DbBackend::SQLite) return;
  UiRecorder ui;
  ui.answerBox(IDOK);
  bool openAfterFailure = false;
  int rowsAfterFailure = -1;
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    Type(e);
    WithFileSizeLimit(0, [&] {
      e.btOKClick();
      return true;
    });
    openAfterFailure = StillAsTyped(e);
    rowsAfterFailure = cards_->RecordCount();
    e.btOKClick();
    return e.result();
  });
  EXPECT_TRUE(NewPersonCardOn(*cards_));
  EXPECT_TRUE(openAfterFailure);
  EXPECT_EQ(rowsAfterFailure, 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Disken är full: registret kan inte skrivas.\r\n\r\nInget sparades."))
      << ui.boxes().front().text.toStdString();
  EXPECT_EQ(ui.boxes().front().caption, ApplicationTitle());
  EXPECT_EQ(cards_->RecordCount(), 1);
  EXPECT_EQ(db_->selectValue(QStringLiteral("select TILLSTNR from QzData")).toString(), QStringLiteral("00001"));
  EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from Notes")).toInt(), 1);
}

// The server ends the session of the card set's connection (a restart of
// the server) while the editor is open: OK says the server is gone; the
// server answers again, and OK once more saves the change.
TEST_P(savefailure, ServerBackThenOkAgain) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  UiRecorder made;
  made.answerDialog([](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    Type(e);
    e.btOKClick();
    return e.result();
  });
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  DbConnection admin;
  admin.open(scratchConnectionString());
  UiRecorder ui;
  ui.answerBox(IDOK);
  bool savedSecond = false;
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
    admin.selectValue(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                     "pg_backend_pid() AND datname = current_database()"));
    e.btOKClick();
    e.btOKClick();
    savedSecond = e.result() == QDialog::Accepted;
    return e.result();
  });
  EditCard(*cards_);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes().front().text.startsWith(
      QStringLiteral("Databasservern svarar inte, eller förbindelsen med den bröts.")))
      << ui.boxes().front().text.toStdString();
  EXPECT_TRUE(savedSecond);
  EXPECT_EQ(admin.selectValue(QStringLiteral("select UTADRESS from QzData")).toString(), QStringLiteral("Lillgatan 2"));
}

INSTANTIATE_TEST_SUITE_P(, savefailure, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);
