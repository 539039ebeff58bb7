/*
 * Lists the data source names of one scope by walking the driver manager's enumeration in an ODBC
 * environment that lives only for the call.
 */
#include "platform/odbc_sources.h"

#include <sql.h>
#include <sqlext.h>

QStringList OdbcDataSourceNames(OdbcSourceScope scope) {
  QStringList names;
  SQLHENV environment = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) return names;
  // The version has to be declared before the environment is used; the driver manager refuses the
  // enumeration otherwise.
  if (SQL_SUCCEEDED(SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                                  reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    // The first fetch chooses the scope; SQL_FETCH_NEXT then continues within it.
    SQLUSMALLINT direction = scope == OdbcSourceScope::User ? SQL_FETCH_FIRST_USER : SQL_FETCH_FIRST_SYSTEM;
    while (SQL_SUCCEEDED(SQLDataSources(environment, direction, name, sizeof name, &nameLength, description,
                                       sizeof description, &descriptionLength))) {
      names.append(QString::fromUtf8(reinterpret_cast<const char *>(name),
                                     qMin<int>(nameLength, SQL_MAX_DSN_LENGTH)));
      direction = SQL_FETCH_NEXT;
    }
  }
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return names;
}
