// The main window's card commands: status changes, notes, the statistics
// panel and the view toggle. The work is done by the units they call; here
// are what each passes and what it refreshes afterwards.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include "app/commands/block_service_commands.h"
#include "app/commands/order_commands.h"
#include "app/commands/update_commands.h"
#include "app/commands/block_service_link.h"
#include "app/commands/card_status.h"
#include "app/commands/statistics_panel.h"
#include "app/cardlist/card_pages.h"
#include "app/cardlist/main_card_list.h"
#include "common/ui/edit_text_dialog.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "common/config/issuer_configuration.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/ui/window_wait_reporter.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/locale_formats.h"
#include "common/text/tagged_records.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/notes.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/ui/card_list_controls.h"
#include "database/queries/statistics.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/ui/db_grid.h"
#include "online/block_service.h"
#include "online/ui/block_service_dialog.h"
#include "online/ui/send_dialog.h"
#include "online/ui/mail_composer.h"
#include "online/ui/send_settings_dialog.h"
#include "records/editor/card_flows.h"

namespace {

// How often a command put off by a wait looks again whether it may begin.
constexpr int kPutOffRetryMs = 20;

// Section and keys under which btEditMotAntClick keeps the size of the person note editor. A
// changed string would no longer find the size kept under the old one.
const QString kLook = QStringLiteral("Utseende");
const QString kEditorWidth = QStringLiteral("Ändra anteckning - bredd");
const QString kEditorHeight = QStringLiteral("Ändra anteckning - höjd");

// The main card list with a current card; null when there is none.
RecordSet *MainListCard() {
  // A RecNo of 0 counts as no current card, so a closed and an empty list both give null and
  // callers need one test. The pointer is to the data module's own record set, not a copy, so it
  // follows the list when that moves.
  TfrmDB *module = frmDB();
  if (!module || !module->TKort.Active() || module->TKort.RecNo() == 0) return nullptr;
  return &module->TKort;
}

// A missing field gives 0. StoreNote refuses an id of 0, so a list without the column ends in a
// message and not in a write.
qint64 IdOf(const RecordSet &cards, const char *field) {
  const RecordField *value = cards.FindField(QString::fromLatin1(field));
  return value ? value->AsInteger() : 0;
}

// Sends a click on an item of the status submenu Name (each item carries
// its status) to Handler.
void WireStatusMenu(TForm1 *form, const char *name, void (TForm1::*handler)(int)) {
  QAction *submenu = form->Command(QString::fromLatin1(name));
  // Only the items in the submenu at this moment are wired; an item added later would do nothing
  // when chosen.
  if (!submenu || !submenu->menu()) return;
  for (QAction *action : submenu->menu()->actions())
    QObject::connect(action, &QAction::triggered, form, [form, handler, action] {
      // Goes through RunCommand, so a status chosen during a wait is put off or refused like other
      // commands. The status is read from the item when the handler runs.
      form->RunCommand([form, handler, action] { (form->*handler)(action->data().toInt()); });
    });
}

// The card whose note mKort shows (its tag, set by the card pages); 0 when
// it shows none.
qint64 CardNoteTarget(const QPlainTextEdit *memo) {
  // An empty tag or one that is no number also gives 0, since toLongLong returns 0 when it cannot
  // convert.
  return memo ? memo->property("tag").toString().toLongLong() : 0;
}

// Writes a note; a failure is shown and the memo keeps the text.
void StoreNote(bool (*write)(DbConnection &, qint64, const QString &), qint64 id, const QString &text) {
  TfrmDB *module = frmDB();
  bool stored = false;
  QString reason;
  // There are three ways to fail: no module or id, a write that returns false, and a DbError. Only
  // the last leaves a reason, which is added below the message.
  if (module && id > 0) {
    try {
      stored = write(module->ADOConnection1, id, text);
    } catch (const DbError &error) {
      reason = error.message();
    }
  }
  if (!stored)
    MsgInfo(QStringLiteral("Anteckningen kunde inte sparas.") +
            (reason.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + reason));
}

// The editor shows the notes, attachment and log pages exactly when the
// main window shows its own (the user's rights decide those).
void TakeEditorPages(const QTabWidget &pages) {
  // A page that is not in the tab widget has index -1 and counts as hidden.
  const auto shown = [&pages](const char *name) {
    const int index = pages.indexOf(pages.findChild<QWidget *>(QString::fromLatin1(name)));
    return index >= 0 && pages.isTabVisible(index);
  };
  // The flags are written into the object CardEditorPages hands out, which the editor shares. The
  // commands that open a card therefore call this function first.
  EditorPages &editor = CardEditorPages();
  editor.notes = shown("tsAnt");
  editor.attachments = shown("tsAttachments");
  editor.log = shown("tsLog");
}

}  // namespace

// Wires the window's commands by name. Menu and toolbar actions go through RunCommand and can be
// put off by a wait, while plain buttons, the grid and the year box go straight to GuardUi and run
// at once. Call it once: Qt would add a second set of connections and each click would run its
// handler twice.
void TForm1::ConnectCommands() {
  for (const char *name : {"btNew", "Nyperson1"}) ConnectCommand(name, &TForm1::btNewClick);
  for (const char *name : {"btEdit", "ndrakort1", "miEdit"}) ConnectCommand(name, &TForm1::btEditClick);
  for (const char *name : {"btCopy", "Nyttkort1", "miCopy"}) ConnectCommand(name, &TForm1::btCopyClick);
  ConnectCommand("miVisaKort", &TForm1::DBGrid2DblClick);
  connect(DBGrid2, &QAbstractItemView::doubleClicked, this, [this] { GuardUi([&] { DBGrid2DblClick(); }); });
  // The two status menus act on different lists: the first on the main list's card, the second on
  // the card chosen among the earlier cards.
  WireStatusMenu(this, "miChangeStatus", &TForm1::miChangeStatusAnsokanClick);
  WireStatusMenu(this, "miKortChangeStatus", &TForm1::miKortChangeStatusAnsokanClick);
  // For buttons that are widgets and not actions. A name that is not found is passed over in
  // silence, so a misspelt one shows only as a dead button.
  const auto button = [this](const char *name, void (TForm1::*handler)()) {
    if (auto *control = findChild<QAbstractButton *>(QString::fromLatin1(name)))
      connect(control, &QAbstractButton::clicked, this, [this, handler] { GuardUi([&] { (this->*handler)(); }); });
  };
  button("btEditMotAnt", &TForm1::btEditMotAntClick);
  button("SpeedButton1", &TForm1::SpeedButton1Click);
  button("SpeedButton2", &TForm1::DBGrid2DblClick);
  ConnectCommand("btUpdateInfo", &TForm1::btUpdateInfoClick);
  ConnectCommand("tt1", &TForm1::tt1Click);
  ConnectCommand("Fotosignaturinstllningar1", &TForm1::Fotosignaturinstllningar1Click);
  ConnectCommand("VudarUvav1", &TForm1::VudarUvav1Click);
  ConnectOnlineUpdateCommand(*this);
  for (const char *name : {"miVudarUvavUpdateAll", "btVudarUvav"})
    ConnectCommand(name, &TForm1::miVudarUvavUpdateAllClick);
  ConnectCommand("miVudarUvavUpdateThis", &TForm1::miVudarUvavUpdateThisClick);
  ConnectCommand("Skrivutallaklarafrutskrift1", &TForm1::Skrivutallaklarafrutskrift1Click);
  ConnectCommand("btSend", &TForm1::btSendClick);
  ConnectCommand("Bestllinstllningar1", &TForm1::Bestllinstllningar1Click);
  InstallOrderSendStatusWindow();
  InstallMailComposer();
  ConnectPrintCommands();
  ConnectMaintenanceCommands();
  ConnectDataCommands();
  ConnectAdminCommands();
  connect(udYearStat, &QSpinBox::valueChanged, this, [this] { GuardUi([&] { edYearStatChange(); }); });
}

void TForm1::VudarUvav1Click() {
  // The settings are stored only when the dialog reports true, but the pending synchronisation is
  // offered either way.
  if (ShowVudarUvav()) StoreBlockServiceSettings();
  OfferPendingSynchronisation();
}

void TForm1::miVudarUvavUpdateAllClick() { SyncAllVudarUvavStatus(); }

void TForm1::miVudarUvavUpdateThisClick() {
  if (RecordSet *cards = MainListCard()) UpdateVudarUvavStatus(*cards, false);
}

// Cards sent or printed left status 2: the list and the tally follow.
void TForm1::Skrivutallaklarafrutskrift1Click() {
  // The right asked for depends on how cards are produced: sending in order mode, otherwise
  // printing.
  if (!HasRight(IssuerConfiguration().orderMode ? QStringLiteral("Skicka kort") : QStringLiteral("Skriva ut")))
    return;
  if (!ShowSendQZ()) return;
  CardList->btSokClick();
  RecountCardTally();
  btUpdateInfoClick();
}

void TForm1::btSendClick() { Skrivutallaklarafrutskrift1Click(); }

void TForm1::Bestllinstllningar1Click() {
  // The dialog opens in both modes, but its settings are stored here only in order mode.
  if (ShowSendSettings() && IssuerConfiguration().orderMode) StoreOrderSendSettings();
}

void TForm1::ConnectCommand(const char *name, void (TForm1::*handler)()) {
  // An unknown name connects nothing. The window is the receiver, so Qt drops the connection when
  // the window goes.
  if (QAction *action = Command(QString::fromLatin1(name)))
    connect(action, &QAction::triggered, this, [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

// Without a wait the command runs at once. During a wait at most one is kept: if no command is
// running, the first click is put off, and a second one beeps and is dropped.
void TForm1::RunCommand(std::function<void()> command) {
  if (!WindowWaitUnderWay()) {
    RunCommandNow(command);
    return;
  }
  // The wait is a command's the caseworker chose (its window offers
  // "Avbryt"), or another is already put off: a repeated click is not run
  // again afterwards.
  if (commandsUnderWay_ > 0 || commandPutOff_) {
    QApplication::beep();
    return;
  }
  // Set before the call, because RunPutOffCommand is what clears it once the wait is over.
  commandPutOff_ = true;
  RunPutOffCommand(std::move(command));
}

// A count and not a flag, because one command can trigger another. PrintSelectedCard may trigger
// Utfrdare1 from inside a print, which takes the count from 1 to 2 and back to 1.
void TForm1::RunCommandNow(const std::function<void()> &command) {
  ++commandsUnderWay_;
  GuardUi(command);
  --commandsUnderWay_;
}

void TForm1::RunPutOffCommand(std::function<void()> command) {
  // The handler that waited may still be running after its wait (its boxes
  // and dialogs answer events).
  if (WindowWaitUnderWay() || GuardedBodyUnderWay()) {
    // Looks again through the event loop and does not block, so the wait can finish. With the
    // window as context the timer does not fire once the window is gone; mutable lets the command
    // be moved on to the next round.
    QTimer::singleShot(kPutOffRetryMs, this,
                       [this, command = std::move(command)]() mutable { RunPutOffCommand(std::move(command)); });
    return;
  }
  // Cleared before the test for the program's end, so the flag also falls when the command is
  // dropped.
  commandPutOff_ = false;
  if (!EndRequested()) RunCommandNow(command);
}

void TForm1::btNewClick() {
  TakeEditorPages(*PageControl1);
  // If no card was written, the list, the tally and the panel are left alone. The false tells
  // AfterCardWritten that the card is new, not edited.
  if (NewPersonCard()) AfterCardWritten(false);
}

void TForm1::btEditClick() {
  TakeEditorPages(*PageControl1);
  if (EditCurrentCard()) AfterCardWritten(true);
}

void TForm1::btCopyClick() {
  TakeEditorPages(*PageControl1);
  if (NewCard()) AfterCardWritten(false);
}

// The common follow-up of a new, copied or edited card. CardSetMoved comes first, and MainListCard
// is asked only afterwards, so the synchronisation works on the card that is current by then. Only
// an edit loads the card view again here.
void TForm1::AfterCardWritten(bool edited) {
  CardList->CardSetMoved();
  if (RecordSet *cards = MainListCard()) SyncCardVudarUvavIfPending(*cards);
  if (edited) CardList->Pages().LoadCardView();
  RecountCardTally();
  btUpdateInfoClick();
}

void TForm1::DBGrid2DblClick() {
  TfrmDB *module = frmDB();
  // Works on the earlier cards, not on the main list. The card is only shown, so nothing is
  // refreshed afterwards.
  if (!module || !module->TKortTidigare.Active() || module->TKortTidigare.RecNo() == 0) return;
  TakeEditorPages(*PageControl1);
  ShowCard(module->TKortTidigare);
}

void TForm1::miChangeStatusAnsokanClick(int status) {
  RecordSet *cards = MainListCard();
  if (!cards) return;
  // Taken before the change, so LoadEarlierCards gets the card the command was chosen for,
  // wherever the record set stands afterwards.
  const qint64 cardId = IdOf(*cards, "id_kort");
  switch (ChangeCardStatus(*cards, status)) {
    case StatusChangeResult::Changed:
      SyncCardVudarUvavIfPending(*cards);
      RecountCardTally();
      btUpdateInfoClick();
      LoadEarlierCards(int(IdOf(*cards, "id_person")), int(cardId));
      break;
    // A failed change reads the list again but leaves the figures as they are. Other results fall
    // to the default and refresh nothing.
    case StatusChangeResult::Failed:
      CardList->btSokClick();
      break;
    default:
      break;
  }
}

void TForm1::miKortChangeStatusAnsokanClick(int status) {
  TfrmDB *module = frmDB();
  if (!module || !module->TKortTidigare.Active() || module->TKortTidigare.RecNo() == 0) return;
  if (!HasRight(QStringLiteral("Lägga till/ändra kort"))) return;
  RecordSet &earlier = module->TKortTidigare;
  // Both ids are copied out first, because LoadEarlierCards needs them after btSokClick, when the
  // record set may no longer stand on this card.
  const qint64 holderId = IdOf(earlier, "id_person");
  const qint64 cardId = IdOf(earlier, "id_kort");
  const StatusChangeResult result = ChangeCardStatus(earlier, status);
  // Must come before the lists are read again below, while earlier still belongs to the changed
  // card.
  if (result == StatusChangeResult::Changed) SyncCardVudarUvavIfPending(earlier);
  if (result != StatusChangeResult::Changed && result != StatusChangeResult::Failed) return;
  // The main list may hold the same card; read it again so that it shows
  // the register's row and a later edit there is not refused as stale.
  CardList->btSokClick();
  LoadEarlierCards(int(holderId), int(cardId));
  if (result == StatusChangeResult::Changed) btUpdateInfoClick();
}

void TForm1::btEditMotAntClick() {
  auto *memo = findChild<QPlainTextEdit *>(QStringLiteral("mPerson"));
  RecordSet *cards = MainListCard();
  if (!memo || !cards) return;
  MainSettings &settings = CurrentMainSettings();
  int width = settings.Integer(kLook, kEditorWidth);
  int height = settings.Integer(kLook, kEditorHeight);
  const QString old = memo->toPlainText();
  const QString text = EditTextDialogSized(old, QStringLiteral("Ändra personens anteckningar"), width, height);
  // The size is set before the texts are compared, so it is kept even when the note is unchanged.
  settings.Set(kLook, kEditorWidth, width);
  settings.Set(kLook, kEditorHeight, height);
  if (text == old) return;
  // The memo takes the new text before it is stored, so a failed write does not lose what was
  // typed.
  memo->setPlainText(text);
  StoreNote(&WritePersonNote, IdOf(*cards, "id_person"), text);
  CardList->Pages().SetNotesIcon();
}

void TForm1::SpeedButton1Click() {
  auto *memo = findChild<QPlainTextEdit *>(QStringLiteral("mKort"));
  // The note belongs to the card in the memo's tag, which need not be the main list's current
  // card. With no card shown the command ends before the dialog opens.
  const qint64 cardId = CardNoteTarget(memo);
  if (!memo || cardId <= 0) return;
  const QString old = memo->toPlainText();
  const QString text = EditTextDialog(old, QStringLiteral("Ändra kortets anteckningar"));
  if (text == old) return;
  memo->setPlainText(text);
  StoreNote(&WriteCardNote, cardId, text);
  CardList->Pages().SetNotesIcon();
}

// Refreshes the statistics panel in parts: the log page if it is in front, the counts through a
// request whose labels are filled when the answer comes, the last permit number directly, and
// finally the year figures.
void TForm1::btUpdateInfoClick() {
  TfrmDB *module = frmDB();
  if (!module || !module->ADOConnection1.isOpen()) return;
  if (PageControl1->currentWidget() == findChild<QWidget *>(QStringLiteral("tsLog"))) CardList->Pages().OpenCardLog();
  const QString today = FormatDatePicture(CurrentLocaleFormats().shortDateFormat, Today());
  // The tooltip of lDate is compared with today as text, so both must use the locale's short date
  // picture. The result decides how CardCountTexts words the counts.
  const bool isToday = lDate->toolTip() == today;
  if (!infoCounts_) infoCounts_ = new InfoPanelCounts(this);
  // The dialect and the day are captured by value, so the counting function uses only them and the
  // connection it is handed, nothing of the window.
  const bool jet = RegisterUnit().JetDialect;
  const double day = Today();
  infoCounts_->Request(
      module->ADOConnection1.connectionString(),
      [jet, day](DbConnection &connection) { return CountCards(connection, jet, day); },
      [this, isToday](const QString &counts) {
        for (const auto &[name, text] : CardCountTexts(counts, isToday))
          if (auto *label = findChild<QLabel *>(name)) label->setText(text);
        if (auto *label = findChild<QLabel *>(QStringLiteral("LDiarie")))
          label->setText(GetTagValue(QStringLiteral("Diarienr"), counts));
      });
  if (auto *label = findChild<QLabel *>(QStringLiteral("LTillSt")))
    label->setText(ReadLastPermitNumber(module->ADOConnection1));
  edYearStatChange();
}

void TForm1::edYearStatChange() {
  TfrmDB *module = frmDB();
  if (!module || !module->ADOConnection1.isOpen()) return;
  if (!yearCounts_) yearCounts_ = new InfoPanelCounts(this);
  const bool jet = RegisterUnit().JetDialect;
  const int year = udYearStat->value();
  // The text is captured with the year, so the labels name the year that was counted even if the
  // box has been changed before the answer comes.
  const QString yearText = udYearStat->text();
  yearCounts_->Request(
      module->ADOConnection1.connectionString(),
      [jet, year](DbConnection &connection) { return GetYearStatistics(connection, jet, year); },
      [this, yearText](const QString &record) {
        for (const auto &[name, text] : YearStatisticsTexts(record, yearText)) {
          auto *label = findChild<QLabel *>(name);
          if (!label) continue;
          // This one text goes into the label's tooltip and leaves its caption alone.
          if (name == QStringLiteral("laGiltSparrMakInfo"))
            label->setToolTip(text);
          else
            label->setText(text);
        }
      });
}

bool TForm1::InfoFiguresPending() const {
  // Both objects are made at the first refresh; until then null counts as nothing pending.
  return (infoCounts_ && infoCounts_->Pending()) || (yearCounts_ && yearCounts_->Pending());
}

void TForm1::tt1Click() {
  QAction *toggle = Command(QStringLiteral("tt1"));
  // The panel takes the action's mark and is not toggled by itself, so menu and panel cannot drift
  // apart.
  if (!toggle) return;
  // A checkable action has flipped its mark already when it triggers.
  if (auto *panel = findChild<QWidget *>(QStringLiteral("Panel3"))) panel->setVisible(toggle->isChecked());
}
