#include "database/row_place.h"

#include <QRegularExpression>

#include "database/db_connection.h"
#include "database/db_error.h"

namespace database {

namespace {

// Runs a statement of the order's, naming it in the error when it fails.
DbRows Select(DbConnection &connection, const QString &sql, const QVariantList &values) {
  try {
    return connection.select(sql, values);
  } catch (const DbError &error) {
    // A refusal of a kind of its own (a wait under way) stays as it was.
    if (error.givenKind() != DbFailure::Unclassified) throw;
    throw DbError(error.message(), connection.errors(), sql);
  }
}

}  // namespace

KeyOrder::KeyOrder(const QString &orderBy, DbBackend backend) : backend_(backend) {
  static const QRegularExpression termPattern(
      QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\s+COLLATE\\s+([A-Za-z_][A-Za-z0-9_]*))?(?:\\s+(ASC|DESC))?"
                     "(?:\\s+NULLS\\s+(FIRST|LAST))?$"),
      QRegularExpression::CaseInsensitiveOption);
  std::vector<Term> terms;
  for (const QString &text : orderBy.split(QLatin1Char(','))) {
    const QRegularExpressionMatch match = termPattern.match(text.trimmed());
    if (!match.hasMatch()) return;
    Term term;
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
  // SQL Server has no NULLS FIRST/LAST: only its own place of NULLs (the
  // least value) can be asked of it.
  if (backend == DbBackend::SqlServer)
    for (const Term &term : terms)
      if (term.nullsFirst == term.descending) return;
  // Both columns one way: the list is an index on them read forwards or
  // backwards.
  if (terms.size() == 2 && terms.front().descending != terms.back().descending) return;
  if (terms.size() == 1 || terms.size() == 2) terms_ = terms;
}

QStringList KeyOrder::Columns() const {
  QStringList columns;
  for (const Term &term : terms_) columns << term.column;
  return columns;
}

std::vector<KeyOrder::Term> KeyOrder::termsFor(Direction direction) const {
  std::vector<Term> terms = terms_;
  if (direction == Direction::Backward)
    for (Term &term : terms) {
      term.descending = !term.descending;
      term.nullsFirst = !term.nullsFirst;
    }
  return terms;
}

QString KeyOrder::orderText(const std::vector<Term> &terms) const {
  QStringList parts;
  for (const Term &term : terms) {
    QString part = term.column;
    if (!term.collation.isEmpty()) part += QStringLiteral(" COLLATE ") + term.collation;
    part += term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // Named where the engine's own place of NULLs differs, and always on
    // PostgreSQL, whose index is chosen by it; SQL Server knows no such words.
    const bool defaultPlace = term.nullsFirst != term.descending;
    if (backend_ == DbBackend::PostgreSQL || (backend_ == DbBackend::SQLite && !defaultPlace))
      part += term.nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
    parts << part;
  }
  return parts.join(QStringLiteral(", "));
}

QString KeyOrder::limitText(qint64 rows, qint64 offset) const {
  if (backend_ == DbBackend::SqlServer)
    return QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(rows);
  if (offset > 0) return QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset);
  return QStringLiteral(" LIMIT %1").arg(rows);
}

// The runs of the order after key in the direction, in that order, each one
// range of an index on the key's columns read in the direction from where
// it starts: with a column that may hold NULLs first, the rows of the key's
// own value after it (a run of equal values, ordered by the unique column),
// those of the values after it (open at the far end, so the engine tests no
// bound row by row) and the NULL rows, wherever they come.
std::vector<KeyOrder::Segment> KeyOrder::segmentsAfter(const QVariantList &key, bool inclusive,
                                                       Direction direction) const {
  const std::vector<Term> terms = termsFor(direction);
  const Term &unique = terms.back();
  const auto compared = [](const Term &term) {
    return term.collation.isEmpty() ? term.column : term.column + QStringLiteral(" COLLATE ") + term.collation;
  };
  const auto after = [](const Term &term, bool orEqual) {
    return QString::fromLatin1(term.descending ? (orEqual ? " <= ?" : " < ?") : (orEqual ? " >= ?" : " > ?"));
  };
  const bool hasKey = !key.isEmpty();
  if (terms.size() == 1) {
    if (!hasKey) return {Segment{}};
    return {Segment{compared(unique) + after(unique, inclusive), {key.at(0)}}};
  }
  const Term &first = terms.front();
  const Segment nulls{first.column + QStringLiteral(" IS NULL"), {}};
  const Segment values{first.column + QStringLiteral(" IS NOT NULL"), {}};
  if (!hasKey) return first.nullsFirst ? std::vector<Segment>{nulls, values} : std::vector<Segment>{values, nulls};
  std::vector<Segment> segments;
  if (key.at(0).isNull()) {
    segments.push_back(Segment{first.column + QStringLiteral(" IS NULL AND ") + compared(unique) +
                                   after(unique, inclusive),
                               {key.at(1)}});
    if (first.nullsFirst) segments.push_back(values);
  } else {
    segments.push_back(Segment{compared(first) + QStringLiteral(" = ? AND ") + compared(unique) +
                                   after(unique, inclusive),
                               {key.at(0), key.at(1)}});
    segments.push_back(Segment{compared(first) + after(first, false), {key.at(0)}});
    if (!first.nullsFirst) segments.push_back(nulls);
  }
  return segments;
}

DbRows KeyOrder::Read(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                      const QVariantList &key, bool inclusive, Direction direction, int limit) const {
  DbRows result;
  const QString order = orderText(termsFor(direction));
  for (const Segment &segment : segmentsAfter(key, inclusive, direction)) {
    const int wanted = limit - static_cast<int>(result.rows.size());
    if (wanted <= 0) break;
    QString sql = QStringLiteral("SELECT * FROM (%1) morvik_rows").arg(statement);
    if (!segment.condition.isEmpty()) sql += QStringLiteral(" WHERE ") + segment.condition;
    sql += QStringLiteral(" ORDER BY ") + order + limitText(wanted, 0);
    DbRows rows = Select(connection, sql, parameters + segment.values);
    if (result.columns.isEmpty()) {
      result.columns = rows.columns;
      result.types = rows.types;
    }
    result.rows += rows.rows;
  }
  return result;
}

QVariantList KeyOrder::KeyAfter(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                                const QVariantList &key, Direction direction, qint64 skip) const {
  const QString order = orderText(termsFor(direction));
  const QString columns = Columns().join(QStringLiteral(", "));
  const std::vector<Segment> segments = segmentsAfter(key, false, direction);
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment &segment = segments[i];
    const QString where = segment.condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + segment.condition;
    const DbRows found = Select(connection,
                                QStringLiteral("SELECT %1 FROM (%2) morvik_rows").arg(columns, statement) + where +
                                    QStringLiteral(" ORDER BY ") + order + limitText(1, skip),
                                parameters + segment.values);
    if (!found.rows.isEmpty()) return found.rows.first();
    if (i + 1 == segments.size()) break;
    // Beyond this run: the next one goes on from where it ends.
    skip -= Select(connection, QStringLiteral("SELECT COUNT(*) FROM (%1) morvik_rows").arg(statement) + where,
                   parameters + segment.values)
                .rows.value(0)
                .value(0)
                .toLongLong();
    if (skip < 0) break;
  }
  return {};
}

QVariantList KeyOrder::KeyOfRow(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                                const QString &fieldName, const QVariant &value) const {
  const DbRows found =
      Select(connection,
             QStringLiteral("SELECT %1 FROM (%2) morvik_rows WHERE [%3] = ? ORDER BY %4")
                     .arg(Columns().join(QStringLiteral(", ")), statement, fieldName,
                          orderText(termsFor(Direction::Forward))) +
                 limitText(1, 0),
             parameters + QVariantList{value});
  return found.rows.isEmpty() ? QVariantList() : found.rows.first();
}

qint64 KeyOrder::CountBefore(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                             const QVariantList &key, qint64 total) const {
  // The rows before the key are those after it the other way: one count per
  // run, added up by the engine in one statement. A run of values below the
  // key's (the list descending) is counted as what the others leave, so
  // that every range counted is open at the index's end and the engine tests
  // no bound against the key, through the collation, row by row.
  const std::vector<Term> terms = termsFor(Direction::Backward);
  const std::vector<Segment> segments = segmentsAfter(key, false, Direction::Backward);
  const QString from = QStringLiteral("(SELECT COUNT(*) FROM (%1) morvik_rows").arg(statement);
  QStringList counts;
  QVariantList values;
  for (size_t i = 0; i < segments.size(); ++i) {
    const Segment &segment = segments[i];
    const bool below = terms.size() == 2 && !key.at(0).isNull() && i == 1 && terms.front().descending;
    if (!below) {
      counts << from + QStringLiteral(" WHERE ") + segment.condition + QLatin1Char(')');
      values << parameters << segment.values;
      continue;
    }
    const Term &first = terms.front();
    const QString column =
        first.collation.isEmpty() ? first.column : first.column + QStringLiteral(" COLLATE ") + first.collation;
    if (total >= 0) {
      counts << QString::number(total);
    } else {
      counts << from + QLatin1Char(')');
      values << parameters;
    }
    counts.last() += QStringLiteral(" - ") + from + QStringLiteral(" WHERE ") + first.column +
                     QStringLiteral(" IS NULL) - ") + from + QStringLiteral(" WHERE ") + column +
                     QStringLiteral(" >= ?)");
    values << parameters << parameters << key.at(0);
  }
  return Select(connection, QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")), values)
      .rows.value(0)
      .value(0)
      .toLongLong();
}

qint64 PlaceInOrder(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                    const QString &orderBy, const QString &fieldName, const QVariant &value) {
  const KeyOrder order(orderBy, connection.backend());
  if (!order.IsValid()) {
    const QString sql =
        QStringLiteral("SELECT morvik_place FROM (SELECT [%1] AS morvik_key, ROW_NUMBER() OVER (ORDER BY %2) AS "
                       "morvik_place FROM (%3) morvik_rows) morvik_ranked WHERE morvik_key = ?")
            .arg(fieldName, orderBy, statement);
    const DbRows found = Select(connection, sql, parameters + QVariantList{value});
    return found.rows.isEmpty() ? 0 : found.rows.first().value(0).toLongLong();
  }
  // The row's sort key, then a count of the rows before it: both answered
  // from the sort index's range, where numbering the rows would sort them all.
  const QVariantList key = order.KeyOfRow(connection, statement, parameters, fieldName, value);
  if (key.isEmpty()) return 0;
  return order.CountBefore(connection, statement, parameters, key, -1) + 1;
}

}  // namespace database
