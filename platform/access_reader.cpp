#include "platform/access_reader.h"

#include <mdbtools.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/access_file.h"
#include "platform/helper_process.h"

namespace {

using namespace access_protocol;

// The largest long value (memo or long binary) the reader passes on.
constexpr qint64 kMaxLongValue = 256LL << 20;
// A memo or long binary value starts with this header in its row: length
// and flags, where its data lie (page and row), and 4 bytes unused.
constexpr int kLongValueHeader = 12;
constexpr quint32 kInline = 0x80000000u;
constexpr quint32 kSinglePage = 0x40000000u;
constexpr quint32 kLengthMask = 0x3fffffffu;

quint32 Le32(const unsigned char *at) {
  quint32 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The messages of the answer, on standard output.
class Answer {
 public:
  void add(char tag, const QByteArray &payload) {
    const quint32 size = quint32(payload.size());
    ok_ = ok_ && std::fwrite(&tag, 1, 1, stdout) == 1 && std::fwrite(&size, sizeof size, 1, stdout) == 1 &&
          (payload.isEmpty() || std::fwrite(payload.constData(), size_t(payload.size()), 1, stdout) == 1);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = true;
};

template <typename T>
void Append(QByteArray &to, T value) {
  to.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void AppendSized(QByteArray &to, ValueKind kind, const QByteArray &bytes) {
  Append<quint8>(to, kind);
  Append<quint32>(to, quint32(bytes.size()));
  to.append(bytes);
}

QString TakeText(char *text) {
  const QString value = QString::fromUtf8(text ? text : "");
  g_free(text);
  return value;
}

// One open Access file with the checks around libmdb.
class Reader {
 public:
  ~Reader() {
    if (table_) mdb_free_tabledef(table_);
    if (mdb_) mdb_close(mdb_);
  }

  const QString &why() const { return why_; }

  bool open(const QString &path) {
    if (!HasAccessHeader(path)) return refuse(QStringLiteral("filen är ingen Access-databas"));
    const qint64 size = QFileInfo(path).size();
    mdb_ = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb_) return refuse(QStringLiteral("filen kan inte öppnas"));
    pageSize_ = int(mdb_->fmt->pg_size);
    pages_ = pageSize_ > 0 ? size / pageSize_ : 0;
    if (!catalogueHolds()) return false;
    // libmdb binds the catalogue's names to buffers of 256 bytes; a longer
    // value must not be written past them.
    mdb_set_bind_size(mdb_, MDB_MAX_OBJ_NAME);
    if (!mdb_read_catalog(mdb_, MDB_ANY) || !mdb_->catalog) return refuse(QStringLiteral("katalogen kan inte läsas"));
    mdb_set_bind_size(mdb_, 1 << 20);
    return true;
  }

  QList<MdbCatalogEntry *> userTables() const {
    QList<MdbCatalogEntry *> tables;
    for (guint i = 0; i < mdb_->catalog->len; ++i) {
      auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb_->catalog, i));
      if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry)) tables.append(entry);
    }
    return tables;
  }

  MdbCatalogEntry *find(const QString &name) const {
    for (MdbCatalogEntry *entry : userTables())
      if (name.compare(QString::fromUtf8(entry->object_name), Qt::CaseInsensitive) == 0) return entry;
    return nullptr;
  }

  // Reads the table's definition and columns; with Rows, checks its page map
  // and rewinds it for reading.
  bool openTable(MdbCatalogEntry *entry, bool rows) {
    if (table_) mdb_free_tabledef(table_);
    name_ = QString::fromUtf8(entry->object_name);
    table_ = mdb_read_table(entry);
    if (!table_ || !mdb_read_columns(table_))
      return refuse(QStringLiteral("tabellen %1 kan inte läsas").arg(name_));
    if (!rows) return true;
    if (!mapHolds(table_, QStringLiteral("tabellen %1").arg(name_))) return false;
    mdb_rewind_table(table_);
    return true;
  }

  MdbTableDef *table() const { return table_; }
  bool wideTexts() const { return mdb_->f->jet_version != MDB_VER_JET3; }

  // The next row's values as the protocol writes them; false after the last
  // row or when the row is damaged (why says so).
  bool nextRow(QByteArray *values) {
    if (!mdb_fetch_row(table_)) return false;
    int start = 0;
    size_t length = 0;
    if (mdb_find_row(mdb_, int(table_->cur_row) - 1, &start, &length) != 0)
      return refuse(QStringLiteral("en rad i tabellen %1 kan inte hittas").arg(name_));
    // The row's offset without its flags, as libmdb cracks a row it reads.
    start &= 0x1fff;
    const int columns = int(table_->columns->len);
    std::vector<MdbField> fields(size_t(qMax<unsigned>(table_->num_cols, unsigned(columns))) + 1);
    const int count = mdb_crack_row(table_, start, length, fields.data());
    // The page buffer is kept: long values are read from other pages.
    std::vector<unsigned char> page(mdb_->pg_buf, mdb_->pg_buf + sizeof mdb_->pg_buf);
    values->clear();
    for (int i = 0; i < columns; ++i) {
      const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table_->columns, i));
      const MdbField *field = i < count ? &fields[size_t(i)] : nullptr;
      std::memcpy(mdb_->pg_buf, page.data(), page.size());
      if (!value(column, field, values)) return false;
    }
    std::memcpy(mdb_->pg_buf, page.data(), page.size());
    return true;
  }

  qint64 countRows() {
    qint64 rows = 0;
    while (mdb_fetch_row(table_)) ++rows;
    return rows;
  }

 private:
  bool refuse(const QString &why) {
    why_ = why;
    return false;
  }

  bool pageInFile(quint64 page) const { return page >= 1 && qint64(page) < pages_; }

  // The catalogue's own page map, before libmdb walks it.
  bool catalogueHolds() {
    MdbCatalogEntry entry;
    std::memset(&entry, 0, sizeof entry);
    entry.mdb = mdb_;
    entry.object_type = MDB_TABLE;
    entry.table_pg = 2;
    std::snprintf(entry.object_name, sizeof entry.object_name, "%s", "MSysObjects");
    MdbTableDef *catalogue = mdb_read_table(&entry);
    if (!catalogue) return refuse(QStringLiteral("katalogen kan inte läsas"));
    const bool holds = mapHolds(catalogue, QStringLiteral("katalogen"));
    mdb_free_tabledef(catalogue);
    return holds;
  }

  // Every page the table's page map names lies in the file.
  bool mapHolds(MdbTableDef *table, const QString &what) {
    const unsigned char *map = table->usage_map;
    const qint64 size = qint64(table->map_sz);
    // A map holds its type and, for type 0, its first page before the bits.
    if (!map || size < 5) return refuse(QStringLiteral("%1 saknar sidkarta").arg(what));
    const auto outside = [&](quint64 page) {
      return refuse(QStringLiteral("%1 pekar på sidan %2, som ligger utanför filen").arg(what).arg(page));
    };
    if (map[0] == 0) {
      const quint64 first = Le32(map + 1);
      for (qint64 byte = 5; byte < size; ++byte)
        for (int bit = 0; bit < 8; ++bit)
          if (map[byte] & (1 << bit)) {
            const quint64 page = first + quint64(byte - 5) * 8 + quint64(bit);
            if (!pageInFile(page)) return outside(page);
          }
      return true;
    }
    if (map[0] == 1) {
      // Pages of bits, each after a 4-byte header.
      const quint64 perMapPage = quint64(pageSize_ - 4) * 8;
      for (qint64 index = 0; 1 + index * 4 + 4 <= size; ++index) {
        const quint64 mapPage = Le32(map + 1 + index * 4);
        if (mapPage == 0) continue;
        if (!pageInFile(mapPage) || mdb_read_alt_pg(mdb_, mapPage) != pageSize_) return outside(mapPage);
        const unsigned char *bits = mdb_->alt_pg_buf + 4;
        for (int byte = 0; byte < pageSize_ - 4; ++byte)
          for (int bit = 0; bit < 8 && bits[byte]; ++bit)
            if (bits[byte] & (1 << bit)) {
              const quint64 page = quint64(index) * perMapPage + quint64(byte) * 8 + quint64(bit);
              if (!pageInFile(page)) return outside(page);
            }
      }
      return true;
    }
    // Any other type: libmdb reads the pages one after another to the end
    // of the file.
    return true;
  }

  // Bytes of the row's page from At, checked to lie in the page.
  bool inPage(int at, qint64 size) const { return at >= 0 && size >= 0 && qint64(at) + size <= pageSize_; }

  bool value(const MdbColumn *column, const MdbField *field, QByteArray *out) {
    if (column->col_type == MDB_BOOL) {
      // A Boolean is its bit of the null mask.
      Append<quint8>(*out, field && !field->is_null ? True : False);
      return true;
    }
    if (!field || field->is_null) {
      Append<quint8>(*out, Null);
      return true;
    }
    const int at = field->start;
    const int size = field->siz;
    const auto fixed = [&](qint64 bytes) {
      if (inPage(at, bytes)) return true;
      return refuse(QStringLiteral("en rad i tabellen %1 pekar utanför sin sida").arg(name_));
    };
    const unsigned char *bytes = mdb_->pg_buf + (at >= 0 && at < pageSize_ ? at : 0);
    const auto raw = [&](auto sample) {
      std::memcpy(&sample, bytes, sizeof sample);
      return sample;
    };
    switch (column->col_type) {
      case MDB_BYTE:
        if (!fixed(1)) return false;
        Append<quint8>(*out, Int);
        Append<qint32>(*out, raw(quint8()));
        return true;
      case MDB_INT:
        if (!fixed(2)) return false;
        Append<quint8>(*out, Int);
        Append<qint32>(*out, raw(qint16()));
        return true;
      case MDB_LONGINT:
        if (!fixed(4)) return false;
        Append<quint8>(*out, Int);
        Append<qint32>(*out, raw(qint32()));
        return true;
      case MDB_MONEY:
        if (!fixed(8)) return false;
        Append<quint8>(*out, Double);
        Append<double>(*out, double(raw(qint64())) / 10000.0);
        return true;
      case MDB_FLOAT:
        if (!fixed(4)) return false;
        Append<quint8>(*out, Double);
        Append<double>(*out, double(raw(float())));
        return true;
      case MDB_DOUBLE:
      case MDB_DATETIME:
        if (!fixed(8)) return false;
        Append<quint8>(*out, Double);
        Append<double>(*out, raw(double()));
        return true;
      case MDB_BINARY:
        if (!fixed(size)) return false;
        AppendSized(*out, Bytes, QByteArray(reinterpret_cast<const char *>(bytes), size));
        return true;
      case MDB_TEXT:
        if (!fixed(size)) return false;
        AppendSized(*out, Text,
                    size == 0 ? QByteArray()
                              : TakeText(mdb_col_to_string(mdb_, mdb_->pg_buf, at, MDB_TEXT, size)).toUtf8());
        return true;
      case MDB_REPID:
        if (!fixed(16)) return false;
        AppendSized(*out, Text, TakeText(mdb_uuid_to_string(mdb_->pg_buf, at)).toUtf8());
        return true;
      case MDB_NUMERIC:
        if (!fixed(17)) return false;
        AppendSized(*out, Text,
                    TakeText(mdb_numeric_to_string(mdb_, at, column->col_scale, column->col_prec)).toUtf8());
        return true;
      case MDB_MEMO:
      case MDB_OLE: {
        if (!fixed(size)) return false;
        QByteArray data;
        if (size > 0 && !longValue(bytes, size, &data)) return false;
        if (column->col_type == MDB_OLE) {
          AppendSized(*out, Bytes, data);
          return true;
        }
        AppendSized(*out, Text, memoText(data));
        return true;
      }
      default:
        Append<quint8>(*out, Null);
        return true;
    }
  }

  // A memo's bytes as UTF-8 text (UTF-16 or compressed in Jet 4, the code
  // page in Jet 3).
  QByteArray memoText(const QByteArray &data) {
    if (data.isEmpty()) return QByteArray();
    std::vector<char> text(size_t(data.size()) * 3 + 16, '\0');
    mdb_unicode2ascii(mdb_, data.constData(), size_t(data.size()), text.data(), text.size());
    return QByteArray(text.data());
  }

  // The data of a memo or long binary value whose header is at Header (Size
  // bytes in the row): in the row after the header, on one page, or on a
  // chain of pages, each beginning with where the next one is.
  bool longValue(const unsigned char *header, int size, QByteArray *data) {
    if (size < kLongValueHeader)
      return refuse(QStringLiteral("ett långt värde i tabellen %1 saknar sitt huvud").arg(name_));
    const quint32 word = Le32(header);
    const qint64 length = qint64(word & kLengthMask);
    if (length > kMaxLongValue)
      return refuse(QStringLiteral("ett långt värde i tabellen %1 anger %2 byte").arg(name_).arg(length));
    if (word & kInline) {
      *data = QByteArray(reinterpret_cast<const char *>(header + kLongValueHeader),
                         qMin<qint64>(length, size - kLongValueHeader));
      return true;
    }
    const bool single = word & kSinglePage;
    if (!single && (word >> 24) != 0)
      return refuse(QStringLiteral("ett långt värde i tabellen %1 har en okänd form").arg(name_));
    quint32 place = Le32(header + 4);
    QSet<quint32> seen;
    while (place != 0) {
      const quint64 pageNumber = place >> 8;
      if (!pageInFile(pageNumber))
        return refuse(QStringLiteral("ett långt värde i tabellen %1 pekar på sidan %2, som ligger utanför filen")
                          .arg(name_)
                          .arg(pageNumber));
      if (seen.contains(place))
        return refuse(QStringLiteral("ett långt värde i tabellen %1 pekar tillbaka på en del som redan lästs")
                          .arg(name_));
      seen.insert(place);
      void *buffer = nullptr;
      int start = 0;
      size_t rowLength = 0;
      if (mdb_find_pg_row(mdb_, int(place), &buffer, &start, &rowLength) != 0 || !inPage(start, qint64(rowLength)))
        return refuse(QStringLiteral("ett långt värde i tabellen %1 pekar på en rad som inte finns").arg(name_));
      const auto *row = static_cast<const unsigned char *>(buffer) + start;
      qint64 chunk = qint64(rowLength);
      if (single) {
        place = 0;
      } else {
        if (chunk < 4)
          return refuse(QStringLiteral("ett långt värde i tabellen %1 har en för kort del").arg(name_));
        place = Le32(row);
        row += 4;
        chunk -= 4;
      }
      if (data->size() + chunk > length)
        return refuse(QStringLiteral("ett långt värde i tabellen %1 är längre än det anger").arg(name_));
      data->append(reinterpret_cast<const char *>(row), chunk);
    }
    return true;
  }

  MdbHandle *mdb_ = nullptr;
  MdbTableDef *table_ = nullptr;
  QString name_;
  int pageSize_ = 0;
  qint64 pages_ = 0;
  QString why_;
};

QByteArray ColumnMessage(const MdbColumn *column, bool wideTexts) {
  int size = column->col_size;
  if (column->col_type == MDB_TEXT && wideTexts) size /= 2;
  if (column->col_type == MDB_MEMO || column->col_type == MDB_OLE) size = 0;
  QByteArray payload;
  Append<quint8>(payload, quint8(column->col_type));
  Append<quint8>(payload, column->is_long_auto ? 1 : 0);
  Append<qint32>(payload, size);
  payload.append(QByteArray(column->name));
  return payload;
}

// Ends the answer, with the reason when the file is damaged, and the
// process with it: libmdb's structures go too.
[[noreturn]] void Finish(Answer &answer, const QString &damaged) {
  if (damaged.isEmpty())
    answer.add(kEnd, QByteArray());
  else
    answer.add(kDamaged, damaged.toUtf8());
  std::fflush(stdout);
  _exit(0);
}

}  // namespace

int RunAccessHelper(int argc, char **argv) {
  platform::PrepareHelperSide();
  // A program that stops reading ends the answer through a failed write.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 3) return 2;
  const QByteArray command(argv[1]);
  const QString path = QFile::decodeName(argv[2]);
  const QString tableName = argc > 3 ? QString::fromUtf8(argv[3]) : QString();
  if (command != "tables" && command != "rows" && command != "count") return 2;
  Answer answer;
  auto *reader = new Reader;  // kept to the end of the process
  if (!reader->open(path)) Finish(answer, reader->why());
  if (command == "tables") {
    for (MdbCatalogEntry *entry : reader->userTables()) {
      answer.add(kTable, QByteArray(entry->object_name));
      // A table whose definition cannot be read is listed without columns;
      // reading its rows says why.
      if (!reader->openTable(entry, false)) continue;
      MdbTableDef *table = reader->table();
      for (guint i = 0; i < table->columns->len; ++i)
        answer.add(kColumn, ColumnMessage(static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i)),
                                          reader->wideTexts()));
    }
    Finish(answer, QString());
  }
  // The program asks only for tables it was told of.
  MdbCatalogEntry *entry = reader->find(tableName);
  if (!entry) Finish(answer, QStringLiteral("tabellen %1 finns inte").arg(tableName));
  if (!reader->openTable(entry, true)) Finish(answer, reader->why());
  if (command == "count") {
    QByteArray payload;
    Append<qint64>(payload, reader->countRows());
    answer.add(kCount, payload);
    Finish(answer, QString());
  }
  QByteArray values;
  while (answer.ok() && reader->nextRow(&values)) answer.add(kRow, values);
  Finish(answer, reader->why());
}
