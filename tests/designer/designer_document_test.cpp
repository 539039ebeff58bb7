// The designer's document without a window: what its observers hear of each
// change, each change of the history one entry that undo and redo put back,
// and a paste of its own copy.
#include <gtest/gtest.h>

#include <QStringList>

#include "designer/core/designer_document.h"
#include "tests/designer/designer_window_support.h"

namespace {

// What an observer heard, one word per notice ("changed 3 placed").
class Heard : public DocumentObserver {
 public:
  explicit Heard(DesignerDocument &document) : document_(document) { document_.AddObserver(this); }
  ~Heard() override { document_.RemoveObserver(this); }
  QStringList Take() { return std::exchange(words_, {}); }
  bool Has(const QString &word) const { return words_.contains(word); }

  void LayoutReset() override { words_ << QStringLiteral("reset"); }
  void CardResized() override { words_ << QStringLiteral("resized"); }
  void BackgroundChanged() override { words_ << QStringLiteral("background"); }
  void ZoomChanged() override { words_ << QStringLiteral("zoom"); }
  void LayoutPageShown() override { words_ << QStringLiteral("page"); }
  void ObjectsAdded(const QList<int> &ids) override { words_ << QStringLiteral("added") + Ids(ids); }
  void ObjectsRemoved(const QList<int> &ids) override { words_ << QStringLiteral("removed") + Ids(ids); }
  void ObjectsChanged(const QList<int> &ids, ObjectChange change) override {
    static const char *const names[] = {"placed", "turned", "properties", "restored"};
    words_ << QStringLiteral("changed") + Ids(ids) + u' ' + QLatin1String(names[int(change)]);
  }
  void CurrentObjectPlaced() override { words_ << QStringLiteral("current placed"); }
  void StackingChanged() override { words_ << QStringLiteral("stacking"); }
  void HandlesChanged() override { words_ << QStringLiteral("handles"); }
  void SelectionChanged() override { words_ << QStringLiteral("selection"); }
  void HistoryApplied() override { words_ << QStringLiteral("applied"); }
  void HistoryChanged() override { words_ << QStringLiteral("history"); }
  void ModifiedChanged() override { words_ << QStringLiteral("modified"); }
  void FieldValuesChanged() override { words_ << QStringLiteral("values"); }

 private:
  static QString Ids(const QList<int> &ids) {
    QString text;
    for (int id : ids) text += u' ' + QString::number(id);
    return text;
  }
  DesignerDocument &document_;
  QStringList words_;
};

const char kTwoShapes[] =
    "typshp\tlft1,00\ttop1,00\twid10,00\thei5,00\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"
    "typshp\tlft20,00\ttop1,00\twid10,00\thei5,00\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n";

}  // namespace

TEST(document, NoticesFollowEachChange) {
  CommandDocument d(QString::fromLatin1(kTwoShapes));
  Heard heard(d.document);
  const int a = d.object(0).id, b = d.object(1).id;

  // A layout opened: the selection and the history emptied, every object
  // shown anew.
  ASSERT_EQ(d.document.Open(d.program.path() + QStringLiteral("/k.vxa")).result, OpenOutcome::Opened);
  const QStringList opened = heard.Take();
  EXPECT_EQ(opened.count(QStringLiteral("reset")), 1) << opened.join(u',').toStdString();
  EXPECT_TRUE(opened.contains(QStringLiteral("history")));
  EXPECT_EQ(opened.indexOf(QStringLiteral("reset")), opened.size() - 1);
  const int c = d.object(0).id, e = d.object(1).id;
  ASSERT_NE(c, a);
  ASSERT_NE(e, b);

  // Selecting: the handles and the selection, the object current.
  d.document.SelectObject(c);
  EXPECT_EQ(heard.Take(), (QStringList{"handles", "selection", "handles"}));
  EXPECT_EQ(d.document.Fcomponent, c);
  d.document.SelectObject(e);
  heard.Take();
  // Taking one out of the selection changes its handles only.
  d.document.DeselectObject(c);
  EXPECT_EQ(heard.Take(), QStringList{"handles"});
  EXPECT_EQ(d.document.registry().SelectedObjectAt(0), e);

  // Moving: the objects and their handles.
  d.document.MoveSelection(4, 0);
  EXPECT_EQ(heard.Take(), (QStringList{QStringLiteral("changed %1 placed").arg(e), "handles"}));
  EXPECT_EQ(d.object(1).bounds.left(), 84);
  d.document.BringSelectionToFront();
  EXPECT_EQ(heard.Take(), QStringList{"stacking"});
  EXPECT_EQ(d.layout().objects.back()->id, e);
  EXPECT_TRUE(d.document.SetDesignerZoom(200));
  EXPECT_EQ(heard.Take(), QStringList{"zoom"});
  EXPECT_FALSE(d.document.SetDesignerZoom(200));
  EXPECT_TRUE(heard.Take().isEmpty());

  // An observer gone hears nothing more.
  d.document.RemoveObserver(&heard);
  d.document.SetModified(true);
  EXPECT_TRUE(heard.Take().isEmpty());
}

TEST(document, EachChangeIsOneStepOfTheHistory) {
  CommandDocument d(QString::fromLatin1(kTwoShapes));
  Heard heard(d.document);
  const int a = d.object(0).id, b = d.object(1).id;
  d.document.SelectObject(a);
  d.document.SelectObject(b);
  heard.Take();

  // A property change of the selection: one entry, the layout modified.
  d.document.ChangeSelection({DesignKind::Shape}, [](DesignObject &shape) { shape.figure = 1; });
  const QStringList changed = heard.Take();
  EXPECT_TRUE(changed.contains(QStringLiteral("changed %1 properties").arg(a)));
  EXPECT_TRUE(changed.contains(QStringLiteral("changed %1 properties").arg(b)));
  EXPECT_TRUE(changed.contains(QStringLiteral("history")));
  EXPECT_TRUE(d.document.IsModified());
  EXPECT_EQ(d.document.undoHistory().Count(), 1);
  EXPECT_EQ(d.document.undoHistory().UndoDescription(), QStringLiteral("ändra figurer typ"));

  // Undone: the records as they were, shown anew, the panels told.
  ASSERT_TRUE(d.document.Undo());
  const QStringList undone = heard.Take();
  EXPECT_EQ(d.object(0).figure, 0);
  EXPECT_EQ(d.object(1).figure, 0);
  EXPECT_TRUE(undone.contains(QStringLiteral("changed %1 restored").arg(a)));
  EXPECT_TRUE(undone.contains(QStringLiteral("applied")));
  EXPECT_EQ(undone.last(), QStringLiteral("history"));
  ASSERT_TRUE(d.document.Redo());
  EXPECT_EQ(d.object(1).figure, 1);

  // A deletion is one entry; undone, the objects come back selected.
  heard.Take();
  d.document.DeleteSelection();
  EXPECT_TRUE(heard.Take().contains(QStringLiteral("removed %1 %2").arg(a).arg(b)));
  EXPECT_TRUE(d.layout().objects.empty());
  EXPECT_EQ(d.document.Fcomponent, 0);
  EXPECT_EQ(d.document.undoHistory().UndoDescription(), QStringLiteral("ta bort figurer"));
  ASSERT_TRUE(d.document.Undo());
  ASSERT_EQ(d.layout().objects.size(), 2u);
  EXPECT_EQ(d.document.registry().SelectionCount(), 2);
  EXPECT_EQ(d.document.Fcomponent, d.document.registry().SelectedObjectAt(0));
  EXPECT_EQ(heard.Take().count(QStringLiteral("added %1").arg(d.object(0).id)), 1);
  EXPECT_EQ(d.object(1).figure, 1);
}

TEST(document, PasteMakesAndSelectsTheCopies) {
  CommandDocument d(QString::fromLatin1(kTwoShapes));
  d.document.SelectObject(d.object(0).id);
  d.document.SelectObject(d.object(1).id);
  const QString copy = d.document.SelectionCopyText();
  EXPECT_EQ(d.document.PasteCopyText(QStringLiteral("bara text")), PasteOutcome::NotACopyText);
  EXPECT_EQ(d.layout().objects.size(), 2u);
  EXPECT_FALSE(d.document.IsModified());

  Heard heard(d.document);
  ASSERT_EQ(d.document.PasteCopyText(copy), PasteOutcome::Pasted);
  ASSERT_EQ(d.layout().objects.size(), 4u);
  const QStringList pasted = heard.Take();
  EXPECT_TRUE(pasted.contains(QStringLiteral("added %1").arg(d.object(2).id)));
  EXPECT_TRUE(pasted.contains(QStringLiteral("added %1").arg(d.object(3).id)));
  // The copies, 2 mm further on in their own window, are the selection.
  EXPECT_EQ(d.object(2).bounds, d.object(0).bounds.translated(8, 8));
  EXPECT_EQ(d.document.registry().SelectionCount(), 2);
  EXPECT_EQ(d.document.Fcomponent, d.object(2).id);
  EXPECT_TRUE(d.document.IsModified());
  EXPECT_EQ(d.document.FToolType, 100);
  // No entry of the history: a paste is not undone.
  EXPECT_EQ(d.document.undoHistory().Count(), 0);
}
