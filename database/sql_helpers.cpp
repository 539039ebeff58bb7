/*
 * Opens queries and runs statements on a DbConnection, and adds helpers that build SQL text, move
 * blobs and flatten results to text. OpenQuery and ExecSql share one path: clear the last error,
 * Reconnect, run, and on failure let KeepFailure store the text and CloseIfLost probe the
 * connection, so that the next call can open it again. The Fmt variants fill in the text first and
 * then join that path. The counting, selecting and deleting helpers stay outside it: they neither
 * reconnect nor touch LastDbError, and a failure shows in their return value alone. LastDbError
 * and LastBlobSize are single values shared by all connections, to be read before the next call
 * that resets them.
 */
#include "database/sql_helpers.h"
#include "common/files/save_file.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "common/messages/message_boxes.h"
#include "common/text/odd_characters.h"
#include "common/text/format_text.h"
#include "common/text/text_helpers.h"
#include "database/db_connection.h"
#include "database/db_failure.h"
#include "database/table_catalogue.h"

namespace {

QString gLastDbError;
qint64 gLastBlobSize = 0;

const QString kCrLf = QStringLiteral("\r\n");

// LastDbError after a failure: the connection's error list (or, for a
// failure before the engine saw the statement, the error itself) with the SQL.
void KeepFailure(DbConnection &connection, const AppError &error, const QString &sql) {
  // A refusal while the connection waits leaves its errors to the statement
  // under way.
  const bool own = connection.errors().isEmpty() || DbFailureOf(error) == DbFailure::StillWaiting;
  // A copy, taken before CloseIfLost below runs a statement of its own on the same connection. An
  // error that never reached the engine becomes one entry with number 0.
  const QList<DbErrorEntry> entries =
      own ? QList<DbErrorEntry>{DbErrorEntry{0, error.message(), {}}} : connection.errors();
  gLastDbError = DbErrorListText(entries, sql, true);
  CloseIfLost(connection);
}

// The error as a DbError that names the statement, for the message and the
// log (an error raised before the engine saw the statement has none).
DbError WithStatement(const AppError &error, const QString &sql) {
  // A DbError whose kind was already given goes back unchanged, since the rebuild below passes on
  // message, entries and statement but not the kind. A statement the error already carries wins
  // over the caller's.
  if (const auto *db = dynamic_cast<const DbError *>(&error)) {
    if (db->givenKind() != DbFailure::Unclassified) return *db;
    return DbError(db->message(), db->entries(), db->sql().isEmpty() ? sql : db->sql());
  }
  return DbError(error.message(), {}, sql);
}

// Decides by the first word, which ends at white space or "(": "  delete from t" gives "delete"
// and true. Without the trim, leading blanks would make that first section empty.
bool IsRowStatement(const QString &sql) {
  const QString word = sql.trimmed().section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0);
  for (const char *keyword : {"INSERT", "UPDATE", "DELETE"})
    if (word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Cuts spaces, tabs and other control characters (up to 0x20) from the end only; leading blanks
// stay, and so does a no-break space (0xA0).
QString TrimRight(const QString &s) {
  qsizetype end = s.size();
  while (end > 0 && s.at(end - 1).unicode() <= 0x20) --end;
  return s.left(end);
}

}  // namespace

// A connection that was lost is closed after a failure (so that the next call
// opens it again); a missing connection is opened before the next statement.
void Reconnect(DbConnection &connection) {
  // Does nothing for an open connection, for one with a statement under way, or for one without a
  // connection string, which has nothing to be reopened from.
  if (!connection.statementUnderWay() && !connection.isOpen() && !connection.connectionString().isEmpty())
    // A reader stays a reader; nothing is created on the way back.
    connection.open(connection.connectionString(), connection.openMode() == DbConnection::OpenMode::ReadOnly
                                                       ? DbConnection::OpenMode::ReadOnly
                                                       : DbConnection::OpenMode::Existing);
}

// Call it after a failure, once the error list has been read. Inside a transaction the connection
// stays open even if it is dead, because closing it here would end the transaction without its
// owner knowing.
void CloseIfLost(DbConnection &connection) {
  // A file read as a source is never lost.
  // While it waits for a statement, a refusal says nothing of the
  // connection, and the statement's thread works on its handle.
  if (!connection.isOpen() || connection.inTransaction() || connection.statementUnderWay() ||
      connection.backend() == DbBackend::AccessReadOnly)
    return;
  try {
    // The probe names no table, so a DbError from it speaks of the connection and not of the
    // statement that failed before. An ordinary SQL error therefore leaves the connection open.
    connection.selectValue(QStringLiteral("SELECT 1"));
  } catch (const DbError &) {
    connection.close();
  }
}

QString LastDbError() { return gLastDbError; }
qint64 LastBlobSize() { return gLastBlobSize; }

bool OpenQuery(const QString &sql, DbConnection &connection, bool silent,
               std::unique_ptr<RecordSet> &query) {
  return OpenQuery(sql, {}, connection, silent, query);
}

bool OpenQuery(const QString &sql, const QVariantList &values, DbConnection &connection,
               bool silent, std::unique_ptr<RecordSet> &query) {
  gLastDbError.clear();
  // Kept in a local until Open has succeeded: a failure leaves the caller's record set in place,
  // while a success replaces and frees it.
  auto opened = std::make_unique<RecordSet>(&connection);
  opened->SetSql(sql, values);
  try {
    // Inside the try, so that a failed reopening is reported like a failure of the statement
    // itself.
    Reconnect(connection);
    opened->Open();
  } catch (const AppError &error) {
    // Done for silent calls too; silent suppresses the message but not LastDbError.
    KeepFailure(connection, error, sql);
    if (!silent) ShowDbFailure(QStringLiteral("SQL"), WithStatement(error, sql));
    return false;
  }
  query = std::move(opened);
  return true;
}

// The arguments become part of the statement's text and none is bound to a "?", so a value typed
// by a user belongs in the OpenQuery overload that takes values.
bool OpenQueryFmt(const QString &format, const QVariantList &args, DbConnection &connection,
                  bool silent, std::unique_ptr<RecordSet> &query) {
  QString sql;
  try {
    sql = FormatText(format, args);
  } catch (const AppError &error) {
    // No statement exists yet, so the unfilled format stands in its place. The connection was not
    // used either, hence no KeepFailure and no probe.
    gLastDbError = DbErrorListText({DbErrorEntry{0, error.message(), {}}}, format, true);
    if (!silent) ShowDbFailure(QStringLiteral("SQL"), WithStatement(error, format));
    return false;
  }
  return OpenQuery(sql, connection, silent, query);
}

qint64 ExecSql(const QString &sql, DbConnection &connection, bool silent) {
  return ExecSql(sql, {}, connection, silent);
}

qint64 ExecSql(const QString &sql, const QVariantList &values, DbConnection &connection, bool silent) {
  gLastDbError.clear();
  try {
    Reconnect(connection);
    const qint64 affected = connection.execute(sql, values);
    // 0 can mean an UPDATE that matched no row as well as a statement of another sort, so callers
    // must test for a negative result to detect failure.
    return IsRowStatement(sql) ? affected : 0;
  } catch (const AppError &error) {
    KeepFailure(connection, error, sql);
    if (!silent) ShowDbFailure(QStringLiteral("SQL"), WithStatement(error, sql));
    return -1;
  }
}

qint64 ExecSqlFmt(const QString &format, const QVariantList &args, DbConnection &connection,
                  bool silent) {
  QString sql;
  try {
    sql = FormatText(format, args);
  } catch (const AppError &error) {
    gLastDbError = DbErrorListText({DbErrorEntry{0, error.message(), {}}}, format, true);
    if (!silent) ShowDbFailure(QStringLiteral("SQL"), WithStatement(error, format));
    return -1;
  }
  return ExecSql(sql, connection, silent);
}

QString DbErrorListText(const QList<DbErrorEntry> &entries, const QString &sql, bool withSql) {
  QStringList lines;
  for (const DbErrorEntry &entry : entries) {
    // Negative numbers in two's complement, as the engines' HRESULTs read.
    const QString hex =
        QStringLiteral("%1").arg(static_cast<quint32>(entry.number), 8, 16, QLatin1Char('0')).toUpper();
    // With the number -2147467259 the line begins "-2147467259 (80004005)"; the hexadecimal part
    // is padded to eight digits, so 5 reads "00000005".
    lines.append(FormatText(QStringLiteral("%d (%s) %s - %s"),
                            {entry.number, hex, entry.description, entry.source}));
  }
  QString text = lines.join(kCrLf);
  if (withSql) {
    // Without withSql an empty list stays an empty text, which ShowDbError relies on to put in its
    // own "DB Error".
    if (entries.isEmpty()) text = QStringLiteral("DB Error");
    text += kCrLf + kCrLf + QStringLiteral("SQL: ") + sql;
  }
  return text;
}

QString GetDbErrorText(const RecordSet *query, bool withSql) {
  if (!query) return withSql ? DbErrorListText({}, QString(), true) : QString();
  const QList<DbErrorEntry> entries =
      query->Connection() ? query->Connection()->errors() : QList<DbErrorEntry>();
  return DbErrorListText(entries, query->Sql(), withSql);
}

void ShowDbError(const RecordSet *query, bool withSql) {
  const QList<DbErrorEntry> entries =
      query && query->Connection() ? query->Connection()->errors() : QList<DbErrorEntry>();
  // Asked for without the statement, because DbError takes that as a separate argument and it
  // would otherwise appear twice.
  const QString raw = GetDbErrorText(query, false);
  ShowDbFailure(QStringLiteral("SQL"),
                DbError(raw.isEmpty() ? QStringLiteral("DB Error") : raw, entries,
                        withSql && query ? query->Sql() : QString()));
}

qint64 CountRows(const QString &table, const QString &where, DbConnection &connection) {
  // A name cannot be bound to a "?", so it is checked against the connection before it goes into
  // the text. The where text is inserted as it stands and must be a complete condition without the
  // word WHERE.
  if (!IsKnownTableField(connection, table)) return -1;
  QString sql = QStringLiteral("select count(*) from [%1]").arg(table);
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  try {
    return connection.selectValue(sql).toLongLong();
  } catch (const DbError &) {
    // -1 keeps a failure apart from the 0 of an empty table.
    return -1;
  }
}

QString SelectSingleValue(const QString &field, const QString &table, const QString &where,
                          DbConnection &connection) {
  if (!IsKnownTableField(connection, table, field)) return QString();
  QString sql = QStringLiteral("select [%1] from [%2]").arg(field, table);
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  try {
    RecordSet query(&connection);
    query.SetSql(sql);
    query.Open();
    // The first row's value; with several matches the engine decides which row that is, as no
    // order is asked for. An empty result may mean no row, an unknown name, an error or an empty
    // value.
    return query.IsEmpty() ? QString() : query.Field(0)->AsString();
  } catch (const AppError &) {
    return QString();
  }
}

QString SelectDistinctValues(const QString &field, const QString &where, const QString &table,
                             DbConnection &connection, int rowLimit, bool quoteNames, bool ordered) {
  // The names are checked against the connection's tables and fields, so
  // the quoting asked for by QuoteNames has nothing left to do.
  Q_UNUSED(quoteNames);
  if (!IsKnownTableField(connection, table, field)) return QString();
  // A limit of 0 or less means all values. The TOP form is the idiom SqlDialect::rewrite turns
  // into a closing LIMIT for the engines that need it.
  QString sql = rowLimit > 0 ? FormatText(QStringLiteral("SELECT DISTINCT top %d %s FROM %s"),
                                          {rowLimit, field, table})
                             : FormatText(QStringLiteral("SELECT DISTINCT %s FROM %s"), {field, table});
  if (!where.isEmpty()) sql += QStringLiteral(" where (") + where + QLatin1Char(')');
  if (ordered) sql += QStringLiteral(" order by ") + field;
  try {
    RecordSet query(&connection);
    query.SetSql(sql);
    query.Open();
    // DataSetToText ends records with CR, which TidyLines turns into CR LF lines. Blank values are
    // dropped after the engine has applied the limit, so top 5 can yield four lines. The engine's
    // order is kept.
    return TidyLines(DataSetToText(query), true, false);
  } catch (const AppError &) {
    return QString();
  }
}

bool DeleteRows(const QString &table, const QString &where, DbConnection &connection) {
  if (!IsKnownTableField(connection, table)) return false;
  QString sql = QStringLiteral("Delete From [%1]").arg(table);
  // An empty condition deletes all rows of the table. True tells that the statement ran, not that
  // it found any row.
  if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
  try {
    connection.execute(sql);
    return true;
  } catch (const DbError &) {
    return false;
  }
}

QString GetTableNamesText(DbConnection &connection, const QString &separator) {
  if (IsActiveDirectoryConnection(&connection)) return QStringLiteral("(Active directory)");
  QString text;
  try {
    for (const QString &name : ListTables(connection).tables) text += name + kCrLf;
  } catch (const DbError &) {
    return QString();
  }
  // The separator also follows the last name: "A" and "B" with TAB give "A", TAB, "B", TAB.
  if (separator != kCrLf) text.replace(kCrLf, separator);
  return text;
}

bool TableExists(const QString &table, DbConnection &connection) {
  // The TAB after the last name leaves an empty part when split; without SkipEmptyParts an empty
  // table name would count as existing. A failed listing gives an empty text and so reads as "no
  // such table".
  const QStringList names =
      GetTableNamesText(connection, QStringLiteral("\t")).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
  return names.contains(table, Qt::CaseInsensitive);
}

bool GetTableList(DbConnection &connection, QString &tables, QString &views, QString &systemTables) {
  if (!connection.isOpen()) return false;
  // Fetched before the first assignment, so an error thrown here leaves the caller's three texts
  // untouched.
  const TableNameLists lists = ListTables(connection);
  tables = lists.tables.join(QLatin1Char('\t'));
  views = lists.views.join(QLatin1Char('\t'));
  systemTables = lists.systemTables.join(QLatin1Char('\t'));
  return true;
}

// The date text is not checked or reformatted: 2024-03-01 becomes #2024-03-01# or '2024-03-01'.
// SqlDialect::rewrite accepts yyyy-mm-dd between the "#" signs, so the caller must supply that
// form.
QString SqlDateLiteral(const QString &dateText, bool jet) {
  if (jet) return FormatText(QStringLiteral("#%s#"), {dateText});
  QString quoted = dateText;
  quoted.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SqlDateLiteralForConnection(const QString &dateText, const DbConnection *connection) {
  return SqlDateLiteral(dateText, IsJetConnection(connection));
}

// Works on plain text, not on parsed SQL: WHERE, GROUP BY and ORDER BY are recognised in either
// case, but only with a space on each side, and the last occurrence counts.
QString AddSqlCondition(const QString &condition, const QString &sql, const QString &conjunction,
                        bool skipWhere) {
  if (condition.isEmpty()) return sql;
  const QString lower = sql.toLower();
  const QString where = QStringLiteral(" where ");
  if (!skipWhere) {
    const qsizetype p = lower.lastIndexOf(where);
    if (p >= 0) {
      // Adding "b=2" with "and" to "select * from t where a=1" gives "select * from t where (b=2)
      // and a=1". An empty conjunction suits a statement that ends in " where " with nothing after
      // it.
      QString result = sql.left(p + where.size()) + QLatin1Char('(') + condition + QStringLiteral(") ");
      if (!conjunction.isEmpty()) result += conjunction + QLatin1Char(' ');
      return result + sql.mid(p + where.size());
    }
  }
  // GROUP BY is looked for first because it stands before ORDER BY, and the condition must precede
  // both.
  qsizetype q = lower.lastIndexOf(QLatin1String(" group by "));
  if (q < 0) q = lower.lastIndexOf(QLatin1String(" order by "));
  if (q >= 0) {
    // The head keeps the space before the keyword and the tail repeats it: "select a from t group
    // by a" becomes "select a from t where (b=2) group by a". The "and" arises with skipWhere,
    // since otherwise an existing WHERE was handled above; conjunction plays no part here.
    const QString head = sql.left(q + 1);
    return head + (head.contains(where, Qt::CaseInsensitive) ? QStringLiteral("and ") : QStringLiteral("where ")) +
           QLatin1Char('(') + condition + QLatin1Char(')') + sql.mid(q);
  }
  return sql + (sql.contains(where, Qt::CaseInsensitive) ? QStringLiteral(" and ") : where) +
         QLatin1Char('(') + condition + QLatin1Char(')');
}

bool SaveBlobFieldToFile(const QString &field, RecordSet &dataSet, const QString &fileName) {
  if (field.isEmpty()) return false;
  // Read before the file is opened, so an error from the field leaves the disk alone.
  const QByteArray bytes = dataSet.FieldByName(field)->AsBytes();
  QSaveFile file(fileName);
  // QSaveFile writes to a temporary file until the commit; when a step fails, the exception
  // destroys it uncommitted and an existing file keeps its content. Comparing the sizes catches a
  // short write.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !CommitSaveFile(file))
    throw FileError(FormatText(QStringLiteral("Filen %s kan inte skrivas: %s"),
                               {fileName, file.errorString()}));
  return true;
}

bool LoadBlobFieldFromFile(const QString &field, RecordSet &dataSet, const QString &fileName) {
  // Reset here as well as in LoadBlobFieldFromStream, because the two early returns below never
  // get that far.
  gLastBlobSize = 0;
  if (!QFileInfo(fileName).isFile()) return false;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  return LoadBlobFieldFromStream(field, dataSet, file);
}

bool LoadBlobFieldFromStream(const QString &field, RecordSet &dataSet, QIODevice &stream) {
  gLastBlobSize = 0;
  try {
    // A seekable stream is read from its start wherever it was left; a sequential one, such as a
    // socket, gives what follows from its present position.
    if (!stream.isSequential() && !stream.seek(0)) return false;
    const QByteArray bytes = stream.readAll();
    // readAll returns the bytes it got and no error sign, so a file is asked for its error before
    // the field is set; otherwise half a file could be stored.
    const auto *file = qobject_cast<QFileDevice *>(&stream);
    if (file && file->error() != QFileDevice::NoError) return false;
    dataSet.FieldByName(field)->SetValue(bytes);
    // Set last, so that a failure leaves 0. An empty file also gives 0, but with true as the
    // result.
    gLastBlobSize = bytes.size();
    return true;
  } catch (const AppError &) {
    return false;
  }
}

bool DataSetHasField(const QString &field, const RecordSet *dataSet) {
  return dataSet && dataSet->FindField(field);
}

QString GetTextFieldNames(const RecordSet &dataSet) {
  QStringList names;
  for (int i = 0; i < dataSet.FieldCount(); ++i)
    if (IsTextKind(dataSet.Field(i)->Kind())) names.append(dataSet.Field(i)->FieldName());
  return names.join(QLatin1Char('\t'));
}

void TruncateTextFieldsToSize(RecordSet &dataSet) {
  // Outside editing and inserting the record's values are not to be changed, so the call does
  // nothing.
  if (dataSet.State() != DataSetState::Edit && dataSet.State() != DataSetState::Insert) return;
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    RecordField *field = dataSet.Field(i);
    // A size of 0 means none was declared: such a field is left alone.
    if (!IsTextKind(field->Kind()) || field->Size() <= 0 || !field->CanModify()) continue;
    const QString text = field->AsString();
    // Both sizes count UTF-16 units. With size 5, four letters followed by a surrogate pair (6
    // units) are cut to the four letters. A text that fits is not set again.
    if (text.size() > field->Size()) field->SetValue(CutToWholeCharacters(text, field->Size()));
  }
}

QString GetTableNameOfQuery(const RecordSet *dataSet) {
  if (!dataSet) return QString();
  const QString sql = dataSet->Sql();
  const qsizetype p = sql.lastIndexOf(QLatin1String(" from "), -1, Qt::CaseInsensitive);
  if (p < 0) return QString();
  // 6 is the length of " from ". From "select * from [a] where b=1" the rest is "[a] where b=1",
  // and the name up to the next space is "[a]", brackets included.
  const QString rest = sql.mid(p + 6);
  const qsizetype space = rest.indexOf(QLatin1Char(' '));
  return space < 0 ? QString() : rest.left(space).trimmed();
}

QString DataSetToText(RecordSet &dataSet) {
  if (!dataSet.Active() || dataSet.IsEmpty()) return QString();
  // Read row by row without moving the cursor, so it stays where it was.
  QString text;
  for (int row = 0; row < dataSet.RecordCount(); ++row) {
    QStringList values;
    for (int i = 0; i < dataSet.FieldCount(); ++i) values.append(dataSet.CellText(row, i));
    text += values.join(QLatin1Char('\t')) + QLatin1Char('\r');
  }
  return text;
}

QString TidyLines(const QString &text, bool removeEmpty, bool sort) {
  QString normal = text;
  // CR LF must go first: replacing the single CR before it would turn each CR LF into two line
  // feeds and add empty lines.
  normal.replace(kCrLf, QStringLiteral("\n"));
  normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normal.split(QLatin1Char('\n'));
  // The end of the last line leaves one empty part, which is no line of its own. An empty text
  // likewise splits into one empty part and comes out empty.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // Runs backwards so that a removal does not shift lines still to be visited. Trimming precedes
  // the test, so lines of blanks alone count as empty.
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    lines[i] = TrimRight(lines.at(i));
    if (removeEmpty && lines.at(i).isEmpty()) lines.removeAt(i);
  }
  if (sort) {
    const QCollator &collator = SwedishCollator();
    // Stable, so lines the collator holds equal keep their order; duplicates are not removed.
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
  }
  QString result;
  for (const QString &line : lines) result += line + kCrLf;
  return result;
}

// Holds a reference, so the connection must outlive this object.
NoBusyWait::NoBusyWait(DbConnection &connection) : connection_(connection) { connection_.setBusyWait(false); }

NoBusyWait::~NoBusyWait() {
  try {
    // Turns waiting on without regard to the earlier setting: of two nested objects on one
    // connection, the inner one's end already restores the wait.
    connection_.setBusyWait(true);
  } catch (const DbError &) {
    // The connection keeps the error; a destructor throws nothing.
  }
}
