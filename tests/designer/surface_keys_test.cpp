// The card surface's keyboard: arrows moving and sizing the selection,
// Delete, Ctrl+C and Ctrl+V through the window's key handler, the position
// boxes, fitting texts to their font and caption, and the background's
// popup with its picture export.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QLineEdit>
#include <QSlider>
#include <QTextEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/core/design_pictures.h"
#include "designer/core/label_fitting.h"
#include "designer/core/layout_document.h"
#include "designer/core/units.h"
#include "designer/ui/card_input.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_commands.h"
#include "designer/ui/designer_window.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// A window on a layout of the given lines (after a 100 x 82 mm card
// header), shown and active so that the focus
// and the keys reach its controls.
struct SurfaceWindow {
  explicit SurfaceWindow(const QString &lines) {
    const QString file = program.path() + QStringLiteral("/k.vxa");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(("typcsz\tver4.20\twid100,00\thei82,00\t\r\n" + lines).toUtf8());
    out.close();
    window.OpenLayout(file);
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  DesignLayout &layout() { return window.document().layout(); }
  DesignObject &object(int index) { return *layout().objects.at(index); }
  QString key(int index, const char *name) { return FindTagValueExact(QLatin1String(name), object(index).keyText); }
  void focus(QWidget *widget) {
    widget->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), widget);
  }
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  TMain window;
};

const QString kTwoShapes = QStringLiteral(
    "typshp\tlft25\ttop10\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"
    "typshp\tlft50\ttop40\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n");

}  // namespace

TEST(surface, ArrowKeysMoveAndSizeTheSelection) {
  UiRecorder ui;
  SurfaceWindow w(kTwoShapes);
  const QRect start(100, 40, 40, 20);
  ASSERT_EQ(w.object(0).bounds, start);
  w.window.document().SelectObject(w.object(0).id);
  w.focus(w.window.eTrap);

  // Each key from the same start: moving by 4 pixels (Shift 1), sizing
  // with Ctrl.
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QRect bounds;
    const char *lft, *wid;
  };
  const Case cases[] = {
      {Qt::Key_Right, Qt::ShiftModifier, QRect(101, 40, 40, 20), "25,25", "10,00"},
      {Qt::Key_Right, Qt::NoModifier, QRect(104, 40, 40, 20), "26,00", "10,00"},
      {Qt::Key_Up, Qt::NoModifier, QRect(100, 36, 40, 20), "25,00", "10,00"},
      {Qt::Key_Down, Qt::ShiftModifier, QRect(100, 41, 40, 20), "25,00", "10,00"},
      {Qt::Key_Left, Qt::ControlModifier, QRect(100, 40, 36, 20), "25,00", "9,00"},
      {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, QRect(100, 40, 41, 20), "25,00", "10,25"},
      {Qt::Key_Up, Qt::ControlModifier, QRect(100, 40, 40, 16), "25,00", "10,00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QKeySequence(QKeyCombination(c.modifiers, c.key)).toString().toStdString());
    w.window.document().registry().ResizeSelection(start.width() - w.object(0).bounds.width(),
                                        start.height() - w.object(0).bounds.height());
    w.window.document().registry().MoveSelection(start.left() - w.object(0).bounds.left(),
                                      start.top() - w.object(0).bounds.top());
    w.window.document().SetModified(false);
    QTest::keyClick(w.window.eTrap, c.key, c.modifiers);
    EXPECT_EQ(w.object(0).bounds, c.bounds);
    EXPECT_EQ(w.key(0, "lft"), QLatin1String(c.lft));
    EXPECT_EQ(w.key(0, "wid"), QLatin1String(c.wid));
    EXPECT_EQ(w.window.pCard->ControlOf(w.object(0).id)->geometry(), c.bounds);
    EXPECT_EQ(w.window.pCard->HandleControls().first()->geometry(), c.bounds);
    EXPECT_EQ(w.window.eLeft->text(), QLatin1String(c.lft));
    EXPECT_TRUE(w.window.document().IsModified());
  }
  EXPECT_EQ(w.object(1).bounds, QRect(200, 160, 40, 20));

  // The focused control gets the key as well: a slider steps while the
  // selection moves.
  auto *other = new QSlider(Qt::Horizontal, &w.window);
  other->setRange(0, 10);
  other->show();
  w.focus(other);
  const int left = w.object(0).bounds.left();
  QTest::keyClick(other, Qt::Key_Right);
  EXPECT_EQ(w.object(0).bounds.left(), left + 4);
  EXPECT_EQ(other->value(), 1);

  // A control that edits a text keeps its arrows for its caret and the
  // characters it chooses: a text box, a position box, a rich text's editor.
  for (QWidget *editor : std::initializer_list<QWidget *>{new QLineEdit(QStringLiteral("abc"), &w.window),
                                                            w.window.eWidth, new QTextEdit(&w.window)}) {
    editor->show();
    w.focus(editor);
    const QRect before = w.object(0).bounds;
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.object(0).bounds, before) << editor->metaObject()->className();
  }

  // A property field of the panel keeps its arrows; so does a window with
  // no current object.
  auto *field = new QLineEdit(&w.window);
  field->setObjectName(QStringLiteral("edCombo"));
  field->show();
  w.focus(field);
  const QRect kept = w.object(0).bounds;
  QTest::keyClick(field, Qt::Key_Left);
  EXPECT_EQ(w.object(0).bounds, kept);
  w.window.document().ClearObjectRegistry();
  w.window.document().Fcomponent = 0;
  w.focus(w.window.eTrap);
  QTest::keyClick(w.window.eTrap, Qt::Key_Left);
  EXPECT_EQ(w.object(0).bounds, kept);
  EXPECT_TRUE(ui.calls().empty());
}

TEST(surface, DeleteCopyAndPasteKeys) {
  UiRecorder ui;
  SurfaceWindow w(kTwoShapes);
  w.window.document().SelectObject(w.object(0).id);

  // The focus in a position box: the box deletes its selection, once, and
  // no object is asked about.
  w.window.eLeft->setText(QStringLiteral("12,50"));
  w.focus(w.window.eLeft);
  w.window.eLeft->setSelection(0, 2);
  QTest::keyClick(w.window.eLeft, Qt::Key_Delete);
  EXPECT_EQ(w.window.eLeft->text(), QStringLiteral(",50"));
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_EQ(w.layout().objects.size(), 2u);
  w.window.eLeft->clear();

  // Any other text field, a property field among them, starts the command.
  auto *field = new QLineEdit(&w.window);
  field->setObjectName(QStringLiteral("edCombo"));
  field->show();
  w.focus(field);
  ui.answerBox(IDNO);
  QTest::keyClick(field, Qt::Key_Delete);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Vill du ta bort de markerade objekten?"));
  EXPECT_EQ(w.layout().objects.size(), 2u);
  w.focus(w.window.eTrap);
  ui.answerBox(IDYES);
  QTest::keyClick(w.window.eTrap, Qt::Key_Delete);
  EXPECT_EQ(w.layout().objects.size(), 1u);

  // Ctrl+V pastes the clipboard's text lines, Ctrl+C puts a selected
  // picture's bitmap back on the clipboard.
  QGuiApplication::clipboard()->setText(QStringLiteral("Rad ett\r\nRad två"));
  QCoreApplication::processEvents();
  QTest::keyClick(w.window.eTrap, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(w.layout().objects.size(), 3u);
  EXPECT_EQ(w.object(2).caption, QStringLiteral("Rad två"));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QGuiApplication::clipboard()->setImage(picture);
  QCoreApplication::processEvents();
  QTest::keyClick(w.window.eTrap, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(w.layout().objects.size(), 4u);
  QGuiApplication::clipboard()->clear();
  QCoreApplication::processEvents();
  QTest::keyClick(w.window.eTrap, Qt::Key_C, Qt::ControlModifier);
  const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  ASSERT_TRUE(copied->hasImage());
  EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).size(), QSize(40, 30));
  QGuiApplication::clipboard()->clear();
}

TEST(surface, PositionBoxes) {
  UiRecorder ui;
  const QString picture = QDir::tempPath() + QStringLiteral("/surface_200x100.png");
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::darkGreen);
  ASSERT_TRUE(wide.save(picture));
  SurfaceWindow w(QStringLiteral("typfim\tlft5\ttop5\twid20\thei20\trat1\tang0\tdat") + picture +
                  QStringLiteral("\r\n"
                                 "typfim\tlft40\ttop5\twid20\thei20\trat0\tang0\tdat") +
                  picture + QStringLiteral("\r\ntyppho\tlft5\ttop40\twid10\thei10\tknd34\t\r\n"));
  ASSERT_EQ(w.layout().objects.size(), 3u);
  auto *image = static_cast<ImageControl *>(w.window.pCard->ControlOf(w.object(0).id));
  ASSERT_EQ(image->picture().size(), QSize(200, 100));
  const QSize photo = static_cast<ImageControl *>(w.window.pCard->ControlOf(w.object(2).id))->picture().size();
  ASSERT_FALSE(photo.isEmpty());

  // Millimetres typed into a box: a proportional picture (rat 1, or a photo)
  // keeps its picture's proportions, another picture does not.
  struct Case {
    int object;
    QLineEdit *box;
    const char *typed;
    QRect bounds;
    const char *shown;
  };
  const Case cases[] = {
      {0, w.window.eWidth, "10", QRect(20, 20, 40, 20), "10,00"},
      {0, w.window.eHeight, "20", QRect(20, 20, 160, 80), "20,00"},
      {0, w.window.eLeft, "12.5", QRect(50, 20, 160, 80), "12,50"},
      {0, w.window.eTop, "0,3", QRect(50, 1, 160, 80), "0,25"},
      {1, w.window.eWidth, "10", QRect(160, 20, 40, 80), "10,00"},
      {2, w.window.eWidth, "15", QRect(20, 160, 60, int(RoundHalfEven(60.0 * photo.height() / photo.width()))),
       "15,00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    w.window.document().ClearObjectRegistry();
    w.window.document().SelectObject(w.object(c.object).id);
    c.box->setText(QLatin1String(c.typed));
    w.window.document().SetModified(false);
    w.window.commands->eLeftExit(c.box);
    EXPECT_EQ(w.object(c.object).bounds, c.bounds);
    EXPECT_EQ(c.box->text(), QLatin1String(c.shown));
    EXPECT_EQ(w.window.pCard->ControlOf(w.object(c.object).id)->geometry(), c.bounds);
    EXPECT_EQ(w.window.document().registry().SelectionCount(), 1);
    EXPECT_EQ(w.window.pCard->HandleControls().first()->geometry(), c.bounds);
    EXPECT_TRUE(w.window.document().IsModified());
  }
  // The height the proportions gave shows in its box too.
  w.window.document().ClearObjectRegistry();
  w.window.document().SelectObject(w.object(0).id);
  w.window.eWidth->setText(QStringLiteral("10"));
  w.window.commands->eLeftExit(w.window.eWidth);
  EXPECT_EQ(w.window.eHeight->text(), QStringLiteral("5,00"));
  EXPECT_EQ(w.key(0, "hei"), QStringLiteral("5,00"));

  // A picture without pixels changes only the measure typed.
  image->picture().clear();
  w.window.eWidth->setText(QStringLiteral("25"));
  w.window.commands->eLeftExit(w.window.eWidth);
  EXPECT_EQ(w.object(0).bounds.size(), QSize(100, 20));

  // Not a number: the message, nothing moves, the box keeps its text. An
  // empty box does nothing.
  const QRect before = w.object(0).bounds;
  for (const char *typed : {"x", "1,2,3"}) {
    ui.clear();
    ui.answerBox(IDOK);
    w.window.eLeft->setText(QLatin1String(typed));
    GuardUi([&] { w.window.commands->eLeftExit(w.window.eLeft); });
    ASSERT_EQ(ui.boxes().size(), 1u) << typed;
    if (typed[0] == 'x') EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("\"x\" är inte ett giltigt tal."));
    EXPECT_EQ(w.object(0).bounds, before);
    EXPECT_EQ(w.window.eLeft->text(), QLatin1String(typed));
  }
  ui.clear();
  w.window.eTop->clear();
  w.window.commands->eLeftExit(w.window.eTop);
  EXPECT_EQ(w.object(0).bounds, before);
  EXPECT_TRUE(ui.calls().empty());

  // Typed for real: Enter leaves the box, which applies it.
  w.focus(w.window.eWidth);
  w.window.eWidth->selectAll();
  QTest::keyClicks(w.window.eWidth, QStringLiteral("30"));
  QTest::keyClick(w.window.eWidth, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), w.window.eTrap);
  EXPECT_EQ(w.object(0).bounds.width(), 120);
  EXPECT_EQ(w.key(0, "wid"), QStringLiteral("30,00"));
  QFile::remove(picture);
}

TEST(surface, StackingButtonsReorderTheSavedLines) {
  UiRecorder ui;
  SurfaceWindow w(QStringLiteral("typshp\tlft1\ttop1\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd0\t\r\n"
                                 "typshp\tlft5\ttop3\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd1\t\r\n"
                                 "typshp\tlft9\ttop5\twid10\thei5\tbcl-1\tpcl0\tpsz0,25\tknd2\t\r\n"));
  w.window.document().SelectObject(w.object(0).id);
  // The first shape (figure 0) moved by each button in turn; the saved
  // lines run from the back to the front.
  struct Case {
    int tag;
    bool shift;
    QVector<int> figures;
  };
  const Case cases[] = {{2, true, {1, 0, 2}}, {2, false, {1, 2, 0}}, {1, true, {1, 0, 2}}, {1, false, {0, 1, 2}}};
  const QString saved = w.program.path() + QStringLiteral("/ut.vxa");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag * 10 + c.shift);
    w.window.document().SetModified(false);
    w.window.commands->shToBackMouseDown(c.tag, c.shift);
    EXPECT_TRUE(w.window.document().IsModified());
    EXPECT_EQ(w.window.pCard->children().indexOf(w.window.pCard->imBG), 0);
    ASSERT_TRUE(w.window.saveToFile(saved));
    DesignLayout read;
    OpenState state;
    OpenLayoutDocument(read, state, saved);
    QVector<int> figures;
    for (const auto &object : read.objects) figures.append(object->figure);
    EXPECT_EQ(figures, c.figures);
  }
}

TEST(surface, FittingTextsToFontAndCaption) {
  // Thickness t and length w by angle: the edge the text stands on stays.
  struct Case {
    int angle;
    QRect thick, grown;
  };
  const QRect b(100, 100, 40, 10);
  const Case cases[] = {
      {0, QRect(100, 100, 40, 16), QRect(100, 100, 60, 10)},
      {90, QRect(124, 100, 16, 10), QRect(100, 100, 40, 60)},
      {180, QRect(100, 94, 40, 16), QRect(80, 100, 60, 10)},
      {270, QRect(100, 100, 16, 10), QRect(100, 50, 40, 60)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(FitLabelThicknessBounds(b, c.angle, 16), c.thick);
    EXPECT_EQ(GrowLabelBounds(b, c.angle, 60), c.grown);
    EXPECT_EQ(GrowLabelBounds(b, c.angle, 5), b);  // never shorter
  }
  EXPECT_EQ(CaptionLineCount(QStringLiteral("ett\r\ntvå\r\ntre")), 3);
  // Proportions round halves to even.
  EXPECT_EQ(ApplyPositionValue(QRect(0, 0, 1, 1), 3, 2, QSize(4, 1)).height(), 0);
  EXPECT_EQ(ApplyPositionValue(QRect(0, 0, 1, 1), 3, 6, QSize(4, 1)).height(), 2);

  // A font grown in the window: the 0 degree text keeps its top, the 180
  // degree text its bottom; both are lengthened to their caption. They are
  // measured in the font they print in, at the card's 101,6 pixels per inch.
  UiRecorder ui;
  SurfaceWindow w(QStringLiteral(
      "typftx\tlft25\ttop25\twid5\thei2,5\tfnmArial\tfsp8\tfst0\tdatEn text\r\n"
      "typftx\tlft25\ttop50\twid5\thei2,5\tfnmArial\tfsp8\tfst0\tang180\tdatEn text\r\n"
      "typftx\tlft50\ttop10\twid20\thei2\tfnmArial\tfsp8\tfst0\twwp1\tdatett\r\n"));
  ASSERT_EQ(w.object(1).angle, 180);
  QImage card(1, 1, QImage::Format_RGB32);
  card.setDotsPerMeterX(4000);
  card.setDotsPerMeterY(4000);
  w.window.document().SelectObject(w.object(1).id);
  for (int i : {0, 1}) {
    DesignObject &text = w.object(i);
    const QRect before = text.bounds;
    // 28 points, set as the size box sets them.
    text.keyText = PutTagValueSep(QStringLiteral("fsp"), QStringLiteral("28"), text.keyText, QStringLiteral("\t"));
    text.font.height = CardFontHeightOfPoints(28, 1.0);
    auto *label = static_cast<TzrRotateLabel *>(w.window.pCard->ControlOf(text.id));
    label->setFont(DesignQFont(text.font));
    label->setFontHeight(text.font.height);
    w.window.document().FitLabelThickness(text.id);
    w.window.document().GrowLabelToText(text.id);
    const QFontMetrics metrics(w.window.document().PrintFontOf(text), &card);
    const int t = metrics.height() + 1;
    ASSERT_GT(t, before.height());
    EXPECT_EQ(text.bounds.height(), t);
    EXPECT_EQ(text.bounds.width(), metrics.horizontalAdvance(QStringLiteral("En text")));
    if (i == 0) {
      EXPECT_EQ(text.bounds.topLeft(), before.topLeft());
    } else {
      EXPECT_EQ(text.bounds.bottom(), before.bottom());
      EXPECT_EQ(text.bounds.right(), before.right());
      EXPECT_EQ(w.window.pCard->HandleControls().first()->geometry(), text.bounds);
    }
    EXPECT_EQ(w.window.pCard->ControlOf(text.id)->geometry(), text.bounds);
  }

  // The current word-wrapped text grows to its three lines.
  DesignObject &wrapped = w.object(2);
  ASSERT_TRUE(wrapped.wordWrap);
  wrapped.caption = QStringLiteral("ett\r\ntvå\r\ntre");
  static_cast<TzrRotateLabel *>(w.window.pCard->ControlOf(wrapped.id))->setCaption(wrapped.caption);
  w.window.document().ClearObjectRegistry();
  w.window.document().SelectObject(wrapped.id);
  w.window.document().FitLabelToFont(w.window.document().Fcomponent);
  EXPECT_EQ(wrapped.bounds.height(), 3 * QFontMetrics(w.window.document().PrintFontOf(wrapped), &card).height());
  EXPECT_EQ(w.window.pCard->HandleControls().first()->geometry(), wrapped.bounds);
  SaveTestShot(&w.window, QStringLiteral("fitted"));

  // A handle drag that makes a one-line text taller: the release fits it
  // back to its font, the drag's width stays.
  DesignObject &text = w.object(0);
  w.window.document().ClearObjectRegistry();
  w.window.document().SelectObject(text.id);
  const QRect dragged = text.bounds;
  TExShapeAtt *handle = w.window.pCard->HandleControls().first();
  const QPoint corner(dragged.width() - 1, dragged.height() - 1);
  w.window.document().registry().HandleHover(0, corner.x(), corner.y());
  ASSERT_NE(w.window.document().registry().Zone, 0);
  w.window.cardInput->ShHookMouseDown(handle, Qt::LeftButton, false, corner.x(), corner.y());
  w.window.cardInput->ShHookMouseMove(handle, corner.x() + 12, corner.y() + 20);
  w.window.cardInput->ShHookMouseUp(Qt::LeftButton);
  EXPECT_EQ(text.bounds.topLeft(), dragged.topLeft());
  EXPECT_GT(text.bounds.width(), dragged.width());
  EXPECT_EQ(text.bounds.height(), QFontMetrics(w.window.document().PrintFontOf(text), &card).height() + 1);
  EXPECT_EQ(w.window.pCard->HandleControls().first()->geometry(), text.bounds);
  EXPECT_EQ(w.key(0, "hei"), PixelsToMM(text.bounds.height(), 1.0));
}

TEST(commands, BackgroundPopupAndExport) {
  UiRecorder ui;
  QImage background(400, 328, QImage::Format_RGB32);
  background.fill(QColor(200, 220, 240));
  SurfaceWindow w{QString()};
  ASSERT_TRUE(background.save(w.program.path() + QStringLiteral("/kort.png")));
  w.window.document().SetBackgroundImage(QStringLiteral("kort.png"));
  ASSERT_FALSE(w.window.pCard->imBG->picture().isEmpty());

  // A right-button release on the background opens its popup.
  QTest::mouseRelease(w.window.pCard->imBG, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.window.pmBg->isVisible());
  EXPECT_TRUE(w.window.miExportBackground->isEnabled());
  EXPECT_EQ(w.window.pmBg->defaultAction(), w.window.miBgLayoutProperties);
  SaveTestShot(&w.window, QStringLiteral("popup"));
  w.window.pmBg->close();

  // Saved by the extension: a bitmap, a JPEG; anything else, or a folder
  // that cannot be written, is a message and no file.
  FileChooserRequest asked;
  for (const char *name : {"ut.bmp", "ut.jpg"}) {
    const QString target = w.program.path() + u'/' + QLatin1String(name);
    ui.answerFilesWith([&](const FileChooserRequest &request) {
      asked = request;
      return QStringList{target};
    });
    w.window.miExportBackground->trigger();
    EXPECT_EQ(asked.fileName, QStringLiteral("kort.png"));
    QImageReader reader(target);
    EXPECT_EQ(reader.format(), QByteArray(name[3] == 'b' ? "bmp" : "jpeg"));
    EXPECT_EQ(reader.size(), w.window.pCard->imBG->picture().size());
  }
  EXPECT_EQ(QImage(w.program.path() + QStringLiteral("/ut.bmp")).convertToFormat(QImage::Format_RGB32),
            w.window.pCard->imBG->picture().toImage().convertToFormat(QImage::Format_RGB32));
  QFile blocker(w.program.path() + QStringLiteral("/fil"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  for (const QString &target :
       {w.program.path() + QStringLiteral("/fil/ut.bmp"), w.program.path() + QStringLiteral("/ut.gif")}) {
    ui.clear();
    ui.answerFiles({target});
    ui.answerBox(IDOK);
    w.window.miExportBackground->trigger();
    ASSERT_EQ(ui.boxes().size(), 1u) << target.toStdString();
    EXPECT_EQ(ui.boxes()[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
    EXPECT_FALSE(QFile::exists(target));
  }
  ui.clear();
  ui.answerFiles({});
  w.window.miExportBackground->trigger();
  EXPECT_TRUE(ui.boxes().empty());

  // "Layoutegenskaper..." opens the layout's properties.
  ui.clear();
  ui.answerDialog(QDialog::Rejected);
  w.window.miBgLayoutProperties->trigger();
  ASSERT_FALSE(ui.calls().empty());
  EXPECT_EQ(ui.calls()[0].kind, UiRecorder::Kind::Dialog);
  EXPECT_TRUE(w.window.ToolButton1->isChecked());

  // Without a background picture file there is nothing to export.
  w.layout().background.clear();
  w.window.commands->pmBgPopup();
  EXPECT_FALSE(w.window.miExportBackground->isEnabled());
}
