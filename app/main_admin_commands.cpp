// The main window's settings, maintenance and help commands: each opens the
// dialog of its unit and stores or applies what the dialog left.
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include "app/admin/log_dialog.h"
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/check_items_dialog.h"
#include "app/dialogs/folder_dialogs.h"
#include "app/main_settings.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "common/users/current_user.h"
#include "app/users/directory_lookup.h"
#include "app/users/login_dialog.h"
#include "app/users/rights_dialog.h"
#include "app/users/user_dialogs.h"
#include "app/users/user_list.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/format_text.h"
#include "common/text/locale_formats.h"
#include "database/register/register_unit.h"
#include "database/ui/card_grid.h"
#include "database/ui/db_grid.h"
#include "platform/system_user.h"
#include "app/startup.h"
#include "app/users/rights.h"
#include "database/settings/settings_store.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/program_folder.h"
#include "common/ui/control_helpers.h"
#include "database/register/data_module.h"
#include "database/sql_helpers.h"
#include "database/ui/db_ini_settings.h"
#include "common/text/general_float.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/documents.h"
#include "records/printing/printer_settings_dialog.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"
#include "records/settings/settings_dialogs.h"

namespace {

// Name of the right that both the advanced settings and the log ask for.
const QString kSystemMaintenance = QStringLiteral("Systemunderhåll");

// Opens a command's target (its hint) with the desktop's program; nothing
// for a command without one (Qt then offers the caption, without "&" and
// "...", as the hint).
void OpenCommandTarget(const QAction *command) {
  if (!command) return;
  QString caption = command->text();
  caption.remove(QStringLiteral("..."));
  caption.remove(QLatin1Char('&'));
  const QString target = command->toolTip();
  if (target.isEmpty() || target == caption.trimmed()) return;
  HookOpenUrl(target);
}

OrderMode CurrentOrderMode() { return RegisterUnit().OrderMode ? OrderMode::On : OrderMode::Off; }

// Also false without a data module or while TKort is closed, so it can be asked at any time, even
// between closing and reopening the register.
bool ListHasCards() {
  TfrmDB *module = frmDB();
  return module && module->TKort.Active() && module->TKort.RecordCount() > 0;
}

}  // namespace

// Copies the user record into the label and its tooltip. Nothing keeps them in step afterwards, so
// it is called again after managing users, after a new login and when CompleteCurrentUserLater
// answers.
void ShowCurrentUser(TForm1 &form) {
  const CurrentUserRecord &user = CurrentUser();
  form.LUser->setText(user.fullName + QStringLiteral(" (") + user.login + QLatin1Char(')'));
  form.LUser->setToolTip(FormatText(QStringLiteral("Namn: %s, AnvändarID: %s, Telefon: %s, E-post: %s"),
                                    {user.fullName, user.login, user.phone, user.email}));
}

void TForm1::ConnectAdminCommands() {
  ConnectCommand("Allmnnainstllningar1", &TForm1::Allmnnainstllningar1Click);
  ConnectCommand("Utskrift1", &TForm1::Utskrift1Click);
  ConnectCommand("Instllningar1", &TForm1::Utskrift1Click);
  ConnectCommand("miAdvancedSettings", &TForm1::miAdvancedSettingsClick);
  ConnectCommand("Logg1", &TForm1::Logg1Click);
  ConnectCommand("Skvgar1", &TForm1::Skvgar1Click);
  ConnectCommand("miLayouts", &TForm1::miLayoutsClick);
  ConnectCommand("mdatabaser1", &TForm1::mdatabaser1Click);
  ConnectCommand("Innehll1", &TForm1::Innehll1Click);
  ConnectCommand("miManual", &TForm1::miManualClick);
  ConnectCommand("miManualOnline", &TForm1::miManualOnlineClick);
  ConnectCommand("Om1", &TForm1::Om1Click);
  ConnectCommand("Avsluta1", &TForm1::Avsluta1Click);
  ConnectCommand("Anvndare1", &TForm1::Anvndare1Click);
  ConnectCommand("Behrighet1", &TForm1::Behrighet1Click);
  ConnectCommand("miChangePassword", &TForm1::miChangePasswordClick);
  ConnectCommand("Loggaut1", &TForm1::Loggaut1Click);
  // A submenu has no click to handle, so its handler hangs on the menu's aboutToShow and runs at
  // each opening, in time to show or hide entries.
  if (QAction *maintenance = Command(QStringLiteral("Systemunderhll1")); maintenance && maintenance->menu())
    connect(maintenance->menu(), &QMenu::aboutToShow, this, [this] { GuardUi([this] { Systemunderhll1Click(); }); });
}

// Stores the result in two places. StoreNewCardSettings runs between opening and closing the
// settings cache, and two of the values are also set in the running main settings, so the session
// holds them too. A missing right or a cancelled dialog ends before either.
void TForm1::Allmnnainstllningar1Click() {
  if (!HasRight(QStringLiteral("Inställningar"))) return;
  if (!ExecuteSettingsNew()) return;
  OpenSettingsCache();
  StoreNewCardSettings();
  CloseSettingsCache();
  const NewCardSettings &settings = NewCardSettingsState();
  CurrentMainSettings().Set(QString(), QStringLiteral("Leta efter uppdatering vid uppstart"), settings.checkForUpdate);
  CurrentMainSettings().Set(QStringLiteral("Inställning"), QStringLiteral("Fyll på text"), settings.autoFill);
}

// Goes through the same rows twice: first into the settings store while its cache is open, then
// into the running settings. UpdatePrintMenu comes last, when both hold the new values. A new
// setting added to the rows is covered by both loops.
void TForm1::Utskrift1Click() {
  if (!HasRight(QStringLiteral("Utskrift"))) return;
  if (!ShowPrinterSettings()) return;
  const CardPrinterSettingsRecord &settings = CardPrinterSettings();
  const QString section = QStringLiteral("Utskrift");
  // Each value as stored (the corrections as text with the program's
  // separator) and as the running settings hold it.
  struct Row {
    QString name;
    QVariant stored;
    QVariant running;
  };
  const Row rows[] = {
      {QStringLiteral("Skrivare"), settings.printer, settings.printer},
      {QStringLiteral("Orientering"), settings.orientation, settings.orientation},
      {QStringLiteral("Vänsterkant"), GeneralFloatText(settings.left), settings.left},
      {QStringLiteral("Överkant"), GeneralFloatText(settings.top), settings.top},
      {QStringLiteral("DokumentKopia"), settings.documents, settings.documents},
      {QStringLiteral("Skrivarfack"), settings.tray, settings.tray},
  };
  OpenSettingsCache();
  for (const Row &row : rows) WriteSettingVar(section, row.name, row.stored);
  // Not among the rows because it is written with WriteSettingBool instead of WriteSettingVar; it
  // therefore needs its own line here and another below for the running settings.
  WriteSettingBool(section, QStringLiteral("Visa dialogruta"), settings.showPrintDialog);
  CloseSettingsCache();
  for (const Row &row : rows) CurrentMainSettings().Set(section, row.name, row.running);
  CurrentMainSettings().Set(section, QStringLiteral("Visa dialogruta"), settings.showPrintDialog);
  UpdatePrintMenu();
}

// Shows the advanced entry and its separator only if Shift is down as the menu opens. The state is
// set both ways at every opening, so an entry shown once is hidden again the next time without
// Shift.
void TForm1::Systemunderhll1Click() {
  const bool shift = IsShiftDown();
  if (QAction *advanced = Command(QStringLiteral("miAdvancedSettings"))) advanced->setVisible(shift);
  if (QAction *separator = Command(QStringLiteral("N_AdvancedSettings"))) separator->setVisible(shift);
}

// A false return from the settings dialog ends here without the restart question. The new run gets
// this run's arguments without the first, the program's own name: "prog", "a", "b" passes on "a",
// "b".
void TForm1::miAdvancedSettingsClick() {
  if (!HasRight(kSystemMaintenance)) return;
  TfrmDB *module = frmDB();
  if (!module) return;
  if (!ShowDbIniSettings(module->ADOConnection1, QStringLiteral("systemtable=settings"))) return;
  if (MsgBox(QStringLiteral("Ändringarna börjar gälla först när programmet startats om. \r\n") +
                 QStringLiteral("Vill du starta om programmet nu?"),
             MB_ICONINFORMATION | MB_YESNO) == IDYES)
    RestartProgram(*this, RestartProgramFile(), QCoreApplication::arguments().mid(1));
}

void TForm1::Logg1Click() {
  if (!HasRight(kSystemMaintenance)) return;
  ShowLogDialog();
}

void TForm1::Skvgar1Click() {
  // The dialog edits these three texts in place, so they start as the present folders. After a
  // cancel they are simply dropped, since nothing is assigned before the dialog returns true.
  QString documents = DocumentFolder();
  QString reports = CurrentMainSettings().Text(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"));
  QString layouts = PermitLayoutFolder();
  if (!SearchPathsDialog(documents, reports, layouts)) return;
  DocumentUnit().folder = documents;
  PermitLayoutUnit().layoutFolder = layouts;
  // The remembered layout name belongs to the folder used until now, so it is cleared along with
  // the change, also when the user left the folder as it was.
  PermitLayoutUnit().loadedName.clear();
  CurrentMainSettings().Set(QStringLiteral("Sökväg"), QStringLiteral("Dokument"), documents);
  CurrentMainSettings().Set(QStringLiteral("Sökväg"), QStringLiteral("Rapporter"), reports);
  CurrentMainSettings().Set(QStringLiteral("Sökväg"), QStringLiteral("Layouter"), layouts);
  BuildDocumentMenu();
}

// Empties the tables the user ticks. The flag listed stays false without a data module, when
// GetTableList returns false and when it throws AppError, so all three cases end in the same
// message and no table is touched.
void TForm1::mdatabaser1Click() {
  TfrmDB *module = frmDB();
  QString tables;
  QString views;
  QString systemTables;
  bool listed = false;
  if (module) {
    try {
      listed = GetTableList(module->ADOConnection1, tables, views, systemTables);
    } catch (const AppError &) {
      listed = false;
    }
  }
  if (!listed) {
    MsgInfo(QStringLiteral("Misslyckades att läsa in tabeller"));
    return;
  }
  QString chosen;
  // Only the ordinary tables are offered; views and system tables are read by the same call but
  // not passed on to the dialog.
  if (!CheckItemsDialog(chosen, tables, QString(), QString(), QString())) return;
  // The choice is a TAB-joined list, and skipping empty parts makes an empty choice delete
  // nothing. A table that fails is reported and the loop goes on: if the second of three fails,
  // the first stays emptied and the third is still tried.
  for (const QString &table : chosen.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (!DeleteRows(table, QString(), module->ADOConnection1))
      MsgInfoFmt(QStringLiteral("Misslyckades att tömma tabellen %s."), {table});
}

void TForm1::Innehll1Click() { OpenCommandTarget(Innehll1); }

void TForm1::miManualClick() { OpenCommandTarget(miManual); }

void TForm1::miManualOnlineClick() { OpenCommandTarget(miManualOnline); }

void TForm1::Om1Click() {
  ShowImAbout(GetProgramVersion(true), imProgLogo->pixmap(), QString());
}

void TForm1::Avsluta1Click() { close(); }

void TForm1::Anvndare1Click() {
  if (HasRight(kSystemRight) && ManageUsersDialog()) ShowCurrentUser(*this);
  // Reached also when the right is missing or the dialog returned false, so the logout command is
  // enabled after every call.
  if (QAction *logout = Command(QStringLiteral("Loggaut1"))) logout->setEnabled(true);
}

void TForm1::Behrighet1Click() {
  if (!HasRight(kSystemRight)) return;
  if (!ExecuteRightsDialog(1)) return;
  // The reset comes before the rights are applied, so that the window follows the rights just
  // edited and not those read earlier.
  ResetUserRights();
  RegisterAndApplyRights(this, CurrentOrderMode(), ListHasCards());
}

void TForm1::miChangePasswordClick() {
  QString password;
  // The order of the two conditions matters: after a cancelled dialog SetUserPassword is not
  // called, and the confirmation appears only when both return true.
  if (ChangeOwnPasswordDialog(password) && SetUserPassword(QString(), password))
    MsgInfo(QStringLiteral("Nytt lösenord har registrerats"));
}

// Changes the user without ending the program: the register is taken down, the login asked, and
// everything built up again for the new user. The order counts. Column widths are read before the
// register closes, and the pages stay hidden until it has been opened again.
void TForm1::Loggaut1Click() {
  // 1: the list's column widths kept, the register closed, the pages hidden.
  if (DBGrid1->ColumnCount() > 0)
    RegisterUnit().UserColumnWidths = StoreColumnWidths(DBGrid1->Columns());
  // Runs even when the grid has no columns; the widths held by the register unit from before are
  // then stored unchanged.
  CurrentMainSettings().Set(QStringLiteral("Databas"), QStringLiteral("Bredd"), RegisterUnit().UserColumnWidths);
  CloseDatabase();
  PageControl1->hide();
  tcStatus->hide();
  // 2
  UserDetailsSwitch() = true;
  // By now the register is closed and the pages are hidden, so a refused login leaves nothing to
  // return to: the window closes, and the return keeps the steps below from opening the register.
  if (!LoginDialog(imProgLogo->pixmap(), false, QString())) {
    close();
    return;
  }
  // 3: asked beside the rest; the user's line follows when it answers.
  CompleteCurrentUserLater(this, platform::EffectiveUserName(), [this] { ShowCurrentUser(*this); });
  // 4
  OpenDatabase();
  btUpdateInfoClick();
  PageControl1->show();
  tcStatus->show();
  // 5
  ShowCurrentUser(*this);
  LLoggedOn->setText(FormatDatePicture(CurrentLocaleFormats().longTimeFormat, Now()));
  lDate->setText(FormatDatePicture(QStringLiteral("dddddd"), Today()));
  // 6
  ApplyColumnWidths(DBGrid1);
  ResetUserRights();
  RegisterAndApplyRights(this, CurrentOrderMode(), ListHasCards());
  CardList->btSokClick();
  // The search just run may have changed whether the list holds cards, so the rights are applied
  // once more with a fresh answer from ListHasCards.
  ApplyRights(this, ListHasCards());
}
