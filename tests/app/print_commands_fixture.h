// The main window on a fresh installation with the fixture card and a
// PDF-file print target (see card_print_fixture.h), for the print commands.
#pragma once

#include <memory>

#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "tests/records/card_print_fixture.h"

class CommandsPrint : public CardPrintTest {
 protected:
  void SetUp() override {
    CardPrintTest::SetUp();
    if (HasFatalFailure()) return;
    install();
    if (HasFatalFailure()) return;
    CurrentUser().userType = 0;
    form_ = std::make_unique<TForm1>();
    form_->CardList->BuildStatusTabs();
    form_->CardList->FirstSearch();
  }
  void TearDown() override {
    form_.reset();
    CardPrintTest::TearDown();
  }

  // Places the main list on Anna Berg's card.
  void onAnna() {
    for (cards().First(); !cards().Eof(); cards().Next())
      if (cards().FieldByName(QStringLiteral("id_kort"))->AsInteger() == 1) return;
    ADD_FAILURE() << "card 1 not listed";
  }

  std::unique_ptr<TForm1> form_;
};
