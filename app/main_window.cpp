/*
 * Builds the main window once, at construction, and writes its layout and choices back to the
 * settings when it closes. The constructor makes the menus and toolbar, then the card list on the
 * left and the tab pages on the right, and ends with the card list object and the command
 * connections, which work on finished widgets. Object names tie the parts together: Command finds
 * an action by name, and many labels and grids have no member pointer, just a name. Closing goes
 * through closeEvent and FormClose to SaveMainSettings, which reads the live grid, filter boxes
 * and tabs.
 */
#include "app/main_window.h"

#include "records/replace/change_value.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/cardlist/filter_box.h"
#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "common/messages/ui_guard.h"
#include "common/text/text_helpers.h"
#include "database/register/data_module.h"
#include "records/editor/edit_kort.h"
#include "database/register/register_unit.h"
#include "database/ui/attachment_page.h"
#include "database/ui/db_grid.h"
#include "layout_engine/view/card_view.h"

namespace {

// The parent owns the label, so callers may drop the returned pointer and find the label again by
// its object name. Renaming one here breaks such a lookup without any compile error.
QLabel *NamedLabel(QWidget *parent, const char *name, const QString &caption = QString()) {
  auto *label = new QLabel(caption, parent);
  label->setObjectName(QString::fromUtf8(name));
  return label;
}

QWidget *NamedPanel(QWidget *parent, const char *name) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(QString::fromUtf8(name));
  return panel;
}

QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromUtf8(name));
  return button;
}

// A grid with the name a screen reader says for it, which tells the
// window's tables apart.
DbGrid *NamedGrid(QWidget *parent, const char *name, const QString &accessibleName) {
  auto *grid = new DbGrid(parent);
  grid->setObjectName(QString::fromUtf8(name));
  grid->setAccessibleName(accessibleName);
  return grid;
}

// Runs parallel to kStatusItemCodes: the caption at an index belongs to the code at the same
// index, so index 0 pairs "Ansökan" with 5 and index 2 pairs "Giltigt" with 1. Insert, remove or
// reorder entries in both arrays together, and adjust the fixed bound of 6 in the loop of
// BuildToolBar that reads them.
const char *const kStatusItems[] = {"Ansökan", "Klart för tillverkning", "Giltigt", "Spärrat", "Makulerat", "Avslag"};
const int kStatusItemCodes[] = {5, 2, 1, 3, 4, 6};

}  // namespace

// The order of the steps matters. BuildPages sets PageControl1, so it runs before that pointer
// goes into the splitter, and MainCardList is handed the whole form, so the filter row, tabs and
// grid exist by then. ConnectCommands comes last, when the named actions of menus and toolbar have
// been made.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Morvik"));
  resize(kMainWindowDesignSize);
  BuildMenus();
  BuildToolBar();
  auto *splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("Splitter1"));
  splitter->addWidget(BuildCardList());
  BuildPages();
  splitter->addWidget(PageControl1);
  // The extra width of a resize is shared 3 to 2 between the card list and the pages.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  setCentralWidget(splitter);
  // Not placed in any layout; it is just a named, hidden holder owned by the window.
  imProgLogo = NamedLabel(this, "imProgLogo");
  imProgLogo->hide();
  CardList = new MainCardList(*this);
  ConnectCommands();
}

// The search goes through the whole tree of children, so it reaches items inside submenus and
// pop-up menus as well as toolbar buttons. Only QActions match, so a widget may share the name,
// but two actions with one name would make the result ambiguous.
QAction *TForm1::Command(const QString &name) const { return findChild<QAction *>(name); }

// The menu creates and owns the action. Nothing is connected here; the caller gets the pointer
// back to keep in a member or to change further, as with the checkable "tt1".
QAction *TForm1::AddCommand(QMenu *menu, const char *name, const QString &caption, bool visible) {
  QAction *action = menu->addAction(caption);
  // A null name is allowed and leaves the action without an object name, so Command cannot find
  // it.
  if (name) action->setObjectName(QString::fromUtf8(name));
  action->setVisible(visible);
  return action;
}

// Entries that other code uses directly are also kept in members; the rest are reached through
// Command. An entry added with visible set to false exists from the start and can be connected
// like the others, and just has to be shown later.
void TForm1::BuildMenus() {
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  QMenu *file = bar->addMenu(QStringLiteral("&Arkiv"));
  AddCommand(file, "Nyperson1", QStringLiteral("Ny &person..."));
  AddCommand(file, "ndrakort1", QStringLiteral("Ändra &kort..."));
  AddCommand(file, "Nyttkort1", QStringLiteral("&Nytt kort..."));
  file->addSeparator();
  AddCommand(file, "abortperson1", QStringLiteral("Ta bort makulerat eller utgånget..."));
  file->addSeparator();
  AddCommand(file, "miPrintDoc", QStringLiteral("&Dokument..."));
  AddCommand(file, "Rapporter1", QStringLiteral("&Rapporter..."));
  AddCommand(file, "Skrivutallaklarafrutskrift1", QStringLiteral("Skriv ut alla klara för utskrift..."));
  file->addSeparator();
  AddCommand(file, "Loggaut1", QStringLiteral("&Logga ut"));
  AddCommand(file, "Avsluta1", QStringLiteral("&Avsluta"));

  QMenu *data = bar->addMenu(QStringLiteral("&Data"));
  AddCommand(data, "Databas1", QStringLiteral("Databas..."));
  AddCommand(data, "Visadataflt1", QStringLiteral("&Datafält..."));
  AddCommand(data, "Ersttvrdeglobalt1", QStringLiteral("Ersätt..."));
  AddCommand(data, "miSynchronizePersons", QStringLiteral("Synkronisera personer..."));
  AddCommand(data, "KonverterafrnMorvikEUversion1xx1", QStringLiteral("Importera från Morvik version 2.xx"));
  data->addSeparator();
  QMenu *maintenance = data->addMenu(QStringLiteral("Systemunderhåll"));
  // A submenu is represented in its parent menu by its menuAction, so that action gets the name.
  // Command can then find the submenu entry like an ordinary command.
  maintenance->menuAction()->setObjectName(QStringLiteral("Systemunderhll1"));
  AddCommand(maintenance, "Logg1", QStringLiteral("Logg"));
  Packaochreparera1 = AddCommand(maintenance, "Packaochreparera1", QStringLiteral("Packa och reparera"), false);
  // Shown only while the submenu opens with Shift held.
  QAction *advancedSeparator = maintenance->addSeparator();
  advancedSeparator->setObjectName(QStringLiteral("N_AdvancedSettings"));
  advancedSeparator->setVisible(false);
  AddCommand(maintenance, "miAdvancedSettings", QStringLiteral("Avancerade inställningar"), false);

  QMenu *tools = bar->addMenu(QStringLiteral("&Verktyg"));
  AddCommand(tools, "Statistik1", QStringLiteral("Statistik..."));
  AddCommand(tools, "VudarUvav1", QStringLiteral("Spärrtjänst..."));
  AddCommand(tools, "miVudarUvavUpdateAll", QStringLiteral("Uppdatera alla"));
  AddCommand(tools, "miVudarUvavUpdateThis", QStringLiteral("Uppdatera denna post"));
  tools->addSeparator();
  AddCommand(tools, "miLayouts", QStringLiteral("Layouter..."));
  AddCommand(tools, "Anvndare1", QStringLiteral("Användare..."));
  AddCommand(tools, "Behrighet1", QStringLiteral("Behörigheter..."), false);
  miChangePassword = AddCommand(tools, "miChangePassword", QStringLiteral("Byt lösenord..."));
  QAction *preview = AddCommand(tools, "tt1", QStringLiteral("Förhandsvisa"), false);
  // Its checked state is the on/off value of the card view, and it starts unchecked, matching the
  // panel pKort that BuildPages creates hidden.
  preview->setCheckable(true);

  QMenu *options = bar->addMenu(QStringLiteral("Alternati&v"));
  AddCommand(options, "Allmnnainstllningar1", QStringLiteral("Inställningar..."));
  Utskrift1 = AddCommand(options, "Utskrift1", QStringLiteral("Utskrift..."));
  Bestllinstllningar1 = AddCommand(options, "Bestllinstllningar1", QStringLiteral("Beställning..."));
  // The doubled ampersand shows as one "&"; a single one would turn the next character into a
  // keyboard mnemonic.
  AddCommand(options, "Fotosignaturinstllningar1", QStringLiteral("Foto && signatur..."));
  AddCommand(options, "Utfrdare1", QStringLiteral("Utfärdare..."));
  AddCommand(options, "Skvgar1", QStringLiteral("Sökvägar..."), false);

  QMenu *admin = bar->addMenu(QStringLiteral("Admin"));
  admin->menuAction()->setObjectName(QStringLiteral("miAdmin"));
  // Hiding the menuAction removes the entry from the menu bar. Calling setVisible on the menu
  // itself would act on its pop-up window instead.
  admin->menuAction()->setVisible(false);
  AddCommand(admin, "mdatabaser1", QStringLiteral("Töm databaser..."));

  QMenu *help = bar->addMenu(QStringLiteral("&Hjälp"));
  Innehll1 = AddCommand(help, "Innehll1", QStringLiteral("&Innehåll..."));
  miManual = AddCommand(help, "miManual", QStringLiteral("Manual (pdf)..."));
  miManualOnline = AddCommand(help, "miManualOnline", QStringLiteral("Manual (online)..."));
  help->addSeparator();
  Uppdateraonline1 = AddCommand(help, "Uppdateraonline1", QStringLiteral("Uppdatera online..."));
  AddCommand(help, "Om1", QStringLiteral("Om..."));
}

// Creates the toolbar buttons and also the pop-up menus, including those that belong to the filter
// buttons and grids rather than to a toolbar button. It uses AddCommand, so pop-up items get names
// and are found the same way as main menu items.
void TForm1::BuildToolBar() {
  ToolBar1 = addToolBar(QStringLiteral("Verktygsfält"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto add = [this](const char *name, const QString &caption) {
    QAction *action = ToolBar1->addAction(caption);
    action->setObjectName(QString::fromUtf8(name));
    return action;
  };
  // The window is the parent because QAction::setMenu does not take ownership of the menu; without
  // a parent nobody would delete it.
  auto popup = [this](const char *name) {
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromUtf8(name));
    return menu;
  };
  add("btNew", QStringLiteral("Ny person"));
  add("btEdit", QStringLiteral("Ändra"));
  add("btCopy", QStringLiteral("Nytt kort"));
  ToolBar1->addSeparator();

  QMenu *pmPrint = popup("pmPrint");
  AddCommand(pmPrint, "miPrint", QStringLiteral("Skriv ut markerat kort"));
  AddCommand(pmPrint, "miPrintOnlyCard", QStringLiteral("Skriv ut markerat kort (endast kort)"));
  AddCommand(pmPrint, "miPrintOnlyDocs", QStringLiteral("Skriv ut markerat kort (endast dokument-kopior)"));
  pmPrint->addSeparator();
  AddCommand(pmPrint, "Instllningar1", QStringLiteral("Inställningar..."));
  btPrint = add("btPrint", QStringLiteral("Skriv ut"));
  btPrint->setMenu(pmPrint);

  QMenu *pmPreview = popup("pmPreview");
  AddCommand(pmPreview, "miPreview", QStringLiteral("Granska markerat kort"));
  AddCommand(pmPreview, "miPreviewOnlyCard", QStringLiteral("Granska markerat kort (endast kort)"));
  AddCommand(pmPreview, "miPreviewOnlyDocs", QStringLiteral("Granska markerat kort (endast dokument-kopior)"));
  add("btPreview", QStringLiteral("Granska"))->setMenu(pmPreview);
  btSend = add("btSend", QStringLiteral("Beställ"));
  ToolBar1->addSeparator();

  QMenu *pmPrintDoc = popup("pmPrintDoc");
  AddCommand(pmPrintDoc, "miPrintDocHandler", QStringLiteral("Dokumenthanterare"));
  add("btPrintDoc", QStringLiteral("Dokument"))->setMenu(pmPrintDoc);
  QMenu *pmReport = popup("pmReport");
  AddCommand(pmReport, "Rapporthanterare1", QStringLiteral("Rapporthanterare"));
  add("btReport", QStringLiteral("Rapporter"))->setMenu(pmReport);
  add("btVudarUvav", QStringLiteral("VudarUvav"))->setVisible(false);
  btUpdateInfo = add("btUpdateInfo", QStringLiteral("Uppdatera info"));
  btUpdateInfo->setVisible(false);
  // Runs after the menus have been attached, since it picks out the buttons whose action has one.
  // MenuButtonPopup splits the button: a click on the main part still triggers the command, and
  // the arrow opens the menu. Tool buttons without a default action are skipped, which keeps the
  // null pointer from being used.
  for (QToolButton *button : ToolBar1->findChildren<QToolButton *>())
    if (button->defaultAction() && button->defaultAction()->menu())
      button->setPopupMode(QToolButton::MenuButtonPopup);

  // The pop-up menus of the filter buttons and of the two card grids.
  QMenu *pmFields = popup("pmFields");
  AddCommand(pmFields, "miAllFields", QStringLiteral("&Alla fält"));
  pmFields->addSeparator();
  // The submenu starts empty; its name makes it possible to find and fill it later.
  pmFields->addMenu(QStringLiteral("Period"))->menuAction()->setObjectName(QStringLiteral("miPeriod"));
  pmFields->addSeparator();
  QMenu *pmList = popup("pmList");
  AddCommand(pmList, "miEdit", QStringLiteral("Ändra kort"));
  AddCommand(pmList, "miCopy", QStringLiteral("Nytt kort"));
  QMenu *listStatus = pmList->addMenu(QStringLiteral("Ändra kortstatus"));
  listStatus->menuAction()->setObjectName(QStringLiteral("miChangeStatus"));
  QMenu *pmKortList = popup("pmKortList");
  AddCommand(pmKortList, "miVisaKort", QStringLiteral("Visa kort"));
  QMenu *earlierStatus = pmKortList->addMenu(QStringLiteral("Ändra kortstatus"));
  earlierStatus->menuAction()->setObjectName(QStringLiteral("miKortChangeStatus"));
  // Each status item's data is the status it sets.
  for (int i = 0; i < 6; ++i) {
    // Both status menus get the same captions and codes, so a handler can read the status from the
    // item's data rather than from its text or position. For i = 1 the item "Klart för
    // tillverkning" carries 2.
    listStatus->addAction(QString::fromUtf8(kStatusItems[i]))->setData(kStatusItemCodes[i]);
    earlierStatus->addAction(QString::fromUtf8(kStatusItems[i]))->setData(kStatusItemCodes[i]);
  }
}

// Returns the left panel for the splitter and, on the way, fills the members for the filter row,
// status tabs and grid. The constructor must call it before MainCardList is created.
QWidget *TForm1::BuildCardList() {
  QWidget *left = NamedPanel(this, "Panel1");
  auto *layout = new QVBoxLayout(left);
  layout->setContentsMargins(4, 4, 4, 4);
  Panel4 = NamedPanel(left, "Panel4");
  auto *filters = new QHBoxLayout(Panel4);
  filters->setContentsMargins(0, 0, 0, 0);
  // The three caption buttons and their boxes are placed by the card list
  // as the filter area's width changes; the search buttons sit to the right.
  QWidget *area = NamedPanel(Panel4, "Panel20");
  // Indexes run from 0 but names from 1: btFilter[0] is named "btFilter1" and cbFilter[0]
  // "cbFilter1". The settings keys "Filter 1" to "Filter 3" in SaveMainSettings follow the same
  // numbering.
  for (int i = 0; i < 3; ++i) {
    const QByteArray number = QByteArray::number(i + 1);
    btFilter[i] = NamedButton(area, ("btFilter" + number).constData(), QString());
    btFilter[i]->setFlat(true);
    cbFilter[i] = new FilterComboBox(area);
    cbFilter[i]->setObjectName(QStringLiteral("cbFilter") + QString::fromLatin1(number));
    cbFilter[i]->setEditable(true);
  }
  // The area has no layout, so it cannot work out a size from its children. Its height is set to
  // one button plus one box, room for the caption above the box.
  area->setFixedHeight(btFilter[0]->sizeHint().height() + cbFilter[0]->sizeHint().height());
  // Keeps at least 24 pixels for each of the three filters, 72 in all, when the window is made
  // narrow.
  area->setMinimumWidth(3 * 24);
  // The filter area takes the spare width; the search buttons keep their own size.
  filters->addWidget(area, 1);
  btSok = NamedButton(Panel4, "btSok", QStringLiteral("Hämta"));
  filters->addWidget(btSok, 0, Qt::AlignBottom);
  QPushButton *clear = NamedButton(Panel4, "btTomFilter", QStringLiteral("Rensa"));
  // Starts disabled, as no filter has been entered in a new window.
  clear->setEnabled(false);
  filters->addWidget(clear, 0, Qt::AlignBottom);
  // Left out of the layout and hidden, because it serves as storage: SaveMainSettings writes its
  // tooltip, not its text, as the period.
  edPeriod = new QLineEdit(Panel4);
  edPeriod->setObjectName(QStringLiteral("edPeriod"));
  edPeriod->hide();
  layout->addWidget(Panel4);
  tcStatus = new QTabBar(left);
  tcStatus->setObjectName(QStringLiteral("tcStatus"));
  tcStatus->setExpanding(false);
  layout->addWidget(tcStatus);
  DBGrid1 = NamedGrid(left, "DBGrid1", QStringLiteral("Kortlista"));
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(NamedLabel(left, "reStat"));
  return left;
}

// Stacks the login details, the current counts, the year figures and the selected person's cards.
// The number labels start at "0" and most have no member, so code that updates them depends on the
// names built here.
QWidget *TForm1::BuildInfoPage() {
  tsInfo = NamedPanel(this, "tsInfo");
  auto *layout = new QVBoxLayout(tsInfo);

  auto *user = new QGridLayout;
  LUser = NamedLabel(tsInfo, "LUser");
  QFont bold = LUser->font();
  bold.setBold(true);
  LUser->setFont(bold);
  LLoggedOn = NamedLabel(tsInfo, "LLoggedOn");
  lDate = NamedLabel(tsInfo, "lDate");
  user->addWidget(NamedLabel(tsInfo, "Label1", QStringLiteral("Inloggad:")), 0, 0);
  user->addWidget(LUser, 0, 1);
  user->addWidget(NamedLabel(tsInfo, "Label2", QStringLiteral("Sedan:")), 1, 0);
  user->addWidget(LLoggedOn, 1, 1);
  user->addWidget(NamedLabel(tsInfo, "Label3", QStringLiteral("Datum:")), 2, 0);
  user->addWidget(lDate, 2, 1);
  user->setColumnStretch(1, 1);
  layout->addLayout(user);

  // The caption ends in a space because SetStatisticsYearCaptions appends the year to it. Adding
  // it to the grid below moves it from tsInfo into the group box.
  laTillThisYearLabel = NamedLabel(tsInfo, "laTillThisYearLabel", QStringLiteral("Hittills i år "));
  auto *today = new QGroupBox(tsInfo);
  today->setObjectName(QStringLiteral("gbToday"));
  auto *counts = new QGridLayout(today);
  counts->addWidget(laTillThisYearLabel, 0, 0, 1, 4);
  struct Count {
    const char *name;
    const char *caption;
  };
  const Count items[] = {{"LAPers", "Personer"},   {"LAKort", "Kort"},         {"LAKvin", "Kvinnor"},
                         {"LAMan", "Män"},         {"LAPass", "Passagerare"},  {"LAFor", "Förare"},
                         {"LASt1", "Giltiga"},     {"LASt2", "Klara"},         {"LASt3", "Spärrade"},
                         {"LASt4", "Makulerade"},  {"LASt5", "Ansökningar"},   {"LASt6", "Avslag"},
                         {"LASt8", "Utgångna"},    {"LDiarie", "Diarienr"},    {"LTillSt", "Senaste tillståndsnr"}};
  int index = 0;
  for (const Count &item : items) {
    // Fills eight rows downwards, then starts a second pair of columns; row 0 is taken by the
    // heading, which spans all four. Index 9, "LASt4", lands in row 1 + 1 = 2 with its caption in
    // column 2 and its value in column 3. A 17th item would need a wider heading span.
    const int row = 1 + index % 8;
    const int column = (index / 8) * 2;
    counts->addWidget(new QLabel(QString::fromUtf8(item.caption) + QLatin1Char(':'), today), row, column);
    QLabel *value = NamedLabel(today, item.name, QStringLiteral("0"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts->addWidget(value, row, column + 1);
    ++index;
  }
  layout->addWidget(today);

  auto *year = new QGroupBox(tsInfo);
  year->setObjectName(QStringLiteral("gbYear"));
  auto *yearGrid = new QGridLayout(year);
  yearGrid->addWidget(new QLabel(QStringLiteral("År:"), year), 0, 0);
  udYearStat = new QSpinBox(year);
  udYearStat->setObjectName(QStringLiteral("udYearStat"));
  // The spin box clamps its value to the range, so it stands at 1900 until a year is set.
  udYearStat->setRange(1900, 9999);
  yearGrid->addWidget(udYearStat, 0, 1);
  // Parallel to headings: the suffix at an index completes the label names of the column whose
  // heading has the same index.
  const char *const suffixes[] = {"", "F", "P", "K", "M"};
  const char *const headings[] = {"Totalt", "F", "P", "K", "M"};
  for (int i = 0; i < 5; ++i) yearGrid->addWidget(new QLabel(QString::fromUtf8(headings[i]), year), 1, i + 1);
  // Kept in a member, like the next one, because the year is appended later. The "Label" ending
  // keeps its name apart from the figure labels, whose names start from the stem "laTillLastYear".
  laTillLastYearLabel = NamedLabel(year, "laTillLastYearLabel", QStringLiteral("Tillverkade "));
  laLastNewYearEveLabel = NamedLabel(year, "laLastNewYearEveLabel", QStringLiteral("Giltiga "));
  struct YearRow {
    const char *stem;
    QLabel *caption;
  };
  const YearRow rows[] = {{"laAnsTot", new QLabel(QStringLiteral("Ansökningar"), year)},
                          {"laAnsGod", new QLabel(QStringLiteral("Godkända"), year)},
                          {"laAnsAvs", new QLabel(QStringLiteral("Avslag"), year)},
                          {"laTillLastYear", laTillLastYearLabel},
                          {"laLastNewYearEve", laLastNewYearEveLabel}};
  // Rows 0 and 1 hold the year box and the column headings. The five figure rows then take 2 to 6,
  // which leaves line at 7 for the extra information row after the loop.
  int line = 2;
  for (const YearRow &row : rows) {
    yearGrid->addWidget(row.caption, line, 0);
    for (int i = 0; i < 5; ++i) {
      // The object name is the row's stem plus the column's suffix: "laAnsGod" with i = 2 gives
      // "laAnsGodP", placed in column 3 under the heading "P".
      const QByteArray name = QByteArray(row.stem) + suffixes[i];
      QLabel *value = NamedLabel(year, name.constData(), QStringLiteral("0"));
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      yearGrid->addWidget(value, line, i + 1);
    }
    ++line;
  }
  QLabel *info = NamedLabel(year, "laGiltSparrMakInfo", QStringLiteral("*"));
  yearGrid->addWidget(info, line, 0);
  yearGrid->addWidget(NamedLabel(year, "laLastNewYearEveSparr"), line, 1);
  yearGrid->addWidget(NamedLabel(year, "laLastNewYearEveMak"), line, 2);
  layout->addWidget(year);

  auto *earlier = new QHBoxLayout;
  earlier->addWidget(NamedLabel(tsInfo, "Label4", QStringLiteral("Personens kort:")));
  earlier->addWidget(NamedLabel(tsInfo, "laSelectedPersonCardCount"), 1);
  layout->addLayout(earlier);
  DBGrid2 = NamedGrid(tsInfo, "DBGrid2", QStringLiteral("Personens kort"));
  layout->addWidget(DBGrid2, 1);
  layout->addWidget(NamedButton(tsInfo, "SpeedButton2", QStringLiteral("Visa")), 0, Qt::AlignRight);
  return tsInfo;
}

// Creates the tabs in display order and sets PageControl1 and Attachments. Each page is first
// parented to the window and then taken over by the tab widget in addTab.
void TForm1::BuildPages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(BuildInfoPage(), QStringLiteral("Info"));

  QWidget *card = NamedPanel(this, "tsKort");
  auto *cardLayout = new QVBoxLayout(card);
  QWidget *pKort = NamedPanel(card, "pKort");
  // Fixed because the two sides are placed by coordinates, not by a layout. The lower panel ends
  // at 263 + 200 = 463 and both end at 4 + 286 = 290 across, so they fit with a small margin.
  pKort->setFixedSize(295, 473);
  pKort->hide();
  // Each side: its caption, then its panel with a background picture under
  // the card's objects. The layout engine keeps the components tagged as
  // the caller's when it builds a layout on a panel.
  for (const auto &[captionName, caption, panelName, backgroundName, top] :
       {std::tuple{"Label5", "Framsida", "pFram", "ImBakFram", 24}, std::tuple{"Label6", "Baksida", "pBak", "ImBakBak", 263}}) {
    // The caption sits 20 pixels above its panel and is 18 high: for the back side it runs from
    // 243 to 261, clear of the front panel, which ends at 224.
    NamedLabel(pKort, captionName, QString::fromUtf8(caption))->setGeometry(4, top - 20, 286, 18);
    QWidget *panel = NamedPanel(pKort, panelName);
    panel->setGeometry(4, top, 286, 200);
    QLabel *background = NamedLabel(panel, backgroundName);
    background->setGeometry(panel->rect());
    background->setProperty("tag", kCallerTag);
  }
  cardLayout->addWidget(pKort, 0, Qt::AlignTop | Qt::AlignLeft);
  cardLayout->addStretch(1);
  PageControl1->addTab(card, QStringLiteral("Kort"));

  QWidget *notes = NamedPanel(this, "tsAnt");
  auto *notesLayout = new QVBoxLayout(notes);
  for (const auto &[panelName, memoName, buttonName, caption] :
       {std::tuple{"paAntPerson", "mPerson", "btEditMotAnt", "Personens anteckningar"},
        std::tuple{"paAntKort", "mKort", "SpeedButton1", "Kortets anteckningar"}}) {
    QWidget *panel = NamedPanel(notes, panelName);
    auto *row = new QGridLayout(panel);
    auto *label = new QLabel(QString::fromUtf8(caption), panel);
    row->addWidget(label, 0, 0);
    auto *memo = new QPlainTextEdit(panel);
    memo->setObjectName(QString::fromUtf8(memoName));
    label->setBuddy(memo);  // the memo's accessible name
    // Notes are shown here but not typed here; changes go through the button beside each memo.
    memo->setReadOnly(true);
    row->addWidget(memo, 1, 0);
    row->addWidget(NamedButton(panel, buttonName, QStringLiteral("Ändra...")), 1, 1, Qt::AlignTop);
    notesLayout->addWidget(panel, 1);
  }
  PageControl1->addTab(notes, QStringLiteral("Anteckningar"));

  QWidget *attachments = NamedPanel(this, "tsAttachments");
  auto *attachmentLayout = new QVBoxLayout(attachments);
  attachmentLayout->setContentsMargins(0, 0, 0, 0);
  Attachments = new AttachmentPage(MainAttachmentOptions(), attachments);
  attachmentLayout->addWidget(Attachments);
  // Connected to aboutToShow so that the menu's contents are prepared each time it opens. GuardUi
  // wraps the call, as it starts from a Qt signal and not through RunCommand.
  connect(Attachments->pmAttachImport, &QMenu::aboutToShow, this, [this] { GuardUi([this] { pmAttachImportPopup(); }); });
  PageControl1->addTab(attachments, QStringLiteral("Bilagor"));

  QWidget *log = NamedPanel(this, "tsLog");
  auto *logLayout = new QVBoxLayout(log);
  logLayout->addWidget(NamedGrid(log, "dbgLog", QStringLiteral("Logg")));
  PageControl1->addTab(log, QStringLiteral("Logg"));

  QWidget *images = NamedPanel(this, "tsFotoSign");
  QWidget *holders = NamedPanel(images, "paImages");
  auto *imagesLayout = new QHBoxLayout(holders);
  imagesLayout->addWidget(NamedLabel(holders, "ImFoto"));
  imagesLayout->addWidget(NamedLabel(holders, "ImSign"));
  // The page around this panel has no layout, so nothing else would size the panel to its two
  // picture labels.
  holders->resize(holders->sizeHint());
  const int hidden = PageControl1->addTab(images, QStringLiteral("Foto && Signatur"));
  // Only the tab is hidden. The page and its labels ImFoto and ImSign still exist and can be found
  // by name.
  PageControl1->setTabVisible(hidden, false);
}

// Appends to the text already in the labels, so call it once on the captions as built; a second
// call would add another year. With year 2024 they become "Hittills i år 2024", "Tillverkade 2023"
// and "Giltiga 2023-12-31".
void SetStatisticsYearCaptions(TForm1 &form, int year) {
  const QString last = QString::number(year - 1);
  form.laTillThisYearLabel->setText(form.laTillThisYearLabel->text() + QString::number(year));
  form.laTillLastYearLabel->setText(form.laTillLastYearLabel->text() + last);
  form.laLastNewYearEveLabel->setText(form.laLastNewYearEveLabel->text() + last + QStringLiteral("-12-31"));
}

// Any overlap with one screen is enough to keep the rectangle unchanged, even if most of it lies
// outside. With a single 1920 by 1080 screen at the origin, a 1024 by 700 window stored at x =
// 1900, y = 100 stays, while one at x = 2000 moves to 0, 0. The size is not reduced to fit, and an
// empty screen list gives the primary corner.
QRect PlaceOnScreens(const QRect &stored, const QList<QRect> &screens, const QRect &primary) {
  for (const QRect &screen : screens)
    if (screen.intersects(stored)) return stored;
  return QRect(primary.topLeft(), stored.size());
}

// Collects the window's state into the current settings object and writes it once at the end.
// Values come from the live widgets where possible, otherwise from the register unit or the
// editor.
void TForm1::SaveMainSettings() {
  TfrmDB *module = frmDB();
  // The null test must come first, as the connection is a member of the module. Returning here
  // leaves the stored settings as they were.
  if (!module || !module->ADOConnection1.isOpen()) return;
  MainSettings &settings = CurrentMainSettings();
  const QString look = QStringLiteral("Utseende");
  const QString base = QStringLiteral("Databas");
  // x() and y() give the position including the window frame, while width() and height() give the
  // size without it. Code that restores the window has to apply them in the same sense.
  settings.Set(look, QStringLiteral("Top"), y());
  settings.Set(look, QStringLiteral("Left"), x());
  settings.Set(look, QStringLiteral("Width"), width());
  settings.Set(look, QStringLiteral("Height"), height());
  // What is kept for each filter is the tooltip of its box, not the text shown in it, so the
  // tooltip must be up to date before saving.
  for (int i = 0; i < 3; ++i)
    settings.Set(look, QStringLiteral("Filter %1").arg(i + 1), cbFilter[i]->toolTip());
  const RegisterUnitState &unit = RegisterUnit();
  // A grid without columns has no widths or order to offer. The values held by the register unit
  // are written instead, so that closing before a list was shown does not replace the user's
  // arrangement with nothing.
  if (DBGrid1->ColumnCount() > 0) {
    settings.Set(base, QStringLiteral("Bredd"), StoreColumnWidths(DBGrid1->Columns()));
    settings.Set(base, QStringLiteral("Ordning"), StoreColumnOrder(DBGrid1->Columns()));
  } else {
    settings.Set(base, QStringLiteral("Bredd"), unit.UserColumnWidths);
    settings.Set(base, QStringLiteral("Ordning"), unit.ColumnOrder);
  }
  settings.Set(base, QStringLiteral("Dolda"), unit.HiddenColumns);
  settings.Set(base, QStringLiteral("Ersätt fält"), LastReplaceField());
  settings.Set(base, QStringLiteral("Extrafält"), unit.ActiveExtraFields);
  settings.Set(base, QStringLiteral("Fältnamn"), unit.UserFieldCaptions);
  // The index is -1 when there are no tabs. In that case, or when the caption is blank, the key is
  // not set, and the earlier entry for the last tab remains.
  if (tcStatus->currentIndex() >= 0 && !tcStatus->tabText(tcStatus->currentIndex()).isEmpty())
    settings.Set(base, QStringLiteral("Senaste flik"), tcStatus->tabText(tcStatus->currentIndex()));
  settings.Set(look, QStringLiteral("Period"), edPeriod->toolTip());
  // Has to run before WriteMainSettings, because the report settings are handed back here and
  // would otherwise miss this write.
  HandReportSettingsBack();
  settings.Set(look, QStringLiteral("Ändra kort högerpanelsida"), EditorPageIndex());
  WriteMainSettings(settings);
}

void TForm1::FormClose() { SaveMainSettings(); }

// Saves while the widgets still exist, then accepts the event whatever the save did, so closing is
// not refused here even when the register is closed and nothing was written.
void TForm1::closeEvent(QCloseEvent *event) {
  FormClose();
  event->accept();
}
