// A checksum of a table's rows that reads alike on every engine: the rows of
// "SELECT *" ordered in memory by a key column, each value written in one
// form (NULL "\N", integers in decimal, texts as UTF-8, date-times
// "yyyy-mm-dd hh:mm:ss", blobs as lower-case hex; fields separated by TAB,
// rows by LF), and the SHA-256 of that text in hex.
#pragma once

#include <QString>

class DbConnection;

// Throws DbError when the table cannot be read; an unknown key column
// orders by the first column.
QString TableChecksum(DbConnection &connection, const QString &table, const QString &keyColumn);

// Every table of the Windows generation's register (access_fixtures.h)
// arrived whole in Target: row counts and checksums as the driver reads them
// on the Access side; the built-in key columns are keys, and Notes (which
// has none) has no key; the Log counter goes on after the largest value
// carried. Reports through GoogleTest.
void ExpectAccessRegisterMoved(DbConnection &source, DbConnection &target);
