// Holder synchronisation: holders whose cards agree in the key columns get
// one holder id, with their attachments, log, note and pictures.
#include <gtest/gtest.h>

#include "card_data_fixture.h"
#include "database/card_data/notes.h"
#include "database/card_data/person_images.h"
#include "database/card_data/person_sync.h"
#include "tests/support/ui_recorder.h"

namespace {

// The key columns are passed as one string, separated by tabs.
const QString kNamesAndNumber = QStringLiteral("Enamn\tFnamn\tPersonnr");

// Each card starts with PFILTER 1, as if it were its holder's latest, so a merge has flags to
// clear and the tests can see which one is left.
void AddCard(DbConnection &db, int cardId, int personId, const QString &last, const QString &first,
             const QString &personnr) {
  db.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN, FNAMN, PERSONNR) "
                            "values (?, ?, 1, 1, ?, ?, ?)"),
             {cardId, personId, last, first, personnr});
}

// Holm/Per: holders 30 (cards 50, 53) and 31 (51, 52); holder 36 without a
// number stays out.
void AddHolm(DbConnection &db) {
  // The names of these cards differ only in letter case, so they form one group only if the key is
  // compared without regard to case. The two holders' card numbers interleave, with 30 owning both
  // the lowest and the highest.
  const QString number = QStringLiteral("19561224-1111");
  AddCard(db, 50, 30, QStringLiteral("Holm"), QStringLiteral("Per"), number);
  AddCard(db, 51, 31, QStringLiteral("HOLM"), QStringLiteral("Per"), number);
  AddCard(db, 52, 31, QStringLiteral("Holm"), QStringLiteral("per"), number);
  AddCard(db, 53, 30, QStringLiteral("Holm"), QStringLiteral("Per"), number);
  AddCard(db, 54, 36, QStringLiteral("Holm"), QStringLiteral("Per"), QStringLiteral(""));
}

}  // namespace

MORVIK_CARD_DATA_SUITE(personsync);

TEST_P(personsync, MergesEveryGroup) {
  cardRegister();
  UiRecorder ui;
  AddHolm(*db_);
  // BERG and Berg merge although BERGMAN lies between them in binary order.
  const QString number = QStringLiteral("19500101-0000");
  AddCard(*db_, 57, 32, QStringLiteral("BERG"), QStringLiteral("Ola"), number);
  AddCard(*db_, 58, 33, QStringLiteral("Berg"), QStringLiteral("Ola"), number);
  AddCard(*db_, 59, 34, QStringLiteral("BERGMAN"), QStringLiteral("Ola"), number);
  // The last group of the run.
  AddCard(*db_, 55, 37, QStringLiteral("Östlund"), QStringLiteral("Eva"), QStringLiteral("19700101-1234"));
  AddCard(*db_, 56, 38, QStringLiteral("ÖSTLUND"), QStringLiteral("eva"), QStringLiteral("19700101-1234"));
  // What the merged holder 31 owns follows him; holder 37's note stays, as
  // the kept holder 38 has one.
  db_->execute(QStringLiteral("insert into Attachments (PersonID, FileName) values (31, 'intyg.pdf')"));
  db_->execute(QStringLiteral("insert into Log (LogType, id, pid, LogUser, LogDate) values (3, 51, 31, 'x', 'y')"));
  // These bytes are no picture; the test only follows which holder the row belongs to.
  ASSERT_TRUE(WritePersonImageStreams(*db_, 31, QByteArray("photo31"), QByteArray()));
  ASSERT_TRUE(WritePersonNote(*db_, 31, QStringLiteral("not 31")));
  ASSERT_TRUE(WritePersonNote(*db_, 37, QStringLiteral("not 37")));
  ASSERT_TRUE(WritePersonNote(*db_, 38, QStringLiteral("not 38")));

  // The answer is queued before the call because the run shows its message box before it returns.
  ui.answerBox(1);
  // With mode 1 and no question function, the groups are merged without asking. The column name
  // that does not exist is added to show that it neither stops the run nor changes the groups. The
  // three merges are 30 with 31, 32 with 33, and 37 with 38.
  const PersonSyncResult result =
      SyncUniquePersons(*db_, kNamesAndNumber + QStringLiteral("\tNoSuchColumn"), 1, nullptr);
  EXPECT_EQ(result.synchronised, 3);
  EXPECT_TRUE(result.failed.isEmpty());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, QStringLiteral("3 personer har synkroniserats."));

  // The holder of the group's highest card number is kept, and only that card keeps PFILTER 1. In
  // cards 50 to 53 the highest is 53, so its holder 30 takes over 51 and 52, and 50, 51 and 52
  // lose their flags. Cards 54 and 59 belong to no group and stay as inserted.
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT, ID_PERSON, PFILTER from QzData where ID_KORT >= 50 "
                                       "order by ID_KORT"))
                .rows,
            (QList<QVariantList>{{50, 30, 0},
                                 {51, 30, 0},
                                 {52, 30, 0},
                                 {53, 30, 1},
                                 {54, 36, 1},
                                 {55, 38, 0},
                                 {56, 38, 1},
                                 {57, 33, 0},
                                 {58, 33, 1},
                                 {59, 34, 1}}));
  EXPECT_EQ(value(QStringLiteral("select PersonID from Attachments")).toInt(), 30);
  EXPECT_EQ(value(QStringLiteral("select pid from Log")).toInt(), 30);
  EXPECT_EQ(value(QStringLiteral("select im_ID_Person from Images")).toInt(), 30);
  // Holder 30 had no note of his own, so the note of 31 could move to him. Holder 38 had one, so
  // it is not overwritten and the other remains under 37.
  EXPECT_EQ(ReadPersonNote(*db_, 30), QStringLiteral("not 31"));
  EXPECT_EQ(ReadPersonNote(*db_, 38), QStringLiteral("not 38"));
  EXPECT_EQ(ReadPersonNote(*db_, 37), QStringLiteral("not 37"));
  // The fixture's holders (Andersson's two cards are one holder) are left.
  EXPECT_EQ(value(QStringLiteral("select count(distinct ID_PERSON) from QzData where ID_KORT < 50")).toInt(), 8);
}

TEST_P(personsync, AsksAboutEachGroup) {
  cardRegister();
  UiRecorder ui;
  AddHolm(*db_);
  QStringList asked;
  // The question function reads this by reference, so each run below is steered by setting it
  // first: -1 passes the group over, -2 cancels the run, and a holder id names the one to keep.
  qint64 answer = -1;
  const PersonMatchQuestion ask = [&](const QString &list, qint64 &kept) {
    asked.append(list);
    kept = answer;
    return answer != -2;
  };
  ui.answerBox(1);
  SyncUniquePersons(*db_, kNamesAndNumber, 0, ask);
  // One question for the one group, with each holder named once although both have two cards.
  EXPECT_EQ(asked, QStringList{QStringLiteral("30\t31")});
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("0 personer har synkroniserats."));
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where ID_PERSON = 31")).toInt(), 2);

  // Cancel ends the run: nothing merged.
  answer = -2;
  ui.answerBox(1);
  // Only a false return from the question function cancels; the -1 above returned true and let the
  // run finish.
  EXPECT_TRUE(SyncUniquePersons(*db_, kNamesAndNumber, 0, ask).cancelled);
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where ID_PERSON = 31")).toInt(), 2);

  // The holder the person chose is kept.
  answer = 31;
  ui.answerBox(1);
  SyncUniquePersons(*db_, kNamesAndNumber, 0, ask);
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("1 personer har synkroniserats."));
  // Card 53 came from holder 30, yet it carries the flag: the flag goes to the group's highest
  // card number, whichever holder is kept.
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT from QzData where ID_PERSON = 31 and PFILTER = 1")).rows,
            (QList<QVariantList>{{53}}));
  // His own two cards and the two taken over from holder 30.
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where ID_PERSON = 31")).toInt(), 4);
}

TEST_P(personsync, GroupAcrossReadBatches) {
  emptyRegister();
  UiRecorder ui;
  // Z0000..Z0599, one holder each; Z0499 and Z0500 in read order are the
  // two holders of "Z0499", on either side of the first batch's end.
  {
    // One transaction spans the 600 inserts, and the block closes it before the run starts.
    WriteTransaction transaction(*db_);
    for (int i = 0; i < 600; ++i) {
      // Padding to four digits makes the text order follow the numbers. Card 1500 is also named
      // Z0499, like card 1499. With the higher card first within a key, 499 rows precede them, so
      // card 1500 is row 500, the last of the first batch, and card 1499 opens the second. The
      // group must therefore survive the change of batch.
      const QString name = QStringLiteral("Z%1").arg(i == 500 ? 499 : i, 4, 10, QLatin1Char('0'));
      AddCard(*db_, 1000 + i, 100 + i, name, QStringLiteral("A"), QStringLiteral("1"));
    }
    transaction.commit();
  }
  ui.answerBox(1);
  const PersonSyncResult result = SyncUniquePersons(*db_, kNamesAndNumber, 1, nullptr);
  EXPECT_EQ(result.synchronised, 1);
  // Holder 600 is kept because his card 1500 is higher than card 1499 of holder 599.
  EXPECT_EQ(db_->select(QStringLiteral("select ID_PERSON from QzData where ENAMN = 'Z0499'")).rows,
            (QList<QVariantList>{{600}, {600}}));
}

namespace {

// A register of Cards cards whose holders, names and numbers are drawn so
// that many holders share a key (in other letter cases) and a holder's
// cards lie under several keys: a merge moves cards that later groups read.
void AddDrawnCards(DbConnection &db, int cards) {
  const QStringList last{QStringLiteral("Åberg"), QStringLiteral("ÅBERG"), QStringLiteral("åberg"),
                         QStringLiteral("Öst"),   QStringLiteral("öst"),   QStringLiteral("Lind"),
                         QStringLiteral("LIND"),  QStringLiteral("Ek"),    QStringLiteral("Ängel"),
                         QStringLiteral("ängel"), QStringLiteral("Berg"),  QStringLiteral("Bergman")};
  const QStringList first{QStringLiteral("Per"), QStringLiteral("per"), QStringLiteral("Åsa"),
                          QStringLiteral("ÅSA"), QStringLiteral("Eva")};
  // The fixed seed makes every call with the same number of cards insert the same register, which
  // the comparison of the two runs relies on.
  quint32 seed = 12345;
  const auto draw = [&seed](quint32 below) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sequence is the same on every
    // platform. The lowest 8 bits are dropped because they repeat after short cycles in a
    // generator of this kind.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  WriteTransaction transaction(db);
  for (int i = 0; i < cards; ++i) {
    // One drawn key decides last name, first name and number together, so cards often agree in all
    // three. Keys 5 and 125, for example, both give Lind, Per and 1905-1234.
    const quint32 key = draw(300);
    QString number = QStringLiteral("19%1-1234").arg(key % 40, 2, 10, QLatin1Char('0'));
    // Keys divisible by 37, such as 74, get no number, so their cards must stay out of the
    // matching.
    if (key % 37 == 0) number.clear();
    // The holder, 1 to 900, is drawn separately from the key, which is what spreads one holder's
    // cards over several keys.
    AddCard(db, 10000 + i, int(draw(900)) + 1, last.at(int(key % last.size())),
            first.at(int((key / 12) % first.size())), number);
  }
  transaction.commit();
}

// The run as it read the register before: batches of 500 rows by their
// place in the whole order, mode 1.
PersonSyncResult SyncPagedByPlace(DbConnection &db, const QStringList &columns) {
  QStringList nonEmpty, order;
  for (const QString &column : columns) {
    // A card with any key column empty is left out altogether.
    nonEmpty.append(column + QStringLiteral(" <> ''"));
    order.append(QStringLiteral("UPPER(%1)").arg(column));
  }
  // The card number as last sort column makes the order total, so a row's place is definite.
  // Descending, it also puts the group's highest card first, and that card's holder becomes the
  // one kept.
  const QString sql = QStringLiteral("Select id_kort, id_person, ") + columns.join(QLatin1Char(',')) +
                      QStringLiteral(" from [QzData] where ") + nonEmpty.join(QStringLiteral(" and ")) +
                      QStringLiteral(" order by ") + order.join(QLatin1Char(',')) +
                      QStringLiteral(",id_kort desc LIMIT ? OFFSET ?");
  PersonSyncResult result;
  // The open group: the holder to keep, the key of his first row, and the other holders found
  // under that key. A holder of -1 means no row has been read yet.
  qint64 holder = -1;
  QString key;
  QList<qint64> others;
  // Ends the open group. A holder with no others under his key needs no merge and counts neither
  // as synchronised nor as failed.
  const auto close = [&] {
    if (holder < 0 || others.isEmpty()) return;
    QStringList ids{QString::number(holder)};
    for (qint64 id : others) ids.append(QString::number(id));
    // The list names the kept holder first and then those merged into him. A result below 1 means
    // that the merge failed.
    if (MergePersonIds(db, holder, ids.join(QLatin1Char('\t'))) < 1)
      result.failed.append(ids.join(QStringLiteral(", ")));
    else
      ++result.synchronised;
    others.clear();
  };
  for (qint64 offset = 0;; offset += 500) {
    // Merges done between two batches change holder ids and flags but none of the columns sorted
    // by, so the rows keep their places and the offset stays right. The new holder ids are seen by
    // the batches read afterwards.
    const DbRows batch = db.select(sql, {500, offset});
    for (const QVariantList &row : batch.rows) {
      QStringList values;
      for (int i = 2; i < row.size(); ++i) values.append(row.at(i).toString());
      const qint64 person = row.at(1).toLongLong();
      // A row of the current holder is passed over before its key is looked at, so it does not
      // start a new group even when its key differs. The run under test has to give the same
      // result for such rows.
      if (holder >= 0 && person == holder) continue;
      const QString rowKey = values.join(QLatin1Char('\t'));
      if (holder >= 0 && rowKey.compare(key, Qt::CaseInsensitive) == 0) {
        // A holder with several cards in the group is listed once.
        if (!others.contains(person)) others.append(person);
        continue;
      }
      // Must come before holder and key are overwritten, as close reads both by reference.
      close();
      holder = person;
      key = rowKey;
    }
    // A short batch is the last one. When the number of rows is a multiple of 500, one more, empty
    // batch is read to find the end.
    if (batch.rows.size() < 500) break;
  }
  // No row with another key follows the last group, so the loop has not closed it.
  close();
  return result;
}

}  // namespace

TEST_P(personsync, OnePassMergesAsPagingByPlaceDid) {
  emptyRegister();
  UiRecorder ui;
  const int cards = 3000;
  AddDrawnCards(*db_, cards);
  const PersonSyncResult before =
      SyncPagedByPlace(*db_, {QStringLiteral("ENAMN"), QStringLiteral("FNAMN"), QStringLiteral("PERSONNR")});
  const QString stateSql = QStringLiteral("select ID_KORT, ID_PERSON, PFILTER from QzData order by ID_KORT");
  const QList<QVariantList> expected = db_->select(stateSql).rows;
  // Guards the comparison: two runs that merged hardly anything would agree without proving much.
  ASSERT_GT(before.synchronised, 50);

  // The first run has changed the register, so it is emptied and drawn again; both runs thus start
  // from the same cards.
  db_->execute(QStringLiteral("delete from QzData"));
  AddDrawnCards(*db_, cards);
  QStringList statements;
  // Set after the register is refilled, so that only the statements of the run are collected. It
  // holds a reference to the local list and is removed right after the run, before the test's own
  // queries.
  db_->setStatementObserver([&statements](const QString &sql, const QVariantList &) { statements << sql; });
  ui.answerBox(1);
  const PersonSyncResult result = SyncUniquePersons(*db_, kNamesAndNumber, 1, nullptr);
  db_->setStatementObserver({});

  EXPECT_EQ(result.synchronised, before.synchronised);
  EXPECT_EQ(result.failed.size(), before.failed.size());
  EXPECT_EQ(db_->select(stateSql).rows, expected);
  // No statement of the run skips rows to reach a batch's place: a batch
  // is read by a range of places.
  for (const QString &sql : statements) EXPECT_FALSE(sql.contains(QLatin1String("offset"), Qt::CaseInsensitive)) << sql.toStdString();
  int batches = 0;
  for (const QString &sql : statements)
    if (sql.contains(QLatin1String("s.n > ?"), Qt::CaseInsensitive)) ++batches;
  // Counts the cards with all key columns filled, the ones a run reads. Counting after the run is
  // fine because a merge leaves names and numbers alone.
  const int read = value(QStringLiteral("select count(*) from QzData where ENAMN <> '' and FNAMN <> '' and "
                                        "PERSONNR <> ''"))
                       .toInt();
  // Rounds up to whole batches: 2500 rows give 5 and 2501 give 6. Unlike the paging above, a
  // multiple of 500 must not cost an extra empty batch.
  EXPECT_EQ(batches, (read + 499) / 500);
}

TEST_P(personsync, FailedMergeIsListed) {
  cardRegister();
  UiRecorder ui;
  AddHolm(*db_);
  // Another workstation's change that the merge cannot write.
  if (db_->backend() == DbBackend::PostgreSQL) {
    db_->execute(QStringLiteral("CREATE FUNCTION refuse_upd() RETURNS trigger AS $$ BEGIN "
                                "RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    db_->execute(QStringLiteral("CREATE TRIGGER refuse_upd BEFORE UPDATE ON Log FOR EACH ROW "
                                "EXECUTE FUNCTION refuse_upd()"));
  } else {
    db_->execute(QStringLiteral("CREATE TRIGGER refuse_upd BEFORE UPDATE ON Log BEGIN SELECT RAISE(ABORT, "
                                "'refused'); END"));
  }
  // A row trigger fires only when an update reaches a row, so holder 31 needs a log entry for his
  // merge to fail.
  db_->execute(QStringLiteral("insert into Log (LogType, id, pid, LogUser, LogDate) values (3, 51, 31, 'x', 'y')"));
  ui.answerBox(1);
  const PersonSyncResult result = SyncUniquePersons(*db_, kNamesAndNumber, 1, nullptr);
  // A failed group is listed with its key values and, in brackets, the ids of its holders.
  EXPECT_EQ(ui.boxes().back().text,
            QStringLiteral("0 personer har synkroniserats.\r\n\r\nDessa 1 personer gick inte att "
                           "synkronisera.\r\n\r\nHolm Per 19561224-1111 (30, 31)"));
  // Rolled back whole: holder 31 keeps his cards.
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where ID_PERSON = 31")).toInt(), 2);
  // Called directly, the same merge reports its failure as -1 instead of throwing.
  EXPECT_EQ(MergePersonIds(*db_, 30, QStringLiteral("30\t31")), -1);
}

TEST_P(personsync, LatestCardFlags) {
  cardRegister();
  // Clears the flag on all 15 cards, so that the next step has to set each flag anew.
  EXPECT_EQ(FixPFilter(*db_), 15);
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where PFILTER <> 0")).toInt(), 0);
  // One card for each of the register's eight holders gets the flag.
  EXPECT_EQ(FixLatestCardFlags(*db_), 8);
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT from QzData where PFILTER = 1 order by ID_KORT")).rows,
            (QList<QVariantList>{{2}, {4}, {5}, {7}, {8}, {10}, {12}, {15}}));
  // The result counts changed cards, so a second run over correct flags gives 0.
  EXPECT_EQ(FixLatestCardFlags(*db_), 0);
}
