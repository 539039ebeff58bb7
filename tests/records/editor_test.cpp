// The card editor's own rules: the personal number while typed, the OK
// checks with their messages, the status list, locked inputs and view mode.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "records/editor/edit_kort.h"
#include "records/editor/editor_rules.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

class editor : public ::testing::Test {
 protected:
  editor() : dialog(EditorOptions(), EditorPages()) {}
  TdlgEditKort dialog;
};

TEST_F(editor, PersonnrTyping) {
  struct Case {
    const char *typed;
    const char *text;
    TypedSex sex;
    bool exitMessage;
  };
  const Case cases[] = {
      {"8112189876", "811218-9876", TypedSex::Man, false},
      {"2001011234", "200101-1234", TypedSex::Man, false},  // born 2020: no century taken off
      {"2001011235", "2001011235", TypedSex::None, true},
      {"195601011231", "19560101-1231", TypedSex::Man, false},
      {"19560101-1231", "19560101-1231", TypedSex::Man, false},
      {"1956", "1956", TypedSex::None, false},
      {"560101", "560101", TypedSex::None, false},
      {"19560101", "19560101", TypedSex::None, false},
      {"81121898x6", "81121898x6", TypedSex::None, true},
  };
  for (const Case &c : cases) {
    const PersonnrTyping typed = TypePersonnr(QString::fromLatin1(c.typed));
    EXPECT_EQ(typed.text, QString::fromLatin1(c.text)) << c.typed;
    EXPECT_EQ(typed.sex, c.sex) << c.typed;
    EXPECT_EQ(!PersonnrExitMessage(QString::fromLatin1(c.typed)).isEmpty(), c.exitMessage) << c.typed;
  }
}

TEST_F(editor, StatusItemsAndDates) {
  EXPECT_EQ(StatusItemOfCode(2), kStatusItemReady);
  EXPECT_EQ(StatusItemOfCode(-3), kStatusItemApplication);
  EXPECT_EQ(StatusItemOfCode(0), kStatusItemApplication);
  EXPECT_EQ(StatusCodeOfItem(kStatusItemRejected), 6);
  EXPECT_EQ(StatusCodeOfItem(9), 0);
  EXPECT_EQ(SavedDateText(QStringLiteral("19-06-05")), QStringLiteral("2019-06-05"));
  EXPECT_EQ(SavedDateText(QStringLiteral("2019-06-05")), QStringLiteral("2019-06-05"));
  EXPECT_EQ(SavedDateText(QString()), QString());
  EXPECT_EQ(DateFieldMessage(QStringLiteral("2019-13-01"), QStringLiteral("Giltigt tom")),
            QStringLiteral("\"2019-13-01\" är inte ett korrekt datum för fältet Giltigt tom"));
}


TEST_F(editor, OkChecksInOrder) {
  UiRecorder ui;
  dialog.SetMode(kEditNewPerson, nullptr);
  ui.answerBox(IDOK);
  dialog.btOKClick();
  ui.answerBox(IDOK);
  dialog.spKvinna->click();
  dialog.btOKClick();
  dialog.btDriver->click();
  dialog.eGiltigttom->setText(QStringLiteral("2019-13-01"));
  ui.answerBox(IDOK);
  dialog.btOKClick();
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Kön måste anges."));
  EXPECT_EQ(ui.boxes()[1].text, QStringLiteral("Förare eller passagerare måste anges."));
  EXPECT_EQ(ui.boxes()[2].text, QStringLiteral("\"2019-13-01\" är inte ett korrekt datum för fältet Giltigt tom"));
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(editor, TypingPersonnrKeyByKey) {
  UiRecorder ui;
  dialog.show();
  dialog.ePersonnr->setFocus();
  QTest::keyClicks(dialog.ePersonnr, QStringLiteral("195601011231"));
  EXPECT_EQ(dialog.ePersonnr->text(), QStringLiteral("19560101-1231"));
  EXPECT_TRUE(dialog.spMan->isChecked());
  EXPECT_TRUE(ui.boxes().empty());
  dialog.ePersonnr->clear();
  QTest::keyClicks(dialog.ePersonnr, QStringLiteral("2001011235"));
  EXPECT_TRUE(ui.boxes().empty());
  ui.answerBox(IDOK);
  dialog.ePersonnrExit();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Felaktig kontrollsiffra"));
}

TEST_F(editor, LockedCardRevertsSexAndViewDisablesAll) {
  UiRecorder ui;
  dialog.spMan->setChecked(true);
  dialog.LockPermitInputs(true);
  ui.answerBox(IDOK);
  dialog.spKvinna->click();
  EXPECT_TRUE(dialog.spMan->isChecked());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, QStringLiteral("Det går inte att ändra uppgifter som påverkar tillståndsnummret."));
  dialog.eEnamn->setText(QStringLiteral("Ny"));  // names stay changeable
  EXPECT_EQ(dialog.eEnamn->text(), QStringLiteral("Ny"));

  dialog.setWindowTitle(QStringLiteral("Visa kort"));
  dialog.MakeReadOnly();
  const QList<QWidget *> inputs{dialog.eEnamn,  dialog.ePersonnr, dialog.cbStatus, dialog.spMan,
                                dialog.btDriver, dialog.btGiltTom, dialog.mPerson,  dialog.mKort,
                                dialog.btOK,     dialog.eExtra1};
  for (QWidget *w : inputs)
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(dialog.btCancel->isEnabled());
  SaveTestShot(&dialog);
}

TEST_F(editor, BlockedStatusShowsReasonButton) {
  dialog.SetStatusItem(kStatusItemBlocked);
  EXPECT_EQ(dialog.cbStatus->width(), 109);
  EXPECT_FALSE(dialog.btSparrAnledning->isHidden());
  dialog.SetStatusItem(kStatusItemValid);
  EXPECT_EQ(dialog.cbStatus->width(), 177);
  EXPECT_TRUE(dialog.btSparrAnledning->isHidden());
}
