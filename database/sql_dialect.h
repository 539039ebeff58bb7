// Rewrites the program's SQL texts, written in the Jet/T-SQL idiom, for the
// engine that runs them.
#pragma once

#include <QString>

#include "database/db_backend.h"

class SqlDialect {
 public:
  // The statement for Backend:
  //  - [name]: kept on SQLite and SQL Server; on PostgreSQL the bare name
  //    when it is a plain ASCII identifier and no reserved word, else the
  //    name in lower case between double quotes;
  //  - SELECT [DISTINCT] TOP n: on SQLite and PostgreSQL the TOP goes and
  //    " LIMIT n" ends that SELECT (after its ORDER BY);
  //  - #yyyy-mm-dd[ hh:nn[:ss]]#: 'yyyy-mm-dd...' on every engine;
  //  - UCASE(x), LCASE(x): kept on SQLite (registered functions); UPPER and
  //    LOWER on SQL Server; UPPER(CAST(x AS TEXT)), LOWER(CAST(x AS TEXT)) on
  //    PostgreSQL, where UPPER(x) and LOWER(x) get the same cast;
  //  - x [NOT] LIKE p on PostgreSQL: CAST(x AS TEXT) [NOT] ILIKE p, plus
  //    ESCAPE '' when the statement names no ESCAPE;
  //  - DELETE * FROM: DELETE FROM.
  // Nothing inside a string literal changes. Throws DbError for a text that
  // cannot be read (an unterminated quote, bracket, comment or "#", unbalanced
  // parentheses, a TOP that cannot be placed, a LIKE without a column or
  // expression before it) or a "#...#" that is no date.
  static QString rewrite(const QString &sql, DbBackend backend);

  // The number of "?" parameters of the statement (outside literals).
  // Throws DbError as rewrite does for a text that cannot be read.
  static int parameterCount(const QString &sql);
};

// True for the text that may stand between "#" signs: yyyy-mm-dd with an
// optional " hh:nn" or " hh:nn:ss", a real date and time.
bool IsDateLiteralContent(const QString &text);
