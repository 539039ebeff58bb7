// Packing and repairing the register ("Packa och reparera"): an SQLite
// register is checked in full, gets its latest-card marks rebuilt, is
// compacted in place and checked again, quickly; a PostgreSQL register
// gets its marks rebuilt and the program's tables vacuumed and analysed. The
// work shows a progress window and ends with a message that says what was
// done, how much smaller the register became and any fault found.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;

// A check of an SQLite register: what it found (the lines of the engine's
// report other than "ok", or the engine's error when it cannot read the
// file through as damaged); empty when it found nothing. Any other failure
// of the engine (another connection holding the register past the busy
// wait, a disk that cannot be read) is no finding: the check throws it.
using RegisterCheck = std::function<QStringList(DbConnection &)>;
// The full check (PRAGMA integrity_check): every page and b-tree of the
// file, every record, the NOT NULL, CHECK and UNIQUE constraints, and every
// index entry compared with its row, which on a large register is most of
// the work (a seek in each index for each row, through the collation).
QStringList FullRegisterCheck(DbConnection &connection);
// The quick check (PRAGMA quick_check): all of the full check but the
// comparison of the index entries with their rows and the UNIQUE
// constraints; it reads every page once.
QStringList QuickRegisterCheck(DbConnection &connection);

struct PackReport {
  enum class Outcome {
    Packed,       // checked, marked and compacted (SQLite), or vacuumed (PostgreSQL)
    FaultsFound,  // the check before found faults: nothing was changed
    FaultsAfter,  // compacted, but the check afterwards found faults
    Busy,         // checked and marked, but another connection held the file
    Locked,       // another connection or session held the register or a table past the busy wait
    Failed,       // the engine refused a step (error)
    NotPossible,  // an engine this cannot pack
    Interrupted,  // the end of the program broke the work off (end_request.h)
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
  // Why a step failed, said by its kind in Swedish.
  QString error;
};

// Does the work on the open register and tells what happened. Nothing is
// changed when the full check before finds a fault. While another
// connection holds an SQLite file the compaction is refused at once (never
// waited for). The compacted file is checked by checkAfter, by default the
// quick check: the compaction copies every index entry the full check has
// just compared with its row and places it in the new index by the
// collation, so what it can newly spoil is the file itself, its pages,
// b-trees and records, which the quick check reads whole (an index entry
// altered inside a page that stays whole is left to the next full check, the
// next pack's first). The caller finishes the statements its card lists
// keep open before. The end of the program (a logout) breaks the work off
// within moments, at any step: before the compaction has committed the
// register stays as it was (the marks rebuilt once their step committed);
// SQLite rolls back a compaction broken off.
PackReport PackAndRepairRegister(DbConnection &connection, const RegisterCheck &checkAfter = QuickRegisterCheck);

// The closing message for a report.
QString PackReportText(const PackReport &report);

// Runs PackAndRepairRegister and shows its closing message (a warning when
// something failed or a fault was found; none when the end of the program
// broke it off). True when the register was compacted.
bool DoPackTables(DbConnection &connection, const RegisterCheck &checkAfter = QuickRegisterCheck);
