// Moving the card register to another database: the register's tables are
// created in the target with column types for the target's engine, their
// rows copied, and the register's indexes added. A conversion is all or
// nothing: it runs in one write transaction on the target (a new SQLite file
// is built beside its final name and renamed only when complete).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "database/table_catalogue.h"

class DbConnection;

// Which column-type texts a target gets.
enum class ConversionTarget { Jet, SqlServer, SQLite, PostgreSQL };

// The target kind of an open connection: SQLite, PostgreSQL, Jet for a Jet
// or ACE connection string, SQL Server for every other.
ConversionTarget ConversionTargetOf(const DbConnection &connection);

// "QzData", "Images", "Notes", "Attachments", "Settings", "Log": the tables
// a conversion carries.
QStringList ConvertedTables();

// Hears a conversion's progress: each table as it begins and the rows
// copied, after every 1,000 rows of a table.
class ConversionObserver {
 public:
  virtual ~ConversionObserver() = default;
  virtual void TableBegun(const QString &table);
  virtual void RowsCopied(const QString &table, qint64 rows);
};

// The column definition of Field in a CREATE TABLE for the target; empty for
// a kind without a mapping (floats, currency, BCD, bytes and the rest).
// CounterSeed and KeepCounters give a counter column of a Jet or SQL Server
// target the seed it starts from.
QString ColumnDefinition(const ColumnInfo &field, bool key, ConversionTarget target, int counterSeed,
                         bool keepCounters);

// The index of the table's key column: its declared primary key (one
// column), else its counter; -1 when it has none, and always for a table
// named "system".
int KeyColumnIndex(const QString &table, const QList<ColumnInfo> &columns);

// The CREATE TABLE statement of the table with the column definitions.
QString CreateTableStatement(const QString &table, const QStringList &definitions, ConversionTarget target);

// Creates Table in Target with the columns of Source's table; a column of a
// kind without a mapping is left out after "Kunde inte tolka fältet ...".
// True when the table was created.
bool CreateTableLike(const QString &table, DbConnection &target, DbConnection &source, bool keepCounters);

// Copies the rows of Source's table into Target's table of that name. When
// the target's table holds rows the user is asked whether to empty it first
// (Yes), append (No) or stop (Cancel). Counter values are kept with
// KeepCounters, else the target gives new ones. True when the rows were
// copied; false on an error, a cancel, or Cancel to the question.
bool CopyTableData(const QString &table, DbConnection &target, DbConnection &source, bool keepCounters);

// Carries the register's tables from Source to the database that
// Description names (with the user and password), as one transaction:
// true when every table the target lacked was created, filled and indexed.
// A target that cannot be opened shows its errors; a table that fails shows
// "Failed to create table %s" or "Failed to copy data to table %s" with the
// engine's text; a cancel stops. Then nothing is left in the target and the
// result is false. A missing SQLite file is created (after a question) as
// "<name>.part" and renamed when complete.
bool ConvertDatabase(DbConnection &source, const QString &description, const QString &userId,
                     const QString &password, ConversionObserver *observer = nullptr);
// The same from the register's connection.
bool ConvertDatabase(const QString &description, const QString &userId, const QString &password);
