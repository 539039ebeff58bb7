// Database descriptions, their kinds, and the connection strings made from
// them. A connection string is a text of entries key=value, each followed by
// ";"; a value that holds ";" stands between double quotes.
#pragma once

#include <QList>
#include <QString>

// The kind of a database description: 0 none, 1 file, 2 ODBC data source,
// 3 SQL Server ("MsSqlServer=...;MsSqlDatabase=...;"), 4 full connection
// string, 5 directory ("AD=...;"), 6 PostgreSQL
// ("PgSqlServer=host[:port];PgSqlDatabase=name;"), 9 web page.
int ConnectionKind(const QString &description);

// The connection string of a description. Options is the DatabaseChoice
// record; its "FieldNamesIncluded" chooses HDR for Excel workbooks. Empty for
// kinds 0 and 9. An SQLite file (by extension .sqlite, .sqlite3, .db3, or an
// existing file with the SQLite header) gives "Provider=SQLite;Data
// Source=<path>;" without user or password.
QString BuildConnectionString(const QString &description, const QString &userId,
                              const QString &password, const QString &options);

// True when the text names the Jet or ACE provider.
bool IsJetConnectionString(const QString &connectionString);

// True when the text names the directory provider.
bool IsActiveDirectoryConnectionString(const QString &connectionString);

struct ConnectionStringEntry {
  QString key;
  QString value;  // without its quotes
};

// The entries in order. An entry without "=" has an empty value; a value
// between double or single quotes (a doubled quote stands for itself) may
// hold ";".
QList<ConnectionStringEntry> ParseConnectionString(const QString &connectionString);

// The value of the first entry named Key (ignoring case); empty when none.
QString ConnectionStringValue(const QString &connectionString, const QString &key);

// The string with the entry Key set to Value: the first entry of that key
// (ignoring case) is replaced in its place, else "Key=Value;" is appended.
QString SetConnectionStringEntry(const QString &connectionString, const QString &key,
                                 const QString &value);

// The host, port and database of a kind-6 description, as written.
struct PgSqlServerEntries {
  QString host;  // a name, an address, or a socket folder beginning with "/"
  QString port;
  bool hasPort = false;  // the server named a port (after its last ":")
  QString database;
};
PgSqlServerEntries ParsePgSqlDescription(const QString &description);

// The file a stored database path names on disk: "\" and "/" both separate,
// a path relative to the program folder is taken from there, and every
// component is found ignoring case.
QString ResolveDatabaseFile(const QString &path);

// The same file as a message shows it: absolute, written as the system
// writes paths (a stored "Db\Morvik.sqlite" below the program folder shows
// as ".../Db/Morvik.sqlite"); a path with a drive letter ("C:\...") as it
// is stored. Only what is shown: stored paths keep their "\".
QString ShownDatabaseFile(const QString &path);

// True when the file begins with the SQLite header "SQLite format 3" and a
// zero byte; read through SQLite (sqlite_file.h), so it is safe while the
// file is open as a register.
bool HasSQLiteHeader(const QString &filePath);

// The ODBC connection string that reaches the SQL Server of an SQLOLEDB
// connection string through the FreeTDS driver.
QString FreeTdsConnectionString(const QString &connectionString);
