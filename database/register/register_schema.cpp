#include "database/register/register_schema.h"

#include <QFile>
#include <QRegularExpression>

#include "common/text/format_text.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/table_catalogue.h"

QString RegisterDdl(DbBackend backend) {
  QString resource;
  if (backend == DbBackend::SQLite) resource = QStringLiteral(":/database/schema/sqlite.sql");
  if (backend == DbBackend::PostgreSQL) resource = QStringLiteral(":/database/schema/postgresql.sql");
  if (resource.isEmpty()) return {};
  QFile file(resource);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QStringList SqlScriptStatements(const QString &script) {
  QStringList statements;
  QString current;
  QChar quote;
  for (qsizetype i = 0; i < script.size(); ++i) {
    const QChar c = script.at(i);
    if (!quote.isNull()) {
      current += c;
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
      current += c;
    } else if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
      while (i < script.size() && script.at(i) != QLatin1Char('\n')) ++i;
      current += QLatin1Char('\n');
    } else if (c == QLatin1Char(';')) {
      if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
  return statements;
}

QString EngineColumnType(const QString &declared, DbBackend backend) {
  if (backend != DbBackend::PostgreSQL) return declared;
  static const QRegularExpression shape(
      QStringLiteral("^\\s*(NVARCHAR|NTEXT|INT|INTEGER|BIGINT|DATETIME|BLOB)\\s*(\\(\\s*\\d+\\s*\\))?\\s*$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = shape.match(declared);
  if (!match.hasMatch()) return declared;
  const QString name = match.captured(1).toUpper();
  const QString length = match.captured(2).remove(QLatin1Char(' '));
  if (name == QLatin1String("NVARCHAR")) return QStringLiteral("varchar") + length;
  if (!length.isEmpty()) return declared;
  if (name == QLatin1String("NTEXT")) return QStringLiteral("text");
  if (name == QLatin1String("INT") || name == QLatin1String("INTEGER")) return QStringLiteral("integer");
  if (name == QLatin1String("BIGINT")) return QStringLiteral("bigint");
  if (name == QLatin1String("DATETIME")) return QStringLiteral("timestamp(0)");
  return QStringLiteral("bytea");
}

namespace {

const char *const kSortColumns[] = {"ENAMN",      "FNAMN",      "PERSONNR", "TILLSTNR", "UTFARDAT",
                                    "GILTIGTFRM", "GILTIGTTOM", "SKAPAT",   "SENAST",   "UTSKRIVET"};

QString SortIndexName(const char *column) { return QStringLiteral("idx_sort_") + QString::fromLatin1(column).toLower(); }

// The columns of a sort index. On SQLite the index also carries the columns
// of the status tabs and the tally line: the engine reads the list in the
// index's order and tests a tab's condition on the index entry, reading a
// card only when it is listed, and counts the tally from an index rather
// than from the whole table. The two name indexes carry the other name too:
// a list searched on one name and sorted by the other places its kept card
// by counting entries of the searched name's range, reading no card.
QString SortIndexColumns(const char *column, DbBackend backend) {
  if (backend == DbBackend::SQLite) {
    QString columns = QString::fromLatin1(column) +
                      QStringLiteral(" COLLATE SWEDISH, ID_KORT, STATUS, PFILTER, KON, PASSAGE, GILTIGTTOM");
    if (qstrcmp(column, "ENAMN") == 0) columns += QStringLiteral(", FNAMN");
    if (qstrcmp(column, "FNAMN") == 0) columns += QStringLiteral(", ENAMN");
    return columns;
  }
  return QString::fromLatin1(column) + QStringLiteral(" NULLS FIRST, ID_KORT");
}

// Whether the index is there, and (on SQLite) with those columns.
enum class IndexState { Missing, Other, Current };

IndexState SortIndexState(DbConnection &connection, const QString &name, const QString &columns) {
  if (connection.backend() == DbBackend::PostgreSQL)
    return connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?"), {name})
                       .toInt() > 0
               ? IndexState::Current
               : IndexState::Missing;
  const DbRows rows = connection.select(
      QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name});
  if (rows.rows.isEmpty()) return IndexState::Missing;
  const QString sql = rows.rows.first().value(0).toString().simplified();
  return sql.endsWith(QLatin1Char('(') + columns + QLatin1Char(')'), Qt::CaseInsensitive) ? IndexState::Current
                                                                                          : IndexState::Other;
}

}  // namespace

int EnsureCardListIndexes(DbConnection &connection) {
  const DbBackend backend = connection.backend();
  if (backend != DbBackend::SQLite && backend != DbBackend::PostgreSQL) return 0;
  int made = 0;
  for (const char *column : kSortColumns) {
    const QString name = SortIndexName(column);
    const QString columns = SortIndexColumns(column, backend);
    const IndexState state = SortIndexState(connection, name, columns);
    if (state == IndexState::Current) continue;
    // An index of the same name from an earlier version, with other columns.
    if (state == IndexState::Other) connection.execute(QStringLiteral("DROP INDEX ") + name);
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON QzData (%2)").arg(name, columns));
    ++made;
  }
  return made;
}

bool HasCardListIndex(const QString &column) {
  for (const char *sortColumn : kSortColumns)
    if (column.compare(QLatin1String(sortColumn), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool CreateRegister(DbConnection &connection) {
  const QString ddl = RegisterDdl(connection.backend());
  if (ddl.isEmpty())
    throw DbError(QStringLiteral("Ett nytt register kan bara skapas i SQLite eller PostgreSQL."));
  WriteTransaction transaction(connection);
  // Looked at inside the transaction, so that two workstations creating the
  // register at once cannot both find it missing.
  if (!TableColumns(connection, QStringLiteral("QzData")).isEmpty()) return false;
  for (const QString &statement : SqlScriptStatements(ddl)) connection.execute(statement);
  EnsureCardListIndexes(connection);
  transaction.commit();
  return true;
}
