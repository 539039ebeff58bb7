/*
 * Checks the wrapper that keeps exceptions from leaving a slot: whatever the body throws ends as
 * one error box, and the wrapper returns false. A recorder stands in for the user, with each
 * answer queued before the call that shows the box.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <new>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/errors.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

TEST(ui, GuardShowsErrorOnceAndEventLoopGoesOn) {
  UiRecorder recorder;
  QPushButton button(QStringLiteral("Skriv ut"));
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, &button, [&] {
    GuardUi([&] {
      ++clicks;
      // A string does not fit "%d", so this throws before showing anything; the single box
      // recorded below is the guard's own.
      MsgBoxFmt(QStringLiteral("%d"), {QStringLiteral("inget tal")}, MB_OK);
      ADD_FAILURE() << "the format error did not stop the slot";
    });
  });
  button.show();
  SaveTestShot(&button);
  recorder.answerBox(IDOK);
  QTest::mouseClick(&button, Qt::LeftButton);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  const auto box = recorder.boxes()[0];
  EXPECT_EQ(box.text, QStringLiteral("Formatet \"%d\" passar inte till värdena."));
  EXPECT_EQ(box.caption, QStringLiteral("Morvik 3"));
  EXPECT_EQ(box.flags, unsigned(MB_ICONERROR | MB_OK));

  recorder.answerBox(IDOK);
  // A second click shows that the button still works after the first error.
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(recorder.boxes().size(), 2u);
}

TEST(ui, GuardCatchesEveryKindOfException) {
  UiRecorder recorder;
  struct Case {
    std::function<void()> body;
    QString message;
  };
  // Standard exceptions show their what() text; a thrown value of any other type gets a fixed
  // sentence.
  const Case cases[] = {
      {[] { throw FileError(QStringLiteral("Kan inte läsa filen")); },
       QStringLiteral("Kan inte läsa filen")},
      {[] { throw std::bad_alloc(); }, QStringLiteral("std::bad_alloc")},
      {[] { throw std::runtime_error("trasig"); }, QStringLiteral("trasig")},
      {[] { throw 42; }, QStringLiteral("Ett okänt fel inträffade.")},
  };
  for (const Case &c : cases) {
    recorder.answerBox(IDOK);
    EXPECT_FALSE(GuardUi(c.body));
    EXPECT_EQ(recorder.boxes().back().text, c.message);
  }
  EXPECT_EQ(recorder.boxes().size(), std::size(cases));
  // A body that returns normally gives true and adds no box.
  EXPECT_TRUE(GuardUi([] {}));
  EXPECT_EQ(recorder.boxes().size(), std::size(cases));
}
