#include "database/table_catalogue.h"

#include <QRegularExpression>

#include "database/access_source.h"
#include "database/db_connection.h"

namespace {

QList<ColumnInfo> SQLiteColumns(DbConnection &connection, const QString &table) {
  const DbRows master = connection.select(
      QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
      {table});
  if (master.rows.isEmpty()) return {};
  const QString name = master.rows.first().at(0).toString();
  // This only tells that the word occurs somewhere in the CREATE statement; the loop below decides
  // which column it applies to.
  const bool autoIncrement =
      master.rows.first().at(1).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
  const DbRows info = connection.select(
      QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"), {name});
  int keyColumns = 0;
  for (const QVariantList &row : info.rows)
    if (row.at(2).toInt() > 0) ++keyColumns;
  QList<ColumnInfo> columns;
  for (const QVariantList &row : info.rows) {
    ColumnInfo column;
    column.name = row.at(0).toString();
    column.kind = KindOfDeclaredType(row.at(1).toString(), &column.size);
    column.key = row.at(2).toInt() > 0;
    // Only an INTEGER PRIMARY KEY can carry AUTOINCREMENT.
    column.autoIncrement = autoIncrement && column.key && keyColumns == 1 &&
                           column.kind == FieldKind::Integer;
    // This comes after the test above, which needs the kind still to be Integer.
    if (column.autoIncrement) column.kind = FieldKind::AutoInc;
    columns.append(column);
  }
  return columns;
}

// Unlike the SQLite query, information_schema.columns also covers views, so a view's columns are
// returned here, with none marked as key.
QList<ColumnInfo> PostgreSQLColumns(DbConnection &connection, const QString &table) {
  const DbRows info = connection.select(
      QStringLiteral("SELECT column_name, data_type, character_maximum_length, is_identity, "
                     "column_default FROM information_schema.columns WHERE table_schema = "
                     "current_schema() AND lower(table_name) = lower(?) ORDER BY ordinal_position"),
      {table});
  // The join compares schema and table as well as the constraint name, because PostgreSQL lets
  // different tables have constraints of the same name.
  const DbRows keys = connection.select(
      QStringLiteral("SELECT k.column_name FROM information_schema.table_constraints c JOIN "
                     "information_schema.key_column_usage k ON k.constraint_name = "
                     "c.constraint_name AND k.table_schema = c.table_schema AND k.table_name = "
                     "c.table_name WHERE c.constraint_type = 'PRIMARY KEY' AND c.table_schema = "
                     "current_schema() AND lower(c.table_name) = lower(?)"),
      {table});
  QStringList keyNames;
  for (const QVariantList &row : keys.rows) keyNames.append(row.at(0).toString());
  QList<ColumnInfo> columns;
  for (const QVariantList &row : info.rows) {
    ColumnInfo column;
    column.name = row.at(0).toString();
    QString declared = row.at(1).toString();
    // The length comes in a column of its own and is put back into the text for the parser:
    // "character varying" with 40 becomes "character varying(40)". It is null for types without a
    // length limit.
    if (!row.at(2).isNull()) declared += QStringLiteral("(%1)").arg(row.at(2).toInt());
    column.kind = KindOfDeclaredType(declared, &column.size);
    column.key = keyNames.contains(column.name);
    // An identity column says YES; a serial column shows itself by a default that calls nextval.
    // Neither has to be part of the key here, and the kind changes to AutoInc only when it is an
    // integer one.
    column.autoIncrement = row.at(3).toString() == QLatin1String("YES") ||
                           row.at(4).toString().startsWith(QLatin1String("nextval("));
    if (column.autoIncrement && IsIntegerKind(column.kind)) column.kind = FieldKind::AutoInc;
    columns.append(column);
  }
  return columns;
}

}  // namespace

// Splits a declared type into name and length, then looks the whole name up, so the order of the
// entries does not matter. "nvarchar(50)" gives WideString with size 50, while "DECIMAL(10,2)"
// gives BCD with size 0, since only entries marked as sized report a length. Size may be null;
// otherwise it is always written, with 0 when no length applies. Text that does not fit the
// pattern, an empty one included, is Unknown.
FieldKind KindOfDeclaredType(const QString &declared, int *size) {
  static const QRegularExpression shape(
      QStringLiteral("^\\s*([A-Za-z][A-Za-z ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?\\s*$"));
  const QRegularExpressionMatch match = shape.match(declared);
  if (size) *size = 0;
  if (!match.hasMatch()) return FieldKind::Unknown;
  // Inner runs of blanks shrink to one, so "double   precision" still finds its entry.
  const QString name = match.captured(1).toUpper().simplified();
  const int length = match.captured(2).toInt();
  struct Entry {
    const char *name;
    FieldKind kind;
    bool sized;
  };
  static const Entry entries[] = {
      {"NVARCHAR", FieldKind::WideString, true},
      {"VARCHAR", FieldKind::WideString, true},
      {"CHARACTER VARYING", FieldKind::WideString, true},
      {"NCHAR", FieldKind::FixedChar, true},
      {"CHAR", FieldKind::FixedChar, true},
      {"CHARACTER", FieldKind::FixedChar, true},
      {"NTEXT", FieldKind::WideMemo, false},
      {"TEXT", FieldKind::WideMemo, false},
      {"MEMO", FieldKind::WideMemo, false},
      {"INT", FieldKind::Integer, false},
      {"INTEGER", FieldKind::Integer, false},
      {"SMALLINT", FieldKind::SmallInt, false},
      {"BIGINT", FieldKind::LargeInt, false},
      {"BLOB", FieldKind::Blob, false},
      {"BYTEA", FieldKind::Blob, false},
      {"DATETIME", FieldKind::DateTime, false},
      {"TIMESTAMP", FieldKind::DateTime, false},
      {"TIMESTAMP WITHOUT TIME ZONE", FieldKind::DateTime, false},
      {"TIMESTAMP WITH TIME ZONE", FieldKind::DateTime, false},
      {"DATE", FieldKind::Date, false},
      {"TIME", FieldKind::Time, false},
      {"TIME WITHOUT TIME ZONE", FieldKind::Time, false},
      {"BIT", FieldKind::Boolean, false},
      {"BOOLEAN", FieldKind::Boolean, false},
      {"REAL", FieldKind::Float, false},
      {"FLOAT", FieldKind::Float, false},
      {"DOUBLE", FieldKind::Float, false},
      {"DOUBLE PRECISION", FieldKind::Float, false},
      {"NUMERIC", FieldKind::BCD, false},
      {"DECIMAL", FieldKind::BCD, false},
      {"MONEY", FieldKind::Currency, false},
  };
  for (const Entry &entry : entries) {
    if (name != QLatin1String(entry.name)) continue;
    if (entry.sized && size) *size = length;
    return entry.kind;
  }
  return FieldKind::Unknown;
}

// An empty list can mean an unknown table as well as a backend without a branch here.
QList<ColumnInfo> TableColumns(DbConnection &connection, const QString &table) {
  if (connection.backend() == DbBackend::SQLite) return SQLiteColumns(connection, table);
  if (connection.backend() == DbBackend::PostgreSQL) return PostgreSQLColumns(connection, table);
  if (connection.backend() == DbBackend::AccessReadOnly)
    return AccessSourceColumns(connection.database(), table);
  return {};
}

TableNameLists ListTables(DbConnection &connection) {
  TableNameLists lists;
  if (connection.backend() == DbBackend::SQLite) {
    const DbRows rows = connection.select(
        QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name"));
    // A virtual table (the word index) and the tables that keep its data
    // belong to the engine, as the engine's own tables do.
    QStringList virtualTables;
    // The virtual tables are gathered in a pass of their own, so that the sorting below does not
    // depend on the order of the rows.
    for (const QVariantList &row : rows.rows)
      if (row.at(2).toString().simplified().startsWith(QLatin1String("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive))
        virtualTables.append(row.at(0).toString());
    // With a virtual table "words", both "words" and "words_data" match, in any case. The test
    // goes by name alone, so any other table named "words_..." is also listed as a system table.
    const auto keptByVirtualTable = [&virtualTables](const QString &name) {
      for (const QString &table : virtualTables)
        if (name.compare(table, Qt::CaseInsensitive) == 0 ||
            name.startsWith(table + QLatin1Char('_'), Qt::CaseInsensitive))
          return true;
      return false;
    };
    for (const QVariantList &row : rows.rows) {
      const QString name = row.at(0).toString();
      if (row.at(1).toString() == QLatin1String("view"))
        lists.views.append(name);
      else if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || keptByVirtualTable(name))
        lists.systemTables.append(name);
      else
        lists.tables.append(name);
    }
    // sqlite_master has no row about itself, so it is added by hand, ahead of the others.
    lists.systemTables.prepend(QStringLiteral("sqlite_master"));
  } else if (connection.backend() == DbBackend::AccessReadOnly) {
    lists.tables = AccessSourceTables(connection.database());
    // The other two branches are ordered by their queries; this list is sorted here, ignoring
    // case.
    std::sort(lists.tables.begin(), lists.tables.end(), [](const QString &a, const QString &b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
  } else if (connection.backend() == DbBackend::PostgreSQL) {
    const DbRows rows = connection.select(QStringLiteral(
        "SELECT table_name, table_type, table_schema = current_schema() FROM information_schema.tables "
        "WHERE table_schema = current_schema() OR table_schema IN ('pg_catalog', "
        "'information_schema') ORDER BY table_name"));
    for (const QVariantList &row : rows.rows) {
      const QString name = row.at(0).toString();
      const QString type = row.at(1).toString();
      // The third value tells whether the row belongs to the current schema. Of the rows outside
      // it only base tables are kept, so the views of the system schemas appear in no list.
      if (!row.at(2).toBool()) {
        if (type == QLatin1String("BASE TABLE")) lists.systemTables.append(name);
      } else if (type == QLatin1String("VIEW")) {
        lists.views.append(name);
      } else if (type == QLatin1String("BASE TABLE")) {
        lists.tables.append(name);
      }
    }
  }
  return lists;
}

// An empty field asks about the table alone. A database error also gives false, so false does not
// prove that the table or field is absent.
bool IsKnownTableField(DbConnection &connection, const QString &table, const QString &field) {
  if (table.isEmpty()) return false;
  try {
    const QList<ColumnInfo> columns = TableColumns(connection, table);
    if (columns.isEmpty()) return false;
    if (field.isEmpty()) return true;
    for (const ColumnInfo &column : columns)
      if (column.name.compare(field, Qt::CaseInsensitive) == 0) return true;
  } catch (const DbError &) {
  }
  return false;
}
