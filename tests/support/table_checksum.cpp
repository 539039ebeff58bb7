/*
 * Compares registers held by two database connections. TableChecksum loads a table, sorts its rows
 * in memory and hashes the text ValueText makes of each value, so the engine's own sorting plays
 * no part. ExpectAccessRegisterMoved runs it on source and target for each listed table, then
 * inserts a log row in the target and rolls it back.
 */
#include "tests/support/table_checksum.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

#include <gtest/gtest.h>

#include <QStringList>

#include "database/db_connection.h"
#include "database/table_catalogue.h"

namespace {

// Integers of different widths, and a bool against a 0 or 1, come out as the same text, so column
// types may differ between drivers. NULL is tested first because a null QVariant still has a type
// and would convert to 0 or an empty text.
QByteArray ValueText(const QVariant &value) {
  if (value.isNull()) return QByteArrayLiteral("\\N");
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return QByteArray::number(value.toLongLong());
    case QMetaType::Bool:
      return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::QDateTime:
      return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
    case QMetaType::QDate:
      return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime:
      return value.toTime().toString(QStringLiteral("hh:mm:ss")).toUtf8();
    case QMetaType::QByteArray:
      return value.toByteArray().toHex();
    default:
      return value.toString().toUtf8();
  }
}

}  // namespace

QString TableChecksum(DbConnection &connection, const QString &table, const QString &keyColumn) {
  DbRows rows = connection.select(QStringLiteral("SELECT * FROM ") + table);
  int key = 0;
  for (int i = 0; i < rows.columns.size(); ++i)
    if (rows.columns.at(i).compare(keyColumn, Qt::CaseInsensitive) == 0) key = i;
  // Keys compare as integers; rows with equal keys keep the order the SELECT gave them.
  std::stable_sort(rows.rows.begin(), rows.rows.end(), [key](const QVariantList &a, const QVariantList &b) {
    return a.at(key).toLongLong() < b.at(key).toLongLong();
  });
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QVariantList &row : rows.rows) {
    QByteArray line;
    for (int i = 0; i < row.size(); ++i) {
      // Without the separator, the fields "1", "23" and "12", "3" would both hash as "123".
      if (i > 0) line += '\t';
      line += ValueText(row.at(i));
    }
    line += '\n';
    hash.addData(line);
  }
  return QString::fromLatin1(hash.result().toHex());
}

void ExpectAccessRegisterMoved(DbConnection &source, DbConnection &target) {
  const char *const tables[][2] = {{"QzData", "ID_KORT"}, {"Images", "im_ID_Person"}, {"Notes", "NoteType"},
                                   {"Attachments", "AttachmentID"}, {"Log", "LogID"}, {"Settings", "settingID"}};
  for (const auto &table : tables) {
    const QString name = QString::fromLatin1(table[0]);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(target.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + name).toInt(),
              source.selectValue(QStringLiteral("select count(*) from ") + name).toInt());
    EXPECT_EQ(TableChecksum(target, name, QString::fromLatin1(table[1])),
              TableChecksum(source, name, QString::fromLatin1(table[1])));
    QStringList keys;
    for (const ColumnInfo &column : TableColumns(target, name))
      if (column.key) keys << column.name.toLower();
    EXPECT_EQ(keys, name == QLatin1String("Notes") ? QStringList() : QStringList{QString::fromLatin1(table[1]).toLower()});
  }
  // LogID is left out so that the engine assigns it. A failed EXPECT does not leave the function,
  // so the rollback still runs.
  target.beginWrite();
  target.execute(QStringLiteral("INSERT INTO Log (LogType, id) VALUES (1, 1)"));
  EXPECT_EQ(target.selectValue(QStringLiteral("SELECT MAX(LogID) FROM Log")).toInt(), 181);
  target.rollback();
}
