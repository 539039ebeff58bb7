// Packing and repairing the register ("Packa och reparera"): an SQLite
// register is checked (PRAGMA integrity_check), gets its latest-card marks
// rebuilt, is compacted in place and checked again; a PostgreSQL register
// gets its marks rebuilt and the program's tables vacuumed and analysed. The
// work shows a progress window and ends with a message that says what was
// done, how much smaller the register became and any fault found.
#pragma once

#include <QString>
#include <QStringList>

class DbConnection;

struct PackReport {
  enum class Outcome {
    Packed,       // checked, marked and compacted (SQLite), or vacuumed (PostgreSQL)
    FaultsFound,  // the check before found faults: nothing was changed
    FaultsAfter,  // compacted, but the check afterwards found faults
    Busy,         // checked and marked, but another connection held the file
    Failed,       // the engine refused a step (error)
    NotPossible,  // an engine this cannot pack
  };
  Outcome outcome = Outcome::NotPossible;
  bool sqlite = false;
  // The latest-card marks were rebuilt.
  bool marked = false;
  // The SQLite file, or the PostgreSQL tables vacuumed and those skipped
  // because the program's account does not own them.
  QString file;
  QStringList tables;
  QStringList notOwned;
  // The check's findings (its lines other than "ok", or the engine's error).
  QStringList faults;
  // The register's size on disk in bytes before and after (SQLite: the file
  // with its WAL file; PostgreSQL: the vacuumed tables with their indexes);
  // -1 when not measured.
  qint64 sizeBefore = -1;
  qint64 sizeAfter = -1;
  QString error;
};

// Does the work on the open register and tells what happened. Nothing is
// changed when the check before finds a fault. While another connection
// holds an SQLite file the compaction is refused at once (never waited
// for). The caller finishes the statements its card lists keep open before.
PackReport PackAndRepairRegister(DbConnection &connection);

// The closing message for a report.
QString PackReportText(const PackReport &report);

// Runs PackAndRepairRegister and shows its closing message (a warning when
// something failed or a fault was found). True when the register was
// compacted.
bool DoPackTables(DbConnection &connection);
