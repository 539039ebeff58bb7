#include "platform/access_file.h"

#include <mdbtools.h>

#include <QFile>
#include <cstring>
#include <vector>

struct AccessFileData {
  MdbHandle *mdb = nullptr;
  QByteArray bytes;  // the file itself when opened from memory
  QStringList tables;

  ~AccessFileData() {
    if (mdb) mdb_close(mdb);
  }
  // Jet 4 and ACE keep texts as UTF-16, their sizes counted in bytes.
  bool wideTexts() const { return mdb->f->jet_version != MDB_VER_JET3; }
  MdbCatalogEntry *entry(const QString &table) const {
    for (guint i = 0; mdb->catalog && i < mdb->catalog->len; ++i) {
      auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
      if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry) &&
          table.compare(QString::fromUtf8(entry->object_name), Qt::CaseInsensitive) == 0)
        return entry;
    }
    return nullptr;
  }
};

struct AccessTableData {
  MdbTableDef *table = nullptr;
  // The buffers long binary columns are bound to: libmdb keeps their value
  // header there for mdb_ole_read_full.
  std::vector<std::vector<char>> bound;

  ~AccessTableData() {
    if (table) {
      // The bound buffers are ours; libmdb must not touch them after this.
      for (guint i = 0; table->columns && i < table->columns->len; ++i)
        static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i))->bind_ptr = nullptr;
      mdb_free_tabledef(table);
    }
  }
};

namespace {

// Big enough for any memo and every long binary value's chunks.
const size_t kBindSize = 1 << 20;

QList<AccessColumn> ColumnsOf(const AccessFileData &file, MdbTableDef *table) {
  QList<AccessColumn> columns;
  for (guint i = 0; i < table->columns->len; ++i) {
    const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(table->columns, i));
    AccessColumn info;
    info.name = QString::fromUtf8(column->name);
    info.type = column->col_type;
    info.size = column->col_size;
    if (info.type == access_type::Text && file.wideTexts()) info.size /= 2;
    if (info.type == access_type::Memo || info.type == access_type::Ole) info.size = 0;
    info.counter = column->is_long_auto != 0;
    columns.append(info);
  }
  return columns;
}

QString TakeText(char *text) {
  const QString value = QString::fromUtf8(text ? text : "");
  g_free(text);
  return value;
}

template <typename T>
T Raw(const MdbHandle *mdb, int start) {
  T value;
  std::memcpy(&value, mdb->pg_buf + start, sizeof value);
  return value;
}

}  // namespace

bool HasAccessHeader(const QByteArray &firstBytes) {
  if (firstBytes.size() < 20 || firstBytes.at(0) != 0) return false;
  const QByteArray magic = firstBytes.mid(4, 16);
  return magic == QByteArray("Standard Jet DB\0", 16) || magic == QByteArray("Standard ACE DB\0", 16);
}

bool HasAccessHeader(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && HasAccessHeader(file.read(20));
}

AccessFile::AccessFile() = default;
AccessFile::~AccessFile() = default;

void AccessFile::close() { data_.reset(); }

bool AccessFile::isOpen() const { return data_ != nullptr; }

bool AccessFile::open(const QString &path, QString *error) {
  close();
  if (!HasAccessHeader(path)) {
    if (error) *error = QStringLiteral("ingen Access-databas: %1").arg(path);
    return false;
  }
  data_ = std::make_unique<AccessFileData>();
  data_->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
  return finishOpen(path, error);
}

bool AccessFile::openBytes(const QByteArray &bytes, QString *error) {
  close();
  // libmdb reads whole pages: a file shorter than one is damaged.
  if (!HasAccessHeader(bytes) || bytes.size() < 2048) {
    if (error) *error = QStringLiteral("ingen Access-databas");
    return false;
  }
  data_ = std::make_unique<AccessFileData>();
  data_->bytes = bytes;
  data_->mdb = mdb_open_buffer(data_->bytes.data(), size_t(data_->bytes.size()), MDB_NOFLAGS);
  return finishOpen(QStringLiteral("(minnet)"), error);
}

bool AccessFile::finishOpen(const QString &what, QString *error) {
  if (!data_->mdb || !mdb_read_catalog(data_->mdb, MDB_ANY)) {
    close();
    if (error) *error = QStringLiteral("Access-filen kan inte läsas: %1").arg(what);
    return false;
  }
  mdb_set_bind_size(data_->mdb, kBindSize);
  GPtrArray *catalog = data_->mdb->catalog;
  for (guint i = 0; i < catalog->len; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
    if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
      data_->tables.append(QString::fromUtf8(entry->object_name));
  }
  return true;
}

QStringList AccessFile::tables() const { return data_ ? data_->tables : QStringList(); }

QString AccessFile::findTable(const QString &table) const {
  MdbCatalogEntry *entry = data_ ? data_->entry(table) : nullptr;
  return entry ? QString::fromUtf8(entry->object_name) : QString();
}

QList<AccessColumn> AccessFile::columns(const QString &table) const {
  const std::unique_ptr<AccessTableReader> reader = read(table);
  return reader ? reader->columns() : QList<AccessColumn>();
}

std::unique_ptr<AccessTableReader> AccessFile::read(const QString &table) const {
  MdbCatalogEntry *entry = data_ ? data_->entry(table) : nullptr;
  if (!entry) return nullptr;
  auto tableData = std::make_unique<AccessTableData>();
  tableData->table = mdb_read_table(entry);
  if (!tableData->table || !mdb_read_columns(tableData->table)) return nullptr;
  // libmdb walks the table's page map without checking it: a damaged file
  // may have none (a map holds its type and start page before the bits).
  if (!tableData->table->usage_map || tableData->table->map_sz < 5) return nullptr;
  mdb_rewind_table(tableData->table);
  return std::unique_ptr<AccessTableReader>(new AccessTableReader(data_.get(), std::move(tableData)));
}

AccessTableReader::AccessTableReader(AccessFileData *file, std::unique_ptr<AccessTableData> table)
    : file_(file), table_(std::move(table)) {
  MdbTableDef *definition = table_->table;
  name_ = QString::fromUtf8(definition->name);
  columns_ = ColumnsOf(*file_, definition);
  for (guint i = 0; i < definition->columns->len; ++i) {
    auto *column = static_cast<MdbColumn *>(g_ptr_array_index(definition->columns, i));
    if (column->col_type != MDB_OLE) continue;
    table_->bound.emplace_back(kBindSize + MDB_MEMO_OVERHEAD);
    mdb_bind_column(definition, int(i) + 1, table_->bound.back().data(), nullptr);
  }
}

AccessTableReader::~AccessTableReader() = default;

bool AccessTableReader::next(QVariantList *values) {
  MdbTableDef *table = table_->table;
  MdbHandle *mdb = file_->mdb;
  if (!mdb_fetch_row(table)) return false;
  int start = 0;
  size_t length = 0;
  MdbField fields[MDB_MAX_COLS];
  if (mdb_find_row(mdb, int(table->cur_row) - 1, &start, &length) != 0) return false;
  const int count = mdb_crack_row(table, start, length, fields);
  QVariantList row;
  const int columns = int(table->columns->len);
  row.reserve(columns);
  // Long values last: reading them loads other pages.
  QList<int> longValues;
  for (int i = 0; i < columns; ++i) {
    auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
    const MdbField *field = i < count ? &fields[i] : nullptr;
    if (column->col_type == MDB_BOOL) {
      // A Boolean is its bit of the null mask.
      row.append(field && !field->is_null);
      continue;
    }
    if (!field || field->is_null) {
      row.append(QVariant());
      continue;
    }
    const int at = field->start;
    const int size = field->siz;
    switch (column->col_type) {
      case MDB_BYTE:
        row.append(int(Raw<quint8>(mdb, at)));
        break;
      case MDB_INT:
        row.append(int(Raw<qint16>(mdb, at)));
        break;
      case MDB_LONGINT:
        row.append(int(Raw<qint32>(mdb, at)));
        break;
      case MDB_MONEY:
        row.append(double(Raw<qint64>(mdb, at)) / 10000.0);
        break;
      case MDB_FLOAT:
        row.append(double(Raw<float>(mdb, at)));
        break;
      case MDB_DOUBLE:
      case MDB_DATETIME:
        row.append(Raw<double>(mdb, at));
        break;
      case MDB_BINARY:
        row.append(QByteArray(reinterpret_cast<const char *>(mdb->pg_buf + at), size));
        break;
      case MDB_TEXT:
        row.append(size == 0 ? QString(QLatin1String(""))
                             : TakeText(mdb_col_to_string(mdb, mdb->pg_buf, at, MDB_TEXT, size)));
        break;
      case MDB_REPID:
        row.append(TakeText(mdb_uuid_to_string(mdb->pg_buf, at)));
        break;
      case MDB_NUMERIC:
        row.append(TakeText(mdb_numeric_to_string(mdb, at, column->col_scale, column->col_prec)));
        break;
      case MDB_MEMO:
      case MDB_OLE:
        row.append(QVariant());
        longValues.append(i);
        break;
      default:
        row.append(QVariant());
        break;
    }
  }
  // The page buffer is kept: long values are read from other pages.
  std::vector<unsigned char> page(mdb->pg_buf, mdb->pg_buf + sizeof mdb->pg_buf);
  for (int i : longValues) {
    auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
    std::memcpy(mdb->pg_buf, page.data(), page.size());
    if (column->col_type == MDB_MEMO) {
      row[i] = fields[i].siz == 0
                   ? QString(QLatin1String(""))
                   : TakeText(mdb_col_to_string(mdb, mdb->pg_buf, fields[i].start, MDB_MEMO, fields[i].siz));
      continue;
    }
    size_t size = 0;
    void *data = fields[i].siz == 0 ? nullptr : mdb_ole_read_full(mdb, column, &size);
    row[i] = data ? QByteArray(static_cast<const char *>(data), qsizetype(size)) : QByteArray("");
    g_free(data);
  }
  std::memcpy(mdb->pg_buf, page.data(), page.size());
  *values = row;
  return true;
}
