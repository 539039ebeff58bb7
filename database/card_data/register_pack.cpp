#include "database/card_data/register_pack.h"

#include <QFileInfo>

#include "common/files/file_utils.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "database/card_data/person_sync.h"
#include "database/db_connection.h"
#include "database/db_failure.h"
#include "database/register_conversion.h"
#include "database/sql_helpers.h"
#include "database/sqlite_journal.h"
#include "database/stop_on_end.h"

namespace {

const QString kCaption = QStringLiteral("Packa och reparera");
// The findings a message lists; the rest are counted.
const int kFaultsShown = 10;

// A step the engine refused: the report says it by its kind, in Swedish
// (the engine's own text and the statement go to the log). Busy or locked
// (another connection or session holds the register or a table past the
// busy wait) is no fault of the register.
void StepRefused(PackReport &report, DbConnection &connection, const DbError &error) {
  LogDbError(kCaption, error);
  report.outcome = IsBusyDbError(connection, error) ? PackReport::Outcome::Locked : PackReport::Outcome::Failed;
  report.error = DbErrorText(error);
}

qint64 FileSize(const QString &path) {
  const QFileInfo info(path);
  return info.isFile() ? info.size() : 0;
}

// The register file with the WAL file beside it: what it takes on disk.
qint64 SQLiteSize(const QString &file) { return FileSize(file) + FileSize(file + QStringLiteral("-wal")); }

// What a check pragma reports beside "ok"; a file the engine cannot even
// read through, as damaged, gives its error. Any other failure (the register
// busy past the busy wait, a disk that cannot be read) says nothing about
// the register's state and reaches the caller.
QStringList CheckFaults(DbConnection &connection, const QString &pragma) {
  QStringList faults;
  try {
    for (const QVariantList &row : connection.select(pragma).rows) {
      const QString line = row.value(0).toString();
      if (line != QLatin1String("ok")) faults << line;
    }
  } catch (const DbError &error) {
    if (DbFailureOf(error) != DbFailure::Damaged) throw;
    faults << error.message();
  }
  return faults;
}

PackReport PackSQLite(DbConnection &connection, const RegisterCheck &checkAfter) {
  PackReport report;
  report.sqlite = true;
  ProgressSteps progress(kCaption, 4);
  // The end of the program breaks off the check, the marking (rolled back)
  // and the compaction (rolled back by the engine): the register stays as
  // it was.
  const StopOnEnd stop(connection);
  const auto interrupted = [&report] {
    if (!EndRequested()) return false;
    report.outcome = PackReport::Outcome::Interrupted;
    return true;
  };
  // A fault found here stops the work before anything is changed.
  progress.Step(QStringLiteral("Kontrollerar databasen..."));
  if (interrupted()) return report;
  try {
    report.file = connection.selectValue(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                      .toString();
    report.sizeBefore = SQLiteSize(report.file);
    report.faults = FullRegisterCheck(connection);
  } catch (const DbError &error) {
    if (interrupted()) return report;
    StepRefused(report, connection, error);
    return report;
  }
  if (interrupted()) return report;
  if (!report.faults.isEmpty()) {
    report.outcome = PackReport::Outcome::FaultsFound;
    return report;
  }
  try {
    const NoBusyWait noWait(connection);
    progress.Step(QStringLiteral("Kontrollerar personer..."));
    if (interrupted()) return report;
    FixLatestCardFlags(connection);
    report.marked = true;
    progress.Step(QStringLiteral("Packar databas"));
    if (interrupted()) return report;
    connection.execute(QStringLiteral("VACUUM"));
    // In WAL mode the compacted pages are in the WAL file: they go into the
    // register, which shrinks, now rather than at some later checkpoint.
    if (SQLiteJournalMode(connection) == QLatin1String("wal"))
      connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  } catch (const DbError &error) {
    if (interrupted()) return report;
    StepRefused(report, connection, error);
    // The compaction refused at once while another connection holds the file.
    if (report.outcome == PackReport::Outcome::Locked) report.outcome = PackReport::Outcome::Busy;
    return report;
  }
  progress.Step(QStringLiteral("Kontrollerar den packade databasen..."));
  // Compacted: the check afterwards gives way to the end as well, leaving a
  // register compacted but not checked again.
  if (interrupted()) return report;
  try {
    report.faults = checkAfter(connection);
  } catch (const DbError &error) {
    if (interrupted()) return report;
    StepRefused(report, connection, error);
    return report;
  }
  if (interrupted()) return report;
  report.sizeAfter = SQLiteSize(report.file);
  report.outcome = report.faults.isEmpty() ? PackReport::Outcome::Packed : PackReport::Outcome::FaultsAfter;
  return report;
}

// The program's tables in the current schema: name, whether the program's
// account may vacuum them (it owns them, or is a member of their owner), and
// their size with their indexes.
struct PgTable {
  QString name;
  bool owned = false;
  qint64 size = 0;
};

QList<PgTable> PgProgramTables(DbConnection &connection) {
  QList<PgTable> tables;
  for (const QString &name : ConvertedTables()) {
    const DbRows rows = connection.select(
        QStringLiteral("SELECT pg_has_role(c.relowner, 'USAGE'), pg_total_relation_size(c.oid) FROM pg_class c "
                       "WHERE c.oid = to_regclass(quote_ident(current_schema()) || '.' || quote_ident(?)) "
                       "AND c.relkind = 'r'"),
        {name.toLower()});
    if (rows.rows.isEmpty()) continue;
    tables.append({name, rows.rows.first().value(0).toBool(), rows.rows.first().value(1).toLongLong()});
  }
  return tables;
}

qint64 SizeOf(const QList<PgTable> &tables) {
  qint64 size = 0;
  for (const PgTable &table : tables)
    if (table.owned) size += table.size;
  return size;
}

PackReport PackPostgreSQL(DbConnection &connection) {
  PackReport report;
  // The end of the program cancels the statement under way and stops the
  // work: the marks' transaction rolls back, a table's vacuum broken off
  // leaves the table as it was.
  const auto interrupted = [&report] {
    if (!EndRequested()) return false;
    report.outcome = PackReport::Outcome::Interrupted;
    return true;
  };
  try {
    QList<PgTable> before;
    {
      const StopOnEnd stop(connection);
      try {
        before = PgProgramTables(connection);
      } catch (const DbError &) {
        if (!EndRequested()) throw;
      }
    }
    if (interrupted()) return report;
    ProgressSteps progress(kCaption, 1 + int(before.size()));
    progress.Step(QStringLiteral("Kontrollerar personer..."));
    if (interrupted()) return report;
    {
      WriteTransaction marks(connection);
      {
        // Ends before the rollback, which no cancel may reach.
        const StopOnEnd stop(connection);
        try {
          FixLatestCardFlags(connection);
        } catch (const DbError &) {
          if (!EndRequested()) throw;
        }
      }
      if (interrupted()) return report;
      marks.commit();
    }
    report.marked = true;
    report.sizeBefore = SizeOf(before);
    const StopOnEnd stop(connection);
    for (const PgTable &table : before) {
      if (!table.owned) {
        report.notOwned << table.name;
        continue;
      }
      progress.Step(QStringLiteral("Städar tabellen %1...").arg(table.name));
      if (interrupted()) return report;
      // VACUUM takes no parameters; the name is one of the program's own.
      connection.execute(QStringLiteral("VACUUM (ANALYZE) ") + table.name);
      report.tables << table.name;
    }
    if (interrupted()) return report;
    report.sizeAfter = SizeOf(PgProgramTables(connection));
  } catch (const DbError &error) {
    if (interrupted()) return report;
    StepRefused(report, connection, error);
    return report;
  }
  report.outcome = PackReport::Outcome::Packed;
  return report;
}

QString FaultList(const QStringList &faults) {
  QStringList shown = faults.mid(0, kFaultsShown);
  if (faults.size() > kFaultsShown)
    shown << QStringLiteral("... och %1 fel till").arg(faults.size() - kFaultsShown);
  return shown.join(QStringLiteral("\r\n"));
}

QString RepairAdvice(const QString &file) {
  return QStringLiteral("Stäng programmet på alla datorer och ta en kopia av databasfilen ") + file +
         QStringLiteral(". Systemansvarig kan sedan bygga om felaktiga index med sqlite3 och programmets "
                        "tillägg morvik-sqlite (REINDEX); hjälper inte det, läs tillbaka den senaste "
                        "säkerhetskopian.");
}

// "45 678 kB mindre: 12 345 kB i stället för 58 023 kB", or the sizes as
// they are when nothing shrank; unchanged, the size follows asBefore, which
// fits the sentence ("lika stor som förut: " after "Databasfilen är").
QString SizeChange(qint64 before, qint64 after, const QString &asBefore) {
  if (before < 0 || after < 0) return QString();
  if (after < before)
    return FormatSizeKB(before - after) + QStringLiteral(" mindre: ") + FormatSizeKB(after) +
           QStringLiteral(" i stället för ") + FormatSizeKB(before);
  if (after == before) return asBefore + FormatSizeKB(after);
  return QStringLiteral("nu ") + FormatSizeKB(after) + QStringLiteral(" (förut ") + FormatSizeKB(before) +
         QLatin1Char(')');
}

const QString kMarked = QStringLiteral("Varje persons senaste kort är markerat.");

}  // namespace

QStringList FullRegisterCheck(DbConnection &connection) {
  return CheckFaults(connection, QStringLiteral("PRAGMA integrity_check"));
}

QStringList QuickRegisterCheck(DbConnection &connection) {
  return CheckFaults(connection, QStringLiteral("PRAGMA quick_check"));
}

PackReport PackAndRepairRegister(DbConnection &connection, const RegisterCheck &checkAfter) {
  if (connection.backend() == DbBackend::SQLite) return PackSQLite(connection, checkAfter);
  if (connection.backend() == DbBackend::PostgreSQL) return PackPostgreSQL(connection);
  PackReport report;
  try {
    ProgressSteps progress(kCaption, 1);
    progress.Step(QStringLiteral("Kontrollerar personer..."));
    FixLatestCardFlags(connection);
    report.marked = true;
  } catch (const DbError &error) {
    StepRefused(report, connection, error);
  }
  return report;
}

QString PackReportText(const PackReport &report) {
  const QString marked = report.marked ? QStringLiteral(" ") + kMarked : QString();
  switch (report.outcome) {
    case PackReport::Outcome::Packed:
      if (!report.sqlite) {
        QString text = QStringLiteral("Databasen är packad.\r\n\r\n") + kMarked;
        if (!report.tables.isEmpty())
          text += QStringLiteral("\r\nTabellerna ") + report.tables.join(QStringLiteral(", ")) +
                  QStringLiteral(" är städade och deras statistik uppdaterad (VACUUM ANALYZE); de tar ") +
                  SizeChange(report.sizeBefore, report.sizeAfter, QStringLiteral("lika mycket plats som förut: ")) +
                  QLatin1Char('.');
        if (!report.notOwned.isEmpty())
          text += QStringLiteral("\r\n\r\nTabellerna ") + report.notOwned.join(QStringLiteral(", ")) +
                  QStringLiteral(" ägs av ett annat konto än programmets och städades inte: låt databasens "
                                 "administratör köra VACUUM (ANALYZE) på dem.");
        return text;
      }
      return QStringLiteral("Databasen är kontrollerad och packad.\r\n\r\nKontrollen före och efter packningen "
                            "hittade inga fel. ") +
             kMarked + QStringLiteral("\r\nDatabasfilen är ") +
             SizeChange(report.sizeBefore, report.sizeAfter, QStringLiteral("lika stor som förut: ")) +
             QLatin1Char('.');
    case PackReport::Outcome::FaultsFound:
      return QStringLiteral("Databasen har fel och har inte packats; inget har ändrats.\r\n\r\n") +
             FaultList(report.faults) + QStringLiteral("\r\n\r\n") + RepairAdvice(report.file);
    case PackReport::Outcome::FaultsAfter:
      return QStringLiteral("Databasen packades, men kontrollen efteråt hittade fel:\r\n\r\n") +
             FaultList(report.faults) + QStringLiteral("\r\n\r\n") + RepairAdvice(report.file);
    case PackReport::Outcome::Busy:
      return QStringLiteral("Kunde inte få exklusiv tillgång till databasen\r\n\r\nDatabasen kontrollerades och "
                            "hittades utan fel.") +
             marked +
             QStringLiteral(" Den packades inte, eftersom en annan dator eller ett annat program har den öppen: "
                            "försök igen när den är stängd där.");
    case PackReport::Outcome::Locked:
      return DbFailureText(DbFailure::Locked) + marked;
    case PackReport::Outcome::Failed:
      return QStringLiteral("Databasen kunde inte packas: ") + report.error + marked;
    case PackReport::Outcome::Interrupted:
      return QStringLiteral("Packningen avbröts när programmet avslutades.") + marked;
    case PackReport::Outcome::NotPossible:
      break;
  }
  return QStringLiteral("Databasen kan inte packas av programmet.") + marked;
}

bool DoPackTables(DbConnection &connection, const RegisterCheck &checkAfter) {
  const PackReport report = PackAndRepairRegister(connection, checkAfter);
  // The program is ending: nobody is there to read a message.
  if (report.outcome == PackReport::Outcome::Interrupted) return false;
  const bool packed = report.outcome == PackReport::Outcome::Packed;
  MsgBox(PackReportText(report), packed ? MB_ICONINFORMATION : MB_ICONWARNING);
  return packed || report.outcome == PackReport::Outcome::FaultsAfter;
}
