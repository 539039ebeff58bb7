// The tally line under the card list follows the card commands' writes
// without the list being queried again: a new person, a new card, a status
// change that takes a card out of the shown tab.
#include <QRegularExpression>
#include <QLineEdit>
#include <QToolButton>

#include "app/cardlist/main_card_list.h"
#include "commands_fixture.h"
#include "records/settings/new_card_settings.h"
#include "tests/records/editor_answers.h"
#include "tests/support/test_support.h"

namespace {

class TallyCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  bool withCards() const override { return false; }
  void SetUp() override {
    CommandsCase::SetUp();
    NewCardSettingsState() = NewCardSettings();
  }
  void TearDown() override {
    NewCardSettingsState() = NewCardSettings();
    CommandsCase::TearDown();
  }
};

}  // namespace

CARD_REGISTER_CASE_WITH(tally, followsTheCardCommands, TallyCase, CaseEngines::Both) {
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Klara för tillv.")));
  form_->CardList->btSokClick();
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 0 · kvinnor: 0, män: 0, passagerare: 0, förare: 0"));

  // "Ny person": a woman, a driver; the card is ready for production.
  recorder_->answerDialog(Confirm([](TdlgEditKort &e) {
    e.eEnamn->setText(QStringLiteral("Berg"));
    e.eFnamn->setText(QStringLiteral("Anna"));
    e.ePersonnr->setText(QStringLiteral("8112189868"));
    e.btDriver->click();
  }));
  form_->Command(QStringLiteral("btNew"))->trigger();
  ASSERT_EQ(count(QStringLiteral("select count(*) from QzData")), 1);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 1 · kvinnor: 1, män: 0, passagerare: 0, förare: 1"));

  // "Nytt kort" for her.
  recorder_->answerDialog(Confirm([](TdlgEditKort &) {}));
  form_->Command(QStringLiteral("btCopy"))->trigger();
  ASSERT_EQ(count(QStringLiteral("select count(*) from QzData")), 2);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 2 · kvinnor: 2, män: 0, passagerare: 0, förare: 2"));

  // Cancelled: no longer ready for production, so out of the shown tab.
  QAction *cancelled = statusItem("pmList", "Makulerat");
  ASSERT_TRUE(cancelled);
  cancelled->trigger();
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where STATUS = 4")), 1);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 1 · kvinnor: 1, män: 0, passagerare: 0, förare: 1"));
  EXPECT_TRUE(recorder_->boxes().empty());
  SaveTestShot(form_.get());
}
