// Packing an SQLite register: checked, the latest-card marks rebuilt, the
// file compacted in place, never while another connection holds it and
// never when the check finds a fault.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "database/card_data/register_pack.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

QByteArray Sha256(const QString &path) {
  return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256).toHex();
}

class pack : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
    db_.open(BuildConnectionString(file_, {}, {}, {}), DbConnection::OpenMode::Create);
    LoadCardRegister(db_);
  }
  QTemporaryDir dir_;
  QString file_;
  DbConnection db_;
  UiRecorder ui_;
};

}  // namespace

TEST_F(pack, RefusedWhileAnotherConnectionHoldsTheFile) {
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  DbConnection other;
  other.open(BuildConnectionString(file_, {}, {}, {}));
  other.beginWrite();  // BEGIN IMMEDIATE
  const QByteArray before = Sha256(file_);
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Kunde inte få exklusiv tillgång till databasen\r\n")))
      << ui_.boxes().front().text.toStdString();
  EXPECT_EQ(Sha256(file_), before);
  other.rollback();
  // The connection waits for locks again afterwards.
  EXPECT_EQ(db_.selectValue(QStringLiteral("PRAGMA busy_timeout")).toInt(), 10000);
}

TEST_F(pack, Compacts) {
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  {
    WriteTransaction transaction(db_);
    for (int i = 0; i < 2000; ++i)
      db_.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, ENAMN, UTADRESS) values (?, ?, "
                                 "'Fyllnad', 'Ett ganska långt värde för att ta plats')"),
                  {1000 + i, 1000 + i});
    transaction.commit();
  }
  db_.execute(QStringLiteral("delete from QzData where ID_KORT >= 1000"));
  // The register's size with everything of the WAL file in it.
  db_.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const qint64 before = QFileInfo(file_).size();

  ui_.answerBox(1);
  EXPECT_TRUE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Databasen är kontrollerad och packad.")));
  EXPECT_LT(QFileInfo(file_).size(), before);
  EXPECT_EQ(db_.select(QStringLiteral("select ID_KORT from QzData where PFILTER = 1 order by ID_KORT")).rows,
            (QList<QVariantList>{{2}, {4}, {5}, {7}, {8}, {10}, {12}, {15}}));
  db_.close();

  DbConnection fresh;
  fresh.open(BuildConnectionString(file_, {}, {}, {}));
  EXPECT_EQ(fresh.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  fresh.close();
  const QString kept = QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/database.pack.Compacts/Morvik.sqlite");
  QDir().mkpath(QFileInfo(kept).path());
  QFile::remove(kept);
  EXPECT_TRUE(QFile::copy(file_, kept));
}

TEST_F(pack, DamagedFileIsLeftAlone) {
  // Every page but the schema's becomes noise.
  QSet<qint64> schemaPages;
  for (const QVariantList &row :
       db_.select(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'sqlite_schema'")).rows)
    schemaPages.insert(row.at(0).toLongLong());
  const qint64 pageSize = db_.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  ASSERT_GT(pageSize, 0);
  db_.close();
  QByteArray bytes = ReadFileBytes(file_);
  ASSERT_GT(bytes.size(), 2 * pageSize);
  for (qsizetype i = pageSize; i < bytes.size(); ++i)
    if (!schemaPages.contains(i / pageSize + 1)) bytes[i] = char(0x5a ^ (i & 0xff));
  ASSERT_TRUE(WriteFileBytes(file_, bytes));
  const QByteArray before = Sha256(file_);
  db_.open(BuildConnectionString(file_, {}, {}, {}));
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(
      QStringLiteral("Databasen har fel och har inte packats; inget har ändrats.\r\n\r\n")))
      << ui_.boxes().front().text.toStdString();
  db_.close();
  EXPECT_EQ(Sha256(file_), before);
}
