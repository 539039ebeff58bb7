// Replacing a value in one column across the listed cards.
#include <gtest/gtest.h>

#include "card_data_fixture.h"
#include "database/card_data/value_replace.h"
#include "database/queries/card_codes.h"

namespace {

// The column name is spliced in with arg() because SQL cannot bind a name, while the values are
// bound. The column must be one that the insert does not already list. Each card gets a holder
// with its own number, so the added cards share no person.
void AddCard(DbConnection &db, int cardId, int status, const QString &column, const QString &value) {
  db.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, GILTIGTTOM, %1) "
                            "values (?, ?, 1, ?, '2022-01-01', ?)")
                 .arg(column),
             {cardId, cardId, status, value});
}

}  // namespace

// Puts the test register in place under a fixed clock; the tests then call
// ReplaceFieldValueGlobally and read the cards back through text() and column(), past the code
// under test.
class replace : public CardDataTest {
 protected:
  void SetUp() override {
    CardDataTest::SetUp();
    // The register is filled only on a backend the base class reports as ready.
    if (!ready()) return;
    cardRegister();
  }
  // Goes through toString(), so NULL and an empty text look the same to the caller.
  QString text(const QString &column, int card) {
    return value(QStringLiteral("select %1 from QzData where ID_KORT = ?").arg(column), {card}).toString();
  }
  // One query per card, in the order asked for, so the expected lists follow the argument and not
  // the table: {1, 44, 13} gives card 13 last.
  QStringList column(const QString &name, const QList<int> &cards) {
    QStringList values;
    for (int card : cards) values.append(text(name, card));
    return values;
  }
  // As a member it is constructed before SetUp() runs, so the register is already filled under the
  // fixed time.
  const ScopedClock clock_{FixedMoment()};
};
// The empty first argument leaves out the instantiation prefix; BackendName supplies the part of
// the name that tells the two engines apart.
INSTANTIATE_TEST_SUITE_P(, replace, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

TEST_P(replace, WholeValueIgnoringCase) {
  const QString postnrort = QStringLiteral("POSTNRORT");
  AddCard(*db_, 40, 1, postnrort, QStringLiteral("LUND"));
  AddCard(*db_, 41, 1, postnrort, QStringLiteral("Lund"));
  AddCard(*db_, 42, 1, postnrort, QStringLiteral("lund"));
  AddCard(*db_, 43, 4, postnrort, QStringLiteral("Lund"));  // not on the tab "Giltiga"
  // Ä and Ö lie outside ASCII, where SQLite's built-in case folding stops, so this trio shows that
  // ignoring case covers Swedish letters on both engines.
  AddCard(*db_, 44, 1, postnrort, QStringLiteral("VÄXJÖ"));
  AddCard(*db_, 45, 1, postnrort, QStringLiteral("Växjö"));
  AddCard(*db_, 46, 1, postnrort, QStringLiteral("växjö"));
  const QString valid = StatusTabCondition(QStringLiteral("Giltiga"), false);
  // The column is given in lower case and is still found. Cards 40, 41 and 42 make the 3; card 43
  // falls outside the condition.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, QStringLiteral("postnrort"), QStringLiteral("Lund"),
                                      QStringLiteral("Malmö"), false, true, false, valid),
            3);
  // Card 9 holds "444 44 Lund", which contains the value but is not equal to it, so a whole-value
  // replacement leaves it alone.
  EXPECT_EQ(column(postnrort, {40, 41, 42, 43, 9}),
            (QStringList{"Malmö", "Malmö", "Malmö", "Lund", "444 44 Lund"}));
  // An empty condition sets no limit by tab.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, postnrort, QStringLiteral("Växjö"), QStringLiteral("Ystad"),
                                      false, true, false, QString()),
            3);
  EXPECT_EQ(column(postnrort, {44, 45, 46}), (QStringList{"Ystad", "Ystad", "Ystad"}));
  // With case only the exact value; quotes and "%" are values, not SQL.
  AddCard(*db_, 47, 1, postnrort, QStringLiteral("O'Hara %"));
  // Differs from the stored text only in the case of its letters, so nothing is replaced and the
  // count is 0.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, postnrort, QStringLiteral("o'hara %"), QStringLiteral("x"), true,
                                      true, false, QString()),
            0);
  // The new value has a quote as well, so both the search and the write must cope with one.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, postnrort, QStringLiteral("O'Hara %"), QStringLiteral("a'b"),
                                      true, true, false, QString()),
            1);
  EXPECT_EQ(text(postnrort, 47), QStringLiteral("a'b"));
}

TEST_P(replace, PartialReplacesTheMatchingPiece) {
  const QString utadress = QStringLiteral("UTADRESS");
  AddCard(*db_, 44, 1, utadress, QStringLiteral("STORGATAN 1"));
  // Counted before the replacement, since the rewritten rows no longer contain the piece.
  const qint64 matching = value(QStringLiteral("select count(*) from QzData where UTADRESS like '%gatan%'"))
                              .toLongLong();
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, utadress, QStringLiteral("gatan"), QStringLiteral("vägen"), true,
                                      false, true, QString()),
            matching);
  // Only the piece changes: "Storgatan 1" keeps "Stor" and " 1". Card 44 has the piece in capitals
  // and stays, because this call matches case.
  EXPECT_EQ(column(utadress, {1, 44, 13}), (QStringList{"Storvägen 1", "STORGATAN 1", "Kyrkovägen 2"}));
}

// A partial replacement is all or nothing: one row that cannot take its new text stops the whole
// call.
TEST_P(replace, PartialFailureLeavesEveryRow) {
  const QString utadress = QStringLiteral("UTADRESS");
  // The last row (by card id) becomes too long for the column.
  AddCard(*db_, 45, 1, utadress, QStringLiteral("Långa Vägens Norra gatan 100"));
  // Card 45 grows from 28 to 31 characters, as "gatan" (5) becomes "gatorna!" (8). The shorter
  // addresses of cards 1 and 13 come before it in card order.
  EXPECT_THROW(ReplaceFieldValueGlobally(*db_, utadress, QStringLiteral("gatan"), QStringLiteral("gatorna!"),
                                         true, false, true, QString()),
               DbError);
  // Cards 1 and 13 read as before, so nothing done ahead of the failing row remains.
  EXPECT_EQ(column(utadress, {1, 13, 45}),
            (QStringList{"Storgatan 1", "Kyrkogatan 2", "Långa Vägens Norra gatan 100"}));
}

TEST_P(replace, FieldReferencesPerCard) {
  // The references are resolved against the card being written, so four cards with the same
  // address end up with their own holders' names.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, QStringLiteral("UTADRESS"), QStringLiteral("Storgatan 1"),
                                      QStringLiteral("{Fnamn} {Enamn}"), true, true, false, QString()),
            4);
  // Card 13 has another address and is not among the four.
  EXPECT_EQ(column(QStringLiteral("UTADRESS"), {2, 3, 13}),
            (QStringList{"Anna Öberg", "Erik öberg", "Kyrkogatan 2"}));
  // A reference to an unknown column gives an empty value.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, QStringLiteral("COADRESS"), QStringLiteral("c/o Öberg"),
                                      QStringLiteral("{Okänt}x"), true, true, false, QString()),
            2);
  // Only the reference turns into nothing; the literal "x" after it is kept.
  EXPECT_EQ(text(QStringLiteral("COADRESS"), 3), QStringLiteral("x"));
}

TEST_P(replace, StatusMarksCardsForTheBlockService) {
  // Status-1 cards: 2 (mark 1), 3 (NULL), 9 (1), 10 (0), 13 (1).
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, QStringLiteral("STATUS"), QStringLiteral("1"), QStringLiteral("4"),
                                      true, true, false, QString()),
            5);
  // A mark of 1 becomes 10 (card 2), while NULL and 0 both end as 0 (cards 3 and 10). Card 4 has
  // status 2, does not match the searched 1, and keeps its status.
  EXPECT_EQ(db_->select(QStringLiteral("select ID_KORT, STATUS, DizozOvorEzuz from QzData where ID_KORT in "
                                       "(2, 3, 4, 10) order by ID_KORT"))
                .rows,
            (QList<QVariantList>{{2, 4, 10}, {3, 4, 0}, {4, 2, 0}, {10, 4, 0}}));
  // A date given by reference, row by row, marks the same way.
  EXPECT_EQ(ReplaceFieldValueGlobally(*db_, QStringLiteral("GiltigtTom"), QStringLiteral("2021-02-10"),
                                      QStringLiteral("{Skapat}"), true, true, false, QString()),
            1);
  // Card 2 already carries 10 from the status replacement above, and the date replacement leaves
  // it at 10.
  EXPECT_EQ(db_->select(QStringLiteral("select GILTIGTTOM, DizozOvorEzuz from QzData where ID_KORT = 2")).rows,
            (QList<QVariantList>{{"2016-02-10", 10}}));
}

TEST_P(replace, RefusesBeforeWriting) {
  // An empty message accepts any DbError text. The last case is 31 characters, one more than the
  // 30 its message names.
  const struct {
    QString column;
    QString to;
    QString message;
  } cases[] = {
      {QStringLiteral("NOSUCH"), QStringLiteral("x"), QStringLiteral("NOSUCH")},
      {QString(), QStringLiteral("x"), QString()},
      {QStringLiteral("Enamn; drop table QzData"), QStringLiteral("x"), QString()},
      {QStringLiteral("ENAMN"), QString(31, QLatin1Char('x')),
       QStringLiteral("Texten i fältet %1 är längre än 30 tecken.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.column.toStdString());
    try {
      ReplaceFieldValueGlobally(*db_, c.column, QStringLiteral("%"), c.to, false, false, false, QString());
      ADD_FAILURE() << "no error";
    } catch (const DbError &error) {
      // The message with a placeholder is compared whole, in upper case on both sides, so the case
      // in which the field name is printed does not matter. For the other cases it is enough that
      // the text contains the expected part.
      if (c.message.contains(QLatin1String("%1")))
        EXPECT_EQ(error.message().toUpper(), c.message.arg(QStringLiteral("ENAMN")).toUpper());
      else
        EXPECT_TRUE(error.message().contains(c.message)) << error.message().toStdString();
    }
  }
  // The names and the row count are still those of the filled register, so none of the refused
  // calls wrote or dropped anything.
  EXPECT_EQ(value(QStringLiteral("select count(*) from QzData where ENAMN = 'Öberg'")).toInt(), 2);
  EXPECT_EQ(count(QStringLiteral("QzData")), 15);
}
