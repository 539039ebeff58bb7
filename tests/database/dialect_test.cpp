/*
 * Runs SQL texts through SqlDialect and compares the outcome as text; no database is opened. One
 * loop walks a table of statements in the Jet/T-SQL idiom, each paired with a backend and either
 * the exact rewritten text or the start of the message it is refused with. A refusal arrives as a
 * DbError, so the loop catches it in both branches. A separate test covers the counting of ?
 * placeholders, which has to skip the same literals, bracketed names and comments.
 */
#include <gtest/gtest.h>

#include "database/db_error.h"
#include "database/sql_dialect.h"
#include "tests/support/test_support.h"

namespace {

constexpr DbBackend kLite = DbBackend::SQLite;
constexpr DbBackend kPg = DbBackend::PostgreSQL;
constexpr DbBackend kMs = DbBackend::SqlServer;

// A row is either a rewrite or a refusal, decided by whether expected is null. A refused row
// should give its message: a null one converts to an empty QString, and startsWith on that is true
// for whatever text came.
struct Case {
  const char *sql;
  DbBackend backend;
  const char *expected;  // nullptr: the statement is refused
  const char *message = nullptr;  // the start of the refusal's message
};

// Expected texts are matched character for character, so the case of keywords counts: like becomes
// ilike, LIKE becomes ILIKE. With nested TOPs each limit goes to the end of its own select: TOP 1
// turns into LIMIT 1 before the closing parenthesis, TOP 3 into LIMIT 3 before the trailing
// comment. The PostgreSQL rows add ESCAPE '' where the statement names no escape, because a
// backslash would otherwise be that engine's default escape.
const Case kCases[] = {
    // [name]
    {"SELECT [Enamn] FROM [QzData]", kLite, "SELECT [Enamn] FROM [QzData]"},
    {"SELECT [Enamn] FROM [QzData]", kMs, "SELECT [Enamn] FROM [QzData]"},
    {"SELECT [Enamn], [Order], [Kort nr], [Förnamn] FROM [QzData]", kPg,
     "SELECT Enamn, \"order\", \"kort nr\", \"förnamn\" FROM QzData"},
    {"SELECT [a]]b] FROM t", kPg, "SELECT \"a]b\" FROM t"},
    // TOP n
    {"SELECT TOP 1 Enamn FROM QzData ORDER BY ID DESC", kLite,
     "SELECT Enamn FROM QzData ORDER BY ID DESC LIMIT 1"},
    {"SELECT DISTINCT TOP 5 x FROM t ORDER BY x", kPg, "SELECT DISTINCT x FROM t ORDER BY x LIMIT 5"},
    {"SELECT DISTINCT TOP 5 x FROM t ORDER BY x", kMs, "SELECT DISTINCT TOP 5 x FROM t ORDER BY x"},
    {"select top 3 count(x) from t where y in (select top 1 z from u order by z) -- note", kPg,
     "select count(x) from t where y in (select z from u order by z LIMIT 1) LIMIT 3 -- note"},
    {"SELECT TOP 2 a FROM t UNION SELECT b FROM u", kLite, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT a FROM t UNION SELECT TOP 2 b FROM u", kPg, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT TOP 10 PERCENT a FROM t", kPg, nullptr, "SQL-texten kan inte tolkas"},
    // #dates#
    {"SELECT * FROM t WHERE d = #2018-06-12#", kLite, "SELECT * FROM t WHERE d = '2018-06-12'"},
    {"SELECT * FROM t WHERE d < #2018-06-12 10:15#", kPg, "SELECT * FROM t WHERE d < '2018-06-12 10:15'"},
    {"SELECT * FROM t WHERE d >= #2018-06-12 10:15:30#", kMs,
     "SELECT * FROM t WHERE d >= '2018-06-12 10:15:30'"},
    {"SELECT * FROM t WHERE d = #6/12/2018#", kLite, nullptr, "Ogiltigt datum i SQL-texten: #6/12/2018#"},
    {"SELECT * FROM t WHERE d = #2018-02-30#", kPg, nullptr, "Ogiltigt datum i SQL-texten: #2018-02-30#"},
    // string literals are never changed
    {"SELECT 'O''Brien #1#', '[x] TOP 1 ucase(y) like' FROM t", kPg,
     "SELECT 'O''Brien #1#', '[x] TOP 1 ucase(y) like' FROM t"},
    // UCASE, LCASE, UPPER, LOWER
    {"SELECT UCASE(Enamn), LCASE([Fnamn]) FROM t", kLite, "SELECT UCASE(Enamn), LCASE([Fnamn]) FROM t"},
    {"SELECT UCASE(Enamn), LCASE([Fnamn]) FROM t", kMs, "SELECT UPPER(Enamn), LOWER([Fnamn]) FROM t"},
    {"SELECT id FROM t WHERE length(Name) = ?", kMs, "SELECT id FROM t WHERE LEN(Name) = ?"},
    {"SELECT id FROM t WHERE length(Name) = ?", kLite, "SELECT id FROM t WHERE length(Name) = ?"},
    {"SELECT id FROM t WHERE length(Name) = ?", kPg, "SELECT id FROM t WHERE length(Name) = ?"},
    {"SELECT * FROM t WHERE UCASE([Status]) = '1' AND lower(x) = 'a'", kPg,
     "SELECT * FROM t WHERE UPPER(CAST(Status AS TEXT)) = '1' AND lower(CAST(x AS TEXT)) = 'a'"},
    // LIKE
    {"SELECT * FROM t WHERE Enamn LIKE 'ö%'", kLite, "SELECT * FROM t WHERE Enamn LIKE 'ö%'"},
    {"SELECT * FROM t WHERE Enamn LIKE 'ö%' AND t.[Ort] NOT LIKE ?", kPg,
     "SELECT * FROM t WHERE CAST(Enamn AS TEXT) ILIKE 'ö%' ESCAPE '' AND CAST(t.Ort AS TEXT) NOT "
     "ILIKE ? ESCAPE ''"},
    {"SELECT * FROM t WHERE UCASE(a) LIKE '%' || ? || '%' ORDER BY a", kPg,
     "SELECT * FROM t WHERE CAST(UPPER(CAST(a AS TEXT)) AS TEXT) ILIKE '%' || ? || '%' ESCAPE '' "
     "ORDER BY a"},
    {"SELECT * FROM t WHERE (a || b) like 'x!_%' escape '!'", kPg,
     "SELECT * FROM t WHERE CAST((a || b) AS TEXT) ilike 'x!_%' escape '!'"},
    {"SELECT TOP 1 x FROM t WHERE (x LIKE 'a%')", kPg,
     "SELECT x FROM t WHERE (CAST(x AS TEXT) ILIKE 'a%' ESCAPE '') LIMIT 1"},
    {"SELECT * FROM t WHERE 'abc' LIKE x", kPg, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT * FROM t WHERE ? LIKE x", kPg, nullptr, "SQL-texten kan inte tolkas"},
    // delete * from
    {"delete * from QzData where ID = 1", kLite, "delete from QzData where ID = 1"},
    {"DELETE * FROM [QzData]", kPg, "DELETE FROM QzData"},
    {"DELETE * FROM [QzData]", kMs, "DELETE FROM [QzData]"},
    // texts that cannot be read
    {"SELECT 'abc FROM t", kLite, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT [abc FROM t", kPg, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT * FROM t WHERE d = #2018-06-12", kMs, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT count(* FROM t", kLite, nullptr, "SQL-texten kan inte tolkas"},
    {"SELECT 1 /* open", kPg, nullptr, "SQL-texten kan inte tolkas"},
};

}  // namespace

TEST(dialect, RewriteTable) {
  for (const Case &c : kCases) {
    // The rows share the same few assertions, so the trace is what tells which statement and
    // backend failed.
    SCOPED_TRACE(testing::Message() << c.sql << " [backend " << int(c.backend) << "]");
    const QString sql = QString::fromUtf8(c.sql);
    if (c.expected) {
      try {
        EXPECT_EQ(SqlDialect::rewrite(sql, c.backend), QString::fromUtf8(c.expected));
      } catch (const DbError &e) {
        // Caught here so that one unexpected refusal is reported and the remaining rows still run;
        // an exception leaving the loop would end the test.
        ADD_FAILURE() << "refused: " << e.what();
      }
    } else {
      try {
        const QString out = SqlDialect::rewrite(sql, c.backend);
        // Reached only when rewrite returned instead of throwing; the text it let through is
        // printed.
        ADD_FAILURE() << "not refused: " << out.toStdString();
      } catch (const DbError &e) {
        // Only the start is compared, which leaves room for details after it. The date rows
        // include the offending literal in that start, such as #2018-02-30#, a day the calendar
        // lacks.
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.what();
      }
    }
  }
}

TEST(dialect, ParameterCountIgnoresLiterals) {
  // Of the five question marks, the ones in the string, in the bracketed name and in the comment
  // do not count. The newline ends the comment, so b = ? counts again, giving 2.
  EXPECT_EQ(SqlDialect::parameterCount(QStringLiteral("SELECT '?', [a?] FROM t WHERE a = ? -- ?\n AND b = ?")), 2);
  // An unclosed string leaves no telling which marks are parameters, so counting throws instead of
  // returning a number.
  EXPECT_THROW(SqlDialect::parameterCount(QStringLiteral("SELECT '? FROM t")), DbError);
}
