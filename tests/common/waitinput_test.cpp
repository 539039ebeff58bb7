// While the program waits (WindowWaitReporter) the wait is the only work:
// the input to every other window is set aside, while the windows go on
// painting and resizing and the wait's own "Avbryt" answers, also that of
// an outer wait while an inner one runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "common/messages/ui_guard.h"
#include "common/messages/wait_reporter.h"
#include "common/ui/window_wait_reporter.h"
#include "tests/support/time_scale.h"

namespace {

class CountingMainWindow : public QMainWindow {
 public:
  int closes = 0;
  int paints = 0;

 protected:
  void closeEvent(QCloseEvent *event) override {
    ++closes;
    // What the main window saves as it closes must not be inside the wait.
    closedDuringWait = WindowWaitUnderWay();
    event->accept();
  }
  void paintEvent(QPaintEvent *event) override {
    ++paints;
    QMainWindow::paintEvent(event);
  }

 public:
  bool closedDuringWait = false;
};

// The platform's close request (the close button, Alt+F4): to the window.
void AskToClose(QWidget &widget) {
  QCloseEvent close;
  QCoreApplication::sendEvent(widget.windowHandle(), &close);
}

QWidget *WaitWindowTitled(const QString &title) {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("dlgWait") && window->isVisible() && window->windowTitle() == title)
      return window;
  for (QWidget *window : QApplication::allWidgets())
    if (window->objectName() == QLatin1String("dlgWait") && window->isVisible() && window->windowTitle() == title)
      return window;
  return nullptr;
}

QPushButton *AvbrytOf(QWidget *window) {
  for (QPushButton *button : window->findChildren<QPushButton *>())
    if (button->text() == QLatin1String("Avbryt")) return button;
  return nullptr;
}

class waitinput : public ::testing::Test {
 protected:
  void SetUp() override { InstallWindowWaitReporter(); }
  void TearDown() override { SetWaitReporter(nullptr); }
};

}  // namespace

// Clicks, keys, typing and close requests that come during a wait reach no
// window but the wait's: nothing runs, nothing is typed, nothing closes; a
// button pressed without input (an accessibility action) runs nothing. A
// resize and painting go on. The main window's close request is taken up
// once the wait has ended (so what it saves is not refused), a dialog's is
// not; after the wait the same input works again. Before, every event went
// to every window during the wait.
TEST_F(waitinput, InputToOtherWindowsIsSetAsideDuringAWait) {
  CountingMainWindow main;
  main.resize(400, 300);
  main.show();
  QDialog dialog;
  auto *layout = new QVBoxLayout(&dialog);
  auto *edit = new QLineEdit(&dialog);
  auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  layout->addWidget(edit);
  layout->addWidget(ok);
  int clicks = 0;
  // As every button's handler runs: through the guard of the UI's entry
  // points.
  QObject::connect(ok, &QPushButton::clicked, [&] { GuardUi([&] { ++clicks; }); });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

  bool release = false;
  int cancels = 0;
  int paintsBefore = 0;
  QTimer::singleShot(100, [&] {
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::mouseDClick(ok, Qt::LeftButton);
    // As an accessibility action presses it: no input event.
    ok->click();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    AskToClose(dialog);
    AskToClose(main);
    paintsBefore = main.paints;
    main.resize(420, 310);
    main.update();
    QTimer::singleShot(400, [&] { release = true; });
  });
  Waiting().WaitFor(QStringLiteral("Söker..."), [&] { return release; }, [&] { ++cancels; });

  EXPECT_EQ(clicks, 0) << "a click during the wait ran the button's handler";
  EXPECT_EQ(edit->text(), QString()) << "keys typed during the wait reached the field";
  EXPECT_TRUE(dialog.isVisible()) << "Enter, Escape or the close request ended the dialog during the wait";
  EXPECT_EQ(main.size(), QSize(420, 310));
  EXPECT_GT(main.paints, paintsBefore) << "the main window did not paint during the wait";
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(main.closes, 0) << "the main window closed inside the wait";
  ASSERT_TRUE(QTest::qWaitFor([&] { return main.closes > 0; }, ScaledMs(10000)))
      << "the main window's close request was not taken up after the wait";
  EXPECT_FALSE(main.closedDuringWait);
  EXPECT_EQ(main.closes, 1);

  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(clicks, 1) << "input after the wait was still set aside";
}

// A wait begun by an event handled during another: the outer wait's window
// shows after its second with the inner one's, and its "Avbryt" (clicked
// as a person clicks it, with a modal dialog open) cancels the outer wait
// at once, while the inner one goes on. Before, the outer wait's window and
// "Avbryt" waited until the inner wait had ended.
TEST_F(waitinput, OuterAvbrytAnswersDuringAnInnerWait) {
  QDialog editor;
  editor.setWindowModality(Qt::ApplicationModal);
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

  bool outerDone = false;
  bool innerDone = false;
  bool outerCancelled = false;
  bool innerCancelled = false;
  bool cancelledWhileInner = false;
  bool innerRan = false;
  QTimer look;
  QElapsedTimer since;
  since.start();
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (outerCancelled && !innerDone) {
      cancelledWhileInner = true;
      innerDone = true;
      outerDone = true;
    }
    if (since.elapsed() > ScaledMs(15000)) innerDone = outerDone = true;
    if (outerCancelled) return;
    if (QWidget *outer = WaitWindowTitled(QStringLiteral("Yttre")))
      if (QPushButton *avbryt = AvbrytOf(outer); avbryt && avbryt->isEnabled())
        QTest::mouseClick(avbryt, Qt::LeftButton);
  });
  look.start(50);
  QTimer::singleShot(50, [&] {
    innerRan = true;
    Waiting().WaitFor(QStringLiteral("Inre"), [&] { return innerDone; }, [&] { innerCancelled = true; });
  });
  Waiting().WaitFor(QStringLiteral("Yttre"), [&] { return outerDone && innerRan; }, [&] { outerCancelled = true; });
  look.stop();

  ASSERT_TRUE(innerRan);
  EXPECT_TRUE(outerCancelled) << "the outer wait's Avbryt was never there to click";
  EXPECT_TRUE(cancelledWhileInner) << "the outer wait's Avbryt answered only after the inner wait";
  EXPECT_FALSE(innerCancelled);
  EXPECT_FALSE(WindowWaitUnderWay());
}
