// The card list's order and counts done by the engine: ORDER BY through the
// Swedish collation (SQLite's SWEDISH, the register's ICU sv-SE collation
// on PostgreSQL), the tally from one COUNT query, the sort indexes a
// register gets when it is opened, and the list read in windows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <algorithm>

#include "card_register_cases.h"
#include "common/text/check_digits.h"
#include "common/text/log_file.h"
#include "database/record_set.h"
#include "database/record_set_model.h"
#include "database/sqlite_functions.h"
#include "database/table_catalogue.h"
#include "database/ui/db_grid.h"
#include "tests/support/recording_progress.h"
#include "tests/support/register_generator.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

class CardWindowCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  bool withCards() const override { return false; }

  void addCard(int id, const QVariant &surname, int sex = 0, int passage = 1) {
    db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN) "
                                "VALUES (?, ?, 1, 1, ?, ?, ?)"),
                 {id, id, sex, passage, surname});
  }

  // "id:surname" of the cards in the list's order for the sort text.
  QStringList sorted(const QString &sort) {
    QStringList columns;
    for (const ColumnInfo &column : TableColumns(*db_, QStringLiteral("QzData"))) columns << column.name;
    const DbRows rows = db_->select(QStringLiteral("SELECT ID_KORT, ENAMN FROM QzData ORDER BY ") +
                                    CardListOrderBy(sort, columns, RegisterUnit().CardTextColumns, db_->backend()));
    QStringList result;
    for (const QVariantList &row : rows.rows)
      result << row.at(0).toString() + QLatin1Char(':') +
                    (row.at(1).isNull() ? QStringLiteral("NULL") : row.at(1).toString());
    return result;
  }

  QStringList sortIndexes() {
    const QString sql = onPg() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname LIKE 'idx_sort_%' "
                                                "ORDER BY indexname")
                               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE "
                                                "'idx_sort_%' ORDER BY name");
    QStringList names;
    for (const QVariantList &row : db_->select(sql).rows) names << row.at(0).toString();
    return names;
  }
};

#define CARD_WINDOW_CASE(Name) CARD_REGISTER_CASE_WITH(cardwindow, Name, CardWindowCase, CaseEngines::Both)

}  // namespace

CARD_WINDOW_CASE(SwedishOrderNullsAndTies) {
  addCard(1, QStringLiteral("Öberg"));
  addCard(2, QStringLiteral("Zetterberg"));
  addCard(3, QStringLiteral("öberg"));
  addCard(4, QVariant());
  addCard(5, QStringLiteral("Ärlig"));
  addCard(6, QStringLiteral("Åberg"));
  addCard(7, QStringLiteral("Ärlig"));
  addCard(8, QStringLiteral(""));
  addCard(9, QStringLiteral("Andersson"));

  const QStringList ascending = sorted(QStringLiteral("ENAMN"));
  ASSERT_EQ(ascending.size(), 9);
  EXPECT_EQ(ascending.mid(0, 7), (QStringList{"4:NULL", "8:", "9:Andersson", "2:Zetterberg", "6:Åberg",
                                              "5:Ärlig", "7:Ärlig"}));
  // "öberg" next to "Öberg" at the end; which comes first is the engine's
  // case rule (ignored on SQLite, where ID_KORT decides).
  QStringList lastTwo = {ascending.at(7).toLower(), ascending.at(8).toLower()};
  lastTwo.sort();
  EXPECT_EQ(lastTwo, (QStringList{"1:öberg", "3:öberg"}));
  if (!onPg()) EXPECT_EQ(ascending.mid(7), (QStringList{"1:Öberg", "3:öberg"}));

  // Descending is ascending read backwards, equal keys too.
  QStringList descending = sorted(QStringLiteral("ENAMN DESC"));
  std::reverse(descending.begin(), descending.end());
  EXPECT_EQ(descending, ascending);

  // A column the list lacks, or no plain name, sorts by ID_KORT alone.
  EXPECT_EQ(sorted(QStringLiteral("SAKNAS")).first(), QStringLiteral("1:Öberg"));
  EXPECT_EQ(sorted(QStringLiteral("ENAMN; DROP TABLE QzData")).last(), QStringLiteral("9:Andersson"));
}

CARD_WINDOW_CASE(TallyFromOneCount) {
  addCard(1, QStringLiteral("Ek"), 0, 1);
  addCard(2, QStringLiteral("Al"), 0, 2);
  addCard(3, QStringLiteral("Asp"), 1, 2);
  addCard(4, QStringLiteral("Borttagen"), 1, 1);
  db_->execute(QStringLiteral("UPDATE QzData SET STATUS = -1 WHERE ID_KORT = 4"));
  RunCardListQuery(QStringLiteral("(status > -1)"), nullptr);
  const CardListTally tally = CountCardList();
  EXPECT_EQ((QList<qint64>{tally.cards, tally.women, tally.men, tally.passengers, tally.drivers}),
            (QList<qint64>{3, 2, 1, 1, 2}));
}

// The sort indexes a register lacks are made when it is opened, once, in
// steps the progress window shows, never unseen.
CARD_WINDOW_CASE(SortIndexesAddedOnceAtOpening) {
  const QStringList all = sortIndexes();
  EXPECT_EQ(all.size(), 10);  // a new register has them
  CloseDatabase();
  for (const QString &name : all) db_->execute(QStringLiteral("DROP INDEX ") + name);
  ASSERT_TRUE(sortIndexes().isEmpty());

  const qsizetype logged = SessionLogList().size();
  {
    RecordingReporter progress;
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(progress.calls, QStringList{QStringLiteral("Skapar index för kortlistans sortering... /10")} +
                                  QStringList(10, QStringLiteral("step")) + QStringList{QStringLiteral("end")});
  }
  EXPECT_EQ(sortIndexes(), all);
  ASSERT_EQ(SessionLogList().size(), logged + 1);
  EXPECT_TRUE(SessionLogList().last().contains(QStringLiteral("Registret fick 10 index för kortlistans sortering.")));
  {
    RecordingReporter progress;
    ASSERT_TRUE(OpenDatabase());
    EXPECT_TRUE(progress.calls.isEmpty());
  }
  EXPECT_EQ(SessionLogList().size(), logged + 1);

  // An index of an earlier version, without the tab columns and the other
  // name, is replaced.
  CloseDatabase();
  db_->execute(QStringLiteral("DROP INDEX idx_sort_fnamn"));
  db_->execute(onPg() ? QStringLiteral("CREATE INDEX idx_sort_fnamn ON QzData (FNAMN NULLS FIRST, ID_KORT)")
                      : QStringLiteral("CREATE INDEX idx_sort_fnamn ON QzData (FNAMN COLLATE SWEDISH, ID_KORT)"));
  ASSERT_TRUE(OpenDatabase());
  EXPECT_EQ(sortIndexes(), all);
  ASSERT_EQ(SessionLogList().size(), logged + 2);
  EXPECT_TRUE(SessionLogList().last().contains(QStringLiteral("Registret fick 1 index för kortlistans sortering.")));
  const QString definition =
      db_->selectValue(onPg() ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = 'idx_sort_fnamn'")
                              : QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'idx_sort_fnamn'"))
          .toString();
  EXPECT_TRUE(definition.endsWith(onPg() ? QStringLiteral("INCLUDE (status, pfilter, kon, passage, giltigttom, enamn)")
                                         : QStringLiteral("GILTIGTTOM, ENAMN)")))
      << definition.toStdString();
  ASSERT_TRUE(OpenDatabase());
  EXPECT_EQ(SessionLogList().size(), logged + 2);
}

// The generator behind the tests' and the benchmark's large registers: its
// counts are the register's, its personal numbers carry valid check digits,
// each holder has one current card, and the same seed gives the same cards.
CARD_WINDOW_CASE(GeneratedRegister) {
  const GeneratedRegister made = GenerateRegister(*db_, 3000, 7);
  EXPECT_EQ(made.cards, 3000);
  RunCardListQuery(QString(), nullptr);
  const CardListTally all = CountCardList();
  EXPECT_EQ((QList<qint64>{all.cards, all.women, all.men, all.passengers, all.drivers}),
            (QList<qint64>{made.cards, made.women, made.men, made.passengers, made.drivers}));
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE PFILTER = 1")).toInt(), made.holders);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(DISTINCT ID_PERSON) FROM QzData")).toInt(), made.holders);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM Notes")).toInt(), made.notes);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM Images")).toInt(), made.photos);
  EXPECT_EQ(made.notes, 300);
  for (const QVariantList &row : db_->select(QStringLiteral("SELECT PERSONNR, KON FROM QzData")).rows) {
    const QString number = row.at(0).toString();  // yyyymmdd-nnnc
    const QString digits = number.mid(2, 6) + number.mid(9, 3);
    ASSERT_EQ(LuhnCheckDigit(digits), number.right(1)) << number.toStdString();
    ASSERT_EQ(number.at(11).digitValue() % 2, row.at(1).toInt()) << number.toStdString();
  }
  const QVariant firstName = db_->selectValue(QStringLiteral("SELECT FNAMN FROM QzData WHERE ID_KORT = 1234"));
  db_->execute(QStringLiteral("DELETE FROM QzData"));
  db_->execute(QStringLiteral("DELETE FROM Notes"));
  db_->execute(QStringLiteral("DELETE FROM Images"));
  GenerateRegister(*db_, 3000, 7);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT FNAMN FROM QzData WHERE ID_KORT = 1234")), firstName);
}

// A surname search also gives the engine a range of the sort index to seek
// in (SQLite's SWEDISH, the register's ICU sv-SE collation on PostgreSQL).
// The range must never drop a card the prefix match finds: for each typed
// value the list's WHERE text finds exactly the cards
// of the boxes' condition alone, and on SQLite exactly the cards the
// program's Like matches (case folded per character, "%" and "_" as
// wildcards). The names hold what the range could trip over: the Swedish
// letters in both cases, "aa", decomposed letters (a and a combining ring
// sort as å), the Kelvin, long s and Ångström signs that fold to k, s and å,
// accents, quotes, wildcards and the replacement character.
CARD_WINDOW_CASE(PrefixSearchSeeksAndFindsWhatTheMatchFinds) {
  const QStringList names = {
      "Åberg", "åberg", "Aberg", "Aaberg", "Aalto", "Ärlig", "ärlig", "Öberg", "öberg", "Oberg", "Berg",
      "BERG", "berg", "Bergström", "Berggren", "Berg-Lund", "Berg Lund", "Bergö", "O'Neil", "o'neil",
      "Bé", "Bea", "Ber", "Be", "Bo\u0308rk", "Ba\u030Ak", "Bå", "Ba", "Bz", "Zetterberg", "50%rabatt",
      "100_procent", "\u212Aarlsson", "Karlsson", "\u017Fven", "Svensson", "\u212Bngström", "Ångström",
      "Müller", "Mueller", "Muller", "Étienne", "Etienne", "E\u0301tienne", "Berg\uFFFDx", "Be\uFFFD",
      "Ber\u0308g", "x') or (1=1", ""};
  int id = 0;
  for (const QString &name : names) addCard(++id, name);
  addCard(++id, QVariant());
  const QStringList values = {"berg", "Berg", "BERG", "bergs", "berg ", "Berg-", "berg l", "å", "Å", "åb",
                              "ÅB", "ä", "ärl", "Öb", "öB", "aa", "AA", "ab", "Ba", "bå", "Bo", "Be", "bé",
                              "B%g", "Ber_", "%berg", "_e", "50%", "100_", "O'N", "o'", "'", "''", "Kar",
                              "kar", "sv", "Sve", "Ång", "ång", "Mü", "Mu", "Ét", "Et", "Étienne", "Bo\u0308",
                              "\u212Aar", "\"Berg\"", "=Berg", "<Bo", ">Ö", "(Tomt)", "x') or (1=1", "Zz"};
  const auto ids = [this](const QString &where) {
    QList<qint64> found;
    for (const QVariantList &row :
         db_->select(QStringLiteral("SELECT ID_KORT FROM QzData WHERE ") + where + QStringLiteral(" ORDER BY ID_KORT"))
             .rows)
      found << row.at(0).toLongLong();
    return found;
  };
  int seeking = 0;
  for (const QString &value : values) {
    SCOPED_TRACE(value.toStdString());
    const CardListWhere where = BuildCardListWhere(QString(), {{QStringLiteral("Enamn"), value}});
    ASSERT_FALSE(where.search.isEmpty());
    const QList<qint64> listed = ids(where.where);
    EXPECT_EQ(listed, ids(QStringLiteral("(") + where.search + QStringLiteral(") AND (status > -1)")));
    if (where.where.contains(QRegularExpression(QStringLiteral("Enamn( COLLATE SWEDISH)? >= ")))) ++seeking;
    if (onPg() || value.contains(QRegularExpression(QStringLiteral("^[=<>\"(]")))) continue;
    QList<qint64> matched;
    for (int i = 0; i < names.size(); ++i)
      if (SqlLikeMatch(names.at(i), value + QLatin1Char('%'), QString())) matched << i + 1;
    EXPECT_EQ(listed, matched);
  }
  EXPECT_GT(seeking, 20);
  // The engine seeks in the sort index and reads the cards in its order.
  const CardListWhere berg = BuildCardListWhere(QString(), {{QStringLiteral("Enamn"), QStringLiteral("Berg")}});
  if (onPg()) {
    // The range is in the column's own collation, the index's: PostgreSQL
    // can seek with it (a table this small is otherwise read whole).
    db_->execute(QStringLiteral("SET enable_seqscan = off"));
    QStringList plan;
    for (const QVariantList &row : db_->select(QStringLiteral("EXPLAIN SELECT * FROM QzData WHERE ") + berg.where +
                                               QStringLiteral(" ORDER BY ENAMN ASC NULLS FIRST, ID_KORT"))
                                       .rows)
      plan << row.first().toString().trimmed();
    db_->execute(QStringLiteral("RESET enable_seqscan"));
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(plan.first().startsWith(QStringLiteral("Index Scan using idx_sort_enamn")))
        << plan.join('\n').toStdString();
    EXPECT_TRUE(plan.join('\n').contains(QRegularExpression(QStringLiteral("Index Cond: .*enamn\\)?(::text)? >= 'Ber'"))))
        << plan.join('\n').toStdString();
    return;
  }
  QStringList plan;
  for (const QVariantList &row : db_->select(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM QzData WHERE ") +
                                             berg.where + QStringLiteral(" ORDER BY ") +
                                             CardListOrderBy(QStringLiteral("ENAMN"), {QStringLiteral("ENAMN")},
                                                             RegisterUnit().CardTextColumns, db_->backend()))
                                      .rows)
    plan << row.last().toString();
  EXPECT_EQ(plan, QStringList{QStringLiteral("SEARCH QzData USING INDEX idx_sort_enamn (ENAMN>? AND ENAMN<?)")});
  // Sorted by first name, the cards before a kept card's key are counted
  // in that range of the surname index alone, reading no card.
  plan.clear();
  for (const QVariantList &row :
       db_->select(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM (SELECT * FROM QzData WHERE ") + berg.where +
                       QStringLiteral(") rows_before WHERE (FNAMN IS NULL OR FNAMN COLLATE SWEDISH < ?) OR "
                                      "(FNAMN COLLATE SWEDISH = ? AND ID_KORT < ?)"),
                   {QStringLiteral("Karl"), QStringLiteral("Karl"), 5})
           .rows)
    plan << row.last().toString();
  EXPECT_EQ(plan,
            QStringList{QStringLiteral("SEARCH QzData USING COVERING INDEX idx_sort_enamn (ENAMN>? AND ENAMN<?)")});
}

namespace {

// The sorts the main window offers, each way, across NULL and empty keys,
// keys equal up to case (one key to the Swedish collation) and equal keys.
const char *const kSorts[] = {"ENAMN",       "ENAMN DESC",      "FNAMN",          "PERSONNR DESC", "TILLSTNR",
                              "UTFARDAT",    "UTFARDAT DESC",   "GILTIGTTOM DESC", "Id_Kort DESC"};

// A generated register with NULLs, empty texts and ties in the sort columns,
// read through a record set in windows.
class WindowedListCase : public CardWindowCase {
 public:
  using CardWindowCase::CardWindowCase;

 protected:
  void SetUp() override {
    CardWindowCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GenerateRegister(*db_, 2500, 11);
    db_->execute(QStringLiteral("UPDATE QzData SET ENAMN = NULL, UTFARDAT = NULL WHERE ID_KORT % 97 = 0"));
    db_->execute(QStringLiteral("UPDATE QzData SET ENAMN = '', FNAMN = NULL WHERE ID_KORT % 89 = 0"));
    db_->execute(QStringLiteral("UPDATE QzData SET ENAMN = LOWER(ENAMN), FNAMN = UPPER(FNAMN) WHERE ID_KORT % 7 = 0"));
    for (const ColumnInfo &column : TableColumns(*db_, QStringLiteral("QzData"))) columns_ << column.name;
  }

  QString order(const QString &sort) {
    return CardListOrderBy(sort, columns_, RegisterUnit().CardTextColumns, db_->backend());
  }

  // The card ids of one query over the whole list in that order.
  QList<qint64> unwindowed(const QString &sort) {
    QList<qint64> ids;
    for (const QVariantList &row :
         db_->select(QStringLiteral("SELECT ID_KORT FROM QzData WHERE (status > -1) ORDER BY ") + order(sort)).rows)
      ids << row.at(0).toLongLong();
    return ids;
  }

  void openWindowed(RecordSet &set, const QString &sort, int rows) {
    set.SetSql(QStringLiteral("Select * From QzData Where (status > -1)"));
    set.SetWindow(order(sort), rows);
    set.Open();
  }

  static qint64 idAt(const RecordSet &set, int row) {
    return set.CellValue(row, set.FieldByName(QStringLiteral("ID_KORT"))->Index()).toLongLong();
  }
  static qint64 current(const RecordSet &set) {
    return set.FieldByName(QStringLiteral("ID_KORT"))->Value().toLongLong();
  }

  // The cards met walking the set from its first row to its last (or back),
  // in the list's order; the most rows it held on the way.
  static QList<qint64> walk(RecordSet &set, bool backwards, int &held) {
    QList<qint64> ids;
    held = 0;
    if (backwards) {
      for (set.Last(); !set.Bof(); set.Prior()) {
        ids.prepend(current(set));
        held = std::max(held, set.HeldRows());
      }
    } else {
      for (set.First(); !set.Eof(); set.Next()) {
        ids << current(set);
        held = std::max(held, set.HeldRows());
      }
    }
    return ids;
  }

  QStringList columns_;
};

#define WINDOWED_LIST_CASE(Name) CARD_REGISTER_CASE_WITH(cardwindow, Name, WindowedListCase, CaseEngines::Both)

}  // namespace

// Walking the sorted list from either end gives exactly the rows of one
// query over the whole list, in every sort the main window offers, with
// never more than a few windows held.
WINDOWED_LIST_CASE(WindowsJoinedGiveOneQuery) {
  for (const char *sort : kSorts) {
    SCOPED_TRACE(sort);
    const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
    ASSERT_GT(whole.size(), 2000);
    RecordSet set(db_);
    openWindowed(set, QString::fromLatin1(sort), 97);
    EXPECT_EQ(set.RecordCount(), whole.size());
    EXPECT_EQ(set.HeldRows(), 97);
    for (const bool backwards : {false, true}) {
      int held = 0;
      EXPECT_EQ(walk(set, backwards, held), whole) << (backwards ? "backwards" : "forwards");
      EXPECT_LE(held, RecordSet::kHeldWindows * 97);
    }
  }
}

// A cell anywhere, asked for in any order (the list's ends, across a
// window's edges either way, far jumps from any row held), shows the row
// that one query over the whole list has at its place.
WINDOWED_LIST_CASE(CellsAnywhereShowTheirRow) {
  for (const char *sort : kSorts) {
    SCOPED_TRACE(sort);
    const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
    const int last = static_cast<int>(whole.size()) - 1;
    RecordSet set(db_);
    openWindowed(set, QString::fromLatin1(sort), 50);
    QList<int> rows = {last, 0, last - 49, last - 50, 1200, 1175, 1174, 1225, 1226, 49, 50, 1999, 700, 701, 699, last};
    quint32 seed = 7;
    for (int i = 0; i < 40; ++i) {
      seed = seed * 1103515245u + 12345u;
      rows << static_cast<int>((seed >> 8) % static_cast<quint32>(whole.size()));
    }
    for (const int row : rows) {
      ASSERT_EQ(idAt(set, row), whole.at(row)) << "row " << row << ": " << set.ReadError().toStdString();
      EXPECT_LE(set.HeldRows(), RecordSet::kHeldWindows * 50);
    }
    EXPECT_TRUE(set.ReadError().isEmpty());
  }
}

// The windows are read in the sort index's order, forwards or backwards:
// no statement sorts (a descending list is the index read backwards, never a
// sort of mixed directions) and none reads whole rows past an offset. The
// rows those statements give are the list's: each row asked for, the rows
// around it and a card located, with NULL keys at both ends of the list.
WINDOWED_LIST_CASE(WindowsReadTheSortIndexEitherWay) {
  QList<QPair<QString, QVariantList>> run;
  db_->setStatementObserver([&run](const QString &sql, const QVariantList &values) {
    if (sql.contains(QStringLiteral("QzData"), Qt::CaseInsensitive) && sql.contains(QStringLiteral("ORDER BY")))
      run.append({sql, values});
  });
  for (const char *sort : {"ENAMN", "ENAMN DESC", "GILTIGTTOM DESC", "Id_Kort DESC"}) {
    SCOPED_TRACE(sort);
    const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
    const int last = static_cast<int>(whole.size()) - 1;
    RecordSet set(db_);
    openWindowed(set, QString::fromLatin1(sort), 50);
    for (const int row : {2300, 2299, 1200, 1251, 1149, 400, 0, last, last - 50, 49, 50, 25})
      ASSERT_EQ(idAt(set, row), whole.at(row)) << "row " << row;
    for (const int place : {1700, 5, last - 3, 60}) {
      ASSERT_TRUE(set.LocateRow(QStringLiteral("ID_KORT"), whole.at(place)));
      EXPECT_EQ(set.RecNo(), place + 1);
      for (const int row : {place - 1, place + 1})
        if (row >= 0 && row <= last) EXPECT_EQ(idAt(set, row), whole.at(row)) << "row " << row;
    }
  }
  db_->setStatementObserver({});
  ASSERT_GT(run.size(), 20);
  // A table this small is otherwise read whole and sorted: PostgreSQL is
  // asked for a plan without a sort where the index can give the order.
  const QStringList planOptions = {QStringLiteral("enable_seqscan"), QStringLiteral("enable_bitmapscan"),
                                   QStringLiteral("enable_sort")};
  if (onPg())
    for (const QString &option : planOptions) db_->execute(QStringLiteral("SET %1 = off").arg(option));
  // PostgreSQL explains no statement with parameters: their values go in
  // as literals.
  const auto literal = [](const QVariant &value) {
    if (value.typeId() == QMetaType::QString)
      return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return value.toString();
  };
  for (auto [sql, values] : run) {
    SCOPED_TRACE(sql.toStdString());
    if (onPg()) {
      for (const QVariant &value : values) sql.replace(sql.indexOf(QLatin1Char('?')), 1, literal(value));
      values.clear();
    }
    EXPECT_FALSE(sql.startsWith(QStringLiteral("SELECT * ")) && sql.contains(QStringLiteral(" OFFSET ")));
    QStringList plan;
    for (const QVariantList &row :
         db_->select((onPg() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, values).rows)
      plan << (onPg() ? row.first() : row.last()).toString();
    const QString text = plan.join(QLatin1Char('\n'));
    if (onPg())
      EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bSort\\b")))) << text.toStdString();
    else
      EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
  }
  if (onPg())
    for (const QString &option : planOptions) db_->execute(QStringLiteral("RESET %1").arg(option));
}

// Locating a card reads the window around it (its place from a count before
// its key) and no other; a card the list lacks leaves the cursor. A row the
// set deletes or appends itself neither shifts the rows that follow nor
// comes twice.
WINDOWED_LIST_CASE(LocateDeleteAndAppendKeepTheWindows) {
  const QList<qint64> whole = unwindowed(QStringLiteral("ENAMN"));
  ASSERT_GT(whole.size(), 1300);
  RecordSet set(db_);
  openWindowed(set, QStringLiteral("ENAMN"), 100);
  EXPECT_FALSE(set.LocateRow(QStringLiteral("ID_KORT"), 999999));
  EXPECT_EQ(set.RecNo(), 1);

  ASSERT_TRUE(set.LocateRow(QStringLiteral("ID_KORT"), whole.at(1234)));
  EXPECT_EQ(set.RecNo(), 1235);
  EXPECT_EQ(set.HeldRows(), 100);
  for (const int row : {1184, 1233, 1235, 1283}) EXPECT_EQ(idAt(set, row), whole.at(row));
  ASSERT_TRUE(set.LocateRow(QStringLiteral("ID_KORT"), whole.at(3)));
  EXPECT_EQ(set.RecNo(), 4);

  // A card deleted, and one appended that sorts first.
  set.Delete();
  EXPECT_EQ(set.RecordCount(), whole.size() - 1);
  EXPECT_EQ(current(set), whole.at(4));
  set.Append();
  const qint64 added = 900001;
  set.FieldByName(QStringLiteral("ID_KORT"))->SetValue(added);
  set.FieldByName(QStringLiteral("ID_PERSON"))->SetValue(added);
  set.FieldByName(QStringLiteral("STATUS"))->SetValue(1);
  set.FieldByName(QStringLiteral("ENAMN"))->SetValue(QStringLiteral("Aaberg"));
  set.Post();
  EXPECT_EQ(set.RecordCount(), whole.size());
  EXPECT_EQ(set.RecNo(), set.RecordCount());
  int held = 0;
  QList<qint64> walked = walk(set, false, held);
  QList<qint64> expected = whole;
  expected.removeAt(3);
  expected << added;
  EXPECT_EQ(walked, expected);
}

// A card far beyond the first window is placed where one query over the
// whole list has it, in both directions of each kind of sort column, for
// cards with NULL or empty keys, keys equal up to case and equal keys; the
// rows around it are those of the query.
WINDOWED_LIST_CASE(LocatePlacesCardsBeyondTheWindows) {
  const int windowRows = 50;
  for (const char *sort : {"ENAMN", "ENAMN DESC", "FNAMN", "FNAMN DESC", "UTFARDAT", "UTFARDAT DESC", "ID_KORT DESC"}) {
    SCOPED_TRACE(sort);
    const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
    ASSERT_GT(whole.size(), 2000);
    // The first rows beyond the first window, the last row, a sixth of the
    // cards with a NULL or empty key and a sample of the rest.
    QList<int> places = {windowRows, windowRows + 1, static_cast<int>(whole.size()) - 1};
    int nullOrEmpty = 0;
    for (int i = 0; i < whole.size(); ++i) {
      const qint64 id = whole.at(i);
      if (id % 97 == 0 || id % 89 == 0) {
        if (nullOrEmpty++ % 6 == 0) places << i;
      } else if (i % 397 == 17) {
        places << i;
      }
    }
    RecordSet set(db_);
    openWindowed(set, QString::fromLatin1(sort), windowRows);
    for (const int place : places) {
      SCOPED_TRACE(whole.at(place));
      ASSERT_TRUE(set.LocateRow(QStringLiteral("ID_KORT"), whole.at(place)));
      EXPECT_EQ(set.RecNo(), place + 1);
      EXPECT_EQ(current(set), whole.at(place));
      for (const int row : {place - 1, place + 1})
        if (row >= 0 && row < whole.size()) EXPECT_EQ(idAt(set, row), whole.at(row));
      EXPECT_LE(set.HeldRows(), RecordSet::kHeldWindows * windowRows);
    }
  }
}

// A click on a column title keeps the selected card wherever the new order
// puts it (beyond the first window, a NULL key, within the first window),
// in both directions; the list holds the window around it and reads on from
// there, either way, to exactly the rows of one query.
WINDOWED_LIST_CASE(ResortKeepsTheCardAndReadsOnInWindows) {
  const QList<qint64> byFirstName = unwindowed(QStringLiteral("FNAMN"));
  ASSERT_GT(byFirstName.size(), 2 * kCardListWindowRows);
  qint64 nullKey = -1;
  for (const qint64 id : byFirstName)
    if (id % 89 == 0 && id % 97 != 0) nullKey = id;
  ASSERT_GT(nullKey, 0);
  for (const qint64 card : {byFirstName.at(kCardListWindowRows + 345), nullKey, byFirstName.at(17)}) {
    SCOPED_TRACE(card);
    ResetCardListState();
    SetCardSortField(QStringLiteral("ENAMN"));
    RunCardListQuery(QStringLiteral("(status > -1)"), nullptr);
    ASSERT_TRUE(cards().LocateRow(QStringLiteral("ID_KORT"), card));
    for (const char *sort : {"FNAMN", "FNAMN DESC"}) {
      SCOPED_TRACE(sort);
      SetCardSortField(QStringLiteral("FNAMN"));
      ASSERT_EQ(cards().Sort(), QString::fromLatin1(sort));
      const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
      const int place = static_cast<int>(whole.indexOf(card));
      EXPECT_EQ(current(cards()), card);
      EXPECT_EQ(cards().RecNo(), place + 1);
      EXPECT_EQ(cards().RecordCount(), whole.size());
      EXPECT_LE(cards().HeldRows(), kCardListWindowRows);
      QList<qint64> after;
      for (; !cards().Eof(); cards().Next()) after << current(cards());
      EXPECT_EQ(after, whole.mid(place));
      ASSERT_TRUE(cards().LocateRow(QStringLiteral("ID_KORT"), card));
      QList<qint64> before;
      for (cards().Prior(); !cards().Bof(); cards().Prior()) before.prepend(current(cards()));
      EXPECT_EQ(before, whole.mid(0, place));
      ASSERT_TRUE(cards().LocateRow(QStringLiteral("ID_KORT"), card));
    }
  }
}

namespace {

// Runs this thread's events until the set's current row stands at its
// exact place: its count, made on another thread, comes back through them.
// False when it has not come within two minutes.
bool WaitForExactPlace(const RecordSet &set) {
  QElapsedTimer waited;
  waited.start();
  while (!set.PlaceKnown() && waited.elapsed() < ScaledMs(120000)) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return set.PlaceKnown();
}

// The statements a connection runs while Work runs.
template <typename Work>
QStringList StatementsOf(DbConnection &connection, Work work) {
  QStringList statements;
  connection.setStatementObserver([&statements](const QString &sql, const QVariantList &) { statements << sql; });
  work();
  connection.setStatementObserver({});
  return statements;
}

QStringList Counting(const QStringList &statements) {
  return statements.filter(QRegularExpression(QStringLiteral("\\bCOUNT\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption));
}

}  // namespace

// A card located for a person to see comes at once with the rows around it,
// at the place given for it, without a count on the set's connection; its
// exact place, counted on a connection of its own, then moves the rows held,
// the current row and the model's rows there. Estimates at the list's start
// for a card at its end, short of the place, beyond it, and exact.
WINDOWED_LIST_CASE(LocatePlacedLaterCountsThePlaceElsewhere) {
  const int windowRows = 50;
  for (const char *sort : {"FNAMN", "ENAMN DESC"}) {
    SCOPED_TRACE(sort);
    const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
    const int last = static_cast<int>(whole.size()) - 1;
    RecordSet set(db_);
    openWindowed(set, QString::fromLatin1(sort), windowRows);
    RecordSetModel model(&set);
    const int id = set.FieldByName(QStringLiteral("ID_KORT"))->Index();
    struct Case {
      int place;
      int estimate;
    };
    for (const Case c : {Case{last - 2, 0}, Case{1700, 900}, Case{300, 2000}, Case{1234, 1234}}) {
      SCOPED_TRACE(c.place);
      const QStringList statements = StatementsOf(*db_, [&] {
        ASSERT_TRUE(set.LocateRowPlacedLater(QStringLiteral("ID_KORT"), whole.at(c.place), c.estimate));
      });
      EXPECT_EQ(Counting(statements), QStringList());
      EXPECT_FALSE(set.PlaceKnown());
      EXPECT_EQ(current(set), whole.at(c.place));
      const int shown = set.RecNo() - 1;
      EXPECT_EQ(shown, c.estimate);
      for (const int step : {-1, 1})
        if (shown + step >= 0 && c.place + step >= 0 && c.place + step <= last)
          EXPECT_EQ(idAt(set, shown + step), whole.at(c.place + step)) << step;
      const QPersistentModelIndex selected(model.index(shown, id));
      ASSERT_TRUE(WaitForExactPlace(set));
      EXPECT_EQ(set.RecNo(), c.place + 1);
      EXPECT_EQ(current(set), whole.at(c.place));
      EXPECT_EQ(selected.row(), c.place);
      EXPECT_EQ(model.data(selected).toLongLong(), whole.at(c.place));
      for (const int row : {c.place - 1, c.place + 1, 0, last})
        if (row >= 0 && row <= last) EXPECT_EQ(idAt(set, row), whole.at(row)) << "row " << row;
      EXPECT_LE(set.HeldRows(), RecordSet::kHeldWindows * windowRows);
    }
    int held = 0;
    EXPECT_EQ(walk(set, false, held), whole);
    EXPECT_EQ(walk(set, true, held), whole);
  }
}

// While the current card stands at an estimated place, rows next to those
// held are read from their keys; a cell far off stays empty without a read,
// and a move there, a move far from the card, a bookmark or a search for
// another card first take the card's exact place.
WINDOWED_LIST_CASE(FarPlacesWaitForTheExactPlace) {
  const QList<qint64> whole = unwindowed(QStringLiteral("FNAMN"));
  const int last = static_cast<int>(whole.size()) - 1;
  RecordSet set(db_);
  openWindowed(set, QStringLiteral("FNAMN"), 50);
  const int id = set.FieldByName(QStringLiteral("ID_KORT"))->Index();
  const auto locate = [&](int place, int estimate) {
    EXPECT_TRUE(set.LocateRowPlacedLater(QStringLiteral("ID_KORT"), whole.at(place), estimate));
    EXPECT_FALSE(set.PlaceKnown());
  };

  locate(1800, 600);
  EXPECT_EQ(StatementsOf(*db_, [&] { EXPECT_EQ(set.CellValue(100, id), QVariant()); }), QStringList());
  EXPECT_EQ(idAt(set, 600 + 40), whole.at(1840));
  EXPECT_EQ(idAt(set, 600 - 40), whole.at(1760));
  EXPECT_FALSE(set.PlaceKnown());
  set.Last();
  EXPECT_TRUE(set.PlaceKnown());
  EXPECT_EQ(current(set), whole.last());
  EXPECT_EQ(set.RecNo(), last + 1);
  EXPECT_EQ(idAt(set, 100), whole.at(100));

  locate(1500, 200);
  EXPECT_EQ(set.MoveBy(-1000), -1000);
  EXPECT_TRUE(set.PlaceKnown());
  EXPECT_EQ(current(set), whole.at(500));

  locate(40, 2000);
  set.First();
  EXPECT_EQ(current(set), whole.first());
  EXPECT_EQ(set.RecNo(), 1);

  locate(2100, 10);
  const RecordSet::Bookmark mark = set.GetBookmark();
  EXPECT_TRUE(set.PlaceKnown());
  EXPECT_EQ(mark, 2101);
  set.First();
  set.GotoBookmark(mark);
  EXPECT_EQ(current(set), whole.at(2100));

  locate(700, 1900);
  ASSERT_TRUE(set.LocateRow(QStringLiteral("ID_KORT"), whole.at(5)));
  EXPECT_TRUE(set.PlaceKnown());
  EXPECT_EQ(set.RecNo(), 6);
  for (const int row : {4, 6, 699, 700, 701})
    EXPECT_EQ(idAt(set, row), whole.at(row)) << "row " << row;
}

// A grid that shows the card at its estimated place keeps showing it, and
// the same rows around it, once the card takes its exact place: the current
// cell and the view go with the rows, only the scroll bar moves.
WINDOWED_LIST_CASE(TheGridGoesWithTheRowsToTheirPlace) {
  const QList<qint64> whole = unwindowed(QStringLiteral("ENAMN"));
  RecordSet set(db_);
  openWindowed(set, QStringLiteral("ENAMN"), 100);
  DbGrid grid;
  grid.SetDataSet(&set);
  grid.resize(400, 300);
  grid.show();
  QCoreApplication::processEvents();
  const int id = set.FieldByName(QStringLiteral("ID_KORT"))->Index();
  struct Case {
    int place;
    int estimate;
  };
  for (const Case c : {Case{1900, 700}, Case{600, 1600}}) {
    SCOPED_TRACE(c.place);
    ASSERT_TRUE(set.LocateRowPlacedLater(QStringLiteral("ID_KORT"), whole.at(c.place), c.estimate));
    const QModelIndex shown = grid.model()->index(set.RecNo() - 1, id);
    grid.setCurrentIndex(shown);
    grid.scrollTo(shown, QAbstractItemView::PositionAtCenter);
    // Read before any event is handled: the count runs on another thread and
    // its answer, handled with the events, would move the grid before the
    // estimate was seen.
    const int top = grid.rowAt(0);
    const int scrolled = grid.verticalScrollBar()->value();
    ASSERT_FALSE(set.PlaceKnown()) << "the count came back before the grid's top row was read";
    ASSERT_GE(top, 0);
    ASSERT_TRUE(WaitForExactPlace(set));
    // The grid follows on later events (its layout is redone on a timer).
    (void)QTest::qWaitFor([&] { return grid.rowAt(0) == top + c.place - c.estimate; }, ScaledMs(60000));
    EXPECT_EQ(grid.currentIndex().row(), c.place);
    EXPECT_EQ(grid.rowAt(0), top + c.place - c.estimate);
    EXPECT_NE(grid.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(grid.model()->data(grid.currentIndex()).toLongLong(), whole.at(c.place));
    EXPECT_EQ(grid.model()->data(grid.model()->index(grid.rowAt(0), id)).toLongLong(), whole.at(grid.rowAt(0)));
  }
}

// A click on a column title in a list longer than the rows the list holds
// shows the kept card with the rows around it without counting the rows
// before it on the list's connection; its place comes after, counted
// elsewhere. A click back (the reverse order) puts it at once where the
// reverse has it.
WINDOWED_LIST_CASE(ResortShowsTheKeptCardBeforeItsPlaceIsCounted) {
  db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN, FNAMN) "
                              "SELECT ID_KORT + 100000, ID_PERSON + 100000, PFILTER, STATUS, KON, PASSAGE, FNAMN, ENAMN "
                              "FROM QzData"));
  const QList<qint64> bySurname = unwindowed(QStringLiteral("ENAMN"));
  ASSERT_GT(bySurname.size(), RecordSet::kHeldWindows * kCardListWindowRows);
  ResetCardListState();
  SetCardSortField(QStringLiteral("ENAMN"));
  RunCardListQuery(QStringLiteral("(status > -1)"), nullptr);
  const qint64 card = bySurname.at(bySurname.size() / 2);
  ASSERT_TRUE(cards().LocateRow(QStringLiteral("ID_KORT"), card));
  DbConnection &program = frmDB()->ADOConnection1;
  for (const char *sort : {"FNAMN", "FNAMN DESC"}) {
    SCOPED_TRACE(sort);
    const int before = cards().RecNo();
    const QStringList statements = StatementsOf(program, [] { SetCardSortField(QStringLiteral("FNAMN")); });
    ASSERT_EQ(cards().Sort(), QString::fromLatin1(sort));
    EXPECT_EQ(Counting(statements), QStringList());
    const QList<qint64> whole = unwindowed(QString::fromLatin1(sort));
    const int place = static_cast<int>(whole.indexOf(card));
    EXPECT_EQ(current(cards()), card);
    const int shown = cards().RecNo() - 1;
    for (const int step : {-1, 1}) EXPECT_EQ(idAt(cards(), shown + step), whole.at(place + step)) << step;
    if (cards().Sort().endsWith(QStringLiteral(" DESC"))) EXPECT_EQ(cards().RecNo(), whole.size() - before + 1);
    ASSERT_TRUE(WaitForExactPlace(cards()));
    EXPECT_EQ(cards().RecNo(), place + 1);
    EXPECT_EQ(current(cards()), card);
    EXPECT_EQ(idAt(cards(), place + 1), whole.at(place + 1));
  }
}

// A click on the title of a column that has no sort index of its own (the
// telephone, the status, the postal town and the e-mail are shown by
// default) gives the rows of one query over the whole list in that order,
// both ways, across NULL, empty, equal and case-equal keys, in a list
// narrowed by a search too; the selected card is kept at its place. The
// first click makes the column's sort index, once, in a step the progress
// window shows; a register that cannot take it (read-only) is sorted
// without, to the same rows.
WINDOWED_LIST_CASE(ResortByColumnsWithoutSortIndex) {
  db_->execute(QStringLiteral("UPDATE QzData SET TELEFON = NULL, POSTNRORT = NULL WHERE ID_KORT % 31 = 0"));
  db_->execute(QStringLiteral("UPDATE QzData SET TELEFON = '', EPOST = '' WHERE ID_KORT % 37 = 0"));
  db_->execute(QStringLiteral("UPDATE QzData SET TELEFON = '070-1234567' WHERE ID_KORT % 13 = 0"));
  db_->execute(QStringLiteral("UPDATE QzData SET TELEFON = 'Ankn. ' || (ID_KORT % 5) WHERE ID_KORT % 11 = 0"));
  db_->execute(QStringLiteral("UPDATE QzData SET TELEFON = 'ANKN. ' || (ID_KORT % 5) WHERE ID_KORT % 17 = 0"));
  db_->execute(QStringLiteral("UPDATE QzData SET STATUS = NULL WHERE ID_KORT % 43 = 0"));
  db_->execute(QStringLiteral("UPDATE QzData SET EPOST = 'Åsa.' || ID_KORT || '@exempel.se' WHERE ID_KORT % 7 = 0"));
  const QString surnames = QStringLiteral("(status > -1) AND (ENAMN Like 'B%' or ENAMN Like 'Å%')");
  struct Case {
    const char *column;
    QString where;
  };
  const Case cases[] = {{"TELEFON", QStringLiteral("(status > -1)")},
                        {"STATUS", QStringLiteral("(status > -1)")},
                        {"POSTNRORT", QStringLiteral("(status > -1)")},
                        {"Epost", QStringLiteral("(status > -1)")},
                        {"TELEFON", surnames}};
  const QStringList before = sortIndexes();
  DbConnection &program = frmDB()->ADOConnection1;
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    program.execute(onPg() ? QStringLiteral("SET default_transaction_read_only = %1").arg(readOnly ? "on" : "off")
                           : QStringLiteral("PRAGMA query_only = %1").arg(readOnly ? "ON" : "OFF"));
    for (const Case &c : cases) {
      const QString column = QString::fromLatin1(c.column);
      SCOPED_TRACE((column + QLatin1Char(' ') + c.where).toStdString());
      ASSERT_FALSE(HasCardListIndex(column));
      const QString index = QStringLiteral("idx_sort_") + column.toLower();
      const auto whole = [&](const QString &sort) {
        QList<qint64> ids;
        for (const QVariantList &row :
             db_->select(QStringLiteral("SELECT ID_KORT FROM QzData WHERE ") + c.where + QStringLiteral(" ORDER BY ") +
                         order(sort))
                 .rows)
          ids << row.at(0).toLongLong();
        return ids;
      };
      const QList<qint64> byId = whole(QStringLiteral("ID_KORT"));
      ASSERT_GT(byId.size(), 300);
      // A card beyond the first window, one early in the list.
      for (const qint64 card : {byId.at(byId.size() - 40), byId.at(3)}) {
        SCOPED_TRACE(card);
        ResetCardListState();
        RunCardListQuery(c.where, nullptr);
        ASSERT_TRUE(cards().LocateRow(QStringLiteral("ID_KORT"), card));
        for (const QString &sort : {column, column + QStringLiteral(" DESC")}) {
          SCOPED_TRACE(sort.toStdString());
          const bool had = sortIndexes().contains(index);
          RecordingReporter progress;
          SetCardSortField(column);
          ASSERT_EQ(cards().Sort(), sort);
          // Tried once in a session (the list's state) when the register has none.
          const QStringList making = {QStringLiteral("Skapar index för kortlistans sortering... /1"),
                                      QStringLiteral("step"), QStringLiteral("end")};
          EXPECT_EQ(progress.calls, !had && sort == column ? making : QStringList());
          EXPECT_EQ(sortIndexes().contains(index), !readOnly);
          const QList<qint64> expected = whole(sort);
          const int place = static_cast<int>(expected.indexOf(card));
          EXPECT_EQ(current(cards()), card);
          EXPECT_EQ(cards().RecNo(), place + 1);
          EXPECT_EQ(cards().RecordCount(), expected.size());
          QList<qint64> after;
          for (; !cards().Eof(); cards().Next()) after << current(cards());
          EXPECT_EQ(after, expected.mid(place));
          QList<qint64> listed;
          for (cards().Last(); !cards().Bof(); cards().Prior()) listed.prepend(current(cards()));
          EXPECT_EQ(listed, expected);
          ASSERT_TRUE(cards().LocateRow(QStringLiteral("ID_KORT"), card));
          EXPECT_EQ(cards().RecNo(), place + 1);
        }
      }
    }
  }
  // Making an index, or failing to, leaves the session its usual lock wait.
  if (onPg()) EXPECT_EQ(program.selectValue(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("10s"));
  QStringList indexes = before;
  for (const char *column : {"epost", "postnrort", "status", "telefon"}) indexes << QStringLiteral("idx_sort_") + column;
  indexes.sort();
  EXPECT_EQ(sortIndexes(), indexes);
}

// Another program writing to the register when the list is first sorted by
// a column without a sort index: the index is not waited for (the list
// sorts without it, the log says why) and the connection waits for locks
// again afterwards.
CARD_REGISTER_CASE_WITH(cardwindow, SortIndexNotWaitedFor, WindowedListCase, CaseEngines::SQLiteOnly) {
  DbConnection other;
  other.open(BuildConnectionString(sqliteFile(), {}, {}, {}));
  other.beginWrite();  // BEGIN IMMEDIATE
  RunCardListQuery(QStringLiteral("(status > -1)"), nullptr);
  const qsizetype logged = SessionLogList().size();
  SetCardSortField(QStringLiteral("TELEFON"));
  EXPECT_EQ(cards().Sort(), QStringLiteral("TELEFON"));
  EXPECT_FALSE(sortIndexes().contains(QStringLiteral("idx_sort_telefon")));
  ASSERT_EQ(SessionLogList().size(), logged + 1);
  EXPECT_TRUE(SessionLogList().last().contains(
      QStringLiteral("Index för kortlistans sortering på TELEFON kunde inte skapas, listan sorteras utan det: ")))
      << SessionLogList().last().toStdString();
  EXPECT_EQ(frmDB()->ADOConnection1.selectValue(QStringLiteral("PRAGMA busy_timeout")).toInt(), 10000);
  QList<qint64> listed;
  for (cards().First(); !cards().Eof(); cards().Next()) listed << current(cards());
  EXPECT_EQ(listed, unwindowed(QStringLiteral("TELEFON")));
  other.rollback();
}

// A grid's model has a row for every card and reads the rows a view asks
// for; a window that cannot be read leaves its rows empty and is said once,
// after the drawing, while the rows held still show.
WINDOWED_LIST_CASE(ModelReadsWindowsAndKeepsRowsWhenOneFails) {
  UiRecorder ui;
  const QList<qint64> whole = unwindowed(QStringLiteral("FNAMN"));
  RecordSet set(db_);
  openWindowed(set, QStringLiteral("FNAMN"), 100);
  RecordSetModel model(&set);
  const int id = set.FieldByName(QStringLiteral("ID_KORT"))->Index();
  EXPECT_EQ(model.rowCount(), whole.size());
  EXPECT_EQ(model.data(model.index(model.rowCount() - 1, id)).toLongLong(), whole.last());
  EXPECT_EQ(model.data(model.index(1999, id)).toLongLong(), whole.at(1999));

  db_->execute(QStringLiteral("ALTER TABLE QzData RENAME TO QzGone"));
  ui.answerBox(1);
  EXPECT_EQ(model.data(model.index(20, id)), QVariant(QString()));
  EXPECT_EQ(model.data(model.index(21, id)), QVariant(QString()));
  EXPECT_TRUE(ui.boxes().empty());
  QCoreApplication::processEvents();
  db_->execute(QStringLiteral("ALTER TABLE QzGone RENAME TO QzData"));
  EXPECT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(model.rowCount(), whole.size());
  EXPECT_EQ(model.data(model.index(1999, id)).toLongLong(), whole.at(1999));
  EXPECT_EQ(model.data(model.index(22, id)), QVariant(QString()));
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.boxes().size(), 1u);
}
