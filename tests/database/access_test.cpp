// Access files as a read-only source: the files are written by the tests'
// own Jet 4 writer and read through libmdb; mdbtools' programs read the same
// files as the outside check.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/register_conversion.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"
#include "pg_fixture.h"
#include "tests/support/access_fixtures.h"
#include "tests/support/table_checksum.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

QString AccessConnection(const QString &file) {
  return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;").arg(file);
}

// Compared before and after a test to show that the bytes of a source file did not change.
QByteArray Sha256(const QString &path) {
  return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256).toHex();
}

// Returns the program's standard output as UTF-8 text. A timeout or a non-zero exit code is
// recorded with EXPECT, because ASSERT cannot be used in a function that returns a value; the
// caller still gets the output and compares it.
QString RunProgram(const QString &program, const QStringList &args) {
  QProcess process;
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(ScaledMs(60000))) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// A table as mdb-export writes it with ISO dates and binary values in hex:
// texts, dates and binary values quoted (quotes doubled), NULL and empty
// texts as nothing (mdb-export does not tell those two apart; the driver
// does, tested below).
QString ExportCsv(DbConnection &db, const QString &table) {
  const DbRows rows = db.select(QStringLiteral("select * from [%1]").arg(table));
  QString csv = rows.columns.join(QLatin1Char(',')) + QLatin1Char('\n');
  for (const QVariantList &row : rows.rows) {
    QStringList cells;
    for (const QVariant &value : row) {
      // Has to come before the switch: a null QVariant can still carry a type, and a null date
      // would otherwise be written as a pair of quotes instead of nothing.
      if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        cells << QString();
        continue;
      }
      switch (value.typeId()) {
        case QMetaType::QByteArray:
          // The bytes 0x0A 0xFF become "0AFF"; upper case matters, as the texts are compared
          // character by character.
          cells << QLatin1Char('"') + QString::fromLatin1(value.toByteArray().toHex().toUpper()) + QLatin1Char('"');
          break;
        case QMetaType::QDateTime:
          // Has to give the same form as the -D and -T formats that the Fixture test hands to
          // mdb-export.
          cells << QLatin1Char('"') + value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                       QLatin1Char('"');
          break;
        case QMetaType::QString:
          // The text 5" rör becomes "5"" rör". toString() returns a copy, so replace() leaves the
          // row itself alone.
          cells << QLatin1Char('"') + value.toString().replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                       QLatin1Char('"');
          break;
        case QMetaType::Bool:
          cells << (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
          break;
        default:
          // Numbers go out without quotes in the form QVariant gives them, for example 12.5.
          cells << value.toString();
          break;
      }
    }
    // The last row ends with a line break too, as in the output of mdb-export.
    csv += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return csv;
}

// Gives each test a temporary folder for its Access files and, through PgFixture, the PostgreSQL
// scratch database that only PgMovesAWindowsRegister asks for. The usual path is write(), which
// returns the path of the new file, then open(), then queries or a move whose result expectMoved()
// checks against the source.
class access : public PgFixture {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a folder
  // to write in.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  static void expectMoved(DbConnection &source, DbConnection &target) { ExpectAccessRegisterMoved(source, target); }

  // Answers are queued with answerBox() before the call that shows the boxes; boxes() gives what
  // was shown afterwards.
  UiRecorder ui_;
  QString write(const QString &name, const QList<jet4::Table> &tables) {
    const QString file = dir_.filePath(name);
    jet4::WriteFile(file, tables);
    return file;
  }
  static void open(DbConnection &db, const QString &file) {
    // The mode has to be given: opening an Access file without it throws, as
    // RefusesWritesAndEverythingElse checks.
    db.open(AccessConnection(file), DbConnection::OpenMode::ReadOnly);
  }
  // Deletes the folder with its files when the fixture goes, which is after the connections local
  // to the test body are gone.
  QTemporaryDir dir_;
};

// One column of every type the writer knows, with the values of three rows.
QList<jet4::Table> TypeTables() {
  using namespace jet4;
  // The closing true on Nr makes it the counter column, which is read back as AutoInc.
  Table types{QStringLiteral("Typer"),
              {{QStringLiteral("Nr"), LongInt, 0, true},
               {QStringLiteral("Namn"), Text, 40},
               {QStringLiteral("Anteckning"), Memo},
               {QStringLiteral("Bild"), Ole},
               {QStringLiteral("Kod"), Binary, 8},
               {QStringLiteral("Liten"), Int},
               {QStringLiteral("Byte"), Byte},
               {QStringLiteral("Flagga"), Bool},
               {QStringLiteral("Datum"), DateTime},
               {QStringLiteral("Enkel"), Float},
               {QStringLiteral("Dubbel"), Double},
               {QStringLiteral("Belopp"), Money}},
              {}};
  // Values that are easily lost on the way: counter values with gaps, an empty text in one row and
  // a null text in the next, negative numbers, a date at midnight, and binary values of 64, 4000
  // and 10240 bytes, the last longer than a 4096-byte Jet 4 page. Flagga is false in the row that
  // is otherwise null, because a Jet yes/no column cannot hold null.
  types.rows = {
      {1, QStringLiteral("Åsa Öberg-Äng"), QStringLiteral("kort"), PatternBytes(64, 1), QByteArray("\x01\x02", 2),
       -2, 255, true, QDateTime(QDate(2018, 6, 12), QTime(14, 30, 15)), 1.5, 2.25, 12.5},
      {5, QString(QLatin1String("")), QString(3000, QChar(0x00f6)), PatternBytes(4000, 2), QVariant(), 300, 0,
       false, QDateTime(QDate(1999, 12, 31), QTime(0, 0)), -0.25, 1e10, -3.75},
      {9, QVariant(), QVariant(), PatternBytes(10240, 3), QVariant(), QVariant(), QVariant(), false, QVariant(),
       QVariant(), QVariant(), QVariant()}};
  // Tom has a column but no rows, so listing and reading an empty table is covered too.
  return {types, {QStringLiteral("Tom"), {{QStringLiteral("A"), Text, 1}}, {}}};
}

TEST_F(access, Fixture) {
  const QString folder = QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/database.access.Fixture");
  // This folder is not the temporary one, so files of an earlier run may still be in it and have
  // to go first.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString old = folder + QStringLiteral("/MorvikEU.mdb");
  const QString windows = folder + QStringLiteral("/Morvik.mdb");
  jet4::WriteFile(old, OldDatabaseTables());
  jet4::WriteFile(windows, WindowsRegisterTables());

  // With -1 the program writes one name per line; SkipEmptyParts drops the empty piece after the
  // last line break.
  EXPECT_EQ(RunProgram(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), old}).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QStringList({QStringLiteral("morvikeu"), QStringLiteral("AntK"), QStringLiteral("AntP"),
                         QStringLiteral("System")}));
  // One line with the column names and one for each of the 301 rows.
  EXPECT_EQ(RunProgram(QStringLiteral("mdb-export"), {old, QStringLiteral("morvikeu")}).count(QLatin1Char('\n')), 302);

  // mdb-export and the driver read the same rows from both files.
  for (const QString &file : {old, windows}) {
    DbConnection db;
    open(db, file);
    const QStringList tables = ListTables(db).tables;
    // Without this check an empty list would let the loop below pass with nothing compared.
    EXPECT_EQ(tables.size(), file == old ? 4 : 6);
    for (const QString &table : tables) {
      SCOPED_TRACE(table.toStdString());
      // -D and -T get the same format, so dates come out alike whichever of the two mdb-export
      // applies to a column; -b hex matches the hex text of ExportCsv.
      const QString exported = RunProgram(QStringLiteral("mdb-export"),
                                   {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                                    QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-b"), QStringLiteral("hex"),
                                    file, table});
      EXPECT_EQ(ExportCsv(db, table), exported);
    }
  }
}

TEST_F(access, ColumnsAndValuesComeBackAsWritten) {
  const QList<jet4::Table> tables = TypeTables();
  const QString file = write(QStringLiteral("typer.mdb"), tables);
  DbConnection db;
  open(db, file);
  EXPECT_EQ(db.backend(), DbBackend::AccessReadOnly);
  EXPECT_TRUE(IsJetConnection(&db));

  // In the order the columns were written. Only Namn and Kod report a size, the others 0. Several
  // types share a kind: Int and Byte both become SmallInt, Float and Double both Float, Ole and
  // Binary both Blob.
  const struct {
    const char *name;
    FieldKind kind;
    int size;
    bool counter;
  } expected[] = {{"Nr", FieldKind::AutoInc, 0, true},       {"Namn", FieldKind::WideString, 40, false},
                  {"Anteckning", FieldKind::WideMemo, 0, false}, {"Bild", FieldKind::Blob, 0, false},
                  {"Kod", FieldKind::Blob, 8, false},        {"Liten", FieldKind::SmallInt, 0, false},
                  {"Byte", FieldKind::SmallInt, 0, false},   {"Flagga", FieldKind::Boolean, 0, false},
                  {"Datum", FieldKind::DateTime, 0, false},  {"Enkel", FieldKind::Float, 0, false},
                  {"Dubbel", FieldKind::Float, 0, false},    {"Belopp", FieldKind::Currency, 0, false}};
  // Asked for as TYPER while the file says Typer, so the lookup has to ignore case.
  const QList<ColumnInfo> columns = TableColumns(db, QStringLiteral("TYPER"));
  // Fatal, because the loop uses the position in columns as an index into expected, and an extra
  // column would read past its end.
  ASSERT_EQ(columns.size(), int(std::size(expected)));
  for (int i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(columns.at(i).name, QString::fromLatin1(expected[i].name));
    EXPECT_EQ(columns.at(i).kind, expected[i].kind);
    EXPECT_EQ(columns.at(i).size, expected[i].size);
    EXPECT_EQ(columns.at(i).autoIncrement, expected[i].counter);
    // Not even the counter column is reported as a key.
    EXPECT_FALSE(columns.at(i).key);
  }
  // An unknown table gives an empty list and no exception, unlike a select from it, which throws.
  EXPECT_TRUE(TableColumns(db, QStringLiteral("Saknas")).isEmpty());

  const DbRows rows = db.select(QStringLiteral("select * from Typer"));
  // Fatal as well, since the loops below index the rows by number.
  ASSERT_EQ(rows.rows.size(), 3);
  const QList<QVariantList> &written = tables.first().rows;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < columns.size(); ++c) {
      SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r).arg(columns.at(c).name).toStdString());
      const QVariant want = written.at(r).at(c);
      const QVariant got = rows.rows.at(r).at(c);
      if (columns.at(c).kind == FieldKind::Boolean) {
        EXPECT_EQ(got.toBool(), want.toBool());
      } else if (want.isNull()) {
        EXPECT_TRUE(got.isNull());
      } else if (want.typeId() == QMetaType::QByteArray) {
        EXPECT_EQ(got.toByteArray(), want.toByteArray());
      } else if (want.typeId() == QMetaType::QString) {
        // The row with Nr 5 holds an empty text, which must not come back as null. The comparison
        // of texts cannot tell, since toString() gives an equal, empty text for both.
        EXPECT_FALSE(got.isNull());
        EXPECT_EQ(got.toString(), want.toString());
      } else if (want.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(got.toDateTime(), want.toDateTime());
      } else {
        // The rest are numbers. The driver may return another number type than the one written, so
        // both sides are compared as double.
        EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble());
      }
    }
  }

  QString names, views, system;
  ASSERT_TRUE(GetTableList(db, names, views, system));
  // The names are parted by tabs; Tom stands first although it was written after Typer.
  EXPECT_EQ(names, QStringLiteral("Tom\tTyper"));
  EXPECT_TRUE(views.isEmpty());
  EXPECT_TRUE(TableExists(QStringLiteral("typer"), db));
  // MSysObjects is Jet's own catalogue table, which the driver keeps out of sight.
  EXPECT_FALSE(TableExists(QStringLiteral("MSysObjects"), db));
}

TEST_F(access, RunsTheStatementsOfAnImportAndAMove) {
  const QString file = write(QStringLiteral("MorvikEU.mdb"), OldDatabaseTables());
  DbConnection db;
  open(db, file);

  const DbRows first = db.select(QStringLiteral("select top 1 * from [morvikeu]"));
  ASSERT_EQ(first.rows.size(), 1);
  EXPECT_EQ(first.columns.size(), 27);
  EXPECT_EQ(first.rows.first().at(0).toInt(), 1);
  // The table was listed as morvikeu; its name is matched without regard to case.
  EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from MorvikEU")).toInt(), 301);
  // Read as text, so the leading zeros stay; as a number it would be 42.
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT [LOPNR] FROM [System]")).toString(), QStringLiteral("00042"));
  const DbRows some = db.select(QStringLiteral("select ID_KORT, [enamn] from morvikeu"));
  // The names come back as the file spells them, so [enamn] in the query gives ENAMN.
  EXPECT_EQ(some.columns, QStringList({QStringLiteral("ID_KORT"), QStringLiteral("ENAMN")}));
  EXPECT_EQ(some.rows.size(), 301);
  EXPECT_EQ(some.rows.last().at(1).toString(), QStringLiteral("Dubblett"));

  // A condition that is never true is a way to ask for the columns alone. It has to work with and
  // without spaces around the equals sign, and after a top clause.
  for (const QString &none : {QStringLiteral("select * from AntK where 1 = 2"),
                              QStringLiteral("select top 5 ID_KORT from AntK where 1=2")}) {
    SCOPED_TRACE(none.toStdString());
    const DbRows empty = db.select(none);
    EXPECT_TRUE(empty.rows.isEmpty());
    EXPECT_EQ(empty.columns.first(), QStringLiteral("ID_KORT"));
  }
  // A count gives one row even when nothing matches, and its value is 0.
  EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from AntK where 1 = 2")).toInt(), 0);

  // The record sets and helpers of the library, unchanged.
  std::unique_ptr<RecordSet> notes;
  ASSERT_TRUE(OpenQuery(QStringLiteral("select * from AntK"), db, true, notes));
  EXPECT_EQ(notes->RecordCount(), 3);
  // Moves to the second row, whose note is 3000 characters long. The two lookups below spell the
  // field differently and have to find the same one.
  notes->Next();
  EXPECT_EQ(notes->FieldByName(QStringLiteral("anteckning"))->AsString().size(), 3000);
  EXPECT_EQ(notes->FieldByName(QStringLiteral("ANTECKNING"))->Kind(), FieldKind::WideMemo);
  EXPECT_EQ(CountRows(QStringLiteral("AntP"), QString(), db), 2);
  EXPECT_EQ(SelectSingleValue(QStringLiteral("LOPNR"), QStringLiteral("System"), QString(), db),
            QStringLiteral("00042"));

  // A forward-only cursor reads the rows one at a time.
  auto cursor = db.openCursor(QStringLiteral("select * from morvikeu"));
  // next() returns false after the last row, so the number of turns has to equal the count(*)
  // above.
  int read = 0;
  while (cursor->next()) ++read;
  EXPECT_EQ(read, 301);
}

TEST_F(access, RefusesWritesAndEverythingElse) {
  const QString file = write(QStringLiteral("MorvikEU.mdb"), OldDatabaseTables());
  const QByteArray before = Sha256(file);
  const QString readOnly = QStringLiteral("Access-filer kan bara läsas.");
  const QString other = QStringLiteral("Frågan kan inte köras mot en Access-fil: ");
  // There are three kinds of refusal. A statement that would change something gets the read-only
  // text, and "select * into" belongs there although it begins like a query. A query of a form the
  // driver does not run gets the other text followed by the whole query. A missing table is named
  // in a message of its own.
  const struct {
    QString sql;
    QString message;
  } cases[] = {
      {QStringLiteral("delete from morvikeu"), readOnly},
      {QStringLiteral("UPDATE morvikeu SET ENAMN = 'x'"), readOnly},
      {QStringLiteral("insert into AntP (ID_PERSON) values (1)"), readOnly},
      {QStringLiteral("drop table AntP"), readOnly},
      {QStringLiteral("select * into Kopia from AntP"), readOnly},
      {QStringLiteral("select * from morvikeu where ID_KORT = 1"),
       other + QStringLiteral("select * from morvikeu where ID_KORT = 1")},
      {QStringLiteral("select * from AntK, AntP"), other + QStringLiteral("select * from AntK, AntP")},
      {QStringLiteral("select max(ID_KORT) from morvikeu"), other + QStringLiteral("select max(ID_KORT) from morvikeu")},
      {QStringLiteral("select * from Saknas"), QStringLiteral("Tabellen Saknas finns inte i Access-filen.")},
  };
  DbConnection db;
  open(db, file);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql.toStdString());
    try {
      db.execute(c.sql);
      // Reached only when execute() returned, which means the statement was accepted.
      ADD_FAILURE() << "ran";
    } catch (const DbError &error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
  // A write is refused already when its transaction starts, before any statement is sent.
  EXPECT_THROW(db.beginWrite(), DbError);
  // Here the refusal arrives as a return value and not as a DbError; -1 differs from 0, which
  // would mean that no row was deleted.
  EXPECT_EQ(ExecSql(QStringLiteral("delete from AntK"), db, true), -1);
  // The connection stays usable after a refusal.
  EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from AntK")).toInt(), 3);
  // Closed before the hash is taken, so a change made while closing would show as well.
  db.close();
  EXPECT_EQ(Sha256(file), before);

  // As a register an Access file is refused; a file that only looks like one
  // is no source either.
  DbConnection registerConnection;
  EXPECT_THROW(registerConnection.open(AccessConnection(file)), DbError);
  const QString damaged = dir_.filePath(QStringLiteral("trasig.mdb"));
  // Only the first 4096-byte page of a real file: it starts like an Access database, but the pages
  // after it are gone.
  ASSERT_TRUE(WriteFileBytes(damaged, ReadFileBytes(file).left(4096)));
  const QString plain = dir_.filePath(QStringLiteral("text.mdb"));
  ASSERT_TRUE(WriteFileBytes(plain, "ID;Namn\n1;Anna\n"));
  for (const QString &bad : {damaged, plain}) {
    SCOPED_TRACE(bad.toStdString());
    DbConnection source;
    EXPECT_THROW(open(source, bad), DbError);
    // A failed open must not leave the connection half open.
    EXPECT_FALSE(source.isOpen());
  }
  // Taken again because the file was opened once more above, without the read-only mode.
  EXPECT_EQ(Sha256(file), before);
}

// Files that once broke the reader: each opens or is refused, and every
// table it lists is read or refused, without a crash.
// Damaged files (the seed and the inputs that once crashed or ran away in
// the reader: a catalogue or table without a page map, rows that decode
// outside their page, long values that chain back): each opens and reads,
// or fails with its reason; none crashes or holds the program, since the
// helper meets the damage.
TEST_F(access, ReadsOrRefusesDamagedFiles) {
  const QDir folder(FixturePath(QStringLiteral("fuzz-regressions/access_file")));
  const QStringList files = folder.entryList(QDir::Files);
  // An empty folder would let the test pass without having read a single file.
  ASSERT_FALSE(files.isEmpty());
  // A failure counts as expected only when it says that the file is damaged or that it is no
  // Access database; another message fails the test.
  const auto expectReason = [](const DbError &error) {
    const QString text = error.message();
    EXPECT_TRUE(text.contains(QStringLiteral("Access-filen är skadad: ")) ||
                text.contains(QStringLiteral("ingen Access-databas")))
        << text.toStdString();
  };
  for (const QString &name : files) {
    SCOPED_TRACE(name.toStdString());
    DbConnection db;
    try {
      open(db, folder.filePath(name));
    } catch (const DbError &error) {
      expectReason(error);
      continue;
    }
    // The listing stands outside both try blocks, so a file that could be opened must also be able
    // to list its tables; an exception here fails the test.
    for (const QString &table : ListTables(db).tables) {
      try {
        // Each table has its own try, so one damaged table does not keep the others from being
        // read.
        db.select(QStringLiteral("select * from [%1]").arg(table));
      } catch (const DbError &error) {
        // A table whose definition cannot be read is not in the file.
        if (!error.message().contains(QStringLiteral("finns inte i Access-filen"))) expectReason(error);
      }
    }
  }
}

// A long value's chain that points back at its own page (one changed
// pointer once made a read grow without end) or past the end of the file:
// reading the rows fails with the reason. Counting them reads no values,
// and the file's other tables read as before.
TEST_F(access, DamagedLongValuesFailTheReadWithTheirReason) {
  // The two ways a chain can go wrong. At 4096 bytes a page, page 16777215 would begin just short
  // of 64 GiB into the file, far past the end of the small file written here.
  const struct {
    ChainDamage damage;
    const char *reason;
  } cases[] = {
      {ChainDamage::BackToItself, "pekar tillbaka på en del som redan lästs"},
      {ChainDamage::PastTheFile, "pekar på sidan 16777215, som ligger utanför filen"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reason);
    // Written anew for each case, so the second damage does not land on top of the first.
    const QString file = write(QStringLiteral("Typer.mdb"), TypeTables());
    ASSERT_TRUE(DamageLongValueChain(file, c.damage));
    DbConnection db;
    open(db, file);
    EXPECT_EQ(db.selectValue(QStringLiteral("select count(*) from [Typer]")).toInt(), 3);
    try {
      db.select(QStringLiteral("select * from [Typer]"));
      ADD_FAILURE() << "no error";
    } catch (const DbError &error) {
      // The whole message is compared, so the table's name is checked too. fromUtf8 is needed
      // because the reasons are plain char texts with Swedish letters.
      EXPECT_EQ(error.message(),
                QStringLiteral("Access-filen är skadad: ett långt värde i tabellen Typer ") + QString::fromUtf8(c.reason))
          << error.message().toStdString();
    }
    // Shows as well that the failed read left the connection usable.
    EXPECT_TRUE(db.select(QStringLiteral("select * from [Tom]")).rows.isEmpty());
  }
}

// A register move from a file whose photo chains back to its own page
// stops with the reason and leaves nothing: no new register file.
TEST_F(access, MoveOfADamagedRegisterChangesNothing) {
  const QString file = write(QStringLiteral("Morvik.mdb"), WindowsRegisterTables());
  ASSERT_TRUE(DamageLongValueChain(file, ChainDamage::BackToItself));
  DbConnection source;
  open(source, file);
  // The folder exists before the move, so a missing folder cannot be why no register file is there
  // at the end.
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Db"))));
  const QString target = dir_.filePath(QStringLiteral("Db/Morvik.sqlite"));
  // Two boxes are expected: first a question, answered yes, then the message about the failed
  // copy, answered with OK.
  ui_.answerBox(IDYES);
  ui_.answerBox(IDOK);
  EXPECT_FALSE(ConvertDatabase(source, target, {}, {}));
  const auto boxes = ui_.boxes();
  // Fatal, because boxes[1] is read next.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, QStringLiteral("Failed to copy data to table Images\r\nAccess-filen är skadad: ett långt "
                                          "värde i tabellen Images pekar tillbaka på en del som redan lästs"));
  EXPECT_FALSE(QFileInfo::exists(target));
  // The move must not leave a .part file beside the target either.
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST_F(access, MovesAWindowsRegisterToSQLite) {
  const QString file = write(QStringLiteral("Morvik.mdb"), WindowsRegisterTables());
  const QByteArray before = Sha256(file);
  DbConnection source;
  open(source, file);
  ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("Db"))));
  const QString target = dir_.filePath(QStringLiteral("Db/Morvik.sqlite"));
  ui_.answerBox(IDYES);
  ASSERT_TRUE(ConvertDatabase(source, target, {}, {}));
  // The question is the only box of a move that succeeds; a second one would be a message about a
  // failure.
  ASSERT_EQ(ui_.boxes().size(), 1u);
  DbConnection moved;
  // A new connection to the finished file, so the check sees what the move stored there.
  moved.open(BuildConnectionString(target, {}, {}, {}));
  expectMoved(source, moved);
  // Closed only now, as the check above takes both connections, and before the hash is taken.
  source.close();
  EXPECT_EQ(Sha256(file), before);
}

TEST_F(access, PgMovesAWindowsRegister) {
  // Stands first, so no file is written and no move is tried when there is no test server to move
  // to.
  MORVIK_REQUIRE_PG();
  const QString file = write(QStringLiteral("Morvik.mdb"), WindowsRegisterTables());
  DbConnection source;
  open(source, file);
  // No answer is queued, since a move to the server is expected to show no box, unlike the move to
  // a SQLite file.
  ASSERT_TRUE(ConvertDatabase(source, scratchDescription(), serverUser(), serverPassword()));
  EXPECT_TRUE(ui_.boxes().empty());
  expectMoved(source, pg());
}

}  // namespace
