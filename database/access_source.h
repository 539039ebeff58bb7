// A read-only source over Access files: a QtSql driver of ours that runs the
// few statements the program sends to an old database (all or some columns
// of one table, the first N rows, a row count, and any of these with
// "where 1 = 2"), so that connections, record sets and the SQL helpers work
// on it unchanged. Every write is refused with "Access-filer kan bara läsas.",
// any other statement with "Frågan kan inte köras mot en Access-fil: %s".
#pragma once

#include <QList>
#include <QStringList>

#include "database/table_catalogue.h"

class QSqlDatabase;
class QSqlDriver;

// True when the connection string's provider is Jet or ACE and its data
// source is a file that begins like an Access database.
bool NamesAccessFile(const QString &connectionString);

// A new driver; QSqlDatabase::addDatabase takes it over. Its database name is
// the file's path.
QSqlDriver *NewAccessSourceDriver();

// The user tables and the columns of Table (found ignoring case) of a
// connection opened with that driver. Field kinds: text a wide string (its
// size in characters), memo a wide memo, long binary and binary a blob, long
// integer an integer (an auto-increment one for an autonumber column),
// integer and byte small integers, then Boolean, date-time, float (single
// and double), currency and numeric (BCD). Access keys are not read: no
// column is a key.
QStringList AccessSourceTables(const QSqlDatabase &database);
QList<ColumnInfo> AccessSourceColumns(const QSqlDatabase &database, const QString &table);
