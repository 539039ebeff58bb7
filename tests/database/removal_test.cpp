// Removing cards: the row stays with its number and dates, the status is
// negated, the personal data goes, the log records it, and the holder's
// pictures and note go with his last live card.
#include <gtest/gtest.h>

#include "card_data_fixture.h"
#include "database/card_data/card_removal.h"
#include "database/card_data/notes.h"
#include "database/card_data/person_images.h"
#include "database/sql_helpers.h"
#include "tests/support/ui_recorder.h"

namespace {

const QString kCancelledOnly = QStringLiteral("(Status = 4)");

// A card of holder PersonId with the fixture's columns that matter here.
void AddCard(DbConnection &db, int cardId, int personId, int status, int pfilter) {
  db.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, TILLSTNR, ENAMN, FNAMN, "
                            "PERSONNR, GILTIGTTOM) values (?, ?, ?, ?, ?, 'Holm', 'Per', '19561224-1111', "
                            "'2022-01-01')"),
             {cardId, personId, pfilter, status, QStringLiteral("%1").arg(cardId, 5, 10, QLatin1Char('0'))});
}

// Refuses every update of the card, as another workstation's lock or a
// failing disk would.
void RefuseUpdatesOf(DbConnection &db, int cardId) {
  if (db.backend() == DbBackend::PostgreSQL) {
    db.execute(QStringLiteral("CREATE FUNCTION refuse_upd() RETURNS trigger AS $$ BEGIN "
                              "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    db.execute(QStringLiteral("CREATE TRIGGER refuse_upd BEFORE UPDATE ON QzData FOR EACH ROW WHEN "
                              "(OLD.id_kort = %1) EXECUTE FUNCTION refuse_upd()")
                   .arg(cardId));
  } else {
    db.execute(QStringLiteral("CREATE TRIGGER refuse_upd BEFORE UPDATE ON QzData WHEN OLD.ID_KORT = %1 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(cardId));
  }
}

}  // namespace

MORVIK_CARD_DATA_SUITE(removal);

TEST_P(removal, RemovesOneCard) {
  cardRegister();
  const ScopedClock clock(FixedMoment());
  ASSERT_TRUE(WritePersonImageStreams(*db_, 1, QByteArray("photo"), QByteArray("sign")));
  ASSERT_TRUE(WriteCardNote(*db_, 1, QStringLiteral("kortets anteckning")));

  ASSERT_TRUE(DeleteCard(*db_, 1, QString()));
  const DbRows row = db_->select(QStringLiteral(
      "select STATUS, TILLSTNR, GILTIGTFRM, GILTIGTTOM, UTFARDAT, ID_PERSON, ENAMN, FNAMN, UTADRESS, "
      "POSTNRORT, TELEFON, Epost, PERSONNR, DIARIENR from QzData where ID_KORT = 1"));
  ASSERT_EQ(row.rows.size(), 1);
  QStringList values;
  for (const QVariant &v : row.rows.first()) values.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
  EXPECT_EQ(values, (QStringList{"-4", "00001", "2015-05-20", "2018-05-20", "2015-05-02", "1", "", "", "", "",
                                 "", "", "45", "D2015-01"}));
  EXPECT_EQ(value(QStringLiteral("select count(*) from Log where LogType = 9 and id = 1")).toInt(), 1);
  EXPECT_EQ(value(QStringLiteral("select data from Log where LogType = 9")).toString().isEmpty(), false);
  EXPECT_TRUE(ReadCardNote(*db_, 1).isEmpty());
  // Holder 1 keeps his live card 2 and his pictures.
  EXPECT_EQ(value(QStringLiteral("select STATUS from QzData where ID_KORT = 2")).toInt(), 1);
  EXPECT_EQ(count(QStringLiteral("Images")), 1);

  // A card of status 0 becomes -10.
  ASSERT_TRUE(DeleteCard(*db_, 7, QString()));
  EXPECT_EQ(value(QStringLiteral("select STATUS from QzData where ID_KORT = 7")).toInt(), -10);
}

TEST_P(removal, FindsNothingToRemove) {
  cardRegister();
  const qint64 logRows = count(QStringLiteral("Log"));
  const struct {
    int card;
    QString condition;
  } cases[] = {
      {11, QString()},        // removed already
      {99, QString()},        // no such card
      {2, kCancelledOnly},    // valid, outside the condition
      {1, QStringLiteral("(Status = 4) and (GiltigtTom < '2000-01-01')")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_FALSE(DeleteCard(*db_, c.card, c.condition));
  }
  EXPECT_EQ(count(QStringLiteral("Log")), logRows);
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where STATUS < 0")).toInt(), 3);
}

TEST_P(removal, MovesLatestMarkAndClearsLastHolder) {
  cardRegister();
  AddCard(*db_, 17, 8, 1, 0);
  AddCard(*db_, 16, 8, 1, 0);
  ASSERT_TRUE(DeleteCard(*db_, 15, QString()));
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT from QzData where ID_PERSON = 8 and PFILTER = 1 "
                                       "and STATUS > -1"))
                .rows,
            (QList<QVariantList>{{17}}));
  EXPECT_EQ(value(QStringLiteral("select PFILTER from QzData where ID_KORT = 15")).toInt(), 1);

  ASSERT_TRUE(WritePersonImageStreams(*db_, 3, QByteArray("photo"), QByteArray()));
  ASSERT_TRUE(WritePersonNote(*db_, 3, QStringLiteral("personens anteckning")));
  ASSERT_TRUE(DeleteCard(*db_, 5, QString()));
  EXPECT_EQ(value(QStringLiteral("select count(*) from Images where im_ID_Person = 3")).toInt(), 0);
  EXPECT_TRUE(ReadPersonNote(*db_, 3).isEmpty());
}

TEST_P(removal, DeletesPersonCards) {
  cardRegister();
  UiRecorder ui;
  AddCard(*db_, 30, 20, 1, 0);
  AddCard(*db_, 31, 20, 4, 0);
  AddCard(*db_, 32, 20, 4, 1);
  ui.answerBox(1);
  DeletePersonCards(*db_, 20, kCancelledOnly);
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT, STATUS, PFILTER from QzData where ID_PERSON = 20 "
                                       "order by ID_KORT"))
                .rows,
            (QList<QVariantList>{{30, 1, 1}, {31, -4, 0}, {32, -4, 1}}));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Det finns fortfarande 1 kort som inte kunde tas bort på denna person."));
}

TEST_P(removal, RollsBackACardThatCannotBeWritten) {
  cardRegister();
  UiRecorder ui;
  AddCard(*db_, 30, 20, 1, 0);
  AddCard(*db_, 31, 20, 4, 0);
  AddCard(*db_, 32, 20, 4, 1);
  WriteCardNote(*db_, 32, QStringLiteral("stannar"));
  RefuseUpdatesOf(*db_, 32);
  ui.answerBox(1);
  DeletePersonCards(*db_, 20, kCancelledOnly);
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT, STATUS, ENAMN from QzData where ID_PERSON = 20 "
                                       "order by ID_KORT"))
                .rows,
            (QList<QVariantList>{{30, 1, "Holm"}, {31, -4, ""}, {32, 4, "Holm"}}));
  EXPECT_EQ(db_->select(QStringLiteral("select id from Log where LogType = 9")).rows,
            (QList<QVariantList>{{31}}));
  EXPECT_EQ(ReadCardNote(*db_, 32), QStringLiteral("stannar"));
  // The refusal is told, and what is left after the card that was removed.
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes().front().text.endsWith(
      QStringLiteral("\r\n\r\nDet finns fortfarande 2 kort som inte kunde tas bort på denna person.")))
      << ui.boxes().front().text.toStdString();
  // DeleteCard of the refused card: false, nothing written, and told.
  ui.answerBox(1);
  EXPECT_FALSE(DeleteCard(*db_, 32, QString()));
  EXPECT_EQ(count(QStringLiteral("Log")), 1);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_TRUE(ui.boxes().back().text.endsWith(QStringLiteral("\r\n\r\nInget togs bort.")))
      << ui.boxes().back().text.toStdString();
}

// A removal the register does not take is told by the failure's kind with
// "Inget togs bort.", and nothing is removed: another workstation holds the
// card table (both engines), or the server ended the session (PostgreSQL);
// once the server answers again a removal connects again and gets through.
// Before, nothing was said and the card simply stayed.
TEST_P(removal, FailureIsToldByItsKind) {
  cardRegister();
  AddCard(*db_, 30, 20, 4, 1);
  AddCard(*db_, 31, 20, 4, 0);
  const QString locked = QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en stund.");
  const QString gone = QStringLiteral("Databasservern svarar inte, eller förbindelsen med den bröts.");
  struct Case {
    const char *what;
    bool holder;      // DeletePersonCards, else DeleteCard
    bool serverGone;  // else locked
  };
  const Case cases[] = {
      {"one card, locked", false, false},
      {"the holder's cards, locked", true, false},
      {"one card, server gone", false, true},
      {"the holder's cards, server gone", true, true},
  };
  const bool pg = GetParam() == DbBackend::PostgreSQL;
  for (const Case &c : cases) {
    if (c.serverGone && !pg) continue;
    SCOPED_TRACE(c.what);
    Reconnect(*db_);
    if (c.serverGone) {
      other().selectValue(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                         "pg_backend_pid() AND datname = current_database()"));
    } else {
      db_->setBusyWait(false);
      other().beginWrite();
      if (pg) other().execute(QStringLiteral("LOCK TABLE QzData IN EXCLUSIVE MODE"));
    }
    UiRecorder ui;
    ui.answerBox(1);
    if (c.holder)
      DeletePersonCards(*db_, 20, QString());
    else
      EXPECT_FALSE(DeleteCard(*db_, 30, QString()));
    if (!c.serverGone) other().rollback();
    QStringList boxes;
    for (const auto &box : ui.boxes()) boxes << box.text;
    EXPECT_EQ(boxes, QStringList{(c.serverGone ? gone : locked) + QStringLiteral("\r\n\r\nInget togs bort.")});
    EXPECT_EQ(other().select(QStringLiteral("select ID_KORT, STATUS from QzData where ID_PERSON = 20 order by ID_KORT")).rows,
              (QList<QVariantList>{{30, 4}, {31, 4}}));
    EXPECT_EQ(other().selectValue(QStringLiteral("select count(*) from Log")).toInt(), 0);
  }
  db_->setBusyWait(true);
  UiRecorder ui;
  EXPECT_TRUE(DeleteCard(*db_, 30, QString()));
  EXPECT_TRUE(ui.boxes().empty());
}
