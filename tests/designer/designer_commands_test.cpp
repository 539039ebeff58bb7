// The designer window's commands: paste from other programs, delete,
// rotation, the prompt text, the picture export, the wheel and the stacking
// buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/core/layout_document.h"
#include "designer/core/object_groups.h"
#include "designer/core/units.h"
#include "designer/ui/card_input.h"
#include "designer/ui/designer_commands.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/small_dialogs.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/rotation.h"
#include "tests/designer/designer_test_support.h"
#include "tests/designer/designer_window_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the designer window through its actions, buttons and command methods, and checks that
// layout objects, card controls, key texts and input boxes still agree afterwards. A CommandWindow
// opens on the given layout text, and most commands then work on what the test has selected in the
// document. Message boxes, dialogs and file choosers are answered by the UiRecorder, so an answer
// must be queued before the command that asks for it. Positions are in card pixels, four to the
// millimetre. The clipboard is shared by the whole process, so the tests that fill it clear it at
// their end.
QByteArray FileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// New objects are appended to the layout, so those from the earlier count onwards are the ones a
// command made. The pointers stay owned by the layout.
QList<DesignObject *> ObjectsAfter(DesignLayout &layout, size_t first) {
  QList<DesignObject *> objects;
  for (size_t i = first; i < layout.objects.size(); ++i) objects.append(layout.objects[i].get());
  return objects;
}

}  // namespace

TEST(commands, PasteTextLinesStackedInTheMiddle) {
  UiRecorder ui;
  CommandWindow w{QString()};
  ASSERT_EQ(w.window.pCard->size(), QSize(400, 328));
  QGuiApplication::clipboard()->setText(QStringLiteral("Rad ett\r\nRad två\r\nOch en längre rad tre"));
  // The window learns of the new clipboard content through an event; until that has run, the paste
  // action may still be disabled.
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.window.Paste1->isEnabled());
  w.window.Paste1->trigger();
  const QList<DesignObject *> pasted = ObjectsAfter(w.layout(), 0);
  ASSERT_EQ(pasted.size(), 3);
  // One less than the box height, so the row step h + 1 below is exactly one box: the lines are
  // stacked without a gap.
  const int h = pasted[0]->bounds.height() - 1;
  EXPECT_GT(h, 0);
  // The three rows are centred as one block over the card's 328 pixels.
  EXPECT_EQ(pasted[0]->bounds.top(), (328 - 3 * (h + 1)) / 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ObjectToText(w.layout(), *pasted[i]).startsWith(QLatin1String("typftx\t")));
    EXPECT_EQ(pasted[i]->bounds.left(), pasted[0]->bounds.left());
    EXPECT_EQ(pasted[i]->bounds.top(), pasted[0]->bounds.top() + i * (h + 1));
    EXPECT_NE(w.window.pCard->ControlOf(pasted[i]->id), nullptr);
  }
  // The first line alone is centred across the card; the others take its left edge, whatever their
  // own width.
  EXPECT_EQ(pasted[0]->bounds.left(), (400 - pasted[0]->bounds.width()) / 2);
  EXPECT_GT(pasted[2]->bounds.width(), pasted[0]->bounds.width());
  EXPECT_EQ(pasted[1]->caption, QStringLiteral("Rad två"));
  // All the pasted lines end up selected, ready to be moved together.
  EXPECT_EQ(w.window.document().registry().SelectionCount(), 3);
  EXPECT_TRUE(w.window.document().IsModified());
  EXPECT_TRUE(ui.calls().empty());
  QGuiApplication::clipboard()->clear();
}

TEST(commands, PastePicturesFitTheCard) {
  UiRecorder ui;
  CommandWindow w{QString()};
  QImage big(1000, 800, QImage::Format_RGB32);
  big.fill(Qt::blue);
  QGuiApplication::clipboard()->setImage(big);
  QCoreApplication::processEvents();
  w.window.Paste1->trigger();
  ASSERT_EQ(w.layout().objects.size(), 1u);
  EXPECT_EQ(w.object(0).kind, DesignKind::FixedPicture);
  // The picture is shown at a quarter of its size, 250 × 200, and centred: (400 - 250) / 2 = 75
  // and (328 - 200) / 2 = 64.
  EXPECT_EQ(w.object(0).bounds, QRect(75, 64, 250, 200));
  // The object refers to its picture by name; the bytes themselves are kept in the layout's logo
  // store under that name.
  EXPECT_EQ(FindTagValueExact(QStringLiteral("fln"), w.object(0).keyText), QStringLiteral("ClipImage_1.bmp"));
  EXPECT_TRUE(w.layout().logos.LoadLogoStream(QStringLiteral("ClipImage_1.bmp")).has_value());

  // A metafile and a bitmap together: both chosen in the dialog; the bitmap
  // lies 8 pixels further. A second metafile is number 2, its bytes kept.
  const QByteArray emf = FileBytes(FixturePath(QStringLiteral("img/logo.emf")));
  ASSERT_FALSE(emf.isEmpty());
  for (int round = 0; round < 2; ++round) {
    // Made anew in each round, because the clipboard takes ownership of the data it is given.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("image/x-emf"), emf);
    data->setImageData(big);
    QGuiApplication::clipboard()->setMimeData(data);
    QCoreApplication::processEvents();
    ui.answerDialog([](QDialog *d) {
      // The cast is unchecked and relies on the paste choice being the dialog that comes up here.
      auto *dialog = static_cast<TdlgPasteSpec *>(d);
      dialog->ckMetafile->setChecked(true);
      dialog->ckBitmap->setChecked(true);
      dialog->btOK->click();
      return dialog->result();
    });
    const size_t before = w.layout().objects.size();
    w.window.Paste1->trigger();
    ASSERT_EQ(w.layout().objects.size(), before + 2);
    // The bitmap is added after the metafile, so it is the last object.
    const DesignObject &bitmap = *w.layout().objects.back();
    // The offset of 8 is counted from the centred place, 75 + 8 and 64 + 8. It does not grow with
    // the rounds, so the second bitmap lies exactly on the first.
    EXPECT_EQ(bitmap.bounds, QRect(83, 72, 250, 200));
  }
  const auto second = w.layout().logos.LoadLogoStream(QStringLiteral("ClipImage_2.emf"));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(*second, emf);
  QGuiApplication::clipboard()->clear();
}

TEST(commands, FitToCardEndsForAnEmptyCard) {
  CommandWindow w{QString(), "wid0\thei0"};
  w.window.pCard->setFixedSize(0, 0);
  // No picture can be shrunk to fit inside nothing, so the fitting has to stop at an empty size
  // instead of going on.
  EXPECT_EQ(w.window.commands->FitToCard(QSize(1000, 800)), QSize(0, 0));
}

TEST(commands, DeleteAsksAndLeavesTextBoxesAlone) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typshp\tlft1\ttop1\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"
                                 "typshp\tlft20\ttop1\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"));
  ASSERT_EQ(w.layout().objects.size(), 2u);
  const int first = w.object(0).id;
  // Selecting an object also makes it the current one, Fcomponent.
  w.window.document().SelectObject(first);
  ASSERT_EQ(w.window.document().Fcomponent, first);
  ASSERT_TRUE(w.window.Delete1->isEnabled());

  // Answering no must leave both the objects and the modified state untouched.
  ui.answerBox(IDNO);
  w.window.Delete1->trigger();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Vill du ta bort de markerade objekten?"));
  EXPECT_EQ(w.layout().objects.size(), 2u);
  EXPECT_FALSE(w.window.document().IsModified());

  // The focus in a position box: its selection goes, once; no question.
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.activateWindow();
  w.window.eLeft->setText(QStringLiteral("12,50"));
  w.window.eLeft->setFocus();
  w.window.eLeft->setSelection(0, 2);
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), w.window.eLeft);
  // Forgets the question from the first round, so that the empty call list below speaks for this
  // deletion alone.
  ui.clear();
  w.window.Delete1->trigger();
  EXPECT_EQ(w.window.eLeft->text(), QStringLiteral(",50"));
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_EQ(w.layout().objects.size(), 2u);

  // Moves the focus out of the position box; otherwise the delete command would go on editing text
  // instead of removing the object.
  w.window.eTrap->setFocus();
  ui.answerBox(IDYES);
  w.window.Delete1->trigger();
  EXPECT_EQ(w.layout().objects.size(), 1u);
  EXPECT_EQ(w.window.pCard->ControlOf(first), nullptr);
  // Zero means that no object is current. The deleted object's id must not stay behind here.
  EXPECT_EQ(w.window.document().Fcomponent, 0);
  EXPECT_TRUE(w.window.Save1->isEnabled());
  EXPECT_FALSE(w.window.Delete1->isEnabled());
}

// "Gruppera" is offered for two texts or more and for nothing else (a lone
// text is no group); "Ta bort gruppering" for grouped texts, one alone too.
TEST(commands, GroupingIsOfferedForTwoTextsOrMore) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typftx\tlft2\ttop2\twid20\thei6\tfsp10\tfst0\tdatEtt\r\n"
                                 "typftx\tlft30\ttop2\twid20\thei6\tfsp10\tfst0\tdatTvå\r\n"
                                 "typshp\tlft2\ttop20\twid20\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"));
  // The menu entries are looked up by object name, so renaming one in the window fails the asserts
  // below.
  QAction *group = w.window.pmAlign->findChild<QAction *>(QStringLiteral("miAlignGroup"));
  QAction *ungroup = w.window.pmAlign->findChild<QAction *>(QStringLiteral("miAlignUnGroup"));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(ungroup, nullptr);
  DesignerDocument &document = w.window.document();
  const int one = w.object(0).id, two = w.object(1).id, shape = w.object(2).id;
  struct Case {
    QList<int> selected;
    bool group, ungroup;
  };
  // Selecting adds to what is already selected, so the selection is emptied before each case.
  // Enabled states are read directly after it, without opening the menu.
  const auto check = [&](const std::vector<Case> &cases, const char *when) {
    for (const Case &c : cases) {
      document.ClearObjectRegistry();
      for (int id : c.selected) document.SelectObject(id);
      EXPECT_EQ(group->isEnabled(), c.group) << when << ", " << c.selected.size() << " selected";
      EXPECT_EQ(ungroup->isEnabled(), c.ungroup) << when << ", " << c.selected.size() << " selected";
    }
  };
  check({{{}, false, false},
         {{one}, false, false},
         {{shape}, false, false},
         {{one, two}, true, false},
         {{one, shape}, false, false},
         {{one, two, shape}, false, false}},
        "ungrouped");
  // The last case left the shape selected, and with a shape in the selection grouping is not
  // offered.
  document.ClearObjectRegistry();
  document.SelectObject(one);
  document.SelectObject(two);
  group->trigger();
  ASSERT_TRUE(IsGrouped(*FindDesignObject(w.layout(), one)));
  // One text of a group can be ungrouped without selecting the other. Both together may be grouped
  // again, while an added shape switches both commands off.
  check({{{one}, false, true}, {{two}, false, true}, {{one, two}, true, true}, {{one, two, shape}, false, false}},
        "grouped");
}

// The objects turn as one block about its common middle. The boxes (0, 0, 100, 20) and (0, 30,
// 100, 20) span 100 × 50 around (50, 25); turned, the block is 50 × 100 and starts at (25, -25).
// The second object lay 30 below the first and now lies 30 to its right, at 55.
TEST(commands, BlockRotation) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typshp\tlft0\ttop0\twid25\thei5\tbcl-1\tpcl0\tpsz0,25\tknd2\t\r\n"
                                 "typshp\tlft0\ttop7,5\twid25\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"));
  const int a = w.object(0).id, b = w.object(1).id;
  w.window.document().SelectObject(a);
  w.window.document().SelectObject(b);
  w.window.commands->spRot90LeftClick(90);
  // A turned object may stick out above the card; its top is not pulled back to 0.
  EXPECT_EQ(w.object(0).bounds, QRect(25, -25, 20, 100));
  EXPECT_EQ(w.object(1).bounds, QRect(55, -25, 20, 100));
  // A line changes its figure as well as its box: 2 becomes 3 with a quarter turn.
  EXPECT_EQ(w.object(0).figure, 3);
  EXPECT_EQ(w.window.pCard->ControlOf(b)->geometry(), w.object(1).bounds);
  // The selection handles are controls of their own and have to follow, as does the key text
  // below: 55 / 4 = 13,75 mm.
  EXPECT_EQ(w.window.pCard->HandleControls()[1]->geometry(), w.object(1).bounds);
  EXPECT_EQ(FindTagValueExact(QStringLiteral("lft"), w.object(1).keyText), QStringLiteral("13,75"));
  w.window.show();
  SaveTestShot(&w.window, QStringLiteral("rotated"));

  // A turn to the right brings the block back where it was.
  w.window.commands->spRot90LeftClick(-90);
  EXPECT_EQ(w.object(0).bounds, QRect(0, 0, 100, 20));
  EXPECT_EQ(w.object(1).bounds, QRect(0, 30, 100, 20));
}

TEST(commands, TurningATextKeepsItShownAndIsOneUndoStep) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typftx\tlft10\ttop2\twid40\thei6\tfnmArial\tfsp10\tfst0\tdatNamn\r\n"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  DesignObject &text = w.object(0);
  // The dark pixels the card draws in the text's box, without a selection
  // (whose handles would be ink too).
  const auto ink = [&w](const QRect &box, const QString &shot) {
    w.window.document().ClearObjectRegistry();
    QCoreApplication::processEvents();
    const QImage card = w.window.pCard->grab().toImage();
    SaveTestShot(card, shot);
    // Cut to the card first: QImage::copy fills what lies outside the image with zero pixels,
    // which would count as dark.
    const QImage drawn = card.copy(box.intersected(card.rect()));
    int dark = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) dark += qGray(drawn.pixel(x, y)) < 100;
    return dark;
  };
  ASSERT_GT(ink(text.bounds, QStringLiteral("text-upright")), 20);
  // The ink count has just cleared the selection, so the text is made current and selected again
  // before the turn.
  w.window.document().Fcomponent = text.id;
  w.window.document().SelectObject(text.id);
  // Fills the position boxes from the current object, so that the check after the turn compares
  // them with changed values.
  w.window.rulers->SetObjPos();
  const QRect before = text.bounds;
  w.window.btRotLeft->click();
  EXPECT_EQ(text.angle, 90);
  EXPECT_EQ(text.bounds.size(), before.size().transposed());
  EXPECT_EQ(w.window.pCard->ControlOf(text.id)->geometry(), text.bounds);
  // The boxes show the turned box.
  const struct {
    QLineEdit *box;
    int pixels;
  } boxes[] = {{w.window.eLeft, text.bounds.left()},
               {w.window.eTop, text.bounds.top()},
               {w.window.eWidth, text.bounds.width()},
               {w.window.eHeight, text.bounds.height()}};
  for (const auto &b : boxes) EXPECT_EQ(b.box->text(), PixelsToMM(b.pixels, 1.0)) << b.box->objectName().toStdString();
  // The turned text is drawn in its box.
  EXPECT_GT(ink(text.bounds, QStringLiteral("text-turned")), 20);
  EXPECT_TRUE(w.window.document().IsModified());
  // One step back undoes the whole turn.
  ASSERT_TRUE(w.window.Undo1->isEnabled());
  w.window.Undo1->trigger();
  // The object is fetched again by its index, so the check does not depend on the older reference
  // still naming it after the undo.
  EXPECT_EQ(w.object(0).angle, 0);
  EXPECT_EQ(w.object(0).bounds, before);
  // Nothing is left to undo, so neither the selecting nor the turn added a further step.
  EXPECT_FALSE(w.window.Undo1->isEnabled());
}

TEST(commands, AnUndoneTurnOfAPictureTurnsItsPictureBack) {
  UiRecorder ui;
  ScopedProgramFolder folder;
  const QString file = folder.path() + QStringLiteral("/liggande.png");
  QImage picture(60, 40, QImage::Format_ARGB32);
  picture.fill(QColor(200, 40, 40));
  ASSERT_TRUE(picture.save(file));
  // The box of 15 × 10 mm is 60 × 40 pixels, the picture's own size, so box and picture can be
  // compared directly.
  CommandWindow w(QStringLiteral("typfim\tlft10\ttop5\twid15\thei10\trat1\tdat%1\t\r\n").arg(file));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const int id = w.object(0).id;
  // Asks the card for the image control at each call, so the answer holds even if an undo replaces
  // the control.
  const auto shown = [&w, id] { return w.window.pCard->ImageOf(id)->picture().size(); };
  ASSERT_EQ(shown(), QSize(60, 40));
  w.window.document().Fcomponent = id;
  w.window.document().SelectObject(id);
  w.window.btRotLeft->click();
  ASSERT_EQ(shown(), QSize(40, 60));
  w.window.Undo1->trigger();
  EXPECT_EQ(w.object(0).bounds.size(), QSize(60, 40));
  EXPECT_EQ(shown(), QSize(60, 40));
  // The width box keeps the picture's proportions as they are again.
  w.window.eWidth->setText(QStringLiteral("30,00"));
  w.window.commands->eLeftExit(w.window.eWidth);
  // 30 mm are 120 pixels, and 60:40 gives a height of 80, or 20 mm. With the picture still turned,
  // 40:60 would give 180.
  EXPECT_EQ(w.object(0).bounds.size(), QSize(120, 80));
  EXPECT_EQ(w.window.eHeight->text(), QStringLiteral("20,00"));
}

TEST(commands, PromptText) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typctx\tlft1\ttop1\twid20\thei5\tfnmArial\tfsp10\tfst0\tdatNamn\r\n"));
  w.layout().fields.setEntries({QStringLiteral("Förnamn=FNAMN"), QStringLiteral("Ort=ORT")});
  DesignObject &text = w.object(0);
  ASSERT_EQ(text.kind, DesignKind::Text);
  w.window.document().SelectObject(text.id);
  // Queues the answer for the next dialog: picks the entry and presses OK. It must be called
  // before the command that opens the dialog.
  const auto choose = [&ui](const QString &entry) {
    ui.answerDialog([entry](QDialog *d) {
      auto *dialog = static_cast<TdlgTextAsLabel *>(d);
      dialog->cbField->setCurrentText(entry);
      dialog->btOK->click();
      return dialog->result();
    });
  };
  choose(QStringLiteral("Förnamn[DB]"));
  w.window.commands->miLabelTextClick();
  // The choice is shown by its caption but stored by field name, so FNAMN[DB] goes into dbl.
  EXPECT_EQ(FindTagValueExact(QStringLiteral("dbl"), text.keyText), QStringLiteral("FNAMN[DB]"));
  // A cancelled dialog must leave the stored field as it was.
  ui.answerDialog(QDialog::Rejected);
  w.window.commands->miLabelTextClick();
  EXPECT_EQ(FindTagValueExact(QStringLiteral("dbl"), text.keyText), QStringLiteral("FNAMN[DB]"));
  QString shown;
  ui.answerDialog([&shown](QDialog *d) {
    auto *dialog = static_cast<TdlgTextAsLabel *>(d);
    shown = dialog->cbField->currentText();
    // The first entry stands for no field: choosing it removes dbl from the key text altogether
    // instead of leaving it empty.
    dialog->cbField->setCurrentIndex(0);
    dialog->btOK->click();
    return dialog->result();
  });
  w.window.commands->miLabelTextClick();
  // On reopening, the stored name is translated back to its caption, so the dialog starts at the
  // current choice.
  EXPECT_EQ(shown, QStringLiteral("Förnamn[DB]"));
  EXPECT_FALSE(text.keyText.contains(QLatin1String("dbl")));
}

TEST(commands, ExportFixedPictureFromTheStore) {
  UiRecorder ui;
  CommandWindow w{QString()};
  QImage small(40, 30, QImage::Format_RGB32);
  small.fill(Qt::green);
  QGuiApplication::clipboard()->setImage(small);
  QCoreApplication::processEvents();
  w.window.Paste1->trigger();
  ASSERT_EQ(w.layout().objects.size(), 1u);
  // Pasting leaves the new picture as the current object, which is what the export works on.
  ASSERT_EQ(w.window.document().Fcomponent, w.object(0).id);
  const QString target = w.program.path() + QStringLiteral("/ut.bmp");
  FileChooserRequest asked;
  // Keeps the request as well as answering it, so the proposed file name can be checked
  // afterwards.
  ui.answerFilesWith([&](const FileChooserRequest &request) {
    asked = request;
    return QStringList{target};
  });
  w.window.commands->miExportImageClick();
  EXPECT_EQ(asked.fileName, QStringLiteral("ClipImage_1.bmp"));
  // The file gets the stored bytes unchanged; the picture is not encoded anew.
  EXPECT_EQ(FileBytes(target), *w.layout().logos.LoadLogoStream(QStringLiteral("ClipImage_1.bmp")));
  QGuiApplication::clipboard()->clear();
}

TEST(commands, WheelAndStacking) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typshp\tlft1\ttop1\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"
                                 "typshp\tlft20\ttop1\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd1\t\r\n"));
  // A small window and an enlarged card give the scroll bars a range to move in; without one, the
  // wheel checks below could not succeed.
  w.window.resize(500, 400);
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.N4001->trigger();
  QCoreApplication::processEvents();
  QScrollBar *h = w.window.ScrollBox1->horizontalScrollBar();
  QScrollBar *v = w.window.ScrollBox1->verticalScrollBar();
  ASSERT_GT(h->maximum(), 0);
  // One wheel notch is 120. With Shift held, a vertical notch scrolls sideways and must leave the
  // vertical bar alone.
  QWheelEvent sideways(QPointF(10, 10), w.window.ScrollBox1->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                       QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w.window.ScrollBox1->viewport(), &sideways);
  EXPECT_GT(h->value(), 0);
  EXPECT_EQ(v->value(), 0);
  w.window.cardInput->FormMouseWheel(-120, false);
  EXPECT_GT(v->value(), 0);

  // The stacking buttons: the first object to the front, then back; the
  // background stays lowest.
  const int first = w.object(0).id;
  w.window.document().SelectObject(first);
  // Mode 2 brings the selection to the front, which is the end of the object list; mode 1 below
  // sends it to the start.
  w.window.commands->shToBackMouseDown(2, false);
  EXPECT_EQ(w.layout().objects.back()->id, first);
  // Qt draws child widgets in their order, so index 0 is the lowest. Anything below the background
  // picture would be hidden by it.
  EXPECT_EQ(w.window.pCard->children().indexOf(w.window.pCard->imBG), 0);
  const QString saved = w.program.path() + QStringLiteral("/ut.vxa");
  ASSERT_TRUE(w.window.saveToFile(saved));
  DesignLayout read;
  OpenState state;
  OpenLayoutDocument(read, state, saved);
  ASSERT_EQ(read.objects.size(), 2u);
  // The file keeps the stacking order. The two shapes differ in their figure, which shows here
  // that the first one is now saved last.
  EXPECT_EQ(read.objects[0]->figure, 1);
  EXPECT_EQ(read.objects[1]->figure, 0);
  w.window.commands->shToBackMouseDown(1, false);
  EXPECT_EQ(w.layout().objects.front()->id, first);
  EXPECT_EQ(w.window.pCard->children().indexOf(w.window.pCard->imBG), 0);
}

TEST(objectmouse, RotateObjects) {
  UiRecorder ui;
  CommandWindow w(QStringLiteral("typftx\tlft25\ttop25\twid10\thei2,5\tfnmArial\tfsp8\tfst0\tdatAbc\r\n"
                                 "typshp\tlft50\ttop50\twid10\thei2,5\tbcl-1\tpcl0\tpsz0,25\tknd2\t\r\n"
                                 "typpho\tlft5\ttop5\twid10\thei5\tknd34\t\r\n"));
  DesignObject &text = w.object(0);
  ASSERT_EQ(text.bounds, QRect(100, 100, 40, 10));
  // 1090 turns the object a quarter to the left, and 910 further down turns it back.
  w.window.commands->RotateObject(text.id, 1090);
  EXPECT_EQ(text.angle, 90);
  // The middle stays put while the sides swap: (100, 100, 40, 10) has its middle at (120, 105), so
  // the new corner is 120 - 5 = 115 and 105 - 20 = 85.
  EXPECT_EQ(text.bounds, QRect(115, 85, 10, 40));
  EXPECT_EQ(text.bounds.center(), QRect(100, 100, 40, 10).center());

  DesignObject &line = w.object(1);
  w.window.commands->RotateObject(line.id, 1090);
  EXPECT_EQ(line.figure, 3);
  EXPECT_EQ(line.bounds.size(), QSize(10, 40));
  EXPECT_EQ(w.window.pCard->ControlOf(line.id)->size(), QSize(10, 40));

  // A picture turned left: its stored angle goes down by 90 (from 0 to
  // 270) and its bitmap turns by 270.
  DesignObject &photo = w.object(2);
  auto *image = static_cast<ImageControl *>(w.window.pCard->ControlOf(photo.id));
  // Copied before the command runs, since the command turns the control's own picture; the copy is
  // turned separately for comparison.
  Picture expected = image->picture();
  RotateImagePicture(270, expected);
  w.window.commands->RotateObject(photo.id, 1090);
  EXPECT_EQ(FindTagValueExact(QStringLiteral("ang"), photo.keyText), QStringLiteral("270"));
  EXPECT_EQ(image->picture().toImage(), expected.toImage());
  EXPECT_EQ(photo.bounds.size(), QSize(20, 40));
  w.window.commands->RotateObject(photo.id, 910);
  // The stored angle wraps round: 270 and another 90 give 0, not 360.
  EXPECT_EQ(FindTagValueExact(QStringLiteral("ang"), photo.keyText), QStringLiteral("0"));
}
