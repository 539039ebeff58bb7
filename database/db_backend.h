// The engine behind a connection.
#pragma once

enum class DbBackend { None, SQLite, PostgreSQL, SqlServer, OdbcGeneric };
