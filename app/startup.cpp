#include "app/startup.h"

#include "records/replace/change_value.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include "app/application.h"
#include "app/capture_settings_load.h"
#include "app/load_plugins.h"
#include "capture/camera_service.h"
#include "capture/device_sources.h"
#include "capture/pdf_import.h"
#include "capture/plugins/canon_plugin.h"
#include "capture/plugins/epad_plugin.h"
#include "capture/twain_service.h"
#include "capture/ui/device_windows.h"
#include "app/cardlist/main_card_list.h"
#include "app/commands/block_service_commands.h"
#include "app/commands/order_commands.h"
#include "app/commands/update_commands.h"
#include "app/help_files.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/server_file.h"
#include "app/end_signals.h"
#include "common/messages/end_request.h"
#include "app/single_instance.h"
#include "common/text/system_names.h"
#include "platform/process_end.h"
#include "app/update_check.h"
#include "common/users/current_user.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/layout_manager.h"
#include "records/printing/document_manager.h"
#include "app/users/directory_lookup.h"
#include "app/users/user_dialogs.h"
#include "app/users/login_dialog.h"
#include "app/users/user_list.h"
#include "app/users/rights.h"
#include "common/config/issuer_configuration.h"
#include "common/config/program_ini.h"
#include "common/files/file_utils.h"
#include "common/files/input_limits.h"
#include "database/settings/settings_store.h"
#include "designer/ui/edit_layout.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/locale_formats.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/ui/caption_dump.h"
#include "common/ui/status_windows.h"
#include "common/ui/swedish_ui.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/default_files.h"
#include "records/printing/documents.h"
#include "records/editor/edit_kort.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"
#include "database/card_data/card_numbers.h"
#include "database/register/data_module.h"
#include "database/ui/db_ini_settings.h"
#include "platform/system_user.h"
#include "database/register/register_unit.h"

namespace {

const QString kStatusOptions = QStringLiteral("Color=e8f0f8");

struct StatusWindow {
  const StartOptions &options;
  QImage logo;
  void Show(const QString &text, const QString &secondLine = QString()) {
    ShowStatus(kApplicationTitle, text, secondLine, logo, kStatusOptions);
    if (options.onStatus) options.onStatus(text, secondLine);
  }
  void Update(const QString &text) {
    UpdateStatus(text);
    if (options.onStatus) options.onStatus(text, QString());
  }
};

bool HasCommandLineItem(const QString &items, const QString &item) {
  for (const QString &entry : items.split(QLatin1Char('\t')))
    if (SameTextStr(entry.trimmed(), item)) return true;
  return false;
}

// Step 19: the register's place and account from the ini file.
void ReadDatabaseLocation() {
  RegisterUnitState &unit = RegisterUnit();
  OpenProgramIni();
  const QString section = QStringLiteral("Databas");
  unit.DatabaseDescription =
      ExpandRelativePath(ReadIniString(section, QStringLiteral("Namn"), DefaultDatabaseDescription()));
  unit.DatabaseLogin = ReadIniString(section, QStringLiteral("Login"));
  try {
    ReadIniStringDecoded(section, QStringLiteral("Lösenord"), QString(), unit.DatabasePassword);
  } catch (const ConversionError &) {
    unit.DatabasePassword.clear();
    WriteLogFile(QStringLiteral("Databasens lösenord i inifilen kunde inte dechiffreras."), true,
                 QStringLiteral("log.txt"));
  }
  CloseIniFile();
}

// One log line when the register, the ini file (whose database password the
// key file deciphers) or the key file can be read by other accounts: files
// made by an older version or copied in keep their modes.
void WarnOfOpenFileModes() {
  const QStringList open = FilesOthersCanRead(
      {RegisterUnit().DatabaseDescription, GetProgramIniFileName(),
       ResolvePathNoCase(GetProgramFolder() + QStringLiteral("Keys.ini"))});
  if (open.isEmpty()) return;
  WriteLogFile(QStringLiteral("Varning: andra konton på datorn kan läsa ") + open.join(QStringLiteral(", ")) +
                   QLatin1Char('.'),
               true, QStringLiteral("log.txt"));
}

bool ListHasCards() {
  TfrmDB *module = frmDB();
  return module && module->TKort.Active() && module->TKort.RecordCount() > 0;
}

}  // namespace

void ApplyMainSettings(TForm1 &form, const MainSettings &settings) {
  const QString look = QStringLiteral("Utseende");
  const QString base = QStringLiteral("Databas");
  QRect stored(settings.Integer(look, QStringLiteral("Left")), settings.Integer(look, QStringLiteral("Top")),
               settings.Integer(look, QStringLiteral("Width")), settings.Integer(look, QStringLiteral("Height")));
  QList<QRect> screens;
  for (const QScreen *screen : QGuiApplication::screens()) screens.append(screen->geometry());
  const QScreen *primary = QGuiApplication::primaryScreen();
  if (primary) stored = PlaceOnScreens(stored, screens, primary->availableGeometry());
  form.move(stored.topLeft());
  form.resize(stored.size());
  form.edPeriod->setToolTip(settings.Text(look, QStringLiteral("Period")));

  RegisterUnitState &unit = RegisterUnit();
  unit.UserColumnWidths = settings.Text(base, QStringLiteral("Bredd"));
  unit.ColumnOrder = settings.Text(base, QStringLiteral("Ordning"));
  unit.HiddenColumns = settings.Text(base, QStringLiteral("Dolda"));
  unit.ActiveExtraFields = settings.Text(base, QStringLiteral("Extrafält"));
  unit.UserFieldCaptions = settings.Text(base, QStringLiteral("Fältnamn"));
  LastReplaceField() = settings.Text(base, QStringLiteral("Ersätt fält"));
  SetReplaceValueListProvider(GetReplaceValueList);
  SetPermitCounterFile(settings.Text(QStringLiteral("Special"), QStringLiteral("CounterFile")));
  LoadNewCardSettings();
  LoadIssuerSettings();

  const QString print = QStringLiteral("Utskrift");
  CardPrinterSettingsRecord printing;
  printing.printer = settings.Text(print, QStringLiteral("Skrivare"));
  printing.tray = settings.Integer(print, QStringLiteral("Skrivarfack"));
  printing.orientation = settings.Integer(print, QStringLiteral("Orientering"));
  printing.left = settings.Decimal(print, QStringLiteral("Vänsterkant"));
  printing.top = settings.Decimal(print, QStringLiteral("Överkant"));
  printing.documents = settings.Text(print, QStringLiteral("DokumentKopia"));
  printing.showPrintDialog = settings.Boolean(print, QStringLiteral("Visa dialogruta"));
  SetCardPrinterSettings(printing);
  const QString paths = QStringLiteral("Sökväg");
  const QString documents = QStringLiteral("Dokument");
  PermitLayoutUnit().layoutFolder = settings.Text(paths, QStringLiteral("Layouter"));
  DocumentUnitState &documentUnit = DocumentUnit();
  documentUnit.folder = settings.Text(paths, documents);
  documentUnit.last = settings.Text(documents, QStringLiteral("Senaste"));
  documentUnit.printer = settings.Text(documents, QStringLiteral("Skrivare"));
  documentUnit.tray = settings.Integer(documents, QStringLiteral("Skrivarfack"));
  // The status tabs of "Flikar" and "Senaste flik", the sort column and the
  // filter boxes' columns.
  form.CardList->ApplySettings(settings);
  EditorPageIndex() = settings.Integer(look, QStringLiteral("Ändra kort högerpanelsida"));
  LoadCaptureSettings(settings);
  FillOrderSendSettings(settings, CurrentServerSettings());
  // Waiting for their owners, who take them from CurrentMainSettings(): the
  // note editor's size, the report, block-service and other folder settings.
}

namespace {

QString UserLabelHint() {
  const CurrentUserRecord &user = CurrentUser();
  return FormatText(QStringLiteral("Namn: %s, AnvändarID: %s, Telefon: %s, E-post: %s"),
                    {user.fullName, user.login, user.phone, user.email});
}

// The layout designer for the layout commands, and its document-layout
// entries for the document manager of the records.
void InstallDocumentDesigner() {
  InstallLayoutDesigner();
  SetDocumentDesigner({NewDocumentLayout, EditDocumentLayout});
}

}  // namespace

StartOutcome FormCreate(TForm1 &form, const StartOptions &options) {
  const QDate today = DateTimeToQDateTime(Today()).date();
  const int year = today.year();
  const QPixmap logo = DefaultLogo();
  form.imProgLogo->setPixmap(logo);
  StatusWindow status{options, logo.toImage()};

  // 1, 2: capture options, the grid's mouse wheel and the global-replace
  // value provider come with the capture dialog and the card list.
  // 3: the value lists; the info page first. The reports take the value
  // lists and their two options when they exist.
  form.ValueLists.clear();
  form.ValueLists = SetTagValue(QStringLiteral("Passage"), QStringLiteral("0=;1=Passagerare;2=Förare"), form.ValueLists);
  form.ValueLists =
      SetTagValue(QStringLiteral("Status"), QString::fromUtf8(kCardStatusValueList), form.ValueLists);
  form.PageControl1->setCurrentIndex(0);
  // 4, 5
  SetStatisticsYearCaptions(form, year);
  const QString items = options.commandLine;
  // 6: the user editor offers telephone and e-mail.
  UserDetailsSwitch() = true;
  if (!LoginDialog(logo, false, QString())) return StartOutcome::LoginRefused;
  // 7
  SetStatusVersionText(QStringLiteral("Version ") + GetProgramVersion(true));
  status.Show(QStringLiteral("Startar..."));
  // 8: the system account's name, e-mail and telephone from the directory,
  // asked beside the start-up: the user's line shows them once they come.
  LoadDirectorySettings();
  CompleteCurrentUserLater(&form, platform::EffectiveUserName(), [&form] { ShowCurrentUser(form); });
  // 9-12
  const CurrentUserRecord &user = CurrentUser();
  form.miChangePassword->setEnabled(!user.windowsLoginMode);
  form.LUser->setText(user.fullName + QStringLiteral(" (") + user.login + QLatin1Char(')'));
  form.LUser->setToolTip(UserLabelHint());
  form.LLoggedOn->setText(FormatDatePicture(CurrentLocaleFormats().longTimeFormat, Now()));
  form.lDate->setToolTip(FormatDatePicture(CurrentLocaleFormats().shortDateFormat, Today()));
  form.lDate->setText(FormatDatePicture(QStringLiteral("dddddd"), Today()));
  form.udYearStat->setValue(year - 1);
  // 13: the issuer; the block service reads its servers and reference from
  // the same configuration.
  const IssuerConfig issuer = IssuerConfiguration();
  RegisterUnit().OrderMode = issuer.orderMode;
  const QString issuerLine = issuer.municipalityCode + QStringLiteral(" - ") + issuer.municipalityName;
  if (issuer.municipalityCode.trimmed().isEmpty())
    WriteLogFile(QStringLiteral("Kommunkod saknas i inifilens avsnitt Kund: inga kort skrivs ut."), true,
                 QStringLiteral("log.txt"));
  // 14
  CloseStatus();
  status.Show(QStringLiteral("Läser inställningar..."), issuerLine);
  // 15
  form.btPrint->setVisible(!issuer.orderMode);
  form.Utskrift1->setVisible(!issuer.orderMode);
  form.btSend->setVisible(issuer.orderMode);
  form.Bestllinstllningar1->setVisible(issuer.orderMode);
  // 16: help file and manuals. Nothing is copied into a system folder.
  const HelpFiles help = FindHelpFiles(GetProgramFolder(), GetProgramName());
  form.Innehll1->setVisible(!help.helpFile.isEmpty());
  form.Innehll1->setToolTip(help.helpFile);
  form.miManual->setVisible(!help.manualFile.isEmpty());
  form.miManual->setToolTip(help.manualFile);
  form.miManualOnline->setToolTip(kOnlineManualAddress);
  form.miManualOnline->setVisible(!kOnlineManualAddress.isEmpty());
  if (!kOnlineManualAddress.isEmpty()) form.miManualOnline->setShortcut(Qt::Key_F1);
  // 17
  if (ReadServerFile(issuer.municipalityCode, CurrentServerSettings()) == ServerFileResult::Damaged) {
    CloseStatus();
    MsgBox(QStringLiteral("Server.enc är felaktig, kan inte starta"), MB_ICONERROR | MB_OK);
    CloseDatabase();
    return StartOutcome::ServerFileDamaged;
  }
  // 18
  form.setWindowTitle(QStringLiteral("Morvik ") + GetProgramVersion(true) + QStringLiteral(" (") + issuerLine +
                      QLatin1Char(')'));
  // 19, 20: the start goes on whether or not the register opens.
  ReadDatabaseLocation();
  WarnOfOpenFileModes();
  status.Update(QStringLiteral("Öppnar databaser..."));
  OpenDatabase();
  if (TfrmDB *module = frmDB()) module->Packaochreparera1 = form.Packaochreparera1;
  // 21: the settings table, for those with the right to maintain the system.
  if (HasCommandLineItem(items, QStringLiteral("Settings"))) {
    RegisterAndApplyRights(&form, issuer.orderMode ? OrderMode::On : OrderMode::Off, false);
    CloseStatus();
    if (!HasRight(QStringLiteral("Systemunderhåll"))) {
      MsgBox(QStringLiteral("Du har inte behörighet till Systemunderhåll."), MB_ICONERROR | MB_OK);
      CloseDatabase();
      return StartOutcome::SettingsTableDenied;
    }
    // A register that could not be opened has shown its message already.
    if (TfrmDB *module = frmDB(); module && module->ADOConnection1.isOpen())
      ShowDbIniSettings(module->ADOConnection1, QStringLiteral("systemtable=settings"));
    try {
      CloseDatabase();
    } catch (...) {
    }
    return StartOutcome::SettingsTableRoad;
  }
  // 22-24; a fresh program folder first gets the shipped layouts.
  InstallDefaultPrintFiles();
  InstallDocumentDesigner();
  SetSettingsConnection(frmDB() ? &frmDB()->ADOConnection1 : nullptr);
  SetSettingsRedirect(true);
  OpenSettingsCache();
  MainSettingsContext context;
  context.designSize = kMainWindowDesignSize;
  context.orderMode = issuer.orderMode;
  context.issuerHasReference = !issuer.blockReference.isEmpty();
  CurrentMainSettings() = ReadMainSettings(context);
  ApplyMainSettings(form, CurrentMainSettings());
  FillBlockServiceConfig(issuer, CurrentMainSettings());
  InstallBlockServiceCheck();
  CloseSettingsCache();
  form.UpdatePrintMenu();
  // 25
  form.BuildDocumentMenu();
  // 26-28: the first search, the card view's issuer logo, the sort mark and
  // the filter row's layout.
  form.CardList->FirstSearch();
  // 29
  form.Packaochreparera1->setVisible(RegisterUnit().CanCompactRegister);
  form.Packaochreparera1->setEnabled(RegisterUnit().CanCompactRegister);
  // 30: the data-field menu and the report menu.
  form.CardList->BuildFieldMenu();
  form.InitReportUnit();
  form.BuildReportMenu();
  RegisterAndApplyRights(&form, issuer.orderMode ? OrderMode::On : OrderMode::Off, ListHasCards());
  // 31
  form.btUpdateInfoClick();
  // 32
  LoadPlugins();
  // 33
  bool checkAtStart = CurrentMainSettings().Boolean(QString(), QStringLiteral("Leta efter uppdatering vid uppstart"));
  InstallUpdateInfoProvider();
  const bool update = CheckForUpdate(checkAtStart, form.Uppdateraonline1->isEnabled(),
                                     [&status](const QString &text) { status.Update(text); });
  CurrentMainSettings().Set(QString(), QStringLiteral("Leta efter uppdatering vid uppstart"), checkAtStart);
  CloseStatus();
  if (update) form.Uppdateraonline1->trigger();
  return StartOutcome::Running;
}

ProgramStart StartProgram(const StartOptions &options) {
  RestrictNewFileModes(GetProgramFolder());
  ProgramStart start;
  // A user who may not read the program folder or its user list, key file
  // or ini file (not in the office's group, or not logged in again since)
  // is told so, instead of finding no user list.
  const QString denied = ProgramFolderAccessProblem(
      GetProgramFolder(), {{kUserFileName, true},
                           {QStringLiteral("Keys.ini"), false},
                           {QFileInfo(GetProgramIniFileName()).fileName(), true}});
  // An ini file past its limit would be read whole at every look-up.
  const QString refused = denied.isEmpty() ? FileSizeRefusal(GetProgramIniFileName(), kIniFileLimitBytes) : denied;
  if (!refused.isEmpty()) {
    MsgBox(refused, MB_ICONERROR | MB_OK);
    start.outcome = StartOutcome::FolderDenied;
    start.exitCode = 1;
    return start;
  }
  QApplication::processEvents();
  // A restart: the program this one replaces has ended first, so that it
  // no longer has the register open (its lock is then free, too).
  const qint64 replaced = qEnvironmentVariableIntValue(kRestartOfVariable);
  qunsetenv(kRestartOfVariable);
  if (replaced > 0 && replaced != QCoreApplication::applicationPid() &&
      !platform::WaitForProcessEnd(replaced, RestartWaitLimit())) {
    ShowMessageBoxTopmost(QStringLiteral("Programmet kunde inte startas om: det program som skulle avslutas körs "
                                         "fortfarande. Avsluta det och starta programmet igen."),
                          QStringLiteral("Program startat"), MB_ICONERROR | MB_OK);
    start.outcome = StartOutcome::AlreadyRunning;
    return start;
  }
  if (AcquireSingleInstance() == InstanceLock::HeldByAnother) {
    ShowMessageBoxTopmost(QStringLiteral("Detta program är redan startat."), QStringLiteral("Program startat"),
                          MB_ICONERROR | MB_OK);
    start.outcome = StartOutcome::AlreadyRunning;
    return start;
  }
  // What an earlier run could not remove (it was killed), with the texts of
  // the attachments it opened.
  RemoveTempFoldersOfEndedRuns();
  SetUpApplicationNames();
  auto form = std::make_unique<TForm1>();
  start.outcome = FormCreate(*form, options);
  if (start.outcome == StartOutcome::Running) {
    form->show();
    // "Layouter" (the designer's launcher): the layout manager once the
    // window is up.
    if (HasCommandLineItem(options.commandLine, QStringLiteral("Layouter"))) {
      TForm1 *window = form.get();
      // Only for a user whose rights give the command.
      QTimer::singleShot(0, window, [window] {
        auto *command = window->findChild<QAction *>(QStringLiteral("miLayouts"));
        if (command && command->isEnabled()) GuardUi([window] { window->miLayoutsClick(); });
      });
    }
    start.window = std::move(form);
  } else {
    ReleaseSingleInstance();
  }
  if (start.outcome == StartOutcome::ServerFileDamaged) start.exitCode = 1;
  return start;
}

int RunProgram(const StartOptions &options) {
  // Swedish in every window, Qt's own included, before the first one.
  if (!InstallSwedishUi())
    WriteLogFile(QStringLiteral("Programmets svenska texter för Qts dialogrutor kunde inte läsas in."), true,
                 QStringLiteral("log.txt"));
  InstallCaptionDumpFromEnvironment();
  // Scanners and cameras for the capture settings and the capture dialog.
  SetCameraBackend(MakeQtCameraBackend());
  InstallDeviceSourceProviders();
  InstallDeviceWindows();
  InstallEpadProvider();
  InstallCanonProviders();
  // A logout or shutdown ends the program as "Avsluta" does.
  InstallEndSignals(&EndAsQuit);
  ProgramStart start = StartProgram(options);
  if (start.outcome != StartOutcome::Running) return start.exitCode;
  QApplication::setQuitOnLastWindowClosed(true);
  // An end asked for while the program started (a message box open) has
  // ended the loops then running, but exec() would begin a new one: it is
  // honoured here instead, the window closed as "Avsluta" closes it. One
  // asked for from now on ends the loop below.
  int code = 0;
  if (EndRequested())
    EndAsQuit();
  else
    code = QApplication::exec();
  UnloadPdfPlugin();
  DsFree();
  if (TwainState > 0) UnloadTwain();
  SetCameraBackend(nullptr);
  start.window.reset();
  SetSettingsConnection(nullptr);
  ReleaseSingleInstance();
  return code;
}

namespace {
QString &RestartProgramOverride() {
  static QString program;
  return program;
}
}  // namespace

QString RestartProgramFile() {
  return RestartProgramOverride().isEmpty() ? QCoreApplication::applicationFilePath() : RestartProgramOverride();
}

void SetRestartProgramFile(const QString &program) { RestartProgramOverride() = program; }

namespace {
int &RestartWaitLimitState() {
  static int limit = 30000;
  return limit;
}
}  // namespace

int RestartWaitLimit() { return RestartWaitLimitState(); }

void SetRestartWaitLimit(int milliseconds) { RestartWaitLimitState() = milliseconds; }

bool RestartProgram(TForm1 &form, const QString &program, const QStringList &arguments) {
  QApplication::processEvents();
  form.hide();
  // The new program waits for this one to end; this one keeps its lock and
  // its register until then.
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kRestartOfVariable), QString::number(QCoreApplication::applicationPid()));
  process.setProcessEnvironment(environment);
  if (process.startDetached()) {
    QApplication::quit();
    return true;
  }
  MsgBox(QStringLiteral("Programmet behöver startas om."), MB_ICONWARNING | MB_OK);
  form.show();
  return false;
}
