// The main window's register maintenance commands: removing cancelled or
// expired cards, packing the register and synchronising card holders.
#include <QAction>
#include <QTabBar>

#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "database/settings/settings_store.h"
#include "common/messages/message_boxes.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/card_data/card_removal.h"
#include "database/card_data/person_sync.h"
#include "database/card_data/register_pack.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"
#include "records/register_dialogs/person_match_dialogs.h"
#include "records/block/block_reason.h"

namespace {

// Used both as keys in the main settings and as names of system variables, so a change here
// affects both stores.
const QString kSyncFields = QStringLiteral("Synkronisera personer - Fält");
const QString kSyncMode = QStringLiteral("Synkronisera personer - Säker träff");

// The cards that "Ta bort makulerat eller utgånget..." may remove.
QString RemovableCondition(const QString &today) {
  // The same rule as CardIsRemovable, written for the database: statuses 4, 5 and 6 whatever their
  // date, 1 and 3 only when expired. Change the two together, or the dialog will offer something
  // other than what the deletion does.
  return QStringLiteral("(Status = 4) or (Status = 5) or (Status = 6) or ((Status = 1 or Status = 3) AND "
                        "GiltigtTom < ") +
         SqlDateLiteral(today, RegisterUnit().JetDialect) + QLatin1Char(')');
}

bool CardIsRemovable(const RecordSet &card, const QString &today) {
  const int status = int(card.FieldByName(QStringLiteral("Status"))->AsInteger());
  if (status == 4 || status == 5 || status == 6) return true;
  // The dates are compared as text, which works because ISO form sorts by year, month and day. The
  // comparison is strict: a card whose last day is today stays, and tomorrow it may go. A card
  // without an end date does not count as expired.
  const QString validUntil = card.FieldByName(QStringLiteral("GiltigtTom"))->AsString();
  return (status == 1 || status == 3) && !validUntil.isEmpty() && today > validUntil;
}

}  // namespace

void TForm1::ConnectMaintenanceCommands() {
  ConnectCommand("abortperson1", &TForm1::abortperson1Click);
  ConnectCommand("Packaochreparera1", &TForm1::Packaochreparera1Click);
  ConnectCommand("miSynchronizePersons", &TForm1::miSynchronizePersonsClick);
  ConnectCommand("Databas1", &TForm1::Databas1Click);
  ConnectCommand("KonverterafrnMorvikEUversion1xx1", &TForm1::KonverterafrnMorvikEUversion1xx1Click);
}

void TForm1::abortperson1Click() {
  if (!HasRight(QStringLiteral("Ta bort"))) return;
  // The tab is recognised by its caption, so this text must match the one the status tabs carry.
  if (tcStatus->currentIndex() >= 0 &&
      tcStatus->tabText(tcStatus->currentIndex()).compare(QLatin1String("Borttagna"), Qt::CaseInsensitive) == 0) {
    MsgInfo(QStringLiteral("Det går inte att ta bort borttagna kort."));
    return;
  }
  TfrmDB *module = frmDB();
  if (!module || !module->TKort.Active() || module->TKort.RecNo() == 0) return;
  RecordSet &card = module->TKort;
  // Taken once, so the dialog and the condition use the same day even if midnight passes while the
  // dialog is open.
  const QString today = DateToIsoStr(Today());
  const QString condition = RemovableCondition(today);
  // A negative answer cancels, 0 removes this card and anything else goes for the holder's cards.
  // Both deletions get the condition, so it is not only the dialog that holds back valid cards.
  const int answer = ShowDeleteDialog(CardIsRemovable(card, today));
  if (answer < 0) return;
  if (answer == 0)
    DeleteCard(module->ADOConnection1, card.FieldByName(QStringLiteral("id_Kort"))->AsInteger(), condition);
  else
    DeletePersonCards(module->ADOConnection1, card.FieldByName(QStringLiteral("id_Person"))->AsInteger(),
                      condition);
  CardList->btSokClick();
}

void TForm1::Packaochreparera1Click() {
  TfrmDB *module = frmDB();
  if (!module) return;
  // The list is read again afterwards, on its card and in its sort.
  DoPackTables(module->ADOConnection1);
  CardList->btSokClick();
}

void TForm1::miSynchronizePersonsClick() {
  if (!HasRight(kSystemRight)) return;
  TfrmDB *module = frmDB();
  if (!module) return;
  MainSettings &settings = CurrentMainSettings();
  const QString fields = settings.Text(QString(), kSyncFields);
  const int mode = settings.Integer(QString(), kSyncMode);
  // Copies go to the dialog; the old values stay for the comparison below.
  QString chosen = fields;
  int chosenMode = mode;
  if (!ExecuteSetFindPerson(chosen, chosenMode, GetPersonFieldChoices(),
                            QStringLiteral("Synkronisera personer - kontrollfält")))
    return;
  // Confirmed without a field: nothing is saved and nothing synchronised.
  if (chosen.isEmpty()) {
    MsgInfo(QStringLiteral("Minst ett kontrollfält måste väljas. Ingen synkronisering gjord."));
    return;
  }
  if (chosen != fields || chosenMode != mode) {
    settings.Set(QString(), kSyncFields, chosen);
    settings.Set(QString(), kSyncMode, chosenMode);
    // The system variable separates the fields with semicolons, the main settings with tabs: "A",
    // tab, "B" is written as "A;B". The replacement is made on a copy, because SyncUniquePersons
    // still needs chosen with its tabs.
    WriteSystemVar(kSyncFields, QString(chosen).replace(QLatin1Char('\t'), QLatin1Char(';')));
    WriteSystemVar(kSyncMode, chosenMode);
  }
  DbConnection &connection = module->ADOConnection1;
  // The callback puts a group of ids before the user. As kept is a reference,
  // ExecuteNewPersonMatch can hand an id back through it.
  SyncUniquePersons(connection, chosen, chosenMode, [&connection](const QString &ids, qint64 &kept) {
    return ExecuteNewPersonMatch(ids, kept, connection);
  });
  CardList->btSokClick();
}
