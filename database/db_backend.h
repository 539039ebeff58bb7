// The engine behind a connection.
#pragma once

// AccessReadOnly: an Access file opened as a read-only source (the old
// database of an import, the register a move carries away).
enum class DbBackend { None, SQLite, PostgreSQL, SqlServer, OdbcGeneric, AccessReadOnly };
