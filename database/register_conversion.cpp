/*
 * Copies a card register's tables into another database, translating column types and values to
 * what the target engine stores. The long ConvertDatabase opens the target, picks the known tables
 * that it lacks, and creates and fills each one inside a savepoint. One outer transaction holds
 * them all, so a failed or cancelled table undoes the whole conversion. Indexes come after the
 * rows, then the commit. A new SQLite file is built under a temporary name and renamed once its
 * connection is closed. CreateTableLike and CopyTableData run the same two steps for a single
 * table, each in a transaction of its own.
 */
#include "database/register_conversion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <memory>

#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/text/format_text.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/sqlite_journal.h"
#include "database/register/data_module.h"
#include "database/register/register_schema.h"
#include "database/register/word_index.h"
#include "database/stored_values.h"

// ConvertDatabase calls this before it creates the table, so a table whose creation then fails has
// been announced too.
void ConversionObserver::TableBegun(const QString &) {}
// The count is the running total within the table, not the rows since the last report, and the
// rows counted are not committed yet.
void ConversionObserver::RowsCopied(const QString &, qint64) {}

namespace {

const int kRowsPerReport = 1000;

// Letters are ASCII only: "ID_KORT" is plain, while a name with "Ä", a blank or a leading digit is
// not and gets quoted by SqlName.
bool IsPlainName(const QString &name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return plain.match(name).hasMatch();
}

// A name in an SQLite or PostgreSQL statement: plain names stand unquoted
// (PostgreSQL folds them to lower case, as the register's own DDL does).
QString SqlName(const QString &name) {
  if (IsPlainName(name)) return name;
  // Works on a copy of the name, doubling each quote inside it: a"b becomes "a""b".
  return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
         QLatin1Char('"');
}

// The spelling of the built-in schema's tables and columns ("qzdata" ->
// "QzData", "qzdata.id_kort" -> "ID_KORT"), keyed by lower-case names.
const QHash<QString, QString> &RegisterSpellings() {
  // Built at the first call and kept. Three shapes of key share the map: "qzdata" for a table,
  // "qzdata.id_kort" for a column and "qzdata key" for the table's key column. A table name
  // matched by the pattern has neither a dot nor a blank, so the shapes cannot collide.
  static const QHash<QString, QString> spellings = [] {
    QHash<QString, QString> map;
    // The greedy middle group runs to the last closing parenthesis of the statement, so the one in
    // a type such as NVARCHAR(50) does not end the column list early.
    static const QRegularExpression head(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    for (const QString &statement : SqlScriptStatements(RegisterDdl(DbBackend::SQLite))) {
      const QRegularExpressionMatch match = head.match(statement);
      if (!match.hasMatch()) continue;
      const QString table = match.captured(1);
      map.insert(table.toLower(), table);
      for (const QString &line : match.captured(2).split(QLatin1Char(','))) {
        // The first word of each comma-separated piece is taken as the column's name, which relies
        // on column definitions that have no comma within them.
        const QString column = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (column.isEmpty()) continue;
        map.insert(table.toLower() + QLatin1Char('.') + column.toLower(), column);
        // Read by CreateTableOrThrow for an Access source, whose own keys are not known.
        if (line.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
          map.insert(table.toLower() + QStringLiteral(" key"), column);
      }
    }
    return map;
  }();
  return spellings;
}

// A table outside the built-in schema keeps the name it came with.
QString TableSpelling(const QString &table) {
  return RegisterSpellings().value(table.toLower(), table);
}

// The table may be given in either case; a column the built-in schema lacks keeps its own
// spelling, so extra columns are carried over under their own names.
QString ColumnSpelling(const QString &table, const QString &column) {
  return RegisterSpellings().value(table.toLower() + QLatin1Char('.') + column.toLower(), column);
}

bool IsStringKind(FieldKind kind) {
  return kind == FieldKind::String || kind == FieldKind::FixedChar || kind == FieldKind::WideString ||
         kind == FieldKind::FixedWideChar || kind == FieldKind::Array;
}

// Drivers can mark a counter by its kind or by the flag alone, so an Integer column with
// autoIncrement set is a counter too.
bool IsCounterKind(const ColumnInfo &column) {
  return column.kind == FieldKind::AutoInc || column.autoIncrement;
}

// The type texts of the Jet and SQL Server targets.
QString JetOrSqlServerType(const ColumnInfo &field, bool key, bool jet, int counterSeed, bool keepCounters) {
  // Put at the end of most types below. Boolean takes no such text, and a counter brings its own
  // key text whether or not Key is set.
  const QString nullText = key ? QStringLiteral("PRIMARY KEY NOT NULL") : QStringLiteral("NULL");
  const QString compression = jet ? QStringLiteral("WITH COMPRESSION") : QString();
  // Must come before the string test and the switch, so that a counter reported as a plain integer
  // reaches the AutoInc case.
  const FieldKind kind = IsCounterKind(field) ? FieldKind::AutoInc : field.kind;
  if (IsStringKind(kind))
    return QStringLiteral("[nvarchar] (%1) %2 %3").arg(field.size).arg(compression, nullText);
  switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
      return QStringLiteral("[int] ") + nullText;
    case FieldKind::LargeInt:
      // An int cannot hold a file size above 2 GB.
      return (jet ? QStringLiteral("[int] ") : QStringLiteral("[bigint] ")) + nullText;
    case FieldKind::Boolean:
      return QStringLiteral("Bit");
    // Neither engine knows "smalldate" or "smalltime".
    case FieldKind::Date:
      return (jet ? QStringLiteral("[datetime] ") : QStringLiteral("[date] ")) + nullText;
    case FieldKind::Time:
      return (jet ? QStringLiteral("[datetime] ") : QStringLiteral("[time] ")) + nullText;
    case FieldKind::DateTime:
      return QStringLiteral("[smalldatetime] ") + nullText;
    case FieldKind::AutoInc: {
      // The seed is the counter's first value. With counters kept and a seed of 1, Jet gets
      // "Counter (1, 1) Unique PRIMARY KEY NOT NULL".
      const int seed = keepCounters ? counterSeed : 1;
      const QString counter = jet ? (keepCounters ? QStringLiteral("Counter (%1, 1) Unique").arg(seed)
                                                  : QStringLiteral("Counter Unique"))
                                  : QStringLiteral("[int] IDENTITY (%1, 1)").arg(seed);
      return counter + QStringLiteral(" PRIMARY KEY NOT NULL");
    }
    case FieldKind::Blob:
    case FieldKind::Graphic:
    case FieldKind::TypedBinary:
      return QStringLiteral("[image] ") + nullText;
    case FieldKind::Memo:
    case FieldKind::FmtMemo:
    case FieldKind::WideMemo:
      return (jet ? QStringLiteral("[ntext] %1 %2") : QStringLiteral("[nvarchar] (max) %1 %2"))
          .arg(compression, nullText);
    default:
      // An empty text means the kind has no mapping; ColumnDefinition passes it on and
      // CreateTableOrThrow reports the column and leaves it out.
      return {};
  }
}

// The type texts of the SQLite and PostgreSQL targets, as the register's own
// DDL writes them.
QString EngineType(const ColumnInfo &field, bool key, bool postgres) {
  const QString keyText = key ? QStringLiteral(" NOT NULL PRIMARY KEY") : QString();
  // A counter is the primary key by its type, so Key is not looked at. SQLite accepts
  // AUTOINCREMENT only on a column spelled INTEGER PRIMARY KEY, not INT. On PostgreSQL, BY DEFAULT
  // lets the copy insert the source's own counter values, which an ALWAYS identity would refuse.
  if (IsCounterKind(field))
    return postgres ? QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                    : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  const FieldKind kind = field.kind;
  if (IsStringKind(kind)) {
    // A string of no declared length holds any text.
    if (field.size <= 0) return (postgres ? QStringLiteral("text") : QStringLiteral("NTEXT")) + keyText;
    return (postgres ? QStringLiteral("varchar(%1)") : QStringLiteral("NVARCHAR(%1)")).arg(field.size) + keyText;
  }
  QString type;
  switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::Word:
      type = postgres ? QStringLiteral("integer") : QStringLiteral("INT");
      break;
    case FieldKind::LargeInt:
      type = postgres ? QStringLiteral("bigint") : QStringLiteral("BIGINT");
      break;
    case FieldKind::Boolean:
      type = postgres ? QStringLiteral("boolean") : QStringLiteral("BOOLEAN");
      break;
    case FieldKind::Date:
      type = postgres ? QStringLiteral("date") : QStringLiteral("DATE");
      break;
    case FieldKind::Time:
      // The (0) keeps whole seconds: PostgreSQL rounds a fraction away when it stores the value.
      type = postgres ? QStringLiteral("time(0)") : QStringLiteral("TIME");
      break;
    case FieldKind::DateTime:
      type = postgres ? QStringLiteral("timestamp(0)") : QStringLiteral("DATETIME");
      break;
    case FieldKind::Blob:
    case FieldKind::Graphic:
    case FieldKind::TypedBinary:
      type = postgres ? QStringLiteral("bytea") : QStringLiteral("BLOB");
      break;
    case FieldKind::Memo:
    case FieldKind::FmtMemo:
    case FieldKind::WideMemo:
      type = postgres ? QStringLiteral("text") : QStringLiteral("NTEXT");
      break;
    default:
      return {};
  }
  return type + keyText;
}


// A source value as the target stores it: date-times as "yyyy-mm-dd
// hh:mm:ss" text on SQLite and as time stamps elsewhere; everything else as
// read.
QVariant TargetValue(const QVariant &value, FieldKind kind, DbBackend target) {
  // Qt 6 does not count a variant that holds a null string or byte array as null, so such a value
  // passes this line and is made empty by the next steps.
  if (value.isNull()) return value;
  // An empty blob or text stays empty: the drivers hand it out as a null
  // array or string, which they would bind as NULL.
  if (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull()) return QByteArray("", 0);
  if (value.typeId() == QMetaType::QString && value.toString().isNull()) return QStringLiteral("");
  // Has to follow the two steps for empty values, which SQLite needs as well.
  if (target == DbBackend::SQLite) return SQLiteStoredValue(value);
  // Text in a date column, as an SQLite source can hand it out, becomes a real date for a typed
  // target: "2024-03-05" turns into a QDate. Text that is no valid date, such as "2024-02-30",
  // falls through and is bound as read.
  if (value.typeId() == QMetaType::QString) {
    if (kind == FieldKind::DateTime) {
      const QDateTime parsed = ParseStoredDateTime(value.toString());
      if (parsed.isValid()) return parsed;
    } else if (kind == FieldKind::Date) {
      const QDate parsed = QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
      if (parsed.isValid()) return parsed;
    }
  }
  return value;
}

// The engine's text of the last failure.
QString FailureText(const DbError &error) {
  // One line for each error entry the engine gave; the exception's own message stands in when
  // there are none.
  QStringList lines;
  for (const DbErrorEntry &entry : error.entries()) lines.append(entry.description);
  if (lines.isEmpty()) lines.append(error.message());
  return lines.join(QStringLiteral("\r\n"));
}

// The table's name as the connection has it, found ignoring case; empty
// when it has none.
QString FindTable(const QStringList &tables, const QString &table) {
  // The result is the list's spelling, not the caller's: "QZDATA" looked up in ConvertedTables
  // gives "QzData".
  for (const QString &name : tables)
    if (name.compare(table, Qt::CaseInsensitive) == 0) return name;
  return {};
}

// Creates the table; throws DbError when the statement fails. Columns
// without a mapping are reported and left out.
void CreateTableOrThrow(const QString &table, DbConnection &target, DbConnection &source, bool keepCounters) {
  const ConversionTarget kind = ConversionTargetOf(target);
  const QList<ColumnInfo> columns = TableColumns(source, table);
  // A table without columns is taken as a missing one.
  if (columns.isEmpty()) throw DbError(FormatText(QStringLiteral("Tabellen %s finns inte"), {table}));
  const QString name = TableSpelling(table);
  // The index counts within Columns, including those left out below, so it stays right for the
  // comparison with i; -1 gives a table without a primary key.
  int key = KeyColumnIndex(name, columns);
  // The keys of an Access file are not read: the register's own tables take
  // the built-in schema's key column when the file's table has it.
  if (key < 0 && source.backend() == DbBackend::AccessReadOnly) {
    const QString builtIn = RegisterSpellings().value(name.toLower() + QStringLiteral(" key"));
    for (int i = 0; i < columns.size() && !builtIn.isEmpty(); ++i)
      if (columns.at(i).name.compare(builtIn, Qt::CaseInsensitive) == 0) key = i;
  }
  QStringList definitions;
  for (int i = 0; i < columns.size(); ++i) {
    // A copy, so that the built-in spelling can replace the source's: "id_kort" read from
    // PostgreSQL becomes "ID_KORT".
    ColumnInfo column = columns.at(i);
    column.name = ColumnSpelling(name, column.name);
    const QString definition = ColumnDefinition(column, i == key, kind, 1, keepCounters);
    if (definition.isEmpty()) {
      MsgInfoFmt(QStringLiteral("Kunde inte tolka fältet \"%s\" i tabellen \"%s\"."), {column.name, name});
      // One column without a mapping does not stop the table: it is created without that column,
      // and the copy later passes the column over because the target lacks it.
      continue;
    }
    definitions.append(definition);
  }
  target.execute(CreateTableStatement(name, definitions, kind));
}

// Cancelled may leave part of the rows written, while Declined leaves the target's rows untouched.
// Callers commit after Copied alone.
enum class CopyOutcome { Copied, Cancelled, Declined };

// Copies the rows; throws DbError when reading or writing fails.
CopyOutcome CopyTableOrThrow(const QString &table, DbConnection &target, DbConnection &source,
                             bool keepCounters, ConversionObserver *observer) {
  const QString name = TableSpelling(table);
  // Both names are looked up afresh, since the two engines may spell the same table differently,
  // and a quoted name has to match exactly.
  const QString targetTable = FindTable(ListTables(target).tables, table);
  if (targetTable.isEmpty()) throw DbError(FormatText(QStringLiteral("Tabellen %s finns inte"), {name}));
  const QString sourceTable = FindTable(ListTables(source).tables, table);
  if (sourceTable.isEmpty()) throw DbError(FormatText(QStringLiteral("Tabellen %s finns inte"), {name}));

  // ConvertDatabase copies into tables it has just created, so the question below arises for a
  // table filled through CopyTableData.
  const qint64 existing = target.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + SqlName(targetTable)).toLongLong();
  if (existing > 0) {
    const int answer = MsgBoxFmt(QStringLiteral("Table %s allready contains %d records.\r\n\r\nDo you want to "
                                                "clear this table before copying data?"),
                                 {name, existing}, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return CopyOutcome::Declined;
    // Yes empties the table first; No keeps its rows and adds the source's to them.
    if (answer == IDYES) target.execute(QStringLiteral("DELETE FROM ") + SqlName(targetTable));
  }
  // Used for the length of the progress bar alone; the loop below goes by the cursor, so a row
  // more or less does no harm.
  const qint64 total = source.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + SqlName(sourceTable)).toLongLong();

  // The rows are read on a connection of their own, so that whatever the
  // register's connection runs meanwhile cannot end the result early.
  DbConnection reader;
  reader.open(source.connectionString(), DbConnection::OpenMode::ReadOnly);
  std::unique_ptr<DbCursor> rows = reader.openCursor(QStringLiteral("SELECT * FROM ") + SqlName(sourceTable));

  const QList<ColumnInfo> targetColumns = TableColumns(target, targetTable);
  QStringList names;
  QList<int> sourceIndexes;
  QList<FieldKind> kinds;
  QList<ColumnInfo> counters;
  // Pairs columns by name, ignoring case, as their order may differ between the two tables. A
  // target column the source lacks is left out of the INSERT and gets its default; a source column
  // the target lacks is not copied.
  for (const ColumnInfo &column : targetColumns) {
    if (IsCounterKind(column)) {
      counters.append(column);
      // Left out of the INSERT, the counter is numbered by the target itself.
      if (!keepCounters) continue;
    }
    int index = -1;
    for (int i = 0; i < rows->columns().size(); ++i)
      if (rows->columns().at(i).compare(column.name, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) continue;
    names.append(SqlName(column.name));
    sourceIndexes.append(index);
    // The kind is the target column's, so that TargetValue converts to what is stored there and
    // not by what the source declared.
    kinds.append(column.kind);
  }
  // No column in common: there is nothing to insert, and the table counts as copied with no rows.
  if (names.isEmpty()) return CopyOutcome::Copied;
  QStringList marks;
  for (int i = 0; i < names.size(); ++i) marks.append(QStringLiteral("?"));
  // Prepared once and run for each row. Names, sourceIndexes and kinds run in step, so the value
  // at place i belongs to the i-th question mark.
  std::unique_ptr<DbStatement> insert =
      target.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(SqlName(targetTable), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));

  // The progress steps are counted in an int, so a larger total is cut to INT_MAX.
  Progress().BeginCancellableSteps(FormatText(QStringLiteral("Copying data to table %s"), {name}),
                                   int(qMin<qint64>(total, INT_MAX)), QStringLiteral("Avbryt"));
  // Ends the steps on each way out, including a cancel and an exception from reading or writing.
  struct EndSteps {
    ~EndSteps() { Progress().EndSteps(); }
  } endSteps;
  qint64 copied = 0;
  const DbBackend backend = target.backend();
  QVariantList values;
  while (rows->next()) {
    values.clear();
    for (int i = 0; i < sourceIndexes.size(); ++i)
      values.append(TargetValue(rows->value(sourceIndexes.at(i)), kinds.at(i), backend));
    insert->execute(values);
    ++copied;
    Progress().Step(QString());
    // Reports at full thousands; the call after the loop adds the remainder. 2,500 rows give 1000,
    // 2000 and 2500, 2,000 rows give 1000 and 2000 with no repeat, and an empty table gives no
    // report.
    if (observer && copied % kRowsPerReport == 0) observer->RowsCopied(name, copied);
    // Asked after the row is written, so a cancel during the last row still counts as one and the
    // table is not kept.
    if (Progress().CancelRequested()) return CopyOutcome::Cancelled;
  }
  rows->close();
  if (observer && copied % kRowsPerReport != 0) observer->RowsCopied(name, copied);

  // Kept counter values: PostgreSQL's identity goes on after the largest
  // (SQLite's AUTOINCREMENT follows by itself).
  if (keepCounters && backend == DbBackend::PostgreSQL) {
    for (const ColumnInfo &counter : counters) {
      // With false as its last argument, setval makes the given number the next one handed out: a
      // largest value of 41 gives 42, and an empty table starts at 1. Without this the identity
      // would begin at 1 and collide with copied keys.
      target.select(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(%1) FROM %2), "
                                   "0) + 1, false)")
                        .arg(SqlName(counter.name), SqlName(targetTable)),
                    {targetTable, counter.name});
    }
  }
  return CopyOutcome::Copied;
}

// The register's indexes, as its DDL makes them, on the tables received.
void CreateRegisterIndexes(DbConnection &target, const QStringList &tables) {
  static const QRegularExpression index(QStringLiteral("^CREATE\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)"),
                                        QRegularExpression::CaseInsensitiveOption);
  for (const QString &statement : SqlScriptStatements(RegisterDdl(target.backend()))) {
    const QRegularExpressionMatch match = index.match(statement);
    // An index on a table that was not received is passed over, as its statement would fail and
    // end the conversion.
    if (!match.hasMatch() || FindTable(tables, match.captured(2)).isEmpty()) continue;
    QString create = statement;
    // 12 is the length of "CREATE INDEX" with one blank; the rest of the statement stays. IF NOT
    // EXISTS lets an index that the target already has stand.
    create.replace(match.capturedStart(0), 12, QStringLiteral("CREATE INDEX IF NOT EXISTS"));
    target.execute(create);
  }
  if (FindTable(tables, QStringLiteral("QzData")).isEmpty()) return;
  EnsureCardListIndexes(target);
  // The word index where the target can take it; the register is searched
  // without it where it cannot (a login that may not create it).
  if (!target.inTransaction()) try {
      EnsureCardWordIndex(target);
    } catch (const DbError &) {
    }
}

// Prefers the connection's own error list, which has the engine's numbers; the exception's message
// is shown under number 0 when that list is empty.
void ShowOpenErrors(const DbConnection &target, const DbError &error) {
  QStringList lines;
  for (const DbErrorEntry &entry : target.errors())
    lines.append(QStringLiteral("(%1) %2").arg(entry.number).arg(entry.description));
  if (lines.isEmpty()) lines.append(QStringLiteral("(0) ") + error.message());
  MsgBox(lines.join(QStringLiteral("\r\n")), MB_ICONERROR);
}

void RemoveSQLiteFiles(const QString &path) {
  // The side files go too, because SQLite could take a leftover journal or WAL for that of a new
  // file of the same name. Removing a file that is not there simply fails and is ignored.
  for (const char *suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path + QLatin1String(suffix));
}

}  // namespace

// SQL Server is what remains when none of the other three is recognised.
ConversionTarget ConversionTargetOf(const DbConnection &connection) {
  if (connection.backend() == DbBackend::SQLite) return ConversionTarget::SQLite;
  if (connection.backend() == DbBackend::PostgreSQL) return ConversionTarget::PostgreSQL;
  if (IsJetConnectionString(connection.connectionString())) return ConversionTarget::Jet;
  return ConversionTarget::SqlServer;
}

// The tables a conversion carries over, in the spelling they get; other tables of the source are
// left behind. The order of work follows the source's own list.
QStringList ConvertedTables() {
  return {QStringLiteral("QzData"), QStringLiteral("Images"), QStringLiteral("Notes"),
          QStringLiteral("Attachments"), QStringLiteral("Settings"), QStringLiteral("Log")};
}

QString ColumnDefinition(const ColumnInfo &field, bool key, ConversionTarget target, int counterSeed,
                         bool keepCounters) {
  QString type;
  QString name;
  if (target == ConversionTarget::Jet || target == ConversionTarget::SqlServer) {
    type = JetOrSqlServerType(field, key, target == ConversionTarget::Jet, counterSeed, keepCounters);
    // The brackets quote the name, so any inside it are taken out: "a]b" becomes "[ab]".
    name = QStringLiteral("[%1] ").arg(QString(field.name).remove(QLatin1Char('[')).remove(QLatin1Char(']')));
  } else {
    type = EngineType(field, key, target == ConversionTarget::PostgreSQL);
    name = SqlName(field.name) + QLatin1Char(' ');
  }
  // An SQLite counter gives "ID_KORT INTEGER PRIMARY KEY AUTOINCREMENT"; a kind without a mapping
  // gives an empty text, not a name without a type.
  return type.isEmpty() ? QString() : name + type;
}

// Exactly one declared key column decides. With none, or with a key of several columns, the first
// counter is taken, and without a counter the result is -1. A table called "system" gets no key at
// all.
int KeyColumnIndex(const QString &table, const QList<ColumnInfo> &columns) {
  if (table.compare(QLatin1String("system"), Qt::CaseInsensitive) == 0) return -1;
  int declared = -1;
  int keys = 0;
  for (int i = 0; i < columns.size(); ++i) {
    if (!columns.at(i).key) continue;
    ++keys;
    declared = i;
  }
  if (keys == 1) return declared;
  for (int i = 0; i < columns.size(); ++i)
    if (IsCounterKind(columns.at(i))) return i;
  return -1;
}

QString CreateTableStatement(const QString &table, const QStringList &definitions, ConversionTarget target) {
  if (target == ConversionTarget::Jet || target == ConversionTarget::SqlServer)
    return QStringLiteral("Create Table [") + table + QStringLiteral("] ( \r\n") +
           definitions.join(QStringLiteral(" , \r\n")) + QStringLiteral("\r\n)");
  return QStringLiteral("CREATE TABLE ") + SqlName(table) + QStringLiteral(" (\r\n  ") +
         definitions.join(QStringLiteral(",\r\n  ")) + QStringLiteral("\r\n)");
}

// A database error comes back as false without its text. A column left out for want of a mapping
// is reported to the user, but the result is still true.
bool CreateTableLike(const QString &table, DbConnection &target, DbConnection &source, bool keepCounters) {
  try {
    WriteTransaction transaction(target);
    CreateTableOrThrow(table, target, source, keepCounters);
    transaction.commit();
    return true;
  } catch (const DbError &) {
    return false;
  }
}

bool CopyTableData(const QString &table, DbConnection &target, DbConnection &source, bool keepCounters) {
  try {
    WriteTransaction transaction(target);
    // A declined question or a cancel returns before the commit, so the caller cannot tell it from
    // a failure: both give false.
    if (CopyTableOrThrow(table, target, source, keepCounters, nullptr) != CopyOutcome::Copied) return false;
    transaction.commit();
    return true;
  } catch (const DbError &) {
    return false;
  }
}

// True means that all the chosen tables arrived with their indexes, or that an existing target
// already had them all. Apart from the user's own No or cancel, the causes of false met while
// opening, creating or copying are shown as messages.
bool ConvertDatabase(DbConnection &source, const QString &description, const QString &userId,
                     const QString &password, ConversionObserver *observer) {
  QString connectionString = BuildConnectionString(description, userId, password, QString());
  // A new SQLite register is built as "<name>.part" and renamed when whole,
  // so that a conversion that stops leaves nothing under the name.
  QString finalPath;
  // From here on, a non-empty partPath is the sign that a new SQLite file is being made; it
  // decides the open mode, the clean-up and the rename.
  QString partPath;
  const QString provider = ConnectionStringValue(connectionString, QStringLiteral("Provider"));
  if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
    const QString dataSource = ConnectionStringValue(connectionString, QStringLiteral("Data Source"));
    const QString resolved = QFileInfo(ResolveDatabaseFile(dataSource)).absoluteFilePath();
    // Asked only when a file is named, does not exist and has an existing folder to go in.
    // Otherwise the target is opened as an existing database and a wrong path shows up as an open
    // error.
    if (!dataSource.isEmpty() && !QFileInfo::exists(resolved) && QFileInfo(resolved).absoluteDir().exists()) {
      if (MsgBoxFmt(QStringLiteral("Databasen %s finns inte. Vill du skapa den och kopiera registret dit?"),
                    {ShownDatabaseFile(dataSource)}, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
      finalPath = resolved;
      partPath = resolved + QStringLiteral(".part");
      // Clears what an interrupted earlier attempt may have left, so that the build starts from an
      // empty file.
      RemoveSQLiteFiles(partPath);
      connectionString = SetConnectionStringEntry(connectionString, QStringLiteral("Data Source"), partPath);
    }
  }

  DbConnection target;
  try {
    target.open(connectionString,
                partPath.isEmpty() ? DbConnection::OpenMode::Existing : DbConnection::OpenMode::Create);
  } catch (const DbError &error) {
    if (!partPath.isEmpty()) RemoveSQLiteFiles(partPath);
    ShowOpenErrors(target, error);
    return false;
  }

  bool complete = true;
  QStringList carried;
  try {
    const QStringList targetTables = ListTables(target).tables;
    QStringList toConvert;
    for (const QString &table : ListTables(source).tables) {
      const QString known = FindTable(ConvertedTables(), table);
      // A table the target already has is neither merged nor overwritten, so a second run against
      // a finished target finds nothing to do.
      if (!known.isEmpty() && FindTable(targetTables, table).isEmpty()) toConvert.append(known);
    }
    // An existing target that lacks none of the tables is a success; for a new file it is a
    // failure, and the file is removed below.
    if (toConvert.isEmpty()) {
      // A new file would hold no register.
      if (partPath.isEmpty()) return true;
      toConvert.clear();
      complete = false;
    } else {
      // One transaction spans all the tables and their indexes, so the target ends with all of
      // them or as it was.
      target.beginWrite();
    }
    for (const QString &table : toConvert) {
      if (observer) observer->TableBegun(table);
      // After a failed statement PostgreSQL refuses all others until a rollback. The savepoint
      // gives a point to return to, so that the remaining tables are still tried and their
      // failures shown in the same run.
      target.execute(QStringLiteral("SAVEPOINT convert_table"));
      try {
        Progress().Status(QStringLiteral("Skapar tabell ") + table);
        CreateTableOrThrow(table, target, source, true);
        Progress().Status(QString());
      } catch (const DbError &error) {
        Progress().Status(QString());
        // This undoes the table but leaves the savepoint standing. The next round sets another of
        // the same name, which SQLite and PostgreSQL allow, and the newest one is then meant.
        target.execute(QStringLiteral("ROLLBACK TO SAVEPOINT convert_table"));
        MsgBox(FormatText(QStringLiteral("Failed to create table %s"), {table}) + QStringLiteral("\r\n") +
                   FailureText(error),
               MB_ICONERROR);
        // The loop goes on, yet the conversion as a whole is now lost: the tables that still
        // succeed are rolled back at the end.
        complete = false;
        continue;
      }
      CopyOutcome outcome = CopyOutcome::Copied;
      try {
        outcome = CopyTableOrThrow(table, target, source, true, observer);
      } catch (const DbError &error) {
        target.execute(QStringLiteral("ROLLBACK TO SAVEPOINT convert_table"));
        MsgBox(FormatText(QStringLiteral("Failed to copy data to table %s"), {table}) + QStringLiteral("\r\n") +
                   FailureText(error),
               MB_ICONERROR);
        complete = false;
        continue;
      }
      target.execute(QStringLiteral("RELEASE SAVEPOINT convert_table"));
      carried.append(table);
      // A cancel or a declined question ends the whole conversion, not just this table; the
      // rollback below takes away what was written.
      if (outcome != CopyOutcome::Copied) {
        complete = false;
        break;
      }
    }
    if (complete) {
      // Made after the rows, as building an index once is quicker than keeping it up for each
      // insert, and before the commit, so that a failure here undoes the tables too.
      CreateRegisterIndexes(target, carried);
      target.commit();
    } else if (target.inTransaction()) {
      target.rollback();
    }
  } catch (const DbError &error) {
    if (target.inTransaction()) {
      try {
        // A failure of the rollback is swallowed, so that the message shown is that of the error
        // which led here.
        target.rollback();
      } catch (const DbError &) {
      }
    }
    MsgBox(error.message(), MB_ICONERROR);
    complete = false;
  }
  if (complete && !partPath.isEmpty()) {
    // Everything into the one file before it is renamed: a WAL file left
    // beside "<name>.part" would not follow the rename.
    try {
      // Has to come after the commit, since SQLite does not change out of WAL mode within a
      // transaction.
      target.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
      complete = SQLiteJournalMode(target) == QLatin1String("delete");
    } catch (const DbError &error) {
      MsgBox(error.message(), MB_ICONERROR);
      complete = false;
    }
  }
  // Comes before the rename and the removal, because Windows does neither to a file that SQLite
  // holds open.
  target.close();
  if (!partPath.isEmpty()) {
    // QFile::rename does not overwrite: if a file of the final name has appeared meanwhile, it
    // stays, and the conversion counts as failed.
    if (complete && !QFile::rename(partPath, finalPath)) complete = false;
    if (!complete) RemoveSQLiteFiles(partPath);
  }
  return complete;
}

// Converts the program's current register. An open one serves as the source directly; one that is
// not open is accepted only when its provider is Jet, and is then opened here read-only for the
// length of the conversion.
bool ConvertDatabase(const QString &description, const QString &userId, const QString &password) {
  TfrmDB *module = frmDB();
  if (!module) return false;
  DbConnection &current = module->ADOConnection1;
  if (current.isOpen()) return ConvertDatabase(current, description, userId, password);
  // A register kept in an Access file is never opened as the register; the
  // move reads it as a source.
  if (!IsJetConnectionString(ConnectionStringValue(current.connectionString(), QStringLiteral("Provider"))))
    return false;
  DbConnection source;
  try {
    source.open(current.connectionString(), DbConnection::OpenMode::ReadOnly);
  } catch (const DbError &error) {
    ShowOpenErrors(source, error);
    return false;
  }
  return ConvertDatabase(source, description, userId, password);
}
