#include "database/register/word_index.h"

#include <QRegularExpression>
#include <algorithm>

#include "common/messages/progress_reporter.h"
#include "common/text/odd_characters.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/filter_clauses.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"

namespace {

// The word index: the FTS5 table on SQLite (its triggers are named after
// it), the GIN index on PostgreSQL.
const QString kName = QStringLiteral("QzWordStarts");
// The trigram index of earlier versions, by the same names; replaced.
const QString kOldName = QStringLiteral("QzWords");

QString InsertTrigger(const QString &name = kName) { return name + QStringLiteral("_ai"); }
QString DeleteTrigger(const QString &name = kName) { return name + QStringLiteral("_ad"); }
QString UpdateTrigger(const QString &name = kName) { return name + QStringLiteral("_au"); }

// A typed word's start is looked for up to this many characters: a word
// that begins with the typed start begins with its first characters too.
constexpr qsizetype kLongestStart = 100;

// SQLite: up to this many cards that the typed starts begin, the engine
// reads the cards the index names and sorts them; beyond it, it reads the
// list in its sort order and tests each card against the index's cards
// (held in memory) before it reads the card itself: the first window is
// then found among cards that lie close together, or, where they lie at
// one end of the order, after a walk through the sort index alone.
constexpr int kNarrowMost = 30000;

QString SqlQuoted(QString text) {
  text.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The search fields joined into one text with a blank between them, each as
// the search's Like reads it (PostgreSQL: CAST(field AS TEXT)), a missing
// value as empty text. Row is the SQLite trigger's "new" or "old", or empty.
QString JoinedFields(const QStringList &columns, DbBackend backend, const QString &row = QString()) {
  QStringList parts;
  for (const QString &column : columns) {
    if (backend == DbBackend::PostgreSQL)
      parts << QStringLiteral("COALESCE(CAST(%1 AS TEXT), '')").arg(column);
    else
      parts << QStringLiteral("coalesce(%1%2, '')").arg(row.isEmpty() ? QString() : row + QLatin1Char('.'), column);
  }
  return QLatin1Char('(') + parts.join(QStringLiteral(" || ' ' || ")) + QLatin1Char(')');
}

// PostgreSQL: the card's words, the runs between blanks of its search fields
// in lower case (as ILIKE folds them), as the lexemes of a text-search
// vector, taken as they are; the GIN index on it answers prefixes of them.
// (A lexeme holds up to 2,047 bytes; the card table's text columns hold at
// most 50 characters.)
QString PgWords(const QStringList &columns) {
  return QStringLiteral("array_to_tsvector(array_remove(string_to_array(lower(%1), ' '), ''))")
      .arg(JoinedFields(columns, DbBackend::PostgreSQL));
}

// The search fields QzData has, in its order.
QStringList IndexedColumns(DbConnection &connection) {
  const QStringList searched = database::FilterListNames(GetSearchFieldCaptions());
  QStringList columns;
  for (const ColumnInfo &column : TableColumns(connection, QStringLiteral("QzData")))
    if (searched.contains(column.name, Qt::CaseInsensitive) && database::IsPlainFieldName(column.name))
      columns << column.name;
  return columns;
}

// The columns of QzData that Definition names (Prefix before each name), in
// the order it names them.
QStringList ColumnsNamedIn(DbConnection &connection, const QString &definition, const QString &prefix) {
  QList<std::pair<qsizetype, QString>> found;
  for (const ColumnInfo &column : TableColumns(connection, QStringLiteral("QzData"))) {
    const QRegularExpression name(QStringLiteral("\\b") + QRegularExpression::escape(prefix + column.name) +
                                      QStringLiteral("\\b"),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = name.match(definition);
    if (match.hasMatch()) found.append({match.capturedStart(), column.name});
  }
  std::sort(found.begin(), found.end());
  QStringList columns;
  for (const auto &item : found) columns << item.second;
  return columns;
}

// SQLite: the word index of an earlier version, its table and triggers,
// taken away.
void DropOldSQLiteIndex(DbConnection &connection) {
  for (const QString &trigger : {InsertTrigger(kOldName), DeleteTrigger(kOldName), UpdateTrigger(kOldName)})
    connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(trigger));
  connection.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(kOldName));
}

void MakeSQLiteIndex(DbConnection &connection, const QStringList &columns) {
  const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, words) VALUES ('delete', old.ID_KORT, %2);")
                                .arg(kName, JoinedFields(columns, DbBackend::SQLite, QStringLiteral("old")));
  const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, words) VALUES (new.ID_KORT, %2);")
                                .arg(kName, JoinedFields(columns, DbBackend::SQLite, QStringLiteral("new")));
  WriteTransaction transaction(connection);
  DropOldSQLiteIndex(connection);
  // Contentless: the table keeps only each word's cards, and a card's entry
  // is taken out with the values it was put in with (the trigger's "old").
  // Starts of one and two characters have lists of their own, so that a
  // one-letter search reads one list rather than merging those of every
  // word it begins.
  connection.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(words, content='', detail='none', "
                                    "columnsize=0, prefix='1 2', tokenize='word_starts')")
                         .arg(kName));
  connection.execute(QStringLiteral("INSERT INTO %1 (rowid, words) SELECT ID_KORT, %2 FROM QzData")
                         .arg(kName, JoinedFields(columns, DbBackend::SQLite)));
  connection.execute(QStringLiteral("INSERT INTO %1 (%1) VALUES ('optimize')").arg(kName));
  connection.execute(
      QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON QzData BEGIN %2 END").arg(InsertTrigger(), insertNew));
  connection.execute(
      QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON QzData BEGIN %2 END").arg(DeleteTrigger(), deleteOld));
  connection.execute(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF ID_KORT, %2 ON QzData BEGIN %3 %4 END")
                         .arg(UpdateTrigger(), columns.join(QStringLiteral(", ")), deleteOld, insertNew));
  transaction.commit();
}

void MakePostgreSQLIndex(DbConnection &connection, const QStringList &columns) {
  // Another connection writing: after a moment rather than for as long as
  // its transaction lasts. The end of noWait gives the session its usual
  // wait back.
  const NoBusyWait noWait(connection);
  connection.execute(QStringLiteral("SET lock_timeout = '5s'"));
  connection.execute(QStringLiteral("CREATE INDEX %1 ON QzData USING gin (%2)").arg(kName, PgWords(columns)));
  // The trigram index of an earlier version (the extension it came with
  // stays: other databases of the server may use it).
  connection.execute(QStringLiteral("DROP INDEX IF EXISTS %1").arg(kOldName));
  // The planner's figures for the words, so that it weighs the index
  // against reading the list in its sort order.
  connection.execute(QStringLiteral("ANALYZE QzData"));
}

// The literal starts of the typed words: each word up to its first "%" or
// "_" (wildcards) or backslash, at most kLongestStart characters, not
// ending inside a character. A card the search finds has, for each, a word
// in its search fields that begins with it (up to case).
QStringList WordStarts(const QString &words) {
  QStringList starts;
  for (const QString &word : words.split(QLatin1Char(' '))) {
    qsizetype size = 0;
    while (size < word.size() && size < kLongestStart && word[size] != QLatin1Char('%') &&
           word[size] != QLatin1Char('_') && word[size] != QLatin1Char('\\'))
      ++size;
    if (size > 0 && word[size - 1].isHighSurrogate()) --size;
    const QString start = word.left(size);
    if (!start.isEmpty() && !starts.contains(start)) starts << start;
  }
  return starts;
}

// The condition on the index's own table or expression that the starts
// give: every start begins a word of the card.
QString IndexMatch(const CardWordIndex &index, const QStringList &starts) {
  if (index.backend == DbBackend::PostgreSQL) {
    // The query's lexemes lowered by the server as the index's words are,
    // quoted for the tsquery syntax (a backslash or quote escaped), each
    // with ":*" (begins a word).
    QStringList lexemes;
    for (const QString &start : starts)
      lexemes << QStringLiteral("'''' || replace(replace(lower(%1), '\\', '\\\\'), '''', '''''') || ''':*'")
                     .arg(SqlQuoted(start));
    return QStringLiteral("%1 @@ CAST(%2 AS tsquery)")
        .arg(PgWords(index.columns), lexemes.join(QStringLiteral(" || ' & ' || ")));
  }
  // Each start a prefix query of the FTS5 query language; the tokenizer
  // folds it as it folds the words.
  QStringList terms;
  for (QString start : starts) {
    start.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    terms << QLatin1Char('"') + start + QStringLiteral("\"*");
  }
  return QStringLiteral("%1 MATCH %2").arg(kName, SqlQuoted(terms.join(QStringLiteral(" AND "))));
}

}  // namespace

bool EnsureCardWordIndex(DbConnection &connection) {
  const DbBackend backend = connection.backend();
  if (backend != DbBackend::SQLite && backend != DbBackend::PostgreSQL) return false;
  if (ReadCardWordIndex(connection).present) return false;
  const QStringList columns = IndexedColumns(connection);
  if (columns.isEmpty()) return false;
  ProgressSteps progress(QStringLiteral("Skapar index för sökning i alla fält..."), 1);
  progress.Step();
  if (backend == DbBackend::SQLite)
    MakeSQLiteIndex(connection, columns);
  else
    MakePostgreSQLIndex(connection, columns);
  return true;
}

CardWordIndex ReadCardWordIndex(DbConnection &connection) {
  CardWordIndex index;
  index.backend = connection.backend();
  try {
    if (index.backend == DbBackend::PostgreSQL) {
      const DbRows rows = connection.select(
          QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND "
                         "tablename = 'qzdata' AND indexname = lower(?)"),
          {kName});
      if (rows.rows.isEmpty()) return index;
      const QString definition = rows.rows.first().value(0).toString();
      if (!definition.contains(QLatin1String("array_to_tsvector"), Qt::CaseInsensitive)) return index;
      index.columns = ColumnsNamedIn(connection, definition, QString());
    } else if (index.backend == DbBackend::SQLite) {
      const DbRows rows = connection.select(
          QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE lower(name) IN (lower(?), lower(?), "
                         "lower(?), lower(?))"),
          {kName, InsertTrigger(), DeleteTrigger(), UpdateTrigger()});
      // The table and all its triggers, or the index is not kept right.
      if (rows.rows.size() != 4) return index;
      for (const QVariantList &row : rows.rows) {
        if (row.value(0).toString() == kName.toLower() &&
            !row.value(1).toString().contains(QLatin1String("word_starts"), Qt::CaseInsensitive))
          return index;
        if (row.value(0).toString() == InsertTrigger().toLower())
          index.columns = ColumnsNamedIn(connection, row.value(1).toString(), QStringLiteral("new."));
      }
      index.columns.removeIf(
          [](const QString &column) { return column.compare(QLatin1String("ID_KORT"), Qt::CaseInsensitive) == 0; });
    } else {
      return index;
    }
  } catch (const DbError &) {
    return CardWordIndex{};
  }
  index.present = !index.columns.isEmpty();
  return index;
}

QString CardWordIndexCondition(DbConnection &connection, const CardWordIndex &index, const QString &words,
                               const QString &searchFields) {
  if (!index.present || SearchValueRefused(words)) return QString();
  const QStringList fields = database::FilterListNames(searchFields);
  bool searched = false;
  for (const QString &field : fields) {
    if (!database::IsPlainFieldName(field)) continue;
    if (!index.columns.contains(field, Qt::CaseInsensitive)) return QString();
    searched = true;
  }
  if (!searched) return QString();
  const QStringList starts = WordStarts(words);
  if (starts.isEmpty()) return QString();
  const QString match = IndexMatch(index, starts);
  // PostgreSQL's planner weighs the index against the list's sort order by
  // the words' figures (ANALYZE) by itself.
  if (index.backend == DbBackend::PostgreSQL) return match;
  // How many cards the starts begin, counted up to kNarrowMost.
  const QString probe = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM %1 WHERE %2 LIMIT %3)")
                            .arg(kName, match)
                            .arg(kNarrowMost + 1);
  qint64 begun = 0;
  try {
    begun = connection.selectValue(probe).toLongLong();
  } catch (const DbError &) {
    // Searched without the index, to the same cards.
    return QString();
  }
  // The unary plus keeps the engine from reading the cards by the index's
  // list: it tests them against it.
  return QStringLiteral("%1ID_KORT IN (SELECT rowid FROM %2 WHERE %3)")
      .arg(begun > kNarrowMost ? QStringLiteral("+") : QString(), kName, match);
}
