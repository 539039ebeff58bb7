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

// The index on PostgreSQL, the FTS5 table on SQLite (its triggers are named
// after it).
const QString kName = QStringLiteral("QzWords");

QString InsertTrigger() { return kName + QStringLiteral("_ai"); }
QString DeleteTrigger() { return kName + QStringLiteral("_ad"); }
QString UpdateTrigger() { return kName + QStringLiteral("_au"); }

QString SqlQuoted(QString text) {
  text.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The search fields joined into one text, each as the search's Like reads
// it (PostgreSQL: CAST(field AS TEXT)), a missing value as empty text. Row
// is the SQLite trigger's "new" or "old", or empty.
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

void MakeSQLiteIndex(DbConnection &connection, const QStringList &columns) {
  const QString deleteOld = QStringLiteral("INSERT INTO %1 (%1, rowid, words) VALUES ('delete', old.ID_KORT, %2);")
                                .arg(kName, JoinedFields(columns, DbBackend::SQLite, QStringLiteral("old")));
  const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, words) VALUES (new.ID_KORT, %2);")
                                .arg(kName, JoinedFields(columns, DbBackend::SQLite, QStringLiteral("new")));
  WriteTransaction transaction(connection);
  // Contentless: the table keeps only the trigrams, and a card's entry is
  // taken out with the values it was put in with (the trigger's "old").
  connection.execute(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(words, content='', detail='none', "
                                    "columnsize=0, tokenize='trigram')")
                         .arg(kName));
  connection.execute(QStringLiteral("INSERT INTO %1 (rowid, words) SELECT ID_KORT, %2 FROM QzData")
                         .arg(kName, JoinedFields(columns, DbBackend::SQLite)));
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
  // A trusted extension: the database's owner, or a login with the right
  // to create in the database, may add it.
  connection.execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
  connection.execute(QStringLiteral("CREATE INDEX %1 ON QzData USING gin (%2 gin_trgm_ops)")
                         .arg(kName, JoinedFields(columns, DbBackend::PostgreSQL)));
  // The planner's figures for the joined text, so that it weighs the index
  // against reading the list in its sort order.
  connection.execute(QStringLiteral("ANALYZE QzData"));
}

// A character whose case the index folds as the search's Like does, on
// both engines: printable ASCII and the Latin-1 letters but the sharp s.
// A backslash is left to the search: a piece has no character that a
// pattern reads as an escape.
bool IndexSafe(QChar c) {
  const char16_t u = c.unicode();
  if (u == u'%' || u == u'_' || u == u'\\') return false;
  if (u >= 0x20 && u <= 0x7E) return true;
  return u >= 0xC0 && u <= 0xFE && u != 0xD7 && u != 0xDF && u != 0xF7;
}

// The runs of three or more index-safe characters of the words, each of
// which a card the search finds holds in one of its fields (up to case).
QStringList Pieces(const QString &words) {
  QStringList pieces;
  for (const QString &word : words.split(QLatin1Char(' '))) {
    QString run;
    for (qsizetype i = 0; i <= word.size(); ++i) {
      if (i < word.size() && IndexSafe(word[i])) {
        run += word[i];
        continue;
      }
      if (run.size() >= 3 && !pieces.contains(run, Qt::CaseInsensitive)) pieces << run;
      run.clear();
    }
  }
  return pieces;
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
      if (!definition.contains(QLatin1String("gin_trgm_ops"), Qt::CaseInsensitive)) return index;
      index.columns = ColumnsNamedIn(connection, definition, QString());
    } else if (index.backend == DbBackend::SQLite) {
      const DbRows rows = connection.select(
          QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE lower(name) IN (lower(?), lower(?), "
                         "lower(?), lower(?))"),
          {kName, InsertTrigger(), DeleteTrigger(), UpdateTrigger()});
      // The table and all its triggers, or the index is not kept right.
      if (rows.rows.size() != 4) return index;
      for (const QVariantList &row : rows.rows)
        if (row.value(0).toString() == InsertTrigger().toLower())
          index.columns = ColumnsNamedIn(connection, row.value(1).toString(), QStringLiteral("new."));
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

QString CardWordIndexCondition(const CardWordIndex &index, const QString &words, const QString &searchFields) {
  if (!index.present || SearchValueRefused(words)) return QString();
  const QStringList fields = database::FilterListNames(searchFields);
  bool searched = false;
  for (const QString &field : fields) {
    if (!database::IsPlainFieldName(field)) continue;
    if (!index.columns.contains(field, Qt::CaseInsensitive)) return QString();
    searched = true;
  }
  if (!searched) return QString();
  const QStringList pieces = Pieces(words);
  if (pieces.isEmpty()) return QString();
  if (index.backend == DbBackend::PostgreSQL) {
    QStringList terms;
    const QString joined = JoinedFields(index.columns, DbBackend::PostgreSQL);
    for (const QString &piece : pieces)
      terms << QStringLiteral("%1 ILIKE %2").arg(joined, SqlQuoted(QLatin1Char('%') + piece + QLatin1Char('%')));
    return terms.join(QStringLiteral(" AND "));
  }
  // Every trigram of every piece, as a string of the FTS5 query language.
  QStringList trigrams;
  for (const QString &piece : pieces)
    for (qsizetype i = 0; i + 3 <= piece.size(); ++i) {
      QString trigram = piece.mid(i, 3);
      trigram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      trigram = QLatin1Char('"') + trigram + QLatin1Char('"');
      if (!trigrams.contains(trigram, Qt::CaseInsensitive)) trigrams << trigram;
    }
  return QStringLiteral("ID_KORT IN (SELECT rowid FROM %1 WHERE %1 MATCH %2)")
      .arg(kName, SqlQuoted(trigrams.join(QStringLiteral(" AND "))));
}
