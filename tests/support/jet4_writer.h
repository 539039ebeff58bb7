// A small writer of Jet 4 database files (pages of 4,096 bytes), for tests
// that need real Access files to read. It writes what a reader needs and no
// more: the database header, the catalogue table, one definition page per
// table (no indexes), data pages and long-value pages. Texts are stored as
// UTF-16; memo and long binary values inline up to 64 bytes, on one
// long-value page up to one page, otherwise on a chain of long-value pages.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace jet4 {

enum ColumnType : quint8 {
  Bool = 0x01,
  Byte = 0x02,
  Int = 0x03,
  LongInt = 0x04,
  Money = 0x05,
  Float = 0x06,
  Double = 0x07,
  DateTime = 0x08,
  Binary = 0x09,
  Text = 0x0a,
  Ole = 0x0b,
  Memo = 0x0c,
};

struct Column {
  QString name;
  ColumnType type = Text;
  // Text: characters; Binary: bytes; other types ignore it.
  int size = 0;
  // An autonumber (long integer) column.
  bool counter = false;
};

// Values per row in column order: a null QVariant is NULL; texts are
// QString, binary values QByteArray, date-times QDateTime, numbers any
// numeric QVariant, Booleans bool.
struct Table {
  QString name;
  QList<Column> columns;
  QList<QVariantList> rows;
};

// Writes Tables to Path as a Jet 4 file. Throws std::runtime_error when a
// row does not fit a page or the file cannot be written.
void WriteFile(const QString &path, const QList<Table> &tables);

// The file's bytes, as WriteFile writes them.
QByteArray FileBytes(const QList<Table> &tables);

}  // namespace jet4
