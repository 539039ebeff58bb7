/*
 * Keeps a linear list of changes with position_ on the newest one still in effect, so undo works
 * on the entry at position_ and redo on the one after it. A move, resize or property change takes
 * two calls: CaptureUndoState before it, then RecordLayoutChange with the same kind after it. A
 * deletion is recorded in one call. Undoing a deletion makes objects with new ids, which Repoint
 * writes into the whole history so that the other entries still find them.
 */
#include "designer/core/undo_history.h"

#include <utility>

#include "common/text/lang.h"
#include "common/text/tagged_records.h"

QString UndoKindWord(UndoKind kind) {
  switch (kind) {
    case UndoKind::Move:
      return LangText(QStringLiteral("move"), QStringLiteral("flytta"));
    case UndoKind::Resize:
      return LangText(QStringLiteral("size"), QStringLiteral("storlek"));
    case UndoKind::Delete:
      return LangText(QStringLiteral("delete"), QStringLiteral("ta bort"));
    case UndoKind::MoveResize:
      return LangText(QStringLiteral("adjust"), QStringLiteral("justera"));
    case UndoKind::Property:
      return LangText(QStringLiteral("edit"), QStringLiteral("ändra"));
  }
  return QString();
}

int PropertyPageOfKind(int kind) {
  switch (kind) {
    case 101:
    case 102:
    case 107:
      return 1;
    case 106:
      return 3;
    case 121:
      return 4;
    case 113:
      return 5;
    case 131:
      return 7;
    case 104:
    case 105:
      return 8;
    case 117:
      return 9;
    default:
      return 0;
  }
}

// The kinds themselves must agree, not just their pages: 101 and 102 both belong to page 1, yet
// selected together they give 0.
int PropertyPageOfSelection(const QVector<int> &kinds) {
  if (kinds.isEmpty()) return 0;
  for (int kind : kinds)
    if (kind != kinds.first()) return 0;
  return PropertyPageOfKind(kinds.first());
}

QString ObjectKindWords(int page, int selectedCount) {
  // A count of 0 also takes the singular.
  const bool one = selectedCount <= 1;
  switch (page) {
    case 1:
      return one ? QStringLiteral("text") : QStringLiteral("texter");
    case 2:
      return one ? QStringLiteral("logo") : QStringLiteral("logor");
    case 3:
      return one ? QStringLiteral("figur") : QStringLiteral("figurer");
    case 4:
      return one ? QStringLiteral("kortobjekt") : QStringLiteral("kortobjekten");
    case 5:
      return one ? QStringLiteral("streckkod") : QStringLiteral("streckkoder");
    case 6:
      return one ? QStringLiteral("foto") : QStringLiteral("foton");
    case 8:
      return one ? QStringLiteral("bild") : QStringLiteral("bilder");
    default:
      return QString();
  }
}

// Compares every field whatever the page, so a difference in a field the page does not describe
// still counts as a change; DescribeChangeInWords then returns an empty text for it.
bool PropertySnapshot::operator==(const PropertySnapshot &o) const {
  return page == o.page && fontName == o.fontName && fontSize == o.fontSize && bold == o.bold &&
         italic == o.italic && fontColour == o.fontColour && alignment == o.alignment && caption == o.caption &&
         extraSpacing == o.extraSpacing && transparent == o.transparent && penColour == o.penColour &&
         penWidth == o.penWidth && brushColour == o.brushColour && shapeType == o.shapeType && width == o.width &&
         height == o.height && keyText == o.keyText;
}

namespace {

// Compares a single tag's value, so a difference elsewhere in the key texts does not count.
bool KeyDiffers(const char *key, const QString &a, const QString &b) {
  const QString k = QString::fromLatin1(key);
  return FindTagValueExact(k, a) != FindTagValueExact(k, b);
}

}  // namespace

QString DescribeChangeInWords(const PropertySnapshot &before, const PropertySnapshot &after) {
  QString result;
  const QString &kb = before.keyText;
  const QString &ka = after.keyText;
  const bool keyTextDiffers = kb != ka;
  // Each match overwrites the one before, so the order of the calls is the priority: if both the
  // font name and the colour changed, the result is "färg". Moving a line changes which word wins.
  auto set = [&result](bool differs, const char *words) {
    if (differs) result = QString::fromUtf8(words);
  };
  // The page of the before state alone selects the fields; after.page is not looked at.
  switch (before.page) {
    case 1:
      set(before.fontName != after.fontName, "typsnitt");
      set(before.fontSize != after.fontSize, "storlek");
      set(before.bold != after.bold, "fetstil");
      set(before.italic != after.italic, "kursiv");
      set(before.fontColour != after.fontColour, "färg");
      set(before.alignment != after.alignment, "justering");
      set(before.caption != after.caption, "text");
      set(before.extraSpacing != after.extraSpacing, "tillriktning");
      if (keyTextDiffers) set(KeyDiffers("prn", kb, ka), "skriv inte ut");
      break;
    case 2:
      set(before.transparent != after.transparent, "genomskinlig");
      // Here the first differing tag wins, unlike the set calls of the other pages. Any of the
      // three replaces "genomskinlig".
      if (keyTextDiffers) {
        if (KeyDiffers("rat", kb, ka))
          result = QStringLiteral("behåll proportion");
        else if (KeyDiffers("fln", kb, ka))
          result = QStringLiteral("filnamn");
        else if (KeyDiffers("prn", kb, ka))
          result = QStringLiteral("skriv inte ut");
      }
      break;
    case 3:
      set(before.penColour != after.penColour, "linjefärg");
      set(before.penWidth != after.penWidth, "linjebredd");
      set(before.brushColour != after.brushColour, "bakgrundsfärg");
      set(before.shapeType != after.shapeType, "typ");
      if (keyTextDiffers) set(KeyDiffers("prn", kb, ka), "skriv inte ut");
      break;
    case 4:
      set(before.width != after.width || before.height != after.height, "storlek");
      if (keyTextDiffers) {
        set(KeyDiffers("bak", kb, ka), "baksida framsida");
        set(KeyDiffers("prn", kb, ka), "skriv inte ut");
      }
      break;
    case 5:
      if (keyTextDiffers) {
        set(KeyDiffers("btp", kb, ka), "typ");
        set(KeyDiffers("dat", kb, ka), "data");
        set(KeyDiffers("chk", kb, ka), "checksiffra");
        set(KeyDiffers("tdt", kb, ka), "testdata");
        set(KeyDiffers("prn", kb, ka), "skriv inte ut");
      }
      break;
    case 6:
    case 8:
      if (keyTextDiffers) {
        set(KeyDiffers("knd", kb, ka), "typ");
        set(KeyDiffers("dat", kb, ka), "data");
        set(KeyDiffers("prn", kb, ka), "skriv inte ut");
      }
      break;
    default:
      break;
  }
  return result;
}

// Compares only what the kind covers: for Move a changed size makes no difference, for Resize a
// changed position makes none. For Property the key text counts through the snapshot, not through
// the state's own keyText.
bool SameUndoState(UndoKind kind, const UndoObjectState &a, const UndoObjectState &b) {
  if (a.id != b.id) return false;
  switch (kind) {
    case UndoKind::Move:
      return a.bounds.topLeft() == b.bounds.topLeft() && a.keyText == b.keyText;
    case UndoKind::Resize:
      return a.bounds.size() == b.bounds.size() && a.keyText == b.keyText;
    case UndoKind::MoveResize:
      return a.bounds == b.bounds && a.keyText == b.keyText;
    case UndoKind::Property:
      return a.properties == b.properties;
    case UndoKind::Delete:
      return a.layoutLine == b.layoutLine;
  }
  // Reached only by a value outside the enumerators, which is taken as different.
  return false;
}

QString UndoMenuCaption(const QString &hint, const QString &description) {
  return description.isEmpty() ? hint : hint + QLatin1Char(' ') + description;
}

// Holds a single pending capture; a new one replaces an earlier one that was never recorded.
void UndoHistory::CaptureUndoState(UndoKind kind, const QString &kindWords,
                                   const QVector<UndoObjectState> &before) {
  captured_ = true;
  capturedKind_ = kind;
  capturedWords_ = kindWords;
  capturedStates_ = before;
}

bool UndoHistory::RecordLayoutChange(UndoKind kind, const QVector<UndoObjectState> &after) {
  // A refused kind leaves the capture pending, so a later call with the right kind can still use
  // it. Deletions go through RecordDeletion instead.
  if (!captured_ || kind != capturedKind_ || kind == UndoKind::Delete) return false;
  // Cleared before the comparison, so a capture serves one attempt even when nothing changed.
  captured_ = false;
  // States are compared index by index, so after must list the objects in the order they were
  // captured. A different number of objects counts as a change and also keeps at(i) within range.
  bool changed = after.size() != capturedStates_.size();
  for (int i = 0; !changed && i < after.size(); ++i)
    changed = !SameUndoState(kind, capturedStates_.at(i), after.at(i));
  if (!changed) return false;
  Entry entry;
  entry.kind = kind;
  entry.words = capturedWords_;
  if (kind == UndoKind::Property && !capturedStates_.isEmpty() && !after.isEmpty()) {
    // The first object speaks for the whole selection. With the captured words "figur" and a new
    // pen colour the entry holds "figur linjefärg", which DescriptionOf puts after the kind's
    // word.
    const QString change = DescribeChangeInWords(capturedStates_.first().properties, after.first().properties);
    if (!change.isEmpty()) entry.words = entry.words.isEmpty() ? change : entry.words + QLatin1Char(' ') + change;
  }
  entry.before = std::move(capturedStates_);
  entry.after = after;
  // The list was moved from just above, and clearing it gives it a definite empty state again.
  capturedStates_.clear();
  Push(std::move(entry));
  return true;
}

// Needs no capture and leaves a pending one untouched. The after list stays empty, because redo
// deletes by the ids in before.
void UndoHistory::RecordDeletion(const QString &kindWords, const QVector<UndoObjectState> &deleted) {
  Entry entry;
  entry.kind = UndoKind::Delete;
  entry.words = kindWords;
  entry.before = deleted;
  Push(std::move(entry));
}

// A new change first drops the entries that could have been redone: with five entries and
// position_ 2, the last two go and the new one lands at index 3. Beyond kMaxEntries the oldest
// entries fall off the front.
void UndoHistory::Push(Entry entry) {
  while (entries_.size() - 1 > position_) entries_.removeLast();
  entries_.append(std::move(entry));
  while (entries_.size() > kMaxEntries) entries_.removeFirst();
  // Set last, since the removals above shift the indexes; the new entry becomes the next to undo
  // and nothing is left to redo.
  position_ = entries_.size() - 1;
}

QString UndoHistory::DescriptionOf(const Entry &entry) {
  const QString word = UndoKindWord(entry.kind);
  return entry.words.isEmpty() ? word : word + QLatin1Char(' ') + entry.words;
}

QString UndoHistory::UndoDescription() const {
  return CanUndo() ? DescriptionOf(entries_.at(position_)) : QString();
}

QString UndoHistory::RedoDescription() const {
  return CanRedo() ? DescriptionOf(entries_.at(position_ + 1)) : QString();
}

// Covers every entry, both before and after lists. If object 7 was moved, deleted and remade as
// 12, undoing the move later must look for 12, or Apply would skip it.
void UndoHistory::Repoint(quint64 oldId, quint64 newId) {
  for (Entry &entry : entries_) {
    for (UndoObjectState &state : entry.before)
      if (state.id == oldId) state.id = newId;
    for (UndoObjectState &state : entry.after)
      if (state.id == oldId) state.id = newId;
  }
}

// Objects that no longer exist are passed over, while the rest of the entry is still applied.
void UndoHistory::Apply(UndoKind kind, const QVector<UndoObjectState> &states, UndoTarget &target) {
  for (const UndoObjectState &state : states)
    if (target.HasObject(state.id)) target.ApplyObjectState(kind, state);
}

bool UndoHistory::UndoLayoutChange(UndoTarget &target) {
  if (!CanUndo()) return false;
  const int index = position_;
  --position_;
  // A copy, because Repoint rewrites ids inside entries_ while the loop below runs over the
  // entry's states.
  const Entry entry = entries_.at(index);
  if (entry.kind == UndoKind::Delete) {
    // RemakeObject selects what it makes, so clearing first leaves just the restored objects
    // selected.
    target.ClearSelection();
    for (const UndoObjectState &state : entry.before) {
      const quint64 newId = target.RemakeObject(state.layoutLine);
      // This also updates the deletion's own entry in entries_, which lets a later redo delete the
      // remade objects.
      if (newId != state.id) Repoint(state.id, newId);
    }
  } else {
    Apply(entry.kind, entry.before, target);
  }
  // Comes last so that the panel shows the restored states and the final selection.
  target.RefreshAfterUndo();
  return true;
}

bool UndoHistory::RedoLayoutChange(UndoTarget &target) {
  if (!CanRedo()) return false;
  // Stepping forward first makes position_ the entry being redone, the one the next undo will
  // reverse.
  ++position_;
  const Entry entry = entries_.at(position_);
  if (entry.kind == UndoKind::Delete) {
    for (const UndoObjectState &state : entry.before)
      if (target.HasObject(state.id)) target.DeleteObject(state.id);
  } else {
    Apply(entry.kind, entry.after, target);
  }
  target.RefreshAfterUndo();
  return true;
}

// Drops a pending capture too, so a RecordLayoutChange that follows is refused until a new capture
// is made.
void UndoHistory::Clear() {
  entries_.clear();
  position_ = -1;
  captured_ = false;
  capturedStates_.clear();
}
