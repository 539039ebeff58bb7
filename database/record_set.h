// An in-memory record set over one statement: Open reads every row with its
// field descriptions and releases the statement at once (no open read holds
// a lock on an SQLite file). A windowed set reads its ordered rows a window
// at a time instead, each window one statement read to its end. The cursor, the editing states and the field
// access follow the class library's datasets; edits go back to the table as
// parameterised statements, with an optimistic check that turns a lost update
// into an error.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

#include "database/field_kind.h"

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

// What a listener (the grid model) hears about a change of the set.
enum class RecordSetChange {
  Reset,         // opened, closed or re-read
  Layout,        // rows re-ordered (sort); permutation: old row -> new row
  ColumnMoved,   // row = from, to = to
  RowInserted,   // row
  RowRemoved,    // row
  RowChanged,    // row
  RowsAppended,  // rows row .. to, read by a further window
};

struct RecordSetEvent {
  RecordSetChange change = RecordSetChange::Reset;
  int row = -1;
  int to = -1;
  std::vector<int> permutation;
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

  // Reads the rows in windows of windowRows (0: all at once, the default)
  // in the order of orderBy (an ORDER BY text without the words, ending in
  // a unique key so that the order is total); the statement itself has no
  // ORDER BY. Open reads the first window and FetchMore each further one.
  // An engine without row windows (other ODBC sources) reads every row.
  void SetWindow(const QString &orderBy, int windowRows);
  int WindowRows() const { return windowRows_; }
  // Runs the statement and reads all rows (the first window of a windowed
  // set). Throws DbError. On an open set nothing happens.
  void Open();
  // True when a windowed set may have rows after those read.
  bool CanFetchMore() const { return Active() && more_; }
  // Reads the next window and appends its rows; the cursor stays. A row the
  // set holds already (one it appended itself) is not read twice. Throws
  // DbError with the rows read so far kept and no further window offered.
  void FetchMore();
  // Makes the row whose field has the value current, reading the windows up
  // to it when the set does not hold it yet; false, with the cursor where it
  // was, when the statement has no such row. Throws DbError.
  bool LocateRow(const QString &fieldName, const QVariant &value);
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
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  int RecNo() const;  // 1-based; 0 when there is no current record
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  bool IsEmpty() const { return rows_.empty(); }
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

  // The value of a cell in row order (0-based), for the grid.
  QVariant CellValue(int row, int fieldIndex) const;
  QString CellText(int row, int fieldIndex) const;

  void AddListener(RecordSetListener *listener);
  void RemoveListener(RecordSetListener *listener);

 private:
  friend class RecordField;
  struct Row {
    QVariantList values;
    Bookmark id = 0;
    bool read = false;  // from the statement (not appended by the set)
  };

  QString orderedSql() const;
  QString windowSql(qint64 offset, qint64 rows) const;
  bool windowed() const;
  // Appends the rows of a window that asked for wanted rows (fewer: the
  // statement has no more); rows the set holds already are skipped.
  void appendRead(const QList<QVariantList> &read, int wanted);
  int keyColumn() const;
  int findHeld(int column, const QVariant &value) const;
  void describeFields(const QStringList &names, const std::vector<FieldKind> &valueKinds);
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
  std::vector<Row> rows_;
  int pos_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  QVariantList buffer_;
  Bookmark nextId_ = 1;
  QString sort_;
  QString windowOrder_;
  int windowRows_ = 0;
  qint64 readRows_ = 0;  // rows the statement gave so far
  bool more_ = false;
  QSet<QString> heldKeys_;  // of a windowed set whose table has one key field
  int disabled_ = 0;
  bool pending_ = false;
  std::vector<RecordSetListener *> listeners_;
};
