#include "tests/support/table_checksum.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

#include "database/db_connection.h"

namespace {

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
  std::stable_sort(rows.rows.begin(), rows.rows.end(), [key](const QVariantList &a, const QVariantList &b) {
    return a.at(key).toLongLong() < b.at(key).toLongLong();
  });
  QCryptographicHash hash(QCryptographicHash::Sha256);
  for (const QVariantList &row : rows.rows) {
    QByteArray line;
    for (int i = 0; i < row.size(); ++i) {
      if (i > 0) line += '\t';
      line += ValueText(row.at(i));
    }
    line += '\n';
    hash.addData(line);
  }
  return QString::fromLatin1(hash.result().toHex());
}
