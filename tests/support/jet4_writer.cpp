/*
 * Builds a Jet 4 database in memory as a list of pages and joins them into one file. Pages for the
 * header, the usage maps and the table definitions are reserved first, so that their numbers are
 * known while rows are written. Rows are then encoded onto data pages, with long values going to
 * pages of their own. Definitions are filled in after that, because each points at usage maps that
 * can be sized only once no more pages will be added.
 */
#include "tests/support/jet4_writer.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <cstring>
#include <stdexcept>

namespace jet4 {
namespace {

const int kPage = 4096;
const int kDataHeader = 14;
// The largest long value kept in the row itself.
const int kInlineMax = 64;
// The largest row a data page takes: the page less its header and one offset.
const int kRowMax = kPage - kDataHeader - 2;
// A chained long-value page holds the pointer to the next one first.
const int kChunk = kRowMax - 4;
const quint32 kCatalogPage = 2;
const quint32 kTablesContainer = 0x0F000001;

void Put16(QByteArray &buffer, int at, quint32 value) {
  buffer[at] = char(value & 0xff);
  buffer[at + 1] = char((value >> 8) & 0xff);
}

void Put32(QByteArray &buffer, int at, quint32 value) {
  Put16(buffer, at, value & 0xffff);
  Put16(buffer, at + 2, value >> 16);
}

int Get16(const QByteArray &buffer, int at) {
  return quint8(buffer[at]) | (quint8(buffer[at + 1]) << 8);
}

QByteArray Le16(quint32 value) {
  QByteArray bytes(2, 0);
  Put16(bytes, 0, value);
  return bytes;
}

QByteArray Le32(quint32 value) {
  QByteArray bytes(4, 0);
  Put32(bytes, 0, value);
  return bytes;
}

QByteArray Utf16(const QString &text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) bytes += Le16(c.unicode());
  return bytes;
}

// Rests on the order of the ColumnType values: Bool (1) to DateTime (8) have a fixed width, Binary
// to Memo vary. A new type must keep to that split.
bool IsFixed(ColumnType type) { return type <= DateTime; }

// Call it only for types that IsFixed accepts: the default is meant for Money, Double and
// DateTime, but would also give 8 for a Text. A Bool takes no bytes, as its value sits in the
// row's mask.
int FixedSize(ColumnType type) {
  switch (type) {
    case Bool:
      return 0;
    case Byte:
      return 1;
    case Int:
      return 2;
    case LongInt:
    case Float:
      return 4;
    default:
      return 8;
  }
}

// Enciphers length bytes in place with the RC4 key stream; a second run with the same key restores
// them. The key must not be empty, since its size is a divisor.
void Rc4(QByteArray &data, int from, int length, const QByteArray &key) {
  quint8 s[256];
  for (int i = 0; i < 256; ++i) s[i] = quint8(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + quint8(key[i % key.size()])) & 0xff;
    std::swap(s[i], s[j]);
  }
  for (int n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xff;
    j = (j + s[i]) & 0xff;
    std::swap(s[i], s[j]);
    data[from + n] = char(quint8(data[from + n]) ^ s[(s[i] + s[j]) & 0xff]);
  }
}

// Days since 30 December 1899, with the time of day as the fraction: 1 January 1900 at 12:00 gives
// 2 + 0.5 = 2.5.
double DayCount(const QDateTime &value) {
  const QDate epoch(1899, 12, 30);
  return double(epoch.daysTo(value.date())) + value.time().msecsSinceStartOfDay() / 86400000.0;
}

class Writer {
 public:
  QByteArray write(const QList<Table> &tables);

 private:
  // Appending can move the list's elements, so a reference into pages_ must not be held across
  // this call.
  int newPage() {
    pages_.append(QByteArray(kPage, 0));
    return pages_.size() - 1;
  }
  int newDataPage(quint32 owner);
  int newLongValuePage() { return newDataPage(0x4c41564c); }  // "LVAL"
  // Adds Row to Page; -1 when it has no room left.
  int addRow(int page, const QByteArray &row);
  QByteArray longValue(const QByteArray &data);
  QByteArray encodeRow(const Table &table, const QVariantList &values);
  QList<int> writeRows(const Table &table, quint32 definitionPage);
  void writeDefinition(const Table &table, int page, bool system, quint32 usedMap, quint32 freeMap);
  void writeHeader();

  QList<QByteArray> pages_;
};

int Writer::newDataPage(quint32 owner) {
  const int page = newPage();
  QByteArray &bytes = pages_[page];
  bytes[0] = 0x01;
  bytes[1] = 0x01;
  Put16(bytes, 2, kPage - kDataHeader);
  Put32(bytes, 4, owner);
  return page;
}

int Writer::addRow(int page, const QByteArray &row) {
  QByteArray &bytes = pages_[page];
  const int count = Get16(bytes, 12);
  // Rows fill the page from its end downwards while their offsets grow upwards from byte 14, so
  // the last row's start is the top of the free space. A first row of 100 bytes starts at 3,996,
  // with its offset at byte 14 and 3,980 bytes left free.
  const int top = count == 0 ? kPage : Get16(bytes, kDataHeader + 2 * (count - 1));
  const int start = top - int(row.size());
  const int tableEnd = kDataHeader + 2 * (count + 1);
  // tableEnd already counts the new row's offset, so a row of kRowMax bytes just fits an empty
  // page: 4,096 - 4,080 = 16, which is not below 16.
  if (start < tableEnd) return -1;
  std::memcpy(bytes.data() + start, row.constData(), size_t(row.size()));
  Put16(bytes, kDataHeader + 2 * count, quint32(start));
  Put16(bytes, 12, quint32(count + 1));
  Put16(bytes, 2, quint32(start - tableEnd));
  return count;
}

// The 12-byte memo header (length, where the value lies, its page and row)
// with an inline value after it.
QByteArray Writer::longValue(const QByteArray &data) {
  QByteArray header(12, 0);
  const quint32 length = quint32(data.size());
  Put16(header, 0, length & 0xffff);
  header[2] = char((length >> 16) & 0xff);
  if (data.size() <= kInlineMax) {
    header[3] = char(0x80);
    return header + data;
  }
  if (data.size() <= kRowMax) {
    const int page = newLongValuePage();
    const int row = addRow(page, data);
    header[3] = 0x40;
    Put32(header, 4, (quint32(page) << 8) | quint32(row));
    return header;
  }
  QList<int> chain;
  // All pages of the chain are made before any is filled, since each part begins with a pointer to
  // the page after it. 10,000 bytes take three pages, with 4,076, 4,076 and 1,848 bytes.
  for (int at = 0; at < data.size(); at += kChunk) chain.append(newLongValuePage());
  for (int i = 0; i < chain.size(); ++i) {
    // Each chain page holds one row, number 0, so the low byte of a pointer stays 0; a pointer of
    // 0 ends the chain.
    const quint32 next = i + 1 < chain.size() ? quint32(chain.at(i + 1)) << 8 : 0;
    addRow(chain.at(i), Le32(next) + data.mid(i * kChunk, kChunk));
  }
  header[3] = 0x00;
  Put32(header, 4, quint32(chain.first()) << 8);
  return header;
}

QByteArray Writer::encodeRow(const Table &table, const QVariantList &values) {
  const int columns = int(table.columns.size());
  QByteArray fixed;
  QByteArray mask((columns + 7) / 8, 0);
  QList<QByteArray> variable;
  for (int i = 0; i < columns; ++i) {
    const Column &column = table.columns.at(i);
    const QVariant value = values.value(i);
    const bool present = column.type == Bool ? value.toBool() : !value.isNull();
    // A set bit means that the column has a value; for a Bool the bit is the value itself. Column
    // 9, counted from 0, is bit 1 of mask byte 1.
    if (present) mask[i / 8] = char(quint8(mask[i / 8]) | (1 << (i % 8)));
    if (IsFixed(column.type)) {
      // A NULL keeps its bytes, as zeros, because the definition gives a fixed column one offset
      // for all rows.
      QByteArray bytes(FixedSize(column.type), 0);
      if (present) {
        switch (column.type) {
          case Byte:
            bytes[0] = char(value.toInt());
            break;
          case Int:
            Put16(bytes, 0, quint32(value.toInt()));
            break;
          case LongInt:
            Put32(bytes, 0, quint32(value.toInt()));
            break;
          case Money: {
            const qint64 scaled = qRound64(value.toDouble() * 10000.0);
            std::memcpy(bytes.data(), &scaled, 8);
            break;
          }
          case Float: {
            const float number = value.toFloat();
            std::memcpy(bytes.data(), &number, 4);
            break;
          }
          case Double:
          case DateTime: {
            const double number =
                column.type == DateTime ? DayCount(value.toDateTime()) : value.toDouble();
            std::memcpy(bytes.data(), &number, 8);
            break;
          }
          default:
            break;
        }
      }
      fixed += bytes;
      continue;
    }
    QByteArray bytes;
    if (present) {
      if (column.type == Text)
        bytes = Utf16(value.toString());
      else if (column.type == Binary)
        bytes = value.toByteArray();
      else if (column.type == Memo)
        bytes = longValue(Utf16(value.toString()));
      else
        bytes = longValue(value.toByteArray());
    }
    // A NULL adds an empty entry, to keep one offset per variable column; the mask tells it from
    // an empty text.
    variable.append(bytes);
  }
  QByteArray row = Le16(quint32(columns)) + fixed;
  if (variable.isEmpty()) return row + mask;
  // Offsets count from the row's start, the two bytes of the column count included. For a LongInt
  // and the Text "Ab" the fixed part ends at 6 and the text at 10; then follow the words 10, 6 and
  // 1 and the mask 0x03, 17 bytes in all.
  QList<int> offsets;
  for (const QByteArray &bytes : variable) {
    offsets.append(int(row.size()));
    row += bytes;
  }
  row += Le16(quint32(row.size()));  // the end of the data
  for (int i = int(offsets.size()) - 1; i >= 0; --i) row += Le16(quint32(offsets.at(i)));
  row += Le16(quint32(variable.size()));
  return row + mask;
}

QList<int> Writer::writeRows(const Table &table, quint32 definitionPage) {
  QList<int> dataPages;
  for (const QVariantList &values : table.rows) {
    const QByteArray row = encodeRow(table, values);
    // This check guarantees that the addRow on a fresh page below finds room, so its result need
    // not be looked at.
    if (row.size() > kRowMax)
      throw std::runtime_error("a row of " + table.name.toStdString() + " does not fit a page");
    // The addRow in the condition already stores the row when there is room. Only the newest page
    // is tried, so gaps on earlier ones stay unused.
    if (dataPages.isEmpty() || addRow(dataPages.last(), row) < 0) {
      dataPages.append(newDataPage(definitionPage));
      addRow(dataPages.last(), row);
    }
  }
  return dataPages;
}

void Writer::writeDefinition(const Table &table, int page, bool system, quint32 usedMap,
                             quint32 freeMap) {
  QByteArray &bytes = pages_[page];
  bytes[0] = 0x02;
  bytes[1] = 0x01;
  const int columns = int(table.columns.size());
  int variableColumns = 0;
  qint64 nextCounter = 0;
  for (int i = 0; i < columns; ++i) {
    const Column &column = table.columns.at(i);
    if (!IsFixed(column.type)) ++variableColumns;
    if (column.counter)
      for (const QVariantList &row : table.rows)
        nextCounter = std::max(nextCounter, row.value(i).toLongLong());
  }
  Put32(bytes, 16, quint32(table.rows.size()));
  bool hasCounter = false;
  for (const Column &column : table.columns) hasCounter = hasCounter || column.counter;
  // Stores the highest counter value among the rows plus one: 3 and 7 give 8, no rows give 1.
  if (hasCounter) {
    Put32(bytes, 20, quint32(nextCounter + 1));
    bytes[24] = 0x01;
  }
  bytes[40] = char(system ? 0x53 : 0x4e);
  Put16(bytes, 41, quint32(columns));
  Put16(bytes, 43, quint32(variableColumns));
  Put16(bytes, 45, quint32(columns));
  Put32(bytes, 55, usedMap);
  Put32(bytes, 59, freeMap);
  int at = 63;
  int fixedOffset = 0;
  int variableIndex = 0;
  for (int i = 0; i < columns; ++i) {
    const Column &column = table.columns.at(i);
    const bool fixed = IsFixed(column.type);
    bytes[at] = char(column.type);
    Put16(bytes, at + 5, quint32(i));
    Put16(bytes, at + 7, fixed ? 0 : quint32(variableIndex++));
    Put16(bytes, at + 9, quint32(i));
    if (column.type == Text || column.type == Memo) Put16(bytes, at + 11, 0x409);
    quint8 flags = fixed ? 0x01 : 0x00;
    if (column.counter)
      flags |= 0x04;
    else
      flags |= 0x02;
    bytes[at + 15] = char(flags);
    Put16(bytes, at + 21, fixed ? quint32(fixedOffset) : 0);
    int length = 0;
    // The length is in bytes, so a Text of 50 characters states 100. A Bool states 1 although it
    // takes no room in the row.
    if (fixed)
      length = column.type == Bool ? 1 : FixedSize(column.type);
    else if (column.type == Text)
      length = 2 * column.size;
    else if (column.type == Binary)
      length = column.size;
    Put16(bytes, at + 23, quint32(length));
    // Must advance exactly as encodeRow lays out the fixed part: a Bool, an Int and a LongInt lie
    // at 0, 0 and 2.
    if (fixed) fixedOffset += FixedSize(column.type);
    at += 25;
  }
  for (const Column &column : table.columns) {
    const QByteArray name = Utf16(column.name);
    Put16(bytes, at, quint32(name.size()));
    std::memcpy(bytes.data() + at + 2, name.constData(), size_t(name.size()));
    at += 2 + int(name.size());
  }
  Put16(bytes, at, 0xffff);
  at += 2;
  if (at > kPage) throw std::runtime_error("the definition of " + table.name.toStdString() + " does not fit a page");
  Put32(bytes, 8, quint32(at - 8));
  Put16(bytes, 2, quint32(kPage - at - 8));
}

void Writer::writeHeader() {
  QByteArray &bytes = pages_[0];
  bytes[1] = 0x01;
  const QByteArray magic("Standard Jet DB");
  std::memcpy(bytes.data() + 4, magic.constData(), size_t(magic.size()));
  Put32(bytes, 0x14, 1);          // Jet 4
  Put16(bytes, 0x3c, 1252);       // code page
  Put32(bytes, 0x3e, 0);          // database key: not enciphered
  Put32(bytes, 0x6e, 0x409);      // sort order
  // The code page, database key and sort order lie within the 128 bytes enciphered from 0x18, so
  // they must be set before this; the bytes ahead of 0x18 stay plain.
  Rc4(bytes, 0x18, 128, QByteArray("\xC7\xDA\x39\x6B", 4));
}

QByteArray Writer::write(const QList<Table> &tables) {
  pages_.clear();
  newPage();                          // 0: the header
  const int mapPage = newDataPage(0);  // 1: the usage maps
  newPage();                          // 2: the catalogue's definition
  QList<int> definitionPages;
  // Table i gets page 3 + i. Rows need these numbers: they are the catalogue's Ids and the owners
  // marked on data pages.
  for (int i = 0; i < tables.size(); ++i) definitionPages.append(newPage());

  Table catalogue;
  catalogue.name = QStringLiteral("MSysObjects");
  catalogue.columns = {{QStringLiteral("Id"), LongInt},   {QStringLiteral("ParentId"), LongInt},
                       {QStringLiteral("Name"), Text, 255}, {QStringLiteral("Type"), Int},
                       {QStringLiteral("Flags"), LongInt},  {QStringLiteral("LvProp"), Ole}};
  for (int i = 0; i < tables.size(); ++i)
    catalogue.rows.append({definitionPages.at(i), kTablesContainer, tables.at(i).name, 1, 0, QVariant()});

  QList<QList<int>> dataPages;
  // The catalogue is entry 0, so table i is entry i + 1 here and in both lists of maps.
  dataPages.append(writeRows(catalogue, kCatalogPage));
  for (int i = 0; i < tables.size(); ++i)
    dataPages.append(writeRows(tables.at(i), quint32(definitionPages.at(i))));

  // One map of the pages a table owns and one (empty) of its pages with room.
  const int mapBytes = int((pages_.size() + 7) / 8);
  QList<quint32> usedMaps;
  QList<quint32> freeMaps;
  // No page may be added from here on, as the maps are sized for the present number of pages.
  for (const QList<int> &owned : dataPages) {
    QByteArray used(5 + mapBytes, 0);
    // The five leading bytes stay 0 and the bits count from page 0: page 10 is bit 2 of byte 6.
    for (int page : owned) used[5 + page / 8] = char(quint8(used[5 + page / 8]) | (1 << (page % 8)));
    const int usedRow = addRow(mapPage, used);
    const int freeRow = addRow(mapPage, QByteArray(5 + mapBytes, 0));
    if (usedRow < 0 || freeRow < 0) throw std::runtime_error("too many pages for the usage maps");
    usedMaps.append((quint32(mapPage) << 8) | quint32(usedRow));
    freeMaps.append((quint32(mapPage) << 8) | quint32(freeRow));
  }
  writeDefinition(catalogue, kCatalogPage, true, usedMaps.at(0), freeMaps.at(0));
  for (int i = 0; i < tables.size(); ++i)
    writeDefinition(tables.at(i), definitionPages.at(i), false, usedMaps.at(i + 1), freeMaps.at(i + 1));
  writeHeader();

  QByteArray file;
  file.reserve(pages_.size() * kPage);
  for (const QByteArray &page : pages_) file += page;
  return file;
}

}  // namespace

QByteArray FileBytes(const QList<Table> &tables) { return Writer().write(tables); }

// The bytes are built before the file is opened, and QSaveFile replaces the target only on commit,
// so a failure leaves an existing file as it was.
void WriteFile(const QString &path, const QList<Table> &tables) {
  const QByteArray bytes = FileBytes(tables);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace jet4
