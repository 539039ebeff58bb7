/*
 * Tests how a register description becomes a connection string and how that string is opened. A
 * description is sorted into a kind, expanded by BuildConnectionString with user, password and
 * options, and handed to DbConnection, which picks a backend or throws DbError. The first tests
 * check the text functions alone, without opening anything. The later ones open SQLite files made
 * in a temporary folder or use a PostgreSQL server, and check the error text as closely as the
 * success path, including that passwords stay out of it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "pg_fixture.h"
#include "tests/support/test_support.h"

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with its own empty
// folder, which QTemporaryDir deletes again when the object goes. Files made in one test can't be
// seen by another.
class connection : public PgFixture {
 protected:
  QTemporaryDir dir_;

  QString path(const QString &relative) const { return dir_.filePath(relative); }

  // Creates the parent folders first, because QFile won't. An existing file is truncated. The
  // ASSERT leaves just this helper when opening fails; the calling test goes on.
  static void writeFile(const QString &file, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // An empty result means either an empty file or one that could not be opened.
  static QByteArray readFile(const QString &file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A small SQLite register with one table and one row.
  static void makeRegister(const QString &file) {
    QDir().mkpath(QFileInfo(file).path());
    DbConnection db;
    // The path is quoted so that a folder such as "a;b" does not end the Data Source value at its
    // semicolon.
    db.open(QStringLiteral("Provider=SQLite;Data Source=\"%1\";").arg(file),
            DbConnection::OpenMode::Create);
    db.execute(QStringLiteral("CREATE TABLE QzData (ID integer primary key, Enamn text)"));
    // The name starts with a non-ASCII letter, so reading it back also checks the text encoding.
    db.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (?, ?)"), {1, QStringLiteral("Öberg")});
  }

  // Opens the description, expecting a DbError; returns its message, which is
  // also the connection's kept error.
  static QString openError(const QString &connectionString) {
    DbConnection db;
    try {
      db.open(connectionString);
    } catch (const DbError &e) {
      EXPECT_FALSE(db.isOpen());
      EXPECT_FALSE(db.errors().isEmpty());
      return e.message();
    }
    // A function that returns a value can't use the fatal ASSERT macros, so an unexpected success
    // is recorded here and an empty message returned. Callers may therefore ignore the result and
    // still have the test fail.
    ADD_FAILURE() << "opened: " << connectionString.toStdString();
    return QString();
  }
};

}  // namespace

// The rows fix the precedence as well as the kinds: a Provider entry wins over a server key (4),
// and MsSqlServer wins over PgSqlServer when both are given (3). Keys match in any case. A path
// without an extension counts the same as a bare DSN name (2), and blanks alone count as empty
// (0).
TEST_F(connection, KindTable) {
  const struct {
    const char *description;
    int kind;
  } cases[] = {
      {"", 0},
      {"   ", 0},
      {"C:\\Data\\Kort.mdb", 1},
      {"/srv/db/Morvik.sqlite", 1},
      {"https://example.se/list.asp", 1},
      {"http://example.se/list.asp", 9},
      {"MorvikDSN", 2},
      {"C:\\Data\\Kort", 2},
      {"MsSqlServer=srv;MsSqlDatabase=Kort;", 3},
      {"Provider=SQLOLEDB.1;MsSqlServer=srv;", 4},
      {"provider=x;pgsqlserver=y;", 4},
      {"PgSqlServer=db.local:5433;PgSqlDatabase=kort;", 6},
      {"MsSqlServer=a;PgSqlServer=b;", 3},
      {"AD=LDAP://dc.local;", 5},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ConnectionKind(QString::fromUtf8(c.description)), c.kind) << c.description;
}

TEST_F(connection, BuildTable) {
  const struct {
    const char *description, *user, *password, *options, *expected;
  } cases[] = {
      {"C:\\Data\\Kort.mdb", "", "", "",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Data Source=C:\\Data\\Kort.mdb;"},
      {"C:\\Data\\Kort.mdb", "", "hemligt", "",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Data Source=C:\\Data\\Kort.mdb;"
       "Jet OLEDB:Database Password=hemligt;"},
      {"C:\\Data\\Kort.accdb", "", "", "",
       "Provider=Microsoft.ACE.OLEDB.12.0;Mode=Share Deny None;Data Source=C:\\Data\\Kort.accdb;"},
      {"C:\\Data\\Lista.XLSX", "", "", "FieldNamesIncluded=1\t",
       "Provider=Microsoft.ACE.OLEDB.12.0;Mode=Share Deny None;Extended Properties=\"Excel 12.0;HDR=YES;"
       "IMEX=1;\";Data Source=C:\\Data\\Lista.XLSX;"},
      {"C:\\Data\\Lista.xls", "", "", "",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=\"Excel 8.0;HDR=NO;"
       "IMEX=1;\";Data Source=C:\\Data\\Lista.xls;"},
      {"C:\\lista.txt", "", "", "Delimiter=(;)\tFieldNamesIncluded=1\t",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=\"Text;\";Data Source=C:\\;"},
      {"C:\\Data\\Ut\\lista.csv", "", "", "",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=\"Text;\";"
       "Data Source=C:\\Data\\Ut;"},
      {"C:\\Data\\kund.dbf", "", "", "",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=dBASE IV;Data Source=C:\\Data;"},
      {"/data/kund.db", "", "", "",
       "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=Paradox 5.x;Data Source=/data;"},
      {"MsSqlServer=A|B;MsSqlDatabase=Kort;", "", "", "",
       "Provider=SQLOLEDB.1;Initial Catalog=Kort;Persist Security Info=False;Integrated Security=SSPI;"
       "Data Source=A;Failover Partner=B;"},
      {"MsSqlServer=srv;MsSqlDatabase=Kort;", "anna", "pw", "",
       "Provider=SQLOLEDB.1;Initial Catalog=Kort;Persist Security Info=True;Data Source=srv;User ID=anna;"
       "Password=pw;"},
      {"Provider=SQLOLEDB.1;User ID=old;Data Source=srv;", "new", "", "",
       "Provider=SQLOLEDB.1;User ID=new;Data Source=srv;"},
      {"Provider=X;Data Source=srv", "u", "a;b", "", "Provider=X;Data Source=srv;User ID=u;Password=\"a;b\";"},
      {"MorvikDSN", "u", "", "", "Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;Data Source=MorvikDSN;User ID=u;"},
      {"AD=LDAP://dc.local;", "", "", "", "Provider=ADsDSOObject;"},
      {"http://example.se/list.asp", "u", "p", "", ""},
      {"", "u", "p", "", ""},
      {"/srv/Db/Morvik.sqlite", "u", "p", "", "Provider=SQLite;Data Source=/srv/Db/Morvik.sqlite;"},
      {"Db\\Kort.DB3", "", "", "", "Provider=SQLite;Data Source=Db\\Kort.DB3;"},
      {"PgSqlServer=db.local:5433;PgSqlDatabase=kort;", "anna", "pw", "",
       "Provider=PostgreSQL;Initial Catalog=kort;Data Source=db.local;Port=5433;User ID=anna;Password=pw;"},
      {"PgSqlServer=/run/postgresql;PgSqlDatabase=kort;", "", "", "",
       "Provider=PostgreSQL;Initial Catalog=kort;Data Source=/run/postgresql;"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(BuildConnectionString(QString::fromUtf8(c.description), QString::fromUtf8(c.user),
                                    QString::fromUtf8(c.password), QString::fromUtf8(c.options)),
              QString::fromUtf8(c.expected))
        << c.description;
}

TEST_F(connection, ParsesQuotedValuesAndBareEntries) {
  // Semicolons inside either kind of quote belong to the value, and a doubled quote stands for
  // one, so "x""y" reads as x"y. That leaves five entries here, with Persist as a key without a
  // value.
  const QString cs = QStringLiteral(
      "Provider=Microsoft.Jet.OLEDB.4.0;Extended Properties=\"Text;HDR=Yes;\";Persist;"
      "Data Source='C:\\a;b';Password=\"x\"\"y\"");
  const QList<ConnectionStringEntry> entries = ParseConnectionString(cs);
  // Fatal, since the checks below index into the list.
  ASSERT_EQ(entries.size(), 5);
  EXPECT_EQ(entries[1].value, QStringLiteral("Text;HDR=Yes;"));
  EXPECT_EQ(entries[2].key, QStringLiteral("Persist"));
  EXPECT_EQ(entries[2].value, QString());
  // The key is looked up without regard to case: the string spells it "Data Source".
  EXPECT_EQ(ConnectionStringValue(cs, QStringLiteral("data source")), QStringLiteral("C:\\a;b"));
  EXPECT_EQ(ConnectionStringValue(cs, QStringLiteral("Password")), QStringLiteral("x\"y"));
}

// Both the Jet and the ACE provider count as Jet, in any case. The variants taking a connection
// must accept a null pointer and answer false.
TEST_F(connection, IsJetAndDirectoryByText) {
  EXPECT_TRUE(IsJetConnectionString(QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;")));
  EXPECT_TRUE(IsJetConnectionString(QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;")));
  EXPECT_FALSE(IsJetConnectionString(QStringLiteral("Provider=SQLite;Data Source=x.sqlite;")));
  EXPECT_TRUE(IsActiveDirectoryConnectionString(QStringLiteral("provider=adsdsoobject;")));
  EXPECT_FALSE(IsJetConnection(nullptr));
  EXPECT_FALSE(IsActiveDirectoryConnection(nullptr));
}

// "srv,1444" is split into SERVER and PORT, and entries such as Failover Partner are left out.
// ODBC values with special characters go in braces, where a closing brace is doubled: p;w} becomes
// {p;w}}}.
TEST_F(connection, FreeTdsMapping) {
  EXPECT_EQ(FreeTdsConnectionString(QStringLiteral(
                "Provider=SQLOLEDB.1;Initial Catalog=Kort;Persist Security Info=True;"
                "Data Source=srv,1444;Failover Partner=B;User ID=anna;Password=\"p;w}\";")),
            QStringLiteral("DRIVER={FreeTDS};SERVER=srv;PORT=1444;DATABASE=Kort;UID=anna;PWD={p;w}}};"));
}

TEST_F(connection, SQLiteByExtensionAndByHeader) {
  makeRegister(path(QStringLiteral("Db/Morvik.sqlite")));
  QDir().mkpath(path(QStringLiteral("Gamla")));
  // QFile::copy does not create folders, hence the mkpath before it. The copy has an Access
  // extension but SQLite content, so just its header can tell what it is.
  ASSERT_TRUE(QFile::copy(path(QStringLiteral("Db/Morvik.sqlite")), path(QStringLiteral("Gamla/x.mdb"))));

  for (const QString &description :
       {path(QStringLiteral("Gamla/x.mdb")), path(QStringLiteral("Db\\morvik.SQLITE"))}) {
    SCOPED_TRACE(description.toStdString());
    const QString cs = BuildConnectionString(description, QStringLiteral("u"), QStringLiteral("p"), {});
    // The description is carried over unchanged, backslash and wrong case included. On a
    // case-sensitive file system it is therefore open() that has to find Db/Morvik.sqlite from
    // Db\morvik.SQLITE.
    EXPECT_EQ(cs, QStringLiteral("Provider=SQLite;Data Source=%1;").arg(description));
    DbConnection db;
    db.open(cs);
    EXPECT_EQ(db.backend(), DbBackend::SQLite);
    EXPECT_FALSE(IsJetConnection(&db));
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT Enamn FROM [QzData] WHERE ID = ?"), {1}).toString(),
              QStringLiteral("Öberg"));
  }
}

// The characters #, ? and % have a meaning in file URIs, and the semicolon separates connection
// string entries. Each must reach the file system as a plain part of the name.
TEST_F(connection, OpensFoldersWithOddNames) {
  for (const QString &folder : {QStringLiteral("Kort #2"), QStringLiteral("Växjö?"),
                                QStringLiteral("100% klart"), QStringLiteral("a;b")}) {
    SCOPED_TRACE(folder.toStdString());
    const QString file = path(folder + QStringLiteral("/Morvik.sqlite"));
    makeRegister(file);
    DbConnection db;
    db.open(BuildConnectionString(file, {}, {}, {}));
    EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(), 1);
  }
}

TEST_F(connection, RefusesProvidersThatCannotRunHere) {
  // The length is given because the array holds zero bytes: 15 characters and 3 zeros make 18.
  // Without it the text would end at the first zero.
  writeFile(path(QStringLiteral("Kort.mdb")), QByteArray("Standard Jet DB\0\0\0", 18));
  writeFile(path(QStringLiteral("lista.txt")), "a;b\n1;2\n");
  const QString tail = QStringLiteral(". Registret ska vara en SQLite-fil eller en PostgreSQL-databas.");
  // The second member is what the message must name: the data source for the file providers, which
  // is the folder for a text file, and otherwise the provider. Lista.xlsx is not created, yet gets
  // the same message, so the refusal does not depend on the file being there.
  const struct {
    QString description;
    QString named;
  } cases[] = {
      {path(QStringLiteral("Kort.mdb")), path(QStringLiteral("Kort.mdb"))},
      {path(QStringLiteral("Lista.xlsx")), path(QStringLiteral("Lista.xlsx"))},
      {path(QStringLiteral("lista.txt")), dir_.path()},
      {QStringLiteral("AD=LDAP://dc.local;"), QStringLiteral("ADsDSOObject")},
      {QStringLiteral("Provider=Acme.Data.1;Data Source=x;Password=hemligt;"), QStringLiteral("Acme.Data.1")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    const QString cs = BuildConnectionString(c.description, QStringLiteral("u"), QStringLiteral("hemligt"), {});
    const QString message = openError(cs);
    EXPECT_EQ(message, QStringLiteral("Databasen kan inte öppnas här: ") + c.named + tail);
    // The last case also carries the password inside its own description, so both ways in are
    // covered.
    EXPECT_FALSE(message.contains(QStringLiteral("hemligt")));
  }
  // Refusing the text file must leave nothing behind in its folder.
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("Schema.ini"))));
}

TEST_F(connection, NoFileIsCreatedOrWritten) {
  // A missing register stays missing.
  const QString missing = path(QStringLiteral("Db/Saknas.sqlite"));
  EXPECT_TRUE(openError(BuildConnectionString(missing, {}, {}, {})).contains(missing));
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_TRUE(openError(BuildConnectionString(QStringLiteral("C:\\Data\\Kort.sqlite"), {}, {}, {}))
                  .contains(QStringLiteral("C:\\Data\\Kort.sqlite")));

  // Files that are no database: an error, and the file as it was.
  makeRegister(path(QStringLiteral("good.sqlite")));
  // Read after makeRegister has returned, when its connection is gone and the file is complete.
  const QByteArray good = readFile(path(QStringLiteral("good.sqlite")));
  QByteArray corrupt = good;
  // An SQLite file header is 100 bytes long. Overwriting from there on keeps the header valid, so
  // a check of the header alone would accept this file.
  for (int i = 100; i < corrupt.size(); ++i) corrupt[i] = char(0xA5);
  const struct {
    const char *name;
    QByteArray bytes;
  } files[] = {
      {"text.sqlite", "Enamn;Fnamn\nÖberg;Anna\n"},
      {"empty.sqlite", QByteArray()},
      {"truncated.sqlite", good.left(10)},
      {"corrupt.sqlite", corrupt},
  };
  for (const auto &f : files) {
    SCOPED_TRACE(f.name);
    const QString file = path(QString::fromLatin1(f.name));
    writeFile(file, f.bytes);
    // openError itself fails the test if the file opens. That matters for empty.sqlite, which
    // SQLite alone would take as a new, empty database.
    openError(BuildConnectionString(file, {}, {}, {}));
    EXPECT_EQ(readFile(file), f.bytes);
    // A leftover rollback journal would show that a write had been started.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
  }
}

TEST_F(connection, CreateModeMakesANewFile) {
  const QString file = path(QStringLiteral("Ny/Morvik.sqlite"));
  QDir().mkpath(path(QStringLiteral("Ny")));
  DbConnection db;
  db.open(BuildConnectionString(file, {}, {}, {}), DbConnection::OpenMode::Create);
  // SQLite writes a new file's header with the first change, not on opening, so a table is created
  // before the header is checked.
  db.execute(QStringLiteral("CREATE TABLE t (a integer)"));
  EXPECT_TRUE(HasSQLiteHeader(file));
}

// Covers an empty database name and ports that are not a number, empty, or outside 1 to 65535. The
// message is compared whole, so it repeats the description and can't contain the password passed
// beside it.
TEST_F(connection, InvalidPostgreSQLDescriptions) {
  for (const char *description :
       {"PgSqlServer=db.local;PgSqlDatabase=;", "PgSqlServer=db.local:abc;PgSqlDatabase=kort;",
        "PgSqlServer=db.local:0;PgSqlDatabase=kort;", "PgSqlServer=db.local:65536;PgSqlDatabase=kort;",
        "PgSqlServer=db.local:;PgSqlDatabase=kort;"}) {
    SCOPED_TRACE(description);
    const QString d = QString::fromUtf8(description);
    EXPECT_EQ(openError(BuildConnectionString(d, QStringLiteral("u"), QStringLiteral("hemligt"), {})),
              QStringLiteral("Ogiltig PostgreSQL-anslutning: ") + d);
  }
}

TEST_F(connection, StatementErrorsAreKept) {
  const QString file = path(QStringLiteral("e.sqlite"));
  makeRegister(file);
  DbConnection db;
  db.open(BuildConnectionString(file, {}, {}, {}));
  EXPECT_THROW(db.execute(QStringLiteral("SELECT * FROM Saknas")), DbError);
  ASSERT_EQ(db.errors().size(), 1);
  EXPECT_EQ(db.errors()[0].number, 1);  // SQLITE_ERROR
  EXPECT_EQ(db.errors()[0].source, QStringLiteral("QSQLITE"));
  EXPECT_TRUE(db.errors()[0].description.contains(QStringLiteral("Saknas")));

  // A refused statement or a wrong number of values is never sent.
  EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM QzData WHERE d = #12/6/2018#")), DbError);
  // Two placeholders but one value. Had it run with ID 1, the single row would be gone and the
  // count below 0.
  EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM QzData WHERE ID = ? OR ID = ?"), {1}), DbError);
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(), 1);
  // The successful SELECT leaves the list empty, so errors from earlier statements don't linger.
  EXPECT_TRUE(db.errors().isEmpty());
}

TEST_F(connection, PgWrongPasswordAndMissingDatabase) {
  MORVIK_REQUIRE_PG();
  // Built from the real password with a prefix, so it always differs from it.
  const QString wrong = QStringLiteral("fel-Lösen-%1").arg(serverPassword());
  const QString message =
      openError(BuildConnectionString(scratchDescription(), serverUser(), wrong, {}));
  EXPECT_FALSE(message.contains(wrong)) << message.toStdString();
  // This is the server's own English text, so the server must ask for a password and report in
  // English.
  EXPECT_TRUE(message.contains(QStringLiteral("password authentication failed"))) << message.toStdString();

  // Same host and port as the test server with a different database name, so the login is valid
  // and the database is what fails.
  const QString missing = BuildConnectionString(
      QStringLiteral("PgSqlServer=%1;PgSqlDatabase=saknas_db;")
          .arg(ParsePgSqlDescription(serverDescription()).host +
               QLatin1Char(':') + ParsePgSqlDescription(serverDescription()).port),
      serverUser(), serverPassword(), {});
  const QString missingMessage = openError(missing);
  EXPECT_TRUE(missingMessage.contains(QStringLiteral("saknas_db"))) << missingMessage.toStdString();
  // Needs a non-empty server password, because every string contains the empty one.
  EXPECT_FALSE(missingMessage.contains(serverPassword()));
}

TEST_F(connection, PgSessionSettingsAndErrors) {
  MORVIK_REQUIRE_PG();
  EXPECT_EQ(pg().backend(), DbBackend::PostgreSQL);
  EXPECT_FALSE(IsJetConnection(&pg()));
  // With this on, a backslash in an ordinary string literal is a plain character.
  EXPECT_EQ(pg().selectValue(QStringLiteral("SHOW standard_conforming_strings")).toString(), QStringLiteral("on"));
  EXPECT_EQ(pg().selectValue(QStringLiteral("SHOW client_encoding")).toString(), QStringLiteral("UTF8"));
  // Dates come back as year, month, day, whatever the server's default is.
  EXPECT_EQ(pg().selectValue(QStringLiteral("SHOW datestyle")).toString(), QStringLiteral("ISO, YMD"));
  EXPECT_EQ(pg().selectValue(QStringLiteral("SHOW TimeZone")).toString(),
            QString::fromUtf8(QTimeZone::systemTimeZoneId()));
  // A lock another session holds is waited for as long as an SQLite
  // register's busy time-out, never without end.
  EXPECT_EQ(pg().selectValue(QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("10s"));

  EXPECT_THROW(pg().execute(QStringLiteral("SELECT * FROM saknas")), DbError);
  ASSERT_EQ(pg().errors().size(), 1);
  // PostgreSQL reports a five-character SQLSTATE rather than a number, so the number stays 0 and
  // the code follows the driver name in source. 42P01 is an undefined table.
  EXPECT_EQ(pg().errors()[0].number, 0);
  EXPECT_EQ(pg().errors()[0].source, QStringLiteral("QPSQL 42P01"));
}
