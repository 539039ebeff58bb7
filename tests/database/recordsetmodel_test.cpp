// The grid model over a record set: what it shows and the signals by which
// it follows the set.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/record_set_model.h"
#include "tests/support/test_support.h"

namespace {

// Checks that RecordSetModel shows a record set's fields and rows and reports the set's changes
// with the right Qt signals. Each test gets a fresh SQLite file with three persons and a set that
// has its statement but is not yet open. The tests change the set directly and then look at the
// model, which has to follow without being told.
class recordsetmodel : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.open(BuildConnectionString(dir_.filePath(QStringLiteral("Morvik.sqlite")), {}, {}, {}),
             DbConnection::OpenMode::Create);
    db_.execute(QStringLiteral(
        "CREATE TABLE Person (PersonID integer PRIMARY KEY, Enamn NVARCHAR(30), Fodd DATETIME, Bild BLOB)"));
    // The rows include a blob, NULLs, and names whose order by Enamn differs from their order by
    // id.
    const QVariantList rows[] = {
        {1, QStringLiteral("Öberg"), QStringLiteral("1950-03-01 00:00:00"), QByteArray("jpeg")},
        {2, QStringLiteral("Adam"), QVariant(), QVariant()},
        {3, QStringLiteral("Åsa"), QStringLiteral("1990-12-24 12:30:00"), QVariant()},
    };
    for (const QVariantList &row : rows)
      db_.execute(QStringLiteral("INSERT INTO Person (PersonID, Enamn, Fodd, Bild) VALUES (?, ?, ?, ?)"), row);
    set_.SetSql(QStringLiteral("SELECT * FROM Person ORDER BY PersonID"));
  }

  QStringList columnTexts(const QAbstractItemModel &model, int column) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) texts.append(model.index(row, column).data().toString());
    return texts;
  }

  // Members are destroyed in reverse order: the set before its connection, and the connection
  // before the folder holding its file.
  QTemporaryDir dir_;
  DbConnection db_;
  RecordSet set_{&db_};
};

}  // namespace

TEST_F(recordsetmodel, FollowsTheSet) {
  RecordSetModel model(&set_);
  // Checks the model's consistency at its signals and aborts the test on the first breach.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_EQ(model.rowCount(), 0);
  set_.Open();
  ASSERT_EQ(model.rowCount(), 3);
  ASSERT_EQ(model.columnCount(), 4);
  set_.FieldByName(QStringLiteral("Enamn"))->SetDisplayLabel(QStringLiteral("Efternamn"));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Efternamn"));
  // A new label changes only the header text; this role still gives the field's real name.
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, RecordSetModel::FieldNameRole).toString(), QStringLiteral("Enamn"));
  EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("1950-03-01 00:00:00"));
  EXPECT_EQ(model.index(0, 3).data().toString(), QString());  // blob
  EXPECT_EQ(model.index(1, 2).data().toString(), QString());  // NULL
  EXPECT_EQ(model.index(2, 1).data(RecordSetModel::FieldNameRole).toString(), QStringLiteral("Enamn"));

  // Sorting keeps persistent indexes on their rows.
  QPersistentModelIndex adam(model.index(1, 1));
  set_.SetSort(QStringLiteral("Enamn"));
  EXPECT_EQ(columnTexts(model, 1), (QStringList{"Adam", "Åsa", "Öberg"}));
  // Adam moved from row 1 to row 0, and the persistent index went along.
  EXPECT_EQ(adam.row(), 0);
  EXPECT_EQ(adam.data().toString(), QStringLiteral("Adam"));

  // The spies start after opening and sorting, so their counts cover only the changes below.
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy moved(&model, &QAbstractItemModel::columnsMoved);
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  set_.Append();
  set_.FieldByName(QStringLiteral("PersonID"))->SetValue(4);
  set_.FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Berg"));
  set_.Post();
  EXPECT_EQ(inserted.count(), 1);
  // The new row stays last, although the sort by name would put Berg after Adam.
  EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("Berg"));
  set_.First();
  set_.Edit();
  set_.FieldByName(QStringLiteral("Enamn"))->SetValue(QStringLiteral("Adamsson"));
  set_.Post();
  // One signal in total, so posting the appended row gave none of its own.
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Adamsson"));
  set_.Delete();
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(model.rowCount(), 3);

  // Bild moves from column 3 to 0, which pushes Enamn from 1 to 2.
  set_.FieldByName(QStringLiteral("Bild"))->SetIndex(0);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Bild"));
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Efternamn"));

  // Between DisableControls and EnableControls the model keeps still; one
  // reset follows at the end.
  set_.DisableControls();
  set_.DisableControls();
  set_.First();
  set_.Delete();
  set_.SetSort(QStringLiteral("PersonID DESC"));
  // The calls nest: after two disables, one enable is not enough, so the model still shows three
  // rows while the set has two.
  set_.EnableControls();
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(reset.count(), 0);
  set_.EnableControls();
  EXPECT_EQ(reset.count(), 1);
  // Still the one from before: the delete made in between is covered by the reset alone.
  EXPECT_EQ(removed.count(), 1);
  EXPECT_EQ(model.rowCount(), 2);

  set_.Close();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

TEST_F(recordsetmodel, grid) {
  set_.Open();
  set_.FieldByName(QStringLiteral("PersonID"))->SetDisplayLabel(QStringLiteral("Id"));
  set_.FieldByName(QStringLiteral("Enamn"))->SetDisplayLabel(QStringLiteral("Efternamn"));
  set_.FieldByName(QStringLiteral("Fodd"))->SetDisplayLabel(QStringLiteral("Född"));
  // Here the model is built on a set already open and must pick up its fields and labels without
  // an opening signal.
  RecordSetModel model(&set_);
  QTableView view;
  view.setModel(&model);
  view.resize(520, 160);
  view.horizontalHeader()->setStretchLastSection(true);
  view.resizeColumnsToContents();
  view.show();
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Född"));
  // Only the picture's existence is checked, not its content.
  const QString shot = SaveTestShot(&view);
  EXPECT_TRUE(QFileInfo::exists(shot)) << shot.toStdString();
}
