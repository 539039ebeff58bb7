#include "database/card_data/person_sync.h"

#include <QCoreApplication>
#include <atomic>

#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "database/card_data/progress_pass.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/stop_on_end.h"
#include "database/table_catalogue.h"

namespace {

// Rows read at a time: a batch is read whole before its groups are merged on
// the same connection.
constexpr int kSyncBatchRows = 500;

// The session's table of the run's order: each card's place (from 1) and id.
const char *const kSyncOrderTable = "MorvikSyncOrder";

// Numbers the cards that pass Where in the order OrderBy (Build), in a
// temporary table of the session, dropped again at the end of the run.
class SyncOrderTable {
 public:
  explicit SyncOrderTable(DbConnection &connection) : connection_(connection) {}
  void Build(const QString &where, const QString &orderBy) {
    const QString table = QString::fromLatin1(kSyncOrderTable);
    connection_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    connection_.execute(QStringLiteral("CREATE TEMPORARY TABLE ") + table +
                        QStringLiteral(" (n INTEGER PRIMARY KEY, id_kort INTEGER NOT NULL)"));
    connection_.execute(QStringLiteral("INSERT INTO ") + table +
                        QStringLiteral(" (n, id_kort) SELECT row_number() OVER (ORDER BY ") + orderBy +
                        QStringLiteral("), id_kort FROM [QzData] WHERE ") + where);
    count_ = connection_.selectValue(QStringLiteral("SELECT max(n) FROM ") + table).toLongLong();
  }
  ~SyncOrderTable() {
    try {
      connection_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromLatin1(kSyncOrderTable));
    } catch (const AppError &) {
      // A connection that broke took the session's table with it.
    }
  }
  SyncOrderTable(const SyncOrderTable &) = delete;
  SyncOrderTable &operator=(const SyncOrderTable &) = delete;
  qint64 count() const { return count_; }

 private:
  DbConnection &connection_;
  qint64 count_ = 0;
};

// Runs Work, statements of the run that take long on a large register (the
// order's table, the reading of a batch), beside the progress window, which
// answers meanwhile: its "Avbryt" (or the end of the program) stops the
// statement under way within moments, and Work fails with DbError. Not
// around the merges: no cancel may reach a transaction's rollback.
void BesideProgress(DbConnection &connection, const ProgressPass &progress, const std::function<void()> &work) {
  std::atomic<bool> stop{false};
  const StopOnEnd stopping(connection, &stop);
  connection.runBeside(work, [&] {
    QCoreApplication::processEvents();
    if (progress.Aborted()) stop = true;
  });
}

QList<qint64> IdList(const QString &ids) {
  QList<qint64> list;
  for (const QString &item : ids.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 id = item.trimmed().toLongLong(&ok);
    if (ok && !list.contains(id)) list.append(id);
  }
  return list;
}

QString Marks(int count) {
  QStringList marks;
  for (int i = 0; i < count; ++i) marks.append(QStringLiteral("?"));
  return marks.join(QStringLiteral(", "));
}

// The key columns that QzData has, in its spelling.
QStringList CardKeyColumns(DbConnection &connection, const QString &keys) {
  const QList<ColumnInfo> columns = TableColumns(connection, QStringLiteral("QzData"));
  QStringList chosen;
  for (const QString &key : keys.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    for (const ColumnInfo &column : columns)
      if (column.name.compare(key.trimmed(), Qt::CaseInsensitive) == 0 && !chosen.contains(column.name))
        chosen.append(column.name);
  return chosen;
}

// Moves the row of the first holder of Others that has one to Kept, unless
// Kept has one.
void MoveWhenMissing(DbConnection &connection, const QString &countSql, const QString &moveSql,
                     qint64 kept, const QList<qint64> &others) {
  if (connection.selectValue(countSql, {kept}).toLongLong() > 0) return;
  for (qint64 id : others)
    if (connection.selectValue(countSql, {id}).toLongLong() > 0) {
      connection.execute(moveSql, {kept, id});
      return;
    }
}

class SyncRun {
 public:
  SyncRun(DbConnection &connection, int mode, const PersonMatchQuestion &ask)
      : connection_(connection), mode_(mode), ask_(ask) {}

  // False when the run was cancelled.
  bool row(qint64 personId, const QStringList &values) {
    bool allEmpty = true;
    for (const QString &value : values) allEmpty = allEmpty && value.isEmpty();
    if (allEmpty || (holder_ >= 0 && personId == holder_)) return true;
    const QString key = values.join(QLatin1Char('\t'));
    if (holder_ >= 0 && key.compare(key_, Qt::CaseInsensitive) == 0) {
      if (!others_.contains(personId)) others_.append(personId);
      return true;
    }
    if (!closeGroup()) return false;
    holder_ = personId;
    key_ = key;
    others_.clear();
    return true;
  }

  bool closeGroup() {
    if (holder_ < 0 || others_.isEmpty()) return true;
    QStringList ids{QString::number(holder_)};
    for (qint64 id : others_) ids.append(QString::number(id));
    const QString mergeList = ids.join(QLatin1Char('\t'));
    qint64 kept = holder_;
    if (mode_ != 1) {
      kept = -1;
      if (!ask_ || !ask_(mergeList, kept)) {
        result.cancelled = true;
        return false;
      }
      if (kept < 0) return true;
    }
    if (MergePersonIds(connection_, kept, mergeList) < 1) {
      QString line = key_;
      result.failed.append(line.replace(QLatin1Char('\t'), QLatin1Char(' ')) + QStringLiteral(" (") +
                           ids.join(QStringLiteral(", ")) + QLatin1Char(')'));
    } else {
      ++result.synchronised;
    }
    others_.clear();
    return true;
  }

  PersonSyncResult result;

 private:
  DbConnection &connection_;
  const int mode_;
  const PersonMatchQuestion &ask_;
  qint64 holder_ = -1;
  QString key_;
  QList<qint64> others_;
};

}  // namespace

QString PersonSyncMessage(const PersonSyncResult &result) {
  QString text = QString::number(result.synchronised) + QStringLiteral(" personer har synkroniserats.");
  if (!result.failed.isEmpty())
    text += QStringLiteral("\r\n\r\nDessa ") + QString::number(result.failed.size()) +
            QStringLiteral(" personer gick inte att synkronisera.\r\n\r\n") +
            result.failed.join(QStringLiteral("\r\n"));
  return text;
}

PersonSyncResult SyncUniquePersons(DbConnection &connection, const QString &keys, int mode,
                                   const PersonMatchQuestion &ask) {
  const QStringList columns = CardKeyColumns(connection, keys);
  SyncRun run(connection, mode, ask);
  if (!columns.isEmpty()) {
    QStringList nonEmpty, order;
    for (const QString &column : columns) {
      nonEmpty.append(column + QStringLiteral(" <> ''"));
      order.append(QStringLiteral("UPPER(%1)").arg(column));
    }
    const QString where = nonEmpty.join(QStringLiteral(" and "));
    const qint64 rows =
        connection.selectValue(QStringLiteral("select count(*) from [QzData] where ") + where).toLongLong();
    ProgressPass progress(QStringLiteral("Synkroniserar unika personer"), int(rows), QStringLiteral("Avbryt"));
    // The run's order is taken once: the cards' places in it are numbered
    // in a table of the session, and each batch is the next range of
    // places, read with the cards' values as they are then (the merges of
    // the batches before have moved cards to other holders). A batch costs
    // the same wherever it lies in the order.
    SyncOrderTable places(connection);
    bool going = true;
    try {
      BesideProgress(connection, progress,
                     [&] { places.Build(where, order.join(QLatin1Char(',')) + QStringLiteral(",id_kort desc")); });
    } catch (const DbError &) {
      if (!progress.Aborted()) throw;
      going = false;
    }
    going = going && !progress.Aborted();
    QStringList qualified;
    for (const QString &column : columns) qualified.append(QStringLiteral("q.") + column);
    const QString sql = QStringLiteral("Select q.id_kort, q.id_person, ") + qualified.join(QLatin1Char(',')) +
                        QStringLiteral(" from ") + QString::fromLatin1(kSyncOrderTable) +
                        QStringLiteral(" s join [QzData] q on q.id_kort = s.id_kort where s.n > ? and s.n <= ? order by s.n");
    qint64 last = 0;
    while (going && last < places.count()) {
      DbRows batch;
      try {
        BesideProgress(connection, progress, [&] { batch = connection.select(sql, {last, last + kSyncBatchRows}); });
      } catch (const DbError &) {
        if (!progress.Aborted()) throw;
        going = false;
        break;
      }
      last += kSyncBatchRows;
      for (const QVariantList &row : batch.rows) {
        QStringList values;
        for (int i = 2; i < row.size(); ++i) values.append(row.at(i).toString());
        progress.Step(values.join(QLatin1Char(' ')));
        if (!run.row(row.at(1).toLongLong(), values) || progress.Aborted()) {
          going = false;
          break;
        }
      }
    }
    if (going) run.closeGroup();
  }
  MsgInfo(PersonSyncMessage(run.result));
  return run.result;
}

qint64 MergePersonIds(DbConnection &connection, qint64 kept, const QString &ids) {
  QList<qint64> others = IdList(ids);
  others.removeAll(kept);
  try {
    WriteTransaction transaction(connection);
    if (!others.isEmpty()) {
      QVariantList values{kept};
      for (qint64 id : others) values.append(id);
      const QString in = QStringLiteral(" in (") + Marks(int(others.size())) + QLatin1Char(')');
      connection.execute(QStringLiteral("UPDATE [QzData] SET id_person = ? WHERE id_person") + in, values);
      connection.execute(QStringLiteral("UPDATE Attachments SET PersonID = ? WHERE PersonID") + in, values);
      connection.execute(QStringLiteral("UPDATE Log SET pid = ? WHERE pid") + in, values);
      MoveWhenMissing(connection, QStringLiteral("select count(*) from Notes where NoteType = 1 and id = ?"),
                      QStringLiteral("UPDATE Notes SET id = ? WHERE NoteType = 1 and id = ?"), kept, others);
      MoveWhenMissing(connection, QStringLiteral("select count(*) from Images where im_ID_Person = ?"),
                      QStringLiteral("UPDATE Images SET im_ID_Person = ? WHERE im_ID_Person = ?"), kept,
                      others);
    }
    const qint64 cards =
        connection.execute(QStringLiteral("UPDATE [QzData] SET pfilter = 0 WHERE id_person = ?"), {kept});
    connection.execute(QStringLiteral("UPDATE [QzData] SET pfilter = 1 WHERE id_kort = "
                                      "(select max(id_kort) from QzData where id_person = ?)"),
                       {kept});
    transaction.commit();
    return cards;
  } catch (const AppError &) {
    return -1;
  }
}

QString ResolveFieldName(const QString &column, const RecordSet *dataSet) {
  if (!dataSet) {
    TfrmDB *module = frmDB();
    if (!module) return QString();
    dataSet = &module->TKort;
  }
  if (dataSet->FindField(column)) return column;
  const QString numbered = column + QStringLiteral("_1");
  return dataSet->FindField(numbered) ? numbered : QString();
}

std::optional<qint64> FixPFilter(DbConnection &connection) {
  const StatusPass status(QStringLiteral("fixa pfilter"));
  WriteTransaction transaction(connection);
  qint64 count = 0;
  {
    // The end of the program breaks the statement off; the transaction then
    // rolls back, after the stop has ended, so that no cancel reaches the
    // rollback.
    const StopOnEnd stop(connection);
    try {
      count = connection.execute(QStringLiteral("UPDATE QzData SET PFILTER = 0"));
    } catch (const AppError &) {
      if (EndRequested()) return std::nullopt;
      throw;
    }
  }
  if (EndRequested()) return std::nullopt;
  transaction.commit();
  return count;
}

qint64 FixLatestCardFlags(DbConnection &connection) {
  WriteTransaction transaction(connection);
  const qint64 count = connection.execute(QStringLiteral(
      "UPDATE QzData SET PFILTER = 1 WHERE ID_KORT IN (select max(ii.ID_KORT) from QzData ii "
      "group by ii.ID_PERSON) AND (PFILTER IS NULL OR PFILTER <> 1)"));
  transaction.commit();
  return count;
}
