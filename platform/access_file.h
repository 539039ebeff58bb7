// Access database files (Jet 3, Jet 4 and ACE): the user tables, their
// columns and their rows. Nothing is ever written. libmdb reads them in the
// helper program "morvik-access" (platform/access_reader.h), under the
// helper limits, so a damaged or hostile file can make a read fail with
// "Access-filen är skadad: ..." but cannot crash, hang or exhaust the
// program.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// The beginning of every message about a damaged file; the reason follows.
inline constexpr char kAccessFileDamaged[] = "Access-filen är skadad: ";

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

// The rows of one table, one at a time, read by a run of the helper. A
// value is a null QVariant for NULL, else: Boolean bool; byte, integer and
// long integer int; single, double and currency double; date-time the
// stored day count (double: days since 1899-12-30, time as the fraction);
// text and memo QString; binary and long binary QByteArray; replication id
// and numeric their text.
class AccessTableReader {
 public:
  ~AccessTableReader();
  AccessTableReader(const AccessTableReader &) = delete;
  AccessTableReader &operator=(const AccessTableReader &) = delete;

  const QString &table() const { return name_; }
  const QList<AccessColumn> &columns() const { return columns_; }
  // The next row's values in column order; false after the last row and
  // when the rows cannot be read (error() then says why).
  bool next(QVariantList *values);
  // "Access-filen är skadad: ..." when the rows could not all be read.
  const QString &error() const { return error_; }

 private:
  friend class AccessFile;
  AccessTableReader(const QString &name, const QList<AccessColumn> &columns);
  struct Run;
  std::unique_ptr<Run> run_;
  QString name_;
  QList<AccessColumn> columns_;
  QString error_;
  bool ended_ = false;
};

class AccessFile {
 public:
  AccessFile();
  ~AccessFile();
  AccessFile(const AccessFile &) = delete;
  AccessFile &operator=(const AccessFile &) = delete;

  // Opens Path for reading: its tables and columns are read at once. False,
  // with the reason in Error, when the file is no Access database, is
  // damaged ("Access-filen är skadad: ...") or cannot be read.
  bool open(const QString &path, QString *error);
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
  // The number of rows of Table (found ignoring case); -1 with the reason
  // in Error when they cannot be counted.
  qint64 count(const QString &table, QString *error) const;

 private:
  struct Table {
    QString name;
    QList<AccessColumn> columns;
  };
  const Table *find(const QString &table) const;
  bool open_ = false;
  QString path_;
  qint64 size_ = 0;
  QList<Table> tables_;
};

// True when the file begins like an Access database: a first page of type 0
// with "Standard Jet DB" or "Standard ACE DB" at byte 4.
bool HasAccessHeader(const QString &path);
bool HasAccessHeader(const QByteArray &firstBytes);

// The helper program "morvik-access": MORVIK_ACCESS_HELPER when set, else
// beside the running program, else where the build puts it.
QString AccessHelperPath();
