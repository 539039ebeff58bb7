// A record set over one statement: Open reads every row with its field
// descriptions and releases the statement at once (no open read holds a lock
// on an SQLite file). A windowed set has every row of its ordered statement
// at its place but holds only a few windows of them, those around the rows
// last asked for; each window is one statement read to its end, found from
// the sort key of a row held (database::KeyOrder), so that a place far down
// the list is read without reading the rows before it. The cursor, the
// editing states and the field access follow the class library's datasets;
// edits go back to the table as parameterised statements, with an optimistic
// check that turns a lost update into an error.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <limits>
#include <memory>
#include <functional>
#include <utility>
#include <vector>

#include "database/field_kind.h"
#include "database/row_place.h"

class DbConnection;
class RecordSet;

enum class DataSetState { Inactive, Browse, Edit, Insert };

// How UPDATE and DELETE find their row: by the key and the original values
// (a row changed elsewhere is not overwritten), or by the key alone.
enum class UpdateCriteria { KeyAndOriginalValues, KeyOnly };

class RecordField {
 public:
  RecordField(RecordSet *owner, int column) : owner_(owner), column_(column) {}

  RecordSet *Owner() const { return owner_; }
  const QString &FieldName() const { return name_; }
  FieldKind Kind() const { return kind_; }
  // The declared size of a text field (characters); 0 when none.
  int Size() const { return size_; }
  // The table the field comes from; empty for an expression.
  const QString &Table() const { return table_; }
  bool IsKey() const { return key_; }
  bool CanModify() const;
  QString DisplayLabel() const { return label_.isEmpty() ? name_ : label_; }
  void SetDisplayLabel(const QString &label);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // The field's number in the statement's column order, from 1; moving the
  // field keeps it.
  int FieldNo() const { return column_ + 1; }
  // The position in the set's field order (0-based); SetIndex moves it.
  int Index() const;
  void SetIndex(int index);

  // The value of the current record (the edit buffer while editing).
  QVariant Value() const;
  bool IsNull() const;
  // NULL gives "", integers decimal, date-times "yyyy-mm-dd hh:nn:ss",
  // booleans "True"/"False", blobs their bytes as Latin-1.
  QString AsString() const;
  // NULL gives 0; a text that is no integer throws ConversionError.
  qint64 AsInteger() const;
  QByteArray AsBytes() const;
  // Needs the edit or insert state. A value that does not fit the field's
  // kind throws DbError naming the field; the record keeps its old value.
  void SetValue(const QVariant &value);
  void Clear() { SetValue(QVariant()); }

 private:
  friend class RecordSet;
  RecordSet *owner_;
  int column_;  // index into a row's values
  QString name_;
  FieldKind kind_ = FieldKind::Unknown;
  int size_ = 0;
  QString table_;
  bool key_ = false;
  bool fromTable_ = false;
  bool autoIncrement_ = false;
  QString label_;
  bool visible_ = true;
};

// The message of a lost update: the row was changed or removed by another
// user since it was read.
QString RecordConflictText();

// What a listener (the grid model) hears about a change of the set.
enum class RecordSetChange {
  Reset,         // opened, closed or re-read
  Layout,        // rows re-ordered (sort); permutation: old row -> new row
  ColumnMoved,   // row = from, to = to
  RowInserted,   // row
  RowRemoved,    // row
  RowChanged,    // row
  Shifted,       // the rows of the places row .. to - 1 now stand by places further on
  Counted,       // the list's count came: its rows are now row .. to - 1 more (to > row)
};

struct RecordSetEvent {
  RecordSetChange change = RecordSetChange::Reset;
  int row = -1;
  int to = -1;
  std::vector<int> permutation;
  int by = 0;  // Shifted: how many places (negative: towards the start)
};

class RecordSetListener {
 public:
  virtual ~RecordSetListener() = default;
  virtual void recordSetAboutToChange(const RecordSetEvent &event) = 0;
  virtual void recordSetChanged(const RecordSetEvent &event) = 0;
};

class RecordSet {
 public:
  using Bookmark = qint64;  // 0: none

  explicit RecordSet(DbConnection *connection);
  ~RecordSet();
  RecordSet(const RecordSet &) = delete;
  RecordSet &operator=(const RecordSet &) = delete;

  DbConnection *Connection() const { return connection_; }
  const QString &Sql() const { return sql_; }
  // Sets the statement and its values for "?" parameters (for the next Open).
  void SetSql(const QString &sql, const QVariantList &values = {});
  // For the next Open: a statement of the same rows over the same values
  // that finds one row by its key faster than the set's own (whose extra
  // conditions only help a read of many rows); used to look up one row
  // (LocateRow, LocateRowPlacedLater). SetSql forgets it.
  void SetRowSql(const QString &sql) { rowSql_ = sql; }

  // Reads the rows in windows of windowRows (0: all at once, the default)
  // in the order of orderBy (an ORDER BY text without the words, ending in
  // a unique key so that the order is total); the statement itself has no
  // ORDER BY. The set holds at most kHeldWindows windows; a row elsewhere
  // is read when the cursor or a cell asks for it. An order of one unique
  // column, or of a column and a unique one, is read from the sort keys of
  // the rows held (either way); any other order by row numbers. An engine
  // without row windows (other ODBC sources) reads every row.
  void SetWindow(const QString &orderBy, int windowRows);
  int WindowRows() const { return windowRows_; }
  static constexpr int kHeldWindows = 3;
  // The number of rows of the statement, when the caller has just counted
  // them (a windowed set then does not count them itself); for the next Open.
  void SetKnownRowCount(qint64 rows) { knownCount_ = rows; }
  // For the next Open (with no known count): the rows are counted after
  // the first window is read, off this thread, on a connection of its own
  // to the register, by countSql (a statement over the set's parameters
  // whose first value is the number of rows; more values may follow). Until
  // that count comes a set whose first window was full holds the rows read
  // as its rows (CountKnown() false): the list shows at once. When it comes
  // (through this thread's event loop, or when a move or a write needs the
  // list's end and waits for it) the set takes its count, the listeners
  // hear RecordSetChange::Counted and counted gets the statement's values
  // (empty when the count failed or was stopped by Avbryt or the end of the
  // program: the set then has the rows read, its count still not known, and
  // a move beyond them counts again). Closing or opening the set again stops
  // a count under way without a word to counted.
  void SetCountLater(const QString &countSql, std::function<void(const QVariantList &values)> counted);
  // False while the rows of a list shown before its count are not counted.
  bool CountKnown() const { return !countPending_; }
  // Whether a count of SetCountLater is under way.
  bool Counting() const { return rowCount_ != nullptr; }
  // Whether the list's end is unknown for want of a count that failed or
  // was stopped: WaitForCount counts again.
  bool CountMissing() const { return countPending_ && !rowCount_; }
  // Waits for a count under way (a wait that shows after a second, with
  // "Avbryt", which stops the count) and takes it; a count that failed or
  // was stopped is begun again first; nothing when the count is known.
  void WaitForCount();
  // Runs the statement and reads all rows (the first window of a windowed
  // set, which also counts its rows). Throws DbError. On an open set nothing
  // happens.
  void Open();
  // Open for a set already open with the statement set since (SetSql): the
  // rows are read first, the set keeps its rows and statement when that
  // fails (DbError), and takes the new ones when it succeeds.
  void Reopen();
  // Makes the row whose field has the value current, reading a window
  // around it when the set does not hold it (its place comes from a count
  // of the rows before its sort key); false, with the cursor where it was,
  // when the statement has no such row. Throws DbError.
  bool LocateRow(const QString &fieldName, const QVariant &value);
  // LocateRow for a list a person looks at: a row that the set does not
  // hold, in a keyed list longer than the rows the set may hold, is made
  // current at once with the window around it, standing at a place
  // estimated (placeHint, 0-based) rather than counted; its exact place is
  // counted on a connection of its own to the register, off this thread.
  // When that count comes back (through this thread's event loop, or when a
  // read or a move needs the list's far places and waits for it), the rows
  // held and the current row move to their exact places and the listeners
  // hear RecordSetChange::Shifted. Until then PlaceKnown() is false, RecNo()
  // is the estimated place, the rows next to those held are read from their
  // keys as usual, and cells far off stay empty. A short list, or another
  // order, places the row as LocateRow does. Throws DbError.
  bool LocateRowPlacedLater(const QString &fieldName, const QVariant &value, int placeHint);
  // False while the current row stands at an estimated place.
  bool PlaceKnown() const { return !placeCount_; }
  // Waits for the count of an estimated place and moves the rows to their
  // exact places (see LocateRowPlacedLater); nothing when the place is known.
  void WaitForPlace();
  // Why the set could not read the rows a cell asked for (the first failure
  // since Open); it then reads none for cells until opened again. Empty
  // while every read succeeded.
  const QString &ReadError() const { return readError_; }
  // True once a cell's rows were not read because the connection was
  // waiting for another statement (they are read when asked again);
  // TakeRowsPutOff answers it and forgets it.
  bool TakeRowsPutOff() const { return std::exchange(rowsPutOff_, false); }
  void Close();
  bool Active() const { return state_ != DataSetState::Inactive; }
  DataSetState State() const { return state_; }
  // Empty when the set can be edited, else why not.
  const QString &ReadOnlyReason() const { return readOnlyReason_; }
  const QString &TableName() const { return table_; }
  void SetUpdateCriteria(UpdateCriteria criteria) { criteria_ = criteria; }

  // Cursor.
  void First();
  void Last();
  void Next();
  void Prior();
  // Moves by Distance records; returns how far it went.
  int MoveBy(int distance);
  // Makes the record at RecNo current (nothing happens outside 1 ..
  // RecordCount()).
  void SetRecNo(int recNo);
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  int RecNo() const;  // 1-based; 0 when there is no current record
  // Every row of the statement (and those the set appended), held or not.
  int RecordCount() const { return count_ + static_cast<int>(added_.size()); }
  bool IsEmpty() const { return RecordCount() == 0; }
  // The rows the set holds in memory (of a windowed set, those of the
  // windows around the rows last asked for).
  int HeldRows() const { return static_cast<int>(rows_.size() + added_.size()); }
  // A windowed set's bookmark is the record's place, RecNo (its exact
  // place: an estimated one is waited for, see LocateRowPlacedLater).
  Bookmark GetBookmark() const;
  // Throws DbError when the bookmarked row is gone.
  void GotoBookmark(Bookmark bookmark);

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disabled_ > 0; }

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  RecordField *Field(int index) const { return fields_.at(static_cast<size_t>(index)).get(); }
  // Case-insensitive; nullptr for an unknown name.
  RecordField *FindField(const QString &name) const;
  // Throws DbError naming an unknown field.
  RecordField *FieldByName(const QString &name) const;

  // Editing; every one throws DbError (or its subclasses) and leaves the
  // set's values as they were when it fails.
  void Edit();
  void Append();
  void Post();
  void Cancel();
  void Delete();

  // "Field [DESC][, Field [DESC]...]"; empty restores nothing but the text.
  // A windowed set keeps the order of its statement: it checks the fields
  // and keeps the text only.
  void SetSort(const QString &sort);
  const QString &Sort() const { return sort_; }

  // The value of a cell in row order (0-based), for the grid; a windowed
  // set reads the row's window when it does not hold it (empty when that
  // fails, see ReadError).
  QVariant CellValue(int row, int fieldIndex) const;
  QString CellText(int row, int fieldIndex) const;

  void AddListener(RecordSetListener *listener);
  void RemoveListener(RecordSetListener *listener);

 private:
  friend class RecordField;
  struct Row {
    QVariantList values;
    Bookmark id = 0;
  };

  void openRead();
  QString orderedSql() const;
  QString windowSql(qint64 offset, qint64 rows) const;
  bool windowed() const;
  bool keyed() const { return keyOrder_.IsValid(); }
  // The statement that looks up one row (SetRowSql).
  const QString &rowSql() const { return rowSql_.isEmpty() ? sql_ : rowSql_; }
  int keyColumn() const;
  // The row at a place when the set holds it.
  const Row *rowAt(int place) const;
  // The place of the row whose column has the value among those held; -1.
  int findHeld(int column, const QVariant &value) const;
  // Reads the window of the place unless it is held: the next or previous
  // window from the key of the row held next to it, a window further off
  // from the key some rows beyond the nearest row known (the list's ends
  // included); the rows held then go no further than kHeldWindows windows.
  // Throws DbError.
  void hold(int place) const;
  // The held row of a cell, reading it when needed; null when it cannot be
  // read.
  const Row *cellRow(int row) const;
  void holdAround(int place, const QVariantList &key) const;
  void readKeyed(int place) const;
  void readByNumber(int place) const;
  // Rows read in the given order, those the set appended itself left out.
  std::vector<Row> takeRows(const QList<QVariantList> &read, bool reversed) const;
  void placeRows(int base, std::vector<Row> rows, int keep) const;
  QVariantList keyOf(const Row &row) const;
  // Makes the row at the place current (a windowed set keeps a copy of it).
  void moveTo(int place);
  // Whether reading the place would need the list's exact places while the
  // rows held stand at estimated ones: a place neither held nor next to
  // the rows held.
  bool needsExactPlaces(int place) const;
  // Takes the exact place of an estimated one before the place is read or
  // moved to (see LocateRowPlacedLater).
  void settlePlaceFor(int place);
  // The count of an estimated place, shared with the thread that counts it.
  struct PlaceCount;
  // Starts counting the rows before the key off this thread.
  void countPlaceLater(const QVariantList &key);
  // The count of a list shown before it (SetCountLater), shared with the
  // thread that counts it.
  struct RowCount;
  void countRowsLater();
  // Takes the finished count of the rows (see SetCountLater).
  void takeCount();
  // Stops a count of the rows under way, unheard.
  void dropCount();
  // Takes the counted place (waiting for it) and moves the rows held and
  // the current row there.
  void takePlace();
  const Row *currentRow() const;
  const QVariantList *currentValues() const;
  void requireRecord(const char *action) const;
  void requireWritable() const;
  void checkFieldSizes() const;
  QStringList whereFor(const QVariantList &original, bool keyOnly, QVariantList &values,
                       bool &byKey) const;
  void postInsert();
  void postEdit();
  void notifyAbout(const RecordSetEvent &event);
  void notify(const RecordSetEvent &event);
  void moveField(int from, int to);
  QVariant bindable(const QVariant &value) const;

  DbConnection *connection_;
  QString sql_;
  QVariantList parameters_;
  DataSetState state_ = DataSetState::Inactive;
  QString table_;
  QString readOnlyReason_;
  UpdateCriteria criteria_ = UpdateCriteria::KeyAndOriginalValues;
  std::vector<std::unique_ptr<RecordField>> fields_;
  // The rows held: those of the places base_ onwards (all of a set that is
  // not windowed). A cache of the statement's rows, so reading a window from
  // a const cell access changes them.
  mutable std::vector<Row> rows_;
  mutable int base_ = 0;
  mutable Bookmark nextId_ = 1;
  mutable QString readError_;
  mutable bool rowsPutOff_ = false;
  // Places the statement no longer has (rows gone since it was counted):
  // from missFrom_ on and before missBefore_; not read again.
  mutable int missFrom_ = std::numeric_limits<int>::max();
  mutable int missBefore_ = 0;
  // Rows of the statement (those held or not).
  int count_ = 0;
  // A windowed set's rows appended by Post: places count_ onwards.
  std::vector<Row> added_;
  QSet<QString> addedKeys_;
  // A windowed set's current row, kept when its window is no longer held.
  Row current_;
  int pos_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  QVariantList buffer_;
  QString sort_;
  QString windowOrder_;
  int windowRows_ = 0;
  qint64 knownCount_ = -1;
  QString countSql_;
  QString rowSql_;
  std::function<void(const QVariantList &)> counted_;
  std::shared_ptr<RowCount> rowCount_;
  bool countPending_ = false;
  // The statement of the rows the set holds, as last opened.
  struct Opened {
    QString sql;
    QVariantList parameters;
    QString order;
    int windowRows = 0;
    QString countSql;
    QString rowSql;
    std::function<void(const QVariantList &)> counted;
  } opened_;
  database::KeyOrder keyOrder_;
  std::vector<int> keyColumns_;  // of the key's columns in a row's values
  int disabled_ = 0;
  bool pending_ = false;
  std::vector<RecordSetListener *> listeners_;
  // While the rows held stand at estimated places: the count of the row's
  // exact place (null once it is known), the estimated place and the row's key.
  std::shared_ptr<PlaceCount> placeCount_;
  int estimatedPlace_ = -1;
  QVariantList estimatedKey_;
  // Lets a count that comes back after the set is gone find it gone.
  std::shared_ptr<RecordSet *> self_;
};
