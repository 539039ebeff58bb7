// The print preview window: its geometry, the reduced view and its toggle,
// and the real modal window left with "Skriv ut".
#include "tests/layout_engine/engine_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "common/messages/ui_hook.h"
#include "layout_engine/view/preview.h"
#include "tests/support/ui_recorder.h"

namespace {

class preview : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetPreviewScreenSize(QSize(1280, 1024));
  }
  void TearDown() override {
    SetPreviewResponder(nullptr);
    SetPreviewScreenSize(QSize());
    EngineTest::TearDown();
  }
};

QImage Page(QSize size) {
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.setPen(QPen(Qt::darkBlue, 4));
  painter.drawRect(page.rect().adjusted(2, 2, -3, -3));
  painter.drawLine(0, 0, page.width(), page.height());
  return page;
}

TEST_F(preview, GeometryOfACardAndOfAnA4Page) {
  struct Case {
    QSize page;
    QRect window;
    QSize shown;
    bool reduced;
    QString hint;
  };
  const Case cases[] = {
      {{344, 216}, {425, 347, 430, 330}, {344, 216}, false, ""},
      {{840, 1188}, {296, 8, 687, 964}, {601, 850}, true, "72 %"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.page.width());
    QImage page = Page(c.page);
    bool seen = false;
    SetPreviewResponder([&](TdlgPreview &window) {
      seen = true;
      SaveTestShot(&window, QStringLiteral("_%1").arg(c.page.width()));
      EXPECT_EQ(window.geometry(), c.window);
      EXPECT_EQ(window.Image1->size(), c.shown);
      EXPECT_EQ(window.Image1->pos(), QPoint(32, 16));
      EXPECT_EQ(window.shRight->geometry().left(), 32 + c.shown.width());
      EXPECT_EQ(window.shBottom->geometry().top(), 16 + c.shown.height());
      EXPECT_EQ(window.tbStretch->isVisible(), c.reduced);
      EXPECT_FALSE(window.btPrint->isVisible());
      EXPECT_TRUE(window.btClose->isVisible());
      if (!c.reduced) return PreviewAnswer::Close;
      EXPECT_EQ(window.btStretch->toolTip(), c.hint);
      EXPECT_EQ(window.imOrg.size(), c.page);
      // 100 %: the whole page, the window no wider than the screen allows.
      window.btScroll->click();
      EXPECT_EQ(window.Image1->size(), c.page);
      EXPECT_EQ(window.width(), 840 + 86);
      EXPECT_EQ(window.x(), (1280 - 926) / 2);
      SaveTestShot(&window, QStringLiteral("_%1_full").arg(c.page.width()));
      window.btStretch->click();
      EXPECT_EQ(window.Image1->size(), c.shown);
      EXPECT_EQ(window.width(), c.window.width());
      return PreviewAnswer::Close;
    });
    EXPECT_EQ(ShowPreviewWindow(page, false, false), kPreviewClose);
    EXPECT_TRUE(seen);
    EXPECT_EQ(page.size(), c.shown);  // the caller's bitmap is the reduced one
    EXPECT_TRUE(PreviewClosePressed);
    EXPECT_FALSE(PreviewPrintPressed);
    EXPECT_EQ(dlgPreview, nullptr);
  }
}

TEST_F(preview, SetSizeForALabelSheet) {
  TdlgPreview window;  // sized for an A4 page when made
  EXPECT_EQ(window.geometry(), QRect((1280 - 926) / 2, 12, 926, 1024 - 54));
  EXPECT_TRUE(window.setSize(216, 344));
  EXPECT_EQ(window.geometry(), QRect((1280 - 430) / 2, (1024 - 342) / 2, 430, 342));
  EXPECT_EQ(window.shBottom->geometry().top(), 16 + 216);
}

// The real modal window: a timer presses "Skriv ut" on the front of two
// pages; Next is offered with its separator.
TEST_F(preview, ModalWindowLeftWithPrint) {
  UiHook hook;
  hook.modalDialog = [](QDialog *dialog) { return dialog->exec(); };
  const UiHook previous = SetUiHook(hook);
  bool nextOffered = false;
  QTimer::singleShot(50, [&] {
    ASSERT_NE(dlgPreview, nullptr);
    nextOffered = dlgPreview->btNext->isVisible() && dlgPreview->Bevel3->isVisible();
    SaveTestShot(dlgPreview);
    dlgPreview->btPrint->click();
  });
  QImage page = Page(QSize(344, 216));
  EXPECT_TRUE(ShowPreview(page, true, true));
  SetUiHook(previous);
  EXPECT_TRUE(nextOffered);
  EXPECT_TRUE(PreviewPrintPressed);
  EXPECT_FALSE(PreviewNextPressed);
  EXPECT_EQ(dlgPreview, nullptr);
}

// Turning to another window, once the preview has been active, closes it.
TEST_F(preview, ClosesWhenAnotherWindowIsActivated) {
  UiHook hook;
  hook.modalDialog = [](QDialog *dialog) { return dialog->exec(); };
  const UiHook previous = SetUiHook(hook);
  QWidget other;
  other.resize(100, 100);
  QTimer::singleShot(30, [&] {
    ASSERT_NE(dlgPreview, nullptr);
    dlgPreview->activateWindow();
  });
  QTimer::singleShot(80, [&] {
    other.show();
    other.activateWindow();
  });
  // Should the deactivation not arrive, Next ends the window instead.
  QTimer::singleShot(1000, [] {
    if (dlgPreview) dlgPreview->btNext->click();
  });
  QImage page = Page(QSize(344, 216));
  EXPECT_EQ(ShowPreviewWindow(page, false, true), kPreviewClose);
  SetUiHook(previous);
}

}  // namespace
