// The word index behind the search over every search field: on a register of
// awkward values the card list finds with it exactly the cards it finds
// without it, in the same order, on both engines; the index is made on a
// register that lacks it when the register opens, and stays right while
// cards are added, changed and removed (on SQLite also by Debian's sqlite3
// writing beside the program).
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

#include "card_register_cases.h"
#include "database/queries/card_list.h"
#include "database/register/word_index.h"
#include "tests/support/time_scale.h"

namespace {

// The values drawn for the cards' fields; a null QVariant is NULL.
const QVariantList kLast{QStringLiteral("Åström"),    QStringLiteral("ÅSTRÖM"),      QStringLiteral("åström"),
                         QStringLiteral("Ängel-Öst"), QStringLiteral("O'Brien"),     QStringLiteral("d'Artagnan"),
                         QStringLiteral("Lars-Erik"), QStringLiteral("Larsson"),     QStringLiteral("LARSSON"),
                         QStringLiteral("Per_Olof"),  QStringLiteral("100%"),        QStringLiteral("Back\\slash"),
                         QStringLiteral("\"Citat\""), QStringLiteral("Öberg"),       QStringLiteral("Perolof"),
                         QStringLiteral("Müller"),    QStringLiteral("Ros/Lund"),    QString(""),
                         QVariant()};
const QVariantList kFirst{QStringLiteral("Lars"), QStringLiteral("lars"),       QStringLiteral("ÅSA"),
                          QStringLiteral("Åsa"),  QStringLiteral("Eva-Lena"),   QStringLiteral("Ann Marie"),
                          QStringLiteral("Anna  Berg"), QStringLiteral("Ö"),     QStringLiteral("ÉMILE"),
                          QString(""),                  QVariant()};
const QVariantList kCo{QStringLiteral("c/o Öst"), QStringLiteral("C/O ÅS"), QStringLiteral("50% rabatt"),
                       QStringLiteral("a_b"),     QString(""),              QVariant()};
const QVariantList kStreet{QStringLiteral("Storgatan 12"), QStringLiteral("STORGATAN 1"), QStringLiteral("Box 909 39"),
                           QStringLiteral("Ängsvägen 3 B"), QStringLiteral("Väg_1"),      QString(""),
                           QVariant()};
const QVariantList kTown{QStringLiteral("909 39 Umeå"), QStringLiteral("123 45 STOCKHOLM"), QStringLiteral("12345 Malmö"),
                         QString(""), QVariant()};
const QVariantList kPhone{QStringLiteral("08-123 45 67"), QStringLiteral("070 909 39 00"), QStringLiteral("+46 (0)8 1"),
                          QVariant()};
const QVariantList kFile{QStringLiteral("2018/1234"), QStringLiteral("D 1%"), QString(""), QVariant()};
const QVariantList kMail{QStringLiteral("a_b@x.se"), QStringLiteral("lars.o'brien@ex.se"), QVariant()};
const QVariantList kExtra{QStringLiteral("Ja"), QStringLiteral("nej"), QStringLiteral("x%y"), QVariant()};
const QVariantList kDate{QStringLiteral("2018-06-12"), QStringLiteral("2019-01-31"), QString(""), QVariant()};
const QVariantList kPermit{QStringLiteral("00123"), QStringLiteral("909 39"), QVariant()};
const QVariantList kSign{QStringLiteral("LO"), QStringLiteral("ÅÄÖ"), QVariant()};
const QVariantList kLayout{0, 1, -1, QVariant()};

// Typed into the search over every field: words of every length (one and
// two letters too), in other cases, with Swedish and other folded letters,
// digits with blanks, quotes, "%", "_", a backslash, several blanks in a
// row, words no card holds, pieces that begin no word (inside a word, after
// a hyphen or a slash), a word every card holds (the personal number's
// century), and two or more words.
const char *const kTyped[] = {
    "lars",      "LARS",       "Lar",         "la",          "x",          "åst",        "ÅSTRÖM",
    "öst",       "ängel-öst",  "o'brien",     "'bri",        "909 39",     "909",        "123 45",
    "100%",      "0%",         "%",           "_",           "a_b",        "per_",       "_ol",
    "per_olof",  "back\\",     "\"cit",       "cit\"",       "  lars",     "lars  ",     "zzz",
    "08-123",    "2018/12",    "@x.s",        "ström lars",  "storgatan 1 umeå", "2018-06", "ann marie",
    "anna  berg", "Åsa öberg", "c/o",         "qvist",       "zäta",       "nyström",    "ÖSTERBERG",
    "ö",         "Ö",          "l",           "q",           "zq",         "an",         "ÅS",
    "arsson",    "torgatan",   "strö",        "rien",        "1234",       "erik",       "lena",
    "lund",      "o",          "19",          "19 lars",     "émile",      "MÜLL",       "l_rs",
    "la%on",     "%rik",       "storgatan_1", "ros/l",       "ängsv 3",    "o öst",      "öst-"};

class WordIndexCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  bool withCards() const override { return false; }

  // Count cards with drawn values, ids from First on, through the second
  // connection (another workstation).
  void addCards(int first, int count) {
    WriteTransaction transaction(*db_);
    for (int i = first; i < first + count; ++i) {
      const auto pick = [this](const QVariantList &pool) { return pool.at(int(draw() % quint32(pool.size()))); };
      db_->execute(
          QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, LAYOUT, TILLSTNR, "
                         "ENAMN, FNAMN, PERSONNR, COADRESS, UTADRESS, POSTNRORT, TELEFON, DIARIENR, UTFARDAT, "
                         "GILTIGTTOM, SIGNATUR, EXTRA1, Epost) values (?, ?, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?, ?, ?, ?, ?)"),
          {i, i, int(draw() % 2), int(draw() % 3), pick(kLayout), pick(kPermit), pick(kLast), pick(kFirst),
           QStringLiteral("19%1-1234").arg(i % 100, 2, 10, QLatin1Char('0')), pick(kCo), pick(kStreet),
           pick(kTown), pick(kPhone), pick(kFile), pick(kDate), pick(kDate), pick(kSign), pick(kExtra),
           pick(kMail)});
    }
    transaction.commit();
  }

  quint32 draw() {
    seed_ = seed_ * 1103515245u + 12345u;
    return seed_ >> 8;
  }

  void dropIndex() {
    if (onPg()) {
      db_->execute(QStringLiteral("DROP INDEX QzWordStarts"));
    } else {
      for (const char *trigger : {"QzWordStarts_ai", "QzWordStarts_ad", "QzWordStarts_au"})
        db_->execute(QStringLiteral("DROP TRIGGER ") + QString::fromLatin1(trigger));
      db_->execute(QStringLiteral("DROP TABLE QzWordStarts"));
    }
  }

  // The trigram index an earlier version made, on the same fields.
  void addEarlierIndex() {
    const QString fields = QStringLiteral("(coalesce(ENAMN, '') || ' ' || coalesce(FNAMN, ''))");
    if (onPg()) {
      db_->execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
      db_->execute(QStringLiteral("CREATE INDEX QzWords ON QzData USING gin (%1 gin_trgm_ops)").arg(fields));
      return;
    }
    db_->execute(QStringLiteral("CREATE VIRTUAL TABLE QzWords USING fts5(words, content='', detail='none', "
                                "columnsize=0, tokenize='trigram')"));
    db_->execute(QStringLiteral("INSERT INTO QzWords (rowid, words) SELECT ID_KORT, %1 FROM QzData").arg(fields));
    db_->execute(QStringLiteral("CREATE TRIGGER QzWords_ai AFTER INSERT ON QzData BEGIN INSERT INTO QzWords (rowid, "
                                "words) VALUES (new.ID_KORT, new.ENAMN); END"));
    db_->execute(QStringLiteral("CREATE TRIGGER QzWords_ad AFTER DELETE ON QzData BEGIN INSERT INTO QzWords "
                                "(QzWords, rowid, words) VALUES ('delete', old.ID_KORT, old.ENAMN); END"));
    db_->execute(QStringLiteral("CREATE TRIGGER QzWords_au AFTER UPDATE OF ENAMN ON QzData BEGIN INSERT INTO QzWords "
                                "(QzWords, rowid, words) VALUES ('delete', old.ID_KORT, old.ENAMN); END"));
  }

  // The names of the register's word indexes (tables and indexes), in lower
  // case.
  QStringList wordIndexNames() {
    const QString sql = onPg() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'qzdata' AND "
                                                "indexname LIKE 'qzword%' ORDER BY 1")
                               : QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE lower(name) LIKE 'qzword%' "
                                                "AND type IN ('table', 'trigger') ORDER BY 1");
    QStringList names;
    for (const QVariantList &row : db_->select(sql).rows) names << row.value(0).toString();
    return names;
  }

  // The ids of the cards the list finds for the typed text, in the list's
  // order, with the word index given (none: the search as it is without).
  QList<QVariantList> found(const QString &typed, const CardWordIndex &index, QString *where = nullptr,
                            QString *rowWhere = nullptr) {
    RegisterUnit().WordIndex = index;
    const CardListWhere built = BuildCardListWhere(QString(), {CardListFilter{QString(), typed}});
    if (where) *where = built.where;
    if (rowWhere) *rowWhere = built.rowWhere;
    return frmDB()
        ->ADOConnection1
        .select(QStringLiteral("Select ID_KORT From QzData Where ") + built.where + QStringLiteral(" Order By ") +
                CurrentCardListOrderBy())
        .rows;
  }

  quint32 seed_ = 4711;
};

#define WORD_INDEX_CASE(Name) CARD_REGISTER_CASE_WITH(wordindex, Name, WordIndexCase, CaseEngines::Both)

}  // namespace

WORD_INDEX_CASE(SameCardsAsWithout) {
  // Cards from before the index, which the opening makes it for.
  addCards(1, 300);
  dropIndex();
  CloseDatabase();
  ASSERT_TRUE(OpenDatabase());
  const CardWordIndex index = RegisterUnit().WordIndex;
  ASSERT_TRUE(index.present);
  for (const char *column : {"ENAMN", "FNAMN", "TILLSTNR", "POSTNRORT", "Epost", "LAYOUT", "PASSAGE", "UTSKRIVET"})
    EXPECT_TRUE(index.columns.contains(QString::fromLatin1(column), Qt::CaseInsensitive)) << column;

  // Cards added, changed and removed afterwards.
  addCards(301, 150);
  db_->execute(QStringLiteral("update QzData set ENAMN = 'Nyström', UTADRESS = 'Qvistgränd 2' where ID_KORT < 60"));
  db_->execute(QStringLiteral("update QzData set FNAMN = 'ÖSTERBERG' where ID_KORT > 400"));
  db_->execute(QStringLiteral("update QzData set ID_KORT = ID_KORT + 1000 where ID_KORT between 200 and 210"));
  db_->execute(QStringLiteral("delete from QzData where ID_KORT between 100 and 130"));
  SetCardSortField(QStringLiteral("Enamn"));

  int narrowed = 0;
  for (const char *typed : kTyped) {
    const QString text = QString::fromUtf8(typed);
    QString with;
    QString without;
    QString oneCard;
    const QList<QVariantList> withIndex = found(text, index, &with, &oneCard);
    const QList<QVariantList> withoutIndex = found(text, CardWordIndex{}, &without);
    EXPECT_EQ(withIndex, withoutIndex) << typed << "\n" << with.toStdString();
    if (with != without) ++narrowed;
    // A card is looked up in the list without the index: the search's own
    // condition alone.
    EXPECT_EQ(oneCard, with != without ? without : QString()) << typed;
  }
  // The index took part wherever a word has three characters to look for.
  EXPECT_GE(narrowed, 30);
  EXPECT_FALSE(found(QStringLiteral("Lars"), index).isEmpty());
  EXPECT_FALSE(found(QStringLiteral("909 39"), index).isEmpty());
  EXPECT_FALSE(found(QStringLiteral("nyström"), index).isEmpty());
  EXPECT_FALSE(found(QStringLiteral("österberg"), index).isEmpty());
  EXPECT_FALSE(found(QStringLiteral("per_olof"), index).isEmpty());
  EXPECT_TRUE(found(QStringLiteral("zzz"), index).isEmpty());
}

// A register whose earlier version made the trigram index opens with the
// word index in its place; the earlier one, table and triggers, is gone.
WORD_INDEX_CASE(ReplacesTheEarlierIndex) {
  addCards(1, 40);
  dropIndex();
  addEarlierIndex();
  CloseDatabase();
  ASSERT_TRUE(OpenDatabase());
  const CardWordIndex index = RegisterUnit().WordIndex;
  ASSERT_TRUE(index.present);
  const QStringList names = wordIndexNames();
  EXPECT_TRUE(names.contains(QStringLiteral("qzwordstarts"))) << names.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(names.filter(QRegularExpression(QStringLiteral("^qzwords($|_)"))).isEmpty())
      << names.join(QLatin1Char(' ')).toStdString();
  addCards(41, 10);
  for (const char *typed : {"lars", "åström", "ö", "909 39"}) {
    const QString text = QString::fromUtf8(typed);
    EXPECT_EQ(found(text, index), found(text, CardWordIndex{})) << typed;
  }
}

// Debian's sqlite3 writes the file with the program's extension loaded (the
// sort indexes need its collation); the triggers keep the index right.
CARD_REGISTER_CASE_WITH(wordindex, KeptRightBySqlite3, WordIndexCase, CaseEngines::SQLiteOnly) {
  addCards(1, 50);
  const CardWordIndex index = ReadCardWordIndex(*db_);
  ASSERT_TRUE(index.present);
  QProcess shell;
  shell.start(QStringLiteral(MORVIK_SQLITE3),
              {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral(".load " MORVIK_SQLITE_EXTENSION_FILE),
               sqliteFile(),
               QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN, FNAMN) values "
                              "(900, 900, 1, 1, 'Zäta', 'Qvist');"
                              "update QzData set ENAMN = 'Qvistberg' where ID_KORT = 5;"
                              "update QzData set ENAMN = 'Zätasson' where ID_KORT = 900;"
                              "delete from QzData where ID_KORT = 6;")});
  ASSERT_TRUE(shell.waitForFinished(ScaledMs(60000)));
  ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
  for (const char *typed : {"qvist", "zäta", "Zätasson", "qvistberg"}) {
    const QString text = QString::fromUtf8(typed);
    EXPECT_EQ(found(text, index), found(text, CardWordIndex{})) << typed;
  }
  EXPECT_EQ(found(QStringLiteral("zätas"), index), (QList<QVariantList>{{900}}));
  EXPECT_EQ(found(QStringLiteral("qvistb"), index), (QList<QVariantList>{{5}}));
}

// Words that begin more cards than the index is read for (30,000): the list
// is read in its order with each card tested against the index's cards; two
// words that begin fewer together have their cards read. Either way the
// same cards as without the index.
CARD_REGISTER_CASE_WITH(wordindex, ManyCardsBegun, WordIndexCase, CaseEngines::SQLiteOnly) {
  db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN, FNAMN, UTADRESS) "
                              "with recursive n(i) as (select 1 union all select i + 1 from n where i < 31000) "
                              "select i, i, 1, i % 3, 'Lars' || (i % 7), 'Per ' || i, 'Väg-' || (i % 11) from n"));
  const CardWordIndex index = ReadCardWordIndex(*db_);
  ASSERT_TRUE(index.present);
  SetCardSortField(QStringLiteral("Fnamn"));
  const struct {
    const char *typed;
    bool tested;  // the list's cards tested against the index's
  } cases[] = {{"per", true}, {"v", true}, {"per 3", false}, {"LARS5 per 29", false}};
  for (const auto &[typed, tested] : cases) {
    const QString text = QString::fromUtf8(typed);
    QString with;
    const QList<QVariantList> withIndex = found(text, index, &with);
    EXPECT_TRUE(with.contains(QLatin1String("ID_KORT IN (SELECT rowid FROM QzWordStarts")))
        << typed << "\n" << with.toStdString();
    EXPECT_EQ(with.contains(QLatin1String("+ID_KORT IN")), tested) << typed;
    EXPECT_EQ(withIndex, found(text, CardWordIndex{})) << typed;
    EXPECT_FALSE(withIndex.isEmpty()) << typed;
  }
}
