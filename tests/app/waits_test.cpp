// Random input while the register is held by another connection and the
// program waits for it: a search, a save through the card editor, a
// removal, the card view's read and the pack, each held for 1.5 to 3 s,
// with clicks, keys, typing, close requests, title and row clicks, page
// tabs and menu keys thrown at the main window and the editor meanwhile
// (seeded, so a failure can be run again). The program neither crashes nor
// hangs, shows no box but what the work itself tells, keeps its list as the
// register has it and stores exactly what was saved, once.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "app/cardlist/card_pages.h"
#include "commands_fixture.h"
#include "common/messages/ui_hook.h"
#include "common/ui/window_wait_reporter.h"
#include "database/sqlite_journal.h"
#include "records/block/block_reason.h"
#include "records/editor/edit_kort.h"

namespace {

// The register held by a connection of its own on a thread of its own:
// SQLite's file locked exclusively (its rollback journal lets no reader
// past such a lock), PostgreSQL's card table locked against every other
// statement on it.
class WaitsRegisterHold {
 public:
  WaitsRegisterHold(bool pg, QString target) : pg_(pg), target_(std::move(target)) {}
  ~WaitsRegisterHold() { end(); }

  // Holds the register for ms from now on; returns once it is held.
  void hold(int ms) {
    end();
    held_ = false;
    thread_ = std::thread([this, ms] { pg_ ? holdPg(ms) : holdSqlite(ms); held_ = true; });
    while (!locked_.load() && !held_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  bool failed() const { return failed_.load(); }

 private:
  void end() {
    if (thread_.joinable()) thread_.join();
    locked_ = false;
  }
  void holdSqlite(int ms) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(target_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      failed_ = true;
      sqlite3_close(db);
      return;
    }
    sqlite3_busy_timeout(db, 10000);
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
      failed_ = true;
    } else {
      locked_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
  }
  void holdPg(int ms) {
    DbConnection db;
    try {
      db.open(target_);
      db.beginWrite();
      db.execute(QStringLiteral("LOCK TABLE QzData IN ACCESS EXCLUSIVE MODE"));
      locked_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      db.commit();
    } catch (const DbError &) {
      failed_ = true;
    }
    db.close();
  }

  bool pg_;
  QString target_;
  std::thread thread_;
  std::atomic<bool> locked_{false};
  std::atomic<bool> held_{false};
  std::atomic<bool> failed_{false};
};

class WaitsCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  void SetUp() override {
    ForceSQLiteRollbackJournal(true);
    CommandsCase::SetUp();
  }
  void TearDown() override {
    CommandsCase::TearDown();
    ForceSQLiteRollbackJournal(false);
  }
};

const QString kWaitsCancelled = QStringLiteral("Väntan på databasservern avbröts innan den hade utfört åtgärden.");

TdlgEditKort *OpenEditor() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (auto *editor = dynamic_cast<TdlgEditKort *>(window); editor && editor->isVisible()) return editor;
  return nullptr;
}

QPushButton *WaitAvbryt() {
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String("dlgWait") && window->isVisible())
      for (QPushButton *button : window->findChildren<QPushButton *>())
        if (button->text() == QLatin1String("Avbryt") && button->isEnabled()) return button;
  return nullptr;
}

}  // namespace

CARD_REGISTER_CASE_WITH(waits, RandomInputWhileTheRegisterIsHeld, WaitsCase, CaseEngines::Both) {
  InstallWindowWaitReporter();
  struct Back {
    ~Back() { SetWaitReporter(nullptr); }
  } back;
  WaitsRegisterHold holder(onPg(), onPg() ? scratchConnectionString() : sqliteFile());
  ASSERT_TRUE(form_->CardList->SelectStatusTabByCaption(QStringLiteral("Alla")));
  form_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));

  // Every box is answered OK and kept; the dialog of the round answers as
  // it is told.
  QStringList boxes;
  std::function<int(QDialog *)> dialogAnswer;
  UiHook hook;
  hook.messageBox = [&](const QString &text, const QString &, unsigned, unsigned) {
    boxes << text;
    return 1;
  };
  hook.modalDialog = [&](QDialog *dialog) { return dialogAnswer ? dialogAnswer(dialog) : int(QDialog::Rejected); };
  const UiHook previous = SetUiHook(hook);
  struct Restore {
    const UiHook &previous;
    ~Restore() { SetUiHook(previous); }
  } restore{previous};

  std::mt19937 random(20261217u);
  const auto chance = [&](int outOf) { return std::uniform_int_distribution<int>(0, outOf - 1)(random) == 0; };
  const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
  int inputs = 0;
  bool avbrytPressed = false;
  // One input every few milliseconds while a wait is under way.
  QTimer injector;
  QObject::connect(&injector, &QTimer::timeout, [&] {
    if (!WindowWaitUnderWay()) return;
    ++inputs;
    TdlgEditKort *editor = OpenEditor();
    DbGrid *grid = form_->DBGrid1;
    switch (pick(11)) {
      case 0:
        if (editor) QTest::mouseClick(editor->btOK, Qt::LeftButton);
        break;
      case 1:
        // "Avbryt" now and then: what it cancels is told and nothing more.
        if (QPushButton *avbryt = WaitAvbryt(); avbryt && chance(40)) {
          avbrytPressed = true;
          QTest::mouseClick(avbryt, Qt::LeftButton);
        }
        break;
      case 2:
        QTest::keyClick(editor ? static_cast<QWidget *>(editor) : form_.get(), Qt::Key_Return);
        break;
      case 3:
        QTest::keyClick(editor ? static_cast<QWidget *>(editor) : form_.get(), Qt::Key_Escape);
        break;
      case 4:
        if (editor && editor->windowHandle()) {
          QCloseEvent close;
          QCoreApplication::sendEvent(editor->windowHandle(), &close);
        }
        break;
      case 5: {
        QHeaderView *titles = grid->horizontalHeader();
        if (titles->count() == 0) break;
        const int section = pick(std::min(titles->count(), 8));
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(section) + 3, titles->height() / 2));
        break;
      }
      case 6: {
        const int rows = grid->model() ? grid->model()->rowCount() : 0;
        if (rows == 0) break;
        const QRect cell = grid->visualRect(grid->model()->index(pick(rows), 1));
        if (cell.isValid()) QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        break;
      }
      case 7:
        if (QLineEdit *line = form_->cbFilter[pick(3)]->lineEdit()) QTest::keyClicks(line, QStringLiteral("a"));
        break;
      case 8: {
        QTabWidget *pages = editor ? editor->PageControl1 : form_->PageControl1;
        if (pages && pages->count() > 0)
          QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(pick(pages->count())).center());
        break;
      }
      case 9:
        QTest::keyClick(form_.get(), pick(2) ? Qt::Key_D : Qt::Key_A, Qt::AltModifier);
        break;
      default:
        QTest::keyClick(grid, pick(2) ? Qt::Key_End : Qt::Key_Down, pick(2) ? Qt::ControlModifier : Qt::NoModifier);
        break;
    }
  });
  injector.start(8);

  const auto heldFor = [&] { return 1500 + pick(1501); };
  const auto listMatchesRegister = [&](const char *after) {
    RecordSet &list = cards();
    ASSERT_TRUE(list.Active()) << "the list is closed after " << after;
    EXPECT_EQ(list.RecordCount(), count(QStringLiteral("select count(*) from QzData where STATUS > -1"))) << after;
    const int id = list.FieldByName(QStringLiteral("Id_Kort"))->Index();
    for (int row = 0; row < list.RecordCount(); ++row)
      EXPECT_FALSE(list.CellText(row, id).isEmpty()) << "row " << row << " is blank after " << after;
    EXPECT_EQ(list.ReadError(), QString()) << after;
  };
  const qint64 cardsBefore = count(QStringLiteral("select count(*) from QzData"));
  std::map<qint64, QString> saved;  // card: the address OK stored
  bool removed = false;
  bool removalRound = false;

  for (int round = 0; round < 10; ++round) {
    avbrytPressed = false;
    const int kind = round % 5;
    const char *what = "";
    switch (kind) {
      case 0: {
        what = "a search";
        holder.hold(heldFor());
        form_->CardList->btSokClick();
        break;
      }
      case 1: {
        what = "a save";
        goTo(cards(), round == 1 ? 2 : 5);
        const qint64 card = cards().FieldByName(QStringLiteral("id_kort"))->AsInteger();
        const QString address = QStringLiteral("Gata %1").arg(round);
        dialogAnswer = [&, card, address](QDialog *dialog) {
          auto *editor = dynamic_cast<TdlgEditKort *>(dialog);
          if (!editor) return int(QDialog::Rejected);
          editor->show();
          editor->eUtadress->setText(address);
          holder.hold(heldFor());
          editor->btOKClick();
          const bool accepted = editor->result() == QDialog::Accepted;
          if (accepted) saved[card] = address;
          editor->hide();
          return accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        form_->btEditClick();
        dialogAnswer = nullptr;
        break;
      }
      case 2: {
        if (removalRound) {
          // The second time round: the pack instead.
          what = "a pack";
          holder.hold(heldFor());
          form_->Command(QStringLiteral("Packaochreparera1"))->trigger();
          break;
        }
        removalRound = true;
        what = "a removal";
        // Card 3 expired the day before the register's today.
        goTo(cards(), 3);
        dialogAnswer = [&](QDialog *dialog) {
          auto *remove = dynamic_cast<TdlgDelete *>(dialog);
          if (!remove) return int(QDialog::Rejected);
          remove->rbCard->setChecked(true);
          holder.hold(heldFor());
          return int(QDialog::Accepted);
        };
        form_->Command(QStringLiteral("abortperson1"))->trigger();
        dialogAnswer = nullptr;
        removed = count(QStringLiteral("select STATUS from QzData where ID_KORT = 3")) == -1;
        break;
      }
      case 3: {
        what = "the card view's read";
        CardPages &pages = form_->CardList->Pages();
        const int loads = pages.Loads();
        goTo(cards(), round == 3 ? 6 : 8);
        form_->CardList->DS1DataChange();
        holder.hold(heldFor());
        EXPECT_TRUE(QTest::qWaitFor([&] { return pages.Loads() > loads && !WindowWaitUnderWay(); }, 60000))
            << "the card view was not loaded";
        break;
      }
      default: {
        what = "a pack";
        holder.hold(heldFor());
        form_->Command(QStringLiteral("Packaochreparera1"))->trigger();
        break;
      }
    }
    // What was put off during the wait runs now.
    ASSERT_TRUE(QTest::qWaitFor([] { return !WindowWaitUnderWay(); }, 60000)) << what << " never ended";
    QTest::qWait(300);
    EXPECT_FALSE(holder.failed()) << "the register could not be held for " << what;
    for (const QString &box : boxes)
      EXPECT_TRUE((avbrytPressed && box.contains(kWaitsCancelled)) || box.startsWith(QStringLiteral("Databasen är")))
          << "a box during " << what << ": " << box.toStdString();
    boxes.clear();
    // A search cancelled after a removal leaves the list as it was.
    if (!avbrytPressed) listMatchesRegister(what);
    if (!form_->isVisible()) form_->show();
  }
  injector.stop();

  EXPECT_GE(inputs, 500) << "too few inputs came during the waits";
  EXPECT_EQ(count(QStringLiteral("select count(*) from QzData")), cardsBefore) << "a card was stored twice or lost";
  for (const auto &[card, address] : saved)
    EXPECT_EQ(value(QStringLiteral("select UTADRESS from QzData where ID_KORT = ?"), {card}).toString(), address);
  if (removed) EXPECT_EQ(count(QStringLiteral("select count(*) from QzData where ID_KORT = 3 and STATUS = -1")), 1);
}
