// The filter grammar: single conditions in both date forms, whole filters
// from lists and from controls, the refusal of names and values that would
// change the query, and the conditions run against a card table.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "pg_fixture.h"
#include "tests/support/card_register.h"
#include "common/text/locale_formats.h"
#include "database/filter_clauses.h"
#include "database/ui/filter_controls.h"
#include "tests/support/test_support.h"

using namespace database;

namespace {

class filter : public PgFixture {};

struct Case {
  const char *field;
  const char *value;
  const char *quoted;  // the condition with '...' dates
  const char *jet;     // the condition with #...# dates
};

}  // namespace

TEST_F(filter, DateAndPeriodConditions) {
  const Case cases[] = {
      // Days: the day after with an open end, up to the day before, the whole day.
      {"Date:Utfardat", ">2018-06-12", "(Utfardat >= '2018-06-13')", "(Utfardat >= #2018-06-13#)"},
      {"Date:Utfardat", "> 2018-12-31", "(Utfardat >= '2019-01-01')", "(Utfardat >= #2019-01-01#)"},
      {"Date:F", "<2018-03-01", "(F < '2018-03-01')", "(F < #2018-03-01#)"},
      {"Date:F", "2018-06-12", "(F >= '2018-06-12') and (F < '2018-06-13')",
       "(F >= #2018-06-12#) and (F < #2018-06-13#)"},
      {"date:F", "<>2018-06-12", "(F >= '2018-06-12') and (F < '2018-06-13')",
       "(F >= #2018-06-12#) and (F < #2018-06-13#)"},
      // Months: next month open, up to the month before, the whole month.
      {"Date:F", "<2018-03", "(F < '2018-03-01')", "(F < #2018-03-01#)"},
      {"Date:F", "<2018-01", "(F < '2018-01-01')", "(F < #2018-01-01#)"},
      {"Date:F", ">2018-12", "(F >= '2019-01-01')", "(F >= #2019-01-01#)"},
      {"Date:F", "2019-02", "(F >= '2019-02-01') and (F < '2019-03-01')",
       "(F >= #2019-02-01#) and (F < #2019-03-01#)"},
      {"Date:F", "=2020-02", "(F >= '2020-02-01') and (F < '2020-03-01')",
       "(F >= #2020-02-01#) and (F < #2020-03-01#)"},
      // Years.
      {"Date:Utfardat", "2018", "(Utfardat >= '2018-01-01') and (Utfardat < '2019-01-01')",
       "(Utfardat >= #2018-01-01#) and (Utfardat < #2019-01-01#)"},
      {"Date:F", ">2018", "(F >= '2019-01-01')", "(F >= #2019-01-01#)"},
      {"Date:F", "<2018", "(F < '2018-01-01')", "(F < #2018-01-01#)"},
      // No date form: nothing; parts that are no date: a period no row meets.
      {"Date:F", "(Tomt)", "", ""},
      {"Date:F", ">", "", ""},
      {"Date:F", "12345", "", ""},
      {"Date:F", "2018-13-45", "(1 = 0)", "(1 = 0)"},
      {"Date:F", "2018-1x", "(1 = 0)", "(1 = 0)"},
      {"Date:F", "abcd", "(1 = 0)", "(1 = 0)"},
      // Periods: either end open; the to part is read as a date and moved a day.
      {"Period:F", "2018-01-01 - ", "(F >= '2018-01-01')", "(F >= #2018-01-01#)"},
      {"Period:F", " - 2018-01-31", "(F < '2018-02-01')", "(F < #2018-02-01#)"},
      {"period:F", "2018-01-01 - 2018-01-31", "(F >= '2018-01-01') and (F < '2018-02-01')",
       "(F >= #2018-01-01#) and (F < #2018-02-01#)"},
      {"Period:F", "2018-02-28", "(F >= '2018-02-28') and (F < '2018-03-01')",
       "(F >= #2018-02-28#) and (F < #2018-03-01#)"},
      {"Period:F", " - abc", "(F < '1899-12-31')", "(F < #1899-12-31#)"},
      // A from part that is no date: quoted as typed, or no bound in the Jet form.
      {"Period:F", "x' or '1'='1 - ", "(F >= 'x'' or ''1''=''1')", ""},
      {"Period:F", "2018-06-12# or 1=1 or #2018-01-01 - ", "(F >= '2018-06-12# or 1=1 or #2018-01-01')",
       ""},
  };
  for (const Case &c : cases) {
    const QString field = QString::fromUtf8(c.field);
    const QString value = QString::fromUtf8(c.value);
    const bool period = field.startsWith(QStringLiteral("period:"), Qt::CaseInsensitive);
    for (const bool jet : {false, true}) {
      const QString got = period ? BuildPeriodCondition(field, value, jet)
                                 : BuildDateCondition(field, value, jet);
      EXPECT_EQ(got, QString::fromUtf8(jet ? c.jet : c.quoted)) << c.field << " " << c.value << " jet " << jet;
    }
  }
}

TEST_F(filter, DatesIgnoreTheLocalesShortForm) {
  LocaleFormats us;
  us.dateSeparator = QLatin1Char('/');
  us.shortDateFormat = QStringLiteral("m/d/yyyy");
  ScopedLocaleFormats scoped(us);
  EXPECT_EQ(BuildDateCondition(QStringLiteral("Date:Utfardat"), QStringLiteral(">2018-06-12"), false),
            QStringLiteral("(Utfardat >= '2018-06-13')"));
  EXPECT_EQ(BuildDateCondition(QStringLiteral("Date:Utfardat"), QStringLiteral("<2018-06-12"), true),
            QStringLiteral("(Utfardat < #2018-06-12#)"));
  // A day typed in the locale's own form is written as a stored date.
  EXPECT_EQ(BuildDateCondition(QStringLiteral("Date:F"), QStringLiteral("06/12/2018"), false),
            QStringLiteral("(F >= '2018-06-12') and (F < '2018-06-13')"));
  EXPECT_EQ(BuildPeriodCondition(QStringLiteral("F"), QStringLiteral(" - 6/30/2018"), false),
            QStringLiteral("(F < '2018-07-01')"));
}

TEST_F(filter, TextConditions) {
  struct TextCase {
    const char *field;
    const char *value;
    bool text;
    const char *expected;
  };
  const TextCase cases[] = {
      // Without an operator: a prefix match whatever the field, quotes doubled.
      {"Enamn", "O'Brien", true, "(Enamn Like 'O''Brien%')"},
      {"Status", "1", false, "(Status Like '1%')"},
      {"Enamn", "Å\"x\"ö  ", true, "(Enamn Like 'Å\"x\"ö  %')"},
      // Operators, exact values in double quotes.
      {"Status", "=1", false, "Status = 1"},
      {"Status", "> -2.5", false, "Status > -2.5"},
      {"Enamn", "<>Öberg", true, "Enamn <> 'Öberg'"},
      {"Fnamn", "\"Anna\"", true, "Fnamn = 'Anna'"},
      {"Fnamn", "<\"An'na\"", true, "Fnamn < 'An''na'"},
      // Empty and NULL.
      {"F", "(Tomt)", true, "(F = '') or (F is null)"},
      {"F", "(empty)", false, "(F is null)"},
      {"F", "<>", true, "(F = '') or (F is null)"},
      {"F", "(Null)", true, "(F is null)"},
      {"F", "\"\"", true, "(F = '') or (F is null)"},
      {"F", "\"\"", false, "(F is null)"},
      {"F", "=\"\"", true, "(F = '') or (F is null)"},
      {"F", "<>(nil)", false, "(F is null)"},
      // A value for a field that is no text field must be a number.
      {"Status", "=1 or 1=1", false, "(1 = 0)"},
      {"Status", "=1; delete from QzData", false, "(1 = 0)"},
      {"Status", "=1 --", false, "(1 = 0)"},
      {"Status", "=1)", false, "(1 = 0)"},
      {"Status", "=1e5", false, "(1 = 0)"},
      {"Status", "=1.", false, "(1 = 0)"},
      {"Status", "=\"4\"", false, "Status = 4"},
      // The same text on a text field is only a value.
      {"Enamn", "=1 or 1=1", true, "Enamn = '1 or 1=1'"},
      {"Enamn", "=x'; delete from QzData; --", true, "Enamn = 'x''; delete from QzData; --'"},
  };
  for (const TextCase &c : cases)
    EXPECT_EQ(BuildTextCondition(QString::fromUtf8(c.field), QString::fromUtf8(c.value), c.text),
              QString::fromUtf8(c.expected))
        << c.field << " " << c.value;
}

TEST_F(filter, WordSearch) {
  EXPECT_EQ(BuildLikeCondition(QStringLiteral("an sv"), QStringLiteral("Enamn;Fnamn"), WordStart::On),
            QStringLiteral("(Enamn Like 'an%' or Enamn Like '% an%' or Fnamn Like 'an%' or Fnamn Like '% an%')"
                           " and (Enamn Like 'sv%' or Enamn Like '% sv%' or Fnamn Like 'sv%' or Fnamn Like '% sv%')"));
  // Entries name=caption by their name; several blanks give empty words;
  // a list item that is no plain name adds nothing.
  EXPECT_EQ(BuildLikeCondition(QStringLiteral("o'b  x"),
                               QStringLiteral("Enamn=Efternamn\tx) or (1=1;Fnamn=Förnamn"), WordStart::Off),
            QStringLiteral("(Enamn Like 'o''b%' or Fnamn Like 'o''b%') and (Enamn Like '%' or Fnamn Like '%')"
                           " and (Enamn Like 'x%' or Fnamn Like 'x%')"));
  EXPECT_EQ(BuildLikeCondition(QStringLiteral("x"), QStringLiteral("a b;"), WordStart::On), QString());
}

TEST_F(filter, FieldNames) {
  for (const char *name : {"Enamn", "QzData.Enamn", "[Enamn]", "[QzData].[Enamn]", "Extra_1", "Kön"})
    EXPECT_TRUE(IsPlainFieldName(QString::fromUtf8(name))) << name;
  for (const char *name : {"", "Enamn) or (1=1", "a.b.c", "Enamn--", "[]", "x y", "Enamn;", "[Enamn", "F'"})
    EXPECT_FALSE(IsPlainFieldName(QString::fromUtf8(name))) << name;

  // Each builder that takes a name refuses one that is not plain.
  EXPECT_EQ(BuildPeriodCondition(QStringLiteral("Period:F) or (1=1"), QStringLiteral("2018"), false), QString());
  EXPECT_EQ(BuildDateCondition(QStringLiteral("Date:F;drop table x"), QStringLiteral("2018"), false), QString());
  EXPECT_EQ(BuildFilterWhereCore({QStringLiteral("Enamn) or (1=1"), QStringLiteral("Status")},
                                 {QStringLiteral("x"), QStringLiteral("=2")}, {}, {}, false, WordStart::On),
            QStringLiteral(" ( Status = 2 ) "));
}

TEST_F(filter, FilterWhereFromLists) {
  // Blanks of " ( ", " ) " and " AND " exactly.
  EXPECT_EQ(BuildFilterWhere({QStringLiteral("Status"), QStringLiteral("Enamn")},
                             {QStringLiteral("=1"), QStringLiteral("Ander")}, QString(),
                             QStringLiteral("Enamn"), nullptr, WordStart::On),
            QStringLiteral(" ( Status = 1 )  AND  ( (Enamn Like 'Ander%') ) "));

  // Every kind of entry in one filter; empty values and date entries without
  // a date form are skipped; ";" and TAB separate both lists.
  const QStringList names = {QStringLiteral("Date:Utfardat"), QString(), QStringLiteral("enamn"),
                             QStringLiteral("Period:Skapat"), QStringLiteral("Date:Senast"),
                             QStringLiteral("Kon")};
  const QStringList values = {QStringLiteral("2018"), QStringLiteral("an"), QStringLiteral("=Ö"),
                              QStringLiteral(" - 2018-01-31"), QStringLiteral("(Tomt)"), QString()};
  const QString expected = QStringLiteral(
      " ( (Utfardat >= #2018-01-01#) and (Utfardat < #2019-01-01#) )  AND "
      " ( (Enamn Like 'an%' or Enamn Like '% an%' or Fnamn Like 'an%' or Fnamn Like '% an%') )  AND "
      " ( enamn = 'Ö' )  AND  ( (Skapat < #2018-02-01#) ) ");
  EXPECT_EQ(BuildFilterWhereCore(names, values, QStringLiteral("Enamn=Efternamn;Fnamn=Förnamn"),
                                 QStringLiteral("Fnamn;ENAMN\tPersonnr"), true, WordStart::On),
            expected);
  // A text field is a whole item of the list: "Enamn" is not "Enamn2".
  EXPECT_EQ(BuildFilterWhereCore({QStringLiteral("Enamn")}, {QStringLiteral("=x")}, {},
                                 QStringLiteral("Enamn2;Fnamn"), false, WordStart::On),
            QStringLiteral(" ( (1 = 0) ) "));
  EXPECT_EQ(BuildFilterWhereCore({}, {}, {}, {}, false, WordStart::On), QString());
}

TEST_F(filter, WhereFromControls) {
  QComboBox name;
  name.setEditable(true);
  name.setToolTip(QStringLiteral("Enamn"));
  name.setEditText(QStringLiteral("O'B"));
  QLineEdit status;
  status.setToolTip(QStringLiteral("Status"));
  status.setText(QStringLiteral("=3"));
  QLineEdit words;
  words.setText(QStringLiteral("an"));
  QLineEdit period;
  period.setToolTip(QStringLiteral("Period:Skapat"));
  period.setText(QStringLiteral("2018-01-01 - "));
  QLineEdit injected;
  injected.setToolTip(QStringLiteral("Enamn) or (1=1"));
  injected.setText(QStringLiteral("x"));
  QLineEdit empty;
  empty.setToolTip(QStringLiteral("Fnamn"));
  QLineEdit dated;  // no "Date:" form here: the hint is no plain name
  dated.setToolTip(QStringLiteral("Date:Utfardat"));
  dated.setText(QStringLiteral("2018"));

  const QList<QWidget *> controls = {&name, &status, &words, &period, &injected, &empty, &dated};
  EXPECT_EQ(BuildWhereFromControls(nullptr, controls, QStringLiteral("Enamn;Fnamn"),
                                   QStringLiteral("Enamn\tFnamn"), nullptr),
            QStringLiteral("((Enamn Like 'O''B%')) and (Status = 3) and "
                           "((Enamn Like 'an%' or Enamn Like '% an%' or Fnamn Like 'an%' or Fnamn Like '% an%'))"
                           " and ((Skapat >= '2018-01-01'))"));
  // Leaving one out; "*" makes every field a text field.
  EXPECT_EQ(BuildWhereFromControls(&words, {&status, &words, &name}, QString(), QStringLiteral("*"), nullptr),
            QStringLiteral("(Status = '3') and ((Enamn Like 'O''B%'))"));
}

namespace {

// The conditions run against the test card register, with one more card
// whose names hold an apostrophe and two words.
void CheckConditionsOnTheEngine(DbConnection &db) {
  LoadCardRegister(db);
  db.execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN, FNAMN) "
                            "VALUES (16, 9, 1, 1, 0, 1, ?, ?)"),
             {QStringLiteral("O'Brien"), QStringLiteral("Anna Lena")});
  const auto count = [&db](const QString &where) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM QzData") +
                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    return db.selectValue(sql).toLongLong();
  };

  const QString search = QStringLiteral("Enamn=Efternamn;Fnamn=Förnamn");
  const QString text = QStringLiteral("ENAMN\tFNAMN\tUTFARDAT");
  struct Run {
    const char *field;
    const char *value;
    qint64 rows;
  };
  const Run runs[] = {
      // Searches ignore case for Å, Ä and Ö; quotes stay values.
      {"Enamn", "ö", 4},
      {"Enamn", "ärl", 1},
      {"Fnamn", "ÖSTEN", 2},
      {"Enamn", "o'b", 1},
      {"", "lena", 1},
      {"", "an le", 1},
      {"Fnamn", "(Tomt)", 3},
      {"Enamn", "=öberg", 2},
      {"Enamn", "\"Öberg\"", 2},
      {"Status", "=1", 6},
      {"Status", "<>1", 10},
      {"Status", "4", 1},
      {"Date:Utfardat", "2018", 4},
      {"Date:Utfardat", ">2018-06-01", 2},
      {"Date:Utfardat", "<2013", 1},
      {"Date:Utfardat", "2018-13-45", 0},
      {"Period:Utfardat", "2018-06-01 - 2018-06-08", 2},
      // Attempts to change the query.
      {"Status", "=1 or 1=1", 0},
      {"Status", "=1; delete from QzData", 0},
      {"Status", "=1) or (1=1", 0},
      {"Enamn", "Enamn) or (1=1", 0},
      {"Enamn", "=x' or '1'='1", 0},
      {"Enamn", "x'; delete from QzData; --", 0},
  };
  for (const Run &r : runs) {
    const QString where = BuildFilterWhereCore({QString::fromUtf8(r.field)}, {QString::fromUtf8(r.value)},
                                               search, text, false, WordStart::On);
    EXPECT_EQ(count(where), r.rows) << r.field << " " << r.value << ": " << where.toStdString();
  }
  // A hint that is no column name adds nothing; the rest of the filter runs.
  const QString where = BuildFilterWhereCore({QStringLiteral("Enamn) or (1=1"), QStringLiteral("Status")},
                                             {QStringLiteral("x"), QStringLiteral("=4")}, search, text,
                                             false, WordStart::On);
  EXPECT_EQ(count(where), 1);
  // A value of thousands of characters is one more value.
  const QString longValue = QString(5000, QChar(0x00E5)) + QStringLiteral("' --");
  EXPECT_EQ(count(BuildFilterWhereCore({QStringLiteral("Enamn")}, {longValue}, search, text, false, WordStart::On)), 0);
  EXPECT_EQ(count(QString()), 16) << "the table stays whole";
}

}  // namespace

TEST_F(filter, ConditionsRunOnSQLite) {
  QTemporaryDir dir;
  DbConnection db;
  db.open(BuildConnectionString(dir.filePath(QStringLiteral("Morvik.sqlite")), {}, {}, {}),
          DbConnection::OpenMode::Create);
  CheckConditionsOnTheEngine(db);
}

TEST_F(filter, PgConditionsRunOnPostgreSQL) {
  MORVIK_REQUIRE_PG();
  CheckConditionsOnTheEngine(pg());
}
