// The main window on the test card register: the card list queried, the
// system user logged in as "kalle", and a recorder answering every box and
// dialog.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabBar>
#include <QMenu>
#include <QRegularExpression>
#include <QThread>
#include <memory>
#include <string>
#include <type_traits>

#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "database/ui/db_grid.h"
#include "common/users/current_user.h"
#include "app/users/rights.h"
#include "database/current_login.h"
#include "tests/database/card_register_cases.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

class CommandsCase : public CardRegisterCase {
 public:
  using CardRegisterCase::CardRegisterCase;

 protected:
  void SetUp() override {
    CardRegisterCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CurrentMainSettings() = MainSettings();
    CurrentUser() = CurrentUserRecord{};
    CurrentUser().login = QStringLiteral("kalle");
    CurrentUser().userType = 0;
    SetCurrentLogin(QStringLiteral("kalle"));
    recorder_ = std::make_unique<UiRecorder>();
    form_ = std::make_unique<TForm1>();
    form_->resize(1100, 640);
    form_->CardList->BuildStatusTabs();
    form_->CardList->FirstSearch();
  }

  void TearDown() override {
    form_.reset();
    recorder_.reset();
    CurrentMainSettings() = MainSettings();
    CurrentUser() = CurrentUserRecord{};
    ResetUserRights();
    CardRegisterCase::TearDown();
  }

  // Places the set on the card; fails the test when it lacks it.
  static void goTo(RecordSet &set, qint64 cardId) {
    for (set.First(); !set.Eof(); set.Next())
      if (set.FieldByName(QStringLiteral("id_kort"))->AsInteger() == cardId) return;
    ADD_FAILURE() << "card " << cardId << " not in the set";
  }

  // The item of a pop-up menu's "Ändra kortstatus" submenu.
  QAction *statusItem(const char *popup, const char *caption) {
    auto *menu = form_->findChild<QMenu *>(QString::fromLatin1(popup));
    if (!menu) return nullptr;
    for (QAction *action : menu->actions())
      if (action->menu())
        for (QAction *item : action->menu()->actions())
          if (item->text() == QString::fromUtf8(caption)) return item;
    return nullptr;
  }

  // The tally line under the card list as people read it.
  QString tally() {
    EXPECT_TRUE(waitForCardCount());
    auto *line = form_->findChild<QLabel *>(QStringLiteral("reStat"));
    return line ? line->text().remove(QRegularExpression(QStringLiteral("<[^>]*>"))) : QString();
  }

  // One value read afresh from the register.
  QVariant value(const QString &sql, const QVariantList &values = {}) { return db_->selectValue(sql, values); }
  qint64 count(const QString &sql, const QVariantList &values = {}) { return value(sql, values).toLongLong(); }

  std::unique_ptr<UiRecorder> recorder_;
  std::unique_ptr<TForm1> form_;
};

// Runs the event loop until the info panel's figures last asked for are
// shown (they are counted in the background); false when they are not
// within a minute.
inline bool WaitForInfoFigures(TForm1 &form) {
  QElapsedTimer waited;
  waited.start();
  while (form.InfoFiguresPending() && waited.elapsed() < ScaledMs(60000)) {
    QCoreApplication::processEvents();
    QThread::msleep(2);
  }
  return !form.InfoFiguresPending();
}

// A fixture built from an engine runs once per engine. The command tests
// of every fixture share the suite "commands"; GoogleTest
// wants one fixture type per suite, so each registers as a plain Test.
template <class Case>
bool AddCommandsTest(const char *name, const char *file, int line) {
  if constexpr (std::is_default_constructible_v<Case>) {
    ::testing::RegisterTest("commands", name, nullptr, nullptr, file, line,
                            []() -> ::testing::Test * { return new Case(); });
  } else {
    for (const DbBackend engine : {DbBackend::SQLite, DbBackend::PostgreSQL}) {
      const std::string full = std::string(name) + (engine == DbBackend::PostgreSQL ? "/PostgreSQL" : "/SQLite");
      ::testing::RegisterTest("commands", full.c_str(), nullptr, nullptr, file, line,
                              [engine]() -> ::testing::Test * { return new Case(engine); });
    }
  }
  return true;
}

#define COMMANDS_TEST_WITH(Name, Base)                                            \
  class commands_##Name##_Case : public Base {                                                 \
   public:                                                                                     \
    using Base::Base;                                                                          \
    void TestBody() override;                                                                  \
  };                                                                                           \
  [[maybe_unused]] const bool kAdded_commands_##Name =                                        \
      AddCommandsTest<commands_##Name##_Case>(#Name, __FILE__, __LINE__);       \
  void commands_##Name##_Case::TestBody()

// A test on the test card register, once per engine.
#define COMMANDS_CASE(Name) COMMANDS_TEST_WITH(Name, CommandsCase)
