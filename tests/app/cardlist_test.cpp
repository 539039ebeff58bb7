// The main window's card list and card pages on the test card register:
// cell marks, status tabs and their chooser, filter box lists, periods,
// search, the field menu, replace values, the pop-up menus' rights, and the
// card view loaded once after the selection stops.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "app/cardlist/card_marks.h"
#include "app/cardlist/card_pages.h"
#include "app/cardlist/grid_cells.h"
#include "app/cardlist/main_card_list.h"
#include "app/cardlist/status_tabs.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/hotkey_marks.h"
#include "common/ui/caption_dump.h"
#include "common/users/current_user.h"
#include "app/users/rights.h"
#include "database/settings/settings_store.h"
#include "database/card_data/person_images.h"
#include "database/ui/card_list_controls.h"
#include "database/queries/card_list.h"
#include "database/sql_helpers.h"
#include "database/ui/db_grid.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/reader/print_variables.h"
#include "layout_engine/view/card_view.h"
#include "records/printing/permit_layout.h"
#include "records/settings/new_card_settings.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/box_texts.h"
#include "tests/support/wait_window.h"
#include "common/ui/window_wait_reporter.h"
#include "common/messages/end_request.h"
#include "common/worker_thread.h"
#include "database/queries/card_list.h"
#include "tests/support/time_scale.h"
#include "tests/app/card_holds.h"
#include <QRegularExpression>

namespace {

CARD_REGISTER_CASE_NO_ENGINE(cardlist, marks) {
  const QString today = QStringLiteral("2018-06-12");
  const QVariant none;                     // no such column
  const QVariant told(1);
  struct Case {
    const char *status;
    const char *validTo;
    QVariant blockService;
    int icon;
    int expiry;
    bool star;
    bool removed;
    const char *words;  // what a screen reader hears
  } cases[] = {
      {"1", "2018-06-11", told, 1, kMarkExpiredValid, false, false, "Giltigt, utgånget"},    // expired yesterday
      {"3", "2018-06-11", told, 3, kMarkExpiredBlocked, false, false, "Spärrat, utgånget"},  // blocked and expired
      {"4", "2018/06/11", told, 4, kMarkExpiredBlocked, false, false, "Makulerat, utgånget"},  // any separator
      {"1", "2018-06-12", told, 1, -1, false, false, "Giltigt"},                   // valid to today
      {"1", "", told, 1, kMarkExpiredValid, false, false, "Giltigt, utgånget"},    // no date: expired
      {"2", "2018-06-11", QVariant(10), 2, -1, false, false, "Ej utskrivet"},      // not issued: never
      {"-3", "2030-01-01", told, 3, -1, false, true, "Spärrat, borttaget"},        // removed blocked card
      {"-10", "2030-01-01", told, 10, -1, false, true, "-10"},                     // removed, status 0
      {"1", "2030-01-01", QVariant(10), 1, -1, true, false, "Giltigt, *"},         // not told the service
      {"4", "2030-01-01", QVariant(0), 4, -1, true, false, "Makulerat, *"},
      {"1", "2030-01-01", QVariant(QMetaType(QMetaType::Int)), 1, -1, true, false, "Giltigt, *"},  // NULL
      {"1", "2030-01-01", none, 1, -1, false, false, "Giltigt"},
      {"0", "2030-01-01", none, 0, -1, false, false, "Ej klart"},
      {"", "2000-01-01", QVariant(0), -1, -1, false, false, ""},  // empty status: nothing
      {"x", "2000-01-01", QVariant(0), -1, -1, false, false, "x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.status) + " " + c.validTo);
    const CardStatusMarks marks =
        CardCellMarks(QString::fromLatin1(c.status), QString::fromLatin1(c.validTo), c.blockService, today);
    EXPECT_EQ(marks.statusIcon, c.icon);
    EXPECT_EQ(marks.expiryMark, c.expiry);
    EXPECT_EQ(marks.blockServiceStar, c.star);
    EXPECT_EQ(marks.removedMark, c.removed);
    EXPECT_EQ(CardStatusWords(QString::fromLatin1(c.status), marks), QString::fromUtf8(c.words));
  }
}

CARD_REGISTER_CASE_NO_ENGINE(cardlist, tabsAndPeriodTexts) {
  EXPECT_EQ(StatusTabsToStore(QStringLiteral(
                "alla\tAnsökningar\tKlara för tillv.\tGiltiga\tAvslag\tSpärrade\tMakulerade\tUTGÅNGNA")),
            QString());
  EXPECT_EQ(StatusTabsToStore(QStringLiteral("Alla\tMän")), QStringLiteral("Alla\tMän"));
  // Unknown captions are left out; the fixed order holds.
  EXPECT_EQ(ChosenStatusTabs(QStringLiteral("Män\tOkänd\tAlla")),
            QStringList({QStringLiteral("Alla"), QStringLiteral("Män")}));
  EXPECT_EQ(PeriodBoxText(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-01")), QStringLiteral("2024-01-01"));
  EXPECT_EQ(PeriodBoxText(QStringLiteral("2024-01-01"), QStringLiteral("2024-02-01")),
            QStringLiteral("2024-01-01 - 2024-02-01"));
  QString from, to;
  SplitPeriodBoxText(QStringLiteral("2024-03-04"), from, to);
  EXPECT_EQ(from, QStringLiteral("2024-03-04"));
  EXPECT_EQ(to, QStringLiteral("2024-03-04"));
}

// The main window on the test register, set up as the start-up does.
class CardListWindow : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetUserRights();
    UserRights().rows = QStringList{QStringLiteral("Lägga till/ändra kort\t1\t0")};
    CurrentUser().userType = 1;
    form_ = std::make_unique<TForm1>();
    form_->resize(1200, 720);
    SetSettingsConnection(&frmDB()->ADOConnection1);
    SetSettingsRedirect(true);
    settings_.Set(QStringLiteral("Databas"), QStringLiteral("Flikar"), QString());
    settings_.Set(QStringLiteral("Databas"), QStringLiteral("Sortering"), QStringLiteral("Id_Kort"));
    settings_.Set(QStringLiteral("Utseende"), QStringLiteral("Filter 1"), QString());
    settings_.Set(QStringLiteral("Utseende"), QStringLiteral("Filter 2"), QStringLiteral("Enamn"));
    settings_.Set(QStringLiteral("Utseende"), QStringLiteral("Filter 3"), QStringLiteral("NoSuchColumn"));
    list().ApplySettings(settings_);
    list().FirstSearch();
    list().BuildFieldMenu();
    form_->show();
    QApplication::processEvents();
  }

  void TearDown() override {
    form_.reset();
    SetSettingsConnection(nullptr);
    ResetUserRights();
    CardRegisterCase::TearDown();
  }

  MainCardList &list() { return *form_->CardList; }
  QComboBox *box(int i) { return form_->cbFilter[i]; }

  void selectTab(const QString &caption) { form_->tcStatus->setCurrentIndex(tabIndex(caption)); }
  int tabIndex(const QString &caption) {
    for (int i = 0; i < form_->tcStatus->count(); ++i)
      if (form_->tcStatus->tabText(i) == caption) return i;
    return -1;
  }
  QStringList tabs() {
    QStringList captions;
    for (int i = 0; i < form_->tcStatus->count(); ++i) captions << form_->tcStatus->tabText(i);
    return captions;
  }

  // Selects the card in the grid as a click would.
  void selectCard(qint64 id) {
    RecordSet &set = cards();
    for (int row = 0; row < set.RecordCount(); ++row) {
      if (set.CellValue(row, set.FieldByName(QStringLiteral("Id_Kort"))->Index()).toLongLong() != id) continue;
      const QModelIndex at = form_->DBGrid1->model()->index(row, set.FieldByName(QStringLiteral("Enamn"))->Index());
      form_->DBGrid1->setCurrentIndex(at);
      return;
    }
    ADD_FAILURE() << "card " << id << " not in the list";
  }
  qint64 selectedCard() { return cards().FieldByName(QStringLiteral("Id_Kort"))->AsInteger(); }

  // How many pixels of the card's status cell have the block-service star's
  // colour, as the grid draws them.
  int starPixels(qint64 id) {
    RecordSet &set = cards();
    for (int row = 0; row < set.RecordCount(); ++row) {
      if (set.CellValue(row, set.FieldByName(QStringLiteral("Id_Kort"))->Index()).toLongLong() != id) continue;
      DbGrid *grid = form_->DBGrid1;
      const QRect cell =
          grid->visualRect(grid->model()->index(row, set.FieldByName(QStringLiteral("Status"))->Index()));
      const QImage image = grid->viewport()->grab(cell).toImage();
      int count = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == kBlockServiceStarColour.rgb();
      return count;
    }
    ADD_FAILURE() << "card " << id << " not in the list";
    return 0;
  }

  // Runs the events until the card view's delayed load (200 ms after the
  // last move on a quiet machine) has run: its timer stopped. Up to a minute.
  void waitForCardView() {
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    while (list().timOpenKort.isActive() && clock.elapsed() < ScaledMs(60000))
      QApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  // PostgreSQL: more cards than the list's first window, "Lång0" to
  // "Lång<many - 1>", every one a "Quintus", half of them women.
  void addLongCards(int many) {
    db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, KON, PASSAGE, ENAMN, FNAMN) "
                                "SELECT 1000 + i, 1000 + i, 1, 1, i % 2, 1 + i % 2, 'Lång' || i, 'Quintus' "
                                "FROM generate_series(0, ?) i"),
                 {many - 1});
  }

  // The tally line below the list, as read.
  QString tallyLine() {
    auto *line = form_->findChild<QLabel *>(QStringLiteral("reStat"));
    return line ? line->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))) : QStringLiteral("(no tally line)");
  }

  std::unique_ptr<TForm1> form_;
  MainSettings settings_;
};

#define CARD_LIST_CASE(Suite, Name) CARD_REGISTER_CASE_WITH(Suite, Name, CardListWindow, CaseEngines::Both)

CARD_LIST_CASE(cardlist, startAndShot) {
  // The default tabs, then the chooser tab; the first tab selected.
  EXPECT_EQ(tabs(), ChosenStatusTabs(DefaultStatusTabs()) + QStringList{QString()});
  EXPECT_EQ(form_->tcStatus->currentIndex(), 0);
  // A filter setting naming no column of the card table gives no column.
  EXPECT_EQ(box(1)->toolTip(), QStringLiteral("Enamn"));
  EXPECT_EQ(box(2)->toolTip(), QString());
  EXPECT_EQ(form_->btFilter[2]->text(), QStringLiteral("Alla fält"));
  EXPECT_EQ(form_->btFilter[1]->text(), QStringLiteral("Efternamn"));
  EXPECT_EQ(cards().RecordCount(), 12);  // every card not removed

  list().DBGrid1TitleClick(QStringLiteral("Enamn"));
  const DbGrid *grid = form_->DBGrid1;
  for (const DbGridColumn &column : grid->Columns())
    EXPECT_EQ(column.TitleColor, column.FieldName.compare(QStringLiteral("Enamn"), Qt::CaseInsensitive) == 0
                                     ? QColor(0, 0, 255)
                                     : QColor())
        << column.FieldName.toStdString();
  selectCard(8);
  QApplication::processEvents();
  // The tabs, built before the window was shown, get their room; the filter
  // row keeps to the window's width.
  EXPECT_GT(form_->tcStatus->height(), 0);
  EXPECT_EQ(form_->width(), 1200);
  const QWidget *filterArea = form_->findChild<QWidget *>(QStringLiteral("Panel20"));
  ASSERT_TRUE(filterArea);
  EXPECT_LE(box(2)->geometry().right(), filterArea->width());
  EXPECT_EQ(box(1)->x(), box(0)->geometry().right() + 1 + 4);
  EXPECT_EQ(form_->btFilter[2]->x(), box(2)->x());
  // The teal star on issued cards the block service was not told of (0, 10
  // or none), also on the selected row; never on other statuses.
  for (const auto &[id, star] : {std::pair{3, true}, {8, true}, {10, true}, {9, false}, {4, false}, {5, false}})
    EXPECT_EQ(starPixels(id) > 0, star) << "card " << id;
  SaveTestShot(form_.get());

  // The removed cards, one of them blocked and not yet told: the status
  // picture with the removed mark, the expiry mark and the star.
  ASSERT_EQ(ExecSql(QStringLiteral("update QzData set DizozOvorEzuz = 0 where ID_KORT = 14"), *db_, true), 1);
  settings_.Set(QStringLiteral("Databas"), QStringLiteral("Flikar"), DefaultStatusTabs() + QStringLiteral("\tBorttagna"));
  list().ApplySettings(settings_);
  selectTab(QStringLiteral("Borttagna"));
  EXPECT_EQ(cards().RecordCount(), 3);
  QApplication::processEvents();
  for (const auto &[id, star] : {std::pair{14, true}, {11, false}, {12, false}})
    EXPECT_EQ(starPixels(id) > 0, star) << "card " << id;
  SaveTestShot(form_.get(), QStringLiteral("_removed"));
}

// A screen reader hears the coded cells as what they show: the status with
// its marks, the sex, the passage and the layout; the table tells itself by
// its name.
CARD_LIST_CASE(cardlist, cellsReadAsShown) {
  const RecordSet &set = cards();
  const QAbstractItemModel *model = form_->DBGrid1->model();
  struct Case {
    qint64 card;
    const char *status, *sex, *passage, *layout;
  } cases[] = {
      {1, "Makulerat, utgånget", "Kvinna", "Förare", "Morvik 2003"},
      {5, "Ansökan", "Kvinna", "Passagerare", "Morvik 2010"},
      {8, "Spärrat, *", "Kvinna", "Ej valt", "Morvik 2003"},  // passage 0 shows no picture
      {9, "Giltigt", "Man", "Förare", "Morvik 1999"},  // valid to the day of the register's cases
  };
  for (const Case &c : cases) {
    int row = 0;
    while (row < set.RecordCount() &&
           set.CellValue(row, set.FieldByName(QStringLiteral("Id_Kort"))->Index()).toLongLong() != c.card)
      ++row;
    ASSERT_LT(row, set.RecordCount()) << "card " << c.card;
    const auto heard = [&](const char *field) {
      return model->data(model->index(row, set.FieldByName(QString::fromLatin1(field))->Index()),
                         Qt::AccessibleTextRole)
          .toString();
    };
    EXPECT_EQ(heard("Status"), QString::fromUtf8(c.status)) << "card " << c.card;
    EXPECT_EQ(heard("Kon"), QString::fromUtf8(c.sex)) << "card " << c.card;
    EXPECT_EQ(heard("Passage"), QString::fromUtf8(c.passage)) << "card " << c.card;
    EXPECT_EQ(heard("Layout"), QString::fromUtf8(c.layout)) << "card " << c.card;
    EXPECT_EQ(heard("Enamn"), model->data(model->index(row, set.FieldByName(QStringLiteral("Enamn"))->Index())))
        << "card " << c.card;  // a plain cell reads its text
  }
  EXPECT_EQ(form_->DBGrid1->accessibleName(), QStringLiteral("Kortlista"));
  EXPECT_EQ(form_->DBGrid2->accessibleName(), QStringLiteral("Personens kort"));
}

CARD_LIST_CASE(cardlist, searchKeepsTheSelectedCard) {
  selectCard(10);
  EXPECT_EQ(selectedCard(), 10);
  list().btSokClick();
  EXPECT_EQ(selectedCard(), 10);
  EXPECT_EQ(form_->DBGrid1->currentIndex().row() + 1, cards().RecNo());
  // A card the new list lacks: the first row.
  selectTab(QStringLiteral("Ansökningar"));
  EXPECT_EQ(cards().RecNo(), 1);
  EXPECT_EQ(selectedCard(), 5);
}

// Two double quotes typed in a search box stand for the empty value, as
// "(Tomt)" does: on a text column the cards whose value is empty or NULL,
// on a number column those whose value is NULL.
// The server holds the next statement on the card table (a view in its
// place whose one-shot gate sleeps), as a large register or a slow server
// holds an "Alla fält" search.
void HoldNextListStatement(DbConnection &db, int seconds) {
  if (!db.selectValue(QStringLiteral("SELECT to_regclass('qzdata_held') IS NOT NULL")).toBool()) {
    db.execute(QStringLiteral("CREATE TABLE held_once (n int)"));
    db.execute(QStringLiteral(
        "CREATE FUNCTION held_gate() RETURNS boolean AS $$ DECLARE s int; BEGIN DELETE FROM held_once RETURNING n "
        "INTO s; IF s IS NOT NULL THEN PERFORM pg_sleep(s); END IF; RETURN true; END $$ LANGUAGE plpgsql"));
    db.execute(QStringLiteral("ALTER TABLE QzData RENAME TO qzdata_held"));
    db.execute(QStringLiteral("CREATE VIEW QzData AS SELECT * FROM qzdata_held WHERE (SELECT held_gate())"));
  }
  db.execute(QStringLiteral("DELETE FROM held_once"));
  db.execute(QStringLiteral("INSERT INTO held_once VALUES (?)"), {seconds});
}

// An "Alla fält" search the server works on for longer than the program
// once let a statement run (20 s) shows "Söker..." and then the cards
// found; one cancelled with "Avbryt" leaves the list as it was and says so.
// Before, the program cut the first off itself and showed an empty list
// without a word, and the second had no "Avbryt".
CARD_LIST_CASE(cardlist, slowSearchOnTheServer) {
  if (!onPg()) return;
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  const auto listed = [this] {
    QStringList ids;
    RecordSet &set = cards();
    if (!set.Active()) return ids;
    const int id = set.FieldByName(QStringLiteral("Id_Kort"))->Index();
    for (int row = 0; row < set.RecordCount(); ++row) ids << set.CellValue(row, id).toString();
    return ids;
  };
  UiRecorder ui;
  box(2)->setEditText(QStringLiteral("berg"));
  list().btSokClick();
  const QStringList found = listed();
  ASSERT_FALSE(found.isEmpty());
  ASSERT_LT(found.size(), 12);
  box(2)->setEditText(QString());
  list().btSokClick();
  ASSERT_EQ(listed().size(), 12);
  // The list's count, taken in the background, is not the statement held.
  ASSERT_TRUE(waitForCardCount());

  HoldNextListStatement(*db_, 22);
  box(2)->setEditText(QStringLiteral("berg"));
  {
    const WaitWindowWatch watch(false);
    list().btSokClick();
    EXPECT_EQ(watch.text(), QStringLiteral("Söker..."));
  }
  EXPECT_EQ(listed(), found);
  EXPECT_TRUE(ui.boxes().empty()) << BoxTexts(ui);

  ASSERT_TRUE(waitForCardCount());
  HoldNextListStatement(*db_, 60);
  box(2)->setEditText(QString());
  ui.answerBox(IDOK);
  {
    const WaitWindowWatch watch(true);
    list().btSokClick();
    EXPECT_TRUE(watch.pressed());
  }
  EXPECT_EQ(listed(), found);
  ASSERT_EQ(ui.boxes().size(), 1u) << BoxTexts(ui);
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Väntan på databasservern avbröts innan den hade utfört åtgärden."));
  db_->execute(QStringLiteral("DELETE FROM held_once"));
}

// The session of another connection to this register in which the server
// counts a card list (the tally's statement; the search's words stand too
// far into its text for the server's record of it), or 0. Tests running
// beside this one count in registers of their own on the same server.
int CountingSession(DbConnection &db) {
  return db.selectValue(QStringLiteral("SELECT coalesce(min(pid), 0) FROM pg_stat_activity WHERE state = 'active' AND "
                                       "pid <> pg_backend_pid() AND datname = current_database() AND "
                                       "query LIKE 'SELECT COUNT(*), SUM(CASE %'"))
      .toInt();
}

// Whether the server still works on a statement in the session.
bool SessionWorks(DbConnection &db, int pid) {
  return db.selectValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid = ?"),
                        {pid})
             .toInt() > 0;
}

// The list shows the cards it read at once, and counts them afterwards off
// the window thread: the tally line says so meanwhile, and the grid grows
// to every card when the count comes. A new search, and the end of the
// program, stop a count under way; a count given up never shows. Before,
// the window waited for the count before it showed a card.
CARD_LIST_CASE(cardlist, listShowsBeforeItsCount) {
  if (!onPg()) return;  // the server's sleep holds the count
  const int many = 2500;
  addLongCards(many);
  const auto tally = [this] { return tallyLine(); };
  const QString tallySql = QStringLiteral("%count(*), sum(%");
  QAbstractItemModel *model = form_->DBGrid1->model();
  ASSERT_TRUE(waitForCardCount());

  HoldCardStatements(*db_, tallySql, 3, true);
  box(2)->setEditText(QStringLiteral("Lång"));
  list().btSokClick();
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: räknas..."));
  EXPECT_FALSE(cards().CountKnown());
  EXPECT_EQ(model->rowCount(), kCardListWindowRows);
  EXPECT_TRUE(cards().FieldByName(QStringLiteral("Enamn"))->AsString().startsWith(QStringLiteral("Lång")));
  ASSERT_TRUE(waitForCardCount());
  EXPECT_TRUE(cards().CountKnown());
  EXPECT_EQ(model->rowCount(), many);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 2500 · kvinnor: 1250, män: 1250, passagerare: 1250, förare: 1250"));
  // The rows the count added are read where they are asked for.
  EXPECT_EQ(model->data(model->index(many - 1, cards().FieldByName(QStringLiteral("Enamn"))->Index())).toString(),
            QStringLiteral("Lång2499"));

  // A search while the count of the last one is held: that count is given
  // up, on the server too, and its figures never show.
  HoldCardStatements(*db_, tallySql, 60, true);
  box(2)->setEditText(QStringLiteral("Lång1"));
  list().btSokClick();
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: räknas..."));
  int counting = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (counting = CountingSession(*db_)) != 0; }, ScaledMs(30000)));
  box(2)->setEditText(QStringLiteral("Quintus"));
  list().btSokClick();
  ASSERT_TRUE(waitForCardCount());
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 2500 · kvinnor: 1250, män: 1250, passagerare: 1250, förare: 1250"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !SessionWorks(*db_, counting); }, ScaledMs(30000)))
      << "the server still counts the search that was replaced";
  QTest::qWait(200);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 2500 · kvinnor: 1250, män: 1250, passagerare: 1250, förare: 1250"));

  // The end of the program stops a count under way.
  HoldCardStatements(*db_, tallySql, 60, true);
  box(2)->setEditText(QStringLiteral("Lång2"));
  list().btSokClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return (counting = CountingSession(*db_)) != 0; }, ScaledMs(30000)));
  RequestEnd();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !SessionWorks(*db_, counting); }, ScaledMs(30000)))
      << "the server still counts after the end was asked for";
  EXPECT_TRUE(WaitForWorkerJobs(ScaledMs(30000)));
}

// A count that fails (here the server cancels it) leaves the list with the
// cards it read and the tally line "Antal kort: okänt"; a move beyond them
// counts again and reaches every card. Before, such a list ended at its
// first window for good.
CARD_LIST_CASE(cardlist, failedCountIsTakenAgainByAMoveBeyondTheRowsRead) {
  if (!onPg()) return;  // the server's sleep holds the count
  const int many = 2500;
  addLongCards(many);
  const auto tally = [this] { return tallyLine(); };
  QAbstractItemModel *model = form_->DBGrid1->model();
  ASSERT_TRUE(waitForCardCount());

  HoldCardStatements(*db_, QStringLiteral("%count(*), sum(%"), 60, true);
  box(2)->setEditText(QStringLiteral("Lång"));
  list().btSokClick();
  int counting = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (counting = CountingSession(*db_)) != 0; }, ScaledMs(30000)));
  db_->selectValue(QStringLiteral("SELECT pg_cancel_backend(?)"), {counting});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cards().Counting(); }, ScaledMs(30000)));
  QCoreApplication::processEvents();
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: okänt"));
  EXPECT_FALSE(cards().CountKnown());
  EXPECT_EQ(model->rowCount(), kCardListWindowRows);

  // The list scrolled to its last row read.
  QScrollBar *bar = form_->DBGrid1->verticalScrollBar();
  bar->setValue(bar->maximum());
  EXPECT_TRUE(cards().CountKnown());
  EXPECT_EQ(model->rowCount(), many);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 2500 · kvinnor: 1250, män: 1250, passagerare: 1250, förare: 1250"));
  cards().Last();
  EXPECT_EQ(cards().RecNo(), many);
  EXPECT_EQ(cards().FieldByName(QStringLiteral("Enamn"))->AsString(), QStringLiteral("Lång2499"));

  // Again, taken this time by a move beyond the rows read.
  HoldCardStatements(*db_, QStringLiteral("%count(*), sum(%"), 60, true);
  // (A card kept across the search that lay beyond the first window would
  // wait for the count.)
  cards().First();
  box(2)->setEditText(QStringLiteral("Quintus"));
  list().btSokClick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return CountingSession(*db_) != 0; }, ScaledMs(30000)));
  db_->selectValue(QStringLiteral("SELECT pg_cancel_backend(?)"), {CountingSession(*db_)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cards().Counting(); }, ScaledMs(30000)));
  EXPECT_FALSE(cards().CountKnown());
  cards().Last();
  EXPECT_TRUE(cards().CountKnown());
  EXPECT_EQ(cards().RecNo(), many);

  // A count that a move waits for and "Avbryt" stops: the move stays within
  // the rows read, and the next one counts again.
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  HoldCardStatements(*db_, QStringLiteral("%count(*), sum(%"), 60, true);
  cards().First();
  box(2)->setEditText(QStringLiteral("Lång"));
  list().btSokClick();
  ASSERT_TRUE(cards().Counting());
  {
    const WaitWindowWatch watch(true);
    cards().Last();
    EXPECT_TRUE(watch.pressed());
  }
  EXPECT_FALSE(cards().Counting());
  EXPECT_FALSE(cards().CountKnown());
  EXPECT_EQ(cards().RecNo(), kCardListWindowRows);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: okänt"));
  cards().Last();
  EXPECT_TRUE(cards().CountKnown());
  EXPECT_EQ(cards().RecNo(), many);
  EXPECT_EQ(tally(), QStringLiteral("Antal kort: 2500 · kvinnor: 1250, män: 1250, passagerare: 1250, förare: 1250"));
}

// A search whose time is spread over several statements, none of them a
// second long, shows "Söker..." once it has waited a second. Before, each
// statement was a wait of its own (the count, each run of the sorted
// list's first window) and none showed a window however long they took
// together.
CARD_LIST_CASE(cardlist, searchOfShortStatementsShowsItsWait) {
  if (!onPg()) return;  // the server's sleep holds the statements
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  // Sorted by a column that may be empty: the first window is read in two
  // runs (the cards without a surname, then the others).
  list().DBGrid1TitleClick(QStringLiteral("Enamn"));
  box(2)->setEditText(QStringLiteral("berg"));
  list().btSokClick();
  const int found = cards().RecordCount();
  ASSERT_GT(found, 0);
  box(2)->setEditText(QString());
  list().btSokClick();
  ASSERT_TRUE(waitForCardCount());

  HoldCardStatements(*db_, QStringLiteral("%from qzdata%"), 0.7, false);
  box(2)->setEditText(QStringLiteral("berg"));
  {
    const WaitWindowWatch watch(false);
    list().btSokClick();
    EXPECT_EQ(watch.text(), QStringLiteral("Söker..."));
  }
  HoldCardStatements(*db_, QString(), 0, false);
  ASSERT_TRUE(waitForCardCount());
  EXPECT_EQ(cards().RecordCount(), found);
}

CARD_LIST_CASE(cardlist, twoQuotesSearchTheEmptyValue) {
  // An empty text, as the card editor saves a field left empty.
  db_->execute(QStringLiteral("update QzData set TELEFON = '' where ID_KORT = 9"));
  const auto listed = [this] {
    QList<qint64> ids;
    RecordSet &set = cards();
    for (int row = 0; row < set.RecordCount(); ++row)
      ids << set.CellValue(row, set.FieldByName(QStringLiteral("Id_Kort"))->Index()).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const struct {
    const char *column;
    QList<qint64> cards;
  } cases[] = {
      {"Telefon", {3, 4, 6, 7, 9, 10}},
      {"Coadress", {1, 2, 5, 6, 7, 8, 9, 10, 13, 15}},
      {"DizozOvorEzuz", {3, 5, 6, 7, 15}},
  };
  for (const auto &c : cases) {
    for (const char *typed : {"\"\"", "=\"\"", "(Tomt)"}) {
      SCOPED_TRACE(std::string(c.column) + " " + typed);
      list().SetFilterField(QString::fromLatin1(c.column), form_->btFilter[0]);
      box(0)->setEditText(QString::fromLatin1(typed));
      list().btSokClick();
      EXPECT_EQ(listed(), c.cards);
    }
  }
}

CARD_LIST_CASE(cardlist, filterBoxListLeavesItsOwnValueOut) {
  list().SetFilterField(QStringLiteral("Enamn"), form_->btFilter[0]);
  list().SetFilterField(QStringLiteral("Fnamn"), form_->btFilter[1]);
  box(0)->setEditText(QStringLiteral("Öberg"));
  box(1)->setEditText(QStringLiteral("Erik"));
  list().cbFilter1DropDown(box(1));
  QStringList items;
  for (int i = 0; i < box(1)->count(); ++i) items << box(1)->itemText(i);
  EXPECT_EQ(items, QStringList({QString(), QStringLiteral("Anna"), QStringLiteral("Erik")}));
  EXPECT_EQ(box(1)->currentText(), QStringLiteral("Erik"));  // the typed value stays
  EXPECT_EQ(box(0)->currentText(), QStringLiteral("Öberg"));

  // The tab limits it too.
  selectTab(QStringLiteral("Ansökningar"));
  list().cbFilter1DropDown(box(1));
  EXPECT_EQ(box(1)->count(), 1);
  EXPECT_EQ(box(1)->itemText(0), QString());

  // A box without a column has no list.
  list().SetFilterField(QString(), form_->btFilter[2]);
  box(2)->addItem(QStringLiteral("gammalt"));
  EXPECT_FALSE(list().cbFilter1DropDown(box(2)));
  EXPECT_EQ(box(2)->count(), 0);
}

CARD_LIST_CASE(cardlist, periodBoxShowsOneDateAndSearches) {
  list().SetFilterField(QStringLiteral("Period:Giltigttom"), form_->btFilter[0]);
  EXPECT_EQ(form_->btFilter[0]->text(), QStringLiteral("Period - Giltigt tom"));
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    dialog->findChild<QTabWidget *>(QStringLiteral("pcPeriodType"))->setCurrentIndex(0);
    const auto edits = dialog->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
      if (edit->objectName() == QLatin1String("edFrom")) edit->setText(QStringLiteral("2018-06-11"));
      if (edit->objectName() == QLatin1String("edTom")) edit->setText(QStringLiteral("2018-06-11"));
    }
    dialog->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
    return static_cast<int>(QDialog::Accepted);
  });
  EXPECT_FALSE(list().cbFilter1DropDown(box(0)));  // the picker instead of a list
  EXPECT_EQ(box(0)->currentText(), QStringLiteral("2018-06-11"));
  EXPECT_EQ(box(0)->count(), 1);
  // The search ran with the period: the one card valid to that day.
  EXPECT_EQ(cards().RecordCount(), 1);
  EXPECT_EQ(selectedCard(), 3);
}

CARD_LIST_CASE(cardlist, tabChooser) {
  selectTab(QStringLiteral("Giltiga"));
  const int giltiga = form_->tcStatus->currentIndex();
  const int rows = cards().RecordCount();
  {
    UiRecorder ui;
    ui.answerDialog(QDialog::Rejected);
    form_->tcStatus->setCurrentIndex(form_->tcStatus->count() - 1);
    EXPECT_EQ(ui.calls().size(), 1u);
  }
  EXPECT_EQ(form_->tcStatus->currentIndex(), giltiga);
  EXPECT_EQ(list().LastTabIndex(), giltiga);
  EXPECT_EQ(cards().RecordCount(), rows);
  EXPECT_EQ(LastCardListWhere().contains(QStringLiteral("Status")), true);

  // Choosing "Män" as well, then exactly the default tabs again.
  const auto choose = [this](const QStringList &ticked) {
    UiRecorder ui;
    ui.answerDialog([ticked](QDialog *dialog) {
      auto *items = dialog->findChild<QListWidget *>();
      for (int i = 0; i < items->count(); ++i)
        items->item(i)->setCheckState(ticked.contains(items->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
      return static_cast<int>(QDialog::Accepted);
    });
    form_->tcStatus->setCurrentIndex(form_->tcStatus->count() - 1);
  };
  choose(ChosenStatusTabs(DefaultStatusTabs()) << QStringLiteral("Män"));
  EXPECT_TRUE(tabs().contains(QStringLiteral("Män")));
  EXPECT_EQ(ReadSettingList(QStringLiteral("Databas"), QStringLiteral("Flikar"), QString()),
            DefaultStatusTabs().replace(QStringLiteral("Utgångna"), QStringLiteral("Utgångna\tMän")));
  choose(ChosenStatusTabs(DefaultStatusTabs()));
  EXPECT_FALSE(tabs().contains(QStringLiteral("Män")));
  EXPECT_EQ(SelectSingleValue(QStringLiteral("Value"), QStringLiteral("Settings"),
                              QStringLiteral("Name = 'Flikar'"), *db_),
            QString());
  EXPECT_TRUE(list().Flikar().compare(DefaultStatusTabs(), Qt::CaseInsensitive) == 0);
}

CARD_LIST_CASE(cardlist, fieldmenu) {
  RegisterUnit().HiddenColumns.clear();  // every date column shown
  list().btSokClick();
  list().BuildFieldMenu();
  QMenu *menu = form_->findChild<QMenu *>(QStringLiteral("pmFields"));
  ASSERT_TRUE(menu);
  QStringList hints;
  QMenu *period = nullptr;
  for (QAction *item : menu->actions().mid(4)) {
    hints << item->property("hint").toString();
    EXPECT_EQ(item->icon().isNull(), item->data().toInt() < 0) << hints.last().toStdString();
  }
  for (QAction *item : menu->actions())
    if (item->objectName() == QLatin1String("miPeriod")) period = item->menu();
  QStringList visible;
  for (int i = 0; i < cards().FieldCount(); ++i)
    if (cards().Field(i)->Visible()) visible << cards().Field(i)->FieldName();
  EXPECT_EQ(hints, visible);
  ASSERT_TRUE(period);
  QStringList periods;
  for (QAction *item : period->actions()) periods << item->property("hint").toString().toUpper();
  periods.sort();
  EXPECT_EQ(periods, QStringList({"PERIOD:GILTIGTFRM", "PERIOD:GILTIGTTOM", "PERIOD:SENAST", "PERIOD:SKAPAT",
                                  "PERIOD:UTFARDAT", "PERIOD:UTSKRIVET"}));
  // Images by simple type: "Enamn" text, "Giltigttom" a date.
  for (QAction *item : menu->actions().mid(4)) {
    const QString hint = item->property("hint").toString().toUpper();
    if (hint == QLatin1String("ENAMN")) EXPECT_EQ(item->data().toInt(), 0);
    if (hint == QLatin1String("ID_KORT")) EXPECT_EQ(item->data().toInt(), 1);
  }

  // A period column from the submenu captions its button after the column.
  list().SetFilterField(QStringLiteral("Period:Giltigttom"), form_->btFilter[0]);
  EXPECT_EQ(form_->btFilter[0]->text(), QStringLiteral("Period - Giltigt tom"));
  EXPECT_EQ(box(0)->toolTip(), QStringLiteral("Period:Giltigttom"));

  // Choosing "Alla fält" from button 2's menu.
  list().plFilter1Click(form_->btFilter[1]);
  ASSERT_TRUE(menu->defaultAction());
  EXPECT_EQ(menu->defaultAction()->property("hint").toString().toUpper(), QStringLiteral("ENAMN"));
  menu->hide();
  form_->Command(QStringLiteral("miAllFields"))->trigger();
  EXPECT_EQ(box(1)->toolTip(), QString());
  EXPECT_EQ(form_->btFilter[1]->text(), QStringLiteral("Alla fält"));

  // A caption with "&" shows it on the menu item and the button ("&&"); the
  // item keeps the column's name as its hint.
  QAction *postal = nullptr;
  for (QAction *item : menu->actions())
    if (item->property("hint").toString().compare(QLatin1String("Postnrort"), Qt::CaseInsensitive) == 0) postal = item;
  ASSERT_TRUE(postal);
  EXPECT_EQ(postal->text(), QStringLiteral("Postnr && ort"));
  postal->trigger();
  EXPECT_EQ(box(1)->toolTip().toUpper(), QStringLiteral("POSTNRORT"));
  EXPECT_EQ(form_->btFilter[1]->text(), QStringLiteral("Postnr && ort"));
  for (const QString &line : RawCaptions(form_.get()))
    EXPECT_FALSE(HasLoneHotkeyMark(line.section(QLatin1Char('\t'), 3))) << line.toStdString();
}

CARD_LIST_CASE(cardlist, replacevalues) {
  const QString status = GetReplaceValueList(QStringLiteral("status"));
  EXPECT_TRUE(status.startsWith(QStringLiteral("!!AliasValues\t")));
  EXPECT_TRUE(status.contains(QStringLiteral("3=(Spärrat)\t")));
  EXPECT_TRUE(status.contains(QStringLiteral("5=(Ansökningar)\t")));
  const QString names = GetReplaceValueList(QStringLiteral("Fnamn"));
  EXPECT_TRUE(names.contains(QStringLiteral("Karin")));
  EXPECT_TRUE(names.contains(QStringLiteral("Östen")));
  EXPECT_EQ(GetReplaceValueList(QStringLiteral("x; drop table QzData")), QString());
}

CARD_LIST_CASE(cardlist, columnMovesAndWheel) {
  // Moving a column stores the new order at once.
  QHeaderView *header = form_->DBGrid1->horizontalHeader();
  const int enamn = cards().FieldByName(QStringLiteral("Enamn"))->Index();
  header->moveSection(header->visualIndex(enamn), 0);
  EXPECT_TRUE(RegisterUnit().ColumnOrder.startsWith(QStringLiteral("ENAMN\t"), Qt::CaseInsensitive))
      << RegisterUnit().ColumnOrder.toStdString();
  // One row per wheel notch: down for a turn towards the user, up for the other.
  selectCard(5);
  const int row = cards().RecNo();
  const auto turn = [this](int delta) {
    QWidget *viewport = form_->DBGrid1->viewport();
    QWheelEvent wheel(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  };
  turn(-120);
  EXPECT_EQ(cards().RecNo(), row + 1);
  turn(120);
  turn(120);
  EXPECT_EQ(cards().RecNo(), row - 1);
}

CARD_LIST_CASE(cardlist, popupRights) {
  selectCard(2);
  list().pmListPopup();
  QAction *changeStatus = form_->Command(QStringLiteral("miChangeStatus"));
  QAction *earlierStatus = form_->Command(QStringLiteral("miKortChangeStatus"));
  ASSERT_TRUE(changeStatus && earlierStatus);
  EXPECT_TRUE(changeStatus->isEnabled());
  for (QAction *item : changeStatus->menu()->actions())
    EXPECT_EQ(item->isEnabled(), item->data().toInt() != 1) << item->text().toStdString();
  LoadEarlierCards(1, 2);
  list().pmKortListPopup();
  EXPECT_TRUE(earlierStatus->isEnabled());
  EXPECT_TRUE(form_->Command(QStringLiteral("miVisaKort"))->isEnabled());

  // A user without the right: both status menus off, "Visa kort" still on.
  CurrentUser().userType = 2;
  list().pmListPopup();
  list().pmKortListPopup();
  EXPECT_FALSE(changeStatus->isEnabled());
  EXPECT_FALSE(earlierStatus->isEnabled());
  EXPECT_TRUE(form_->Command(QStringLiteral("miVisaKort"))->isEnabled());
}

CARD_LIST_CASE(cardview, loadsOnceForTheLastCard) {
  CardPages &pages = list().Pages();
  waitForCardView();
  const int before = pages.Loads();
  const qint64 ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (const qint64 id : ids) {
    selectCard(id);
    // Letting events run without sleeping keeps the test independent of how
    // busy the machine is.
    QApplication::processEvents();
  }
  EXPECT_TRUE(list().timOpenKort.isActive());  // the last move restarted the wait
  EXPECT_EQ(pages.Loads(), before);
  waitForCardView();
  EXPECT_EQ(pages.Loads(), before + 1);
  EXPECT_EQ(list().CurrentCardId(), QStringLiteral("10"));
  EXPECT_EQ(form_->findChild<QLabel *>(QStringLiteral("ImFoto"))->toolTip(), QStringLiteral("6"));
  EXPECT_EQ(frmDB()->TKortTidigare.RecordCount(), 2);
  EXPECT_EQ(form_->findChild<QLabel *>(QStringLiteral("laSelectedPersonCardCount"))->text(), QStringLiteral("2"));
}

// A search that finds no card leaves nothing of the card shown before: not
// its holder's note, pictures, earlier cards or their count, nor its log.
CARD_LIST_CASE(cardview, emptiedListClearsThePanes) {
  CardPages &pages = list().Pages();
  QImage photo(60, 80, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  ASSERT_TRUE(SavePersonImages(*db_, 1, photo, QImage()));
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Notes (NoteType, id, Data) values (1, 1, 'Ringer före besök')"), *db_,
                    true),
            1);
  selectCard(2);
  pages.LoadCardView();
  auto *count = form_->findChild<QLabel *>(QStringLiteral("laSelectedPersonCardCount"));
  auto *person = form_->findChild<QPlainTextEdit *>(QStringLiteral("mPerson"));
  auto *foto = form_->findChild<QLabel *>(QStringLiteral("ImFoto"));
  ASSERT_FALSE(count->text().isEmpty());
  ASSERT_FALSE(foto->pixmap().isNull());
  ASSERT_EQ(person->toPlainText(), QStringLiteral("Ringer före besök"));

  box(1)->setEditText(QStringLiteral("Zzzz"));
  list().btSokClick();
  QApplication::processEvents();
  ASSERT_TRUE(cards().IsEmpty());
  EXPECT_TRUE(count->text().isEmpty()) << count->text().toStdString();
  EXPECT_TRUE(person->toPlainText().isEmpty());
  EXPECT_TRUE(form_->findChild<QPlainTextEdit *>(QStringLiteral("mKort"))->toPlainText().isEmpty());
  EXPECT_TRUE(foto->pixmap().isNull());
  EXPECT_FALSE(frmDB()->TKortTidigare.Active());
  EXPECT_FALSE(form_->findChild<QWidget *>(QStringLiteral("pKort"))->isVisible());
  EXPECT_FALSE(form_->Command(QStringLiteral("btEdit"))->isEnabled());

  // The card found again is shown again.
  box(1)->setEditText(QString());
  list().btSokClick();
  waitForCardView();
  EXPECT_FALSE(count->text().isEmpty());
}

CARD_LIST_CASE(cardview, notesAttachmentsAndPictures) {
  CardPages &pages = list().Pages();
  QWidget *notes = form_->findChild<QWidget *>(QStringLiteral("tsAnt"));
  QWidget *attachments = form_->findChild<QWidget *>(QStringLiteral("tsAttachments"));
  QImage photo(60, 80, QImage::Format_RGB32);
  photo.fill(Qt::darkCyan);
  ASSERT_TRUE(SavePersonImages(*db_, 1, photo, QImage()));
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Attachments (PersonID, FileName) values (1, 'a.pdf')"), *db_, true), 1);

  selectCard(2);
  pages.LoadCardView();
  EXPECT_EQ(pages.PageIcon(notes), kNoNotesIcon);
  EXPECT_EQ(pages.PageIcon(attachments), kAttachmentsIcon);
  auto *foto = form_->findChild<QLabel *>(QStringLiteral("ImFoto"));
  EXPECT_EQ(foto->toolTip(), QStringLiteral("1"));
  EXPECT_EQ(foto->pixmap().size(), QSize(60, 80));

  ASSERT_EQ(ExecSql(QStringLiteral("delete from Attachments"), *db_, true), 1);
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Notes (NoteType, id, Data) values (0, 3, 'Ring först')"), *db_, true), 1);
  selectCard(3);  // holder 2: no pictures, no attachments, a card note
  pages.LoadCardView();
  EXPECT_EQ(pages.PageIcon(attachments), kNoAttachmentsIcon);
  EXPECT_EQ(pages.PageIcon(notes), kNotesIcon);
  EXPECT_TRUE(foto->pixmap().isNull());
  EXPECT_EQ(foto->toolTip(), QStringLiteral("2"));
  form_->PageControl1->setCurrentWidget(notes);
  QApplication::processEvents();
  SaveTestShot(form_.get(), QStringLiteral("_notes"));
}

CARD_LIST_CASE(cardview, logPageNewestFirst) {
  for (const char *row : {"(1, 2, 1, 1, 'kalle', '2016-02-10 10:00:00')", "(3, 2, 1, 1, 'lisa', '2017-01-01 09:00:00')",
                          "(4, 2, 1, 1, 'kalle', '2017-02-01 08:00:00')", "(1, 3, 2, 1, 'lisa', '2013-06-01 08:00:00')"})
    ASSERT_EQ(ExecSql(QStringLiteral("insert into Log (LogType, id, pid, status, LogUser, LogDate) values ") +
                          QString::fromLatin1(row),
                      *db_, true),
              1);
  selectCard(2);
  form_->PageControl1->setCurrentWidget(form_->findChild<QWidget *>(QStringLiteral("tsLog")));
  RecordSet &log = list().Pages().ADOQLog();
  ASSERT_TRUE(log.Active());
  std::unique_ptr<RecordSet> expected;
  ASSERT_TRUE(OpenQuery(QStringLiteral("select LogID from Log where id=2 order by LogID desc"), *db_, true, expected));
  QStringList shown, wanted;
  for (log.First(); !log.Eof(); log.Next()) shown << log.FieldByName(QStringLiteral("LogID"))->AsString();
  for (expected->First(); !expected->Eof(); expected->Next()) wanted << expected->Field(0)->AsString();
  EXPECT_EQ(shown, wanted);
  EXPECT_EQ(shown.size(), 3);
  const DbGrid *grid = form_->findChild<DbGrid *>(QStringLiteral("dbgLog"));
  ASSERT_GE(grid->FindColumn(QStringLiteral("LogType")), 0);
  EXPECT_EQ(grid->model()->headerData(log.FieldByName(QStringLiteral("LogType"))->Index(), Qt::Horizontal).toString(),
            QStringLiteral("Händelse"));
  EXPECT_EQ(grid->Columns().at(grid->FindColumn(QStringLiteral("LogType"))).Width, 72);
  // A screen reader hears the events and the statuses as the page shows them.
  QStringList heard;
  for (int row = 0; row < 3; ++row)
    for (const char *field : {"LogType", "Status"})
      heard << grid->model()
                   ->data(grid->model()->index(row, log.FieldByName(QString::fromLatin1(field))->Index()),
                          Qt::AccessibleTextRole)
                   .toString();
  EXPECT_EQ(heard, (QStringList{QStringLiteral("Utskrivet"), QStringLiteral("Giltigt"), QStringLiteral("Ändrat"),
                                QStringLiteral("Giltigt"), QStringLiteral("Skapat"), QStringLiteral("Giltigt")}));
  // Moving the selection reloads the shown log at once.
  selectCard(3);
  EXPECT_EQ(log.RecordCount(), 1);
  selectCard(2);
  QApplication::processEvents();
  SaveTestShot(form_.get(), QStringLiteral("_log"));
}

CARD_LIST_CASE(cardview, issuerLogoRefreshedWhenItsPathChanges) {
  const auto picture = [this](const char *name, QColor colour) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir_.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path));
    return path;
  };
  const QString red = picture("red.png", Qt::red);
  const QString blue = picture("blue.png", Qt::blue);
  const QString later = dir_.filePath(QStringLiteral("later.png"));
  const QString layout = dir_.filePath(QStringLiteral("logo.vxa"));
  {
    QFile file(layout);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xEF\xBB\xBFtypcsz\twid86,00\thei54,00\r\n"
               "typpho\tlft60,00\ttop4,00\twid20,00\thei20,00\tkndDB\tdatkommunlogo[DB]\r\n");
  }
  CardPages &pages = list().Pages();
  pages.LoadCardView();
  list().timOpenKort.stop();
  QWidget *front = form_->findChild<QWidget *>(QStringLiteral("pFram"));
  QWidget *back = form_->findChild<QWidget *>(QStringLiteral("pBak"));
  ASSERT_TRUE(ShowLayoutOnPanel(layout, FrontPanel(front), BackPanel(back)));
  // The outline and the background stay on a panel the layout is built on.
  EXPECT_TRUE(front->findChild<QWidget *>(QStringLiteral("pbFront")));
  EXPECT_TRUE(front->findChild<QWidget *>(QStringLiteral("ImBakFram")));
  ImageControl *logo = nullptr;
  for (QObject *child : front->children())
    if (auto *image = dynamic_cast<ImageControl *>(child)) logo = image;
  ASSERT_TRUE(logo);
  const auto shown = [logo] {
    const QImage image = logo->picture().toImage();
    return image.isNull() ? QRgb(0) : image.pixel(image.width() / 2, image.height() / 2);
  };

  // A print left the old logo in the print values; the start-up refreshes
  // the view with the issuer's logo.
  SetPrintVariable(QStringLiteral("kommunlogo"), red);
  IssuerSettingsState().logo = blue;
  list().FirstSearch();
  EXPECT_EQ(shown(), qRgb(0, 0, 255));
  EXPECT_EQ(PermitLayoutUnit().logoPath, blue);
  // A logo file that does not exist: remembered, the view unchanged.
  IssuerSettingsState().logo = later;
  pages.RefreshIssuerLogo();
  EXPECT_EQ(PermitLayoutUnit().logoPath, later);
  EXPECT_EQ(shown(), qRgb(0, 0, 255));
  // Its file appears: the same path refreshes nothing.
  picture("later.png", Qt::green);
  pages.RefreshIssuerLogo();
  EXPECT_EQ(shown(), qRgb(0, 0, 255));
  // Another path does.
  IssuerSettingsState().logo = red;
  pages.RefreshIssuerLogo();
  EXPECT_EQ(shown(), qRgb(255, 0, 0));
  form_->PageControl1->setCurrentWidget(form_->findChild<QWidget *>(QStringLiteral("tsKort")));
  QApplication::processEvents();
  SaveTestShot(form_.get(), QStringLiteral("_card"));
}

}  // namespace

namespace {

// About two seconds of the engine's work, waited for on the window thread
// as the list's own search is.
QString TwoSecondsWork(bool pg) {
  return pg ? QStringLiteral("SELECT pg_sleep(2)")
            : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 5000000) SELECT COUNT(*) FROM n");
}

}  // namespace

// A title click and a click on another row while the register's connection
// waits: the click on the title is set aside (the list keeps its order and
// its cards), the row chosen stays chosen, and once the wait has ended the
// card view shows that holder's data. Before, the title click closed the
// list and its refused search left it empty; the card view loaded inside
// the wait, had every read refused and showed the holder without his note
// and cards (or the program crashed closing the connection under its
// statement).
CARD_LIST_CASE(cardlist, clicksDuringAWaitLeaveTheListAndLoadTheChosenCard) {
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  UiRecorder ui;
  ASSERT_EQ(ExecSql(QStringLiteral("insert into Notes (NoteType, id, Data) values (1, 1, 'Ringer före besök')"), *db_,
                    true),
            1);
  selectCard(3);
  waitForCardView();
  auto *person = form_->findChild<QPlainTextEdit *>(QStringLiteral("mPerson"));
  auto *count = form_->findChild<QLabel *>(QStringLiteral("laSelectedPersonCardCount"));
  ASSERT_EQ(person->toPlainText(), QString());
  const auto listed = [this] {
    QStringList ids;
    RecordSet &set = cards();
    if (!set.Active()) return ids;
    const int id = set.FieldByName(QStringLiteral("Id_Kort"))->Index();
    for (int row = 0; row < set.RecordCount(); ++row) ids << set.CellValue(row, id).toString();
    return ids;
  };
  const QStringList before = listed();
  ASSERT_EQ(before.size(), 12);
  const QString sort = GetCardSortField();

  bool during = false;
  QTimer::singleShot(200, form_.get(), [&] {
    during = WindowWaitUnderWay();
    QHeaderView *titles = form_->DBGrid1->horizontalHeader();
    const int enamn = cards().FieldByName(QStringLiteral("Enamn"))->Index();
    const QPoint onTitle(titles->sectionViewportPosition(titles->visualIndex(enamn)) + 5, titles->height() / 2);
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, onTitle);
    // As a click that reaches the handler itself (an accessibility action).
    list().DBGrid1TitleClick(QStringLiteral("Enamn"));
    selectCard(2);  // holder 1
  });
  GuardUi([&] { frmDB()->ADOConnection1.select(TwoSecondsWork(onPg())); });
  ASSERT_TRUE(during);
  EXPECT_EQ(listed(), before) << "the list lost its cards or its order";
  EXPECT_EQ(GetCardSortField(), sort);
  EXPECT_TRUE(QTest::qWaitFor([&] { return person->toPlainText() == QStringLiteral("Ringer före besök"); }, ScaledMs(20000)))
      << "the card view shows the holder without his note: " << person->toPlainText().toStdString();
  waitForCardView();
  EXPECT_EQ(list().CurrentCardId(), QStringLiteral("2"));
  EXPECT_EQ(count->text(), QString::number(frmDB()->TKortTidigare.RecordCount()));
  EXPECT_GT(frmDB()->TKortTidigare.RecordCount(), 0);
  EXPECT_TRUE(ui.boxes().empty()) << BoxTexts(ui);
}

// The main window's close request (its close button, Alt+F4) during a wait
// closes it once the wait has ended, and its place and size are saved then.
// Before, it saved them inside the wait, where the register refused them.
CARD_LIST_CASE(cardlist, closeDuringAWaitSavesTheWindowAfterIt) {
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  UiRecorder ui;
  form_->resize(1010, 690);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  // As the window took it (it keeps a least height of its own).
  const QSize size = form_->size();
  ASSERT_NE(size, kMainWindowDesignSize);
  bool during = false;
  QTimer::singleShot(200, form_.get(), [&] {
    during = WindowWaitUnderWay();
    QCloseEvent close;
    QCoreApplication::sendEvent(form_->windowHandle(), &close);
  });
  GuardUi([&] { frmDB()->ADOConnection1.select(TwoSecondsWork(onPg())); });
  ASSERT_TRUE(during);
  EXPECT_TRUE(form_->isVisible()) << "the window closed inside the wait";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->isVisible(); }, ScaledMs(20000))) << "the close request was dropped";
  const MainSettings stored = ReadMainSettings(MainSettingsContext{kMainWindowDesignSize, false, false});
  EXPECT_EQ(stored.Integer(QStringLiteral("Utseende"), QStringLiteral("Width")), size.width());
  EXPECT_EQ(stored.Integer(QStringLiteral("Utseende"), QStringLiteral("Height")), size.height());
  EXPECT_TRUE(ui.boxes().empty()) << BoxTexts(ui);
}
