// What the engine's catalogue says about tables: their names and, per column,
// the field kind, declared size, key flag and auto-increment flag. One table
// made with equivalent DDL gives the same answers on SQLite and PostgreSQL.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "database/field_kind.h"

class DbConnection;

struct ColumnInfo {
  QString name;
  FieldKind kind = FieldKind::Unknown;
  int size = 0;
  bool key = false;
  bool autoIncrement = false;
};

// The columns of Table (found ignoring case), in table order; empty when the
// connection has no such table. Throws DbError.
QList<ColumnInfo> TableColumns(DbConnection &connection, const QString &table);

// The kind and size of a declared column type ("NVARCHAR(30)", "integer",
// "character varying" with its length given separately, ...).
FieldKind KindOfDeclaredType(const QString &declared, int *size);

// The connection's tables by type: user tables, views and system tables,
// each sorted by name. Throws DbError.
struct TableNameLists {
  QStringList tables;
  QStringList views;
  QStringList systemTables;
};
TableNameLists ListTables(DbConnection &connection);

// Table is one of the connection's user tables, ignoring case; Field (when
// given) is one of its columns. Never throws: an error gives false.
bool IsKnownTableField(DbConnection &connection, const QString &table,
                       const QString &field = QString());
