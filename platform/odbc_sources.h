// The ODBC data source names that unixODBC knows: the user's data sources
// (odbc.ini of the user, or the file ODBCINI names) and the system's (the
// odbc.ini in ODBCSYSINI or /etc).
#pragma once

#include <QStringList>

enum class OdbcSourceScope { User, System };

// The names in the order unixODBC gives them; empty when the driver manager
// does not answer.
QStringList OdbcDataSourceNames(OdbcSourceScope scope);
