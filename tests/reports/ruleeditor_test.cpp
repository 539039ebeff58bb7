// The rule editor: status and operator translations, the three value pages,
// the condition check, the date macros and the date dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/ui/get_date.h"
#include "database/register/register_unit.h"
#include "reports/report_editing.h"
#include "reports/report_unit.h"
#include "reports/ui/edit_rule.h"
#include "tests/support/card_register.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Gives each test a fresh report unit with the default captions, which the editor offers as
// fields, and a clock that stands at the day of the card fixture.
class ruleeditor : public ::testing::Test {
 protected:
  // The report unit is shared by the whole program, so it is reset before and after each test;
  // otherwise settings from one test would show up in the next.
  void SetUp() override {
    ReportUnit() = ReportUnitState();
    ReportUnit().FieldCaptionList = GetDefaultFieldCaptions();
  }
  void TearDown() override { ReportUnit() = ReportUnitState(); }

  // As a member the clock is set before SetUp and released after TearDown, so the macros see the
  // same day throughout a test.
  ScopedClock clock_{CardFixtureToday()};
};

// Compares the whole caption, including the dots in "Datum...", and gives nullptr when no item
// matches.
QAction *MenuItem(QMenu *menu, const QString &caption) {
  for (QAction *item : menu->actions())
    if (item->text() == caption) return item;
  return nullptr;
}

}  // namespace

TEST_F(ruleeditor, TranslationTables) {
  EXPECT_EQ(StatusCodeToText("4"), QStringLiteral("Makulerat"));
  // The editor has its own name for code 2; the ValueLists in report_fixture.h give the same code
  // as "Ej utskrivet".
  EXPECT_EQ(StatusCodeToText("2"), QStringLiteral("Klart för tillverkning"));
  EXPECT_EQ(StatusTextToCode("makulerat"), QStringLiteral("4"));
  EXPECT_EQ(StatusTextToCode("SPÄRRAT"), QStringLiteral("3"));
  // What neither table knows passes through unchanged in both directions. "04" shows that codes
  // are compared as text: it is not taken for 4.
  for (const char *unchanged : {"9", "0", "04", "", "okänd"}) {
    EXPECT_EQ(StatusCodeToText(QString::fromUtf8(unchanged)), QString::fromUtf8(unchanged));
    EXPECT_EQ(StatusTextToCode(QString::fromUtf8(unchanged)), QString::fromUtf8(unchanged));
  }
  // The two-character operators must be tried before the single ones, or ">=x" would be read as
  // ">". What follows the operator is dropped, and a text without a known operator stays as it is.
  const struct {
    const char *op, *text;
  } operators[] = {{">=x", ">= (större eller lika med)"}, {"<>", "<> (skilt från)"}, {"<=", "<= (mindre eller lika med)"},
                   {"=", "= (lika med)"},                 {">", "> (större än)"},   {"<", "< (mindre än)"},
                   {"LIKE", "LIKE"},                      {"", ""}};
  for (const auto &c : operators) EXPECT_EQ(OperatorToText(QString::fromUtf8(c.op)), QString::fromUtf8(c.text)) << c.op;
  // Turning a list text back keeps the operator in front of the explanation. "NOT LIKE" has to
  // come through whole, although it too contains a blank.
  EXPECT_EQ(OperatorFromText("= (lika med)"), QStringLiteral("="));
  EXPECT_EQ(OperatorFromText("NOT LIKE"), QStringLiteral("NOT LIKE"));
}

TEST_F(ruleeditor, StatusRuleOpensOnItsNameAndReturnsTheCode) {
  UiRecorder recorder;
  // The recorder runs this function in place of the user when the dialog opens, and the value
  // returned becomes the outcome of the dialog. That is why it ends with result(), which the click
  // on OK has set.
  recorder.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditRule *>(dialog);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Ändra regel"));
    EXPECT_EQ(editor->nbValue->currentIndex(), int(TdlgEditRule::pgStatus));
    EXPECT_EQ(editor->cbStatus->currentText(), QStringLiteral("Makulerat"));
    // Six names, one for each of the codes 1 to 6; 0 has none here, in line with
    // TranslationTables, where it stays untranslated.
    EXPECT_EQ(editor->cbStatus->count(), 6);
    EXPECT_EQ(editor->cbCondition->currentText(), QStringLiteral("= (lika med)"));
    EXPECT_TRUE(editor->edValue->text().isEmpty());
    editor->show();
    SaveTestShot(editor, QStringLiteral("status"));
    editor->btOK->click();
    return editor->result();
  });
  // The answer is field, condition and value separated by TABs. The value is the code 4 again, not
  // the name shown in the list.
  EXPECT_EQ(ExecuteEditRule("Status", "=", "4"), QStringLiteral("Status\t=\t4"));
}

TEST_F(ruleeditor, NewRuleStartsOnTheFirstFieldAndStandardPage) {
  UiRecorder recorder;
  // Answers are used in the order they are queued: the first dialog is filled in and accepted, the
  // second is rejected. Three empty arguments mean a new rule, which also changes the window
  // title.
  recorder.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditRule *>(dialog);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Ny regel"));
    EXPECT_EQ(editor->cbField->currentText(), QStringLiteral("Efternamn"));
    EXPECT_EQ(editor->nbValue->currentIndex(), int(TdlgEditRule::pgStandard));
    editor->show();
    SaveTestShot(editor, QStringLiteral("standard"));
    editor->edValue->setFocus();
    QTest::keyClicks(editor->edValue, QStringLiteral("Lind"));
    editor->btOK->click();
    return editor->result();
  });
  recorder.answerDialog(QDialog::Rejected);
  EXPECT_EQ(ExecuteEditRule("", "", ""), QStringLiteral("Efternamn\t=\tLind"));
  // Cancelling gives an empty string, so a caller can tell it from an accepted rule, which
  // contains TABs even when its value is empty.
  EXPECT_EQ(ExecuteEditRule("", "", ""), QString());  // cancelled
}

TEST_F(ruleeditor, TypedConditionIsKeptAndReturned) {
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditRule *>(dialog);
    // LIKE is not among the list entries, so the box has to be editable and show the condition as
    // given instead of falling back to an entry.
    EXPECT_EQ(editor->cbCondition->currentText(), QStringLiteral("LIKE"));
    EXPECT_EQ(editor->edValue->text(), QStringLiteral("Li%"));
    editor->btOK->click();
    return editor->result();
  });
  EXPECT_EQ(ExecuteEditRule("Efternamn", "LIKE", "Li%"), QStringLiteral("Efternamn\tLIKE\tLi%"));
}

TEST_F(ruleeditor, ConditionsThatAreNoComparisonAreRefusedAndTheDialogStays) {
  // The texts stand for four ways to miss: a valid operator with more after it, nothing at all,
  // LIKE with a stray character, and a word that is no condition here.
  for (const char *typed : {"= 1 OR 1=1", "", "LIKE'", "between"}) {
    // A new recorder for each text makes the count of boxes start from zero, so exactly one
    // refusal is proved for each.
    UiRecorder recorder;
    recorder.answerBox(IDOK);
    recorder.answerDialog([&](QDialog *dialog) {
      auto *editor = static_cast<TdlgEditRule *>(dialog);
      editor->cbCondition->setEditText(QString::fromUtf8(typed));
      editor->btOK->click();
      // The box has been answered by now, but the dialog must still be open so that the user can
      // correct the condition. Entry 1 of the list is "<>", as the returned rule shows.
      EXPECT_FALSE(editor->result() == QDialog::Accepted) << typed;
      // A list choice after the refusal goes through.
      editor->cbCondition->setCurrentIndex(1);
      editor->btOK->click();
      return editor->result();
    });
    EXPECT_EQ(ExecuteEditRule("Efternamn", "=", "Lind"), QStringLiteral("Efternamn\t<>\tLind")) << typed;
    ASSERT_EQ(recorder.boxes().size(), 1u) << typed;
    EXPECT_EQ(recorder.boxes().front().text,
              QStringLiteral("Villkoret \"%1\" kan inte användas. Välj ett villkor i listan eller skriv LIKE eller "
                             "NOT LIKE.")
                  .arg(QString::fromUtf8(typed)));
  }
  // Any case of LIKE and NOT LIKE is a condition.
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditRule *>(dialog);
    editor->cbCondition->setEditText(QStringLiteral("not like"));
    editor->btOK->click();
    return editor->result();
  });
  // The condition comes back as typed, in lower case. BuildRuleFilter reads operators in any case,
  // so nothing has to be converted here.
  EXPECT_EQ(ExecuteEditRule("Efternamn", "=", "L%"), QStringLiteral("Efternamn\tnot like\tL%"));
  EXPECT_TRUE(recorder.boxes().empty());
}

TEST_F(ruleeditor, ChangingTheFieldSwitchesThePage) {
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditRule *>(dialog);
    EXPECT_EQ(editor->nbValue->currentIndex(), int(TdlgEditRule::pgStatus));
    // Choosing a field switches the page at once. The old value 4 belonged to Status and must not
    // follow to the text page, hence the empty edit.
    editor->cbField->setCurrentIndex(editor->cbField->findText(QStringLiteral("Efternamn")));
    EXPECT_EQ(editor->nbValue->currentIndex(), int(TdlgEditRule::pgStandard));
    EXPECT_TRUE(editor->edValue->text().isEmpty());
    editor->cbField->setCurrentIndex(editor->cbField->findText(QStringLiteral("Giltigt tom")));
    EXPECT_EQ(editor->nbValue->currentIndex(), int(TdlgEditRule::pgDate));
    editor->cbField->setCurrentIndex(editor->cbField->findText(QStringLiteral("Efternamn")));
    editor->btOK->click();
    return editor->result();
  });
  // The condition "=" survives both changes of field, while the value stays empty.
  EXPECT_EQ(ExecuteEditRule("Status", "=", "4"), QStringLiteral("Efternamn\t=\t"));
}

TEST_F(ruleeditor, DatePageMacrosAndTheDateDialog) {
  UiRecorder recorder;
  // Filled in by the answer to the date dialog, which opens while the function for the rule editor
  // is still running. It is checked once everything has closed.
  QDate proposed;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *editor = static_cast<TdlgEditRule *>(dialog);
    EXPECT_EQ(editor->nbValue->currentIndex(), int(TdlgEditRule::pgDate));
    EXPECT_EQ(editor->edDate->text(), QStringLiteral("2018-01-01"));
    QStringList captions;
    for (QAction *item : editor->pmDate->actions()) captions.append(item->isSeparator() ? "-" : item->text());
    EXPECT_EQ(captions, QStringList({"Dagens datum", "Denna månad", "Detta år", "Denna nyårsafton", "-", "Datum..."}));
    MenuItem(editor->pmDate, QStringLiteral("Denna månad"))->trigger();
    EXPECT_EQ(editor->edDate->text(), QStringLiteral("{Denna månad}"));
    MenuItem(editor->pmDate, QStringLiteral("Denna nyårsafton"))->trigger();
    EXPECT_EQ(editor->edDate->text(), QStringLiteral("{Denna nyårsafton}"));
    editor->show();
    SaveTestShot(editor, QStringLiteral("date"));
    // "Datum..." on a macro with a number of days: the answer with a time
    // writes the day alone.
    editor->edDate->setText(QStringLiteral("{Denna månad}2"));
    // The dialog starts from the macro's date. A number after the macro counts days from today
    // here, also for a month: 2018-06-12 plus 2 gives 2018-06-14. In a filter the same number
    // would count months.
    MenuItem(editor->pmDate, QStringLiteral("Datum..."))->trigger();
    EXPECT_EQ(editor->edDate->text(), QStringLiteral("2018-06-14"));
    // Cancelled: the edit stays.
    MenuItem(editor->pmDate, QStringLiteral("Datum..."))->trigger();
    EXPECT_EQ(editor->edDate->text(), QStringLiteral("2018-06-14"));
    editor->btOK->click();
    return editor->result();
  });
  recorder.answerDialog([&](QDialog *dialog) {
    auto *dates = static_cast<TdlgGetDate *>(dialog);
    proposed = dates->ChosenDate();
    // Adds a time to the answer to show that the rule keeps the date alone.
    dates->edClock->setText(QStringLiteral("10:30"));
    return int(QDialog::Accepted);
  });
  recorder.answerDialog(QDialog::Rejected);
  EXPECT_EQ(ExecuteEditRule("Giltigt tom", ">=", "2018-01-01"), QStringLiteral("Giltigt tom\t>=\t2018-06-14"));
  EXPECT_EQ(proposed, QDate(2018, 6, 14));
  EXPECT_EQ(MacroDialogDate(QStringLiteral("{dagens datum}")), Today());
  // A year macro with -1 likewise goes back one day, not one year. A text without a macro gives
  // 0.0, even when it is a date.
  EXPECT_EQ(MacroDialogDate(QStringLiteral("{Detta år}-1")), Today() - 1);
  EXPECT_EQ(MacroDialogDate(QStringLiteral("2018-06-14")), 0.0);
}
