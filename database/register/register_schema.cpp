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

bool IndexExists(DbConnection &connection, const QString &name) {
  const QString sql = connection.backend() == DbBackend::PostgreSQL
                          ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?")
                          : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
  return connection.selectValue(sql, {name}).toInt() > 0;
}

}  // namespace

int EnsureCardListIndexes(DbConnection &connection) {
  const DbBackend backend = connection.backend();
  if (backend != DbBackend::SQLite && backend != DbBackend::PostgreSQL) return 0;
  int made = 0;
  for (const char *column : kSortColumns) {
    const QString name = SortIndexName(column);
    if (IndexExists(connection, name)) continue;
    const QString key = backend == DbBackend::SQLite ? QString::fromLatin1(column) + QStringLiteral(" COLLATE SWEDISH")
                                                     : QString::fromLatin1(column) + QStringLiteral(" NULLS FIRST");
    connection.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON QzData (%2, ID_KORT)").arg(name, key));
    ++made;
  }
  return made;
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
