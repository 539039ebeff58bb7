// The routines through which the program talks SQL: opening a query and
// running a statement with one way of reporting errors, counts and single
// values, table lists, date literals, inserting a condition into a finished
// statement, blobs to and from files, and small field look-ups.
//
// Values typed by a user or read from a file or setting go in as bound "?"
// values; table and field names given to the counting and deleting helpers
// must be tables and fields of the connection.
#pragma once

#include <QString>
#include <QVariantList>
#include <memory>

#include "database/db_error.h"
#include "database/record_set.h"

class DbConnection;
class QIODevice;

// The error text of the last failing OpenQuery or ExecSql; cleared when
// either starts.
QString LastDbError();
// The size in bytes of the file or stream last loaded into a blob field; 0
// when the file was missing.
qint64 LastBlobSize();

// A connection closed after it was lost (its server went away) is opened
// again before the next statement: OpenQuery and ExecSql do this, and so
// does any other work that must reach the register again. Throws DbError.
void Reconnect(DbConnection &connection);
// After a failure: closes the connection when it no longer answers, so that
// Reconnect opens it again (a file register never is). A connection that
// waits for a statement of its own is left alone.
void CloseIfLost(DbConnection &connection);

// Opens Sql (with Values bound to its "?") as a new record set that the
// caller owns. On failure Query is untouched, LastDbError holds the error
// text with the statement, and unless Silent the failure is told in Swedish
// by its kind (db_failure.h), the engine's text and the statement going to
// the log. Never throws.
bool OpenQuery(const QString &sql, DbConnection &connection, bool silent,
               std::unique_ptr<RecordSet> &query);
bool OpenQuery(const QString &sql, const QVariantList &values, DbConnection &connection,
               bool silent, std::unique_ptr<RecordSet> &query);
// The format filled by FormatText, then as OpenQuery.
bool OpenQueryFmt(const QString &format, const QVariantList &args, DbConnection &connection,
                  bool silent, std::unique_ptr<RecordSet> &query);

// Runs a statement: the rows an INSERT, UPDATE or DELETE affected, 0 for any
// other statement, -1 on failure (reported as OpenQuery does).
qint64 ExecSql(const QString &sql, DbConnection &connection, bool silent);
qint64 ExecSql(const QString &sql, const QVariantList &values, DbConnection &connection, bool silent);
qint64 ExecSqlFmt(const QString &format, const QVariantList &args, DbConnection &connection,
                  bool silent);

// One line "number (HEXNUMBR) description - source" per entry of the query's
// connection's error list, joined by CR LF; with WithSql, an empty list gives
// "DB Error", and CR LF CR LF "SQL: " and the query's statement follow.
QString GetDbErrorText(const RecordSet *query, bool withSql);
// The same text for an error list and a statement.
QString DbErrorListText(const QList<DbErrorEntry> &entries, const QString &sql, bool withSql);
// The failure of the query's connection told as ShowDbFailure tells it (the
// text above, with the statement when WithSql, to the log).
void ShowDbError(const RecordSet *query, bool withSql);

// Silent helpers: a table or field the connection does not have, or any
// error, gives the failure value without a message.
qint64 CountRows(const QString &table, const QString &where, DbConnection &connection);
QString SelectSingleValue(const QString &field, const QString &table, const QString &where,
                          DbConnection &connection);
QString SelectDistinctValues(const QString &field, const QString &where, const QString &table,
                             DbConnection &connection, int rowLimit, bool quoteNames, bool ordered);
bool DeleteRows(const QString &table, const QString &where, DbConnection &connection);

// The user tables' names, each followed by Separator.
QString GetTableNamesText(DbConnection &connection, const QString &separator);
bool TableExists(const QString &table, DbConnection &connection);
// TAB-separated lists of tables, views and system tables. False (lists
// untouched) when the connection is not open; errors reach the caller.
bool GetTableList(DbConnection &connection, QString &tables, QString &views, QString &systemTables);

// "#date#" for Jet, else the date text in single quotes.
QString SqlDateLiteral(const QString &dateText, bool jet);
QString SqlDateLiteralForConnection(const QString &dateText, const DbConnection *connection);
// Statement with Condition inserted in front of its WHERE condition (joined
// by Conjunction), or as a new WHERE before GROUP BY / ORDER BY or at the end.
QString AddSqlCondition(const QString &condition, const QString &sql, const QString &conjunction,
                        bool skipWhere = false);

// Writes the blob of the current record to FileName through a safe replace;
// false for an empty field name. Errors (FileError, DbError) reach the caller.
bool SaveBlobFieldToFile(const QString &field, RecordSet &dataSet, const QString &fileName);
// Load a whole file or stream into the field of the current record (which is
// being edited or appended). False on any error, without a message.
bool LoadBlobFieldFromFile(const QString &field, RecordSet &dataSet, const QString &fileName);
bool LoadBlobFieldFromStream(const QString &field, RecordSet &dataSet, QIODevice &stream);

bool DataSetHasField(const QString &field, const RecordSet *dataSet);
// TAB-separated names of the text fields, in field order.
QString GetTextFieldNames(const RecordSet &dataSet);
// Cuts the current record's texts to their fields' declared sizes, never
// within a character (a surrogate pair).
void TruncateTextFieldsToSize(RecordSet &dataSet);
// The table name after the last " from " of the query's statement.
QString GetTableNameOfQuery(const RecordSet *dataSet);
// All records as text: fields separated by TAB, each record ended by CR,
// NULL as an empty field. The cursor returns to where it was.
QString DataSetToText(RecordSet &dataSet);
// Lines with trailing blanks cut, optionally without empty lines and sorted,
// each followed by CR LF.
QString TidyLines(const QString &text, bool removeEmpty, bool sort);

// While it lives, the connection waits for no lock another connection
// holds (SQLite): work that can wait for a better moment is refused at once
// instead of holding the user for the busy time-out.
class NoBusyWait {
 public:
  explicit NoBusyWait(DbConnection &connection);
  ~NoBusyWait();
  NoBusyWait(const NoBusyWait &) = delete;
  NoBusyWait &operator=(const NoBusyWait &) = delete;

 private:
  DbConnection &connection_;
};
