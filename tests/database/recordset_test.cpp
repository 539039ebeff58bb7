// Record sets on SQLite and PostgreSQL: cursor, fields, writes back to the
// table, lost updates, blobs and sorting.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "register_tables.h"
#include "tests/support/test_support.h"

namespace {

// Runs RecordSet against a real table on SQLite and on PostgreSQL and checks both what the set
// shows and what reached the database. The tests seed rows, open one or more sets, move, edit or
// sort them, and then read the table back with plain SQL. Where two users matter, a second set is
// opened over other_, so that each side holds its own copy of the rows as it read them. Expected
// errors are turned into text, so that a test can compare the exact Swedish wording.
class recordset : public RegisterTables {
 protected:
  // The caller owns the set, which works on the connection's pointer, so the connection must
  // outlive it. Passing other_.get() makes the set act as a second user.
  std::unique_ptr<RecordSet> open(const QString &sql, DbConnection *connection = nullptr) {
    auto set = std::make_unique<RecordSet>(connection ? connection : db_);
    set->SetSql(sql);
    set->Open();
    return set;
  }

  // Reads by row number through CellText and so leaves the cursor where it was; the sort test
  // relies on this when it checks RecNo afterwards.
  static QStringList column(RecordSet &set, const QString &field) {
    QStringList values;
    for (int row = 0; row < set.RecordCount(); ++row)
      values.append(set.CellText(row, set.FieldByName(field)->Index()));
    return values;
  }

  // Catches AppError only, so another kind of exception still fails the test. The fixed text for
  // "nothing thrown" makes a missing error show up as a plain mismatch in the comparison.
  static QString errorOf(const std::function<void()> &action) {
    try {
      action();
    } catch (const AppError &e) {
      return e.message();
    }
    return QStringLiteral("(no error)");
  }
};

// Expected word for word, both when a Post and when a Delete finds its row changed or gone.
const QString kConflict =
    QStringLiteral("Posten har ändrats eller tagits bort av en annan användare sedan den lästes.");

}  // namespace

TEST_P(recordset, Cursor) {
  // With no rows the cursor is at both ends at once, and RecNo is 0 because records are numbered
  // from 1.
  auto empty = open(QStringLiteral("SELECT * FROM Person"));
  EXPECT_TRUE(empty->Bof());
  EXPECT_TRUE(empty->Eof());
  EXPECT_EQ(empty->RecNo(), 0);
  // Nothing to edit, delete or write to on an empty set.
  EXPECT_THROW(empty->Edit(), DbError);
  EXPECT_THROW(empty->Delete(), DbError);
  EXPECT_THROW(empty->Post(), DbError);
  empty->Close();

  for (int id = 1; id <= 4; ++id) addPerson(id, QStringLiteral("P%1").arg(id));
  auto set = open(QStringLiteral("SELECT * FROM Person ORDER BY PersonID"));
  ASSERT_EQ(set->RecordCount(), 4);
  // Each entry gives a move and the position after it. The moves build on each other, so their
  // order matters. Reaching row 4 with Next does not set Eof; only the next Next does, with RecNo
  // still 4, and Prior then goes to 3. Last, in contrast, sets Eof at once. MoveBy(-9) stops at
  // row 1 with Bof set.
  struct Step {
    const char *move;
    int recNo;
    bool bof;
    bool eof;
  } const steps[] = {
      {"open", 1, true, false},  {"next", 2, false, false},  {"next", 3, false, false},
      {"next", 4, false, false}, {"next", 4, false, true},    {"prior", 3, false, false},
      {"moveby-9", 1, true, false}, {"moveby+2", 3, false, false}, {"last", 4, false, true},
      {"first", 1, true, false}, {"prior", 1, true, false},
  };
  for (const Step &step : steps) {
    const QString move = QString::fromUtf8(step.move);
    SCOPED_TRACE(step.move);
    if (move == QLatin1String("next")) set->Next();
    if (move == QLatin1String("prior")) set->Prior();
    if (move == QLatin1String("first")) set->First();
    if (move == QLatin1String("last")) set->Last();
    // mid(6) cuts off "moveby" and leaves "-9" or "+2" for toInt. The step "open" matches none of
    // these branches, so it checks the position that Open itself left.
    if (move.startsWith(QLatin1String("moveby"))) set->MoveBy(move.mid(6).toInt());
    EXPECT_EQ(set->RecNo(), step.recNo);
    EXPECT_EQ(set->Bof(), step.bof);
    EXPECT_EQ(set->Eof(), step.eof);
    // The ids 1 to 4 are read in rising order, so the id equals the record number; this shows that
    // the fields follow the cursor.
    EXPECT_EQ(set->FieldByName(QStringLiteral("PersonID"))->AsInteger(), step.recNo);
  }

  // A field is written only while editing.
  EXPECT_THROW(set->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("x")), DbError);

  // A bookmark survives a sort and the deletion of another row.
  set->MoveBy(1);
  // The steps ended on row 1, so the move by one puts the cursor, and with it the bookmark, on P2.
  const RecordSet::Bookmark mark = set->GetBookmark();
  // The order becomes P4, P3, P2, P1. P2 moves from position 2 to 3, and to 2 again once P4 is
  // deleted, so the bookmark has to find the row whatever its position.
  set->SetSort(QStringLiteral("PersonID DESC"));
  set->First();
  set->Delete();  // P4
  set->First();
  set->GotoBookmark(mark);
  EXPECT_EQ(set->FieldByName(QStringLiteral("Enamn"))->AsString(), QStringLiteral("P2"));
  set->Delete();
  // The marked row itself is gone now, and going to it is an error rather than a silent move to
  // some other row.
  EXPECT_THROW(set->GotoBookmark(mark), DbError);
  EXPECT_EQ(otherValue(QStringLiteral("SELECT count(*) FROM Person")).toInt(), 2);
}

TEST_P(recordset, FieldsKindsAndText) {
  // Note and Score are left out and stay NULL. The value for Big is above the 32-bit range, so it
  // would not survive being narrowed to an int.
  db_->execute(QStringLiteral("INSERT INTO Person (PersonID, Enamn, Status, Born, Active, Big) "
                              "VALUES (1, 'Öberg', 7, ?, ?, ?)"),
               {QDateTime(QDate(2018, 6, 12), QTime(10, 15, 30)), true, Q_INT64_C(9000000000)});
  addPerson(2, QVariant());
  auto set = open(QStringLiteral("SELECT * FROM Person ORDER BY PersonID"));
  // The last two members are the texts expected in row 1 and row 2. An empty second text also
  // stands for NULL in the check of IsNull, which works because no column of row 2 holds an empty
  // string. Status gives "0" there and so counts as not NULL.
  const struct {
    const char *name;
    FieldKind kind;
    int size;
    const char *first;
    const char *second;
  } fields[] = {
      {"PersonID", FieldKind::Integer, 0, "1", "2"},
      {"Enamn", FieldKind::WideString, 30, "Öberg", ""},
      {"Status", FieldKind::Integer, 0, "7", "0"},
      {"Note", FieldKind::WideMemo, 0, "", ""},
      {"Born", FieldKind::DateTime, 0, "2018-06-12 10:15:30", ""},
      {"Active", FieldKind::Boolean, 0, "True", ""},
      {"Score", FieldKind::Float, 0, "", ""},
      {"Big", FieldKind::LargeInt, 0, "9000000000", ""},
  };
  for (const auto &f : fields) {
    SCOPED_TRACE(f.name);
    // The upper-case name shows that fields are found without regard to case.
    RecordField *field = set->FieldByName(QString::fromUtf8(f.name).toUpper());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Kind(), f.kind);
    EXPECT_EQ(field->Size(), f.size);
    EXPECT_TRUE(field->CanModify());
    EXPECT_EQ(field->IsKey(), QByteArray(f.name) == "PersonID");
    EXPECT_EQ(field->Table().compare(QLatin1String("Person"), Qt::CaseInsensitive), 0);
    EXPECT_EQ(field->AsString(), QString::fromUtf8(f.first));
    // The same field pointer is read again after the move, since a field gives the value of the
    // current row. First then restores row 1 for the next field.
    set->Next();
    EXPECT_EQ(field->AsString(), QString::fromUtf8(f.second));
    EXPECT_EQ(field->IsNull(), QByteArray(f.second).isEmpty());
    set->First();
  }
  set->Next();
  EXPECT_EQ(set->FieldByName(QStringLiteral("Big"))->AsInteger(), 0);  // NULL

  // FindField answers an unknown name with nullptr, while FieldByName throws an error that
  // contains the name.
  EXPECT_EQ(set->FindField(QStringLiteral("Nope")), nullptr);
  const QString unknown = errorOf([&] { set->FieldByName(QStringLiteral("Nope")); });
  EXPECT_TRUE(unknown.contains(QStringLiteral("Nope"))) << unknown.toStdString();

  auto log = open(QStringLiteral("SELECT LogID, LogText FROM Log"));
  EXPECT_EQ(log->Field(0)->Kind(), FieldKind::AutoInc);
  // The database hands out this key, so the field refuses changes, unlike PersonID in Person,
  // which is a key the caller sets.
  EXPECT_FALSE(log->Field(0)->CanModify());
  EXPECT_EQ(log->Field(1)->Size(), 255);
  auto blobs = open(QStringLiteral("SELECT * FROM Attachments"));
  EXPECT_EQ(blobs->FieldByName(QStringLiteral("Data"))->Kind(), FieldKind::Blob);

  // An expression takes its kind from its value and cannot be changed; so
  // can nothing in a set that is not one table's rows.
  auto counted = open(QStringLiteral("SELECT count(*) AS n, max(Enamn) AS m FROM Person"));
  // Any integer kind is accepted for the count, so the test does not depend on which one a backend
  // reports.
  EXPECT_TRUE(IsIntegerKind(counted->Field(0)->Kind()));
  EXPECT_EQ(counted->Field(0)->AsInteger(), 2);
  EXPECT_FALSE(counted->Field(0)->CanModify());
  // An aggregate, DISTINCT, GROUP BY and a join: in none of them does a result row stand for one
  // row of one table that could be written back.
  const QString readOnly[] = {
      QStringLiteral("SELECT count(*) AS n FROM Person"),
      QStringLiteral("SELECT DISTINCT Enamn FROM Person"),
      QStringLiteral("SELECT Status FROM Person GROUP BY Status"),
      QStringLiteral("SELECT p.Enamn FROM Person p JOIN Log l ON l.PersonID = p.PersonID"),
  };
  for (const QString &sql : readOnly) {
    SCOPED_TRACE(sql.toStdString());
    auto query = open(sql);
    // Append itself refuses, before any field is set, and the message ends with the whole
    // statement.
    EXPECT_EQ(errorOf([&] { query->Append(); }),
              QStringLiteral("Frågans poster kan inte ändras: ") + sql);
  }
}

TEST_P(recordset, EditAppendDeleteRoundTrip) {
  addPerson(1, QStringLiteral("Adam"), 1);
  addPerson(2, QStringLiteral("Berg"), 2);
  addPerson(3, QStringLiteral("Cesar"), 3);
  auto set = open(QStringLiteral("SELECT * FROM Person WHERE Status > 0 ORDER BY PersonID"));

  set->Edit();
  // Open left the cursor on the first row, so this edits Adam, who has PersonID 1.
  set->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Åberg"));
  // Text is converted to the field's kind; the leap day shows that a valid but unusual date
  // passes.
  set->FieldByName(QStringLiteral("Born"))->SetValue(QStringLiteral("2020-02-29 08:00:00"));
  set->FieldByName(QStringLiteral("Active"))->SetValue(false);
  set->Post();
  EXPECT_EQ(set->State(), DataSetState::Browse);

  set->Append();
  set->FieldByName(QStringLiteral("PersonID"))->SetValue(QStringLiteral("10"));
  set->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Örn"));
  set->FieldByName(QStringLiteral("Status"))->SetValue(4);
  set->Post();
  EXPECT_EQ(set->RecordCount(), 4);
  // The new row goes last in the set and the cursor stays on it.
  EXPECT_EQ(set->RecNo(), 4);

  set->First();
  set->Next();  // Berg
  set->Delete();
  // After a delete the cursor stands on the row that followed the deleted one.
  EXPECT_EQ(set->FieldByName(QStringLiteral("Enamn"))->AsString(), QStringLiteral("Cesar"));

  // Read over the other connection, so only what was really committed is seen. Ids 1, 3 and 10 are
  // left, and row 1 keeps the Status that was not edited.
  const DbRows rows = other_->select(
      QStringLiteral("SELECT PersonID, Enamn, Status, Born, Active FROM Person ORDER BY PersonID"));
  ASSERT_EQ(rows.rows.size(), 3);
  EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("Åberg"));
  EXPECT_EQ(rows.rows[0][2].toInt(), 1);
  EXPECT_EQ(rows.rows[0][3].toDateTime(), QDateTime(QDate(2020, 2, 29), QTime(8, 0)));
  EXPECT_FALSE(rows.rows[0][4].toBool());
  EXPECT_EQ(rows.rows[1][1].toString(), QStringLiteral("Cesar"));
  EXPECT_EQ(rows.rows[2][0].toInt(), 10);
  EXPECT_EQ(rows.rows[2][1].toString(), QStringLiteral("Örn"));

  // Post after an Edit without changes runs nothing: a change made
  // elsewhere meanwhile is no conflict and stays.
  set->First();
  other_->execute(QStringLiteral("UPDATE Person SET Enamn = 'Annan' WHERE PersonID = 1"));
  set->Edit();
  // The set still holds "Åberg" from its own Post, so this value is no change to it. If Post wrote
  // all the same, it would either report a conflict or overwrite "Annan".
  set->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Åberg"));
  EXPECT_NO_THROW(set->Post());
  EXPECT_EQ(otherValue(QStringLiteral("SELECT Enamn FROM Person WHERE PersonID = 1")).toString(),
            QStringLiteral("Annan"));

  // Writes inside an open write transaction join it.
  db_->beginWrite();
  set->Append();
  set->FieldByName(QStringLiteral("PersonID"))->SetValue(11);
  set->Post();
  // Had Post committed on its own, row 11 would survive this rollback.
  db_->rollback();
  EXPECT_EQ(otherValue(QStringLiteral("SELECT count(*) FROM Person WHERE PersonID = 11")).toInt(), 0);
}

TEST_P(recordset, AutoIncrementKeysKnownAfterPost) {
  for (const char *table : {"Log", "Attachments"}) {
    SCOPED_TRACE(table);
    const QString key = QByteArray(table) == "Log" ? QStringLiteral("LogID") : QStringLiteral("AttachmentID");
    auto set = open(QStringLiteral("SELECT * FROM [%1]").arg(QString::fromUtf8(table)));
    QList<qint64> ids;
    for (int person : {5, 6}) {
      set->Append();
      set->FieldByName(QStringLiteral("PersonID"))->SetValue(person);
      set->Post();
      // The key is read from the set right after Post, without reopening it. The query that
      // follows uses it over another connection, which proves that it belongs to the row just
      // written.
      ids.append(set->FieldByName(key)->AsInteger());
      EXPECT_EQ(otherValue(QStringLiteral("SELECT PersonID FROM [%1] WHERE [%2] = ?")
                               .arg(QString::fromUtf8(table), key),
                           {ids.last()})
                    .toInt(),
                person);
    }
    EXPECT_GT(ids[0], 0);
    EXPECT_NE(ids[0], ids[1]);
    // The row appended can be edited at once by its new key.
    set->Edit();
    // The cursor is still on the second row appended, so its person goes from 6 to 7 under the key
    // ids[1].
    set->FieldByName(QStringLiteral("PersonID"))->SetValue(7);
    set->Post();
    EXPECT_EQ(otherValue(QStringLiteral("SELECT PersonID FROM [%1] WHERE [%2] = ?")
                             .arg(QString::fromUtf8(table), key),
                         {ids[1]})
                  .toInt(),
              7);
  }
}

TEST_P(recordset, BlobThroughFiles) {
  // The 3 MiB are filled from a fixed seed, so each run has the same bytes. Values from 0 to 255
  // occur, zero bytes among them, so any treatment of the blob as text would damage it.
  QByteArray bytes(3 * 1024 * 1024, Qt::Uninitialized);
  QRandomGenerator generator(42);
  for (char &b : bytes) b = static_cast<char>(generator.bounded(256));
  const QString source = dir_.filePath(QStringLiteral("scan.pdf"));
  const QString copy = dir_.filePath(QStringLiteral("copy.pdf"));
  ASSERT_TRUE(WriteFileBytes(source, bytes));

  auto set = open(QStringLiteral("SELECT * FROM Attachments"));
  set->Append();
  set->FieldByName(QStringLiteral("FileName"))->SetValue(QStringLiteral("scan.pdf"));
  ASSERT_TRUE(LoadBlobFieldFromFile(QStringLiteral("Data"), *set, source));
  EXPECT_EQ(LastBlobSize(), bytes.size());
  set->Post();

  // A set on the other connection has to fetch the blob from the database and cannot show what the
  // first set still holds in memory.
  auto read = open(QStringLiteral("SELECT * FROM Attachments"), other_.get());
  ASSERT_EQ(read->RecordCount(), 1);
  ASSERT_TRUE(SaveBlobFieldToFile(QStringLiteral("Data"), *read, copy));
  // Compared as a truth value, so a mismatch does not print megabytes of data.
  EXPECT_TRUE(ReadFileBytes(copy) == bytes);

  // Editing another field of the row leaves the blob alone.
  set->Edit();
  set->FieldByName(QStringLiteral("FileName"))->SetValue(QStringLiteral("renamed.pdf"));
  set->Post();
  EXPECT_EQ(otherValue(QStringLiteral("SELECT Data FROM Attachments")).toByteArray().size(), bytes.size());
}

TEST_P(recordset, LostUpdateIsRefused) {
  addPerson(1, QStringLiteral("Adam"), 1);
  auto mine = open(QStringLiteral("SELECT * FROM Person"));
  auto theirs = open(QStringLiteral("SELECT * FROM Person"), other_.get());

  theirs->Edit();
  theirs->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Först"));
  mine->Edit();
  mine->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Sist"));
  // Both sets read "Adam". This Post changes the row first, so the old values that the other set
  // looks for are no longer there.
  theirs->Post();
  EXPECT_EQ(errorOf([&] { mine->Post(); }), kConflict);
  // A refused Post keeps the set in Edit with the typed text, so the user's input is not lost.
  // Cancel then gives back "Adam", the value as this set read it, not the "Först" now in the
  // table.
  EXPECT_EQ(mine->State(), DataSetState::Edit);
  EXPECT_EQ(mine->FieldByName(QStringLiteral("Enamn"))->AsString(), QStringLiteral("Sist"));
  EXPECT_EQ(otherValue(QStringLiteral("SELECT Enamn FROM Person")).toString(), QStringLiteral("Först"));
  mine->Cancel();
  EXPECT_EQ(mine->FieldByName(QStringLiteral("Enamn"))->AsString(), QStringLiteral("Adam"));

  // A row deleted elsewhere is not written either.
  auto stale = open(QStringLiteral("SELECT * FROM Person"));
  theirs->Delete();
  stale->Edit();
  stale->FieldByName(QStringLiteral("Status"))->SetValue(9);
  // The update finds no row, which is reported with the same message as a changed row; so is the
  // Delete below.
  EXPECT_EQ(errorOf([&] { stale->Post(); }), kConflict);
  stale->Cancel();
  EXPECT_EQ(errorOf([&] { stale->Delete(); }), kConflict);

  // Key-only criteria: the last write wins.
  addPerson(2, QStringLiteral("Berg"));
  auto a = open(QStringLiteral("SELECT * FROM Person"));
  auto b = open(QStringLiteral("SELECT * FROM Person"), other_.get());
  // The row is now looked for by PersonID alone, so the "B" written in between goes unnoticed and
  // "A" replaces it.
  a->SetUpdateCriteria(UpdateCriteria::KeyOnly);
  b->Edit();
  b->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("B"));
  b->Post();
  a->Edit();
  a->FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("A"));
  a->Post();
  EXPECT_EQ(otherValue(QStringLiteral("SELECT Enamn FROM Person WHERE PersonID = 2")).toString(),
            QStringLiteral("A"));
}

TEST_P(recordset, ValuesThatDoNotFitAreRefused) {
  addPerson(1, QStringLiteral("Adam"), 1);
  auto set = open(QStringLiteral("SELECT * FROM Person"));
  RecordField *name = set->FieldByName(QStringLiteral("Enamn"));
  set->Edit();
  // One character more than the field holds. SetValue takes it, and only Post checks the length.
  name->SetValue(QString(31, QLatin1Char('x')));
  EXPECT_EQ(errorOf([&] { set->Post(); }),
            QStringLiteral("Texten i fältet %1 är längre än 30 tecken.").arg(name->FieldName()));
  EXPECT_EQ(set->State(), DataSetState::Edit);
  EXPECT_EQ(otherValue(QStringLiteral("SELECT Enamn FROM Person")).toString(), QStringLiteral("Adam"));
  // Cuts the text to 30 characters while the set is still in Edit, so the same edit can now be
  // posted.
  TruncateTextFieldsToSize(*set);
  set->Post();
  EXPECT_EQ(otherValue(QStringLiteral("SELECT Enamn FROM Person")).toString(), QString(30, QLatin1Char('x')));

  set->Edit();
  RecordField *status = set->FieldByName(QStringLiteral("Status"));
  // Unlike an overlong text, these are refused by SetValue itself, because they cannot be
  // converted to the field's kind: trailing letters, month 13, a word that is no truth value, and
  // a number with two commas.
  const struct {
    const char *field;
    const char *value;
  } misfits[] = {{"Status", "12a"}, {"Born", "2018-13-01"}, {"Active", "kanske"}, {"Score", "1,2,3"}};
  for (const auto &m : misfits) {
    SCOPED_TRACE(m.field);
    RecordField *field = set->FieldByName(QString::fromUtf8(m.field));
    const QString error = errorOf([&] { field->SetValue(QString::fromUtf8(m.value)); });
    EXPECT_TRUE(error.contains(field->FieldName())) << error.toStdString();
  }
  // The refused "12a" left the old value in place.
  EXPECT_EQ(status->AsInteger(), 1);
  set->Cancel();

  // A key-less table: a change that would touch two equal rows is rolled
  // back and reported.
  db_->execute(QStringLiteral("INSERT INTO Plain (Enamn, Status) VALUES ('Lika', 1), ('Lika', 1)"));
  auto plain = open(QStringLiteral("SELECT * FROM Plain"));
  plain->Edit();
  // Without a key only the old values can pick out the row, and both rows match them. Both must
  // still have Status 1 afterwards.
  plain->FieldByName(QStringLiteral("Status"))->SetValue(2);
  EXPECT_THROW(plain->Post(), DbError);
  EXPECT_EQ(otherValue(QStringLiteral("SELECT count(*) FROM Plain WHERE Status = 1")).toInt(), 2);
}

TEST_P(recordset, SortSwedishOrder) {
  const QVariant names[] = {QStringLiteral("Zeta"), QStringLiteral("Berg"),  QStringLiteral("Öberg"),
                            QStringLiteral("Adam"), QStringLiteral("BERG"),  QStringLiteral("Åsa"),
                            QStringLiteral("öberg"), QStringLiteral("Ärlig"), QVariant()};
  int id = 0;
  for (const QVariant &name : names) {
    ++id;
    // Zeta gets Status 10 and the others their own id, so sorting by Status has to put 10 last; as
    // text it would come before 2.
    addPerson(id, name, id == 1 ? 10 : id);
  }
  auto set = open(QStringLiteral("SELECT * FROM Person ORDER BY PersonID"));
  set->MoveBy(2);  // Öberg
  set->SetSort(QStringLiteral("Enamn"));
  EXPECT_EQ(set->Sort(), QStringLiteral("Enamn"));
  // NULL comes first, and Å, Ä and Ö follow Z in that order. Names that differ only in case count
  // as equal and keep their order: Berg (id 2) before BERG (id 5).
  EXPECT_EQ(column(*set, QStringLiteral("Enamn")).join(QLatin1Char(',')),
            QStringLiteral(",Adam,Berg,BERG,Zeta,Åsa,Ärlig,Öberg,öberg"));
  EXPECT_EQ(set->FieldByName(QStringLiteral("PersonID"))->AsInteger(), 3);
  // The cursor followed Öberg, id 3, from position 3 to position 8.
  EXPECT_EQ(set->RecNo(), 8);

  set->SetSort(QStringLiteral("Enamn DESC"));
  // Equal names keep their order here too, so this is not simply the rising list read backwards.
  EXPECT_EQ(column(*set, QStringLiteral("Enamn")).join(QLatin1Char(',')),
            QStringLiteral("Öberg,öberg,Ärlig,Åsa,Zeta,Berg,BERG,Adam,"));

  // Numbers by value, not as text.
  set->SetSort(QStringLiteral("Status"));
  EXPECT_EQ(column(*set, QStringLiteral("Status")).join(QLatin1Char(',')), QStringLiteral("2,3,4,5,6,7,8,9,10"));

  const QString missing = errorOf([&] { set->SetSort(QStringLiteral("Enamn, Saknas DESC")); });
  EXPECT_TRUE(missing.contains(QStringLiteral("Saknas"))) << missing.toStdString();
  // One unknown field refuses the whole sort, and the sort set before stays in force.
  EXPECT_EQ(set->Sort(), QStringLiteral("Status"));
}

// A set reused for another statement (the data module's card list is)
// does not carry the window of the previous one into it.
TEST_P(recordset, NewStatementDropsTheWindow) {
  for (int id = 1; id <= 5; ++id) addPerson(id, QStringLiteral("P%1").arg(id));
  RecordSet set(db_);
  set.SetSql(QStringLiteral("SELECT * FROM Person"));
  set.SetWindow(QStringLiteral("PersonID DESC"), 2);
  set.Open();
  EXPECT_EQ(set.RecordCount(), 5);
  // The window holds only two rows, from the highest id down, while RecordCount still gives all
  // five.
  EXPECT_EQ(set.HeldRows(), 2);
  EXPECT_EQ(set.FieldByName(QStringLiteral("PersonID"))->AsInteger(), 5);
  set.Close();

  set.SetSql(QStringLiteral("SELECT * FROM Person ORDER BY PersonID"));
  // SetSql alone clears the window, before the set is opened again; the new statement brings its
  // own ORDER BY.
  EXPECT_EQ(set.WindowRows(), 0);
  ASSERT_NO_THROW(set.Open());
  EXPECT_EQ(set.RecordCount(), 5);
  EXPECT_EQ(set.HeldRows(), 5);
  EXPECT_EQ(set.FieldByName(QStringLiteral("PersonID"))->AsInteger(), 1);
}

// Runs each test above once for each backend. The empty first argument leaves the suite name
// without a prefix.
INSTANTIATE_TEST_SUITE_P(, recordset, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL),
                         BackendName);
