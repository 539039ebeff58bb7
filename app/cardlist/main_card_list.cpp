/*
 * Runs the card list: status tabs, three filter boxes and a sort column shape the search, and the
 * grid's current row decides which card the pages show. A chosen tab, value or period ends in
 * btSokClick, which rebuilds the list, finds the former card again and syncs the grid through
 * ds1_. That sync calls DS1DataChange, which compares the card's id with currentCardId_ and starts
 * timOpenKort, so that the pages load after a short rest. The links to the record sets need the
 * data module and are made in AttachRegister, which ApplySettings calls before anything else.
 */
#include "app/cardlist/main_card_list.h"
#include "app/cardlist/filter_values.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include "app/cardlist/card_pages.h"
#include "app/cardlist/filter_box.h"
#include "app/cardlist/grid_cursor_link.h"
#include "app/cardlist/status_tabs.h"
#include "app/dialogs/period_dialog.h"
#include "app/dialogs/status_tabs_dialog.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "database/settings/settings_store.h"
#include "common/ui/window_wait_reporter.h"
#include "common/text/tagged_records.h"
#include "common/text/hotkey_marks.h"
#include "database/dataset_utils.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/db_failure.h"
#include "database/filter_clauses.h"
#include "database/ui/filter_controls.h"
#include "database/queries/card_codes.h"
#include "database/queries/card_list.h"
#include "database/ui/card_list_controls.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"
#include "database/ui/db_grid.h"

namespace {

const QString kPeriodPrefix = QStringLiteral("Period:");
const char *const kPeriodColumns[] = {"UTFARDAT", "GILTIGTFRM", "GILTIGTTOM", "SKAPAT", "SENAST", "UTSKRIVET"};
const QString kEditRight = QStringLiteral("Lägga till/ändra kort");

// The 7 is the length of the prefix with its colon, and the two must change together.
// "period:SKAPAT" is a period column, "Period" alone is not.
bool IsPeriodColumn(const QString &column) { return column.left(7).compare(kPeriodPrefix, Qt::CaseInsensitive) == 0; }

// A menu item's hint: the column it chooses ("Alla fält" has none).
QString ItemHint(const QAction *item) { return item->property("hint").toString(); }

bool ListHasCards(const RecordSet &set) { return set.Active() && !set.IsEmpty(); }

// The columns of the card table; empty when the register cannot be read.
QStringList CardTableColumns() {
  QStringList names;
  if (TfrmDB *module = frmDB()) {
    try {
      for (const ColumnInfo &column : TableColumns(module->ADOConnection1, QStringLiteral("QzData")))
        names << column.name;
    } catch (const DbError &) {
    }
  }
  return names;
}

// The six status items of a "Ändra kortstatus" menu, enabled unless their
// code is the card's status.
void EnableStatusItems(QAction *menu, bool enabled, const QString &status) {
  if (!menu) return;
  menu->setEnabled(enabled);
  if (!enabled || !menu->menu()) return;
  // The item's data holds its status code. Blanks around the card's code do not count: "3 " still
  // disables the item for "3".
  for (QAction *item : menu->menu()->actions())
    item->setEnabled(item->data().toString() != status.trimmed());
}

QString CurrentStatus(const RecordSet &set) {
  const RecordField *field = set.FindField(QStringLiteral("Status"));
  // Without the field or a current record the answer is empty, which matches no status code and so
  // leaves the menu's items enabled.
  return field && set.RecNo() > 0 ? field->AsString() : QString();
}

}  // namespace

QString PeriodBoxText(const QString &from, const QString &to) {
  if (from.compare(to, Qt::CaseInsensitive) == 0) return from;
  return from + QStringLiteral(" - ") + to;
}

void SplitPeriodBoxText(const QString &text, QString &from, QString &to) {
  // The separator includes its blanks, so the hyphens inside a date do not split it: in
  // "2024-01-01 - 2024-01-31" it is found at 10 and the second date starts at 13. A text without
  // it is a period whose two ends are the same, as PeriodBoxText writes it.
  const int at = text.indexOf(QStringLiteral(" - "));
  if (at < 0) {
    from = to = text;
  } else {
    from = text.left(at);
    to = text.mid(at + 3);
  }
}

QString GetReplaceValueList(const QString &column) {
  // Status is answered from this fixed table of codes and captions, led by the "!!AliasValues"
  // mark, without asking the register. Other columns are answered with the distinct values the
  // card table holds.
  if (column.compare(QStringLiteral("Status"), Qt::CaseInsensitive) == 0) {
    QString list;
    const char *const entries[][2] = {{"1", "(Giltigt)"},   {"2", "(Klart för tillverkning)"},
                                      {"3", "(Spärrat)"},   {"4", "(Makulerat)"},
                                      {"5", "(Ansökningar)"}, {"6", "(Avslag)"}};
    for (const auto &entry : entries)
      list = SetTagValue(QString::fromUtf8(entry[0]), QString::fromUtf8(entry[1]), list);
    return QStringLiteral("!!AliasValues\t") + list;
  }
  TfrmDB *module = frmDB();
  // The name is checked against the table's own columns first, so an unknown one gives an empty
  // list instead of a failing statement. A failure of the query itself is left to the caller.
  if (!module || !CardTableColumns().contains(column, Qt::CaseInsensitive)) return QString();
  return SelectDistinctValues(column, QString(), QStringLiteral("QzData"), module->ADOConnection1, 0, false, true);
}

MainCardList::MainCardList(TForm1 &form) : QObject(&form), form_(form), images_(LoadCardListImages()) {
  setObjectName(QStringLiteral("CardList"));
  timOpenKort.setObjectName(QStringLiteral("timOpenKort"));
  // The timer is started anew for each newly selected card. Someone stepping down the list with
  // less than 200 ms between rows therefore loads the pages once, for the row where they stop.
  timOpenKort.setInterval(200);
  timOpenKort.setSingleShot(true);
  pages_ = std::make_unique<CardPages>(form);
  connect(&timOpenKort, &QTimer::timeout, this, [this] {
    timOpenKort.stop();
    pages_->LoadCardView();
  });
  ConnectControls();
}

MainCardList::~MainCardList() {
  // Takes back the widget pointers that ConnectControls handed out, so that nothing reaches the
  // form's controls through them after the list is gone.
  SetCardListControls({});
  ResetCardListState();
}

void MainCardList::ConnectControls() {
  TForm1 &f = form_;
  CardListControls controls;
  controls.tcStatus = f.tcStatus;
  controls.cbFilter1 = f.cbFilter[0];
  controls.cbFilter2 = f.cbFilter[1];
  controls.cbFilter3 = f.cbFilter[2];
  controls.reStat = f.findChild<QLabel *>(QStringLiteral("reStat"));
  controls.DBGrid1 = f.DBGrid1;
  controls.DBGrid2 = f.DBGrid2;
  SetCardListControls(controls);

  for (DbGrid *grid : {f.DBGrid1, f.DBGrid2}) {
    // The delegates get the address of images_, not a copy, so the status pictures that
    // AttachRegister fills in later reach the delegates set here.
    grid->setItemDelegate(new CardCellDelegate(grid, &images_));
    connect(grid, &DbGrid::TitleClick, this, [this](const QString &field) { DBGrid1TitleClick(field); });
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  // A column moved in either grid stores the card list's column order.
  for (DbGrid *grid : {f.DBGrid1, f.DBGrid2})
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { RegisterUnit().ColumnOrder = StoreColumnOrder(form_.DBGrid1->Columns()); });
  connect(f.DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
    if (QAction *edit = form_.Command(QStringLiteral("btEdit")); edit && edit->isEnabled()) edit->trigger();
  });
  // A wheel event goes to the viewport and not to the grid itself, so the filter has to sit there.
  f.DBGrid1->viewport()->installEventFilter(this);

  QMenu *pmList = f.findChild<QMenu *>(QStringLiteral("pmList"));
  QMenu *pmKortList = f.findChild<QMenu *>(QStringLiteral("pmKortList"));
  if (pmList) {
    connect(pmList, &QMenu::aboutToShow, this, [this] { pmListPopup(); });
    connect(f.DBGrid1, &QWidget::customContextMenuRequested, pmList,
            [pmList, grid = f.DBGrid1](const QPoint &at) { pmList->popup(grid->viewport()->mapToGlobal(at)); });
  }
  if (pmKortList) {
    connect(pmKortList, &QMenu::aboutToShow, this, [this] { pmKortListPopup(); });
    connect(f.DBGrid2, &QWidget::customContextMenuRequested, pmKortList,
            [pmKortList, grid = f.DBGrid2](const QPoint &at) { pmKortList->popup(grid->viewport()->mapToGlobal(at)); });
  }

  connect(f.tcStatus, &QTabBar::currentChanged, this, [this] { tcStatusChange(); });
  connect(f.btSok, &QPushButton::clicked, this, [this] { btSokClick(); });
  pmFields_ = f.findChild<QMenu *>(QStringLiteral("pmFields"));
  if (pmFields_)
    for (QAction *item : pmFields_->actions())
      if (item->objectName() == QLatin1String("miPeriod")) miPeriod_ = item->menu();
  if (QAction *all = f.Command(QStringLiteral("miAllFields")))
    connect(all, &QAction::triggered, this, [this, all] { miAllFieldsClick(all); });
  for (int i = 0; i < 3; ++i) {
    QPushButton *button = f.btFilter[i];
    QComboBox *box = f.cbFilter[i];
    connect(button, &QPushButton::clicked, this, [this, button] { plFilter1Click(button); });
    // Without this, Return in the edit field would add the typed text to the box's list.
    box->setInsertPolicy(QComboBox::NoInsert);
    // activated is sent for the user's choice and not when code changes the index, so refilling a
    // box does not start a search.
    connect(box, &QComboBox::activated, this, [this] { btSokClick(); });
    if (QLineEdit *edit = box->lineEdit())
      connect(edit, &QLineEdit::returnPressed, this, [this] { edAltaKeyDown(Qt::Key_Return); });
    if (auto *filterBox = dynamic_cast<FilterComboBox *>(box))
      filterBox->onDropDown = [this, box] { return cbFilter1DropDown(box); };
  }
  if (QWidget *area = f.findChild<QWidget *>(QStringLiteral("Panel20"))) area->installEventFilter(this);

  if (f.PageControl1)
    connect(f.PageControl1, &QTabWidget::currentChanged, this, [this] { pages_->PageControl1Change(); });
  for (const char *name : {"tsKort", "tsFotoSign", "tsAnt"})
    if (QWidget *page = f.findChild<QWidget *>(QString::fromLatin1(name))) page->installEventFilter(this);
}

void MainCardList::AttachRegister() {
  TfrmDB *module = frmDB();
  // Once ds1_ exists both links do, and a further call does nothing. Without a data module nothing
  // is made, and a later call can try again.
  if (!module || ds1_) return;
  images_.ImLStatus = &module->ilStatus;
  ds1_ = std::make_unique<GridCursorLink>(form_.DBGrid1, &module->TKort, [this] { DS1DataChange(); });
  ds2_ = std::make_unique<GridCursorLink>(form_.DBGrid2, &module->TKortTidigare, [this] { pages_->LoadCardNote(); });
}

bool MainCardList::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Wheel && watched == form_.DBGrid1->viewport()) {
    const auto *wheel = static_cast<QWheelEvent *>(event);
    // The wheel moves the current row one step for each event, as an arrow key does, instead of
    // scrolling the view: a delta of -120 sends Down, 120 sends Up. Returning true below keeps the
    // view from scrolling as well.
    const int key = wheel->angleDelta().y() < 1 ? Qt::Key_Down : Qt::Key_Up;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(form_.DBGrid1, &press);
    QApplication::sendEvent(form_.DBGrid1, &release);
    return true;
  }
  if (event->type() == QEvent::Resize) {
    const QString name = watched->objectName();
    if (name == QLatin1String("Panel20")) Panel4Resize();
    else if (name == QLatin1String("tsKort")) pages_->tsKortResize();
    else if (name == QLatin1String("tsFotoSign")) pages_->tsFotoSignResize();
    else if (name == QLatin1String("tsAnt")) pages_->tsAntResize();
  }
  // Resizes are only listened to: the base class answers false, so the widget still handles its
  // own event.
  return QObject::eventFilter(watched, event);
}

// --- Start-up -------------------------------------------------------------------

void MainCardList::ApplySettings(const MainSettings &settings) {
  // Without the links a search would fill the list but SyncGrid would not run, and no card would
  // be taken up.
  AttachRegister();
  const QString base = QStringLiteral("Databas");
  flikar_ = settings.Text(base, QStringLiteral("Flikar"));
  BuildStatusTabs();
  {
    // An index change would otherwise reach tcStatusChange and start a search while the filters
    // and the sort are still being set. FirstSearch makes the first one.
    const QSignalBlocker quiet(form_.tcStatus);
    if (form_.tcStatus->count() > 1) form_.tcStatus->setCurrentIndex(1);
  }
  const QString last = settings.Text(base, QStringLiteral("Senaste flik"));
  bool found = false;
  if (!last.isEmpty()) {
    const QSignalBlocker quiet(form_.tcStatus);
    found = SelectStatusTabByCaption(last);
  }
  if (!found) {
    const QSignalBlocker quiet(form_.tcStatus);
    form_.tcStatus->setCurrentIndex(0);
    // Set by hand, because the blocked signal keeps tcStatusChange from noting the tab.
    lastTabIndex_ = 0;
  }
  const QString sort = settings.Text(base, QStringLiteral("Sortering"));
  // A sort column that is already chosen wins over the stored one.
  if (!sort.isEmpty() && GetCardSortField().isEmpty()) SetCardSortField(sort);
  const QStringList columns = CardTableColumns();
  for (int i = 0; i < 3; ++i) {
    QString field = settings.Text(QStringLiteral("Utseende"), QStringLiteral("Filter %1").arg(i + 1));
    const QString column = IsPeriodColumn(field) ? field.mid(kPeriodPrefix.size()) : field;
    // A stored column the table does not have is dropped, and the box then stands for all fields.
    // A period is looked up without its prefix: "Period:SKAPAT" as "SKAPAT". If the columns cannot
    // be read the list is empty, and the stored fields are dropped too.
    if (!column.isEmpty() && !columns.contains(column, Qt::CaseInsensitive)) field.clear();
    // The last argument keeps the boxes from pulling the focus to themselves during start-up.
    SetFilterField(field, form_.btFilter[i], false);
  }
}

void MainCardList::FirstSearch() {
  btSokClick();
  pages_->RefreshIssuerLogo();
  MarkSortColumnTitle();
  Panel4Resize();
}

// --- Status tabs ------------------------------------------------------------------

void MainCardList::BuildStatusTabs() {
  TfrmDB *module = frmDB();
  ::BuildStatusTabs(form_.tcStatus, flikar_.isEmpty() ? DefaultStatusTabs() : flikar_,
                    module ? &module->ilFlikar_8 : nullptr);
}

bool MainCardList::SelectStatusTabByCaption(const QString &caption) {
  // The leading :: picks the free function, which the member of the same name would otherwise
  // hide.
  if (!::SelectStatusTabByCaption(form_.tcStatus, caption)) return false;
  lastTabIndex_ = form_.tcStatus->currentIndex();
  return true;
}

void MainCardList::tcStatusChange() {
  QTabBar *tabs = form_.tcStatus;
  // The last tab is no filter but the way to the dialog that chooses the tabs. With six tabs,
  // index 5 opens it.
  if (tabs->count() > 0 && tabs->currentIndex() == tabs->count() - 1) {
    {
      // The former tab is put back before the dialog opens, so that the last tab never stays
      // selected. The blocker keeps this step back from calling the method again and searching
      // behind the dialog.
      const QSignalBlocker quiet(tabs);
      tabs->setCurrentIndex(lastTabIndex_);
    }
    QString chosen = flikar_.isEmpty() ? DefaultStatusTabs() : flikar_;
    if (ChooseStatusTabs(chosen)) {
      if (chosen.isEmpty()) chosen = DefaultStatusTabs();
      flikar_ = chosen;
      BuildStatusTabs();
      // The choice goes both to the stored settings and to those held in memory, so that a later
      // read in the same run agrees with the store.
      WriteSettingList(QStringLiteral("Databas"), QStringLiteral("Flikar"), StatusTabsToStore(chosen));
      CurrentMainSettings().Set(QStringLiteral("Databas"), QStringLiteral("Flikar"), StatusTabsToStore(chosen));
    }
  }
  lastTabIndex_ = tabs->currentIndex();
  btSokClick();
}

// --- Filter boxes -----------------------------------------------------------------

QComboBox *MainCardList::BoxOfButton(const QPushButton *button) const {
  if (!button) return nullptr;
  // Button and box are paired by name: "btFilter1" loses its first two letters and gives
  // "cbFilter1". Renaming one without the other breaks the pair, and the callers then do nothing.
  return form_.findChild<QComboBox *>(QStringLiteral("cb") + button->objectName().mid(2));
}

void MainCardList::plFilter1Click(QPushButton *button) {
  QComboBox *box = BoxOfButton(button);
  if (!box || !pmFields_) return;
  if (miPeriod_) miPeriod_->setDefaultAction(nullptr);
  pmFields_->setDefaultAction(nullptr);
  // The box's tool tip is where its column is kept, written by SetFilterField: empty for all
  // fields, "SKAPAT" for a plain column, "Period:SKAPAT" for a period. The search conditions and
  // the drop-down read it too, so it is more than a hint.
  const QString column = box->toolTip();
  auto firstWithHint = [&column](const QMenu *menu) -> QAction * {
    for (QAction *item : menu->actions())
      if (!item->isSeparator() && !item->menu() && ItemHint(item).compare(column, Qt::CaseInsensitive) == 0)
        return item;
    return nullptr;
  };
  if (IsPeriodColumn(column) && miPeriod_) {
    // Both levels are marked: the submenu's entry in the outer menu, and the column inside the
    // submenu.
    pmFields_->setDefaultAction(miPeriod_->menuAction());
    miPeriod_->setDefaultAction(firstWithHint(miPeriod_));
  } else if (!column.isEmpty()) {
    pmFields_->setDefaultAction(firstWithHint(pmFields_));
  } else {
    pmFields_->setDefaultAction(form_.Command(QStringLiteral("miAllFields")));
  }
  // The three buttons share one menu, and popup returns before anything is chosen.
  // miAllFieldsClick learns from menuOwner_ which box the choice is for, so it must be set first.
  menuOwner_ = button;
  pmFields_->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// True means that the box has a list to drop down. A period column answers false because its
// dialog has taken the list's place, and a box for all fields because it has no values to offer.
bool MainCardList::cbFilter1DropDown(QComboBox *box) {
  const QString column = box->toolTip();
  if (IsPeriodColumn(column)) {
    PickFilterPeriod(box);
    return false;
  }
  if (column.isEmpty()) {
    box->clear();
    return false;
  }
  TfrmDB *module = frmDB();
  if (!module) return true;
  try {
    FillFilterBoxValues(box, column, FilterBoxListWhere(box), QStringLiteral("QzData"), module->ADOConnection1);
  } catch (...) {
    // The list keeps its old values.
  }
  return true;
}

QString MainCardList::FilterBoxListWhere(QComboBox *box) const {
  const QString tab = BuildStatusFilter();
  QComboBox *const boxes[] = {form_.cbFilter[0], form_.cbFilter[1], form_.cbFilter[2]};
  QString kept[3];
  for (int i = 0; i < 3; ++i) {
    kept[i] = boxes[i]->currentText();
    QString codes = kept[i];
    CaptionsToCodes(boxes[i]->toolTip(), codes);
    // The condition is built from the texts in the boxes, so for the length of that call they hold
    // the codes in place of the captions shown. The texts in kept are what the user sees again
    // afterwards.
    boxes[i]->setEditText(codes);
  }
  QString condition;
  try {
    TfrmDB *module = frmDB();
    condition = database::BuildWhereFromControls(box, {boxes[0], boxes[1], boxes[2]}, GetSearchFieldCaptions(),
                                                 RegisterUnit().CardTextColumns,
                                                 module ? &module->ADOConnection1 : nullptr);
  } catch (...) {
    // The captions must be back before the error travels on to cbFilter1DropDown, which swallows
    // it. The user would otherwise be left with codes in the boxes.
    for (int i = 0; i < 3; ++i) boxes[i]->setEditText(kept[i]);
    throw;
  }
  for (int i = 0; i < 3; ++i) boxes[i]->setEditText(kept[i]);
  // An empty part drops out, so no loose "and" remains. No brackets are added here, so each part
  // has to stand as a complete condition.
  if (tab.isEmpty()) return condition;
  if (condition.isEmpty()) return tab;
  return tab + QStringLiteral(" and ") + condition;
}

void FillFilterBoxValues(QComboBox *box, const QString &column, const QString &where, const QString &table,
                         DbConnection &connection) {
  QString values = SelectDistinctValues(column, where, table, connection, 0, false, true);
  CodesToCaptions(column, values);
  // The values come one to a line, and a final line break would leave an empty entry: "A\r\nB\r\n"
  // splits into "A", "B" and "", and the last is removed.
  QStringList lines = values.split(QRegularExpression(QStringLiteral("\r?\n")));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // Clearing and refilling the box changes its edit text, so what the user typed is kept here and
  // put back at the end.
  const QString text = box->currentText();
  const QSignalBlocker quiet(box);
  box->clear();
  // The empty first entry lets the user take the filter away again from the list.
  box->addItem(QString());
  box->addItems(lines);
  box->setEditText(text);
}

bool ChoosePeriodIntoBox(QComboBox *box) {
  box->hidePopup();
  QString from;
  QString to;
  SplitPeriodBoxText(box->currentText(), from, to);
  // A cancelled dialog leaves the box as it was. The callers search on true alone.
  if (!GetPeriod(from, to)) return false;
  const QString line = PeriodBoxText(from, to);
  const QSignalBlocker quiet(box);
  box->clear();
  box->addItem(line);
  box->setCurrentIndex(0);
  box->setEditText(line);
  return true;
}

void MainCardList::PickFilterPeriod(QComboBox *box) {
  // The box is filled with its signals blocked, so the search has to be started here.
  if (ChoosePeriodIntoBox(box)) btSokClick();
}

void MainCardList::Panel4Resize() {
  QWidget *area = form_.findChild<QWidget *>(QStringLiteral("Panel20"));
  if (!area) return;
  // Each column gets a third of the area less a gap of 4: a width of 620 gives w = 202 and columns
  // at 0, 206 and 412. Below 15 pixels w is 0 or less, and nothing is moved.
  const int w = area->width() / 3 - 4;
  if (w <= 0) return;
  int left = 0;
  for (int i = 0; i < 3; ++i) {
    QPushButton *button = form_.btFilter[i];
    QComboBox *box = form_.cbFilter[i];
    const int buttonHeight = button->sizeHint().height();
    box->setGeometry(left, buttonHeight, w, box->sizeHint().height());
    const int wanted = button->fontMetrics().horizontalAdvance(button->text()) + 20;
    // A button is as wide as its caption plus 20, but no wider than its box. With w = 202, a
    // caption of 90 gives 110 and one of 300 is cut to 202.
    button->setGeometry(left, 0, button->width() <= w ? qMin(wanted, w) : w, buttonHeight);
    left += w + 4;
  }
}

void MainCardList::BuildFieldMenu() {
  if (!pmFields_) return;
  QList<QAction *> items = pmFields_->actions();
  // The first four entries are fixed and stay; those after them are the fields of an earlier call.
  // Adding a fixed entry to the menu means changing this 4 and the separator's index 3 at the end.
  for (int i = 4; i < items.size(); ++i) {
    pmFields_->removeAction(items.at(i));
    // Items owned by others are taken out of the menu but not deleted. deleteLater keeps an action
    // alive until the event loop runs again, so the menu can be rebuilt from within an action's
    // own click.
    if (items.at(i)->parent() == pmFields_ || items.at(i)->parent() == this) items.at(i)->deleteLater();
  }
  if (miPeriod_) {
    for (QAction *item : miPeriod_->actions()) {
      miPeriod_->removeAction(item);
      item->deleteLater();
    }
  }
  TfrmDB *module = frmDB();
  const RecordSet *cards = module ? &module->TKort : nullptr;
  static const ImageList typeImages = ImageList::FromSvgStrip(QStringLiteral(":/app/images/fieldtypes.svg"), 16, 3);
  // With the card set closed no fields are added, and the menu keeps its fixed entries.
  if (cards && cards->Active()) {
    for (int i = 0; i < cards->FieldCount(); ++i) {
      const RecordField *field = cards->Field(i);
      if (!field->Visible()) continue;
      const QString type = GetSimpleFieldTypeName(field->Kind());
      // The number is the picture's place in the strip of three. Other field types get -1 and no
      // picture.
      const int image = type == QLatin1String("String")    ? 0
                        : type == QLatin1String("Integer") ? 1
                        : type == QLatin1String("DateTime") ? 2
                                                            : -1;
      // A "&" in a field's label would be taken as a shortcut mark by the menu, so it is escaped.
      auto *item = new QAction(EscapeHotkeyMarks(field->DisplayLabel()), pmFields_);
      item->setProperty("hint", field->FieldName());
      item->setData(image);
      if (image >= 0) item->setIcon(typeImages.Icon(image));
      connect(item, &QAction::triggered, this, [this, item] { miAllFieldsClick(item); });
      pmFields_->addAction(item);
      bool period = false;
      for (const char *name : kPeriodColumns)
        if (field->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) period = true;
      // A date column appears twice: as itself with the hint "SKAPAT", and in the submenu with
      // "Period:SKAPAT". The hint is what SetFilterField later stores in the box.
      if (period && miPeriod_) {
        auto *periodItem = new QAction(EscapeHotkeyMarks(field->DisplayLabel()), miPeriod_);
        periodItem->setProperty("hint", kPeriodPrefix + field->FieldName());
        periodItem->setData(image);
        if (image >= 0) periodItem->setIcon(typeImages.Icon(image));
        connect(periodItem, &QAction::triggered, this, [this, periodItem] { miAllFieldsClick(periodItem); });
        miPeriod_->addAction(periodItem);
      }
    }
  }
  const bool hasPeriod = miPeriod_ && !miPeriod_->actions().isEmpty();
  items = pmFields_->actions();
  // With no period column the submenu and the separator beside it are hidden, not removed, so the
  // four fixed places keep their numbers.
  if (miPeriod_) miPeriod_->menuAction()->setVisible(hasPeriod);
  if (items.size() > 3 && items.at(3)->isSeparator()) items.at(3)->setVisible(hasPeriod);
}

void MainCardList::miAllFieldsClick(QAction *item) {
  if (!item) return;
  // If no button has opened the menu yet, menuOwner_ is null, BoxOfButton finds no box and nothing
  // changes.
  SetFilterField(ItemHint(item), menuOwner_);
}

void MainCardList::SetFilterField(const QString &fieldName, QPushButton *button, bool focus) {
  QComboBox *box = BoxOfButton(button);
  if (!box) return;
  // This is the actual choice of column; the rest of the method is how it looks. The box's text is
  // kept and no search is started, so the list changes at the next search.
  box->setToolTip(fieldName);
  QString caption;
  if (IsPeriodColumn(fieldName)) {
    caption = QStringLiteral("Period - ") + GetFieldCaption(fieldName.mid(fieldName.indexOf(QLatin1Char(':')) + 1));
  } else if (!fieldName.isEmpty()) {
    caption = GetFieldCaption(fieldName);
  } else if (QAction *all = form_.Command(QStringLiteral("miAllFields"))) {
    // The menu's text carries its shortcut mark, which would show as "&&" on the button once the
    // caption is escaped below.
    caption = QString(all->text()).remove(QLatin1Char('&'));
  }
  if (auto *filterBox = dynamic_cast<FilterComboBox *>(box)) filterBox->simpleEdit = fieldName.isEmpty();
  button->setText(EscapeHotkeyMarks(caption));
  // A screen reader names the box, and its edit field, by the caption shown
  // above it.
  box->setAccessibleName(caption);
  if (box->lineEdit()) box->lineEdit()->setAccessibleName(caption);
  const int width = button->fontMetrics().horizontalAdvance(caption) + 20;
  // A box that has not been laid out yet may have no width, and the button then takes what its
  // caption needs. Panel4Resize fits it later.
  button->resize(box->width() > 0 ? qMin(width, box->width()) : width, button->sizeHint().height());
  if (focus && form_.isVisible()) box->setFocus();
}

void MainCardList::edAltaKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) btSokClick();
}

// --- Search and sort --------------------------------------------------------------

void MainCardList::btSokClick() {
  TfrmDB *module = frmDB();
  if (!module) return;
  RecordSet &cards = module->TKort;
  qint64 id = -1;
  RecordSet::Bookmark mark = 0;
  // The current card is remembered by its id, because the new search may move it to another row or
  // leave it out.
  if (cards.Active() && cards.FindField(QStringLiteral("Id_Kort")) && cards.RecNo() > 0) {
    try {
      id = cards.FieldByName(QStringLiteral("Id_Kort"))->AsInteger();
    } catch (...) {
      id = -1;
    }
  }
  // Without an id the bookmark is the second choice; 0 stands for no mark.
  if (id == -1) mark = cards.GetBookmark();
  // Finding the kept card in the new list is part of the search, and says so
  // while it is waited for.
  const DbWaitCaption searching(QStringLiteral("Söker..."));
  try {
    BuildSearchWhere();
  } catch (const DbError &error) {
    // The list shows what it showed before; the user learns why the new one
    // is not there. Without an open register (one the start could not open
    // has said why already) there is nothing to search.
    TfrmDB *module = frmDB();
    if (module && module->ADOConnection1.isOpen()) ShowDbFailure(QStringLiteral("Sökningen"), error);
    else LogDbError(QStringLiteral("Sökningen"), error);
  }
  try {
    if (cards.Active()) {
      if (id != -1) {
        // If the card is no longer in the list, the first one becomes current.
        if (!cards.LocateRow(QStringLiteral("Id_Kort"), id)) cards.First();
      } else if (mark != 0) {
        cards.GotoBookmark(mark);
      }
    }
  } catch (...) {
    if (cards.Active()) cards.First();
  }
  // Runs after a failed search too, so that the grid and the card pages follow whatever state the
  // set is in now.
  if (ds1_) ds1_->SyncGrid();
  MarkSortColumnTitle();
}

void MainCardList::MarkSortColumnTitle() {
  DbGrid *grid = form_.DBGrid1;
  const QString sort = GetCardSortField();
  QList<DbGridColumn> columns = grid->Columns();
  bool changed = false;
  for (DbGridColumn &column : columns) {
    const QColor colour = !sort.isEmpty() && column.FieldName.compare(sort, Qt::CaseInsensitive) == 0
                              ? QColor(0, 0, 255)
                              : QColor();
    // An invalid QColor stands for the normal title colour. The columns are handed back to the
    // grid only if some title changed, so a repeated search with the same sort leaves the grid's
    // columns alone.
    if (column.TitleColor != colour) {
      column.TitleColor = colour;
      changed = true;
    }
  }
  if (changed) grid->SetColumns(columns);
}

void MainCardList::DBGrid1TitleClick(const QString &fieldName) {
  // The list's statement under way: the click is set aside as input during
  // a wait is.
  if (WindowWaitUnderWay()) {
    QApplication::beep();
    return;
  }
  try {
    SetCardSortField(fieldName);
  } catch (const DbError &) {
    // As a failing search: the list stays closed; the grid shows nothing.
  }
  if (ds1_) ds1_->SyncGrid();
  MarkSortColumnTitle();
}

// --- The selected card ------------------------------------------------------------

void MainCardList::CardSetMoved() {
  if (ds1_) ds1_->SyncGrid();
}

void MainCardList::DS1DataChange() {
  TfrmDB *module = frmDB();
  if (!module) return;
  // The card selected during a wait (the list's own statement, a save) is
  // taken up, as it stands then, once the wait has ended.
  if (WindowWaitUnderWay()) {
    // However many rows are passed during one wait, one call is put off. It reads the set's record
    // when it runs, not the one current now.
    if (!dataChangePutOff_) {
      dataChangePutOff_ = true;
      AfterWindowWait(this, [this] {
        // Lowered before the call, so that a wait still under way then can put it off once more.
        dataChangePutOff_ = false;
        DS1DataChange();
      });
    }
    return;
  }
  if (module->TKort.Active() && module->TKort.IsEmpty()) {
    // A search left no card: nothing of the card shown before may stay
    // beside the empty list.
    if (currentCardId_.isEmpty()) return;
    // Forgetting the id makes the same card count as new when a later search brings it back, and
    // the pages load again.
    currentCardId_.clear();
    // A load already due would otherwise run for a list without cards.
    timOpenKort.stop();
    ApplyRights(&form_, false);
    pages_->ClearCardView();
    return;
  }
  // A closed set or one without a current record leaves the pages as they are.
  if (!ListHasCards(module->TKort) || module->TKort.RecNo() < 1) return;
  const RecordField *field = module->TKort.FindField(QStringLiteral("ID_Kort"));
  const QString id = field ? field->AsString() : QString();
  // SyncGrid reports after every search, even if the same card is still current. Comparing ids
  // spares the pages that reload.
  if (id == currentCardId_) return;
  // Stored before the steps below, so that a further report of the same card while they run ends
  // at the test above.
  currentCardId_ = id;
  ApplyRights(&form_, true);
  timOpenKort.stop();
  timOpenKort.start();
  // The log is read at once, but only while its page is in front.
  if (form_.PageControl1 && form_.PageControl1->currentWidget() == form_.findChild<QWidget *>(QStringLiteral("tsLog")))
    pages_->OpenCardLog();
  if (pages_->AttachmentsShown()) form_.UpdateAttachments(-1);
}

void MainCardList::pmListPopup() {
  TfrmDB *module = frmDB();
  auto follow = [this](const char *item, const char *command) {
    QAction *target = form_.Command(QString::fromLatin1(item));
    QAction *source = form_.Command(QString::fromLatin1(command));
    // The menu item copies the state of its command, so the rules for enabling are kept in one
    // place.
    if (target && source) target->setEnabled(source->isEnabled());
  };
  follow("miEdit", "btEdit");
  follow("miCopy", "btCopy");
  const bool enabled = HasRight(kEditRight) && module && ListHasCards(module->TKort);
  EnableStatusItems(form_.Command(QStringLiteral("miChangeStatus")), enabled,
                    enabled ? CurrentStatus(module->TKort) : QString());
}

void MainCardList::pmKortListPopup() {
  TfrmDB *module = frmDB();
  const bool hasCards = module && ListHasCards(module->TKortTidigare);
  // Showing an earlier card needs no more than a card in the list, while changing its status also
  // needs the right.
  if (QAction *show = form_.Command(QStringLiteral("miVisaKort"))) show->setEnabled(hasCards);
  // Changing an earlier card's status needs the same right as the main list.
  const bool enabled = hasCards && HasRight(kEditRight);
  EnableStatusItems(form_.Command(QStringLiteral("miKortChangeStatus")), enabled,
                    enabled ? CurrentStatus(module->TKortTidigare) : QString());
}
