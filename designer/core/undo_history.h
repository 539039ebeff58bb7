// The designer's history of changes to design objects: the last ten
// changes, each with the objects' states before and after (a deletion keeps
// the deleted objects' layout lines), and the words the Undo and Redo
// commands show ("Ångra flytta texter", "Gör om ändra figur linjefärg").
//
// The history is kept as records, not as text: an object is named by its
// window-unique id, and an entry is only applied to objects that still
// exist. The designer's document supplies the states and puts them back
// through UndoTarget.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>
#include <QtGlobal>

enum class UndoKind { Move = 1, Resize = 2, Delete = 3, MoveResize = 4, Property = 5 };

// "flytta", "storlek", "ta bort", "justera", "ändra" (through the text layer).
QString UndoKindWord(UndoKind kind);

// The property-panel page of an object kind: 101, 102, 107 give 1; 106 3;
// 121 4; 113 5; 131 7; 104, 105 8; 117 9; any other 0.
int PropertyPageOfKind(int kind);
// The page of a selection given as its objects' kinds: 0 for none or for
// mixed kinds, else the page of the one kind.
int PropertyPageOfSelection(const QVector<int> &kinds);
// "text" / "texter", "figur" / "figurer", ... by page and the number of
// selected objects; empty for a page without words.
QString ObjectKindWords(int page, int selectedCount);

// What the property page shows of one object. Which fields count is decided
// by page: 1 text (font, size, bold, italic, colour, alignment, caption,
// extra spacing, key text), 2 logo (transparent, key text), 3 shape (pen
// colour, pen width, brush colour, shape type, key text), 4 card object
// (width, height, key text), 5, 6, 8 (key text). Page 8 also keeps the
// picture's transparency as its key text says it.
struct PropertySnapshot {
  int page = 0;
  QString fontName;
  int fontSize = 0;  // the font's height in pixels, negative as layouts keep it
  bool bold = false;
  bool italic = false;
  qint32 fontColour = 0;
  int alignment = 0;  // 0 left, 1 right, 2 centre
  QString caption;
  int extraSpacing = 0;
  bool transparent = false;
  qint32 penColour = 0;
  int penWidth = 0;
  qint32 brushColour = 0;
  int shapeType = 0;
  int width = 0;
  int height = 0;
  QString keyText;  // the object's key text as it is (TABs kept)

  bool operator==(const PropertySnapshot &other) const;
  bool operator!=(const PropertySnapshot &other) const { return !(*this == other); }
};

// The words of what changed from before to after, by the page: the last
// differing field decides ("typsnitt", "färg", "linjefärg", "skriv inte ut",
// ...). Empty when nothing the page knows differs.
QString DescribeChangeInWords(const PropertySnapshot &before, const PropertySnapshot &after);

// The state of one object in an entry. Kinds 1, 2 and 4 use the bounds (1
// the position, 2 the size, 4 both) and the key text; kind 5 the snapshot;
// kind 3 the layout line.
struct UndoObjectState {
  quint64 id = 0;
  QRect bounds;
  QString keyText;
  PropertySnapshot properties;
  QString layoutLine;
};

// Equal as far as the kind records the state.
bool SameUndoState(UndoKind kind, const UndoObjectState &a, const UndoObjectState &b);

// What the history asks of the designer's document.
class UndoTarget {
 public:
  virtual ~UndoTarget() = default;
  virtual bool HasObject(quint64 id) const = 0;
  // Puts back what the kind recorded (kind 1, 2, 4 or 5) on the object and
  // its selection handle.
  virtual void ApplyObjectState(UndoKind kind, const UndoObjectState &state) = 0;
  virtual void ClearSelection() = 0;
  // Makes the object of a layout line again and selects it; its new id.
  virtual quint64 RemakeObject(const QString &layoutLine) = 0;
  // Removes the object (and its handle) from the card.
  virtual void DeleteObject(quint64 id) = 0;
  // The position edits and the property panel show the selection again.
  virtual void RefreshAfterUndo() = 0;
};

class UndoHistory {
 public:
  static constexpr int kMaxEntries = 10;

  // The states before a change of kind 1, 2, 4 or 5, with the selection's
  // ObjectKindWords.
  void CaptureUndoState(UndoKind kind, const QString &kindWords, const QVector<UndoObjectState> &before);
  // The states after the change; an entry is recorded only when a state
  // differs from the captured one (and the kind is the captured kind).
  bool RecordLayoutChange(UndoKind kind, const QVector<UndoObjectState> &after);
  // The objects about to be deleted, with their layout lines.
  void RecordDeletion(const QString &kindWords, const QVector<UndoObjectState> &deleted);

  bool CanUndo() const { return position_ >= 0; }
  bool CanRedo() const { return position_ + 1 < entries_.size(); }
  // The kind's word and the entry's words ("flytta texter"); empty when
  // there is nothing to undo or redo.
  QString UndoDescription() const;
  QString RedoDescription() const;

  // Nothing happens when there is nothing to undo or redo (false).
  bool UndoLayoutChange(UndoTarget &target);
  bool RedoLayoutChange(UndoTarget &target);

  // Forgets everything (the card was cleared).
  void Clear();

  int Count() const { return entries_.size(); }
  int Position() const { return position_; }

 private:
  struct Entry {
    UndoKind kind = UndoKind::Move;
    QString words;
    QVector<UndoObjectState> before;  // kind 3: the deleted objects
    QVector<UndoObjectState> after;
  };
  static QString DescriptionOf(const Entry &entry);
  void Push(Entry entry);
  void Repoint(quint64 oldId, quint64 newId);
  void Apply(UndoKind kind, const QVector<UndoObjectState> &states, UndoTarget &target);

  QVector<Entry> entries_;
  int position_ = -1;
  bool captured_ = false;
  UndoKind capturedKind_ = UndoKind::Move;
  QString capturedWords_;
  QVector<UndoObjectState> capturedStates_;
};

// "Ångra" + " " + description, or the hint alone without a description.
QString UndoMenuCaption(const QString &hint, const QString &description);
