// The card editor's flows on both engines: what a new person, a new card and
// a change write, and that a failed save leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QToolButton>

#include "tests/records/card_set_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/card_data/card_numbers.h"
#include "database/current_login.h"
#include "database/record_set.h"
#include "database/register/register_schema.h"
#include "records/editor/card_flows.h"
#include "records/editor/card_saving.h"
#include "tests/records/editor_answers.h"
#include "records/settings/new_card_settings.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Fills just enough for the OK checks to pass. The sex is not set here: it follows from the
// personal number, where the digit before the last is 7 in 8112189876, and an odd digit means a
// man. The passage has no such source, so the driver button is pressed.
void Person(TdlgEditKort &e, const QString &last) {
  e.eEnamn->setText(last);
  e.eFnamn->setText(QStringLiteral("Anna"));
  e.ePersonnr->setText(QStringLiteral("8112189876"));
  e.btDriver->click();
}

// Makes the database itself refuse a new card, but just for the last name "Fel". Inserts with
// other names still pass, so a test can go on saving cards with the trigger in place. Call it once
// per register, since creating the same trigger twice fails.
void InjectInsertFailure(DbConnection &db) {
  if (db.backend() == DbBackend::PostgreSQL) {
    // PostgreSQL keeps the trigger's body in a function of its own. RETURN NEW lets the row
    // through; a BEFORE trigger that returned NULL would drop the insert without an error.
    db.execute(QStringLiteral(
        "CREATE FUNCTION fail_ins() RETURNS trigger AS $$ BEGIN IF NEW.enamn = 'Fel' THEN "
        "RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
    db.execute(QStringLiteral(
        "CREATE TRIGGER fail_ins BEFORE INSERT ON QzData FOR EACH ROW EXECUTE FUNCTION fail_ins()"));
  } else {
    // ABORT undoes the failing INSERT but leaves an open transaction open, so what a save wrote
    // before the insert goes away only if that transaction is rolled back.
    db.execute(QStringLiteral("CREATE TRIGGER fail_ins BEFORE INSERT ON QzData WHEN NEW.ENAMN = 'Fel' "
                              "BEGIN SELECT RAISE(ABORT, 'injected'); END"));
  }
}

// Runs each test once per engine. A test queues its answers in a UiRecorder, calls a flow and then
// reads the tables with SQL, so it checks what was written and not what the record set holds.
class flows : public CardSetTest {
 protected:
  QVariant value(const QString &sql, const QVariantList &values = {}) { return db_->selectValue(sql, values); }
  // Used after a direct UPDATE, so that the next flow starts from the rows as they now are in the
  // table.
  void reopen() {
    cards_->Close();
    cards_->Open();
  }

  // Holds the time at 2018-06-12 10:00 from the construction of the fixture on, so that the stored
  // dates can be compared as plain text.
  ScopedClock clock_{[] {
    double v = 0;
    TryEncodeDateTimeParts(2018, 6, 12, 10, 0, 0, 0, v);
    return v;
  }()};
};

}  // namespace

TEST_P(flows, NewPersonWritesRowAndLog) {
  if (!ready()) return;
  UiRecorder ui;
  // The flow shows the editor and waits for its result, so the answer has to be queued before the
  // flow is called.
  ui.answerDialog(Confirm([](TdlgEditKort &e) {
    Person(e, QStringLiteral("Berg"));
    SaveTestShot(&e);
  }));
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  EXPECT_EQ(value("select count(*) from QzData").toInt(), 1);
  EXPECT_EQ(value("select PFILTER from QzData").toInt(), 1);
  EXPECT_EQ(value("select LAYOUT from QzData").toInt(), -1);
  EXPECT_EQ(value("select SIGNATUR from QzData").toString(), QStringLiteral("lisa"));
  EXPECT_EQ(value("select SKAPAT from QzData").toString(), QStringLiteral("2018-06-12"));
  EXPECT_EQ(value("select SENAST from QzData").toString(), QStringLiteral("2018-06-12"));
  EXPECT_EQ(value("select PERSONNR from QzData").toString(), QStringLiteral("811218-9876"));
  EXPECT_EQ(value("select KON from QzData").toInt(), 1);
  EXPECT_EQ(value("select count(*) from Log where LogType = 1").toInt(), 1);
  // Without notes, block reason, pictures or attachments nothing else is written.
  EXPECT_EQ(value("select count(*) from Log").toInt(), 1);
  for (const char *table : {"Notes", "Images", "Attachments"})
    EXPECT_EQ(value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0) << table;
  // Counter on, "Klart för tillverkning": the number is drawn and stored.
  EXPECT_EQ(value("select TILLSTNR from QzData").toString(), QStringLiteral("00001"));
  // Looking at the next number draws nothing: 00001 went to the card, so the counter now offers
  // 00002.
  EXPECT_EQ(PeekNextPermitNumber(*db_), QStringLiteral("00002"));
}

TEST_P(flows, ApplicationWithoutNumberDrawsNone) {
  if (!ready()) return;
  // Position 1 in the status list is the application, stored as code 5. It is set before the flow
  // starts, because the editor takes a new card's status from the settings.
  NewCardSettingsState().newCardStatus = 1;
  UiRecorder ui;
  ui.answerDialog(Confirm([](TdlgEditKort &e) { Person(e, QStringLiteral("Berg")); }));
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  EXPECT_EQ(value("select STATUS from QzData").toInt(), 5);
  EXPECT_EQ(value("select TILLSTNR from QzData").toString(), QString());
  // Still the first number: a card saved without a number must not use one up.
  EXPECT_EQ(PeekNextPermitNumber(*db_), QStringLiteral("00001"));
}

TEST_P(flows, NewCardMovesLatestMarkAndFailureRollsBack) {
  if (!ready()) return;
  UiRecorder ui;
  ui.answerDialog(Confirm([](TdlgEditKort &e) {
    Person(e, QStringLiteral("Berg"));
    e.btDriver->click();  // released again: passage 0 is allowed to be stored for the holder
    e.btDriver->click();
  }));
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  // Empties the passage of the card that the next one is made from. The new card is still saved
  // with passage 2, though its answer changes nothing in the editor.
  db_->execute(QStringLiteral("UPDATE QzData SET PASSAGE = 0"));
  reopen();
  cards_->First();
  ui.answerDialog(Confirm([](TdlgEditKort &) {}));
  ASSERT_TRUE(NewCardOn(*cards_));
  EXPECT_EQ(value("select count(*) from QzData").toInt(), 2);
  // A holder has one latest card, so saving card 2 has to take the mark from card 1 as well as set
  // its own.
  EXPECT_EQ(value("select PFILTER from QzData where ID_KORT = 1").toInt(), 0);
  EXPECT_EQ(value("select PFILTER from QzData where ID_KORT = 2").toInt(), 1);
  EXPECT_EQ(value("select PASSAGE from QzData where ID_KORT = 2").toInt(), 2);
  EXPECT_EQ(value("select count(distinct ID_PERSON) from QzData").toInt(), 1);

  InjectInsertFailure(*db_);
  reopen();
  // Card 2 carries the latest mark, so a save that failed halfway would show as a lost mark on it.
  cards_->Last();
  ui.answerDialog(Confirm([](TdlgEditKort &e) { e.eEnamn->setText(QStringLiteral("Fel")); }));
  ui.answerBox(IDOK);  // the failure, and that nothing was saved
  EXPECT_FALSE(NewCardOn(*cards_));
  EXPECT_EQ(value("select count(*) from QzData").toInt(), 2);
  EXPECT_EQ(value("select PFILTER from QzData where ID_KORT = 2").toInt(), 1);
  // The record set must not be left in an insert or edit after the failure, or the next flow would
  // begin in the middle of it.
  EXPECT_EQ(cards_->State(), DataSetState::Browse);
  ASSERT_FALSE(ui.boxes().empty());
  // Just the end of the text is compared, so what comes before it may differ between the engines.
  EXPECT_TRUE(ui.boxes().back().text.endsWith(QStringLiteral("\r\n\r\nInget sparades.")))
      << ui.boxes().back().text.toStdString();
}

TEST_P(flows, EditCardMarksBlockServiceOnlyForValidityOrStatus) {
  if (!ready()) return;
  UiRecorder ui;
  ui.answerDialog(Confirm([](TdlgEditKort &e) { Person(e, QStringLiteral("Berg")); }));
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  struct Case {
    // A QVariant, because an empty one is bound as SQL NULL, which an int could not express.
    QVariant before;
    bool changeValidity;
    int after;
  };
  // Mark before, date typed or not, mark after. From 1, a changed name alone keeps 1, while a
  // typed valid-until date gives 10; a 10 stays 10. The 0 expected for NULL is also what toInt
  // gives for a NULL.
  const Case cases[] = {{1, false, 1}, {1, true, 10}, {10, true, 10}, {QVariant(), true, 0}};
  for (const Case &c : cases) {
    db_->execute(QStringLiteral("UPDATE QzData SET DizozOvorEzuz = ?"), {c.before});
    reopen();
    ui.answerDialog(Confirm([&c](TdlgEditKort &e) {
      // One more x each round, so the name differs from the stored one and each edit has something
      // to save.
      e.eFnamn->setText(e.eFnamn->text() + QStringLiteral("x"));
      if (c.changeValidity) e.eGiltigttom->setText(QStringLiteral("19-06-05"));
    }));
    ASSERT_TRUE(EditCard(*cards_));
    const QVariant mark = value("select DizozOvorEzuz from QzData");
    if (c.before.isNull() && !c.changeValidity) EXPECT_TRUE(mark.isNull());
    else EXPECT_EQ(mark.toInt(), c.after) << c.before.toString().toStdString() << c.changeValidity;
    EXPECT_EQ(value("select SIGNATUR from QzData").toString(), QStringLiteral("lisa"));
  }
  // A two-digit year is saved in the stored form.
  EXPECT_EQ(value("select GILTIGTTOM from QzData").toString(), QStringLiteral("2019-06-05"));
  // One entry for each of the four cases, the change of the name alone included.
  EXPECT_EQ(value("select count(*) from Log where LogType = 3").toInt(), 4);

  // Cancel writes nothing.
  reopen();
  // The name is changed before the cancel, so a write in spite of it would show in ENAMN.
  ui.answerDialog([](QDialog *dialog) {
    static_cast<TdlgEditKort *>(dialog)->eEnamn->setText(QStringLiteral("Annat"));
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(EditCard(*cards_));
  EXPECT_EQ(value("select ENAMN from QzData").toString(), QStringLiteral("Berg"));
}


// One-line fields keep no control character (a NUL pasted into a name was
// stored, showed as "Nol" and went raw into the text export) and are cut at
// whole characters (the 30-character limit split an emoji's surrogate pair
// and stored invalid UTF-8). DEL (U+007F) and the C1 characters up to U+009F
// are control characters too; "~" before them and the no-break space after
// them are text.
TEST_P(flows, OneLineFieldsKeepWholeCharactersOnly) {
  if (!ready()) return;
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // Cutting at 30 units would keep the first half of the emoji's surrogate pair. The whole emoji
  // has to go instead, which leaves the 29 letters.
  const QString thirty = QString(29, QLatin1Char('a')) + emoji;  // 31 UTF-16 units
  UiRecorder ui;
  ui.answerDialog(Confirm([&](TdlgEditKort &e) {
    Person(e, QString());
    e.eEnamn->setText(QStringLiteral("Nol") + QChar(0) + QStringLiteral("lsson"));
    e.eFnamn->setText(thirty);
    // Tab, CR, LF and U+0085 go with nothing put in their place, which joins the words to
    // "c/oBergLund".
    e.eCoadress->setText(QStringLiteral("c/o\tBerg\r\nLund") + QChar(0x85));
    e.eUtadress->setText(QStringLiteral("Ek") + QChar(0x7F) + QStringLiteral("gatan~") + QChar(0x9F) +
                         QChar(0xA0) + QStringLiteral("1"));
    EXPECT_EQ(e.eEnamn->text(), QStringLiteral("Nollsson"));  // at input already
    EXPECT_EQ(e.eFnamn->text(), QString(29, QLatin1Char('a')));
  }));
  ASSERT_TRUE(NewPersonCardOn(*cards_));
  EXPECT_EQ(value("select ENAMN from QzData").toString(), QStringLiteral("Nollsson"));
  EXPECT_EQ(value("select FNAMN from QzData").toString(), QString(29, QLatin1Char('a')));
  EXPECT_EQ(value("select COADRESS from QzData").toString(), QStringLiteral("c/oBergLund"));
  const QString street = value("select UTADRESS from QzData").toString();
  // A failure prints the bytes as hex, because the characters in question cannot be seen in plain
  // text.
  EXPECT_EQ(street, QStringLiteral("Ekgatan~") + QChar(0xA0) + u'1') << street.toUtf8().toHex(' ').toStdString();

  // A text cut by its column's size from outside the editor.
  CardEntry entry;
  // No editor takes part here, so its input fields cannot have shortened the text: the save has to
  // do the cutting.
  entry.set(QStringLiteral("ENAMN"), thirty);
  entry.set(QStringLiteral("FNAMN"), QStringLiteral("a") + emoji + QString(27, QLatin1Char('b')));  // 30 units: it fits
  entry.set(QStringLiteral("STATUS"), QStringLiteral("5"));
  ASSERT_TRUE(SaveNewPersonCard(*cards_, entry, PermitCounterRule()));
  EXPECT_EQ(value("select ENAMN from QzData where ID_KORT = 2").toString(), QString(29, QLatin1Char('a')));
  EXPECT_EQ(value("select FNAMN from QzData where ID_KORT = 2").toString(), entry.value(QStringLiteral("FNAMN")));
}

// The flows one after another on a register file kept for inspection.
TEST_P(flows, sequence) {
  if (!ready()) return;
  const QString folder = QDir(QStringLiteral(MORVIK_BUILD_DIR "/test-output/records.flows.sequence/Db")).absolutePath();
  // On SQLite the register is kept below the build folder.
  DbConnection kept;
  if (GetParam() == DbBackend::SQLite) {
    // A register left by an earlier run would bring its cards and its trigger along, so the folder
    // is emptied before the new file is made.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    kept.open(BuildConnectionString(folder + QStringLiteral("/Morvik.sqlite"), {}, {}, {}),
              DbConnection::OpenMode::Create);
    ASSERT_TRUE(CreateRegister(kept));
  }
  // PostgreSQL works on the fixture's database. The connection for SQLite is declared before the
  // record set that uses it and so outlives it.
  DbConnection &db = GetParam() == DbBackend::SQLite ? kept : *db_;
  RecordSet cards(&db);
  cards.SetSql(QStringLiteral("select * from QzData order by ID_KORT"));
  cards.Open();
  UiRecorder ui;
  for (const char *name : {"Berg", "Ek"}) {
    ui.answerDialog(Confirm([name](TdlgEditKort &e) { Person(e, QString::fromLatin1(name)); }));
    ASSERT_TRUE(NewPersonCardOn(cards));
  }
  InjectInsertFailure(db);
  for (int id : {1, 2}) {
    cards.Close();
    cards.Open();
    // Open starts at the first row and the rows are ordered by ID_KORT, so card 1 needs no step
    // and card 2 one. The card added in the first round sorts last and does not shift them.
    cards.MoveBy(id - 1);
    ui.answerDialog(Confirm([](TdlgEditKort &) {}));
    ASSERT_TRUE(NewCardOn(cards));
  }
  cards.Close();
  cards.Open();
  cards.Last();
  ui.answerDialog(Confirm([](TdlgEditKort &e) { e.eEnamn->setText(QStringLiteral("Fel")); }));
  ui.answerBox(IDOK);
  EXPECT_FALSE(NewCardOn(cards));
  // Lists the persons without exactly one latest card, so an empty result rules out both a lost
  // mark and a doubled one.
  EXPECT_TRUE(db.select(QStringLiteral("select ID_PERSON from QzData group by ID_PERSON having sum(case when PFILTER = 1 then 1 else 0 end) <> 1")).rows.isEmpty());
  // New cards stay with their holder, so four cards still make two persons. The count also keeps
  // the query above from passing on an empty table.
  EXPECT_EQ(db.selectValue(QStringLiteral("select count(distinct ID_PERSON) from QzData")).toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(, flows, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);
