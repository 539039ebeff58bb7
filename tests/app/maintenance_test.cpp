// The register maintenance commands on the main window: synchronising card
// holders.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "app/cardlist/status_tabs.h"
#include "app/main_settings.h"
#include "commands_fixture.h"
#include "database/settings/settings_store.h"
#include "records/block/block_reason.h"
#include "records/register_dialogs/person_match_dialogs.h"
#include "tests/support/test_support.h"

namespace {

// Ticks the columns whose captions are given, chooses the mode and clicks
// OK.
void AnswerFindPerson(UiRecorder &recorder, const QStringList &captions, bool sure) {
  recorder.answerDialog([captions, sure](QDialog *dialog) {
    auto &find = dynamic_cast<TdlgSetFindPerson &>(*dialog);
    for (int i = 0; i < find.cklbFields->count(); ++i) {
      QListWidgetItem *item = find.cklbFields->item(i);
      item->setCheckState(captions.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    (sure ? find.rbSure : find.rbAsk)->setChecked(true);
    SaveTestShot(dialog);
    find.btOK->click();
    return find.result();
  });
}

// Settings written by the commands go to the settings table.
struct SettingsInTable {
  SettingsInTable() {
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
  }
  ~SettingsInTable() {
    SetSettingsRedirect(false);
    SetSettingsConnection(nullptr);
  }
};

}  // namespace

CARD_REGISTER_CASE_WITH(maintenance, RemoveCancelledOrExpired, CommandsCase, CaseEngines::Both) {
  MainSettings settings;
  settings.Set(QStringLiteral("Databas"), QStringLiteral("Flikar"), DefaultStatusTabs() + QStringLiteral("\tBorttagna"));
  form_->CardList->ApplySettings(settings);
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Borttagna")));
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("abortperson1"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text, QStringLiteral("Det går inte att ta bort borttagna kort."));

  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  // Card 9 is valid until today: only the person can be chosen.
  goTo(cards(), 9);
  bool cardOffered = true;
  recorder_->answerDialog([&cardOffered](QDialog *dialog) {
    cardOffered = dynamic_cast<TdlgDelete &>(*dialog).rbCard->isEnabled();
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("abortperson1"))->trigger();
  EXPECT_FALSE(cardOffered);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 9")), 1);

  // Card 3 expired yesterday: removed as the current card.
  goTo(cards(), 3);
  recorder_->answerDialog([&cardOffered](QDialog *dialog) {
    auto &remove = dynamic_cast<TdlgDelete &>(*dialog);
    cardOffered = remove.rbCard->isEnabled();
    remove.rbCard->setChecked(true);
    return int(QDialog::Accepted);
  });
  form_->Command(QStringLiteral("abortperson1"))->trigger();
  EXPECT_TRUE(cardOffered);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 3")), -1);
  EXPECT_EQ(count(QStringLiteral("select STATUS from QzData where ID_KORT = 4")), 2);
  // The list was queried again: "Alla" lists live cards only, so the
  // removed card has left it, and "Borttagna" shows it with its new status.
  for (cards().First(); !cards().Eof(); cards().Next())
    EXPECT_NE(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), 3);
  EXPECT_EQ(cards().RecordCount(), count(QStringLiteral("select count(*) from QzData where STATUS > -1")));
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Borttagna")));
  goTo(cards(), 3);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("id_kort"))->AsInteger(), 3);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Status"))->AsInteger(), -1);
}

CARD_REGISTER_CASE_WITH(maintenance, SynchronisePersonsNeedsAField, CommandsCase, CaseEngines::Both) {
  const SettingsInTable table;
  const qint64 settings = count(QStringLiteral("select count(*) from Settings"));
  AnswerFindPerson(*recorder_, {}, false);
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("miSynchronizePersons"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text,
            QStringLiteral("Minst ett kontrollfält måste väljas. Ingen synkronisering gjord."));
  EXPECT_EQ(count(QStringLiteral("select count(*) from Settings")), settings);
}

CARD_REGISTER_CASE_WITH(maintenance, SynchronisePersonsStoresItsChoice, CommandsCase, CaseEngines::Both) {
  const SettingsInTable table;
  db_->execute(QStringLiteral("update QzData set ENAMN = 'Andersson', FNAMN = 'Östen' where ID_PERSON = 8"));
  AnswerFindPerson(*recorder_, {QStringLiteral("Efternamn"), QStringLiteral("Förnamn")}, true);
  recorder_->answerBox(1);
  form_->Command(QStringLiteral("miSynchronizePersons"))->trigger();
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Synkronisera personer - Fält")).toString(), QStringLiteral("Enamn;Fnamn"));
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Synkronisera personer - Säker träff")).toString(), QStringLiteral("1"));
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_EQ(recorder_->boxes().front().text, QStringLiteral("1 personer har synkroniserats."));
  // Holder 8's latest card 15 is the larger: holder 6's cards join him.
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where ID_PERSON = 8")), 5);
}
