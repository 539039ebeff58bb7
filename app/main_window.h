// The program's main window: the menus and toolbar of every command, the
// card list (filter row, status tabs, grid) on the left and the pages of
// the selected card on the right. Each control carries its component name
// as object name; commands are QActions found by that name.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <functional>

class AttachmentPage;
struct AttachmentItem;
struct AttachmentPageOptions;
class DbGrid;
class InfoPanelCounts;
class MainCardList;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QToolBar;
class QWidget;

inline constexpr QSize kMainWindowDesignSize{1024, 700};

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(QWidget *parent = nullptr);

  // The command (menu item or toolbar button) of that name; null when none.
  QAction *Command(const QString &name) const;

  QToolBar *ToolBar1;
  QAction *btPrint;
  QAction *btSend;
  QAction *btUpdateInfo;
  QAction *Utskrift1;
  QAction *Bestllinstllningar1;
  QAction *miChangePassword;
  QAction *Innehll1;
  QAction *miManual;
  QAction *miManualOnline;
  QAction *Packaochreparera1;
  QAction *Uppdateraonline1;

  QWidget *Panel4;  // the filter row
  QPushButton *btFilter[3];
  QComboBox *cbFilter[3];
  QPushButton *btSok;
  QLineEdit *edPeriod;  // hidden; its hint keeps "Utseende" "Period"
  QTabBar *tcStatus;
  DbGrid *DBGrid1;

  QTabWidget *PageControl1;
  QWidget *tsInfo;
  DbGrid *DBGrid2;
  QLabel *LUser;
  QLabel *LLoggedOn;
  QLabel *lDate;
  QLabel *laTillThisYearLabel;
  QLabel *laTillLastYearLabel;
  QLabel *laLastNewYearEveLabel;
  QSpinBox *udYearStat;
  QLabel *imProgLogo;  // hidden: the program's logo

  // The card list, its filters and the selected card's pages.
  MainCardList *CardList;
  // The page "Bilagor" of the selected card's holder.
  AttachmentPage *Attachments;

  // The value lists of the coded columns: "Passage" and "Status", each a
  // ";"-list of code=caption pairs.
  QString ValueLists;

  // Writes the window's settings when the register is open; with the
  // register closed nothing is written and nothing shown.
  void SaveMainSettings();
  void FormClose();

  // The card commands (main_commands.cpp).
  // "Ny person", "Ändra" and "Nytt kort" through the card editor.
  void btNewClick();
  void btEditClick();
  void btCopyClick();
  // "Visa kort": the earlier card selected in DBGrid2, read-only.
  void DBGrid2DblClick();
  // Both "Ändra kortstatus" menus; Status is the chosen item's.
  void miChangeStatusAnsokanClick(int status);
  void miKortChangeStatusAnsokanClick(int status);
  // The notes page's two edit buttons.
  void btEditMotAntClick();
  void SpeedButton1Click();
  // The statistics panel (the hidden button "Uppdatera info") and the year
  // figures. Their counts run in the background and are shown when counted
  // (the last permit number at once).
  void btUpdateInfoClick();
  void edYearStatChange();
  // True until the figures last asked for are shown.
  bool InfoFiguresPending() const;
  // "Förhandsvisa": shows the card view panel exactly when checked.
  void tt1Click();
  // The block service: its settings dialog, then the settings stored and
  // the pending cards offered; all pending cards; the main list's card.
  void VudarUvav1Click();
  void miVudarUvavUpdateAllClick();
  void miVudarUvavUpdateThisClick();
  // Card orders (main_commands.cpp): the dialog over the cards ready for
  // production, sending them (order mode) or printing them; the order
  // settings, stored after OK in order mode.
  void Skrivutallaklarafrutskrift1Click();
  void btSendClick();
  void Bestllinstllningar1Click();

  // Printing and previewing the main list's card (main_print_commands.cpp).
  // Mode 1 previews, 2 prints; What 0 the card and its document copies, 1
  // the card only, 2 the copies only. True when the card print unit was
  // called.
  bool PrintSelectedCard(int mode, int what);
  void btPrintClick();
  // A right click on "Skriv ut" opens the print settings.
  void btPrintMouseDown(Qt::MouseButton button);
  void miPrintOnlyCardClick();
  void miPrintOnlyDocsClick();
  void btPreviewClick();
  void miPreviewOnlyCardClick();
  void miPreviewOnlyDocsClick();
  // The "endast" items and the preview button's menu follow "DokumentKopia".
  void UpdatePrintMenu();
  // "Utfärdare...": the issuer dialog, then its values stored.
  void Utfrdare1Click();
  // "Foto && signatur...": the capture settings, stored at once on OK.
  void Fotosignaturinstllningar1Click();
  // The document menu: one item per template before "Dokumenthanterare".
  void BuildDocumentMenu();
  void miPrintDocHandlerClick(QAction *item);
  // The document manager; its printer, tray and last template are stored
  // for the workstation when they changed.
  void miPrintDocClick();

  // Reports (main_report_commands.cpp). At start the report unit takes its
  // folder source, the last report and file folder and the value lists;
  // before the settings are written they come back.
  void InitReportUnit();
  void HandReportSettingsBack();
  // One item per report of the report folder before "Rapporthanterare".
  void BuildReportMenu();
  // The report context for the next report command.
  void PrepareReportCommand();
  // Runs the report named by btReport's hint; without one shows the report
  // manager and rebuilds the report menu.
  void btReportClick();
  // Shows the report manager and rebuilds the report menu.
  void Rapporter1Click();
  // A report item: it becomes btReport's hint and runs.
  void Rapporthanterare1Click(QAction *item);
  // "Statistik...": the statistics window; a changed printer or scale is
  // stored for the workstation.
  void Statistik1Click();
  // Register maintenance (main_maintenance_commands.cpp).
  void abortperson1Click();
  void Packaochreparera1Click();
  void miSynchronizePersonsClick();
  // "Databas...": the register moved to, or switched to, another database
  // (main_database_command.cpp).
  void Databas1Click();
  void KonverterafrnMorvikEUversion1xx1Click();
  // Global replace and the visible columns (main_data_commands.cpp).
  void Ersttvrdeglobalt1Click();
  void Visadataflt1Click();
  // Settings, maintenance and help (main_admin_commands.cpp).
  // "Inställningar...": the new-card settings, stored on OK.
  void Allmnnainstllningar1Click();
  // "Utskrift..." and the print menu's "Inställningar...": the card printer
  // settings, stored for the workstation on OK; the print menu follows.
  void Utskrift1Click();
  // The maintenance submenu opens: "Avancerade inställningar" shows exactly
  // while Shift is down.
  void Systemunderhll1Click();
  // The settings-table editor; after a change the offer to restart.
  void miAdvancedSettingsClick();
  void Logg1Click();
  // "Sökvägar...": the document, report and layout folders of this run.
  void Skvgar1Click();
  // "Layouter...": the permit layouts in the layout manager; afterwards the
  // card view and the next print read them again (main_layout_commands.cpp).
  void miLayoutsClick();
  // "Töm databaser...": empties the ticked tables of the register.
  void mdatabaser1Click();
  // The help file and the manuals, opened by the desktop.
  void Innehll1Click();
  void miManualClick();
  void miManualOnlineClick();
  void Om1Click();
  void Avsluta1Click();
  // The user commands: the user page, the rights dialog, the own password
  // and "Logga ut".
  void Anvndare1Click();
  void Behrighet1Click();
  void miChangePasswordClick();
  void Loggaut1Click();

  // The attachments of the card list's current card's holder
  // (main_attachments.cpp); the card editor uses its own page.
  bool AttachmentExists(const QString &fileName) const;
  void AddAttachment(const QString &fileName, bool saveNow);
  // Stores the file for PersonId, whatever card the list stands on.
  bool SaveAttachment(const QString &fileName, qint64 personId, QString *refusal = nullptr);
  void DeleteAttachment(const QString &fileName = QString());
  void UpdateAttachments(qint64 personId = -1);
  void AddAttachToList(const AttachmentItem &item);
  void RemoveAttachFromList(const QString &fileName);
  // The scanners in the drop-down of "Lägg till", and scanning a document
  // from one into a PDF attachment.
  void pmAttachImportPopup();
  void miAttachTwainDummyClick(const QString &source);

  // Runs a command chosen in a menu or on the toolbar, inside the UI guard.
  // The menus answer while the window waits for a statement. A command
  // chosen during the wait of another command (whose wait window offers
  // "Avbryt") is not taken: the computer beeps, and a repeated click never
  // runs a command again afterwards. One chosen during another wait (a
  // list read again, a button's handler) begins once the statement and the
  // handler that waited for it have ended, rather than finding the
  // register refused or running inside the other; only one is put off at a
  // time, and one still put off when the end of the program is asked for
  // is dropped.
  void RunCommand(std::function<void()> command);

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  QAction *AddCommand(QMenu *menu, const char *name, const QString &caption, bool visible = true);
  void BuildMenus();
  void BuildToolBar();
  QWidget *BuildCardList();
  QWidget *BuildInfoPage();
  AttachmentPageOptions MainAttachmentOptions();
  void BuildPages();
  void ConnectCommands();
  void ConnectPrintCommands();
  void ConnectMaintenanceCommands();
  void ConnectDataCommands();
  void ConnectAdminCommands();
  // Sends the triggers of the command Name to Handler through RunCommand.
  void ConnectCommand(const char *name, void (TForm1::*handler)());
  // What follows a card written by the editor.
  void AfterCardWritten(bool edited);
  void RunCommandNow(const std::function<void()> &command);
  // Runs the command RunCommand put off once it may begin.
  void RunPutOffCommand(std::function<void()> command);

  InfoPanelCounts *infoCounts_ = nullptr;
  InfoPanelCounts *yearCounts_ = nullptr;
  // A command put off by RunCommand is waiting for its wait to end.
  bool commandPutOff_ = false;
  // Commands run by RunCommand that have not ended (one of them waits).
  int commandsUnderWay_ = 0;
};

// The design captions of the three year labels followed by Year, Year - 1
// and "<Year - 1>-12-31".
void SetStatisticsYearCaptions(TForm1 &form, int year);

// The window's rectangle from a stored one: kept when it meets a screen,
// else moved to the primary screen's corner in its size.
QRect PlaceOnScreens(const QRect &stored, const QList<QRect> &screens, const QRect &primary);
