// Moving a register between SQLite and PostgreSQL: every table carried value
// for value, all or nothing when the copy fails, is cancelled or is killed,
// and the question on a table that holds rows.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "database/register_conversion.h"
#include "database/table_catalogue.h"
#include "pg_fixture.h"
#include "tests/support/register_generator.h"
#include "tests/support/table_checksum.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

// The six tables and the columns their rows are ordered by.
const char *const kTables[][2] = {{"QzData", "ID_KORT"}, {"Images", "im_ID_Person"}, {"Notes", "NoteID"},
                                  {"Attachments", "AttachmentID"}, {"Log", "LogID"}, {"Settings", "settingID"}};

// Hashes the whole file as raw bytes, which is stricter than comparing tables: one changed page in
// the source file gives another value even if each row still reads the same.
QByteArray Sha256(const QString &path) {
  return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256).toHex();
}

QString SQLiteConnection(const QString &file) { return BuildConnectionString(file, {}, {}, {}); }

// Row count and checksum of each of the six tables.
QStringList Fingerprint(DbConnection &db) {
  QStringList lines;
  // The lines follow the order of kTables, so two fingerprints can be compared index by index even
  // when they come from different engines.
  for (const auto &table : kTables) {
    const QString name = QString::fromLatin1(table[0]);
    // The name comes first and is followed by a space, so a caller can pick out one table's line
    // by a prefix such as "Notes ". Ordering by the key column keeps the checksum independent of
    // how the engine stores its rows.
    lines << name + QLatin1Char(' ') +
                 db.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + name).toString() + QLatin1Char(' ') +
                 TableChecksum(db, name, QString::fromLatin1(table[1]));
  }
  return lines;
}

// "name kind size key counter" of every column of the six tables.
QStringList Columns(DbConnection &db) {
  QStringList lines;
  // Names are lower-cased because PostgreSQL folds unquoted identifiers, while SQLite keeps the
  // spelling used at creation. Without that, equal schemas would compare as different.
  for (const auto &table : kTables)
    for (const ColumnInfo &column : TableColumns(db, QString::fromLatin1(table[0])))
      lines << QStringLiteral("%1.%2 %3 %4 %5 %6")
                   .arg(QString::fromLatin1(table[0]), column.name.toLower())
                   .arg(int(column.kind))
                   .arg(column.size)
                   .arg(column.key)
                   .arg(column.autoIncrement);
  return lines;
}

QSet<QString> Indexes(DbConnection &db) {
  // Indexes that an engine makes by itself are left out: PostgreSQL calls a primary key's index
  // table_pkey by default, and SQLite reserves the sqlite_ prefix for its own. They have no
  // counterpart on the other engine and would make the sets differ.
  const QString sql = db.backend() == DbBackend::PostgreSQL
                          ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                           "AND indexname NOT LIKE '%_pkey'")
                          : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                                           "'sqlite_%'");
  // A set, since neither query has an ORDER BY and the two engines may list their indexes in
  // different orders.
  QSet<QString> names;
  for (const QVariantList &row : db.select(sql).rows) names.insert(row.at(0).toString().toLower());
  return names;
}

// The six tables the connection has, ignoring case.
QStringList RegisterTables(DbConnection &db) {
  QStringList found;
  // A match is added in the spelling of ConvertedTables(), not the one the server reports. An
  // empty result therefore means that no register table was created or left behind, however its
  // name is cased.
  for (const QString &table : ListTables(db).tables)
    for (const QString &known : ConvertedTables())
      if (table.compare(known, Qt::CaseInsensitive) == 0) found << known;
  return found;
}

class convert : public PgFixture {
 protected:
  // A folder under build/test-output named after the test, emptied.
  QString outputFolder() {
    // The name comes from the running test, so this can be called only from inside one. Clearing
    // the folder first keeps a file of an earlier run from being taken for this run's result;
    // nothing removes the folder afterwards.
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/database.convert.%1").arg(QString::fromUtf8(info->name()));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
  }

  // A new SQLite register with the generated content.
  void makeSource(DbConnection &db, const QString &file, int cards) {
    // The helper returns void because gtest's ASSERT macros need that. The connection stays open
    // in db, so a caller that wants the file closed has to end the connection's scope.
    db.open(SQLiteConnection(file), DbConnection::OpenMode::Create);
    ASSERT_TRUE(CreateRegister(db));
    GenerateRegister(db, cards, 20180612, GeneratedContent::WholeRegister);
  }

  // Runs the worker; true when it ended by SIGKILL.
  static bool runWorker(const QStringList &args, int *exitCode = nullptr) {
    // The copy runs in a process of its own, so that a kill ends the copy and not the test. The
    // arguments are source connection, target, user, password, and then the table and row at which
    // the worker is to die; row 0 lets it finish.
    QProcess worker;
    worker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker.start(QStringLiteral(MORVIK_CONVERT_WORKER), args);
    // A non-fatal check, as ASSERT can't be used in a function that returns a value. The limit is
    // ten minutes before scaling.
    EXPECT_TRUE(worker.waitForFinished(ScaledMs(600000)));
    if (exitCode) *exitCode = worker.exitCode();
    // An ordinary exit gives false whether the copy worked or not. Callers that expect a finished
    // run therefore check exitCode for 0 as well; after a kill the code has no meaning.
    return worker.exitStatus() == QProcess::CrashExit;
  }

  // Boxes add up over the whole test, so a later box is found at a higher index. An answer has to
  // be given before the call that will raise its box.
  UiRecorder ui_;
};

// Answers the cancel poll with true from the given step on.
class CancelAt : public ProgressReporter {
 public:
  // The object installs itself as the reporter for the whole program and leaves none behind when
  // it goes. Its scope must enclose just the conversion to be cancelled, and two of them can't be
  // nested.
  explicit CancelAt(int step) : step_(step) { SetProgressReporter(this); }
  ~CancelAt() override { SetProgressReporter(nullptr); }
  void Step(const QString &) override { ++steps_; }
  // With a step of 100, the poll answers false after 99 calls of Step and true from the 100th on.
  // It never turns back to false, so it doesn't matter how often the copy polls.
  bool CancelRequested() override { return steps_ >= step_; }

 private:
  int step_;
  int steps_ = 0;
};

}  // namespace

TEST_F(convert, PgRoundTrip) {
  MORVIK_REQUIRE_PG();
  const QString folder = outputFolder();
  DbConnection source;
  makeSource(source, folder + QStringLiteral("/source.sqlite"), 10000);
  ASSERT_GE(source.selectValue(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 20000);
  // The expected values are read before anything is converted. Both legs are compared with them,
  // so an error in the first leg can't pass by being carried faithfully through the second.
  const QStringList expected = Fingerprint(source);
  const QStringList columns = Columns(source);
  const QSet<QString> indexes = Indexes(source);

  ASSERT_TRUE(ConvertDatabase(source, scratchDescription(), serverUser(), serverPassword()));
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(Fingerprint(pg()), expected);
  EXPECT_EQ(Columns(pg()), columns);
  EXPECT_EQ(Indexes(pg()), indexes);

  // From there to a new SQLite file.
  const QString back = folder + QStringLiteral("/back.sqlite");
  // The target file doesn't exist yet, so ConvertDatabase asks before making it. The first leg
  // went to an existing, empty schema and raised no box.
  ui_.answerBox(IDYES);
  ASSERT_TRUE(ConvertDatabase(pg(), back, {}, {}));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().at(0).text,
            QStringLiteral("Databasen %1 finns inte. Vill du skapa den och kopiera registret dit?").arg(back));
  EXPECT_FALSE(QFile::exists(back + QStringLiteral(".part")));
  DbConnection returned;
  returned.open(SQLiteConnection(back));
  EXPECT_EQ(Fingerprint(returned), expected);
  EXPECT_EQ(Columns(returned), columns);
  EXPECT_EQ(Indexes(returned), indexes);
  // The register's own spelling of its tables.
  EXPECT_EQ(ListTables(returned).tables.filter(QStringLiteral("QzData")).size(), 1);

  // Counters go on after the largest kept value on both engines (rolled
  // back, so that the kept files stay equal).
  const int last = source.selectValue(QStringLiteral("SELECT MAX(LogID) FROM Log")).toInt();
  for (DbConnection *db : {&pg(), &returned}) {
    db->beginWrite();
    // LogID is left out so that the engine's own counter has to supply it. If the largest copied
    // value is 20000, the new row must get 20001; a counter left at its start would hand out a low
    // number instead.
    db->execute(QStringLiteral("INSERT INTO Log (LogType, id) VALUES (1, 1)"));
    EXPECT_EQ(db->selectValue(QStringLiteral("SELECT MAX(LogID) FROM Log")).toInt(), last + 1);
    db->rollback();
  }
}

TEST_F(convert, PgKilled) {
  MORVIK_REQUIRE_PG();
  const QString folder = outputFolder();
  const QString sourceFile = folder + QStringLiteral("/source.sqlite");
  QStringList expected;
  {
    // The inner scope closes the source before its file is hashed and before the worker opens it.
    // Otherwise this connection could still hold or change the file.
    DbConnection source;
    makeSource(source, sourceFile, 6000);
    expected = Fingerprint(source);
  }
  const QByteArray sourceHash = Sha256(sourceFile);
  const QString user = serverUser();
  const QString password = serverPassword();

  // SQLite to PostgreSQL, killed at row 5,000 of QzData.
  EXPECT_TRUE(runWorker({SQLiteConnection(sourceFile), scratchDescription(), user, password, QStringLiteral("QzData"),
                         QStringLiteral("5000")}));
  EXPECT_EQ(Sha256(sourceFile), sourceHash);
  EXPECT_TRUE(RegisterTables(pg()).isEmpty()) << RegisterTables(pg()).join(QLatin1Char(' ')).toStdString();
  // Starts at a value that isn't success, so the 0 checked below must come from the worker.
  int exitCode = -1;
  // The same conversion again, now allowed to finish. It also shows that the killed run left
  // nothing on the server that stands in the way of a second try.
  EXPECT_FALSE(runWorker({SQLiteConnection(sourceFile), scratchDescription(), user, password,
                          QStringLiteral("QzData"), QStringLiteral("0")},
                         &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Fingerprint(pg()), expected);

  // PostgreSQL to a new SQLite file, killed at row 3,000 of Images.
  const QString target = folder + QStringLiteral("/killed.sqlite");
  // PostgreSQL is now the source, so its login is part of the first argument, and the user and
  // password that belong to the target stay empty for a file.
  EXPECT_TRUE(runWorker({scratchConnectionString(), target, {}, {}, QStringLiteral("Images"), QStringLiteral("3000")}));
  // Only the final name is checked after the kill. The .part name is checked after the run that
  // completes, which must get past whatever the killed one left.
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(Fingerprint(pg()), expected);
  EXPECT_FALSE(runWorker({scratchConnectionString(), target, {}, {}, QStringLiteral("Images"), QStringLiteral("0")},
                         &exitCode));
  EXPECT_EQ(exitCode, 0);
  ASSERT_TRUE(QFile::exists(target));
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
  DbConnection copied;
  copied.open(SQLiteConnection(target));
  EXPECT_EQ(Fingerprint(copied), expected);
}

TEST_F(convert, PgFailingInsert) {
  MORVIK_REQUIRE_PG();
  QTemporaryDir dir;
  DbConnection source;
  makeSource(source, dir.filePath(QStringLiteral("source.sqlite")), 300);
  // SQLite keeps a name longer than its column; PostgreSQL refuses it.
  source.execute(QStringLiteral("UPDATE QzData SET ENAMN = ? WHERE ID_KORT = 150"), {QString(40, QLatin1Char('x'))});
  // The name just written has 40 characters and the column takes 30, so the server refuses card
  // 150 among 300 and the copy fails inside the table.
  ui_.answerBox(IDOK);
  EXPECT_FALSE(ConvertDatabase(source, scratchDescription(), serverUser(), serverPassword()));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  const QString text = ui_.boxes().at(0).text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("Failed to copy data to table QzData\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("character varying(30)"))) << text.toStdString();
  EXPECT_EQ(ui_.boxes().at(0).flags & kMbIconMask, unsigned(MB_ICONERROR));
  // Not only the rows but the tables themselves must be gone, which holds only if creating and
  // filling them is undone together.
  EXPECT_TRUE(RegisterTables(pg()).isEmpty()) << RegisterTables(pg()).join(QLatin1Char(' ')).toStdString();
}

TEST_F(convert, PgExistingNotes) {
  MORVIK_REQUIRE_PG();
  QTemporaryDir dir;
  DbConnection source;
  makeSource(source, dir.filePath(QStringLiteral("source.sqlite")), 300);
  pg().execute(QStringLiteral("CREATE TABLE Notes (NoteID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                              "NoteType integer NOT NULL, id integer NOT NULL, Data text, NoteDate timestamp(0), "
                              "NoteUser varchar(50))"));
  // One row that the source doesn't have, so it can be recognised after the conversion. No answer
  // is prepared for a box.
  pg().execute(QStringLiteral("INSERT INTO Notes (NoteType, id, Data) VALUES (1, 7, 'kvar')"));
  ASSERT_TRUE(ConvertDatabase(source, scratchDescription(), serverUser(), serverPassword()));
  EXPECT_EQ(RegisterTables(pg()).size(), 6);
  const DbRows notes = pg().select(QStringLiteral("SELECT id, Data FROM Notes"));
  ASSERT_EQ(notes.rows.size(), 1);
  EXPECT_EQ(notes.rows.at(0).at(1).toString(), QStringLiteral("kvar"));
  const QStringList expected = Fingerprint(source);
  const QStringList carried = Fingerprint(pg());
  // Notes keeps its own row instead of the source's, so its line is skipped. The other five must
  // match as in a full conversion.
  for (int i = 0; i < expected.size(); ++i)
    if (!expected.at(i).startsWith(QStringLiteral("Notes "))) EXPECT_EQ(carried.at(i), expected.at(i));
}

TEST_F(convert, QuestionOnATableWithRows) {
  QTemporaryDir dir;
  DbConnection source;
  makeSource(source, dir.filePath(QStringLiteral("source.sqlite")), 200);
  const int rows = source.selectValue(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt();
  const int largest = source.selectValue(QStringLiteral("SELECT MAX(LogID) FROM Log")).toInt();
  DbConnection target;
  target.open(SQLiteConnection(dir.filePath(QStringLiteral("target.sqlite"))), DbConnection::OpenMode::Create);
  ASSERT_TRUE(CreateRegister(target));
  // Leaves exactly one row, numbered above anything in the source. With a largest source LogID of
  // 400 it gets 500, so rows the target numbers itself start at 501 and can't be mistaken for
  // copied numbers.
  const auto reset = [&] {
    target.execute(QStringLiteral("DELETE FROM Log"));
    target.execute(QStringLiteral("INSERT INTO Log (LogID, LogType, id) VALUES (?, 1, 1)"), {largest + 100});
  };

  reset();
  ui_.answerBox(IDCANCEL);
  EXPECT_FALSE(CopyTableData(QStringLiteral("Log"), target, source, false));
  EXPECT_EQ(target.selectValue(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), 1);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().at(0).text,
            QStringLiteral("Table Log allready contains 1 records.\r\n\r\nDo you want to clear this table before "
                           "copying data?"));
  EXPECT_EQ(ui_.boxes().at(0).flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));

  // The cancelled call kept the row, so the question comes again without a reset. Yes clears the
  // table, and the checksum would differ if that row had survived.
  ui_.answerBox(IDYES);
  EXPECT_TRUE(CopyTableData(QStringLiteral("Log"), target, source, true));
  EXPECT_EQ(TableChecksum(target, QStringLiteral("Log"), QStringLiteral("LogID")),
            TableChecksum(source, QStringLiteral("Log"), QStringLiteral("LogID")));

  // No appends; the target numbers the rows after its own.
  reset();
  ui_.answerBox(IDNO);
  EXPECT_TRUE(CopyTableData(QStringLiteral("Log"), target, source, false));
  EXPECT_EQ(target.selectValue(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(), rows + 1);
  // The smallest number apart from the target's own row: had the source's LogID values been kept,
  // it would lie below largest + 100.
  EXPECT_EQ(target.selectValue(QStringLiteral("SELECT MIN(LogID) FROM Log WHERE LogID <> ?"), {largest + 100}).toInt(),
            largest + 101);
}

TEST_F(convert, NothingLeftBehind) {
  QTemporaryDir dir;
  DbConnection source;
  makeSource(source, dir.filePath(QStringLiteral("source.sqlite")), 300);
  const QString target = dir.filePath(QStringLiteral("ny.sqlite"));

  // A missing file answered No.
  ui_.answerBox(IDNO);
  EXPECT_FALSE(ConvertDatabase(source, target, {}, {}));
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));

  // Cancelled in the middle of a table.
  {
    CancelAt cancel(100);
    // The refused attempt made no file, so the same question is raised again and has to be
    // answered Yes before the copy can start and be cancelled.
    ui_.answerBox(IDYES);
    EXPECT_FALSE(ConvertDatabase(source, target, {}, {}));
  }
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));

  // A file that is no database: its error, nothing written.
  ASSERT_TRUE(WriteFileBytes(target, QByteArrayLiteral("inte en databas")));
  ui_.answerBox(IDOK);
  EXPECT_FALSE(ConvertDatabase(source, target, {}, {}));
  // The three boxes are the question answered No, the question answered Yes, and the error at
  // index 2. The cancelled run added no box of its own.
  ASSERT_EQ(ui_.boxes().size(), 3u);
  EXPECT_TRUE(ui_.boxes().at(2).text.startsWith(QStringLiteral("(0) "))) << ui_.boxes().at(2).text.toStdString();
  EXPECT_EQ(ui_.boxes().at(2).flags & kMbIconMask, unsigned(MB_ICONERROR));
  EXPECT_EQ(ReadFileBytes(target), QByteArrayLiteral("inte en databas"));
}

TEST_F(convert, PgWrongPasswordShowsNoPassword) {
  MORVIK_REQUIRE_PG();
  QTemporaryDir dir;
  DbConnection source;
  makeSource(source, dir.filePath(QStringLiteral("source.sqlite")), 50);
  // A distinctive text with a non-ASCII letter, so finding it in the message could not be chance.
  const QString wrong = QStringLiteral("fel-lösen-4711");
  ui_.answerBox(IDOK);
  EXPECT_FALSE(ConvertDatabase(source, scratchDescription(), serverUser(), wrong));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().at(0).text.startsWith(QLatin1Char('('))) << ui_.boxes().at(0).text.toStdString();
  EXPECT_FALSE(ui_.boxes().at(0).text.contains(wrong));
  EXPECT_TRUE(RegisterTables(pg()).isEmpty());
}
