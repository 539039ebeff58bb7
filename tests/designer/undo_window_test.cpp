// Undo and redo in the designer window: handle drags, deletions and
// property changes recorded by the window's commands, the Undo and Redo
// commands with their captions and tool tips, and the history's end when
// another layout is opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "designer/core/barcode_image.h"
#include "designer/core/design_objects.h"
#include "designer/core/design_pictures.h"
#include "designer/ui/card_input.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The first line of every layout written here: the card's size in millimetres. Write puts it in
// front, so callers pass object lines only.
const QString kHeader = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t\r\n");

// Positions are texts with a decimal comma, written as they stand. The four values are filled in
// by one call of arg, so a "%" and digit inside a caption would not be taken for a placeholder.
// Captions come in as UTF-8 and become Latin-1 only in Write.
QString TextLine(const char *typ, const char *left, const char *top, const char *caption) {
  return QStringLiteral("typ%1\tlft%2\ttop%3\twid20,00\thei4,00\tfnmLiberation Sans\tfsz3,00\tfst0\tcol0\tdat%4\t\r\n")
      .arg(QLatin1String(typ), QLatin1String(left), QLatin1String(top), QString::fromUtf8(caption));
}

// A shown designer window on a layout file of the given lines, without a
// grid, so that drags move by exactly the pixels dragged.
struct UndoWindow {
  // The file must be written before OpenLayout, and the grid is set after it, on the registry of
  // the opened document. The checks are EXPECT and not ASSERT because a fatal assertion returns
  // from its function, which a constructor does not allow.
  explicit UndoWindow(const QString &lines, const QString &name = QStringLiteral("u.vxa")) {
    file = program.path() + u'/' + name;
    Write(file, lines);
    EXPECT_TRUE(window.OpenLayout(file));
    window.document().registry().GridX = 0;
    window.document().registry().GridY = 0;
    // Texts fitted to their fonts, as a release on one text leaves it.
    for (const auto &object : window.document().layout().objects) {
      // Each text is made the current component while it is fitted, and the 0 after the loop
      // leaves none current. Bounds read by a test are thus the fitted ones, and a drag changes
      // them by a plain translation; a text fitted first on release could change size as well.
      window.document().Fcomponent = object->id;
      window.document().FitLabelToFont(object->id);
    }
    window.document().Fcomponent = 0;
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Static, so that a test can write a second layout for a window that is already open. The file
  // is closed when out goes out of scope, so its content is complete before anyone opens it.
  static void Write(const QString &path, const QString &lines) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write((kHeader + lines).toLatin1());  // layout files are Latin-1
  }
  // Looks the object up by its place in the layout on each call. Ids change when a deletion is
  // undone, so tests should ask again by index and not keep an id or a reference across that.
  DesignObject &object(int index) { return *window.document().layout().objects.at(index); }
  int id(int index) { return object(index).id; }
  // Replaces the selection and does not add to it. It works on the registry directly, without
  // mouse events, so it leaves no entry in the history.
  void Select(std::initializer_list<int> indexes) {
    window.document().ClearObjectRegistry();
    for (int index : indexes) window.document().SelectObject(id(index));
  }
  // Drags the first handle by (dx, dy) from its middle.
  void Drag(int dx, int dy) {
    TExShapeAtt *handle = window.pCard->HandleControls().at(0);
    const QPoint from(handle->width() / 2, handle->height() / 2);
    window.cardInput->FLabClick.invalidate();  // separate drags, never a double click on a text
    QTest::mouseMove(handle, from);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    if (dx != 0 || dy != 0) QTest::mouseMove(handle, from + QPoint(dx, dy));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(dx, dy));
  }
  QString UndoTip() const { return window.btUndo->toolTip(); }
  QString RedoTip() const { return window.btRedo->toolTip(); }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The fresh state, the program folder and the recorder are in place before the window
  // exists, and the window is gone before the folder is removed.
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  UiRecorder ui;
  QString file;
  TMain window;
};

// Gives null when the id has no control or its control is not a text label.
TzrRotateLabel *LabelOf(TMain &window, int id) { return dynamic_cast<TzrRotateLabel *>(window.pCard->ControlOf(id)); }

// A property change as the property panel makes it: the record and its
// control together, between the window's two undo points.
void ChangeText(TMain &window, int id, const std::function<void(DesignObject &)> &change) {
  window.document().CaptureUndoState(int(UndoKind::Property));
  DesignObject &object = *FindDesignObject(window.document().layout(), id);
  change(object);
  TzrRotateLabel *label = LabelOf(window, id);
  label->setFont(DesignQFont(object.font));
  label->setFontHeight(object.font.height);
  label->FontColor = DesignColour(object.font.color);
  window.document().RecordLayoutChange(int(UndoKind::Property));
}

}  // namespace

TEST(undo, HandleDragOfTwoTextsIsUndoneAndRedone) {
  UndoWindow w(TextLine("ctx", "10,00", "5,00", "Ett") + TextLine("ctx", "30,00", "8,50", "Två"));
  // Opening a layout and fitting its texts in UndoWindow must not count as changes: the history
  // starts empty and the command shows its bare caption.
  EXPECT_FALSE(w.window.Undo1->isEnabled());
  EXPECT_FALSE(w.window.btUndo->isEnabled());
  EXPECT_EQ(w.window.Undo1->text(), QStringLiteral("Ångra"));
  const QRect a = w.object(0).bounds, b = w.object(1).bounds;
  w.Select({0, 1});
  // Only the first handle is dragged, yet both selected texts must move, and as one entry: a
  // single undo below brings both back.
  w.Drag(8, 4);
  ASSERT_EQ(w.object(0).bounds, a.translated(8, 4));
  ASSERT_EQ(w.object(1).bounds, b.translated(8, 4));
  EXPECT_TRUE(w.window.Undo1->isEnabled());
  // The words follow the objects: two texts give the plural "texter", while a single one gives
  // "text" in the test of ten entries.
  EXPECT_EQ(w.window.Undo1->text(), QStringLiteral("Ångra flytta texter"));
  EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra flytta texter"));
  EXPECT_TRUE(w.RedoTip().isEmpty());

  w.window.btUndo->click();
  EXPECT_EQ(w.object(0).bounds, a);
  EXPECT_EQ(w.object(1).bounds, b);
  // Record, control and handle each keep a position of their own, so each is checked after the
  // undo. A handle left behind would start the next drag from the wrong place.
  EXPECT_EQ(w.window.pCard->ControlOf(w.id(1))->geometry(), b);
  ASSERT_EQ(w.window.pCard->HandleControls().size(), 2);
  EXPECT_EQ(w.window.pCard->HandleControls()[0]->geometry(), a);
  EXPECT_EQ(w.window.pCard->HandleControls()[1]->geometry(), b);
  // The position also stands as text in the key text, and it must go back together with the
  // bounds.
  EXPECT_EQ(FindTagValueExact(QStringLiteral("lft"), w.object(0).keyText), QStringLiteral("10,00"));
  EXPECT_FALSE(w.window.Undo1->isEnabled());
  EXPECT_EQ(w.RedoTip(), QStringLiteral("Gör om flytta texter"));
  EXPECT_EQ(w.window.Redo1->text(), QStringLiteral("Gör om flytta texter"));

  w.window.Redo1->trigger();
  EXPECT_EQ(w.object(0).bounds, a.translated(8, 4));
  EXPECT_EQ(w.window.pCard->HandleControls()[1]->geometry(), b.translated(8, 4));
  EXPECT_FALSE(w.window.Redo1->isEnabled());
  EXPECT_TRUE(w.RedoTip().isEmpty());

  // A click without movement, and a Shift press that takes a handle away,
  // record nothing.
  w.window.Undo1->trigger();
  // The history now holds one entry, already undone. That is the sensitive state for a click,
  // since anything recorded here would cut off the entry waiting to be redone.
  w.Drag(0, 0);
  // (The press removes the handle it was made on.)
  w.window.cardInput->FLabClick.invalidate();
  // The hook is called directly because QTest would go on using a handle that the press itself
  // removes. The release below needs no handle for the same reason.
  w.window.cardInput->ShHookMouseDown(w.window.pCard->HandleControls().at(1), Qt::LeftButton, true, 2, 2);
  w.window.cardInput->ShHookMouseUp(Qt::LeftButton);
  EXPECT_EQ(w.window.document().registry().SelectionCount(), 1);
  // The count alone proves little: a new entry would replace the undone one and the count would
  // still be 1. Only together with Redo still enabled and Undo still disabled does it show that
  // nothing was recorded.
  EXPECT_EQ(w.window.document().undoHistory().Count(), 1);
  EXPECT_TRUE(w.window.Redo1->isEnabled());
  EXPECT_FALSE(w.window.Undo1->isEnabled());
}

TEST(undo, PropertyChangesAreNamedAndPutBackOnRecordAndControl) {
  // The "Data text" tool's kind 102 and the plain text 107 alike.
  for (const char *typ : {"ctx", "dtx"}) {
    SCOPED_TRACE(typ);
    UndoWindow w(TextLine(typ, "10,00", "5,00", "Ett"));
    const int id = w.id(0);
    // Copied before the first change, to compare with after both have been undone.
    const DesignFont before = w.object(0).font;
    w.Select({0});
    ChangeText(w.window, id, [](DesignObject &o) { o.font.name = QStringLiteral("Liberation Serif"); });
    EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra ändra text typsnitt"));
    // Two properties in one entry; the tool tip names the colour and not the height.
    ChangeText(w.window, id, [](DesignObject &o) {
      o.font.height = -20;
      o.font.color = 255;
    });
    EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra ändra text färg"));
    // Nothing changed: nothing recorded.
    ChangeText(w.window, id, [](DesignObject &) {});
    // Capture and record ran a third time around an empty change. The count stays at 2 because an
    // entry is kept only when the two states differ.
    EXPECT_EQ(w.window.document().undoHistory().Count(), 2);

    // The entries are undone newest first: height and colour by the first trigger, the font name
    // by the second. Redo then offers the oldest change first, which is why its tip names
    // "typsnitt".
    w.window.Undo1->trigger();
    w.window.Undo1->trigger();
    EXPECT_EQ(w.object(0).font.name, before.name);
    EXPECT_EQ(w.object(0).font.height, before.height);
    EXPECT_EQ(w.object(0).font.color, before.color);
    EXPECT_EQ(LabelOf(w.window, id)->font().family(), before.name);
    EXPECT_EQ(LabelOf(w.window, id)->FontHeight(), before.height);
    EXPECT_EQ(w.RedoTip(), QStringLiteral("Gör om ändra text typsnitt"));
    w.window.Redo1->trigger();
    EXPECT_EQ(w.object(0).font.name, QStringLiteral("Liberation Serif"));
    EXPECT_EQ(LabelOf(w.window, id)->font().family(), QStringLiteral("Liberation Serif"));
  }
}

TEST(undo, DeletedObjectsComeBackSelectedAndEarlierMovesFollowThem) {
  UndoWindow w(TextLine("ctx", "10,00", "5,00", "Ett") + TextLine("ctx", "30,00", "8,50", "Två") +
               QStringLiteral("typshp\tlft50,00\ttop20,00\twid10,00\thei5,00\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"));
  // Bounds and ids are copied out while the objects still exist, as the deletion below takes the
  // records away.
  QList<QRect> placed;
  for (int i = 0; i < 3; ++i) placed.append(w.object(i).bounds);
  const QList<int> old = {w.id(0), w.id(1), w.id(2)};
  w.Select({0, 1, 2});
  w.Drag(4, 8);
  // The answer must be queued before the command is triggered, because the deletion asks its
  // question within the trigger.
  w.ui.answerBox(IDYES);
  w.window.Delete1->trigger();
  ASSERT_TRUE(w.window.document().layout().objects.empty());
  EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra ta bort"));  // mixed kinds have no words

  w.window.Undo1->trigger();
  ASSERT_EQ(w.window.document().layout().objects.size(), 3u);
  ASSERT_EQ(w.window.document().registry().SelectionCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // Restored objects get new ids. Selection, controls and the earlier entries of the history
    // must therefore all refer to the new ids; a move that still pointed to an old one would find
    // no object.
    EXPECT_FALSE(old.contains(w.id(i)));
    EXPECT_TRUE(w.window.document().registry().IsSelected(w.id(i)));
    // The objects come back where they were when deleted, which is after the drag by (4, 8) and
    // not where the file placed them.
    EXPECT_EQ(w.object(i).bounds, placed[i].translated(4, 8));
    EXPECT_NE(w.window.pCard->ControlOf(w.id(i)), nullptr);
  }
  EXPECT_EQ(w.object(1).caption, QStringLiteral("Två"));
  // With the deletion undone, the next entry is the move. Two texts and a shape are mixed kinds
  // here too, so it is named without an object word.
  EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra flytta"));

  // The move recorded before the deletion works on the new objects.
  w.window.Undo1->trigger();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.object(i).bounds, placed[i]);
  EXPECT_FALSE(w.window.Undo1->isEnabled());
  // Redo goes through the same entries forwards: first the move, checked on the shape, then the
  // deletion, which must find the objects by the ids they have now.
  w.window.Redo1->trigger();
  EXPECT_EQ(w.object(2).bounds, placed[2].translated(4, 8));
  w.window.Redo1->trigger();
  EXPECT_TRUE(w.window.document().layout().objects.empty());
  // Deleting by Redo must clear up as the command does: no handles around objects that are gone,
  // and no current component.
  EXPECT_TRUE(w.window.pCard->HandleControls().isEmpty());
  EXPECT_EQ(w.window.document().Fcomponent, 0);
}

TEST(undo, TenEntriesAreKeptAndANewMoveCutsTheRedoTail) {
  UndoWindow w(TextLine("ctx", "10,00", "5,00", "Ett"));
  const QRect start = w.object(0).bounds;
  w.Select({0});
  // One drag more than the history holds. Each moves the text by one pixel, so the position tells
  // which entries are left.
  for (int i = 0; i < 11; ++i) w.Drag(1, 0);
  ASSERT_EQ(w.object(0).bounds, start.translated(11, 0));
  EXPECT_EQ(w.window.document().undoHistory().Count(), 10);
  // Ten undos lead from 11 back to 1 and not to 0, because the entry for the first pixel was
  // dropped to make room for the eleventh.
  for (int i = 0; i < 10; ++i) w.window.btUndo->click();
  EXPECT_EQ(w.object(0).bounds, start.translated(1, 0));  // the first move fell out
  EXPECT_FALSE(w.window.Undo1->isEnabled());
  EXPECT_FALSE(w.window.btUndo->isEnabled());
  EXPECT_TRUE(w.UndoTip().isEmpty());
  w.window.Undo1->trigger();  // disabled: nothing happens
  EXPECT_EQ(w.object(0).bounds, start.translated(1, 0));

  // Eight of the ten entries are redone, which puts the text at 1 + 8 = 9 and leaves two to redo.
  // The drag that follows must discard those two.
  for (int i = 0; i < 8; ++i) w.window.Redo1->trigger();
  ASSERT_TRUE(w.window.Redo1->isEnabled());
  w.Drag(0, 3);
  EXPECT_FALSE(w.window.Redo1->isEnabled());
  EXPECT_FALSE(w.window.btRedo->isEnabled());
  EXPECT_TRUE(w.RedoTip().isEmpty());
  EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra flytta text"));
}

TEST(undo, PicturesAndBarcodesGetTheirWholeKeyTextBack) {
  // The layout lines here use decimal commas, so the number formats are fixed for the test and do
  // not depend on the machine.
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // Lives until the end of the test, so the logo is still on disk each time undo or redo loads the
  // picture again.
  QTemporaryDir logos;
  const QString logo = logos.filePath(QStringLiteral("logo.jpg"));
  QFile::copy(FixturePath(QStringLiteral("img/logo.jpg")), logo);
  UndoWindow w(QStringLiteral("typfim\tlft10,00\ttop10,00\twid20,00\thei10,00\trat1\tdat%1\t\r\n"
                              "typbam\tlft40,00\ttop10,00\twid30,00\thei12,00\tbtpCode39\ttdt12;34\tdatABC\t\r\n")
                   .arg(logo));
  const int picture = w.id(0), barcode = w.id(1);
  const QString pictureKey = w.object(0).keyText;
  // The line names the file under "dat", but the opened object's key text has it under "fln". The
  // picture's key text thus differs from its line, and it is this text that undo has to give back.
  ASSERT_EQ(FindTagValueExact(QStringLiteral("fln"), pictureKey), logo);

  // Transparency set through the key text, as the picture page does.
  w.Select({0});
  w.window.document().CaptureUndoState(int(UndoKind::Property));
  // Built from the saved copy and not from the record, so pictureKey itself stays as the expected
  // text. The record and its control's Hint are both changed between the two undo points.
  w.object(0).keyText = PutTagValueSep(QStringLiteral("trp"), QStringLiteral("1"), pictureKey, QStringLiteral("\t"));
  w.object(0).transparent = true;
  static_cast<ImageControl *>(w.window.pCard->ControlOf(picture))->picture().Hint = w.object(0).keyText;
  w.window.document().RecordLayoutChange(int(UndoKind::Property));
  EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra ändra bild"));
  w.window.Undo1->trigger();
  EXPECT_EQ(w.object(0).keyText, pictureKey);
  EXPECT_EQ(FindTagValueExact(QStringLiteral("rat"), w.object(0).keyText), QStringLiteral("1"));
  EXPECT_FALSE(w.object(0).transparent);
  EXPECT_FALSE(static_cast<ImageControl *>(w.window.pCard->ControlOf(picture))->picture().Transparent);
  const QString saved = w.program.path() + QStringLiteral("/saved.vxa");
  ASSERT_TRUE(w.window.saveToFile(saved));
  // Only ASCII is searched for, so reading the Latin-1 file as UTF-8 does no harm here.
  EXPECT_TRUE(QString::fromUtf8(ReadFileBytes(saved)).contains(QStringLiteral("typfim\t")));

  // A barcode's type, its test data holding ";" byte-equal after undo and
  // redo, and the bars drawn by the restored type.
  const QString barcodeKey = w.object(1).keyText;
  ASSERT_EQ(FindTagValueExact(QStringLiteral("tdt"), barcodeKey), QStringLiteral("12;34"));
  w.Select({1});
  w.window.document().CaptureUndoState(int(UndoKind::Property));
  w.object(1).keyText = PutTagValueSep(QStringLiteral("btp"), QStringLiteral("Code128"), barcodeKey, QStringLiteral("\t"));
  // A new key text does not draw anything by itself. The control is refreshed before the change is
  // recorded, so that it shows Code128 bars and the picture taken below is one of them.
  w.window.pCard->RefreshImageObject(barcode);
  static_cast<ImageControl *>(w.window.pCard->ControlOf(barcode))->picture().Hint = w.object(1).keyText;
  w.window.document().RecordLayoutChange(int(UndoKind::Property));
  EXPECT_EQ(w.UndoTip(), QStringLiteral("Ångra ändra streckkod typ"));
  const QImage code128 = static_cast<ImageControl *>(w.window.pCard->ControlOf(barcode))->picture().image();
  w.window.Undo1->trigger();
  EXPECT_EQ(w.object(1).keyText, barcodeKey);
  const QImage drawn = static_cast<ImageControl *>(w.window.pCard->ControlOf(barcode))->picture().image();
  const QImage code39 = DrawBarcodeImage(barcodeKey, w.object(1).bounds.size());
  // The reference must be a real picture; two null images would be equal and the comparison would
  // prove nothing.
  ASSERT_FALSE(code39.isNull());
  EXPECT_EQ(drawn.convertToFormat(QImage::Format_RGB32), code39.convertToFormat(QImage::Format_RGB32));
  // Shows that the two types draw different bars at this size, so that the equality with Code39
  // above really tells which type was drawn.
  EXPECT_NE(drawn.convertToFormat(QImage::Format_RGB32), code128.convertToFormat(QImage::Format_RGB32));
  w.window.Redo1->trigger();
  w.window.Undo1->trigger();
  EXPECT_EQ(w.object(1).keyText, barcodeKey);
  EXPECT_EQ(FindTagValueExact(QStringLiteral("btp"), w.object(1).keyText), QStringLiteral("Code39"));

  // Another layout opened: the history is gone.
  w.window.Redo1->trigger();
  // The redo just before leaves an entry to undo. Only so can the disabled commands below be put
  // down to the opening of the other layout.
  ASSERT_TRUE(w.window.Undo1->isEnabled());
  const QString other = w.program.path() + QStringLiteral("/other.vxa");
  UndoWindow::Write(other, TextLine("ctx", "1,00", "1,00", "Ny"));
  ASSERT_TRUE(w.window.OpenLayout(other));
  EXPECT_FALSE(w.window.Undo1->isEnabled());
  EXPECT_FALSE(w.window.Redo1->isEnabled());
  EXPECT_EQ(w.window.document().undoHistory().Count(), 0);
}
