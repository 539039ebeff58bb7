/*
 * Tests the message box routines at three levels. With the real hook installed, a box runs its own
 * event loop and blocks the caller, so each test first starts a timer that finds the box from
 * inside that loop, inspects it and closes it. With a recorder as hook, the tests compare the
 * text, caption and flags each routine passes on. With no hook, the routines answer by themselves.
 * The hook is global, so every test that changes it has to put the old one back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/ui/real_ui_hook.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Puts the real message boxes in place for one test.
class RealBoxes {
 public:
  // The old hook must be taken out before the real one goes in, since SetUiHook hands back
  // whatever was in place.
  RealBoxes() {
    previous_ = SetUiHook({});
    InstallRealUiHook();
  }
  // Runs also when a failed ASSERT leaves the test early, so the next test does not get real boxes
  // that wait for a click.
  ~RealBoxes() { SetUiHook(std::move(previous_)); }

 private:
  UiHook previous_;
};

// Hidden boxes can still be among the top-level widgets, hence the check for visibility. Gives
// null until a box is up, which makes the timer try again.
FlagsMessageBox *ShownBox() {
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (auto *box = dynamic_cast<FlagsMessageBox *>(widget); box && box->isVisible()) return box;
  }
  return nullptr;
}

// Runs action on the next box that shows up, from the event loop of its exec().
void OnNextBox(std::function<void(FlagsMessageBox *)> action) {
  // On the heap because this function returns before the box exists. The action is copied into the
  // connection, but what it captures by reference must outlive the box; the callers ensure that by
  // blocking in MsgBox.
  auto *timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (FlagsMessageBox *box = ShownBox()) {
      // Stopped before the action, which may run the event loop and would otherwise be called
      // again for the same box. The timer is deleted later because its own signal is still being
      // handled and the connection holds the running lambda.
      timer->stop();
      timer->deleteLater();
      action(box);
    }
  });
  timer->start();
}

// The text must match exactly; null means that no such button exists, or that it is not a push
// button.
QPushButton *ButtonWithText(QMessageBox *box, const QString &text) {
  for (QAbstractButton *button : box->buttons())
    if (button->text() == text) return qobject_cast<QPushButton *>(button);
  return nullptr;
}

QStringList ButtonTexts(QMessageBox *box) {
  QStringList texts;
  for (QAbstractButton *button : box->buttons()) texts << button->text();
  // The order of buttons in a box depends on the platform's style, so the texts are sorted and the
  // expected lists must be written in sorted order.
  texts.sort();
  return texts;
}

}  // namespace

TEST(ui, MsgBoxRealYesWithoutActiveWindowStaysOnTop) {
  RealBoxes real;
  // The topmost flag and the missing parent below hold only when no window is active, so the test
  // stops here if one is.
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  // Shows that the checks inside the action really ran, not just that the answer was right.
  bool seen = false;
  OnNextBox([&](FlagsMessageBox *box) {
    seen = true;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Morvik 3"));
    EXPECT_EQ(box->text(), QStringLiteral("Ta bort kortet?"));
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(ButtonTexts(box), (QStringList{QStringLiteral("Ja"), QStringLiteral("Nej")}));
    // Without a default-button flag the first button, Yes, is the default.
    EXPECT_EQ(box->defaultButton(), ButtonWithText(box, QStringLiteral("Ja")));
    SaveTestShot(box);
    QPushButton *yes = ButtonWithText(box, QStringLiteral("Ja"));
    ASSERT_NE(yes, nullptr);
    yes->click();
  });
  EXPECT_EQ(MsgBoxEx(QStringLiteral("Ta bort kortet?"), QString(), MB_YESNO | MB_ICONQUESTION, 0),
            IDYES);
  EXPECT_TRUE(seen);
}

// Escape and the close box: Cancel where there is one, OK on an OK-only
// box, nothing on Yes/No and Abort/Retry/Ignore (then a button is clicked).
TEST(ui, MsgBoxEscapeAndCloseBox) {
  RealBoxes real;
  struct Case {
    unsigned flags;
    bool closesOnEscape;
    int expected;             // the answer to Escape, or to the clicked button
    const char *clickAfter;   // clicked when Escape leaves the box open
    QStringList buttons;
  };
  const Case cases[] = {
      {MB_OK, true, IDOK, nullptr, {"OK"}},
      {MB_OKCANCEL, true, IDCANCEL, nullptr, {"Avbryt", "OK"}},
      {MB_YESNOCANCEL, true, IDCANCEL, nullptr, {"Avbryt", "Ja", "Nej"}},
      {MB_RETRYCANCEL, true, IDCANCEL, nullptr, {"Avbryt", "Försök igen"}},
      {MB_YESNO, false, IDNO, "Nej", {"Ja", "Nej"}},
      {MB_ABORTRETRYIGNORE, false, IDIGNORE, "Ignorera", {"Avbryt", "Försök igen", "Ignorera"}},
      // Unknown bits are ignored; no button set gives an OK box.
      {0x8 | 0x80000, true, IDOK, nullptr, {"OK"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.flags);
    // Both ways of dismissing a box must agree, so each set of flags is shown twice, with a fresh
    // action each time.
    for (const bool useCloseBox : {false, true}) {
      OnNextBox([&](FlagsMessageBox *box) {
        EXPECT_EQ(ButtonTexts(box), c.buttons);
        if (useCloseBox)
          box->close();
        else
          QTest::keyClick(box, Qt::Key_Escape);
        if (c.closesOnEscape) {
          EXPECT_FALSE(box->isVisible());
          return;
        }
        // The box ignored the attempt and is still waiting, so a button has to be clicked or
        // MsgBox would not return.
        EXPECT_TRUE(box->isVisible());
        QPushButton *button = ButtonWithText(box, QString::fromUtf8(c.clickAfter));
        ASSERT_NE(button, nullptr);
        button->click();
      });
      EXPECT_EQ(MsgBox(QStringLiteral("Fråga"), c.flags), c.expected);
    }
  }
}

// The icon's kind is told to those who hear the box: its picture has an
// accessible name.
TEST(ui, MsgBoxIconHasAName) {
  RealBoxes real;
  const std::pair<unsigned, const char *> cases[] = {
      {MB_ICONERROR, "Fel"}, {MB_ICONWARNING, "Varning"}, {MB_ICONQUESTION, "Fråga"},
      {MB_ICONINFORMATION, "Information"}};
  for (const auto &[flags, name] : cases) {
    SCOPED_TRACE(name);
    OnNextBox([&](FlagsMessageBox *box) {
      // This is the name Qt itself gives the icon label inside a QMessageBox, so the lookup
      // depends on Qt's internals.
      const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
      ASSERT_NE(icon, nullptr);
      EXPECT_FALSE(icon->pixmap().isNull());
      EXPECT_EQ(icon->accessibleName(), QString::fromUtf8(name));
      // An OK-only box can be closed this way, which ends the blocking call below.
      box->close();
    });
    MsgBox(QStringLiteral("Servern kunde inte nås."), flags | MB_OK);
  }
}

TEST(ui, MsgBoxOwnedByActiveWindow) {
  RealBoxes real;
  QWidget window;
  window.setWindowTitle(QStringLiteral("Kortregister"));
  window.resize(300, 200);
  window.show();
  window.activateWindow();
  // Activation comes from the window system some time after the request; a box shown too soon
  // would find no active window to belong to.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  OnNextBox([&](FlagsMessageBox *box) {
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Egen rubrik"));
    // MB_DEFBUTTON2 picks the second button of Yes/No, so clicking the default one answers IDNO.
    EXPECT_EQ(box->defaultButton(), ButtonWithText(box, QStringLiteral("Nej")));
    box->defaultButton()->click();
  });
  EXPECT_EQ(MsgBoxEx(QStringLiteral("Spara?"), QStringLiteral("Egen rubrik"),
                     MB_YESNO | MB_DEFBUTTON2, 0),
            IDNO);
}

TEST(ui, MsgBoxRecorderGetsEveryRoutine) {
  UiRecorder recorder;
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  // Holds a percent sign, a line break and a format code to show that the routines without
  // formatting pass text on untouched.
  const QString odd = QStringLiteral("100 % klart\nrad två %d");
  recorder.answerBox(IDYES);
  EXPECT_EQ(MsgBoxExt(odd, MB_YESNO, 0), IDYES);
  // One answer for each of the nine calls that follow; with the first call that makes the ten
  // expected rows.
  for (int i = 0; i < 9; ++i) recorder.answerBox(IDOK);
  MsgInfo(QStringLiteral("Klart."));
  MsgBoxEx(QStringLiteral("t"), QStringLiteral("Rubrik"), MB_ICONWARNING, 0);
  MsgBoxFmtEx(QStringLiteral("Kort %d av %s"), {3, QStringLiteral("fem")}, MB_OK,
              MB_DEFBUTTON2, QStringLiteral("Rubrik"));
  MsgBoxFmtExt(QStringLiteral("%s"), {QStringLiteral("x")}, MB_OK, 0);
  MsgBoxFmt(QStringLiteral("%d"), {7}, MB_ICONERROR);
  MsgInfoFmt(QStringLiteral("%s!"), {QStringLiteral("Hej")});
  ShowTextBox(odd);
  ShowFormatBox(QStringLiteral("%d st"), {2});
  ShowBoolBox(false);

  // The MsgBox and MsgInfo routines add MB_SYSTEMMODAL to the extra flags, beside the caller's
  // own, such as MB_DEFBUTTON2. The three Show routines put it in the main flags and leave the
  // extra flags at 0.
  struct Expected {
    QString text;
    QString caption;
    unsigned flags;
    unsigned extraFlags;
  };
  const QString title = QStringLiteral("Morvik 3");
  const Expected expected[] = {
      {odd, title, MB_YESNO, MB_SYSTEMMODAL},
      {QStringLiteral("Klart."), title, MB_ICONINFORMATION, MB_SYSTEMMODAL},
      {QStringLiteral("t"), QStringLiteral("Rubrik"), MB_ICONWARNING, MB_SYSTEMMODAL},
      {QStringLiteral("Kort 3 av fem"), QStringLiteral("Rubrik"), MB_OK,
       MB_DEFBUTTON2 | MB_SYSTEMMODAL},
      {QStringLiteral("x"), title, MB_OK, MB_SYSTEMMODAL},
      {QStringLiteral("7"), title, MB_ICONERROR, MB_SYSTEMMODAL},
      {QStringLiteral("Hej!"), title, MB_ICONINFORMATION, MB_SYSTEMMODAL},
      {odd, QStringLiteral("String"), MB_ICONINFORMATION | MB_SYSTEMMODAL, 0},
      {QStringLiteral("2 st"), QStringLiteral("String"), MB_ICONINFORMATION | MB_SYSTEMMODAL, 0},
      {QStringLiteral("False"), QStringLiteral("Boolean"), MB_ICONINFORMATION | MB_SYSTEMMODAL,
       0},
  };
  const auto boxes = recorder.boxes();
  // Must stop the test on a mismatch, since the loop uses the recorder's count to index the
  // expected rows.
  ASSERT_EQ(boxes.size(), std::size(expected));
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes[i].text, expected[i].text);
    EXPECT_EQ(boxes[i].caption, expected[i].caption);
    EXPECT_EQ(boxes[i].flags, expected[i].flags);
    EXPECT_EQ(boxes[i].extraFlags, expected[i].extraFlags);
  }

  // The caller's own icon and buttons stay in a topmost box.
  recorder.answerBox(IDCANCEL);
  EXPECT_EQ(ShowMessageBoxTopmost(QStringLiteral("?"), QStringLiteral("Fel"),
                                  MB_OKCANCEL | MB_ICONERROR),
            IDCANCEL);
  EXPECT_EQ(recorder.boxes().back().flags, MB_OKCANCEL | MB_ICONERROR | MB_SYSTEMMODAL);
}

TEST(ui, MsgBoxFormatMismatchThrowsBeforeShowing) {
  UiRecorder recorder;
  try {
    MsgBoxFmt(QStringLiteral("%d"), {QStringLiteral("x")}, MB_OK);
    ADD_FAILURE() << "no ConversionError";
  } catch (const ConversionError &e) {
    EXPECT_EQ(e.message(), QStringLiteral("Formatet \"%d\" passar inte till värdena."));
  }
  // Too few values for the format fail in the same way as a value of the wrong type.
  EXPECT_THROW(MsgInfoFmt(QStringLiteral("%s %s"), {QStringLiteral("a")}), ConversionError);
  EXPECT_THROW(ShowFormatBox(QStringLiteral("%d"), {}), ConversionError);
  // Formatting comes first, so a failed call never reaches the hook.
  EXPECT_TRUE(recorder.calls().empty());
}

// Without any hook nobody answers: the box answers as if cancelled.
TEST(ui, MsgBoxWithoutHookAnswersUnattended) {
  // Kept so that the last line can put it back; the tests after this one rely on the hook they
  // started with.
  const UiHook previous = SetUiHook({});
  // Cancel is the answer where the box has it, otherwise No or Abort, and OK when that is the only
  // button. 0xE names no button set and counts as an OK box.
  const std::pair<unsigned, int> cases[] = {
      {MB_OK, IDOK},       {MB_OKCANCEL, IDCANCEL},    {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_RETRYCANCEL, IDCANCEL},
      {0xE, IDOK},
  };
  for (const auto &[flags, answer] : cases) {
    EXPECT_EQ(MsgBox(QStringLiteral("ingen hör"), flags), answer) << flags;
  }
  // The other hook calls also have an answer of their own: 0 for a dialog, and nothing chosen for
  // files and folders.
  EXPECT_EQ(HookModalDialog(nullptr), 0);
  EXPECT_TRUE(HookChooseFiles({}).isEmpty());
  EXPECT_TRUE(HookChooseFolder(QStringLiteral("Mapp"), QString()).isEmpty());
  SetUiHook(previous);
}
