/*
 * Keeps the result of one SELECT in memory as a list with a cursor, and writes changed rows back
 * when the statement reads a single table. Opening runs the statement, judges from its text
 * whether it can be edited, and fills fields_ and rows_. In a windowed set rows_ is an unbroken
 * stretch of the list from place base_, count_ is the number of rows the statement gives, and
 * appended rows follow in added_; hold reads other stretches by key or by row number. Long counts
 * run on worker threads with their own connections and come back through the application's event
 * queue. Edits live in buffer_ until Post, and listeners are told of changes.
 */
#include "database/record_set.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <numeric>

#include "common/messages/end_request.h"
#include "common/messages/wait_reporter.h"
#include "common/text/format_text.h"
#include "common/text/rounding.h"
#include "common/text/text_helpers.h"
#include "common/worker_thread.h"
#include "database/stored_values.h"
#include "database/db_connection.h"
#include "database/row_place.h"
#include "database/stop_on_end.h"
#include "database/table_catalogue.h"

namespace {

// Thrown by postEdit and Delete when their statement matched no row.
const char *const kConflict =
    "Posten har ändrats eller tagits bort av en annan användare sedan den lästes.";

}  // namespace

QString RecordConflictText() { return QString::fromUtf8(kConflict); }

namespace {

// The statement with every string literal, quoted name and bracketed name
// blanked out (same length), so that patterns see only the SQL around them.
QString MaskLiterals(const QString &sql) {
  QString masked = sql;
  QChar close;
  for (int i = 0; i < masked.size(); ++i) {
    const QChar c = masked.at(i);
    // The quote marks themselves stay, so a pattern can still recognise a quoted or bracketed
    // name. A doubled quote closes the literal and opens it again: 'it''s' becomes 'xx''x'.
    if (!close.isNull()) {
      if (c == close) {
        close = QChar();
      } else {
        masked[i] = QLatin1Char('x');
      }
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      close = c;
    } else if (c == QLatin1Char('[')) {
      close = QLatin1Char(']');
    }
  }
  return masked;
}

// Takes off one pair of brackets or double quotes, so [Namn] gives Namn. A name quoted at one end
// only is trimmed and otherwise left alone.
QString Unquote(QString name) {
  name = name.trimmed();
  if (name.size() >= 2 && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) ||
                           (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
    name = name.mid(1, name.size() - 2);
  return name;
}

// What a statement's shape says about editing it: the one table it reads,
// the names its select list takes unchanged from that table ("*" for all),
// or why its rows cannot be changed.
struct QueryShape {
  QString table;
  QStringList plainColumns;
  bool allColumns = false;
  // Empty when the rows can be changed; otherwise the statement itself, which requireWritable puts
  // into its message.
  QString readOnlyReason;
};

// Positions found in the masked text are used to cut names out of sql, which works because both
// have the same length. SELECT a, b+1 AS c FROM [Kort] WHERE x = 1 gives the table Kort and the
// plain column a; c is simply not listed, and the rows stay editable.
QueryShape ShapeOf(const QString &sql) {
  QueryShape shape;
  const QString masked = MaskLiterals(sql);
  // After the table name a WHERE, an ORDER BY or the end must follow. A second table after a
  // comma, an alias or a LIMIT makes the match fail, and the rows are then read-only.
  static const QRegularExpression single(
      QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"
                     "\\s*(?:(?:where|order\\s+by)\\b.*)?;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression refused(
      QStringLiteral("\\b(join|group\\s+by|union|having|intersect|except)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression aggregate(
      QStringLiteral("\\b(distinct|count|sum|avg|min|max)\\b"), QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = single.match(masked);
  // The refused words are looked for in the whole statement, the aggregates in the select list
  // alone, so a Max inside a subquery of the WHERE does not hinder editing.
  if (!match.hasMatch() || refused.match(masked).hasMatch() ||
      aggregate.match(match.captured(1)).hasMatch()) {
    shape.readOnlyReason = sql;
    return shape;
  }
  shape.table = Unquote(sql.mid(match.capturedStart(2), match.capturedLength(2)));
  // The select list split at its top-level commas.
  const int listStart = match.capturedStart(1);
  // Taken from the masked text, so that commas and parentheses within quoted names do not split
  // the list.
  const QString list = masked.mid(listStart, match.capturedLength(1));
  static const QRegularExpression top(QStringLiteral("^\\s*top\\s+\\d+\\s+"),
                                      QRegularExpression::CaseInsensitiveOption);
  // The capture is the name after an optional table prefix: T.Namn gives Namn. An item with an
  // alias or an expression does not match and later counts as no column of the table.
  static const QRegularExpression plain(
      QStringLiteral("^(?:(?:\\[[^\\]]+\\]|\"[^\"]+\"|\\w+)\\.)?(\\[[^\\]]+\\]|\"[^\"]+\"|\\w+|\\*)$"));
  int depth = 0;
  int start = 0;
  // The loop goes one step past the end and sees a comma there, which closes the last item like
  // the others. In "a, f(b, c), d" the inner comma is met at depth 1, so the list gives three
  // items.
  for (int i = 0; i <= list.size(); ++i) {
    const QChar c = i < list.size() ? list.at(i) : QLatin1Char(',');
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')')) --depth;
    if (c != QLatin1Char(',') || depth != 0) continue;
    QString item = sql.mid(listStart + start, i - start).trimmed();
    // TOP n stands before the first item only: "top 10 Namn" is read as Namn.
    if (start == 0) {
      const QRegularExpressionMatch topMatch = top.match(item);
      if (topMatch.hasMatch()) item = item.mid(topMatch.capturedLength());
    }
    const QRegularExpressionMatch itemMatch = plain.match(item);
    if (itemMatch.hasMatch()) {
      const QString name = itemMatch.captured(1);
      if (name == QLatin1String("*"))
        shape.allColumns = true;
      else
        shape.plainColumns.append(Unquote(name));
    }
    start = i + 1;
  }
  return shape;
}

// The kind for a column the table's catalogue says nothing about, such as a computed one. openRead
// replaces it with the catalogue's kind where a column matches.
FieldKind KindOfValueType(const QMetaType &type) {
  switch (type.id()) {
    case QMetaType::Bool:
      return FieldKind::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
      return FieldKind::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
      return FieldKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return FieldKind::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
      return FieldKind::Float;
    case QMetaType::QString:
      return FieldKind::WideString;
    case QMetaType::QByteArray:
      return FieldKind::Blob;
    case QMetaType::QDate:
      return FieldKind::Date;
    case QMetaType::QTime:
      return FieldKind::Time;
    case QMetaType::QDateTime:
      return FieldKind::DateTime;
    default:
      return FieldKind::Unknown;
  }
}

// Two nulls are the same, a null and a value are not. Values of different types are compared as
// texts, so the integer 5 equals the text "5"; postEdit needs this, since SetValue may store
// another type than the driver delivered.
bool SameValue(const QVariant &a, const QVariant &b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  if (a.metaType() == b.metaType()) return a == b;
  return a.toString() == b.toString();
}

// Fields whose original value goes into a WHERE: not blobs or memos (the
// engines cannot compare them cheaply or exactly), not floats (a value read
// back need not compare equal).
bool Comparable(const RecordField *field) {
  const FieldKind kind = field->Kind();
  return !IsBinaryKind(kind) && !IsMemoKind(kind) && kind != FieldKind::Float;
}

// The text of a value of a field of Kind.
QString ValueText(FieldKind kind, const QVariant &value) {
  if (value.isNull()) return QString();
  // The field's kind goes before the value's type: a Boolean field whose value arrives as the
  // integer 1 gives "True" and not "1".
  if (kind == FieldKind::Boolean) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  // SQLite keeps date-times as text, in whatever form they were written.
  if (kind == FieldKind::DateTime && value.typeId() == QMetaType::QString) {
    const QDateTime parsed = ParseStoredDateTime(value.toString());
    // A text that cannot be parsed falls through and is returned as it was stored.
    if (parsed.isValid()) return parsed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  }
  switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
      return SQLiteStoredValue(value).toString();
    case QMetaType::Double:
    case QMetaType::Float:
      // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2 gives "0.3",
      // not "0.30000000000000004".
      return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
      return QString::fromLatin1(value.toByteArray());
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return value.toString();
  }
}

}  // namespace

// --- RecordField ------------------------------------------------------------

bool RecordField::CanModify() const {
  // A computed column has no table column to write to, and an automatically numbered one gets its
  // value from the database.
  return fromTable_ && !autoIncrement_ && owner_->readOnlyReason_.isEmpty();
}

void RecordField::SetDisplayLabel(const QString &label) { label_ = label; }

// The place is searched for because moveField changes it. column_ is something else: the fixed
// position in the rows' value lists, which stays the same when columns are moved.
int RecordField::Index() const {
  for (int i = 0; i < owner_->FieldCount(); ++i)
    if (owner_->Field(i) == this) return i;
  return -1;
}

void RecordField::SetIndex(int index) { owner_->moveField(Index(), index); }

// Gives the edit buffer's value during an edit, otherwise the current row's, and a null value when
// there is no current row.
QVariant RecordField::Value() const {
  const QVariantList *values = owner_->currentValues();
  return values ? values->at(column_) : QVariant();
}

bool RecordField::IsNull() const { return Value().isNull(); }

QString RecordField::AsString() const { return ValueText(kind_, Value()); }

// Null gives 0, and a double is rounded here because the text route would refuse "2.5". Other
// values are read as text: " 42 " gives 42, while an empty text or "4,5" throws ConversionError.
qint64 RecordField::AsInteger() const {
  const QVariant value = Value();
  if (value.isNull()) return 0;
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return RoundHalfEven(value.toDouble());
    case QMetaType::Bool:
      return value.toBool() ? 1 : 0;
    default:
      break;
  }
  bool ok = false;
  const qint64 number = value.toString().trimmed().toLongLong(&ok);
  if (!ok)
    throw ConversionError(FormatText(QStringLiteral("Värdet \"%s\" i fältet %s är inget heltal."),
                                     {value.toString(), name_}));
  return number;
}

QByteArray RecordField::AsBytes() const {
  const QVariant value = Value();
  if (value.isNull()) return QByteArray();
  if (value.typeId() == QMetaType::QString) return value.toString().toUtf8();
  return value.toByteArray();
}

// Converts the value to the field's kind and puts it into the edit buffer; the database sees
// nothing until Post. The exceptions come before the buffer is touched, so a refused value leaves
// the earlier one in place.
void RecordField::SetValue(const QVariant &value) {
  if (owner_->state_ != DataSetState::Edit && owner_->state_ != DataSetState::Insert)
    throw DbError(FormatText(
        QStringLiteral("Fältet %s kan inte ändras: posten är inte i redigeringsläge."), {name_}));
  if (!CanModify())
    throw DbError(FormatText(QStringLiteral("Fältet %s kan inte ändras."), {name_}));
  const auto misfit = [&] {
    return DbError(FormatText(QStringLiteral("Värdet \"%s\" passar inte i fältet %s."),
                              {value.toString(), name_}));
  };
  QVariant stored;
  const bool isText = value.typeId() == QMetaType::QString;
  // A blank text clears a number, date or boolean field to null. In a text field the blank text is
  // itself a value and is stored.
  if (value.isNull() || (isText && value.toString().trimmed().isEmpty() && !IsTextKind(kind_))) {
    stored = QVariant();
  } else if (IsIntegerKind(kind_)) {
    bool ok = false;
    qint64 number = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
      const double d = value.toDouble();
      // A double must be a whole number: 3.0 is stored as 3, while 3.5 is cut to 3, no longer
      // equals itself and is refused.
      ok = d == static_cast<double>(static_cast<qint64>(d));
      number = static_cast<qint64>(d);
    } else if (value.typeId() == QMetaType::Bool) {
      ok = true;
      number = value.toBool() ? 1 : 0;
    } else {
      number = value.toString().trimmed().toLongLong(&ok);
    }
    if (!ok) throw misfit();
    stored = number;
  } else if (kind_ == FieldKind::Boolean) {
    if (value.typeId() == QMetaType::Bool) {
      stored = value.toBool();
    } else {
      const QString t = value.toString().trimmed();
      // The comparison is made on the value's text, so the integers 1 and 0 pass as well as "true"
      // and "FALSE"; "yes" or 2 is refused.
      if (t == QLatin1String("1") || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        stored = true;
      else if (t == QLatin1String("0") || t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        stored = false;
      else
        throw misfit();
    }
  } else if (kind_ == FieldKind::Float || kind_ == FieldKind::BCD || kind_ == FieldKind::Currency) {
    // The ConversionError is turned into the same DbError as the other refusals, so a caller has
    // one type to catch for a value that does not fit.
    if (isText) {
      try {
        stored = StrToFloatAnySep(value.toString().trimmed());
      } catch (const ConversionError &) {
        throw misfit();
      }
    } else {
      bool ok = false;
      stored = value.toDouble(&ok);
      if (!ok) throw misfit();
    }
  } else if (kind_ == FieldKind::DateTime) {
    // A plain date becomes the start of that day; anything that is neither date nor date-time is
    // parsed from its text.
    const QDateTime dt = value.typeId() == QMetaType::QDateTime ? value.toDateTime()
                         : value.typeId() == QMetaType::QDate
                             ? value.toDate().startOfDay()
                             : ParseStoredDateTime(value.toString());
    if (!dt.isValid()) throw misfit();
    stored = dt;
  } else if (kind_ == FieldKind::Date) {
    // A date-time loses its time of day here, and a text must have the form yyyy-MM-dd.
    const QDate d = value.typeId() == QMetaType::QDate ? value.toDate()
                    : value.typeId() == QMetaType::QDateTime
                        ? value.toDateTime().date()
                        : QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw misfit();
    stored = d;
  } else if (kind_ == FieldKind::Time) {
    QTime t = value.typeId() == QMetaType::QTime ? value.toTime()
                                                  : QTime::fromString(value.toString().trimmed(),
                                                                      QStringLiteral("hh:mm:ss"));
    if (!t.isValid()) throw misfit();
    stored = t;
  } else if (IsBinaryKind(kind_)) {
    stored = value.typeId() == QMetaType::QString ? value.toString().toUtf8() : value.toByteArray();
  } else if (IsTextKind(kind_)) {
    stored = value.toString();
  } else {
    stored = value;
  }
  owner_->buffer_[column_] = stored;
}

// --- RecordSet --------------------------------------------------------------

// The count of an estimated place: the thread that counts fills it in and
// wakes whoever waits for it.
struct RecordSet::PlaceCount {
  // Guards finished and before, which the worker writes and takePlace reads.
  QMutex mutex;
  QWaitCondition counted;
  // Set after a failed count too, so that a waiting takePlace is woken at once and need not run
  // into its time limit.
  bool finished = false;
  qint64 before = -1;  // the rows before the key; -1 when the count failed
};

// The count of a list shown before it: the thread that counts fills it in;
// stop gives the count up (the set closed or opened again, or "Avbryt").
struct RecordSet::RowCount {
  std::mutex mutex;
  bool finished = false;
  QVariantList values;  // empty when the count failed or was stopped
  // Atomic because it is set without the mutex while the worker may be reading it.
  std::atomic<bool> stop{false};
};

namespace {

// How long a read that needs the exact places waits for their count before
// counting them itself.
constexpr int kPlaceWaitMs = 60000;

}  // namespace

// self_ is a shared slot that holds this set's address. Worker jobs keep a weak pointer to it, so
// when the set is gone lock() gives null and their late results are dropped.
RecordSet::RecordSet(DbConnection *connection)
    : connection_(connection), self_(std::make_shared<RecordSet *>(this)) {}

// A running row count is told to stop. A place count has no stop: it runs to its end and then
// finds no set to report to.
RecordSet::~RecordSet() { dropCount(); }

// Takes effect at the next Open or Reopen; the rows held stay until then. Since it clears the
// window and the later count, SetWindow and SetCountLater must be called after it, not before.
void RecordSet::SetSql(const QString &sql, const QVariantList &values) {
  sql_ = sql;
  parameters_ = values;
  // The window's order was written for the statement it replaces.
  windowOrder_.clear();
  windowRows_ = 0;
  // -1 stands for a count that is not known beforehand, so the opening finds it out itself.
  knownCount_ = -1;
  countSql_.clear();
  rowSql_.clear();
  counted_ = nullptr;
}

// With a count statement the opening skips its own COUNT(*) and a thread runs this one with the
// same parameters. The first value of its first row becomes the list's count; counted gets that
// whole row, or an empty list when there was no result.
void RecordSet::SetCountLater(const QString &countSql, std::function<void(const QVariantList &values)> counted) {
  countSql_ = countSql;
  counted_ = std::move(counted);
}

// The order is given without the words ORDER BY. Zero or a negative number of rows turns the
// windows off, and the opening then reads the whole result.
void RecordSet::SetWindow(const QString &orderBy, int windowRows) {
  windowOrder_ = orderBy;
  windowRows_ = windowRows > 0 ? windowRows : 0;
}

// On the other backends the whole result is read at opening even when a window was set. rows_ is
// then the complete list, with base_ 0 and count_ equal to its size.
bool RecordSet::windowed() const {
  if (windowRows_ <= 0 || !connection_) return false;
  const DbBackend backend = connection_->backend();
  return backend == DbBackend::SQLite || backend == DbBackend::PostgreSQL || backend == DbBackend::SqlServer;
}

// The order is simply added at the end, so a statement used together with one must not end in an
// ORDER BY or a semicolon of its own.
QString RecordSet::orderedSql() const {
  return windowOrder_.isEmpty() ? sql_ : sql_ + QStringLiteral(" ORDER BY ") + windowOrder_;
}

// SQL Server takes OFFSET and FETCH only as part of an ORDER BY, so windowOrder_ must not be empty
// there. For offset 200 and 100 rows the other backends get LIMIT 100 OFFSET 200.
QString RecordSet::windowSql(qint64 offset, qint64 rows) const {
  if (connection_->backend() == DbBackend::SqlServer)
    return orderedSql() + QStringLiteral(" OFFSET %1 ROWS FETCH NEXT %2 ROWS ONLY").arg(offset).arg(rows);
  return orderedSql() + QStringLiteral(" LIMIT %1 OFFSET %2").arg(rows).arg(offset);
}

namespace {

// Runs one statement of a set, naming the set's statement when it fails.
DbRows SelectFor(DbConnection &connection, const QString &sql, const QVariantList &values,
                 const QString &statement) {
  try {
    return connection.select(sql, values);
  } catch (const DbError &error) {
    // A refusal of a kind of its own (a wait under way) stays as it was.
    if (error.givenKind() != DbFailure::Unclassified) throw;
    throw DbError(error.message(), connection.errors(), statement);
  }
}

}  // namespace

void RecordSet::Open() {
  if (Active()) return;
  openRead();
}

// Replaces the rows by those of the statement now set. openRead lets go of the old rows only after
// its reads have succeeded, so when it throws the former list is still there, and the statement's
// settings are put back to match it.
void RecordSet::Reopen() {
  if (!Active()) {
    Open();
    return;
  }
  try {
    openRead();
  } catch (...) {
    sql_ = opened_.sql;
    parameters_ = opened_.parameters;
    windowOrder_ = opened_.order;
    windowRows_ = opened_.windowRows;
    countSql_ = opened_.countSql;
    rowSql_ = opened_.rowSql;
    counted_ = opened_.counted;
    knownCount_ = -1;
    throw;
  }
}

// Works in two halves whose order matters. Everything that asks the database goes into local
// variables first; after that the old rows, fields and counts are dropped and the new ones built,
// so a failed read leaves the set as it was.
void RecordSet::openRead() {
  if (!connection_) throw DbError(QStringLiteral("Frågan har ingen databasanslutning."));
  const bool windows = windowed();
  // When the order cannot be read by keys this object is not valid, and the windows are fetched by
  // row number instead.
  const database::KeyOrder order = windows ? database::KeyOrder(windowOrder_, connection_->backend())
                                           : database::KeyOrder();
  DbRows result;
  const QueryShape shape = ShapeOf(sql_);
  QList<ColumnInfo> columns;
  int count = 0;
  const bool countLater = !countSql_.isEmpty() && knownCount_ < 0;
  // The statements of the opening are one wait: the first window (one
  // statement per run of the order), the table's columns and the count.
  connection_->waitAsOne([&] {
    try {
      if (order.IsValid())
        result = order.Read(*connection_, sql_, parameters_, {}, false, database::KeyOrder::Direction::Forward,
                            windowRows_);
      else
        result = connection_->select(windows ? windowSql(0, windowRows_) : orderedSql(), parameters_);
    } catch (const DbError &error) {
      // A refusal of a kind of its own (a wait under way) stays as it was.
      if (error.givenKind() != DbFailure::Unclassified) throw;
      throw DbError(error.message(), connection_->errors(), sql_);
    }
    if (shape.readOnlyReason.isEmpty()) columns = TableColumns(*connection_, shape.table);

    // The statement's rows: those read when the first window is not full,
    // else as counted (by the caller, here, or later).
    count = static_cast<int>(result.rows.size());
    if (windows && count >= windowRows_ && !countLater) {
      qint64 counted = knownCount_;
      if (counted < 0)
        counted = SelectFor(*connection_, QStringLiteral("SELECT COUNT(*) FROM (%1) morvik_rows").arg(sql_),
                            parameters_, sql_)
                      .rows.value(0)
                      .value(0)
                      .toLongLong();
      // The count is never taken lower than the rows already read, should rows have gone between
      // the two statements, and it is kept within int because places are ints.
      count = static_cast<int>(std::clamp<qint64>(counted, count, std::numeric_limits<int>::max() - 1));
    }
  });
  knownCount_ = -1;
  // Read: what the set held before goes.
  placeCount_.reset();
  dropCount();
  // What the rows now held were read with; Reopen goes back to these settings when a later read
  // fails.
  opened_ = {sql_, parameters_, windowOrder_, windowRows_, countSql_, rowSql_, counted_};

  // An event left at its defaults announces a complete reset. The listeners get it once before the
  // old rows go and once when the new ones and the cursor are in place.
  RecordSetEvent reset;
  notifyAbout(reset);
  fields_.clear();
  rows_.clear();
  added_.clear();
  addedKeys_.clear();
  current_ = Row{};
  buffer_.clear();
  sort_.clear();
  readError_.clear();
  // Places from missFrom_ on and places below missBefore_ are known to have no row, which keeps
  // hold from asking for them again and again. The largest int and 0 mean that no such limit is
  // known.
  missFrom_ = std::numeric_limits<int>::max();
  missBefore_ = 0;
  base_ = 0;
  table_ = shape.table;
  readOnlyReason_ = shape.readOnlyReason;
  // A table for which no columns were found cannot be written to either, so it is treated like a
  // statement that cannot be edited.
  if (readOnlyReason_.isEmpty() && columns.isEmpty()) readOnlyReason_ = sql_;
  if (!readOnlyReason_.isEmpty()) table_.clear();

  int keysInTable = 0;
  for (const ColumnInfo &column : columns)
    if (column.key) ++keysInTable;
  int keysInSet = 0;
  for (int i = 0; i < result.columns.size(); ++i) {
    auto field = std::make_unique<RecordField>(this, i);
    field->name_ = result.columns.at(i);
    field->kind_ = KindOfValueType(result.types.value(i));
    // Having a column's name is not enough: in "Upper(Namn) AS Namn" the item is an expression, so
    // its field stays without a table and cannot be changed.
    const bool plain = shape.allColumns || shape.plainColumns.contains(field->name_, Qt::CaseInsensitive);
    for (const ColumnInfo &column : columns) {
      if (!plain || column.name.compare(field->name_, Qt::CaseInsensitive) != 0) continue;
      field->kind_ = column.kind;
      field->size_ = column.size;
      field->key_ = column.key;
      field->autoIncrement_ = column.autoIncrement;
      field->table_ = table_;
      field->fromTable_ = true;
      if (column.key) ++keysInSet;
    }
    fields_.push_back(std::move(field));
  }
  // Without the whole key, rows are found by their original values.
  if (keysInSet != keysInTable)
    for (auto &field : fields_) field->key_ = false;

  // The order is read by keys when the statement gives the key's columns.
  keyOrder_ = order;
  keyColumns_.clear();
  for (const QString &name : keyOrder_.Columns()) {
    int at = -1;
    for (int i = 0; i < result.columns.size() && at < 0; ++i)
      if (result.columns.at(i).compare(name, Qt::CaseInsensitive) == 0) at = i;
    // One absent column is enough to give up reading by keys, because keyOf must supply a value
    // for each column of the order.
    if (at < 0) {
      keyOrder_ = database::KeyOrder();
      keyColumns_.clear();
      break;
    }
    keyColumns_.push_back(at);
  }

  rows_.reserve(static_cast<size_t>(result.rows.size()));
  // The ids serve as bookmarks in sets without windows. nextId_ goes on counting over a reopening,
  // so an old bookmark does not happen to fit a new row.
  for (const QVariantList &values : result.rows) rows_.push_back(Row{values, nextId_++});
  count_ = count;
  // Must come before First, whose moveTo would post an edit still marked as under way. An edit
  // begun before Reopen is therefore dropped without being saved.
  state_ = DataSetState::Browse;
  // A full first window: the list has at least its rows until counted.
  countPending_ = countLater && windows && count >= windowRows_;
  First();
  notify(reset);
  if (countLater) countRowsLater();
}

// The job works on copies of the connection string, statement and parameters, on a connection of
// its own, so the worker does not touch the set. Its result is applied by takeCount on the
// application's thread.
void RecordSet::countRowsLater() {
  auto job = std::make_shared<RowCount>();
  rowCount_ = job;
  const QString connectionString = connection_->connectionString();
  // The count only reads: on SQLite a connection that may write would move
  // the WAL file's pages into the register when it closes, at a time of its
  // own (under a command that leaves the file as it is, too).
  const DbConnection::OpenMode mode =
      connection_->backend() == DbBackend::SQLite ? DbConnection::OpenMode::ReadOnly
      : connection_->openMode() == DbConnection::OpenMode::Create ? DbConnection::OpenMode::Existing
                                                                  : connection_->openMode();
  const QString sql = countSql_;
  const QVariantList parameters = parameters_;
  const std::weak_ptr<RecordSet *> self = self_;
  DoWithThread(
      [=] {
        QVariantList values;
        if (!job->stop.load()) {
          DbConnection connection;
          try {
            connection.open(connectionString, mode);
            const StopOnEnd stop(connection, &job->stop);
            const DbRows rows = connection.select(sql, parameters);
            // A result that arrives after the stop was asked for is thrown away and counts as no
            // result.
            if (!rows.rows.isEmpty() && !job->stop.load() && !EndRequested()) values = rows.rows.first();
          } catch (...) {
            // No count: the list keeps the rows it has.
          }
        }
        {
          const std::lock_guard<std::mutex> lock(job->mutex);
          // Values and flag are written under one lock, so whoever sees finished as true also sees
          // the values that belong to it.
          job->values = values;
          job->finished = true;
        }
        if (QCoreApplication *application = QCoreApplication::instance())
          QMetaObject::invokeMethod(
              application,
              [self, job] {
                // The set may have been opened again, or WaitForCount may have taken the result
                // already. rowCount_ is then empty or another job, and this call does nothing.
                const std::shared_ptr<RecordSet *> set = self.lock();
                if (set && (*set)->rowCount_ == job) (*set)->takeCount();
              },
              Qt::QueuedConnection);
      },
      false, 0);
}

void RecordSet::WaitForCount() {
  // A count that failed or was stopped left the list's end unknown: the
  // move that needs it counts again.
  if (!rowCount_ && countPending_ && !countSql_.isEmpty()) countRowsLater();
  const std::shared_ptr<RowCount> job = rowCount_;
  if (!job) return;
  const auto finished = [job] {
    const std::lock_guard<std::mutex> lock(job->mutex);
    return job->finished;
  };
  // Breaking off the wait sets stop, and the worker then finishes without values. The list keeps
  // the rows it has, and countPending_ stays set.
  if (!finished()) Waiting().WaitFor(DbWaitCaption::Current(), finished, [job] { job->stop = true; });
  // Checked once more because the job may have been taken or replaced during the wait.
  if (rowCount_ == job) takeCount();
}

// Empties rowCount_ before anything else, so that one result is applied once, whether it comes by
// the queued call or through WaitForCount.
void RecordSet::takeCount() {
  const std::shared_ptr<RowCount> job = std::move(rowCount_);
  rowCount_.reset();
  if (!job) return;
  QVariantList values;
  {
    const std::lock_guard<std::mutex> lock(job->mutex);
    values = job->values;
  }
  // Without a count (it failed, or "Avbryt" or a new list stopped it) the
  // list's end stays unknown: it has the rows read until a move beyond them
  // counts again (WaitForCount).
  if (countPending_ && !values.isEmpty()) {
    countPending_ = false;
    // With 100 rows read and 2350 counted, the event announces the places 100 up to but not
    // including 2350. A count below the rows already read is raised to their number and announces
    // nothing.
    const int rows =
        static_cast<int>(std::clamp<qint64>(values.first().toLongLong(), count_, std::numeric_limits<int>::max() - 1));
    if (rows > count_) {
      RecordSetEvent event;
      event.change = RecordSetChange::Counted;
      event.row = count_;
      event.to = rows;
      notifyAbout(event);
      count_ = rows;
      notify(event);
    }
  }
  // Called last, when the list already has its new length, and with an empty list when the count
  // failed, so the caller learns of that too.
  if (counted_) counted_(values);
}

// Does not wait for the worker: stop asks it to give up, and forgetting the job is what makes a
// late result go unheeded.
void RecordSet::dropCount() {
  if (rowCount_) rowCount_->stop = true;
  rowCount_.reset();
  countPending_ = false;
}

// -1 stands both for no key and for a key of several columns; the callers need a single value that
// identifies a row.
int RecordSet::keyColumn() const {
  int column = -1;
  for (const auto &field : fields_) {
    if (!field->key_) continue;
    if (column >= 0) return -1;
    column = field->column_;
  }
  return column;
}

// Places below count_ belong to the statement's rows, those from count_ on to added_. With base_
// 200, 100 rows held and count_ 1000, place 250 is rows_[50], place 1000 is added_[0], and place
// 400 gives null although the list has it. The pointer is good only until rows_ or added_ changes.
const RecordSet::Row *RecordSet::rowAt(int place) const {
  const int held = static_cast<int>(rows_.size());
  if (place >= base_ && place < base_ + held) return &rows_[static_cast<size_t>(place - base_)];
  if (place >= count_ && place < RecordCount()) return &added_[static_cast<size_t>(place - count_)];
  return nullptr;
}

QVariantList RecordSet::keyOf(const Row &row) const {
  QVariantList key;
  for (const int column : keyColumns_) key << row.values.value(column);
  return key;
}

// Turns rows as read into held rows in list order; a backward read arrives last row first and is
// reversed. A row appended through this set is left out when its key turns up, since it already
// stands in added_. The result can thus be shorter than the read.
std::vector<RecordSet::Row> RecordSet::takeRows(const QList<QVariantList> &read, bool reversed) const {
  const int key = addedKeys_.isEmpty() ? -1 : keyColumn();
  std::vector<Row> rows;
  rows.reserve(static_cast<size_t>(read.size()));
  for (const QVariantList &values : read)
    if (key < 0 || !addedKeys_.contains(values.value(key).toString())) rows.push_back(Row{values, nextId_++});
  if (reversed) std::reverse(rows.begin(), rows.end());
  return rows;
}

// Puts rows read for the places base onwards among those held: joined to
// them when they meet, else instead of them. Then no more than
// kHeldWindows windows stay, those nearest to the place keep.
void RecordSet::placeRows(int base, std::vector<Row> rows, int keep) const {
  const int held = static_cast<int>(rows_.size());
  const int end = base + static_cast<int>(rows.size());
  // An empty read must not replace the rows held.
  if (rows.empty()) return;
  if (held > 0 && base == base_ + held) {
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  } else if (held > 0 && end == base_) {
    rows.insert(rows.end(), std::make_move_iterator(rows_.begin()), std::make_move_iterator(rows_.end()));
    rows_ = std::move(rows);
    base_ = base;
  } else {
    // The new rows touch neither edge of those held. rows_ can only be one unbroken stretch, so
    // the old ones are given up.
    rows_ = std::move(rows);
    base_ = base;
  }
  const int most = kHeldWindows * windowRows_;
  const int size = static_cast<int>(rows_.size());
  if (size <= most) return;
  // The windows farthest from the place go.
  int first = std::clamp(keep - base_ - most / 2, 0, size - most);
  // Cuts the tail before the front, while the index first + most still fits. With at most 300
  // rows, 400 held from place 0 and keep at 350, first is 200 limited to 100: the places 100 to
  // 399 stay and base_ becomes 100.
  rows_.erase(rows_.begin() + first + most, rows_.end());
  rows_.erase(rows_.begin(), rows_.begin() + first);
  base_ += first;
}

// Tries to bring a place of the statement's rows into rows_, and does nothing for places held,
// appended or known to have no row. The read may find fewer rows than the count promised, so
// callers must ask rowAt again afterwards.
void RecordSet::hold(int place) const {
  if (place < 0 || place >= count_ || rowAt(place) || place >= missFrom_ || place < missBefore_) return;
  if (keyed())
    readKeyed(place);
  else
    readByNumber(place);
}

// Chooses the shortest way to the window with the place. With the places 100 to 199 held and a
// window of 100, place 250 continues forwards from the last key held and place 50 backwards from
// the first; a place further off is jumped to.
void RecordSet::readKeyed(int place) const {
  using Direction = database::KeyOrder::Direction;
  const int window = windowRows_;
  const int held = static_cast<int>(rows_.size());
  const int end = base_ + held;
  // The window next to those held, from the key of the row at their edge.
  if (held > 0 && place >= end && place < end + window) {
    const DbRows read =
        keyOrder_.Read(*connection_, sql_, parameters_, keyOf(rows_.back()), false, Direction::Forward, window);
    // Fewer rows than asked for: the statement ends there.
    if (read.rows.size() < window) missFrom_ = std::min(missFrom_, end + static_cast<int>(read.rows.size()));
    placeRows(end, takeRows(read.rows, false), place);
    return;
  }
  if (held > 0 && place < base_ && place >= base_ - window) {
    // No more rows are asked for than there are places before base_, so the new base cannot become
    // negative.
    const int wanted = std::min(window, base_);
    const DbRows read = keyOrder_.Read(*connection_, sql_, parameters_, keyOf(rows_.front()), false,
                                       Direction::Backward, wanted);
    if (read.rows.size() < wanted) missBefore_ = std::max(missBefore_, base_ - static_cast<int>(read.rows.size()));
    std::vector<Row> rows = takeRows(read.rows, true);
    // Reckoned from the rows left after takeRows, so that they end exactly at base_ and placeRows
    // joins them to those held.
    const int base = base_ - static_cast<int>(rows.size());
    placeRows(base, std::move(rows), place);
    return;
  }
  // A window further off: the place's window [first, last), reached from the
  // nearest of the list's ends and the rows held by skipping the rows
  // between in the key's index, whose first or last key is read first.
  const int first = std::clamp(place - window / 2, 0, std::max(0, count_ - window));
  const int last = std::min(count_, first + window);
  struct Way {
    qint64 skip;
    QVariantList from;
    Direction direction;
  };
  // With 10000 rows, a window of 100, the places 0 to 99 held and place 9000 wanted, the window is
  // 8950 to 9049. The ways skip 8950 rows from the start, 950 from the end and 8850 from the rows
  // held, so it is read backwards from the end.
  std::vector<Way> ways = {{first, {}, Direction::Forward}, {count_ - last, {}, Direction::Backward}};
  if (held > 0 && first >= end) ways.push_back({first - end, keyOf(rows_.back()), Direction::Forward});
  if (held > 0 && last <= base_) ways.push_back({base_ - last, keyOf(rows_.front()), Direction::Backward});
  const Way way = *std::min_element(ways.begin(), ways.end(), [](const Way &a, const Way &b) { return a.skip < b.skip; });
  const bool forward = way.direction == Direction::Forward;
  QVariantList key = way.from;
  bool inclusive = false;
  if (way.skip > 0) {
    // The key of the window's first row (its last one, read backwards).
    key = keyOrder_.KeyAfter(*connection_, sql_, parameters_, way.from, way.direction, way.skip);
    if (key.isEmpty()) {
      // The list has fewer rows since it was counted: none at this place.
      if (forward)
        missFrom_ = std::min(missFrom_, first);
      else
        missBefore_ = std::max(missBefore_, last);
      return;
    }
    // The key just found belongs to the window and must be read with it. The key of a held row,
    // used when nothing is skipped, must be left out, or that row would be held twice.
    inclusive = true;
  }
  const DbRows read = keyOrder_.Read(*connection_, sql_, parameters_, key, inclusive, way.direction, last - first);
  std::vector<Row> rows = takeRows(read.rows, !forward);
  // A backward read is fixed at the window's end, so where it begins follows from the number of
  // rows received.
  const int base = forward ? first : last - static_cast<int>(rows.size());
  placeRows(base, std::move(rows), place);
}

// The way for an order without usable keys: the window is fetched by its offset in the ordered
// statement.
void RecordSet::readByNumber(int place) const {
  const int window = windowRows_;
  const int end = base_ + static_cast<int>(rows_.size());
  int first = std::clamp(place - window / 2, 0, std::max(0, count_ - window));
  // A neighbouring window starts right at the edge of the rows held instead of around the place,
  // so that the two can be joined.
  if (!rows_.empty() && place >= end && place < end + window) first = end;
  if (!rows_.empty() && place < base_ && place >= base_ - window) first = std::max(0, base_ - window);
  int rows = std::min(window, count_ - first);
  // Stops where the rows held begin, or some would be held twice. With base_ 30, a window of 100
  // and place 10, the read starts at 0 and takes 30 rows, not 100.
  if (first < base_ && first + rows > base_ && !rows_.empty()) rows = base_ - first;
  const DbRows read = SelectFor(*connection_, windowSql(first, rows), parameters_, sql_);
  placeRows(first, takeRows(read.rows, false), place);
}

// The rows around a place whose key is known: half a window before it, the
// rest from it on.
void RecordSet::holdAround(int place, const QVariantList &key) const {
  using Direction = database::KeyOrder::Direction;
  const int before = std::min(place, windowRows_ / 2);
  std::vector<Row> rows;
  if (before > 0)
    rows = takeRows(keyOrder_.Read(*connection_, sql_, parameters_, key, false, Direction::Backward, before).rows,
                    true);
  const int base = place - static_cast<int>(rows.size());
  std::vector<Row> after = takeRows(
      keyOrder_.Read(*connection_, sql_, parameters_, key, true, Direction::Forward, windowRows_ - before).rows,
      false);
  rows.insert(rows.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
  // The rows held go first: the new place may be an estimate, and joining rows numbered in two
  // ways would put some at wrong places.
  rows_.clear();
  placeRows(base, std::move(rows), place);
}

// Reads a cell's row without moving the cursor and without letting a DbError out. An error is kept
// in readError_ and ends further reading, so cells not held stay empty until the set is opened
// again; otherwise each cell asked for would repeat the failing statement.
const RecordSet::Row *RecordSet::cellRow(int row) const {
  if (row < 0 || row >= RecordCount()) return nullptr;
  if (const Row *held = rowAt(row)) return held;
  if (!windowed() || !readError_.isEmpty()) return nullptr;
  // Far from the rows at estimated places: empty until their count is taken
  // (the listeners then hear of it and ask again).
  if (needsExactPlaces(row)) return nullptr;
  try {
    hold(row);
  } catch (const DbError &error) {
    // Refused while the connection waits for another statement: empty
    // until asked again once the wait has ended.
    if (error.givenKind() == DbFailure::StillWaiting) {
      rowsPutOff_ = true;
      return nullptr;
    }
    readError_ = error.message();
    return nullptr;
  }
  return rowAt(row);
}

// Returns a place in the list, not an index in rows_. SameValue lets the text "17" find the
// integer 17, and the first match wins, with the statement's rows before the appended ones.
int RecordSet::findHeld(int column, const QVariant &value) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (SameValue(rows_[i].values.value(column), value)) return base_ + static_cast<int>(i);
  for (size_t i = 0; i < added_.size(); ++i)
    if (SameValue(added_[i].values.value(column), value)) return count_ + static_cast<int>(i);
  return -1;
}

// Goes from the cheapest way to the dearest: the rows held, the same rows at their exact places,
// the row's key, the list's count, and last a read around the row's place. The cursor moves only
// when the row is found. An unknown field name throws instead of giving false.
bool RecordSet::LocateRow(const QString &fieldName, const QVariant &value) {
  if (!Active()) return false;
  const RecordField *field = FieldByName(fieldName);
  int at = findHeld(field->column_, value);
  // A row placed by counting: the rows held take their exact places first.
  if (at < 0 && placeCount_) {
    takePlace();
    at = findHeld(field->column_, value);
  }
  // A row beyond those read: found in the list as counted, once it is in
  // the list at all (a card the new list lacks waits for no count).
  if (at < 0 && countPending_) {
    if (keyed() && keyOrder_.KeyOfRow(*connection_, rowSql(), parameters_, field->name_, value).isEmpty()) return false;
    WaitForCount();
  }
  if (at < 0 && windowed() && count_ > static_cast<int>(rows_.size())) {
    if (keyed()) {
      // The row's key and its place: one wait.
      QVariantList key;
      qint64 place = 0;
      connection_->waitAsOne([&] {
        key = keyOrder_.KeyOfRow(*connection_, rowSql(), parameters_, field->name_, value);
        if (!key.isEmpty()) place = keyOrder_.CountBefore(*connection_, sql_, parameters_, key, count_);
      });
      if (key.isEmpty()) return false;
      if (place >= count_) return false;  // a row the list did not have when it was counted
      holdAround(static_cast<int>(place), key);
    } else {
      const qint64 place =
          database::PlaceInOrder(*connection_, sql_, parameters_, windowOrder_, field->name_, value);
      // PlaceInOrder counts from 1, unlike CountBefore above, whose number of preceding rows is
      // itself the place from 0. Hence the test against 1 and the subtraction for hold.
      if (place < 1 || place > count_) return false;
      hold(static_cast<int>(place) - 1);
    }
    at = findHeld(field->column_, value);
  }
  if (at < 0) return false;
  moveTo(at);
  bof_ = eof_ = false;
  return true;
}

// Shows the row at once at a guessed place while a thread counts the true one; takePlace then
// shifts the list by the difference. With the hint 500 and a true place of 620, the rows held and
// the cursor move by 120.
bool RecordSet::LocateRowPlacedLater(const QString &fieldName, const QVariant &value, int placeHint) {
  if (!Active()) return false;
  const RecordField *field = FieldByName(fieldName);
  // Counting the places of a list no longer than the rows held costs no
  // more than reading them: placed at once.
  if (!windowed() || !keyed() || count_ <= kHeldWindows * windowRows_ || findHeld(field->column_, value) >= 0)
    return LocateRow(fieldName, value);
  if (placeCount_) takePlace();
  const QVariantList key = keyOrder_.KeyOfRow(*connection_, rowSql(), parameters_, field->name_, value);
  if (key.isEmpty()) return false;
  const int place = std::clamp(placeHint, 0, count_ - 1);
  const int askedBefore = std::min(place, windowRows_ / 2);
  holdAround(place, key);
  const int held = static_cast<int>(rows_.size());
  int at = findHeld(field->column_, value);
  if (at < 0) return LocateRow(fieldName, value);  // changed since its key was read
  // The list ends where a read by key stopped short; the rows stay within
  // the list's places.
  missFrom_ = std::numeric_limits<int>::max();
  missBefore_ = 0;
  // Fewer rows before the found one than asked for means that the list begins there. With the hint
  // 500, a window of 100 and only 20 rows before it, base_ is 480, and the places 0 to 479 count
  // as having no row until the true place is known. The next line does the same for the list's
  // end.
  if (at - base_ < askedBefore) missBefore_ = base_;
  if (base_ + held - at < windowRows_ - askedBefore) missFrom_ = base_ + held;
  const int over = std::max(0, base_ + held - count_);
  if (over > 0) {
    // Rows reaching past the end slide back, limits included: with 1000 rows in the list, base_
    // 950 and 60 held, over is 10 and base_ becomes 940. The row's place must then be looked up
    // anew.
    base_ -= std::min(over, base_);
    if (missBefore_ > 0) missBefore_ = base_;
    if (missFrom_ != std::numeric_limits<int>::max()) missFrom_ = base_ + held;
    at = findHeld(field->column_, value);
  }
  // The reference point for takePlace, which measures the shift from here. It must be the final
  // guess, after the rows have been slid into the list.
  estimatedPlace_ = at;
  countPlaceLater(key);
  moveTo(at);
  bof_ = eof_ = false;
  return true;
}

// Runs like countRowsLater but cannot be stopped. A set that has been closed or reopened, or has
// already taken its place, no longer points to this job, and the result is ignored.
void RecordSet::countPlaceLater(const QVariantList &key) {
  auto count = std::make_shared<PlaceCount>();
  placeCount_ = count;
  estimatedKey_ = key;
  const QString connectionString = connection_->connectionString();
  // The database exists by now, so a connection opened with Create is repeated as Existing and the
  // worker cannot make a new one.
  const DbConnection::OpenMode mode =
      connection_->openMode() == DbConnection::OpenMode::Create ? DbConnection::OpenMode::Existing
                                                                : connection_->openMode();
  const database::KeyOrder order = keyOrder_;
  const QString sql = sql_;
  const QVariantList parameters = parameters_;
  const qint64 total = count_;
  const std::weak_ptr<RecordSet *> self = self_;
  DoWithThread(
      [=] {
        qint64 before = -1;
        {
          DbConnection connection;
          try {
            connection.open(connectionString, mode);
            before = order.CountBefore(connection, sql, parameters, key, total);
          } catch (...) {
            // Counted on the set's own connection when the place is taken.
          }
        }
        {
          const QMutexLocker lock(&count->mutex);
          count->before = before;
          count->finished = true;
          // Wakes a takePlace that is already waiting; the queued call further down serves the
          // case where nobody waits.
          count->counted.wakeAll();
        }
        if (QCoreApplication *application = QCoreApplication::instance())
          QMetaObject::invokeMethod(
              application,
              [self, count] {
                const std::shared_ptr<RecordSet *> set = self.lock();
                if (set && (*set)->placeCount_ == count) (*set)->takePlace();
              },
              Qt::QueuedConnection);
      },
      false, 0);
}

void RecordSet::WaitForPlace() {
  if (placeCount_) takePlace();
}

// True for a place that would have to be jumped to while the numbering is still a guess. The rows
// held and the window on either side are excepted, because they are read on from a held key and
// are right relative to the others whatever the guess.
bool RecordSet::needsExactPlaces(int place) const {
  if (!placeCount_ || place < 0 || place >= count_ || rowAt(place) || place >= missFrom_ || place < missBefore_)
    return false;
  const int held = static_cast<int>(rows_.size());
  const int end = base_ + held;
  if (held > 0 && ((place >= end && place < end + windowRows_) || (place < base_ && place >= base_ - windowRows_)))
    return false;
  return true;
}

void RecordSet::settlePlaceFor(int place) {
  if (needsExactPlaces(place)) takePlace();
}

// Puts the exact place instead of the estimate, and may block: it waits for the worker, and counts
// on the set's own connection if the worker gave nothing in time. base_, the cursor and the limits
// of the known gaps all move by the same difference, so the rows keep their order among
// themselves.
void RecordSet::takePlace() {
  const std::shared_ptr<PlaceCount> count = std::move(placeCount_);
  // With placeCount_ empty the numbering counts as exact, so the steps below do not lead back into
  // this method.
  placeCount_.reset();
  if (!count) return;
  qint64 before = -1;
  {
    const QMutexLocker lock(&count->mutex);
    const QDeadlineTimer limit(kPlaceWaitMs);
    // wait lets go of the mutex while it sleeps, so the worker can store its result. The loop asks
    // again after a wake-up without one and ends when the time limit has passed.
    while (!count->finished && count->counted.wait(&count->mutex, limit)) {
    }
    if (count->finished) before = count->before;
  }
  if (before < 0) {
    try {
      before = keyOrder_.CountBefore(*connection_, sql_, parameters_, estimatedKey_, count_);
    } catch (const DbError &) {
      before = -1;
    }
  }
  // A row the list no longer has, or a count that failed: the rows keep the
  // places they stand at.
  const int by = before >= 0 && before < count_ ? static_cast<int>(before) - estimatedPlace_ : 0;
  const int held = static_cast<int>(rows_.size());
  RecordSetEvent event;
  // The event names the stretch from row up to but not including to by its old places, widened to
  // take in the cursor, and by tells how far it moves. It goes out before base_ changes, while the
  // old places still hold.
  event.change = RecordSetChange::Shifted;
  event.row = held > 0 ? base_ : pos_;
  event.to = held > 0 ? base_ + held : pos_ + 1;
  if (pos_ >= 0 && pos_ < count_) {
    event.row = std::min(event.row, pos_);
    event.to = std::max(event.to, pos_ + 1);
  }
  event.by = by;
  notifyAbout(event);
  base_ += by;
  if (base_ < 0 || base_ + held > count_) {
    // The list changed meanwhile: its rows are read again where asked for.
    rows_.clear();
    base_ = 0;
  }
  if (pos_ >= 0 && pos_ < count_) pos_ = std::clamp(pos_ + by, 0, count_ - 1);
  // The limits move with the rows. One that lands at or beyond the list's end says nothing any
  // more and returns to the value for unknown.
  if (missFrom_ != std::numeric_limits<int>::max())
    missFrom_ = missFrom_ + by >= count_ ? std::numeric_limits<int>::max() : std::max(0, missFrom_ + by);
  if (missBefore_ > 0) missBefore_ = std::max(0, missBefore_ + by);
  notify(event);
}

// Drops rows, fields and an unsaved edit, but keeps the statement and its parameters, so Open can
// run it again. Pointers to this set's RecordFields are invalid afterwards, as they are after a
// reopening.
void RecordSet::Close() {
  dropCount();
  if (!Active()) return;
  placeCount_.reset();
  RecordSetEvent reset;
  notifyAbout(reset);
  state_ = DataSetState::Inactive;
  fields_.clear();
  rows_.clear();
  added_.clear();
  addedKeys_.clear();
  current_ = Row{};
  buffer_.clear();
  sort_.clear();
  readError_.clear();
  missFrom_ = std::numeric_limits<int>::max();
  missBefore_ = 0;
  count_ = 0;
  base_ = 0;
  keyOrder_ = database::KeyOrder();
  keyColumns_.clear();
  pos_ = -1;
  bof_ = eof_ = true;
  notify(reset);
}

// --- Cursor -------------------------------------------------------------------

void RecordSet::moveTo(int place) {
  // An edit under way is saved before the cursor leaves its row; when Post throws, the cursor
  // stays and the edit goes on. bof_ and eof_ are left to the callers.
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  settlePlaceFor(place);
  if (place < 0 || place >= RecordCount()) {
    pos_ = -1;
    current_ = Row{};
    return;
  }
  if (windowed()) {
    // The row is read first and then copied into current_. The copy keeps the cursor's values
    // readable after cell reads elsewhere have pushed its window out of rows_.
    hold(place);
    const Row *row = rowAt(place);
    // A row the list lost since it was counted has no values.
    current_ = row ? *row : Row{};
  }
  pos_ = place;
}

void RecordSet::First() {
  moveTo(IsEmpty() ? -1 : 0);
  bof_ = true;
  eof_ = IsEmpty();
}

void RecordSet::Last() {
  // Until the count arrives, count_ is just the number of rows read, say 100 of 2350, and the
  // cursor would stop in the middle of the list.
  if (countPending_) WaitForCount();
  moveTo(RecordCount() - 1);
  eof_ = true;
  bof_ = IsEmpty();
}

// eof_ becomes true when a step finds no further row, not on reaching the last one, so a loop that
// runs until the end still handles the last row.
void RecordSet::Next() {
  if (countPending_ && pos_ + 1 >= count_) WaitForCount();
  if (pos_ + 1 < RecordCount()) {
    // Settled before the target is worked out, because takePlace may change pos_. Otherwise pos_ +
    // 1 would be a place in the old numbering.
    settlePlaceFor(pos_ + 1);
    moveTo(pos_ + 1);
    bof_ = false;
  } else {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
    eof_ = true;
  }
}

void RecordSet::Prior() {
  if (pos_ > 0) {
    settlePlaceFor(pos_ - 1);
    moveTo(pos_ - 1);
    eof_ = false;
  } else {
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
    bof_ = true;
  }
}

// Returns the rows really moved, with their sign. From row 8 of 10, MoveBy(5) moves 2 and sets
// eof_, while MoveBy(-3) moves 3 back and sets no end flag. Saving comes first, because an
// inserted row changes both the length and the cursor.
int RecordSet::MoveBy(int distance) {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  if (countPending_ && pos_ + distance >= count_) WaitForCount();
  // A place far off is counted from the current row's exact place.
  if (pos_ >= 0 && !IsEmpty()) settlePlaceFor(std::clamp(pos_ + distance, 0, RecordCount() - 1));
  int moved = 0;
  if (distance > 0) {
    moved = std::min(distance, RecordCount() - 1 - pos_);
    if (moved > 0) {
      moveTo(pos_ + moved);
      bof_ = false;
    }
    if (distance > moved) eof_ = true;
  } else if (distance < 0) {
    moved = -std::min(-distance, pos_);
    if (moved < 0) {
      moveTo(pos_ + moved);
      eof_ = false;
    }
    if (distance < moved) bof_ = true;
  }
  return moved;
}

// Counts from 1. A number outside the list is ignored and leaves the cursor where it is.
void RecordSet::SetRecNo(int recNo) {
  if (countPending_ && recNo > count_) WaitForCount();
  if (recNo < 1 || recNo > RecordCount()) return;
  moveTo(recNo - 1);
  bof_ = eof_ = false;
}

int RecordSet::RecNo() const { return pos_ < 0 ? 0 : pos_ + 1; }

RecordSet::Bookmark RecordSet::GetBookmark() const {
  // A place that is only estimated would not lead back to the row.
  if (placeCount_) const_cast<RecordSet *>(this)->takePlace();
  // In a windowed set a bookmark is the place counted from 1, so it points to another row once one
  // before it has been removed. Without windows it is the row's id, which follows the row through
  // a sort. 0 means no row.
  if (windowed()) return pos_ < 0 ? 0 : pos_ + 1;
  const Row *row = currentRow();
  return row ? row->id : 0;
}

void RecordSet::GotoBookmark(Bookmark bookmark) {
  if (windowed()) {
    if (bookmark < 1 || bookmark > RecordCount())
      throw DbError(QStringLiteral("Bokmärket finns inte längre i datamängden."));
    moveTo(static_cast<int>(bookmark) - 1);
    bof_ = eof_ = false;
    return;
  }
  // Without windows base_ is 0, so the index in rows_ is also the place.
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].id != bookmark) continue;
    moveTo(static_cast<int>(i));
    bof_ = eof_ = false;
    return;
  }
  throw DbError(QStringLiteral("Bokmärket finns inte längre i datamängden."));
}

// Calls may be nested, and each needs its EnableControls. Meanwhile events are not sent on; the
// last EnableControls sends one reset in their stead, and none when nothing happened.
void RecordSet::DisableControls() { ++disabled_; }

void RecordSet::EnableControls() {
  if (disabled_ == 0) return;
  if (--disabled_ > 0 || !pending_) return;
  pending_ = false;
  const RecordSetEvent reset;
  notifyAbout(reset);
  notify(reset);
}

// --- Fields -------------------------------------------------------------------

RecordField *RecordSet::FindField(const QString &name) const {
  // Letter case does not matter and the first match wins. The pointer belongs to the set and ends
  // with the next opening or Close.
  for (const auto &field : fields_)
    if (field->name_.compare(name, Qt::CaseInsensitive) == 0) return field.get();
  return nullptr;
}

RecordField *RecordSet::FieldByName(const QString &name) const {
  RecordField *field = FindField(name);
  if (!field) throw DbError(FormatText(QStringLiteral("Fältet %s finns inte."), {name}));
  return field;
}

const RecordSet::Row *RecordSet::currentRow() const {
  if (pos_ < 0 || pos_ >= RecordCount()) return nullptr;
  // The held row comes first, since it has the latest values; current_ stands in when its window
  // has been let go. An empty current_ means that there is no row at the cursor's place.
  if (const Row *held = rowAt(pos_)) return held;
  return current_.values.isEmpty() ? nullptr : &current_;
}

// During an edit the fields see the buffer, so a value set is visible through them at once. Cell
// reads take the rows themselves and show the old value until Post.
const QVariantList *RecordSet::currentValues() const {
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return &buffer_;
  const Row *row = currentRow();
  return row ? &row->values : nullptr;
}

// fieldIndex is the place among the columns as they are now arranged, hence the way through the
// field to its column_.
QVariant RecordSet::CellValue(int row, int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldCount()) return {};
  const Row *held = cellRow(row);
  return held ? held->values.value(Field(fieldIndex)->column_) : QVariant();
}

QString RecordSet::CellText(int row, int fieldIndex) const {
  if (fieldIndex < 0 || fieldIndex >= FieldCount()) return {};
  const RecordField *field = Field(fieldIndex);
  if (IsBinaryKind(field->kind_)) return QString();
  const Row *held = cellRow(row);
  return held ? ValueText(field->kind_, held->values.value(field->column_)) : QString();
}

// Rearranges fields_ alone and leaves the rows' value lists as they are. to is the place in the
// finished order, as the insertion follows the removal: moving 0 to 2 turns A, B, C, D into B, C,
// A, D.
void RecordSet::moveField(int from, int to) {
  const int count = FieldCount();
  if (from < 0 || from >= count) return;
  to = std::clamp(to, 0, count - 1);
  if (from == to) return;
  RecordSetEvent event;
  event.change = RecordSetChange::ColumnMoved;
  event.row = from;
  event.to = to;
  notifyAbout(event);
  auto moving = std::move(fields_[static_cast<size_t>(from)]);
  fields_.erase(fields_.begin() + from);
  fields_.insert(fields_.begin() + to, std::move(moving));
  notify(event);
}

// --- Editing ------------------------------------------------------------------

void RecordSet::requireRecord(const char *action) const {
  if (!Active())
    throw DbError(FormatText(QStringLiteral("%s: datamängden är stängd."), {QString::fromUtf8(action)}));
  if (!currentRow())
    throw DbError(FormatText(QStringLiteral("%s: datamängden har ingen aktuell post."),
                             {QString::fromUtf8(action)}));
}

void RecordSet::requireWritable() const {
  if (!Active()) throw DbError(QStringLiteral("Datamängden är stängd."));
  if (!readOnlyReason_.isEmpty())
    throw DbError(FormatText(QStringLiteral("Frågans poster kan inte ändras: %s"), {readOnlyReason_}));
}

// Copies the current row into the buffer and runs no statement, so nothing is locked in the
// database. A second call during an edit returns early, otherwise it would overwrite the values
// entered so far.
void RecordSet::Edit() {
  requireWritable();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  requireRecord("Ändra");
  buffer_ = currentRow()->values;
  state_ = DataSetState::Edit;
}

void RecordSet::Append() {
  requireWritable();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // A row appended goes after the list's counted rows; without a count,
  // after the rows read, which are then the list.
  if (countPending_) WaitForCount();
  countPending_ = false;
  buffer_ = QVariantList();
  // One null for each column, because the buffer is indexed by column_ just like a row and must
  // have the same length.
  for (int i = 0; i < FieldCount(); ++i) buffer_.append(QVariant());
  state_ = DataSetState::Insert;
}

// pos_ has not moved since Append or Edit, so the cursor is still on the row it stood on before.
void RecordSet::Cancel() {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  buffer_.clear();
  state_ = DataSetState::Browse;
}

void RecordSet::checkFieldSizes() const {
  for (const auto &field : fields_) {
    if (!field->fromTable_) continue;
    const QVariant &value = buffer_.at(field->column_);
    // A size of 0 means that no limit is known. Length is counted in UTF-16 units, so a character
    // outside the basic plane counts as two.
    if (IsTextKind(field->kind_) && field->size_ > 0 && !value.isNull() &&
        value.toString().size() > field->size_)
      throw DbError(FormatText(QStringLiteral("Texten i fältet %s är längre än %d tecken."),
                               {field->name_, field->size_}));
  }
}

// SQLite keeps dates and times as text: they are written in the same form
// they are read back in, so that a later WHERE on the original value matches.
QVariant RecordSet::bindable(const QVariant &value) const {
  if (value.isNull() || connection_->backend() != DbBackend::SQLite) return value;
  return SQLiteStoredValue(value);
}

// Builds the conditions that find the row as it was read. With a key these are the key columns
// and, unless keyOnly, the old values of the fields being changed: with key Id 7 and Namn changed
// from A to B, they are [Id] = ? and [Namn] = ? with 7 and A. Two users changing the same field
// thus collide, while changes to different fields both go through. Without a key, the comparable
// table fields all take part.
QStringList RecordSet::whereFor(const QVariantList &original, bool keyOnly, QVariantList &values,
                                bool &byKey) const {
  QStringList terms;
  byKey = false;
  for (const auto &field : fields_)
    if (field->key_) byKey = true;
  for (const auto &field : fields_) {
    if (!field->fromTable_) continue;
    const bool wanted = byKey ? (field->key_ || (!keyOnly && Comparable(field.get()) &&
                                                 !SameValue(buffer_.value(field->column_),
                                                            original.at(field->column_))))
                              : Comparable(field.get());
    if (!wanted) continue;
    const QVariant &value = original.at(field->column_);
    // In SQL a comparison with NULL is not true even for NULL, so this term needs IS NULL and
    // binds no value.
    if (value.isNull()) {
      terms.append(QStringLiteral("[%1] IS NULL").arg(field->name_));
    } else {
      // The value goes after those already in the list. For an UPDATE these are the SET values,
      // and the order must match that of the question marks.
      terms.append(QStringLiteral("[%1] = ?").arg(field->name_));
      values.append(value);
    }
  }
  return terms;
}

void RecordSet::Post() {
  if (state_ == DataSetState::Edit) {
    postEdit();
  } else if (state_ == DataSetState::Insert) {
    postInsert();
  } else {
    throw DbError(QStringLiteral("Posten kan inte sparas: datamängden är inte i redigeringsläge."));
  }
}

// Writes the buffer as a new row and puts it at the end of the list, whatever the statement's
// order or conditions say. The list is changed after the statement has succeeded, so a failure
// leaves the set in the insert state with its values.
void RecordSet::postInsert() {
  requireWritable();
  checkFieldSizes();
  QStringList names;
  QStringList marks;
  QVariantList values;
  const RecordField *autoField = nullptr;
  for (const auto &field : fields_) {
    if (!field->fromTable_) continue;
    if (field->autoIncrement_) {
      autoField = field.get();
      if (buffer_.at(field->column_).isNull()) continue;
    }
    // A null field is left out of the statement, so the table's own default applies. The row kept
    // here still shows null for it until it is read again.
    if (buffer_.at(field->column_).isNull()) continue;
    names.append(QStringLiteral("[%1]").arg(field->name_));
    marks.append(QStringLiteral("?"));
    values.append(bindable(buffer_.at(field->column_)));
  }
  QString sql = QStringLiteral("INSERT INTO [%1] ").arg(table_);
  sql += names.isEmpty() ? QStringLiteral("DEFAULT VALUES")
                         : QStringLiteral("(%1) VALUES (%2)").arg(names.join(QLatin1String(", ")),
                                                                 marks.join(QLatin1String(", ")));
  // The row is kept in the form the database gives back, since its values may become the original
  // values in the WHERE of a later edit.
  QVariantList row = buffer_;
  for (int i = 0; i < row.size(); ++i) row[i] = bindable(row[i]);
  if (autoField && buffer_.at(autoField->column_).isNull()) {
    // PostgreSQL returns the new number from the INSERT itself; on the other backends it is asked
    // of the query that ran the INSERT. A number entered by hand takes neither way.
    if (connection_->backend() == DbBackend::PostgreSQL) {
      sql += QStringLiteral(" RETURNING [%1]").arg(autoField->name_);
      row[autoField->column_] = connection_->selectValue(sql, values).toLongLong();
    } else {
      QSqlQuery query = connection_->run(sql, values);
      row[autoField->column_] = query.lastInsertId().toLongLong();
    }
  } else {
    connection_->execute(sql, values);
  }

  RecordSetEvent event;
  event.change = RecordSetChange::RowInserted;
  event.row = RecordCount();
  notifyAbout(event);
  if (windowed()) {
    // After the statement's rows; its windows leave it out from now on.
    added_.push_back(Row{row, nextId_++});
    current_ = added_.back();
    // takeRows compares keys with this set, so the row is not shown a second time when a window
    // read later contains it.
    if (const int key = keyColumn(); key >= 0) addedKeys_.insert(row.value(key).toString());
  } else {
    rows_.push_back(Row{row, nextId_++});
    ++count_;
  }
  buffer_.clear();
  state_ = DataSetState::Browse;
  pos_ = RecordCount() - 1;
  bof_ = eof_ = false;
  notify(event);
}

// Writes the fields that differ from the row as it was read. The WHERE is made from the old
// values, which must therefore still be in current; the held row is overwritten after the
// statement has succeeded.
void RecordSet::postEdit() {
  requireWritable();
  const Row *current = currentRow();
  if (!current) throw DbError(QStringLiteral("Posten kan inte sparas: ingen aktuell post."));
  QStringList sets;
  QVariantList values;
  for (const auto &field : fields_) {
    if (!field->fromTable_ || SameValue(buffer_.at(field->column_), current->values.at(field->column_)))
      continue;
    sets.append(QStringLiteral("[%1] = ?").arg(field->name_));
    values.append(bindable(buffer_.at(field->column_)));
  }
  // With nothing changed no statement is run, and the edit simply ends.
  if (sets.isEmpty()) {
    Cancel();
    return;
  }
  checkFieldSizes();
  bool byKey = false;
  const QStringList where =
      whereFor(current->values, criteria_ == UpdateCriteria::KeyOnly, values, byKey);
  QString sql = QStringLiteral("UPDATE [%1] SET %2").arg(table_, sets.join(QLatin1String(", ")));
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QLatin1String(" AND "));
  {
    WriteTransaction transaction(*connection_);
    const qint64 affected = connection_->execute(sql, values);
    // Without a key, several rows may have the same original values. The exception leaves the
    // block before the commit.
    if (affected > 1)
      throw DbError(FormatText(
          QStringLiteral("Posten sparades inte: ändringen skulle ha gällt %d poster."), {affected}));
    transaction.commit();
    // No row matched: it was changed or removed after it was read. The edit state and the buffer
    // stay, so the caller can still show the values or call Cancel.
    if (affected == 0) throw DbError(QString::fromUtf8(kConflict));
  }
  QVariantList row = buffer_;
  for (int i = 0; i < row.size(); ++i) row[i] = bindable(row[i]);
  const int held = static_cast<int>(rows_.size());
  // The row may stand in rows_, in added_ or, if its window has been let go, in neither. current_
  // is brought up to date in each case.
  if (pos_ >= base_ && pos_ < base_ + held)
    rows_[static_cast<size_t>(pos_ - base_)].values = row;
  else if (pos_ >= count_)
    added_[static_cast<size_t>(pos_ - count_)].values = row;
  current_.values = row;
  buffer_.clear();
  state_ = DataSetState::Browse;
  RecordSetEvent event;
  event.change = RecordSetChange::RowChanged;
  event.row = pos_;
  notifyAbout(event);
  notify(event);
}

// For a row not yet saved this just cancels the insertion. During an edit the changes are dropped
// and the stored row is deleted.
void RecordSet::Delete() {
  requireWritable();
  if (state_ == DataSetState::Insert) {
    Cancel();
    return;
  }
  Cancel();
  requireRecord("Ta bort");
  if (countPending_) WaitForCount();
  countPending_ = false;
  // The places after the row move up: from their exact places.
  if (placeCount_) takePlace();
  const Row *current = currentRow();
  QVariantList values;
  bool byKey = false;
  // With a key, the key alone finds the row, so another user's change to its other fields does not
  // stop the deletion. buffer_ is empty here, and the keyOnly argument keeps whereFor from
  // comparing with it.
  const QStringList where = whereFor(current->values, true, values, byKey);
  QString sql = QStringLiteral("DELETE FROM [%1]").arg(table_);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QLatin1String(" AND "));
  {
    WriteTransaction transaction(*connection_);
    const qint64 affected = connection_->execute(sql, values);
    if (affected > 1)
      throw DbError(FormatText(
          QStringLiteral("Posten togs inte bort: borttagningen skulle ha gällt %d poster."), {affected}));
    transaction.commit();
    if (affected == 0) throw DbError(QString::fromUtf8(kConflict));
  }
  RecordSetEvent event;
  event.change = RecordSetChange::RowRemoved;
  event.row = pos_;
  notifyAbout(event);
  // Noted before the list gets shorter. After deleting the last row the cursor steps back to the
  // new last one, and eof_ tells that nothing follows.
  const bool wasLast = pos_ == RecordCount() - 1;
  const int held = static_cast<int>(rows_.size());
  if (pos_ >= count_) {
    added_.erase(added_.begin() + (pos_ - count_));
  } else {
    // The statement gives one row fewer: the places after it move up.
    if (pos_ >= base_ && pos_ < base_ + held)
      rows_.erase(rows_.begin() + (pos_ - base_));
    else if (pos_ < base_)
      --base_;
    // When the cursor's row lay before the rows held, base_ has gone down as well: deleting place
    // 50 with base_ 200 makes it 199. rows_[0] then again stands at its true place.
    --count_;
  }
  if (pos_ >= RecordCount()) pos_ = RecordCount() - 1;
  if (windowed()) {
    // The row now at the place becomes the current one.
    try {
      moveTo(pos_);
    } catch (const DbError &) {
      // The deletion is complete by now, so an error in reading the following row is not reported
      // as its failure; the place is just left without values.
      current_ = Row{};
    }
  }
  bof_ = IsEmpty() || pos_ == 0;
  eof_ = IsEmpty() || wasLast;
  notify(event);
}

// --- Sort ---------------------------------------------------------------------

void RecordSet::SetSort(const QString &sort) {
  // Takes field names separated by commas, each with an optional ASC or DESC, as in "Namn DESC,
  // [Kort nr]". All names are looked up before anything changes, so an unknown one throws and
  // leaves the order as it was.
  struct Key {
    const RecordField *field;
    bool descending;
  };
  std::vector<Key> keys;
  for (const QString &part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    bool descending = false;
    // The last word is a direction only when a name stands before it, so a field called Desc can
    // be sorted by.
    if (words.size() > 1 && words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
      descending = true;
      words.removeLast();
    } else if (words.size() > 1 && words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
      words.removeLast();
    }
    const QString name = Unquote(words.join(QLatin1Char(' ')));
    keys.push_back(Key{FieldByName(name), descending});
  }
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) Post();
  // With a window size set the text is just remembered: rows_ may then be a mere part of the list,
  // and sorting that part would not give the list's order.
  if (windowRows_ > 0) {
    sort_ = sort;
    return;
  }

  const QCollator &collator = SwedishCollator();
  const auto compare = [&](const Row &a, const Row &b) {
    for (const Key &key : keys) {
      const QVariant &x = a.values.at(key.field->column_);
      const QVariant &y = b.values.at(key.field->column_);
      int order = 0;
      if (x.isNull() || y.isNull()) {
        // A null comes before any value in ascending order and so ends up last in descending
        // order; two nulls leave the decision to the next key.
        order = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
      } else if (IsTextKind(key.field->kind_) || (x.typeId() == QMetaType::QString &&
                                                   y.typeId() == QMetaType::QString &&
                                                   key.field->kind_ == FieldKind::Unknown)) {
        order = collator.compare(x.toString(), y.toString());
      } else {
        const QPartialOrdering ordering = QVariant::compare(x, y);
        order = ordering == QPartialOrdering::Less ? -1 : ordering == QPartialOrdering::Greater ? 1 : 0;
      }
      if (order != 0) return key.descending ? order > 0 : order < 0;
    }
    return false;
  };

  std::vector<int> order(rows_.size());
  std::iota(order.begin(), order.end(), 0);
  // Indexes are sorted instead of rows, so that the listeners can be given the permutation before
  // a row has moved. The stable sort keeps rows with equal keys in their present order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return compare(rows_[static_cast<size_t>(a)], rows_[static_cast<size_t>(b)]);
  });
  RecordSetEvent event;
  event.change = RecordSetChange::Layout;
  event.permutation.assign(rows_.size(), 0);
  // order gives the old index for a new place; the permutation is its inverse and gives the new
  // place for an old index. The order 2, 0, 1 makes the permutation 1, 2, 0, and old row 2 comes
  // first.
  for (size_t i = 0; i < order.size(); ++i) event.permutation[static_cast<size_t>(order[i])] = static_cast<int>(i);
  notifyAbout(event);
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  for (const int index : order) sorted.push_back(std::move(rows_[static_cast<size_t>(index)]));
  rows_ = std::move(sorted);
  // The cursor stays on its row, not on its place.
  if (pos_ >= 0) pos_ = event.permutation[static_cast<size_t>(pos_)];
  sort_ = sort;
  notify(event);
}

// --- Listeners ----------------------------------------------------------------

void RecordSet::AddListener(RecordSetListener *listener) { listeners_.push_back(listener); }

// The set does not own its listeners, so one must be removed before it is destroyed. Not to be
// called from a listener's own callback, because the notifying loops run over this same list.
void RecordSet::RemoveListener(RecordSetListener *listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RecordSet::notifyAbout(const RecordSetEvent &event) {
  // Remembers that something was held back, which EnableControls later makes good with a reset.
  // notify can simply return, since the changes here call this method first.
  if (disabled_ > 0) {
    pending_ = true;
    return;
  }
  for (RecordSetListener *listener : listeners_) listener->recordSetAboutToChange(event);
}

void RecordSet::notify(const RecordSetEvent &event) {
  if (disabled_ > 0) return;
  for (RecordSetListener *listener : listeners_) listener->recordSetChanged(event);
}
