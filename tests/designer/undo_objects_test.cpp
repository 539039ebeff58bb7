// Undo of property changes on real layout controls: pictures keep their
// whole key text, barcode pictures and texts of every kind are put back.
#include <gtest/gtest.h>

#include <QMap>
#include <QPointer>

#include "designer/ui/undo_objects.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/rotate_label.h"

namespace {

// The window's part the history works on: objects by id on a panel.
class Surface : public UndoTarget {
 public:
  QWidget panel;
  QMap<quint64, QPointer<QWidget>> objects;
  PictureRedraw redraw;
  int refreshed = 0;
  int barcodesDrawn = 0;

  Surface() {
    redraw.RefreshImageObject = [this](ImageControl &) { ++refreshed; };
    redraw.DrawBarcodeImage = [this](ImageControl &) { ++barcodesDrawn; };
  }
  quint64 Add(QWidget *object) {
    const quint64 id = objects.size() + 1;
    objects[id] = object;
    return id;
  }
  QVector<UndoObjectState> States(quint64 id, int page) const {
    UndoObjectState state;
    state.id = id;
    state.properties = ObjectPropertyText(objects.value(id), page);
    return {state};
  }

  bool HasObject(quint64 id) const override { return objects.value(id) != nullptr; }
  void ApplyObjectState(UndoKind kind, const UndoObjectState &state) override {
    if (kind == UndoKind::Property) ApplyPropertyText(objects.value(state.id), state.properties, redraw);
  }
  void ClearSelection() override {}
  quint64 RemakeObject(const QString &) override { return 0; }
  void DeleteObject(quint64 id) override { delete objects.value(id); }
  void RefreshAfterUndo() override {}
};

// Records a property change of one object made by change.
void Change(UndoHistory &history, Surface &surface, quint64 id, int page, const std::function<void()> &change) {
  history.CaptureUndoState(UndoKind::Property, ObjectKindWords(page, 1), surface.States(id, page));
  change();
  ASSERT_TRUE(history.RecordLayoutChange(UndoKind::Property, surface.States(id, page)));
}

}  // namespace

TEST(undo, FixedPictureGetsItsWholeKeyTextBack) {
  Surface surface;
  auto *logo = new ImageControl(&surface.panel);
  logo->picture().Tag = 104;
  const QString keyText = QStringLiteral("typfim\tlft10,00\tflnlogo.jpg\trat1\tdatlogo.jpg\t");
  logo->picture().Hint = keyText;
  const quint64 id = surface.Add(logo);
  UndoHistory history;
  Change(history, surface, id, 8, [&] {
    logo->picture().Hint = keyText + QStringLiteral("trp1\t");
    logo->setTransparent(true);
  });
  EXPECT_EQ(history.UndoDescription(), QStringLiteral("ändra bild"));
  ASSERT_TRUE(history.UndoLayoutChange(surface));
  EXPECT_EQ(logo->picture().Hint, keyText);
  EXPECT_FALSE(logo->picture().Transparent);
  EXPECT_EQ(surface.refreshed, 1);
  ASSERT_TRUE(history.RedoLayoutChange(surface));
  EXPECT_TRUE(logo->picture().Transparent);
  EXPECT_EQ(logo->picture().Hint, keyText + QStringLiteral("trp1\t"));
}

TEST(undo, BarcodeKeyTextIsPutBackAndDrawnAgain) {
  Surface surface;
  auto *barcode = new ImageControl(&surface.panel);
  barcode->picture().Tag = 113;
  const QString keyText = QStringLiteral("typbam\tbtpCode39\ttdt12;34\tdat{Nr[DB]}\t");
  barcode->picture().Hint = keyText;
  const quint64 id = surface.Add(barcode);
  UndoHistory history;
  Change(history, surface, id, 5, [&] {
    barcode->picture().Hint = QStringLiteral("typbam\tbtpCode128\ttdt12;34\tdat{Nr[DB]}\t");
  });
  EXPECT_EQ(history.UndoDescription(), QStringLiteral("ändra streckkod typ"));
  ASSERT_TRUE(history.UndoLayoutChange(surface));
  EXPECT_EQ(barcode->picture().Hint, keyText);  // byte-equal, ";" included
  EXPECT_EQ(surface.barcodesDrawn, 1);
  ASSERT_TRUE(history.RedoLayoutChange(surface));
  ASSERT_TRUE(history.UndoLayoutChange(surface));
  EXPECT_EQ(barcode->picture().Hint, keyText);
}

TEST(undo, TextsOfEveryKindAreUndone) {
  for (int kind : {101, 102, 107}) {
    SCOPED_TRACE(kind);
    Surface surface;
    auto *label = new TzrRotateLabel(&surface.panel);
    label->Tag = kind;
    QFont font = label->font();
    font.setFamily(QStringLiteral("Liberation Sans"));
    label->setFont(font);
    label->setFontHeight(-16);
    label->setCaption(QStringLiteral("Namn"));
    label->Hint = QStringLiteral("typctx\tfsp12\t");
    const quint64 id = surface.Add(label);
    UndoHistory history;
    Change(history, surface, id, 1, [&] {
      QFont changed = label->font();
      changed.setFamily(QStringLiteral("Liberation Serif"));
      changed.setBold(true);
      label->setFont(changed);
    });
    EXPECT_EQ(history.UndoDescription(), QStringLiteral("ändra text fetstil"));
    ASSERT_TRUE(history.UndoLayoutChange(surface));
    EXPECT_EQ(label->font().family(), QStringLiteral("Liberation Sans"));
    EXPECT_FALSE(label->font().bold());
    EXPECT_EQ(label->FontHeight(), -16);
    EXPECT_EQ(label->Caption(), QStringLiteral("Namn"));

    Change(history, surface, id, 1, [&] {
      label->FontColor = QColor(255, 0, 0);
      label->Alignment = taCenter;
    });
    EXPECT_EQ(history.UndoDescription(), QStringLiteral("ändra text justering"));
    ASSERT_TRUE(history.UndoLayoutChange(surface));
    EXPECT_EQ(label->FontColor, QColor(0, 0, 0));
    EXPECT_EQ(label->Alignment, taLeftJustify);
  }
}
