// A save through the card editor that the register does not take: the
// editor stays open with everything typed, the message says in Swedish why
// and that nothing was saved, the card list holds no row of it (nothing to
// show or print), and OK once the register takes writes again saves the
// card with the next free permit number.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <atomic>
#include <signal.h>
#include <thread>

#include <sys/types.h>

#include "tests/records/card_set_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "database/card_data/card_numbers.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "database/sqlite_journal.h"
#include "database/ui/attachment_page.h"
#include "records/editor/card_flows.h"
#include "records/editor/card_saving.h"
#include "tests/records/editor_answers.h"
#include "tests/support/pg_relay.h"
#include "records/settings/new_card_settings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/wait_window.h"
#include "common/ui/window_wait_reporter.h"
#include "tests/support/time_scale.h"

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
  int count(const QString &table) {
    return db_->selectValue(QStringLiteral("select count(*) from ") + table).toInt();
  }
  // Berg's card, made through the editor, with a photo and a signature.
  void MakeBerg() {
    UiRecorder made;
    made.answerDialog(Confirm([](TdlgEditKort &e) {
      Type(e);
      e.eEnamn->setText(QStringLiteral("Berg"));
      e.Ejskrivkunnig1Click();
    }));
    ASSERT_TRUE(NewPersonCardOn(*cards_));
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
  // What the register holds afterwards is said too.
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Databasservern svarar inte, eller förbindelsen med den bröts.\r\n\r\nInget sparades."));
  EXPECT_TRUE(savedSecond);
  EXPECT_EQ(admin.selectValue(QStringLiteral("select UTADRESS from QzData")).toString(), QStringLiteral("Lillgatan 2"));
}

// The register refuses the holder's pictures: on PostgreSQL a trigger that
// raises the server's own disk-full error, on SQLite a trigger that aborts.
// A new person's pictures (inserted) and a changed card's new signature
// (its holder's row updated): the save fails whole, the message says the
// kind and that nothing was saved, and the editor stays open. Before, the
// failure was ignored: the new person was saved without his pictures (on
// PostgreSQL not at all, while the editor closed as if saved), and a
// change was told as "Transaktionen rullades tillbaka".
TEST_P(savefailure, RefusedPictureSavesNothing) {
  if (!ready()) return;
  const bool pg = GetParam() == DbBackend::PostgreSQL;
  MakeBerg();
  if (pg) {
    db_->execute(QStringLiteral("CREATE FUNCTION refuse_pictures() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                "'could not extend file' USING ERRCODE = 'disk_full'; END $$ LANGUAGE plpgsql"));
    db_->execute(QStringLiteral("CREATE TRIGGER refuse_pictures BEFORE INSERT OR UPDATE ON Images FOR EACH ROW "
                                "EXECUTE FUNCTION refuse_pictures()"));
  } else {
    db_->execute(QStringLiteral("CREATE TRIGGER refuse_new BEFORE INSERT ON Images BEGIN SELECT RAISE(ABORT, "
                                "'pictures refused'); END"));
    db_->execute(QStringLiteral("CREATE TRIGGER refuse_changed BEFORE UPDATE ON Images BEGIN SELECT RAISE(ABORT, "
                                "'pictures refused'); END"));
  }
  const QString kind = pg ? QStringLiteral("Disken är full: registret kan inte skrivas.")
                          : QStringLiteral("Databasen kunde inte utföra åtgärden.");
  for (const bool newPerson : {true, false}) {
    SCOPED_TRACE(newPerson ? "new person" : "changed card");
    UiRecorder ui;
    ui.answerBox(IDOK);
    bool open = false;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      if (newPerson) Type(e);
      e.eUtadress->setText(QStringLiteral("Ny väg 3"));
      // Another text signature than Berg's, so that his row is written.
      e.Kanejunderteckna1Click();
      e.btOKClick();
      open = e.result() != QDialog::Accepted && e.eUtadress->text() == QStringLiteral("Ny väg 3") && e.FImChanged;
      return e.result();
    });
    ASSERT_TRUE(cards_->LocateRow(QStringLiteral("ID_KORT"), 1));
    const bool saved = newPerson ? NewPersonCardOn(*cards_) : EditCard(*cards_);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(open) << "the editor closed";
    ASSERT_EQ(ui.boxes().size(), 1u) << "no word of the refused pictures";
    EXPECT_TRUE(ui.boxes().front().text.startsWith(kind)) << ui.boxes().front().text.toStdString();
    EXPECT_TRUE(ui.boxes().front().text.endsWith(QStringLiteral("\r\n\r\nInget sparades.")))
        << ui.boxes().front().text.toStdString();
    EXPECT_EQ(count(QStringLiteral("QzData")), 1);
    EXPECT_EQ(count(QStringLiteral("Log")), 1);
    EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData where UTADRESS = 'Ny väg 3'")).toInt(), 0);
  }
}

// A login that may read the pictures but not add them (a database user
// without the right): the new person is not saved, the message says the
// user lacks the right, and the editor stays open. Before: the editor
// closed, the list showed the card, and the register held nothing.
TEST_P(savefailure, PgLoginWithoutTheRightToAddPictures) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  const QString role = QStringLiteral("morvik_np_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  const QString password = QUuid::createUuid().toString(QUuid::Id128);
  db_->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
  struct DropRole {
    DbConnection &db;
    QString role;
    ~DropRole() {
      try {
        db.execute(QStringLiteral("DROP OWNED BY %1").arg(role));
        db.execute(QStringLiteral("DROP ROLE %1").arg(role));
      } catch (const AppError &error) {
        ADD_FAILURE() << "role not dropped: " << error.what();
      }
    }
  } dropRole{*db_, role};
  db_->execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role));
  db_->execute(QStringLiteral("GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role));
  db_->execute(QStringLiteral("REVOKE INSERT, UPDATE ON Images FROM %1").arg(role));
  {
    DbConnection login;
    login.open(BuildConnectionString(scratchDescription(), role, password, {}));
    const auto cards = OpenCards(login, QStringLiteral("select * from QzData order by ID_KORT"));
    UiRecorder ui;
    ui.answerBox(IDOK);
    bool open = false;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      Type(e);
      e.Ejskrivkunnig1Click();
      e.btOKClick();
      open = StillAsTyped(e);
      return e.result();
    });
    EXPECT_FALSE(NewPersonCardOn(*cards));
    EXPECT_TRUE(open) << "the editor closed";
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes().front().text,
              QStringLiteral("Databasanvändaren har inte behörighet att göra detta i registret.\r\n\r\nInget sparades."));
    EXPECT_EQ(cards->RecordCount(), 0);
  }
  EXPECT_EQ(count(QStringLiteral("QzData")), 0);
  EXPECT_EQ(count(QStringLiteral("Notes")), 0);
  EXPECT_EQ(count(QStringLiteral("Log")), 0);
}

namespace {

const QString kServerGone = QStringLiteral("Databasservern svarar inte, eller förbindelsen med den bröts.");
const QString kFoundSaved = QStringLiteral(
    "Förbindelsen med databasservern bröts medan kortet sparades, men kortet finns i registret: det sparades.");

}  // namespace

namespace {

// The three ways the editor opens on a card for a save.
enum class Flow { Change, NewPerson, NewCard };

bool OpenEditorFor(Flow flow, RecordSet &cards) {
  switch (flow) {
    case Flow::Change: return EditCard(cards);
    case Flow::NewPerson: return NewPersonCardOn(cards);
    case Flow::NewCard: return NewCardOn(cards);
  }
  return false;
}

}  // namespace

// The connection breaks at the very statement with which OK asks whether
// the permit number is free, and the server cannot be reached again until
// the test lets it: a changed card's own number, a new person's typed
// number (counter off), and a new card's drawn number (from a card ready
// for production). The failure is told with "Inget sparades." and the
// editor stays open; never a question whether to use a number the register
// could not be asked about. Where the next number is read from a counter
// file, such a question could be put without the register. OK once the
// server answers saves.
TEST_P(savefailure, PgServerGoneWhileTheNumberIsChecked) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeBerg();
  db_->execute(QStringLiteral("UPDATE QzData SET STATUS = 2"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString counterFile = dir.filePath(QStringLiteral("lopnr.txt"));
  struct NoCounterFile {
    ~NoCounterFile() { SetPermitCounterFile(QString()); }
  } noCounterFile;
  struct Case {
    const char *what;
    Flow flow;
    bool counterOn;
    bool counterInFile;
  };
  const Case cases[] = {
      {"changed card", Flow::Change, true, true},
      {"new person with a typed number", Flow::NewPerson, false, true},
      {"new card from a card ready for production", Flow::NewCard, true, false},
  };
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString address = QString::fromLatin1(c.what).left(20);  // within the column
    NewCardSettingsState().counterOn = c.counterOn;
    if (c.counterInFile) ASSERT_TRUE(WriteFileBytes(counterFile, "00040"));
    SetPermitCounterFile(c.counterInFile ? counterFile : QString());
    const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
    ASSERT_TRUE(cards->LocateRow(QStringLiteral("ID_KORT"), 1));
    const int breaks = relay.breaks();
    UiRecorder ui;
    ui.answerBox(IDOK);
    bool openAfterFirst = false;
    bool savedSecond = false;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      if (c.flow == Flow::NewPerson) {
        Type(e);
        e.eTillstnr->setText(QStringLiteral("00077"));
      }
      e.eUtadress->setText(address);
      relay.setModeAfterBreak(PgRelay::Mode::Refuse);
      relay.breakAtStatement("tillstnr");
      e.btOKClick();
      openAfterFirst = e.result() != QDialog::Accepted && e.eUtadress->text() == address;
      relay.setMode(PgRelay::Mode::Pass);
      e.btOKClick();
      savedSecond = e.result() == QDialog::Accepted;
      return e.result();
    });
    const bool saved = OpenEditorFor(c.flow, *cards);
    relay.setModeAfterBreak(PgRelay::Mode::Pass);
    relay.setMode(PgRelay::Mode::Pass);
    EXPECT_EQ(relay.breaks(), breaks + 1) << "the number was not asked about";
    EXPECT_TRUE(openAfterFirst);
    QStringList boxes;
    for (const auto &box : ui.boxes()) boxes << box.text;
    EXPECT_EQ(boxes, QStringList{kServerGone + QStringLiteral("\r\n\r\nInget sparades.")});
    EXPECT_TRUE(savedSecond);
    EXPECT_TRUE(saved);
    EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData where UTADRESS = ?"),
                               {address})
                  .toInt(),
              1);
  }
}

// The connection breaks while the server has the save's COMMIT: after it
// committed, before its answer came (the relay passes COMMIT, holds the
// answer and closes), or before it got it. The save connects again and
// looks: a card that is there is said to be saved and the editor closes;
// one that is not is saved now. Either way the register holds the card
// once. Before, the box said "Inget sparades." of a committed card, and
// OK again stored the person a second time.
TEST_P(savefailure, PgLostCommitAnswerSavesOnce) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  struct Case {
    const char *what;
    PgRelay::Mode mode;
    bool newPerson;
    QString box;  // empty: none
  };
  const Case cases[] = {
      {"new person, committed", PgRelay::Mode::BreakAfterCommit, true, kFoundSaved},
      {"new person, not committed", PgRelay::Mode::BreakBeforeCommit, true, QString()},
      {"changed card, committed", PgRelay::Mode::BreakAfterCommit, false, kFoundSaved},
      {"changed card, not committed", PgRelay::Mode::BreakBeforeCommit, false, QString()},
  };
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  int persons = 0;
  int logRows = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
    const int breaks = relay.breaks();
    UiRecorder ui;
    if (!c.box.isEmpty()) ui.answerBox(IDOK);
    bool closedAtOnce = false;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      if (c.newPerson) Type(e);
      e.eUtadress->setText(QString::fromLatin1(c.what));
      relay.setMode(c.mode);
      e.btOKClick();
      closedAtOnce = e.result() == QDialog::Accepted;
      if (!closedAtOnce) e.btOKClick();  // as a user told "Inget sparades." would
      return e.result();
    });
    const bool saved = c.newPerson ? NewPersonCardOn(*cards) : EditCard(*cards);
    persons += c.newPerson ? 1 : 0;
    ++logRows;
    EXPECT_EQ(relay.breaks(), breaks + 1) << "the relay broke no connection";
    EXPECT_TRUE(saved);
    EXPECT_TRUE(closedAtOnce) << "the first OK did not close the editor";
    QStringList boxes;
    for (const auto &box : ui.boxes()) boxes << box.text;
    EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
    EXPECT_EQ(count(QStringLiteral("QzData")), persons);
    EXPECT_EQ(count(QStringLiteral("Log")), logRows) << "a save was stored twice";
    EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData where UTADRESS = ?"), {QString::fromLatin1(c.what)})
                  .toInt(),
              1);
  }
}

// A new person with a chosen file, saved while the list shows only Berg's
// cards (a filter that leaves the new card out), and the answer to the
// COMMIT lost: the save finds the person in the register and reads the list
// again, which then stands on Berg's card. The file is the new person's,
// not Berg's.
TEST_P(savefailure, PgChosenFileBelongsToTheNewPersonOutsideTheList) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeBerg();
  CardEditorPages() = EditorPages{true, true, true};
  struct PagesBack {
    ~PagesBack() { CardEditorPages() = EditorPages(); }
  } pagesBack;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString letter = dir.filePath(QStringLiteral("ansökan.txt"));
  ASSERT_TRUE(WriteFileBytes(letter, "ansökan"));
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  const auto cards = OpenCards(station, QStringLiteral("select * from QzData where ENAMN = 'Berg' order by ID_KORT"));
  UiRecorder ui;
  ui.answerBox(IDOK);
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    Type(e);
    e.PageControl1->setCurrentWidget(e.tsAttachments);
    ui.answerFiles({letter});
    e.Attachments->btAttachAdd->click();
    relay.setMode(PgRelay::Mode::BreakAfterCommit);
    e.btOKClick();
    return e.result();
  });
  ASSERT_TRUE(NewPersonCardOn(*cards));
  EXPECT_EQ(relay.breaksAfterCommit(), 1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, kFoundSaved);
  EXPECT_EQ(cards->FieldByName(QStringLiteral("ENAMN"))->AsString(), QStringLiteral("Berg"));
  const qint64 berg = db_->selectValue(QStringLiteral("select ID_PERSON from QzData where ENAMN = 'Berg'")).toLongLong();
  const qint64 added = db_->selectValue(QStringLiteral("select ID_PERSON from QzData where ENAMN = 'Fel'")).toLongLong();
  ASSERT_NE(berg, added);
  EXPECT_EQ(db_->selectValue(QStringLiteral("select PersonID from Attachments where FileName = ?"),
                             {QStringLiteral("ansökan.txt")})
                .toLongLong(),
            added);
  EXPECT_EQ(count(QStringLiteral("Attachments")), 1);
}

// The answer to the COMMIT is lost and the server cannot be reached to look
// (the relay refuses new connections): the message says that it is not
// known whether the card was saved and how to find out; the editor stays
// open. OK once the server answers finds the card saved, says so and
// closes: one card, never two.
TEST_P(savefailure, PgUnknownOutcomeThenOkFindsTheCard) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
  UiRecorder ui;
  ui.answerBox(IDOK);
  ui.answerBox(IDOK);
  bool openAfterFirst = false;
  bool closedAfterSecond = false;
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    Type(e);
    relay.setModeAfterBreak(PgRelay::Mode::Refuse);
    relay.setMode(PgRelay::Mode::BreakAfterCommit);
    e.btOKClick();
    openAfterFirst = StillAsTyped(e);
    relay.setMode(PgRelay::Mode::Pass);
    e.btOKClick();
    closedAfterSecond = e.result() == QDialog::Accepted;
    return e.result();
  });
  EXPECT_TRUE(NewPersonCardOn(*cards));
  EXPECT_EQ(relay.breaksAfterCommit(), 1);
  EXPECT_TRUE(openAfterFirst);
  EXPECT_TRUE(closedAfterSecond);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_TRUE(ui.boxes().at(0).text.startsWith(kServerGone + QStringLiteral("\r\n\r\nDet går inte att veta om kortet sparades")))
      << ui.boxes().at(0).text.toStdString();
  EXPECT_FALSE(ui.boxes().at(0).text.contains(QStringLiteral("Inget sparades.")));
  EXPECT_EQ(ui.boxes().at(1).text, kFoundSaved);
  EXPECT_EQ(count(QStringLiteral("QzData")), 1);
  EXPECT_EQ(count(QStringLiteral("Log")), 1);
}

namespace {

// A deferred trigger on the card log that keeps the first COMMIT after it
// is made (or after ArmCommitStall) busy for Seconds, whatever cancel
// reaches it: the server is still committing when the answer is lost.
void MakeCommitStall(DbConnection &db, int seconds) {
  db.execute(QStringLiteral("CREATE SEQUENCE commit_stall"));
  db.execute(QStringLiteral(
                 "CREATE FUNCTION stall_commit() RETURNS trigger AS $$ DECLARE until timestamptz := "
                 "clock_timestamp() + interval '%1 seconds'; BEGIN IF nextval('commit_stall') = 1 THEN "
                 "WHILE clock_timestamp() < until LOOP BEGIN PERFORM pg_sleep(0.05); EXCEPTION WHEN "
                 "query_canceled THEN NULL; END; END LOOP; END IF; RETURN NULL; END $$ LANGUAGE plpgsql")
                 .arg(seconds));
  db.execute(QStringLiteral("CREATE CONSTRAINT TRIGGER stall_commit AFTER INSERT ON Log DEFERRABLE INITIALLY "
                            "DEFERRED FOR EACH ROW EXECUTE FUNCTION stall_commit()"));
}

void ArmCommitStall(DbConnection &db) { db.selectValue(QStringLiteral("SELECT setval('commit_stall', 1, false)")); }

}  // namespace

// The connection breaks while the server is still committing the save (a
// deferred trigger holds the COMMIT for 3 s and ignores a cancel): for a
// new person, a new card of a holder and a change with new pictures, the
// register holds the save once and the editor closes without a word of
// failure. Before, the save connected again at once, did not find its log
// row (not yet committed) and saved again: a second person, a second card
// with a second permit number, and for the change the conflict message
// although the register held the change.
TEST_P(savefailure, PgAnswerLostWhileStillCommittingSavesOnce) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeCommitStall(*db_, 3);
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  struct Case {
    const char *what;
    Flow flow;
    int cards;  // in the register afterwards
  };
  const Case cases[] = {
      {"new person", Flow::NewPerson, 1},
      {"new card of the holder", Flow::NewCard, 2},
      {"change with new pictures", Flow::Change, 2},
  };
  int logRows = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ArmCommitStall(*db_);
    const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
    cards->Last();
    const int breaks = relay.breaks();
    UiRecorder ui;
    bool closedAtOnce = false;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      if (c.flow == Flow::NewPerson) Type(e);
      if (c.flow == Flow::Change) e.Ejskrivkunnig1Click();
      e.eUtadress->setText(QString::fromLatin1(c.what));
      relay.setMode(PgRelay::Mode::BreakWhileCommitting);
      e.btOKClick();
      closedAtOnce = e.result() == QDialog::Accepted;
      return e.result();
    });
    const bool saved = OpenEditorFor(c.flow, *cards);
    ++logRows;
    EXPECT_EQ(relay.breaks(), breaks + 1) << "the relay broke no connection";
    EXPECT_TRUE(saved);
    EXPECT_TRUE(closedAtOnce);
    QStringList boxes;
    for (const auto &box : ui.boxes()) boxes << box.text;
    EXPECT_EQ(boxes, QStringList());
    EXPECT_EQ(count(QStringLiteral("QzData")), c.cards) << "a card was stored twice";
    EXPECT_EQ(count(QStringLiteral("Log")), logRows) << "a save was stored twice";
    EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData where UTADRESS = ?"),
                               {QString::fromLatin1(c.what)})
                  .toInt(),
              1);
    EXPECT_EQ(db_->selectValue(QStringLiteral("select count(*) from QzData where PFILTER = 1")).toInt(), 1);
  }
}

namespace {

// Cancels the wait while it shows it, as "Avbryt" pressed at once, and
// notes what it showed.
class CancellingReporter : public ProgressReporter {
 public:
  void BeginCancellableSteps(const QString &caption, int, const QString &cancelText) override {
    shown << caption + QStringLiteral(" / ") + cancelText;
    open = true;
  }
  void EndSteps() override { open = false; }
  bool CancelRequested() override { return open; }
  QStringList shown;
  bool open = false;
};

}  // namespace

// The session that had the COMMIT does not end when it is asked to (its
// server process is stopped while committing, as a server whose disk
// stalls under the commit): the wait ends at its limit, or when the
// caseworker presses "Avbryt" in the window that shows it, and the message
// says why (the server answers but has not ended the session; the wait for
// it was cancelled) and that it is not known whether the card was saved;
// the editor keeps what was typed. Once the session has ended, OK looks
// first and saves the card once. Before, both were told as a server gone,
// although the server had answered every look.
TEST_P(savefailure, PgCommittingSessionThatDoesNotEndLeavesTheOutcomeUnknown) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeCommitStall(*db_, 60);
  struct Case {
    const char *what;
    bool cancel;  // else the limit ends the wait
    QString why;  // the message's first paragraph
  };
  const Case cases[] = {
      {"limit", false, QStringLiteral("Databasservern svarar, men den har inte avslutat sessionen som fick kortet.")},
      {"cancelled", true,
       QStringLiteral("Väntan på att databasservern ska avsluta sessionen som fick kortet avbröts.")}};
  struct Back {
    ~Back() {
      SetLostCommitWaitLimit(kLostCommitWaitMs);
      SetProgressReporter(nullptr);
    }
  } back;
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  int persons = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ArmCommitStall(*db_);
    CancellingReporter reporter;
    if (c.cancel)
      SetProgressReporter(&reporter);
    else
      SetLostCommitWaitLimit(1500);
    const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
    // Another workstation stops the committing server process and then
    // breaks the connection.
    std::atomic<qint64> stopped{0};
    struct Resume {
      std::atomic<qint64> &pid;
      ~Resume() {
        if (pid.load() > 0) ::kill(pid_t(pid.load()), SIGCONT);
      }
    } resume{stopped};
    const QString server = scratchConnectionString();
    std::thread stopper([&] {
      DbConnection watcher;  // a connection belongs to the thread that opened it
      try {
        watcher.open(server);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ScaledMs(20000)) {
          const qint64 pid = watcher
                                 .selectValue(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event = "
                                                             "'PgSleep' AND datname = current_database()"))
                                 .toLongLong();
          if (pid > 0) {
            ::kill(pid_t(pid), SIGSTOP);
            stopped.store(pid);
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      } catch (const AppError &) {
      }
      relay.breakAll();
    });
    UiRecorder ui;
    ui.answerBox(IDOK);
    bool openAfterFirst = false;
    bool closedAfterSecond = false;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      Type(e);
      e.eUtadress->setText(QString::fromLatin1(c.what));
      e.btOKClick();
      openAfterFirst = StillAsTyped(e);
      stopper.join();
      if (stopped.load() > 0) ::kill(pid_t(stopped.load()), SIGCONT);
      e.btOKClick();
      closedAfterSecond = e.result() == QDialog::Accepted;
      return e.result();
    });
    EXPECT_TRUE(NewPersonCardOn(*cards));
    if (stopper.joinable()) stopper.join();
    ++persons;
    EXPECT_GT(stopped.load(), 0) << "no server process was stopped while committing";
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(closedAfterSecond);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes().at(0).text.startsWith(
        c.why + QStringLiteral("\r\n\r\nDet går inte att veta om kortet sparades: förbindelsen bröts")))
        << ui.boxes().at(0).text.toStdString();
    const QStringList shown{QStringLiteral("Väntar på databasservern... / Avbryt")};
    EXPECT_EQ(reporter.shown, c.cancel ? shown : QStringList());
    EXPECT_EQ(count(QStringLiteral("QzData")), persons) << "a card was stored twice";
    EXPECT_EQ(count(QStringLiteral("Log")), persons) << "a save was stored twice";
    SetProgressReporter(nullptr);
  }
}

namespace {

const QString kWaitCancelled = QStringLiteral("Väntan på databasservern avbröts innan den hade utfört åtgärden.");
const QString kCancelledFoundSaved = QStringLiteral(
    "Väntan på databasservern avbröts, men servern hade redan fått kortet och det finns i registret: kortet "
    "sparades.");
const QString kCancelledUnknown = QStringLiteral(
    "Väntan på databasservern avbröts medan kortet sparades, och servern svarar inte.\r\n\r\nDet går inte att "
    "veta om kortet sparades: servern hade fått kortet men hade inte svarat när väntan avbröts.");

}  // namespace

// "Avbryt" during a save's COMMIT that the server does not give up within
// the cancel's grace: nothing is tried again. The COMMIT may have gone
// through, so the session that had it is ended as for a lost answer, and the
// message names the cancel and tells what the register holds:
// - the server is still committing (a deferred trigger that ignores the
//   cancel): ended, nothing stored; the cancel and "Inget sparades.", the
//   editor open with what was typed; OK once more saves the card once;
// - the server committed and its answer is held on the way: "kortet
//   sparades", and the editor closes;
// - nothing passes any more, the cancel request neither: told at once that
//   it is not known whether the card was saved; once the server answers
//   again (the connection that held the COMMIT broken meanwhile), OK looks
//   first, finds nothing and saves the card once.
// Before, the cancel was taken for a lost answer: the save connected again
// and saved the card once more on its own, the editor closing as saved; it
// told "Förbindelsen ... bröts" where the first COMMIT had got through; and
// on the silent server it answered only after the reconnects had timed out,
// as "Databasservern svarar inte" with no word of the cancel.
TEST_P(savefailure, PgAvbrytDuringTheCommitTriesNothingMore) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeCommitStall(*db_, 60);
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  enum class Hold { Committing, AnswerHeld, Silent };
  struct Case {
    const char *what;
    Hold hold;
    QStringList told;  // the boxes, each the start of its text
    bool closesAtFirst;
  };
  const Case cases[] = {
      {"committing", Hold::Committing, {kWaitCancelled + QStringLiteral("\r\n\r\nInget sparades.")}, false},
      {"answer held", Hold::AnswerHeld, {kCancelledFoundSaved}, true},
      {"silent", Hold::Silent, {kCancelledUnknown}, false},
  };
  int persons = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hold == Hold::Committing)
      ArmCommitStall(*db_);
    else
      db_->selectValue(QStringLiteral("SELECT setval('commit_stall', 100)"));
    const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
    const qint64 session = station.selectValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    UiRecorder ui;
    for (int i = 0; i < c.told.size(); ++i) ui.answerBox(IDOK);
    bool pressed = false;
    bool closedAtFirst = false;
    bool openAsTyped = false;
    size_t boxesAtFirst = 0;
    qint64 firstTook = -1;
    ui.answerDialog([&](QDialog *dialog) {
      auto &e = *static_cast<TdlgEditKort *>(dialog);
      Type(e);
      e.eUtadress->setText(QString::fromLatin1(c.what));
      relay.setMode(c.hold == Hold::Silent       ? PgRelay::Mode::StallAtCommit
                    : c.hold == Hold::AnswerHeld ? PgRelay::Mode::HoldCommitAnswer
                                                 : PgRelay::Mode::Pass);
      QElapsedTimer took;
      took.start();
      {
        const WaitWindowWatch watch(true);
        e.btOKClick();
        pressed = watch.pressed();
      }
      firstTook = took.elapsed();
      closedAtFirst = e.result() == QDialog::Accepted;
      openAsTyped = StillAsTyped(e) && e.eUtadress->text() == QString::fromLatin1(c.what);
      boxesAtFirst = ui.boxes().size();
      if (closedAtFirst) return e.result();
      if (c.hold == Hold::Silent)
        relay.breakAll();
      else
        relay.setMode(PgRelay::Mode::Pass);
      // The session that had the COMMIT is gone before OK is pressed again.
      QElapsedTimer gone;
      gone.start();
      while (db_->selectValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {session})
                     .toInt() > 0 &&
             gone.elapsed() < ScaledMs(20000))
        QThread::msleep(20);
      e.btOKClick();
      return e.result();
    });
    EXPECT_TRUE(NewPersonCardOn(*cards));
    ++persons;
    EXPECT_TRUE(pressed) << "no wait window to press Avbryt in";
    EXPECT_EQ(closedAtFirst, c.closesAtFirst);
    if (!c.closesAtFirst) EXPECT_TRUE(openAsTyped) << "the editor lost what was typed";
    EXPECT_EQ(boxesAtFirst, 1u);
    // A second to the window and the cancel's grace; a busy machine gets
    // ample room beyond them, but not the time of reconnects that time out.
    EXPECT_LT(firstTook, DbConnection::kCancelGraceMs + 8000);
    QStringList boxes;
    for (const auto &box : ui.boxes()) boxes << box.text;
    EXPECT_EQ(boxes.size(), c.told.size()) << boxes.join(QStringLiteral(" | ")).toStdString();
    for (int i = 0; i < std::min(boxes.size(), c.told.size()); ++i)
      EXPECT_TRUE(boxes.at(i).startsWith(c.told.at(i))) << boxes.at(i).toStdString();
    EXPECT_EQ(count(QStringLiteral("QzData")), persons) << "a card was stored twice, or not at all";
    EXPECT_EQ(count(QStringLiteral("Log")), persons) << "a save was stored twice, or not at all";
  }
}

// The server stops answering while the editor is open (the relay passes
// nothing, and keeps the connection: no reset, as a hung server or a
// network that drops packets). OK shows "Sparar..." with "Avbryt"; "Avbryt"
// ends the wait within the cancel's grace time, told as cancelled with
// "Inget sparades.", the editor open with the change; once the server
// answers, OK saves. Before, the program's own limit cut the save off by
// itself after 25 s and told a server gone.
TEST_P(savefailure, PgStalledServerEndsAtAvbryt) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeBerg();
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection station;
  station.open(relayConnectionString(relay.port()));
  const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
  // Should "Avbryt" not end the wait, the relay breaks the connection after
  // 40 s, so the test ends either way.
  std::atomic<bool> done{false};
  std::thread guard([&] {
    QElapsedTimer waited;
    waited.start();
    while (!done.load() && waited.elapsed() < ScaledMs(40000)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!done.load()) relay.breakAll();
  });
  UiRecorder ui;
  ui.answerBox(IDOK);
  qint64 okTook = -1;
  bool openWithChange = false;
  bool savedSecond = false;
  QString waitText;
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    e.eUtadress->setText(QStringLiteral("Lillgatan 2"));
    relay.setMode(PgRelay::Mode::Stall);
    QElapsedTimer took;
    took.start();
    {
      const WaitWindowWatch watch(true);
      e.btOKClick();
      waitText = watch.text();
    }
    okTook = took.elapsed();
    openWithChange = e.result() != QDialog::Accepted && e.eUtadress->text() == QStringLiteral("Lillgatan 2");
    relay.setMode(PgRelay::Mode::Pass);
    e.btOKClick();
    savedSecond = e.result() == QDialog::Accepted;
    return e.result();
  });
  EditCard(*cards);
  done.store(true);
  guard.join();
  EXPECT_EQ(waitText, QStringLiteral("Sparar..."));
  // A second to the window and the cancel's grace; a busy machine gets ample
  // room beyond them.
  EXPECT_LT(okTook, 30000) << "OK waited until the relay broke the connection";
  EXPECT_TRUE(openWithChange);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Väntan på databasservern avbröts innan den hade utfört åtgärden.\r\n\r\nInget sparades."));
  EXPECT_TRUE(savedSecond);
  EXPECT_EQ(db_->selectValue(QStringLiteral("select UTADRESS from QzData")).toString(), QStringLiteral("Lillgatan 2"));
}

// The server ended the session of the card set's connection (a restart):
// the save says the server is gone and nothing was saved; the same save
// once more connects again by itself and saves. Through the editor its
// number check also connects again, so this calls the save alone.
TEST_P(savefailure, PgSaveAfterTheServerDroppedTheConnectionConnectsAgain) {
  if (!ready() || GetParam() != DbBackend::PostgreSQL) return;
  MakeBerg();
  DbConnection station;
  station.open(scratchConnectionString());
  const auto cards = OpenCards(station, QStringLiteral("select * from QzData order by ID_KORT"));
  const CardOpening opening = ReadCardOpening(*cards, true);
  CardEntry entry;
  for (int i = 0; i < cards->FieldCount(); ++i)
    entry.set(cards->Field(i)->FieldName(), cards->Field(i)->AsString());
  entry.set(QStringLiteral("UTADRESS"), QStringLiteral("Lillgatan 2"));
  entry.personNote = opening.personNote;
  entry.cardNote = opening.cardNote;
  entry.blockReason = opening.blockReason;
  db_->selectValue(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                  "pg_backend_pid() AND datname = current_database()"));
  UiRecorder ui;
  ui.answerBox(IDOK);
  EXPECT_FALSE(SaveEditedCard(*cards, entry, opening, PermitCounterRule()));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, kServerGone + QStringLiteral("\r\n\r\nInget sparades."));
  EXPECT_TRUE(SaveEditedCard(*cards, entry, opening, PermitCounterRule()));
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(db_->selectValue(QStringLiteral("select UTADRESS from QzData")).toString(), QStringLiteral("Lillgatan 2"));
}

// OK pressed again (a double-click, Enter twice) while the first OK's save
// waits for the register, outside its transaction (SQLite: another program
// holds the write lock at BEGIN) or inside it (PostgreSQL: a slow COMMIT):
// the second is not taken, the first saves one card and closes the editor,
// no box. Before, the second checked the permit number, was refused, and
// said "Löpnumret kunde inte kontrolleras. Inget sparades." while the card
// was saved, or closed the connection under the first save's statement.
TEST_P(savefailure, OkAgainDuringTheSavesWaitIsNotTaken) {
  if (!ready()) return;
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  DbConnection holder;
  if (GetParam() == DbBackend::SQLite) {
    holder.open(BuildConnectionString(sqliteFile_, {}, {}, {}));
    holder.beginWrite();
  } else {
    db_->execute(QStringLiteral("CREATE FUNCTION slow_commit() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(2); "
                                "RETURN NULL; END $$ LANGUAGE plpgsql"));
    db_->execute(QStringLiteral("CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON QzData DEFERRABLE "
                                "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION slow_commit()"));
  }
  UiRecorder ui;
  bool during = false;
  bool saved = false;
  ui.answerDialog([&](QDialog *dialog) {
    auto &e = *static_cast<TdlgEditKort *>(dialog);
    Type(e);
    QTimer::singleShot(500, [&] {
      during = WindowWaitUnderWay();
      e.btOKClick();
      e.btOKClick();
      // The holder lets the first save go on.
      if (holder.inTransaction()) holder.commit();
    });
    e.btOKClick();
    saved = e.result() == QDialog::Accepted;
    return e.result();
  });
  EXPECT_TRUE(NewPersonCardOn(*cards_));
  EXPECT_TRUE(during) << "the second OK did not come during the first one's wait";
  EXPECT_TRUE(saved);
  EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text.toStdString();
  EXPECT_EQ(count(QStringLiteral("QzData")), 1);
  EXPECT_EQ(db_->selectValue(QStringLiteral("select ENAMN from QzData")).toString(), QStringLiteral("Fel"));
}

INSTANTIATE_TEST_SUITE_P(, savefailure, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);
