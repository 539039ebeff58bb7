// The SQL helpers on an SQLite register: error reporting, checked names,
// statement editing, table lists, blobs and record text.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "common/messages/message_boxes.h"
#include "database/sql_helpers.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Exercises the SQL helpers against a real SQLite file, built afresh for each test in a temporary
// folder. SetUp creates one table, a view over it and five rows, and the counts and texts expected
// later are worked out from those rows. Failures are observed through three channels: the helper's
// return value, the text kept by LastDbError and the message boxes gathered by the recorder. Some
// tests change rows or close the connection midway, so the order of statements inside a test
// matters, while no test depends on another.
class sqlhelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.open(BuildConnectionString(dir_.filePath(QStringLiteral("Morvik.sqlite")), {}, {}, {}),
             DbConnection::OpenMode::Create);
    db_.execute(QStringLiteral(
        "CREATE TABLE QzData (ID integer PRIMARY KEY, Enamn NVARCHAR(20), Status integer, Note NTEXT, Bild BLOB)"));
    db_.execute(QStringLiteral("CREATE VIEW Aktiva AS SELECT * FROM QzData WHERE Status = 1"));
    // Expected results hang on these rows: Status 1 and 2 occur twice each and Status 3 once. The
    // names include a duplicate, a trailing space, a NULL and one of blanks only. Note and Bild
    // stay NULL in all five.
    const QVariantList rows[] = {
        {1, QStringLiteral("Öberg"), 1}, {2, QStringLiteral("Adam "), 1}, {3, QVariant(), 2},
        {4, QStringLiteral("   "), 2},   {5, QStringLiteral("Öberg"), 3},
    };
    for (const QVariantList &row : rows)
      db_.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn, Status) VALUES (?, ?, ?)"), row);
  }

  // Declared before the connection, so it is destroyed after it: members go in reverse order, and
  // the folder is removed last.
  QTemporaryDir dir_;
  DbConnection db_;
  UiRecorder ui_;
};

}  // namespace

TEST_F(sqlhelpers, FailingStatementsAreReported) {
  std::unique_ptr<RecordSet> query;
  const QString bad = QStringLiteral("select * from Saknas");
  // With the silent argument true no box appears, yet LastDbError is still filled, ending with a
  // blank line and the statement.
  EXPECT_FALSE(OpenQuery(bad, db_, true, query));
  EXPECT_EQ(query, nullptr);
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_TRUE(LastDbError().endsWith(QStringLiteral("\r\n\r\nSQL: ") + bad)) << LastDbError().toStdString();
  EXPECT_TRUE(LastDbError().contains(QStringLiteral("Saknas")));

  // Not silent: an error box with the program's title and the failure in
  // Swedish (the statement, refused before the engine saw it, in its own
  // words); a query handed out earlier stays untouched.
  ASSERT_TRUE(OpenQuery(QStringLiteral("select * from QzData"), db_, true, query));
  RecordSet *kept = query.get();
  ui_.answerBox(IDOK);
  EXPECT_FALSE(OpenQueryFmt(QStringLiteral("select %s from QzData"), {QStringLiteral("nope(")}, db_, false, query));
  EXPECT_EQ(query.get(), kept);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].caption, ApplicationTitle());
  EXPECT_EQ(ui_.boxes()[0].text, QStringLiteral("SQL-texten kan inte tolkas: select nope( from QzData"));
  EXPECT_TRUE(LastDbError().endsWith(QStringLiteral("SQL: select nope( from QzData")));
  // Empties the recorder so that the next size check counts only the box of the ExecSql call.
  ui_.clear();

  // ExecSql: -1 and the box, which gives the engine's words after a Swedish
  // sentence for a failure of no kind of its own, never the statement; a
  // success clears the text.
  ui_.answerBox(IDOK);
  // SetUp has already inserted ID 1, so the primary key refuses this row.
  EXPECT_EQ(ExecSql(QStringLiteral("INSERT INTO QzData (ID) VALUES (1)"), db_, false), -1);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes()[0].text,
            QStringLiteral("Databasen kunde inte utföra åtgärden.\r\n\r\nUNIQUE constraint failed: QzData.ID"));
  EXPECT_TRUE(LastDbError().contains(QStringLiteral("SQL: INSERT INTO QzData (ID) VALUES (1)")));
  // Rows 3 and 4 have Status 2, hence the result 2.
  EXPECT_EQ(ExecSqlFmt(QStringLiteral("UPDATE QzData SET Status = %d WHERE Status = %d"), {7, 2}, db_, true), 2);
  EXPECT_EQ(LastDbError(), QString());
  // Other statements report no rows, whatever the engine repeats.
  EXPECT_EQ(ExecSql(QStringLiteral("CREATE TABLE Extra (A integer)"), db_, true), 0);
  EXPECT_EQ(ExecSql(QStringLiteral("DELETE FROM QzData WHERE ID = ?"), {5}, db_, true), 1);

  // A closed connection is opened again by the next call.
  db_.close();
  EXPECT_TRUE(OpenQuery(QStringLiteral("select * from QzData"), db_, true, query));
  // Five rows less the deleted ID 5; the data is read back from the file after the reopening.
  EXPECT_EQ(query->RecordCount(), 4);
}

TEST_F(sqlhelpers, ErrorText) {
  const QString sql = QStringLiteral("select 1");
  EXPECT_EQ(DbErrorListText({}, sql, true), QStringLiteral("DB Error\r\n\r\nSQL: select 1"));
  EXPECT_EQ(DbErrorListText({}, sql, false), QString());
  const QList<DbErrorEntry> entries = {
      {-2147467259, QStringLiteral("Ospecificerat fel"), QStringLiteral("Provider")},
      {19, QStringLiteral("UNIQUE constraint failed"), QStringLiteral("QSQLITE")},
  };
  // Each entry gives its number in decimal, then as eight hex digits of the 32-bit two's
  // complement: -2147467259 becomes 80004005 and 19 becomes 00000013.
  EXPECT_EQ(DbErrorListText(entries, sql, true),
            QStringLiteral("-2147467259 (80004005) Ospecificerat fel - Provider\r\n"
                           "19 (00000013) UNIQUE constraint failed - QSQLITE\r\n\r\nSQL: select 1"));
  RecordSet query(&db_);
  query.SetSql(sql);
  EXPECT_EQ(GetDbErrorText(&query, true), QStringLiteral("DB Error\r\n\r\nSQL: select 1"));
}

TEST_F(sqlhelpers, CheckedNamesAndSilentHelpers) {
  EXPECT_EQ(CountRows(QStringLiteral("QzData"), QString(), db_), 5);
  EXPECT_EQ(CountRows(QStringLiteral("qzdata"), QStringLiteral("Status = 1"), db_), 2);
  // A failed count is -1, which keeps it apart from 0 for a table without matching rows.
  EXPECT_EQ(CountRows(QStringLiteral("Saknas"), QString(), db_), -1);
  EXPECT_EQ(CountRows(QStringLiteral("QzData"), QStringLiteral("Saknas = 1"), db_), -1);
  // A name that is no table runs nothing: the connection has no error to keep.
  EXPECT_EQ(CountRows(QStringLiteral("QzData] where 1=0 union select 99 --"), QString(), db_), -1);
  EXPECT_TRUE(db_.errors().isEmpty());

  // The value comes back untrimmed, with its trailing space, unlike the distinct list below.
  EXPECT_EQ(SelectSingleValue(QStringLiteral("Enamn"), QStringLiteral("QzData"), QStringLiteral("ID = 2"), db_),
            QStringLiteral("Adam "));
  EXPECT_EQ(SelectSingleValue(QStringLiteral("Enamn"), QStringLiteral("QzData"), QStringLiteral("ID = 99"), db_),
            QString());
  // Only a plain field name is accepted. Run as SQL, this expression would give a text for each
  // row that has a name.
  EXPECT_EQ(SelectSingleValue(QStringLiteral("Enamn || 'x'"), QStringLiteral("QzData"), QString(), db_), QString());

  // Five rows shrink to two lines: the duplicate is merged, the trailing space is cut, and the
  // NULL and the blank name are dropped. The last line also ends with a line break.
  const QString all = SelectDistinctValues(QStringLiteral("Enamn"), QString(), QStringLiteral("QzData"), db_, 0,
                                           true, true);
  EXPECT_EQ(all, QStringLiteral("Adam\r\nÖberg\r\n"));
  // Status > 1 leaves the values 2 and 3, and the limit of 1 keeps the first. The 0 in the call
  // above sets no limit.
  EXPECT_EQ(SelectDistinctValues(QStringLiteral("Status"), QStringLiteral("Status > 1"), QStringLiteral("QzData"),
                                 db_, 1, false, true),
            QStringLiteral("2\r\n"));
  EXPECT_EQ(SelectDistinctValues(QStringLiteral("Saknas"), QString(), QStringLiteral("QzData"), db_, 0, false, false),
            QString());

  EXPECT_FALSE(DeleteRows(QStringLiteral("QzData; DROP TABLE QzData"), QString(), db_));
  EXPECT_TRUE(DeleteRows(QStringLiteral("QzData"), QStringLiteral("Status = 3"), db_));
  // Only row 5 is gone, which also proves that the DROP hidden in the refused name never ran.
  EXPECT_EQ(CountRows(QStringLiteral("QzData"), QString(), db_), 4);
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(sqlhelpers, TableLists) {
  // The separator follows the last name too, and the view is left out.
  EXPECT_EQ(GetTableNamesText(db_, QStringLiteral(";")), QStringLiteral("QzData;"));
  EXPECT_EQ(GetTableNamesText(db_, QStringLiteral("\r\n")), QStringLiteral("QzData\r\n"));
  EXPECT_TRUE(TableExists(QStringLiteral("QZDATA"), db_));
  EXPECT_FALSE(TableExists(QStringLiteral("QzDat"), db_));
  EXPECT_FALSE(TableExists(QStringLiteral("Aktiva"), db_));
  // Starts non-empty to show that the list replaces the old content instead of being appended to
  // it.
  QString tables = QStringLiteral("x"), views, system;
  ASSERT_TRUE(GetTableList(db_, tables, views, system));
  EXPECT_EQ(tables, QStringLiteral("QzData"));
  EXPECT_EQ(views, QStringLiteral("Aktiva"));
  EXPECT_TRUE(system.split(QLatin1Char('\t')).contains(QStringLiteral("sqlite_master")));
  // Unlike OpenQuery, GetTableList does not reopen a closed connection; it returns false and
  // leaves the caller's text as it was.
  db_.close();
  tables = QStringLiteral("kvar");
  EXPECT_FALSE(GetTableList(db_, tables, views, system));
  EXPECT_EQ(tables, QStringLiteral("kvar"));
}

TEST_F(sqlhelpers, StatementEditing) {
  const struct {
    const char *condition;
    const char *sql;
    // With skipWhere set, an empty conjunction still gives "and", as the case ending in "order by
    // B" shows.
    const char *conjunction;
    // False puts the condition directly after the word where; true puts it behind the existing
    // conditions, but ahead of any order by.
    bool skipWhere;
    const char *expected;
  } cases[] = {
      {"Status = 1", "select * from QzData where PFILTER = 1 order by ENAMN", "and", false,
       "select * from QzData where (Status = 1) and PFILTER = 1 order by ENAMN"},
      {"Status = 1", "select Status, count(*) from QzData group by Status", "and", false,
       "select Status, count(*) from QzData where (Status = 1) group by Status"},
      {"", "select * from QzData where A = 1", "and", false, "select * from QzData where A = 1"},
      {"Status = 1", "select * from QzData", "and", false, "select * from QzData where (Status = 1)"},
      {"Status = 1", "select * from QzData WHERE A = 1", "and", true, "select * from QzData WHERE A = 1 and (Status = 1)"},
      {"Status = 1", "select * from QzData where A = 1 order by B", "", true,
       "select * from QzData where A = 1 and (Status = 1) order by B"},
      {"B = 2", "select * from QzData where A = 1", "", false, "select * from QzData where (B = 2) A = 1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(AddSqlCondition(QString::fromUtf8(c.condition), QString::fromUtf8(c.sql),
                              QString::fromUtf8(c.conjunction), c.skipWhere),
              QString::fromUtf8(c.expected));
  }
  EXPECT_EQ(SqlDateLiteral(QStringLiteral("2018-06-12"), true), QStringLiteral("#2018-06-12#"));
  EXPECT_EQ(SqlDateLiteral(QStringLiteral("2018-06-12"), false), QStringLiteral("'2018-06-12'"));
  // Each apostrophe inside the value is doubled, so the whole input stays one literal.
  EXPECT_EQ(SqlDateLiteral(QStringLiteral("x' or '1'='1"), false), QStringLiteral("'x'' or ''1''=''1'"));
  EXPECT_EQ(SqlDateLiteralForConnection(QStringLiteral("2018-06-12"), &db_), QStringLiteral("'2018-06-12'"));

  // CRLF, a lone CR and a lone LF each end a line. Trailing blanks and tabs are cut and the empty
  // line is dropped, while the order b, a, c stays.
  EXPECT_EQ(TidyLines(QStringLiteral("b  \r\n\r\na\rc\t\n"), true, false), QStringLiteral("b\r\na\r\nc\r\n"));
  // With the flags swapped the empty line is kept and sorts first; the final line break adds no
  // further line.
  EXPECT_EQ(TidyLines(QStringLiteral("Ö\nb\n\nA\n"), false, true), QStringLiteral("\r\nA\r\nb\r\nÖ\r\n"));
  EXPECT_EQ(TidyLines(QString(), true, false), QString());
}

TEST_F(sqlhelpers, DataSetHelpers) {
  std::unique_ptr<RecordSet> query;
  ASSERT_TRUE(OpenQuery(QStringLiteral("select ID, Enamn, Note from QzData where Status = ? order by ID"),
                        {2}, db_, true, query));
  query->Next();
  // The text starts from the first record although the cursor stands on the second, and RecNo
  // shows that the cursor is put back. Tabs separate fields and a CR ends each record; NULL gives
  // nothing, while the blanks of row 4 are kept.
  EXPECT_EQ(DataSetToText(*query), QStringLiteral("3\t\t\r4\t   \t\r"));
  EXPECT_EQ(query->RecNo(), 2);
  EXPECT_EQ(GetTextFieldNames(*query), QStringLiteral("Enamn\tNote"));
  EXPECT_TRUE(DataSetHasField(QStringLiteral("ENAMN"), query.get()));
  EXPECT_FALSE(DataSetHasField(QStringLiteral("Enamn"), nullptr));
  EXPECT_EQ(GetTableNameOfQuery(query.get()), QStringLiteral("QzData"));
  RecordSet tail(&db_);
  tail.SetSql(QStringLiteral("select * from QzData"));
  EXPECT_EQ(GetTableNameOfQuery(&tail), QString());

  ASSERT_TRUE(OpenQuery(QStringLiteral("select * from QzData where ID = 9"), db_, true, query));
  EXPECT_EQ(DataSetToText(*query), QString());
}

TEST_F(sqlhelpers, Blobs) {
  std::unique_ptr<RecordSet> query;
  ASSERT_TRUE(OpenQuery(QStringLiteral("select * from QzData where ID = 1"), db_, true, query));
  // The record stays in edit mode until Post, so the blob loads below all work on the same pending
  // change.
  query->Edit();
  EXPECT_FALSE(LoadBlobFieldFromFile(QStringLiteral("Bild"), *query, dir_.filePath(QStringLiteral("saknas.jpg"))));
  EXPECT_EQ(LastBlobSize(), 0);
  EXPECT_FALSE(LoadBlobFieldFromFile(QStringLiteral("Bild"), *query, dir_.path()));  // a folder

  const QString empty = dir_.filePath(QStringLiteral("tom.jpg"));
  ASSERT_TRUE(WriteFileBytes(empty, QByteArray()));
  // An empty file is a success that stores zero bytes, so LastBlobSize 0 alone does not tell it
  // from a failed load.
  EXPECT_TRUE(LoadBlobFieldFromFile(QStringLiteral("Bild"), *query, empty));
  EXPECT_EQ(LastBlobSize(), 0);
  EXPECT_EQ(query->FieldByName(QStringLiteral("Bild"))->AsBytes(), QByteArray());

  QBuffer stream;
  // The length is given because the first byte is zero, where a C string would end.
  stream.setData(QByteArray("\x00\x01jpeg", 6));
  ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
  // The stream stands at position 3, yet all six bytes are stored: loading begins at the start of
  // the stream.
  stream.seek(3);
  EXPECT_TRUE(LoadBlobFieldFromStream(QStringLiteral("Bild"), *query, stream));
  EXPECT_EQ(LastBlobSize(), 6);
  EXPECT_FALSE(LoadBlobFieldFromStream(QStringLiteral("Saknas"), *query, stream));
  query->Post();

  const QString target = dir_.filePath(QStringLiteral("ut.jpg"));
  EXPECT_FALSE(SaveBlobFieldToFile(QString(), *query, target));
  ASSERT_TRUE(SaveBlobFieldToFile(QStringLiteral("Bild"), *query, target));
  EXPECT_EQ(ReadFileBytes(target), QByteArray("\x00\x01jpeg", 6));
  // A target that cannot be written is the caller's error.
  EXPECT_THROW(SaveBlobFieldToFile(QStringLiteral("Bild"), *query, target + QStringLiteral("/x.jpg")), FileError);
  EXPECT_EQ(ReadFileBytes(target), QByteArray("\x00\x01jpeg", 6));
}
