// The mouse on a design object: what a press selects, what it passes on to
// the card, the new fixed picture's chooser, the new text's editor and the
// double click on a text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"
#include "designer/core/units.h"
#include "designer/ui/card_input.h"
#include "designer/ui/edit_text.h"
#include "layout_engine/view/ex_shape.h"
#include "tests/designer/designer_window_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

QString TextLine(const char *mm) {
  return QStringLiteral("typctx\t%1\tfnmArial\tfsp10\tfst0\tdatNamn\t\r\n").arg(QLatin1String(mm));
}

void Click(QWidget *widget, Qt::KeyboardModifiers keys, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(widget, button, keys, at);
  QTest::mouseRelease(widget, button, keys, at);
}

}  // namespace

TEST(objectmouse, PressesPassedToTheCardStartABand) {
  // A at (100, 40), B at (20, 20), L locked at (200, 100).
  CommandWindow w(ShapeLine("lft25\ttop10\twid10\thei5") + ShapeLine("lft5\ttop5\twid10\thei5") +
                  ShapeLine("lft50\ttop25\twid10\thei5\tena0"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const int b = w.object(1).id;
  const struct {
    int object;
    Qt::KeyboardModifiers keys;
    bool keepsSelection;
  } cases[] = {{0, Qt::ControlModifier, false}, {0, Qt::ControlModifier | Qt::ShiftModifier, true},
               {2, Qt::NoModifier, false}, {2, Qt::ShiftModifier, true}};
  for (const auto &c : cases) {
    w.window.document().ClearObjectRegistry();
    w.window.document().SelectObject(b);
    const DesignObject &target = w.object(c.object);
    QWidget *control = w.window.pCard->ControlOf(target.id);
    QTest::mousePress(control, Qt::LeftButton, c.keys, QPoint(5, 3));
    EXPECT_TRUE(w.window.pCard->shMark->isVisible()) << c.object << " " << int(c.keys);
    EXPECT_EQ(w.window.pCard->shMark->geometry(), QRect(target.bounds.topLeft() + QPoint(5, 3), QSize(0, 0)));
    EXPECT_EQ(Selection(w.window), c.keepsSelection ? QList<int>{b} : QList<int>{});
    // The movement and the release go the same way: the band spans in card
    // coordinates and the enclosing band (Ctrl) takes nothing it only touches.
    QTest::mouseMove(control, QPoint(35, 17));
    EXPECT_EQ(w.window.pCard->shMark->geometry(), QRect(target.bounds.topLeft() + QPoint(5, 3), QSize(30, 14)));
    QTest::mouseRelease(control, Qt::LeftButton, c.keys, QPoint(35, 17));
    EXPECT_FALSE(w.window.pCard->shMark->isVisible());
    EXPECT_EQ(Selection(w.window), c.keepsSelection ? QList<int>{b} : QList<int>{});
  }
}

TEST(objectmouse, ClicksSelectTheObjectOrAddIt) {
  CommandWindow w(ShapeLine("lft25\ttop10\twid10\thei5") + ShapeLine("lft5\ttop5\twid10\thei5") +
                  TextLine("lft5\ttop40\twid20\thei5\tgrp5") + TextLine("lft50\ttop40\twid20\thei5") +
                  TextLine("lft5\ttop60\twid20\thei5\tgrp5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const int a = w.object(0).id, b = w.object(1).id;
  const int grouped = w.object(2).id, single = w.object(3).id, member = w.object(4).id;

  Click(w.window.pCard->ControlOf(b), Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(Selection(w.window), QList<int>{b});
  EXPECT_FALSE(w.window.cardInput->FLabClick.isValid());
  Click(w.window.pCard->ControlOf(a), Qt::ShiftModifier, QPoint(2, 2));
  EXPECT_EQ(Selection(w.window), (QList<int>{b, a}));
  EXPECT_EQ(w.window.document().Fcomponent, b);
  EXPECT_FALSE(w.window.pCard->shMark->isVisible());
  // A plain click starts again; a right press selects nothing new.
  Click(w.window.pCard->ControlOf(a), Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(Selection(w.window), QList<int>{a});
  EXPECT_EQ(w.window.document().Fcomponent, a);
  Click(w.window.pCard->ControlOf(b), Qt::NoModifier, QPoint(2, 2), Qt::RightButton);
  EXPECT_EQ(Selection(w.window), QList<int>{a});

  // A member of a group brings the group; a text starts the double-click
  // clock.
  Click(w.window.pCard->ControlOf(member), Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(Selection(w.window), (QList<int>{member, grouped}));
  EXPECT_TRUE(w.window.cardInput->FLabClick.isValid());
  Click(w.window.pCard->ControlOf(single), Qt::NoModifier, QPoint(2, 2));
  EXPECT_EQ(Selection(w.window), QList<int>{single});
  EXPECT_EQ(w.window.focusWidget(), w.window.eTrap);
}

TEST(objectmouse, SecondClickOnATextOpensItsEditor) {
  UiRecorder ui;
  CommandWindow w(TextLine("lft5\ttop40\twid20\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const int text = w.object(0).id;
  Click(w.window.pCard->ControlOf(text), Qt::NoModifier, QPoint(4, 4));
  ASSERT_EQ(w.window.pCard->HandleControls().size(), 1);
  EXPECT_TRUE(ui.calls().empty());
  // The second click lands on the handle now over the text; a third one
  // within the same time opens the editor again.
  ui.answerDialog([](QDialog *d) {
    auto *dialog = static_cast<TdlgEditText *>(d);
    EXPECT_EQ(dialog->Text(), QStringLiteral("Namn"));
    dialog->SetText(QStringLiteral("Förnamn"));
    return int(QDialog::Accepted);
  });
  ui.answerDialog(QDialog::Rejected);
  Click(w.window.pCard->HandleControls().first(), Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(w.object(0).caption, QStringLiteral("Förnamn"));
  EXPECT_TRUE(w.window.document().IsModified());
  Click(w.window.pCard->HandleControls().first(), Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(ui.calls().size(), 2u);
  EXPECT_EQ(w.object(0).caption, QStringLiteral("Förnamn"));
  const QString line = ObjectToText(w.layout(), w.object(0));
  EXPECT_TRUE(line.endsWith(QStringLiteral("\tdatFörnamn"))) << line.toStdString();

  // Without an earlier press on the text the first click on its handle only
  // starts the clock.
  w.window.cardInput->FLabClick.invalidate();
  Click(w.window.pCard->HandleControls().first(), Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(ui.calls().size(), 2u);
  ui.answerDialog(QDialog::Rejected);
  Click(w.window.pCard->HandleControls().first(), Qt::NoModifier, QPoint(4, 4));
  EXPECT_EQ(ui.calls().size(), 3u);
}

// "Fast bild": the press on the card opens the picture chooser, and the
// picture chosen lands centred there at once, at its own size, or 16 pixels
// smaller than the card in its proportions when it is larger than the card.
TEST(objectmouse, FixedPictureToolChoosesThePicture) {
  ScopedProgramFolder folder;
  const QString small = folder.path() + QStringLiteral("/liten.png");
  const QString large = folder.path() + QStringLiteral("/stor.png");
  QImage picture(60, 40, QImage::Format_ARGB32);
  picture.fill(QColor(200, 40, 40));
  ASSERT_TRUE(picture.save(small));
  picture = QImage(1000, 500, QImage::Format_RGB32);
  picture.fill(QColor(40, 40, 200));
  ASSERT_TRUE(picture.save(large));
  UiRecorder ui;
  CommandWindow w{QString()};
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));

  // The tool waits for the card: nothing is asked yet.
  w.window.tbFixedImage->click();
  EXPECT_TRUE(ui.calls().empty());
  EXPECT_EQ(w.window.document().FToolType, DesignKind::FixedPicture);
  EXPECT_TRUE(w.window.tbFixedImage->isChecked());
  // Cancelled: no object, the selection tool again.
  ui.answerFiles({});
  Click(w.window.pCard, Qt::NoModifier, QPoint(150, 120));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, UiRecorder::Kind::ChooseFiles);
  EXPECT_TRUE(w.layout().objects.empty());
  EXPECT_EQ(w.window.document().Fcomponent, 0);
  EXPECT_EQ(w.window.document().FToolType, 100);
  EXPECT_TRUE(w.window.ToolButton1->isChecked());
  EXPECT_FALSE(w.window.document().IsModified());

  const struct {
    QString file;
    QPoint at;
    QSize size;
  } cases[] = {
      {small, QPoint(150, 120), QSize(60, 40)},
      // Larger than the 400 x 328 card: 384 x 312 at most, 2:1 kept.
      {large, QPoint(100, 300), QSize(384, 192)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    w.window.tbFixedImage->click();
    // The pointer passes over the card before the press: nothing hangs on it.
    QTest::mouseMove(w.window.pCard, QPoint(60, 60));
    ui.answerFiles({c.file});
    Click(w.window.pCard, Qt::NoModifier, c.at);
    ASSERT_EQ(w.layout().objects.size(), 1u);
    const DesignObject &image = w.object(0);
    EXPECT_EQ(image.kind, DesignKind::FixedPicture);
    EXPECT_EQ(FindTagValueExact(QStringLiteral("rat"), image.keyText), QStringLiteral("1"));
    EXPECT_EQ(FindTagValueExact(QStringLiteral("fln"), image.keyText), c.file);
    EXPECT_EQ(image.bounds.size(), c.size);
    const QRect card(QPoint(0, 0), w.window.pCard->size());
    EXPECT_TRUE(card.contains(image.bounds));
    if (c.file == small)
      EXPECT_LE((image.bounds.center() - c.at).manhattanLength(), 8)
          << image.bounds.center().x() << "," << image.bounds.center().y();
    EXPECT_EQ(FindTagValueExact(QStringLiteral("lft"), image.keyText), PixelsToMM(image.bounds.left(), 1.0));
    EXPECT_EQ(w.window.eLeft->text(), PixelsToMM(image.bounds.left(), 1.0));
    EXPECT_EQ(w.window.eWidth->text(), PixelsToMM(image.bounds.width(), 1.0));
    QWidget *control = w.window.pCard->ControlOf(image.id);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->geometry(), image.bounds);
    EXPECT_EQ(Selection(w.window), QList<int>{image.id});
    EXPECT_EQ(w.window.document().FToolType, 100);
    EXPECT_TRUE(w.window.document().IsModified());
    // No second click: moving the pointer leaves it where it landed.
    const QRect landed = image.bounds;
    QTest::mouseMove(w.window.pCard, QPoint(20, 20));
    EXPECT_EQ(image.bounds, landed);
    const QString line = ObjectToText(w.layout(), image);
    EXPECT_TRUE(line.startsWith(QLatin1String("typfim\t"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QLatin1String("\trat1\t"))) << line.toStdString();
    w.window.document().SelectObject(image.id);
    w.window.document().DeleteSelectedObjects();
  }
}

TEST(objectmouse, FixedPictureToolRefusesAFileWithoutAPicture) {
  ScopedProgramFolder folder;
  UiRecorder ui;
  CommandWindow w{QString()};
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  struct Case {
    const char *name;
    QByteArray bytes;
    QString message;  // empty: "Kunde inte öppna <file>"
  };
  const Case cases[] = {
      {"trasig.png", "ingen bild", QString()},
      {"trasig.jpg", "ingen bild", QString()},
      // Past the limit: refused before it is read.
      {"jätte.png", DeclaredPng(60000, 60000),
       QStringLiteral("Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 miljoner bildpunkter kan "
                      "läsas in.")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = folder.path() + u'/' + QString::fromUtf8(c.name);
    ASSERT_TRUE(WriteFileBytes(file, c.bytes));
    ui.clear();
    w.window.tbFixedImage->click();
    ui.answerFiles({file});
    ui.answerBox(IDOK);
    Click(w.window.pCard, Qt::NoModifier, QPoint(150, 120));
    // Said, and no object of no size is left on the card for a save.
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, c.message.isEmpty() ? QStringLiteral("Kunde inte öppna ") + file : c.message);
    EXPECT_TRUE(w.layout().objects.empty());
    EXPECT_EQ(w.window.document().Fcomponent, 0);
    EXPECT_EQ(w.window.document().FToolType, 100);
    EXPECT_TRUE(w.window.ToolButton1->isChecked());
    EXPECT_FALSE(w.window.document().IsModified());
  }
}

TEST(objectmouse, NewTextOpensItsEditorWhenPlaced) {
  UiRecorder ui;
  CommandWindow w{QString()};
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  for (const bool confirm : {false, true}) {
    w.window.tbFixedText->click();
    ASSERT_EQ(w.layout().objects.size(), 1u);
    DesignObject &text = w.object(0);
    QWidget *label = w.window.pCard->ControlOf(text.id);
    text.bounds.setSize(QSize(40, 12));
    label->resize(40, 12);
    QTest::mouseMove(w.window.pCard, QPoint(100, 100));
    ui.answerDialog([confirm](QDialog *d) {
      auto *dialog = static_cast<TdlgEditText *>(d);
      EXPECT_TRUE(dialog->re->textCursor().hasSelection());
      dialog->SetText(QStringLiteral("En längre text här"));
      return int(confirm ? QDialog::Accepted : QDialog::Rejected);
    });
    // Cancelled, the press deletes the object it landed on: no release follows.
    const QPointer<QWidget> pressed = label;
    QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100) - label->pos());
    if (pressed) QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100) - label->pos());
    EXPECT_EQ(w.window.document().FToolType, 100);
    if (!confirm) {
      EXPECT_TRUE(w.layout().objects.empty());
      EXPECT_EQ(w.window.document().Fcomponent, 0);
      continue;
    }
    ASSERT_EQ(w.layout().objects.size(), 1u);
    EXPECT_EQ(w.object(0).caption, QStringLiteral("En längre text här"));
    EXPECT_EQ(w.object(0).bounds.width(),
              QFontMetrics(w.window.pCard->ControlOf(w.object(0).id)->font()).horizontalAdvance(w.object(0).caption));
    EXPECT_GT(w.object(0).bounds.width(), 40);
    EXPECT_EQ(Selection(w.window), QList<int>{w.object(0).id});
    EXPECT_EQ(w.window.pCard->HandleControls().first()->width(), w.object(0).bounds.width());
  }
}

TEST(objectmouse, RightPressOnAHandleOpensTheObjectPopup) {
  CommandWindow w(ShapeLine("lft25\ttop10\twid10\thei5") + ShapeLine("lft5\ttop30\twid10\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  QWidget *control = w.window.pCard->ControlOf(w.object(0).id);
  Click(control, Qt::NoModifier, QPoint(3, 3));
  Click(w.window.pCard->ControlOf(w.object(1).id), Qt::ShiftModifier, QPoint(3, 3));
  QTest::mousePress(w.window.pCard->HandleControls().first(), Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_TRUE(w.window.pmObject->isVisible());
  // The window with the popup where it opened.
  QImage shot = w.window.grab().toImage();
  {
    QPainter painter(&shot);
    painter.drawPixmap(w.window.mapFromGlobal(w.window.pmObject->pos()), w.window.pmObject->grab());
  }
  SaveTestShot(shot, QStringLiteral("popup"));
  w.window.pmObject->hide();
  EXPECT_EQ(w.window.document().registry().SelectionCount(), 2);
}
