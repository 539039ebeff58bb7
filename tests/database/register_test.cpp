// The card register: its tables as created, opening it (the e-mail column,
// the probe, the default register of a fresh program folder) and the
// failures that opening reports. Each case runs on SQLite and PostgreSQL
// unless it is about files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>

#include "common/messages/message_boxes.h"
#include "common/text/log_file.h"
#include "common/text/program_folder.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/queries/card_list.h"
#include "database/register/data_module.h"
#include "database/register/register_schema.h"
#include "database/register/word_index.h"
#include "database/register/register_unit.h"
#include "database/table_catalogue.h"
#include "pg_fixture.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

// The suite is named "register", which C++ keeps as a keyword: its cases
// are registered at start with the engine as a fixture value.
class RegisterFixture : public PgFixture {
 public:
  explicit RegisterFixture(DbBackend backend) : backend_(backend) {}

 protected:
  void SetUp() override {
    RegisterUnit() = RegisterUnitState{};
    if (backend_ == DbBackend::PostgreSQL) {
      requirePg();
      if (IsSkipped() || HasFatalFailure()) return;
      db_ = &pg();
      description_ = scratchDescription();
      login_ = serverUser();
      password_ = serverPassword();
    } else if (backend_ == DbBackend::SQLite) {
      description_ = dir_.filePath(QStringLiteral("Kort.sqlite"));
      sqlite_.open(BuildConnectionString(description_, {}, {}, {}), DbConnection::OpenMode::Create);
      db_ = &sqlite_;
    }
  }

  void TearDown() override {
    CloseDatabase();
    RegisterUnit() = RegisterUnitState{};
    PgFixture::TearDown();
  }

  bool onPg() const { return backend_ == DbBackend::PostgreSQL; }

  // Points the unit state at this test's register.
  void describe() {
    RegisterUnit().DatabaseDescription = description_;
    RegisterUnit().DatabaseLogin = login_;
    RegisterUnit().DatabasePassword = password_;
  }

  QStringList columnNames(const QString &table) {
    QStringList names;
    for (const ColumnInfo &column : TableColumns(*db_, table)) names.append(column.name.toUpper());
    return names;
  }

  QStringList indexNames() {
    const QString sql =
        onPg() ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                "AND indexname NOT LIKE '%_pkey' ORDER BY indexname")
               : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                                "'sqlite_autoindex%' ORDER BY name");
    QStringList names;
    for (const QVariantList &row : db_->select(sql).rows) names.append(row.at(0).toString().toUpper());
    return names;
  }

  // A fingerprint of the QzData definition that every ALTER changes.
  QString schemaStamp() {
    return onPg() ? db_->selectValue(QStringLiteral("SELECT xmin::text FROM pg_class WHERE relname = 'qzdata' "
                                                   "AND relnamespace = current_schema()::regnamespace"))
                        .toString()
                  : db_->selectValue(QStringLiteral("PRAGMA schema_version")).toString();
  }

  DbBackend backend_;
  QTemporaryDir dir_;
  DbConnection sqlite_;
  DbConnection *db_ = nullptr;
  QString description_;
  QString login_;
  QString password_;
  UiRecorder ui_;
};

const DbBackend kBothEngines[] = {DbBackend::SQLite, DbBackend::PostgreSQL};

template <class Case>
bool AddRegisterCase(const char *name, const char *file, int line,
                     std::initializer_list<DbBackend> engines = {DbBackend::SQLite, DbBackend::PostgreSQL}) {
  for (const DbBackend engine : engines) {
    const std::string full = std::string(name) + (engine == DbBackend::PostgreSQL ? "/PostgreSQL" : "/SQLite");
    ::testing::RegisterTest("register", full.c_str(), nullptr, nullptr, file, line,
                            [engine]() -> RegisterFixture * { return new Case(engine); });
  }
  return true;
}

#define REGISTER_CASE(Name, ...)                                                                \
  class Register##Name : public RegisterFixture {                                               \
   public:                                                                                      \
    using RegisterFixture::RegisterFixture;                                                     \
    void TestBody() override;                                                                   \
  };                                                                                            \
  [[maybe_unused]] const bool kRegistered##Name =                                               \
      AddRegisterCase<Register##Name>(#Name, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__);    \
  void Register##Name::TestBody()

// The 28 card columns in table order with their declared text sizes.
struct CardColumn {
  const char *name;
  int size;  // 0: an integer column
};
const CardColumn kCardColumns[] = {
    {"ID_KORT", 0},     {"ID_PERSON", 0},  {"PFILTER", 0},    {"STATUS", 0},     {"KON", 0},
    {"PASSAGE", 0},     {"LAYOUT", 0},     {"TILLSTNR", 8},   {"ENAMN", 30},     {"FNAMN", 30},
    {"PERSONNR", 13},   {"COADRESS", 30},  {"UTADRESS", 30},  {"POSTNRORT", 30}, {"TELEFON", 20},
    {"DIARIENR", 20},   {"UTFARDAT", 10},  {"GILTIGTFRM", 10}, {"GILTIGTTOM", 10}, {"SKAPAT", 10},
    {"SENAST", 10},     {"UTSKRIVET", 10}, {"SIGNATUR", 10},  {"EXTRA1", 10},    {"EXTRA2", 10},
    {"EXTRA3", 10},     {"EPOST", 50},     {"DIZOZOVOREZUZ", 0},
};

// QzData as the register was first made, before e-mail and block service.
const char *const kFirstCardTable =
    "CREATE TABLE QzData (ID_KORT INT NOT NULL PRIMARY KEY, ID_PERSON INT, PFILTER INT, STATUS INT, "
    "KON INT, PASSAGE INT, LAYOUT INT, TILLSTNR NVARCHAR(8), ENAMN NVARCHAR(30), FNAMN NVARCHAR(30), "
    "PERSONNR NVARCHAR(13), COADRESS NVARCHAR(30), UTADRESS NVARCHAR(30), POSTNRORT NVARCHAR(30), "
    "TELEFON NVARCHAR(20), DIARIENR NVARCHAR(20), UTFARDAT NVARCHAR(10), GILTIGTFRM NVARCHAR(10), "
    "GILTIGTTOM NVARCHAR(10), SKAPAT NVARCHAR(10), SENAST NVARCHAR(10), UTSKRIVET NVARCHAR(10), "
    "SIGNATUR NVARCHAR(10), EXTRA1 NVARCHAR(10), EXTRA2 NVARCHAR(10), EXTRA3 NVARCHAR(10))";

// The same DDL written for the engine through the register's type map.
QString ForEngine(const QString &ddl, DbBackend backend) {
  QString out = ddl;
  static const QRegularExpression type(QStringLiteral("\\b(?:NVARCHAR\\(\\d+\\)|INT\\b)"));
  QRegularExpressionMatchIterator it = type.globalMatch(ddl);
  QList<QRegularExpressionMatch> matches;
  while (it.hasNext()) matches.prepend(it.next());
  for (const QRegularExpressionMatch &m : matches)
    out.replace(m.capturedStart(), m.capturedLength(), EngineColumnType(m.captured(), backend));
  return out;
}

}  // namespace

REGISTER_CASE(CreatesTablesColumnsAndIndexes) {
  if (!db_) return;
  ASSERT_TRUE(CreateRegister(*db_));
  const QList<ColumnInfo> columns = TableColumns(*db_, QStringLiteral("QzData"));
  ASSERT_EQ(columns.size(), 28);
  for (int i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(kCardColumns[i].name);
    EXPECT_EQ(columns[i].name.toUpper(), QString::fromLatin1(kCardColumns[i].name));
    EXPECT_EQ(columns[i].size, kCardColumns[i].size);
    EXPECT_EQ(columns[i].kind, kCardColumns[i].size > 0 ? FieldKind::WideString : FieldKind::Integer);
    EXPECT_EQ(columns[i].key, i == 0);
  }
  QStringList tables = ListTables(*db_).tables;
  for (QString &table : tables) table = table.toUpper();
  tables.removeAll(QStringLiteral("SQLITE_SEQUENCE"));
  EXPECT_EQ(tables, (QStringList{"ATTACHMENTS", "IMAGES", "LOG", "NOTES", "QZDATA", "SETTINGS"}));
  // The DDL's indexes, the card list's sort indexes (the engines order "_"
  // differently) and the word index (on SQLite a table of its own, which
  // the table list leaves out as the engine's).
  QStringList indexes = indexNames();
  indexes.sort();
  QStringList expected{"IDX_ATTACH_PERSON", "IDX_ID_PERSON", "IDX_LOG_ID", "IDX_NOTES",
                       "IDX_SETTINGS", "IDX_SORT_ENAMN", "IDX_SORT_FNAMN", "IDX_SORT_GILTIGTFRM",
                       "IDX_SORT_GILTIGTTOM", "IDX_SORT_PERSONNR", "IDX_SORT_SENAST", "IDX_SORT_SKAPAT",
                       "IDX_SORT_TILLSTNR", "IDX_SORT_UTFARDAT", "IDX_SORT_UTSKRIVET", "IDX_TILLSTNR"};
  if (db_->backend() == DbBackend::PostgreSQL) expected << QStringLiteral("QZWORDSTARTS");
  EXPECT_EQ(indexes, expected);
  EXPECT_TRUE(ReadCardWordIndex(*db_).present);
  EXPECT_EQ(columnNames(QStringLiteral("Notes")),
            (QStringList{"NOTEID", "NOTETYPE", "ID", "DATA", "NOTEDATE", "NOTEUSER"}));
  EXPECT_EQ(columnNames(QStringLiteral("Attachments")).size(), 9);
  EXPECT_EQ(columnNames(QStringLiteral("Log")).size(), 8);
  EXPECT_EQ(columnNames(QStringLiteral("Settings")), (QStringList{"SETTINGID", "WORKSTATION", "SECTION", "NAME", "VALUE"}));

  // Counter keys number the rows; a card needs its id.
  db_->execute(QStringLiteral("INSERT INTO Notes (NoteType, id, Data) VALUES (0, 7, 'x')"));
  db_->execute(QStringLiteral("INSERT INTO Notes (NoteType, id, Data) VALUES (1, 7, 'y')"));
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT max(NoteID) FROM Notes")).toInt(), 2);
  EXPECT_THROW(db_->execute(QStringLiteral("INSERT INTO QzData (ENAMN) VALUES ('Utan id')")), DbError);

  // A second run finds QzData and changes nothing.
  db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ENAMN) VALUES (1, 'Öberg')"));
  const QString before = schemaStamp();
  EXPECT_FALSE(CreateRegister(*db_));
  EXPECT_EQ(schemaStamp(), before);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT ENAMN FROM QzData WHERE ID_KORT = 1")).toString(),
            QStringLiteral("Öberg"));
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT count(*) FROM Notes")).toInt(), 2);
}

REGISTER_CASE(OpenAddsTheEmailColumnOnce) {
  if (!db_) return;
  db_->execute(ForEngine(QString::fromLatin1(kFirstCardTable), backend_));
  db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, ENAMN) VALUES (1, 1, 'Berg')"));
  describe();
  RegisterUnit().JetDialect = true;
  ASSERT_TRUE(OpenDatabase());
  EXPECT_TRUE(ui_.boxes().empty());
  const QList<ColumnInfo> columns = TableColumns(*db_, QStringLiteral("QzData"));
  ASSERT_EQ(columns.size(), 27);
  EXPECT_EQ(columns.last().name.toUpper(), QStringLiteral("EPOST"));
  EXPECT_EQ(columns.last().kind, FieldKind::WideString);
  EXPECT_EQ(columns.last().size, 50);
  EXPECT_TRUE(RegisterUnit().HasEmailColumn);
  EXPECT_FALSE(RegisterUnit().JetDialect);
  // Both engines can be packed: SQLite compacted, PostgreSQL vacuumed.
  EXPECT_TRUE(RegisterUnit().CanCompactRegister);
  QStringList expectedText;
  for (const CardColumn &column : kCardColumns)
    if (column.size > 0) expectedText.append(QString::fromLatin1(column.name));
  EXPECT_EQ(RegisterUnit().CardTextColumns.toUpper(), expectedText.join(QLatin1Char('\t')));
  EXPECT_EQ(expectedText.size(), 20);

  // The second open finds the column and alters nothing.
  const QString before = schemaStamp();
  ASSERT_TRUE(OpenDatabase());
  EXPECT_EQ(schemaStamp(), before);
  EXPECT_TRUE(ui_.boxes().empty());

  // The type is written for the engine; a column found in any case is there.
  EXPECT_TRUE(AddColumnIfMissing(QStringLiteral("Kommun"), QStringLiteral("NVARCHAR(40)"), QStringLiteral("QzData"), true));
  EXPECT_FALSE(AddColumnIfMissing(QStringLiteral("KOMMUN"), QStringLiteral("NVARCHAR(40)"), QStringLiteral("qzdata"), true));
  EXPECT_FALSE(AddColumnIfMissing(QStringLiteral("Kommun"), QStringLiteral("NVARCHAR(40)"), QStringLiteral("Saknas"), true));
  EXPECT_EQ(TableColumns(*db_, QStringLiteral("QzData")).last().size, 40);
  // Names and types go into the statement as text: anything else is refused.
  EXPECT_THROW(AddColumnIfMissing(QStringLiteral("x; DROP TABLE QzData"), QStringLiteral("INT"),
                                  QStringLiteral("QzData"), true),
               DbError);
  EXPECT_THROW(AddColumnIfMissing(QStringLiteral("Y"), QStringLiteral("INT; DROP TABLE QzData"),
                                  QStringLiteral("QzData"), true),
               DbError);
  EXPECT_TRUE(ui_.boxes().empty());

  CloseDatabase();
  EXPECT_FALSE(frmDB()->ADOConnection1.isOpen());
}

REGISTER_CASE(RegisterWithoutCardTableIsReported) {
  if (!db_) return;
  db_->execute(QStringLiteral("CREATE TABLE Other (A INT)"));
  describe();
  RegisterUnit().CardTextColumns = QStringLiteral("ENAMN");
  RegisterUnit().HasEmailColumn = true;
  ui_.answerBox(IDOK);
  EXPECT_FALSE(OpenDatabase());
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text, QStringLiteral("Kunde inte öppna databasen\r\n\r\nDatabasen är inget register för "
                                                "programmet: tabellen QzData saknas i den."));
  EXPECT_EQ(RegisterUnit().CardTextColumns, QStringLiteral("ENAMN"));
  EXPECT_TRUE(RegisterUnit().HasEmailColumn);
  EXPECT_FALSE(RegisterUnit().CanCompactRegister);
  EXPECT_FALSE(frmDB()->ADOConnection1.isOpen());
  EXPECT_EQ(columnNames(QStringLiteral("Other")), QStringList{QStringLiteral("A")});
}

// A role that may read the cards but does not own the table cannot add the
// e-mail column: the message, then the open goes on.
REGISTER_CASE(EmailColumnThatCannotBeAdded, {DbBackend::PostgreSQL}) {
  if (!db_) return;
  db_->execute(ForEngine(QString::fromLatin1(kFirstCardTable), backend_));
  const QString role = QStringLiteral("morvik_r_") + QUuid::createUuid().toString(QUuid::Id128);
  const QString rolePassword = QUuid::createUuid().toString(QUuid::Id128);
  db_->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, rolePassword));
  db_->execute(QStringLiteral("GRANT SELECT ON QzData TO %1").arg(role));
  describe();
  RegisterUnit().DatabaseLogin = role;
  RegisterUnit().DatabasePassword = rolePassword;
  ui_.answerBox(IDOK);
  const bool opened = OpenDatabase();
  CloseDatabase();
  db_->execute(QStringLiteral("DROP OWNED BY %1").arg(role));
  db_->execute(QStringLiteral("DROP ROLE %1").arg(role));

  EXPECT_TRUE(opened);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  // Said by its kind; the server's words ("must be owner of table") only in
  // the log.
  const QString text = ui_.boxes()[0].text;
  EXPECT_EQ(text, QStringLiteral("Kunde inte ändra tabell QzData\r\n\r\n"
                                 "Databasanvändaren har inte behörighet att göra detta i registret."));
  EXPECT_FALSE(text.contains(rolePassword));
  EXPECT_FALSE(RegisterUnit().HasEmailColumn);
  EXPECT_EQ(RegisterUnit().CardTextColumns.count(QLatin1Char('\t')), 18);  // 19 text columns
}

// Files: a missing register other than the default is never created, nor
// its folder; a file that is no register is reported, with why. A valid
// SQLite file that is not the program's register is refused as it was,
// byte for byte (before, its journal was switched to WAL first).
REGISTER_CASE(MissingOrForeignFilesAreReported, {DbBackend::SQLite}) {
  const QString folder = dir_.filePath(QStringLiteral("Saknas"));
  QFile notDb(dir_.filePath(QStringLiteral("Text.sqlite")));
  ASSERT_TRUE(notDb.open(QIODevice::WriteOnly));
  notDb.write("ID_KORT;ENAMN\n1;Berg\n");
  notDb.close();
  const QString foreign = dir_.filePath(QStringLiteral("Annat.sqlite"));
  QProcess shell;
  shell.start(QStringLiteral(MORVIK_SQLITE3),
              {foreign, QStringLiteral("CREATE TABLE Kund (Nr INT); INSERT INTO Kund VALUES (1);")});
  ASSERT_TRUE(shell.waitForFinished(ScaledMs(60000)) && shell.exitCode() == 0);
  const QByteArray foreignBytes = ReadFileBytes(foreign);
  const struct {
    QString description;
    QString reason;
  } cases[] = {
      {folder + QStringLiteral("/Kort.sqlite"),
       QStringLiteral("Databasfilen finns inte: ") + folder + QStringLiteral("/Kort.sqlite")},
      // Named as the system writes the path, whatever the stored form.
      {folder + QStringLiteral("\\Morvik.sqlite"),
       QStringLiteral("Databasfilen finns inte: ") + folder + QStringLiteral("/Morvik.sqlite")},
      {dir_.filePath(QStringLiteral("Morvik.mdb")),
       QStringLiteral("Databasen kan inte öppnas här: ") + dir_.filePath(QStringLiteral("Morvik.mdb")) +
           QStringLiteral(". Registret ska vara en SQLite-fil eller en PostgreSQL-databas.")},
      {notDb.fileName(), QStringLiteral("Filen är ingen SQLite-databas: ") + notDb.fileName()},
      {dir_.path() + QStringLiteral("\\Text.sqlite"),
       QStringLiteral("Filen är ingen SQLite-databas: ") + notDb.fileName()},
      {foreign, QStringLiteral("Databasen är inget register för programmet: tabellen QzData saknas i den.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    ui_.clear();
    RegisterUnit().DatabaseDescription = c.description;
    ui_.answerBox(IDOK);
    EXPECT_FALSE(OpenDatabase());
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes()[0].text, QStringLiteral("Kunde inte öppna databasen\r\n\r\n") + c.reason);
    EXPECT_FALSE(RegisterUnit().JetDialect);
  }
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Morvik.mdb"))));
  EXPECT_EQ(ReadFileBytes(notDb.fileName()), QByteArray("ID_KORT;ENAMN\n1;Berg\n"));
  // The file header's journal bytes (18, 19) first: WAL would set them to 2.
  const QByteArray after = ReadFileBytes(foreign);
  EXPECT_EQ(after.mid(18, 2).toHex(), foreignBytes.mid(18, 2).toHex());
  EXPECT_TRUE(after == foreignBytes);
  EXPECT_FALSE(QFileInfo::exists(foreign + QStringLiteral("-wal")));
}

// The default register of a fresh program folder is made on the first open
// and opened as it is afterwards.
REGISTER_CASE(DefaultRegisterOfAFreshFolder, {DbBackend::SQLite}) {
  const QString dbFolder = GetProgramFolder() + QStringLiteral("Db");
  QDir(dbFolder).removeRecursively();
  EXPECT_TRUE(DefaultDatabaseDescription().endsWith(QStringLiteral("Db\\Morvik.sqlite")));
  struct Case {
    QString description;
    bool isDefault;
  };
  const Case cases[] = {
      {DefaultDatabaseDescription(), true},
      {GetProgramFolder() + QStringLiteral("db/MORVIK.sqlite"), true},
      {QStringLiteral("Db\\Morvik.sqlite"), true},
      {GetProgramFolder() + QStringLiteral("Db/Other.sqlite"), false},
      {GetProgramFolder() + QStringLiteral("Db/Morvik.sqlite/x"), false},
      {QString(), false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsDefaultDatabaseDescription(c.description), c.isDefault) << c.description.toStdString();

  RegisterUnit().DatabaseDescription = GetProgramFolder() + QStringLiteral("db/morvik.SQLITE");
  ASSERT_TRUE(OpenDatabase());
  EXPECT_TRUE(ui_.boxes().empty());
  const QString file = dbFolder + QStringLiteral("/Morvik.sqlite");
  ASSERT_TRUE(QFileInfo::exists(file));
  EXPECT_EQ(TableColumns(frmDB()->ADOConnection1, QStringLiteral("QzData")).size(), 28);
  EXPECT_TRUE(RegisterUnit().HasEmailColumn);
  EXPECT_TRUE(RegisterUnit().CanCompactRegister);
  frmDB()->ADOConnection1.execute(QStringLiteral("INSERT INTO QzData (ID_KORT) VALUES (5)"));

  // Opened again, the file is kept as it is.
  RegisterUnit().DatabaseDescription = DefaultDatabaseDescription();
  ASSERT_TRUE(OpenDatabase());
  EXPECT_EQ(frmDB()->ADOConnection1.selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(), 1);
  CloseDatabase();
  QDir(dbFolder).removeRecursively();
}

// The two DDL files declare the same tables: each SQLite column type,
// passed through the type map, is the PostgreSQL file's type.
REGISTER_CASE(DdlFilesAgreeThroughTheTypeMap, {DbBackend::SQLite}) {
  const QStringList lite = SqlScriptStatements(RegisterDdl(DbBackend::SQLite));
  const QStringList pg = SqlScriptStatements(RegisterDdl(DbBackend::PostgreSQL));
  ASSERT_EQ(lite.size(), 12);
  ASSERT_EQ(pg.size(), lite.size());
  for (int i = 0; i < lite.size(); ++i) {
    QString mapped = ForEngine(lite[i], DbBackend::PostgreSQL);
    for (const char *type : {"NTEXT", "BLOB", "DATETIME", "BIGINT"})
      mapped.replace(QString::fromLatin1(type), EngineColumnType(QString::fromLatin1(type), DbBackend::PostgreSQL));
    mapped.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                   QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    EXPECT_EQ(mapped, pg[i]);
  }
  EXPECT_EQ(SqlScriptStatements(QStringLiteral("-- a; comment\nSELECT ';' ; ;\n SELECT 2 -- end")),
            (QStringList{QStringLiteral("SELECT ';'"), QStringLiteral("SELECT 2")}));
}

// The test card set loads alike into both engines.
REGISTER_CASE(CardSetLoads) {
  if (!db_) return;
  LoadCardRegister(*db_);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(), 15);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT count(DISTINCT ID_PERSON) FROM QzData")).toInt(), 8);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT count(*) FROM QzData WHERE PFILTER = 1")).toInt(), 8);
  QStringList statuses;
  for (const QVariantList &row : db_->select(QStringLiteral("SELECT DISTINCT STATUS FROM QzData ORDER BY STATUS")).rows)
    statuses.append(row.at(0).toString());
  EXPECT_EQ(statuses, (QStringList{"-10", "-4", "-1", "0", "1", "2", "3", "4", "5", "6"}));
  // "=" compares exactly, LIKE ignores case for every letter.
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT count(*) FROM QzData WHERE ENAMN = 'Öberg'")).toInt(), 2);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT count(*) FROM QzData WHERE ENAMN LIKE 'öberg'")).toInt(), 4);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT FNAMN FROM QzData WHERE ID_KORT = 9")).toString(),
            QStringLiteral("Östen"));
}

// A prefix search names a range of the sort index only where the register
// sorts in Swedish: always on SQLite (the collation SWEDISH), on
// PostgreSQL only in a database whose collation is ICU Swedish, as the
// register's is; a database sorting in byte order or in English could put
// "berg" outside the range of "Ber" and the search would lose the card.
REGISTER_CASE(PrefixRangeOnlyWhereTheRegisterSortsInSwedish) {
  EXPECT_TRUE(CardListRangeSeek(*db_));
  if (!onPg()) return;
  const PgSqlServerEntries server = ParsePgSqlDescription(serverDescription());
  DbConnection admin;
  admin.open(BuildConnectionString(serverDescription(), serverUser(), serverPassword(), {}));
  const QString locales[] = {QStringLiteral("LOCALE_PROVIDER libc LOCALE 'C'"),
                             QStringLiteral("LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C.UTF-8'")};
  for (const QString &locale : locales) {
    SCOPED_TRACE(locale.toStdString());
    const QString name = QStringLiteral("morvik_t_") + QUuid::createUuid().toString(QUuid::Id128);
    admin.execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' %2").arg(name, locale));
    {
      DbConnection other;
      other.open(BuildConnectionString(
          QStringLiteral("PgSqlServer=%1%2;PgSqlDatabase=%3;")
              .arg(server.host, !server.hasPort ? QString() : QLatin1Char(':') + server.port, name),
          serverUser(), serverPassword(), {}));
      EXPECT_FALSE(CardListRangeSeek(other));
    }
    admin.execute(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
  }
}

// A login that may read and write the cards but does not own the table (a
// caseworker's, where the register's owner is another role) cannot make or
// replace indexes. A sort index of an earlier version stays as it is and the
// register opens without a word about it; a missing one gets the one log
// line that says why the list is sorted without it.
REGISTER_CASE(SortIndexesWhereTheLoginCannotMakeThem, {DbBackend::PostgreSQL}) {
  ASSERT_TRUE(CreateRegister(*db_));
  const QString older = QStringLiteral("CREATE INDEX idx_sort_fnamn ON QzData (FNAMN NULLS FIRST, ID_KORT)");
  db_->execute(QStringLiteral("DROP INDEX idx_sort_fnamn"));
  db_->execute(older);
  const QString role = QStringLiteral("morvik_t_clerk_") + QUuid::createUuid().toString(QUuid::Id128);
  const QString password = QStringLiteral("Handläggare-1");
  db_->execute(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(role, password));
  db_->execute(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(role));
  db_->execute(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %1").arg(role));
  db_->execute(QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %1").arg(role));
  describe();
  RegisterUnit().DatabaseLogin = role;
  RegisterUnit().DatabasePassword = password;
  const auto indexDefinition = [this](const char *name) {
    return db_->selectValue(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE indexname = ?"),
                            {QString::fromLatin1(name)})
        .toString();
  };
  const QString olderDefinition = indexDefinition("idx_sort_fnamn");

  qsizetype logged = SessionLogList().size();
  EXPECT_TRUE(OpenDatabase());
  EXPECT_EQ(indexDefinition("idx_sort_fnamn"), olderDefinition);
  EXPECT_EQ(SessionLogList().size(), logged);
  SetCardSortField(QStringLiteral("FNAMN"));
  RunCardListQuery(QString(), nullptr);
  EXPECT_TRUE(frmDB()->TKort.Active());

  CloseDatabase();
  db_->execute(QStringLiteral("DROP INDEX idx_sort_enamn"));
  logged = SessionLogList().size();
  EXPECT_TRUE(OpenDatabase());
  ASSERT_EQ(SessionLogList().size(), logged + 1);
  EXPECT_TRUE(SessionLogList().last().contains(
      QStringLiteral("Kortlistans sorteringsindex saknas och kunde inte skapas, listan sorteras utan dem: ")));
  EXPECT_TRUE(indexDefinition("idx_sort_enamn").isEmpty());
  EXPECT_EQ(indexDefinition("idx_sort_fnamn"), olderDefinition);

  CloseDatabase();
  db_->execute(QStringLiteral("DROP OWNED BY %1").arg(role));
  db_->execute(QStringLiteral("DROP ROLE %1").arg(role));
}
