/*
 * Answers a small set of select statements from an Access file through Qt's SQL driver interface.
 * The driver opens and holds the file, and each query gets a result object that borrows the
 * driver. There reset turns writes away, parses the statement, resolves its names against the file
 * and prepares a count or a row reader; fetch then reads rows on demand and keeps them for going
 * back, unless the query is forward only. The functions at the end list tables and columns for
 * connections that use this driver and give empty lists for others.
 */
#include "database/access_source.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include "common/text/date_time_value.h"
#include "common/text/format_text.h"
#include "database/connection_string.h"
#include "platform/access_file.h"

namespace {

const char kReadOnly[] = "Access-filer kan bara läsas.";

// The Qt type a field is declared with. Numeric falls to the default together with the text types,
// so it is declared as a string although KindOf calls it BCD.
QMetaType ValueType(int type) {
  switch (type) {
    case access_type::Bool:
      return QMetaType(QMetaType::Bool);
    case access_type::Byte:
    case access_type::Int:
    case access_type::LongInt:
      return QMetaType(QMetaType::Int);
    case access_type::Money:
    case access_type::Float:
    case access_type::Double:
      return QMetaType(QMetaType::Double);
    case access_type::DateTime:
      return QMetaType(QMetaType::QDateTime);
    case access_type::Binary:
    case access_type::Ole:
      return QMetaType(QMetaType::QByteArray);
    default:
      return QMetaType(QMetaType::QString);
  }
}

FieldKind KindOf(const AccessColumn &column) {
  switch (column.type) {
    case access_type::Bool:
      return FieldKind::Boolean;
    case access_type::Byte:
    case access_type::Int:
      return FieldKind::SmallInt;
    case access_type::LongInt:
      return column.counter ? FieldKind::AutoInc : FieldKind::Integer;
    case access_type::Money:
      return FieldKind::Currency;
    case access_type::Float:
    case access_type::Double:
      return FieldKind::Float;
    case access_type::DateTime:
      return FieldKind::DateTime;
    case access_type::Binary:
    case access_type::Ole:
      return FieldKind::Blob;
    case access_type::Text:
      return FieldKind::WideString;
    case access_type::Memo:
      return FieldKind::WideMemo;
    case access_type::Numeric:
      return FieldKind::BCD;
    default:
      return FieldKind::Unknown;
  }
}

// Takes off one pair of brackets or double quotes: [Min tabell] becomes Min tabell. The size test
// leaves a lone quote mark alone, which is both the first and the last character.
QString Unbracket(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) ||
                           (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
    name = name.mid(1, name.size() - 2);
  return name;
}

// The statements the source runs: all, some or the count of one table's
// rows, optionally the first N only or none at all ("where 1 = 2").
struct Statement {
  QString table;
  bool count = false;
  bool allColumns = false;
  QStringList columns;
  // -1 means no limit; 0 is a real limit and gives no rows.
  qint64 top = -1;
  bool noRows = false;
};

// Expects a fresh Statement, as it sets only what it finds, and returns false for any other shape.
// "select top 5 [A], B from T where 1 = 2" gives top 5, columns A and B, table T and noRows true.
bool ParseStatement(const QString &sql, Statement *statement) {
  static const QRegularExpression shape(
      QStringLiteral("^\\s*select\\s+(?:top\\s+(\\d+)\\s+)?(.*?)\\s+from\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[^\\s\\[\\];,()\"]+)"
                     "(\\s+where\\s+1\\s*=\\s*2)?\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression count(QStringLiteral("^count\\s*\\(\\s*\\*\\s*\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression name(QStringLiteral("^(\\[[^\\]]+\\]|\"[^\"]+\"|[^\\s\\[\\],()*\"]+)$"));
  const QRegularExpressionMatch match = shape.match(sql);
  if (!match.hasMatch()) return false;
  if (!match.captured(1).isEmpty()) {
    bool ok = false;
    statement->top = match.captured(1).toLongLong(&ok);
    // A number too large for a qint64 ends here.
    if (!ok) return false;
  }
  statement->table = Unbracket(match.captured(3));
  statement->noRows = !match.captured(4).isEmpty();
  const QString list = match.captured(2).trimmed();
  if (list == QLatin1String("*")) {
    statement->allColumns = true;
    return true;
  }
  if (count.match(list).hasMatch()) {
    statement->count = true;
    // A count together with "top" is refused.
    return statement->top < 0;
  }
  for (const QString &item : list.split(QLatin1Char(','))) {
    // A name without brackets or quotes may hold no blanks, so "A as B" and "distinct A" fail
    // here.
    if (!name.match(item.trimmed()).hasMatch()) return false;
    statement->columns.append(Unbracket(item));
  }
  return true;
}

// Asked before ParseStatement, so that a write gets the read-only message and not the general one.
// A select with the word "into" counts as a write, since select into makes a table.
bool IsWrite(const QString &sql) {
  static const QRegularExpression write(
      QStringLiteral("^\\s*(insert|update|delete|create|drop|alter|begin|commit|rollback|savepoint|"
                     "release|truncate|vacuum|replace|merge|grant|revoke)\\b|^\\s*select\\b.*\\binto\\b"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return write.match(sql).hasMatch();
}

class AccessSourceDriver : public QSqlDriver {
 public:
  // The other features are denied. Qt then starts no transactions, and it puts bound values into
  // the text itself, so reset gets a finished statement.
  bool hasFeature(DriverFeature feature) const override {
    return feature == Unicode || feature == BLOB;
  }
  // The database name is the file's path; user, password, host, port and options are ignored.
  bool open(const QString &path, const QString &, const QString &, const QString &, int,
            const QString &) override {
    QString error;
    if (!file_.open(path, &error)) {
      setLastError(QSqlError(error, error, QSqlError::ConnectionError));
      setOpenError(true);
      return false;
    }
    setOpen(true);
    setOpenError(false);
    return true;
  }
  void close() override {
    file_.close();
    setOpen(false);
    setOpenError(false);
  }
  QSqlResult *createResult() const override;
  QStringList tables(QSql::TableType type) const override {
    return type == QSql::Tables ? file_.tables() : QStringList();
  }
  QSqlRecord record(const QString &table) const override {
    QSqlRecord record;
    for (const AccessColumn &column : file_.columns(Unbracket(table)))
      record.append(QSqlField(column.name, ValueType(column.type), table));
    return record;
  }
  const AccessFile &file() const { return file_; }

 private:
  AccessFile file_;
};

class AccessSourceResult : public QSqlResult {
 public:
  explicit AccessSourceResult(const AccessSourceDriver *driver) : QSqlResult(driver), driver_(driver) {}

 protected:
  QVariant data(int column) override { return current_.value(column); }
  bool isNull(int column) override { return current_.value(column).isNull(); }
  // -1 tells Qt that the number of rows is unknown, as they are read on demand.
  int size() override { return -1; }
  int numRowsAffected() override { return 0; }
  QSqlRecord record() const override { return record_; }

  // The former statement's rows go first, so a refused statement leaves the result inactive and
  // without rows. The fields are set up before any row is read: "where 1 = 2" still describes its
  // columns, and still fails on an unknown name.
  bool reset(const QString &sql) override {
    reader_.reset();
    cache_.clear();
    current_.clear();
    record_.clear();
    read_ = 0;
    setAt(QSql::BeforeFirstRow);
    setActive(false);
    if (IsWrite(sql)) return refuse(QString::fromUtf8(kReadOnly));
    Statement statement;
    if (!ParseStatement(sql, &statement))
      return refuse(FormatText(QStringLiteral("Frågan kan inte köras mot en Access-fil: %s"), {sql}));
    const AccessFile &file = driver_->file();
    const QString table = file.findTable(statement.table);
    if (table.isEmpty())
      return refuse(FormatText(QStringLiteral("Tabellen %s finns inte i Access-filen."), {statement.table}));
    const QList<AccessColumn> columns = file.columns(table);
    selected_.clear();
    if (statement.count) {
      record_.append(QSqlField(QStringLiteral("Expr1000"), QMetaType(QMetaType::Int)));
    } else if (statement.allColumns) {
      for (int i = 0; i < columns.size(); ++i) selected_.append(i);
    } else {
      for (const QString &name : statement.columns) {
        int found = -1;
        for (int i = 0; i < columns.size() && found < 0; ++i)
          if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0) found = i;
        if (found < 0) return refuse(FormatText(QStringLiteral("Fältet %s finns inte i tabellen %s."), {name, table}));
        // Positions in the file's column list, in the statement's order: "select B, A" over the
        // columns A, B gives 1, 0.
        selected_.append(found);
      }
    }
    for (int i : selected_) record_.append(QSqlField(columns.at(i).name, ValueType(columns.at(i).type), table));
    columns_ = columns;
    statement_ = statement;
    if (statement.count) {
      // Counted by the helper, which passes no values on.
      qint64 rows = 0;
      QString error;
      // With "where 1 = 2" the helper is not asked and the single row holds 0. A negative count is
      // a failure, with its reason in error.
      if (!statement.noRows && (rows = file.count(table, &error)) < 0) return refuse(error);
      countRow_ = {QVariant(int(rows))};
    } else if (!statement.noRows && statement.top != 0) {
      reader_ = file.read(table);
    }
    setSelect(true);
    setActive(true);
    return true;
  }

  bool fetch(int index) override {
    if (index < 0) return false;
    if (index < cache_.size()) {
      current_ = cache_.at(index);
      setAt(index);
      return true;
    }
    // Reached only past the cache. A forward-only query can give the last row read once more, as
    // it is still in current_, but no earlier one: with three rows read, index 2 works and 1 does
    // not.
    if (index < read_ - 1) return false;
    while (read_ <= index) {
      QVariantList row;
      if (!readRow(&row)) return false;
      // Set only after a successful read, so running off the end keeps the last row here;
      // fetchLast relies on that when nothing is cached.
      current_ = row;
      if (!isForwardOnly()) cache_.append(row);
      ++read_;
    }
    setAt(index);
    return true;
  }
  bool fetchFirst() override { return fetch(0); }
  // BeforeFirstRow and AfterLastRow are both negative, so either one leads to row 0.
  bool fetchNext() override { return fetch(at() < 0 ? 0 : at() + 1); }
  bool fetchLast() override {
    // Each success raises read_ by one, so the loop runs to the end of the rows. The call after it
    // makes the last row current; an empty result gives false.
    while (fetch(read_)) {
    }
    return read_ > 0 && fetch(read_ - 1);
  }

 private:
  bool refuse(const QString &message) {
    reader_.reset();
    setLastError(QSqlError(message, message, QSqlError::StatementError));
    return false;
  }

  bool readRow(QVariantList *row) {
    if (statement_.count) {
      if (read_ > 0) return false;
      *row = countRow_;
      return true;
    }
    // read_ is the number of rows already given: with "top 2" the calls at 0 and 1 pass and the
    // one at 2 ends the rows.
    if (!reader_ || statement_.noRows || (statement_.top >= 0 && read_ >= statement_.top)) return false;
    QVariantList values;
    if (!reader_->next(&values)) {
      // A damaged file ends the rows with its error, which the caller sees.
      if (!reader_->error().isEmpty())
        setLastError(QSqlError(reader_->error(), reader_->error(), QSqlError::StatementError));
      return false;
    }
    const QList<AccessColumn> &columns = columns_;
    row->clear();
    for (int i : selected_) {
      QVariant value = values.value(i);
      // The reader's number is turned into a QDateTime, to agree with the type ValueType declares;
      // a null stays null.
      if (columns.at(i).type == access_type::DateTime && !value.isNull())
        value = DateTimeToQDateTime(value.toDouble());
      row->append(value);
    }
    return true;
  }

  const AccessSourceDriver *driver_;
  std::unique_ptr<AccessTableReader> reader_;
  Statement statement_;
  QList<AccessColumn> columns_;
  QList<int> selected_;
  QSqlRecord record_;
  QVariantList countRow_;
  QList<QVariantList> cache_;
  QVariantList current_;
  int read_ = 0;
};

QSqlResult *AccessSourceDriver::createResult() const { return new AccessSourceResult(this); }

// Null for an invalid connection or one that runs on another driver.
const AccessSourceDriver *DriverOf(const QSqlDatabase &database) {
  return database.isValid() ? dynamic_cast<const AccessSourceDriver *>(database.driver()) : nullptr;
}

}  // namespace

// The file itself is looked at last, only when the provider fits and a data source is given.
bool NamesAccessFile(const QString &connectionString) {
  const QString dataSource = ConnectionStringValue(connectionString, QStringLiteral("Data Source"));
  return IsJetConnectionString(ConnectionStringValue(connectionString, QStringLiteral("Provider"))) &&
         !dataSource.isEmpty() && HasAccessHeader(ResolveDatabaseFile(dataSource));
}

QSqlDriver *NewAccessSourceDriver() { return new AccessSourceDriver(); }

QStringList AccessSourceTables(const QSqlDatabase &database) {
  const AccessSourceDriver *driver = DriverOf(database);
  return driver ? driver->file().tables() : QStringList();
}

QList<ColumnInfo> AccessSourceColumns(const QSqlDatabase &database, const QString &table) {
  QList<ColumnInfo> columns;
  const AccessSourceDriver *driver = DriverOf(database);
  if (!driver) return columns;
  for (const AccessColumn &column : driver->file().columns(table)) {
    ColumnInfo info;
    info.name = column.name;
    info.kind = KindOf(column);
    // Other types keep the size a new ColumnInfo has.
    if (column.type == access_type::Text || column.type == access_type::Binary) info.size = column.size;
    info.autoIncrement = column.counter;
    columns.append(info);
  }
  return columns;
}
