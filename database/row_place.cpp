#include "database/row_place.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

#include "database/db_connection.h"
#include "database/db_error.h"

namespace {

// One term of a window's ORDER BY text: "<name> [COLLATE <name>] [ASC|DESC]
// [NULLS FIRST|NULLS LAST]".
struct OrderTerm {
  QString column;
  QString collation;
  bool descending = false;
  bool nullsFirst = false;
};

// The terms of an ORDER BY text; empty when a term is anything else (an
// expression, a quoted name), for which no key range is written.
std::vector<OrderTerm> ReadOrderTerms(const QString &orderBy, DbBackend backend) {
  static const QRegularExpression termPattern(
      QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\s+COLLATE\\s+([A-Za-z_][A-Za-z0-9_]*))?(?:\\s+(ASC|DESC))?"
                     "(?:\\s+NULLS\\s+(FIRST|LAST))?$"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<OrderTerm> terms;
  for (const QString &text : orderBy.split(QLatin1Char(','))) {
    const QRegularExpressionMatch match = termPattern.match(text.trimmed());
    if (!match.hasMatch()) return {};
    OrderTerm term;
    term.column = match.captured(1);
    term.collation = match.captured(2);
    term.descending = match.captured(3).compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0;
    const QString nulls = match.captured(4);
    if (!nulls.isEmpty()) {
      term.nullsFirst = nulls.compare(QStringLiteral("FIRST"), Qt::CaseInsensitive) == 0;
    } else {
      // PostgreSQL sorts NULLs as the greatest value, the others as the least.
      const bool nullsGreatest = backend == DbBackend::PostgreSQL;
      term.nullsFirst = term.descending == nullsGreatest;
    }
    terms.push_back(term);
  }
  return terms;
}

// The condition that a row comes before the row whose sort key is key, in
// the order of terms: for each term, the terms before it equal and this one
// before. Its "?" values are appended to values.
QString BeforeKeyCondition(const std::vector<OrderTerm> &terms, const QVariantList &key, QVariantList &values) {
  QStringList alternatives;
  QStringList equal;
  QVariantList equalValues;
  for (size_t i = 0; i < terms.size(); ++i) {
    const OrderTerm &term = terms[i];
    const QVariant &value = key.at(static_cast<int>(i));
    const QString compared =
        term.collation.isEmpty() ? term.column : term.column + QStringLiteral(" COLLATE ") + term.collation;
    QString before;
    QVariantList beforeValues;
    if (value.isNull()) {
      // Only non-NULL values can come before a NULL, and only when NULLs are last.
      if (!term.nullsFirst) before = term.column + QStringLiteral(" IS NOT NULL");
    } else {
      before = compared + (term.descending ? QStringLiteral(" > ?") : QStringLiteral(" < ?"));
      beforeValues << value;
      if (term.nullsFirst) before = QStringLiteral("(") + term.column + QStringLiteral(" IS NULL OR ") + before + QLatin1Char(')');
    }
    if (!before.isEmpty()) {
      alternatives << QLatin1Char('(') + QStringList(equal + QStringList{before}).join(QStringLiteral(" AND ")) +
                          QLatin1Char(')');
      values << equalValues << beforeValues;
    }
    if (value.isNull()) {
      equal << term.column + QStringLiteral(" IS NULL");
    } else {
      equal << compared + QStringLiteral(" = ?");
      equalValues << value;
    }
  }
  return alternatives.isEmpty() ? QStringLiteral("1 = 0") : alternatives.join(QStringLiteral(" OR "));
}

}  // namespace

namespace database {

qint64 PlaceInOrder(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                    const QString &orderBy, const QString &fieldName, const QVariant &value) {
  QString sql;
  QVariantList values = parameters;
  const std::vector<OrderTerm> terms = ReadOrderTerms(orderBy, connection.backend());
  try {
    if (terms.empty()) {
      sql = QStringLiteral("SELECT morvik_place FROM (SELECT [%1] AS morvik_key, ROW_NUMBER() OVER (ORDER BY %2) AS "
                           "morvik_place FROM (%3) morvik_rows) morvik_ranked WHERE morvik_key = ?")
                .arg(fieldName, orderBy, statement);
      values.append(value);
      return connection.selectValue(sql, values).toLongLong();
    }
    // The row's sort key, then a count of the rows before it: both answered
    // from the sort index's range, where numbering the rows would sort them all.
    QStringList columns;
    for (const OrderTerm &term : terms) columns << term.column;
    sql = QStringLiteral("SELECT TOP 1 %1 FROM (%2) morvik_rows WHERE [%3] = ? ORDER BY %4")
              .arg(columns.join(QStringLiteral(", ")), statement, fieldName, orderBy);
    values.append(value);
    const DbRows key = connection.select(sql, values);
    if (key.rows.isEmpty()) return 0;
    values = parameters;
    sql = QStringLiteral("SELECT COUNT(*) FROM (%1) morvik_rows WHERE ").arg(statement);
    sql += BeforeKeyCondition(terms, key.rows.first(), values);
    return connection.selectValue(sql, values).toLongLong() + 1;
  } catch (const DbError &error) {
    throw DbError(error.message(), connection.errors(), sql);
  }
}

}  // namespace database
