// The journal of SQLite registers. A register on a local file system runs in
// WAL mode (synchronous NORMAL): readers never block a save and a save never
// blocks readers. On a file system that other computers share (NFS,
// SMB/CIFS, ...) WAL cannot work, so such a register keeps SQLite's rollback
// journal, and the log says why once. Every writable connection checkpoints
// the WAL file into the register when it closes.
#pragma once

#include <QString>

// Process-wide: every SQLite connection opened from now on keeps (or puts
// back) the rollback journal, as on a network file system. For programs that
// run the register in that mode on purpose (the stress suite, tests of the
// rollback journal's locking).
void ForceSQLiteRollbackJournal(bool force);

// The journal mode of an SQLite connection ("wal", "delete", ...), lower
// case; empty for other engines.
class DbConnection;
QString SQLiteJournalMode(DbConnection &connection);
