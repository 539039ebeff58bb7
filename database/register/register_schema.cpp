#include "database/register/register_schema.h"

#include <QFile>
#include <QRegularExpression>
#include <vector>

#include "common/messages/progress_reporter.h"
#include "common/text/format_text.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"
#include "database/register/word_index.h"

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

QString SortIndexName(const QString &column) { return QStringLiteral("idx_sort_") + column.toLower(); }

// The column list of a sort index. Beside the sort column and ID_KORT the
// index also carries the columns of the status tabs and the tally line: the
// engine reads the list in the index's order and tests a tab's condition on
// the index entry, reading a card only when it is listed, and counts the
// tally from an index rather than from the whole table. The two name
// indexes carry the other name too: a list searched on one name and sorted
// by the other places its kept card by counting entries of the searched
// name's range, reading no card. PostgreSQL keeps the extra columns out of
// the key (INCLUDE). A text column is in the collation SWEDISH on SQLite,
// as the list sorts it.
QString SortIndexDefinition(const QString &column, bool text, DbBackend backend) {
  QString carried = QStringLiteral("STATUS, PFILTER, KON, PASSAGE, GILTIGTTOM");
  if (column.compare(QLatin1String("ENAMN"), Qt::CaseInsensitive) == 0) carried += QStringLiteral(", FNAMN");
  if (column.compare(QLatin1String("FNAMN"), Qt::CaseInsensitive) == 0) carried += QStringLiteral(", ENAMN");
  if (backend == DbBackend::SQLite)
    return QStringLiteral("(%1%2, ID_KORT, %3)").arg(column, text ? QStringLiteral(" COLLATE SWEDISH") : QString(), carried);
  return QStringLiteral("(%1 NULLS FIRST, ID_KORT) INCLUDE (%2)").arg(column, carried);
}

// Whether the index is there, and with that definition.
enum class IndexState { Missing, Other, Current };

IndexState SortIndexState(DbConnection &connection, const QString &name, const QString &definition) {
  const DbRows rows = connection.select(
      connection.backend() == DbBackend::PostgreSQL
          ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?")
          : QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"),
      {name});
  if (rows.rows.isEmpty()) return IndexState::Missing;
  const QString sql = rows.rows.first().value(0).toString().simplified();
  return sql.endsWith(definition, Qt::CaseInsensitive) ? IndexState::Current : IndexState::Other;
}

}  // namespace

int EnsureCardListIndexes(DbConnection &connection) {
  const DbBackend backend = connection.backend();
  if (backend != DbBackend::SQLite && backend != DbBackend::PostgreSQL) return 0;
  struct Wanted {
    QString name;
    QString definition;
    IndexState state;
  };
  std::vector<Wanted> wanted;
  for (const char *sortColumn : kSortColumns) {
    const QString column = QString::fromLatin1(sortColumn);
    const QString name = SortIndexName(column);
    const QString definition = SortIndexDefinition(column, true, backend);
    const IndexState state = SortIndexState(connection, name, definition);
    if (state != IndexState::Current) wanted.push_back({name, definition, state});
  }
  if (wanted.empty()) return 0;
  // On a large register each index takes seconds: the user sees them made.
  ProgressSteps progress(QStringLiteral("Skapar index för kortlistans sortering..."), static_cast<int>(wanted.size()));
  int made = 0;
  for (const Wanted &index : wanted) {
    progress.Step();
    const QString create = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON QzData %2").arg(index.name, index.definition);
    if (index.state == IndexState::Other) {
      // An index of the same name from an earlier version, with other
      // columns: replaced in one transaction. Where that cannot be done (a
      // login that does not own the table, a read-only file, another
      // workstation writing) the older index stays; it sorts the list in
      // the same order, with fewer columns to answer from.
      try {
        WriteTransaction replacing(connection);
        connection.execute(QStringLiteral("DROP INDEX ") + index.name);
        connection.execute(create);
        replacing.commit();
        ++made;
      } catch (const DbError &) {
      }
      continue;
    }
    connection.execute(create);
    ++made;
  }
  return made;
}

bool EnsureCardSortIndex(DbConnection &connection, const QString &column, bool text) {
  const DbBackend backend = connection.backend();
  if (backend != DbBackend::SQLite && backend != DbBackend::PostgreSQL) return false;
  const QString name = SortIndexName(column);
  const QString definition = SortIndexDefinition(column, text, backend);
  if (SortIndexState(connection, name, definition) != IndexState::Missing) return false;
  ProgressSteps progress(QStringLiteral("Skapar index för kortlistans sortering..."), 1);
  progress.Step();
  // Another connection writing: not now, rather than after the busy
  // time-out (SQLite), or after a moment rather than for as long as its
  // transaction lasts (PostgreSQL).
  // The end of noWait gives the session its usual wait back.
  const NoBusyWait noWait(connection);
  if (backend == DbBackend::PostgreSQL) connection.execute(QStringLiteral("SET lock_timeout = '5s'"));
  connection.execute(QStringLiteral("CREATE INDEX %1 ON QzData %2").arg(name, definition));
  return true;
}

bool HasCardListIndex(const QString &column) {
  for (const char *sortColumn : kSortColumns)
    if (column.compare(QLatin1String(sortColumn), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool CardListRangeSeek(DbConnection &connection) {
  if (connection.backend() == DbBackend::SQLite) return true;
  if (connection.backend() != DbBackend::PostgreSQL) return false;
  try {
    // The ICU locale's column is daticulocale up to version 16, datlocale since.
    const DbRows rows =
        connection.select(QStringLiteral("SELECT * FROM pg_database WHERE datname = current_database()"));
    if (rows.rows.size() != 1) return false;
    const QVariantList &row = rows.rows.first();
    QString provider;
    QString locale;
    for (int i = 0; i < rows.columns.size(); ++i) {
      const QString &name = rows.columns.at(i);
      if (name == QLatin1String("datlocprovider")) provider = row.at(i).toString();
      if (name == QLatin1String("daticulocale") || name == QLatin1String("datlocale")) locale = row.at(i).toString();
    }
    return provider == QLatin1String("i") &&
           (locale.compare(QLatin1String("sv"), Qt::CaseInsensitive) == 0 ||
            locale.startsWith(QLatin1String("sv-"), Qt::CaseInsensitive) ||
            locale.startsWith(QLatin1String("sv_"), Qt::CaseInsensitive));
  } catch (const DbError &) {
    return false;
  }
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
  // Outside the register's transaction: a register that cannot take the
  // word index (a login that may not create it) is searched without it.
  if (!connection.inTransaction()) try {
      EnsureCardWordIndex(connection);
    } catch (const DbError &) {
    }
  return true;
}
