// Access database files (Jet 3, Jet 4 and ACE) read through libmdb: the user
// tables, their columns and their rows. Nothing is ever written.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The column types as the file stores them.
namespace access_type {
enum : int {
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
  RepId = 0x0f,
  Numeric = 0x10,
};
}

struct AccessColumn {
  QString name;
  int type = 0;
  // Text: characters; binary: bytes; fixed types: their bytes; memo and
  // long binary: 0.
  int size = 0;
  // An autonumber column.
  bool counter = false;
};

struct AccessFileData;
struct AccessTableData;

// The rows of one table, one at a time. A value is a null QVariant for NULL,
// else: Boolean bool; byte, integer and long integer int; single, double and
// currency double; date-time the stored day count (double: days since
// 1899-12-30, time as the fraction); text and memo QString; binary and long
// binary QByteArray; replication id and numeric their text.
class AccessTableReader {
 public:
  ~AccessTableReader();
  AccessTableReader(const AccessTableReader &) = delete;
  AccessTableReader &operator=(const AccessTableReader &) = delete;

  const QString &table() const { return name_; }
  const QList<AccessColumn> &columns() const { return columns_; }
  // The next row's values in column order; false after the last row.
  bool next(QVariantList *values);

 private:
  friend class AccessFile;
  AccessTableReader(AccessFileData *file, std::unique_ptr<AccessTableData> table);
  AccessFileData *file_;
  std::unique_ptr<AccessTableData> table_;
  QString name_;
  QList<AccessColumn> columns_;
};

class AccessFile {
 public:
  AccessFile();
  ~AccessFile();
  AccessFile(const AccessFile &) = delete;
  AccessFile &operator=(const AccessFile &) = delete;

  // Opens Path for reading. False, with the reason in Error, when the file
  // cannot be read or is no Access database.
  bool open(const QString &path, QString *error);
  // The same for a file's bytes held in memory (kept while open).
  bool openBytes(const QByteArray &bytes, QString *error);
  void close();
  bool isOpen() const;

  // The user tables, without the system and linked tables, in catalogue order.
  QStringList tables() const;
  // The name of Table as the file spells it (found ignoring case); empty when
  // the file has no such user table.
  QString findTable(const QString &table) const;
  // The columns of Table (found ignoring case), in table order; empty when
  // there is no such table.
  QList<AccessColumn> columns(const QString &table) const;
  // The rows of Table (found ignoring case); null when there is no such table.
  std::unique_ptr<AccessTableReader> read(const QString &table) const;

 private:
  bool finishOpen(const QString &what, QString *error);
  std::unique_ptr<AccessFileData> data_;
};

// True when the file begins like an Access database: a first page of type 0
// with "Standard Jet DB" or "Standard ACE DB" at byte 4.
bool HasAccessHeader(const QString &path);
bool HasAccessHeader(const QByteArray &firstBytes);
