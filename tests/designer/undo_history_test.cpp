// The designer's undo history: recording, captions, undo and redo of moves,
// property changes and deletions, the ten-entry limit and the redo tail.
#include <gtest/gtest.h>

#include <QMap>

#include "designer/core/undo_history.h"

namespace {

// A card of plain objects standing in for the designer window's surface.
class Card : public UndoTarget {
 public:
  // The line text carries the id the object was first added under, which lets a test tell which
  // deleted object a remade one came from.
  struct Object {
    QRect bounds;
    QString keyText;
    PropertySnapshot properties;
    QString line;
  };

  // Ids start at 1 and only count upwards, so the id of a deleted object is not handed out again.
  quint64 Add(const QRect &bounds, const QString &keyText = QString()) {
    const quint64 id = nextId_++;
    objects_[id] = Object{bounds, keyText, {}, QStringLiteral("line%1").arg(id)};
    return id;
  }
  // QMap's operator[] inserts a blank object for an unknown id. Tests that ask whether an object
  // is gone must therefore use has(), or the question itself would create it.
  Object &at(quint64 id) { return objects_[id]; }
  bool has(quint64 id) const { return objects_.contains(id); }
  int size() const { return objects_.size(); }

  // Takes a full copy of the object, so later changes on the card don't reach a state already
  // given to the history. On this const map an unknown id yields a blank state and inserts
  // nothing.
  UndoObjectState State(quint64 id) const {
    const Object &o = objects_[id];
    UndoObjectState s;
    s.id = id;
    s.bounds = o.bounds;
    s.keyText = o.keyText;
    s.properties = o.properties;
    s.layoutLine = o.line;
    return s;
  }
  QVector<UndoObjectState> States(const QVector<quint64> &ids) const {
    QVector<UndoObjectState> states;
    for (quint64 id : ids) states.append(State(id));
    return states;
  }

  bool HasObject(quint64 id) const override { return objects_.contains(id); }
  // Applies only the part of the state that belongs to the kind: a move keeps the current size and
  // a resize keeps the current position. An unknown id would be created here by operator[], so the
  // history has to skip objects that HasObject reports as gone.
  void ApplyObjectState(UndoKind kind, const UndoObjectState &state) override {
    Object &o = objects_[state.id];
    switch (kind) {
      case UndoKind::Move:
        o.bounds.moveTopLeft(state.bounds.topLeft());
        o.keyText = state.keyText;
        break;
      case UndoKind::Resize:
        o.bounds.setSize(state.bounds.size());
        o.keyText = state.keyText;
        break;
      case UndoKind::MoveResize:
        o.bounds = state.bounds;
        o.keyText = state.keyText;
        break;
      case UndoKind::Property:
        o.properties = state.properties;
        break;
      // There is no state to copy for a deletion; objects return through RemakeObject and leave
      // through DeleteObject.
      case UndoKind::Delete:
        break;
    }
    // Counts calls for every kind, so a test can show that a missing object was skipped.
    ++applied;
  }
  void ClearSelection() override { selection.clear(); }
  // The remade object gets a new id and keeps only its layout line; its bounds start out empty.
  // The history must therefore redirect its older entries from the old id to the returned one.
  // Appending to the selection keeps the order in which objects are remade.
  quint64 RemakeObject(const QString &layoutLine) override {
    const quint64 id = nextId_++;
    objects_[id] = Object{QRect(), QString(), {}, layoutLine};
    selection.append(id);
    return id;
  }
  void DeleteObject(quint64 id) override { objects_.remove(id); }
  void RefreshAfterUndo() override { ++refreshes; }

  QVector<quint64> selection;
  int applied = 0;
  int refreshes = 0;

 private:
  QMap<quint64, Object> objects_;
  quint64 nextId_ = 1;
};

// Shows the order the history needs: capture the states before the change, change the objects,
// then record the states after it. Recording compares the two sets, so a move by (0, 0) leaves no
// entry.
void Move(UndoHistory &history, Card &card, const QVector<quint64> &ids, int dx, int dy) {
  history.CaptureUndoState(UndoKind::Move, ObjectKindWords(1, ids.size()), card.States(ids));
  for (quint64 id : ids) card.at(id).bounds.translate(dx, dy);
  history.RecordLayoutChange(UndoKind::Move, card.States(ids));
}

// Baseline for a text on page 1. The property test changes single fields of it and finally
// compares the whole snapshot, so a field that undo failed to restore would show.
PropertySnapshot TextSnapshot() {
  PropertySnapshot s;
  s.page = 1;
  s.fontName = QStringLiteral("Arial");
  s.fontSize = 10;
  s.fontColour = 0;
  s.caption = QStringLiteral("Namn");
  s.keyText = QStringLiteral("typctx\tlft10,00\t");
  return s;
}

}  // namespace

TEST(undo, MoveOfTwoTextsIsUndoneAndRedone) {
  Card card;
  const quint64 a = card.Add(QRect(10, 20, 40, 10));
  const quint64 b = card.Add(QRect(10, 40, 40, 10));
  UndoHistory history;
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  // With nothing to undo the description is empty, and the caption is the bare word without a
  // trailing space.
  EXPECT_EQ(UndoMenuCaption(QStringLiteral("Ångra"), history.UndoDescription()), QStringLiteral("Ångra"));

  // Two objects give the plural "texter" in the captions. The offset (8, 4) takes the corners from
  // (10, 20) and (10, 40) to (18, 24) and (18, 44), which redo must reproduce.
  Move(history, card, {a, b}, 8, 4);
  ASSERT_TRUE(history.CanUndo());
  EXPECT_EQ(UndoMenuCaption(QStringLiteral("Ångra"), history.UndoDescription()),
            QStringLiteral("Ångra flytta texter"));

  ASSERT_TRUE(history.UndoLayoutChange(card));
  EXPECT_EQ(card.at(a).bounds, QRect(10, 20, 40, 10));
  EXPECT_EQ(card.at(b).bounds, QRect(10, 40, 40, 10));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(UndoMenuCaption(QStringLiteral("Gör om"), history.RedoDescription()),
            QStringLiteral("Gör om flytta texter"));

  ASSERT_TRUE(history.RedoLayoutChange(card));
  EXPECT_EQ(card.at(a).bounds, QRect(18, 24, 40, 10));
  EXPECT_EQ(card.at(b).bounds, QRect(18, 44, 40, 10));
  EXPECT_FALSE(history.CanRedo());
  // One undo and one redo give one refresh each, although two objects were changed both times.
  EXPECT_EQ(card.refreshes, 2);
}

TEST(undo, PropertyChangesAreNamedByTheLastDifferingField) {
  Card card;
  const quint64 a = card.Add(QRect(0, 0, 10, 10));
  card.at(a).properties = TextSnapshot();
  UndoHistory history;

  history.CaptureUndoState(UndoKind::Property, ObjectKindWords(1, 1), card.States({a}));
  card.at(a).properties.fontName = QStringLiteral("Times");
  ASSERT_TRUE(history.RecordLayoutChange(UndoKind::Property, card.States({a})));
  EXPECT_EQ(history.UndoDescription(), QStringLiteral("ändra text typsnitt"));

  history.CaptureUndoState(UndoKind::Property, ObjectKindWords(1, 1), card.States({a}));
  // Two fields change within one entry. The description names the colour, not the size, because
  // the last differing field decides.
  card.at(a).properties.fontSize = 12;
  card.at(a).properties.fontColour = 255;
  ASSERT_TRUE(history.RecordLayoutChange(UndoKind::Property, card.States({a})));
  EXPECT_EQ(history.UndoDescription(), QStringLiteral("ändra text färg"));

  // One undo takes back both the size and the colour, since they share an entry. The font name
  // stays "Times" until the second undo, because it was recorded separately.
  ASSERT_TRUE(history.UndoLayoutChange(card));
  EXPECT_EQ(card.at(a).properties.fontSize, 10);
  EXPECT_EQ(card.at(a).properties.fontColour, 0);
  EXPECT_EQ(card.at(a).properties.fontName, QStringLiteral("Times"));
  ASSERT_TRUE(history.UndoLayoutChange(card));
  EXPECT_EQ(card.at(a).properties, TextSnapshot());
}

TEST(undo, AChangeThatLeavesEveryStateEqualRecordsNothing) {
  Card card;
  const quint64 a = card.Add(QRect(5, 5, 10, 10), QStringLiteral("lft1,25\t"));
  UndoHistory history;
  Move(history, card, {a}, 0, 0);  // a click without movement
  EXPECT_EQ(history.Count(), 0);
  EXPECT_FALSE(history.CanUndo());
  // Recording without a capture, or with another kind, records nothing.
  EXPECT_FALSE(history.RecordLayoutChange(UndoKind::Move, card.States({a})));
  // The object really moves by 3 here, so it is the mismatch between the captured Resize and the
  // recorded Move that makes the call return false.
  history.CaptureUndoState(UndoKind::Resize, QString(), card.States({a}));
  card.at(a).bounds.translate(3, 0);
  EXPECT_FALSE(history.RecordLayoutChange(UndoKind::Move, card.States({a})));
  EXPECT_EQ(history.Count(), 0);
}

TEST(undo, DeletedObjectsComeBackSelectedAndEarlierEntriesFollowThem) {
  Card card;
  const QVector<quint64> ids = {card.Add(QRect(0, 0, 10, 10)), card.Add(QRect(20, 0, 10, 10)),
                                card.Add(QRect(40, 0, 10, 10))};
  UndoHistory history;
  Move(history, card, ids, 5, 5);
  // The states, including the layout lines, have to be taken while the objects still exist.
  // RecordDeletion only records; removing the objects is left to the caller, as in the next line.
  history.RecordDeletion(ObjectKindWords(1, 3), card.States(ids));
  for (quint64 id : ids) card.DeleteObject(id);
  EXPECT_EQ(history.UndoDescription(), QStringLiteral("ta bort texter"));

  ASSERT_TRUE(history.UndoLayoutChange(card));
  ASSERT_EQ(card.selection.size(), 3);
  EXPECT_EQ(card.size(), 3);
  // The remade objects come in the order they were recorded, each built from its own layout line
  // but under a new id.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(card.has(ids.at(i)));
    EXPECT_EQ(card.at(card.selection.at(i)).line, QStringLiteral("line%1").arg(ids.at(i)));
  }
  // The move recorded before the deletion now applies to the new objects.
  ASSERT_TRUE(history.UndoLayoutChange(card));
  // The third object is the telling one: a remade object starts at (0, 0), so (40, 0) can only
  // come from the state stored with the move.
  EXPECT_EQ(card.at(card.selection.at(0)).bounds.topLeft(), QPoint(0, 0));
  EXPECT_EQ(card.at(card.selection.at(2)).bounds.topLeft(), QPoint(40, 0));
  EXPECT_FALSE(card.has(ids.at(0)));  // nothing was made for the old ids

  // The first redo repeats the move and the second the deletion. Both must use the new ids; a size
  // of 0 also shows that no blank object was created under an old one.
  ASSERT_TRUE(history.RedoLayoutChange(card));
  ASSERT_TRUE(history.RedoLayoutChange(card));  // deletes them again
  EXPECT_EQ(card.size(), 0);
}

TEST(undo, TenEntriesAreKeptAndANewChangeCutsTheRedoTail) {
  Card card;
  const quint64 a = card.Add(QRect(0, 0, 10, 10));
  UndoHistory history;
  // Eleven moves of one step each are one more than the history holds, so the oldest entry is
  // dropped.
  for (int i = 1; i <= 11; ++i) Move(history, card, {a}, 1, 0);
  EXPECT_EQ(history.Count(), 10);
  // Position is the zero-based index of the latest applied entry, so ten entries that are all
  // applied give 9.
  EXPECT_EQ(history.Position(), 9);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(history.UndoLayoutChange(card));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_TRUE(history.UndoDescription().isEmpty());
  EXPECT_FALSE(history.UndoLayoutChange(card));  // nothing left: does nothing
  // Ten undos take the left edge from 11 back to 1, not 0, because the first step can no longer be
  // undone.
  EXPECT_EQ(card.at(a).bounds.left(), 1);       // the first move fell out

  // Redoing eight of ten entries leaves two ahead. The new move discards those two and adds
  // itself, which gives 8 + 1 = 9 entries.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(history.RedoLayoutChange(card));
  ASSERT_TRUE(history.CanRedo());
  Move(history, card, {a}, 0, 7);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_TRUE(history.RedoDescription().isEmpty());
  EXPECT_FALSE(history.RedoLayoutChange(card));
  EXPECT_EQ(history.Count(), 9);
}

TEST(undo, KeyTextsAreKeptExactlyAndGoneObjectsAreSkipped) {
  Card card;
  // The tabs, punctuation and non-ASCII characters must survive undo unchanged, so the history
  // cannot treat any of them as a separator or normalise the text.
  const QString keyText = QStringLiteral("typbam\ttdt12;34*x:y\u00FD\u00FE\tbtpCode39\t");
  const quint64 a = card.Add(QRect(0, 0, 10, 10), keyText);
  const quint64 b = card.Add(QRect(0, 20, 10, 10));
  UndoHistory history;
  // Empty object words are allowed; the description is then the verb alone, "justera", with no
  // trailing space.
  history.CaptureUndoState(UndoKind::MoveResize, QString(), card.States({a, b}));
  card.at(a).bounds = QRect(1, 2, 3, 4);
  card.at(a).keyText = QStringLiteral("typbam\t");
  card.at(b).bounds = QRect(5, 6, 7, 8);
  ASSERT_TRUE(history.RecordLayoutChange(UndoKind::MoveResize, card.States({a, b})));
  EXPECT_EQ(history.UndoDescription(), QStringLiteral("justera"));

  card.DeleteObject(b);  // removed without a recorded deletion
  // Undo still succeeds when one of its objects is gone. Only a is restored, hence one applied
  // state, and b is not created again.
  ASSERT_TRUE(history.UndoLayoutChange(card));
  EXPECT_EQ(card.at(a).keyText, keyText);
  EXPECT_EQ(card.at(a).bounds, QRect(0, 0, 10, 10));
  EXPECT_FALSE(card.has(b));
  EXPECT_EQ(card.applied, 1);
  // Another redo and undo shows that the stored key text is still intact after having been applied
  // once.
  ASSERT_TRUE(history.RedoLayoutChange(card));
  ASSERT_TRUE(history.UndoLayoutChange(card));
  EXPECT_EQ(card.at(a).keyText, keyText);

  history.Clear();  // the card was cleared
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.Count(), 0);
}

TEST(undo, PageRuleAndWords) {
  EXPECT_EQ(PropertyPageOfSelection({}), 0);
  // Kinds 107 and 101 both belong to page 1 in the table below, yet together they give 0: the rule
  // asks for the same kind, not merely the same page.
  EXPECT_EQ(PropertyPageOfSelection({107, 101}), 0);  // mixed kinds
  const struct {
    int kind;
    int page;
    const char *one;
    // Kinds 131 and 117 have a page but no words, while 141 has neither, so callers must expect
    // empty words even for a valid page.
    const char *more;
  } table[] = {{101, 1, "text", "texter"},      {102, 1, "text", "texter"},
               {107, 1, "text", "texter"},      {106, 3, "figur", "figurer"},
               {121, 4, "kortobjekt", "kortobjekten"}, {113, 5, "streckkod", "streckkoder"},
               {104, 8, "bild", "bilder"},      {105, 8, "bild", "bilder"},
               {131, 7, "", ""},                {117, 9, "", ""},
               {141, 0, "", ""}};
  for (const auto &row : table) {
    SCOPED_TRACE(row.kind);
    // Passing the kind twice checks that a selection of several equal objects keeps its page.
    const int page = PropertyPageOfSelection({row.kind, row.kind});
    EXPECT_EQ(page, row.page);
    EXPECT_EQ(ObjectKindWords(page, 1), QString::fromUtf8(row.one));
    EXPECT_EQ(ObjectKindWords(page, 2), QString::fromUtf8(row.more));
  }
  // No kind in the table leads to pages 6 and 2, so their words are checked directly.
  EXPECT_EQ(ObjectKindWords(6, 2), QStringLiteral("foton"));
  EXPECT_EQ(ObjectKindWords(2, 1), QStringLiteral("logo"));
}

TEST(undo, DescribeChangeInWordsByPage) {
  // Builds two snapshots that differ only in their key text, so the answer can come only from
  // comparing the entries in it for the given page.
  auto with = [](int page, const QString &before, const QString &after) {
    PropertySnapshot a;
    a.page = page;
    a.keyText = before;
    PropertySnapshot b = a;
    b.keyText = after;
    return DescribeChangeInWords(a, b);
  };
  EXPECT_EQ(with(5, QStringLiteral("btpCode39\t"), QStringLiteral("btpCode128\t")), QStringLiteral("typ"));
  // When several entries differ, one name wins: the test data is named before the type here. Page
  // 2 likewise prefers the proportion to the file name, and page 4 prefers "prn" to "bak".
  EXPECT_EQ(with(5, QStringLiteral("btpCode39\ttdt1\t"), QStringLiteral("btpCode128\ttdt2\t")),
            QStringLiteral("testdata"));
  EXPECT_EQ(with(8, QStringLiteral("kndDB\tdatA\t"), QStringLiteral("knd34\tdatA\t")), QStringLiteral("typ"));
  EXPECT_EQ(with(8, QStringLiteral("prn0\t"), QStringLiteral("prn1\t")), QStringLiteral("skriv inte ut"));
  EXPECT_EQ(with(2, QStringLiteral("rat1\tflna\t"), QStringLiteral("rat0\tflnb\t")),
            QStringLiteral("behåll proportion"));
  EXPECT_EQ(with(2, QStringLiteral("flna\t"), QStringLiteral("flnb\t")), QStringLiteral("filnamn"));
  EXPECT_EQ(with(4, QStringLiteral("bak0\tprn0\t"), QStringLiteral("bak1\tprn1\t")),
            QStringLiteral("skriv inte ut"));
  EXPECT_EQ(with(1, QStringLiteral("lft1\t"), QStringLiteral("lft2\t")), QString());  // not prn
  // Page 0 gives no words even for a "prn" change, which pages 4 and 8 do name.
  EXPECT_EQ(with(0, QStringLiteral("prn0\t"), QStringLiteral("prn1\t")), QString());

  // On page 3 the words come from the snapshot's own fields, as the key texts are left equal.
  PropertySnapshot shape;
  shape.page = 3;
  PropertySnapshot changed = shape;
  changed.penColour = 255;
  EXPECT_EQ(DescribeChangeInWords(shape, changed), QStringLiteral("linjefärg"));
  // The pen colour still differs as well, so this shows that the shape type takes precedence over
  // it.
  changed.shapeType = 4;
  EXPECT_EQ(DescribeChangeInWords(shape, changed), QStringLiteral("typ"));
}
