// The print commands on a fresh installation with a PDF-file print target:
// the issuer check, the engine's zoom, the print menu, and the document
// menu's preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/cardlist/main_card_list.h"
#include "app/main_window.h"
#include "records/settings/settings_dialogs.h"
#include "commands_fixture.h"
#include "tests/records/card_print_fixture.h"

namespace {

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

}  // namespace

COMMANDS_TEST_WITH(printWithoutIssuer, CommandsPrint) {
  IssuerSettingsState() = IssuerSettings{QString(), QString(), programFile(QStringLiteral("saknas.png"))};
  SetCardPrinterSettings({QStringLiteral("Kortskrivare"), 0, 0, 0, 0, QStringLiteral("Följebrev"), false});
  DocumentUnit().printer = QStringLiteral("Dokumentskrivare");
  onAnna();
  EngineZoom() = 37.5;
  bool issuerDialog = false;
  ui_.answerBox(1);
  ui_.answerDialog([&issuerDialog](QDialog *dialog) {
    issuerDialog = dynamic_cast<TdlgSettingsIssuer *>(dialog) != nullptr;
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("btPrint"))->trigger();
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, QStringLiteral("Utfärdarinformation saknas."));
  EXPECT_TRUE(issuerDialog) << "the issuer dialog follows the message";
  EXPECT_TRUE(target_->jobs().isEmpty());
  EXPECT_EQ(EngineZoom(), 37.5);
  // The card alone needs the issuer too; the document copies do not.
  ui_.clear();
  ui_.answerBox(1);
  ui_.answerDialog(QDialog::Rejected);
  form_->Command(QStringLiteral("miPrintOnlyCard"))->trigger();
  EXPECT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(target_->jobs().isEmpty());
  ui_.clear();
  form_->Command(QStringLiteral("miPrintOnlyDocs"))->trigger();
  EXPECT_EQ(target_->jobs().size(), 1);
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(EngineZoom(), 37.5);
}

COMMANDS_TEST_WITH(printMenuFollowsDocumentCopies, CommandsPrint) {
  QAction *preview = form_->Command(QStringLiteral("btPreview"));
  for (const QString &copies : {QString(), QStringLiteral("Följebrev")}) {
    SetCardPrinterSettings({QString(), 0, 0, 0, 0, copies, false});
    form_->UpdatePrintMenu();
    const bool shown = !copies.isEmpty();
    EXPECT_EQ(form_->Command(QStringLiteral("miPrintOnlyCard"))->isVisible(), shown);
    EXPECT_EQ(form_->Command(QStringLiteral("miPrintOnlyDocs"))->isVisible(), shown);
    EXPECT_EQ(preview->menu() != nullptr, shown);
  }
}

COMMANDS_TEST_WITH(docmenuPreviewsTemplate, CommandsPrint) {
  form_->BuildDocumentMenu();
  form_->BuildDocumentMenu();  // built again: no item twice
  auto *menu = form_->findChild<QMenu *>(QStringLiteral("pmPrintDoc"));
  ASSERT_TRUE(menu);
  QStringList captions;
  for (QAction *item : menu->actions()) captions << item->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Följebrev"), QStringLiteral("Dokumenthanterare")}));
  onAnna();
  menu->actions().first()->trigger();
  EXPECT_EQ(previews_, 1);
  // A template deleted meanwhile is reported and previews nothing.
  QFile::remove(programFile(QStringLiteral("Dokument/Följebrev.vxb")));
  ui_.answerBox(1);
  menu->actions().first()->trigger();
  EXPECT_EQ(previews_, 1);
  EXPECT_EQ(ui_.boxes().size(), 1u);
  SaveTestShot(form_.get());
}
