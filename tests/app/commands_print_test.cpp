// The print commands on a fresh installation with a PDF-file print target:
// the issuer check, the engine's zoom, the print menu, and the document
// menu's preview.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "app/cardlist/main_card_list.h"
#include "app/commands/issuer_check.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "database/settings/settings_store.h"
#include "records/settings/settings_dialogs.h"
#include "commands_fixture.h"
#include "tests/app/startup_fixture.h"
#include "tests/app/print_commands_fixture.h"


// The full print and the card-only print both stop at the issuer check, while the document-only
// print reaches the target. Answers are queued before each trigger because the box and the dialog
// open while the command runs, and the checks right after it read the finished result.
COMMANDS_TEST_WITH(printWithoutIssuer, CommandsPrint) {
  // Both texts are empty and the logo path names a file this test does not create, so none of the
  // three values can satisfy the check.
  IssuerSettingsState() = IssuerSettings{QString(), QString(), programFile(QStringLiteral("saknas.png"))};
  SetCardPrinterSettings({QStringLiteral("Kortskrivare"), 0, 0, 0, 0, QStringLiteral("Följebrev"), false});
  DocumentUnit().printer = QStringLiteral("Dokumentskrivare");
  onAnna();
  // A value unlike a round default shows whether a command leaves the zoom as it found it, both
  // when printing is refused and after a finished print. 37.5 is exact in binary, so comparing
  // with EXPECT_EQ is sound.
  EngineZoom() = 37.5;
  bool issuerDialog = false;
  ui_.answerBox(1);
  // The cast gives null for another kind of dialog, which leaves the flag false instead of ending
  // the test. Rejecting keeps the issuer data missing, which the card-only print below depends on.
  ui_.answerDialog([&issuerDialog](QDialog *dialog) {
    issuerDialog = dynamic_cast<TdlgSettingsIssuer *>(dialog) != nullptr;
    return int(QDialog::Rejected);
  });
  form_->Command(QStringLiteral("btPrint"))->trigger();
  // Stops the test here when no box came, since front() on an empty list is undefined.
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
  // No answer is queued because no question is expected. The target had no jobs until now, so the
  // single job comes from this command.
  form_->Command(QStringLiteral("miPrintOnlyDocs"))->trigger();
  EXPECT_EQ(target_->jobs().size(), 1);
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(EngineZoom(), 37.5);
}

// Only the copies text differs between the two rounds: empty hides both commands and leaves the
// preview without a submenu, filled does the opposite. UpdatePrintMenu must run after the settings
// are changed, as it is what brings the menu in line with them.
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
  // The whole list is compared, so order and number count: items left over from the first build
  // would give four captions instead of two.
  for (QAction *item : menu->actions()) captions << item->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Följebrev"), QStringLiteral("Dokumenthanterare")}));
  onAnna();
  menu->actions().first()->trigger();
  EXPECT_EQ(previews_, 1);
  // A template deleted meanwhile is reported and previews nothing.
  QFile::remove(programFile(QStringLiteral("Dokument/Följebrev.vxb")));
  ui_.answerBox(1);
  // The menu is not built again after the file is removed, so its item is still there and the
  // missing template is met only when it is triggered. The preview count staying at 1 shows that
  // nothing more was opened.
  menu->actions().first()->trigger();
  EXPECT_EQ(previews_, 1);
  EXPECT_EQ(ui_.boxes().size(), 1u);
  SaveTestShot(form_.get());
}

// The start-up hands the stored document copies and issuer rows over before
// the print menu and the issuer check read them.
TEST(commands, printSettingsFromStart) {
  // The folder is prepared once for both starts, so the second start finds what the first one
  // stored.
  PrepareStartFolder();
  {
    UiRecorder ui;
    AnswerLogin(ui, QStringLiteral("anna"));
    ProgramStart start = StartProgram(StartOptions());
    ASSERT_EQ(start.outcome, StartOutcome::Running);
    EXPECT_FALSE(start.window->Command(QStringLiteral("miPrintOnlyDocs"))->isVisible());
    ASSERT_TRUE(WriteSettingVar(QStringLiteral("Utskrift"), QStringLiteral("DokumentKopia"), QStringLiteral("Följebrev")));
    ASSERT_TRUE(WriteSystemVar(QStringLiteral("Kommunuppgifter - KommunRad1"), QStringLiteral("Testkommun")));
    // The window goes before the database is closed, and both go before the second start opens the
    // same folder again.
    start.window.reset();
    CloseDatabase();
  }
  // Empties the settings held in memory, so that what the second start shows must have been read
  // from storage and not left over from the first.
  SetCardPrinterSettings({});
  IssuerSettingsState() = {};
  UiRecorder ui;
  AnswerLogin(ui, QStringLiteral("anna"));
  ProgramStart start = StartProgram(StartOptions());
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;
  EXPECT_TRUE(form.Command(QStringLiteral("miPrintOnlyCard"))->isVisible());
  EXPECT_TRUE(form.Command(QStringLiteral("miPrintOnlyDocs"))->isVisible());
  EXPECT_NE(form.Command(QStringLiteral("btPreview"))->menu(), nullptr);
  EXPECT_FALSE(IssuerDataMissing(IssuerSettingsState()));
  EXPECT_TRUE(ui.boxes().empty());
  start.window.reset();
  CloseDatabase();
  SetCardPrinterSettings({});
  IssuerSettingsState() = {};
}

COMMANDS_TEST_WITH(issuerCommandStoresAndRefreshesTheCardView, CommandsPrint) {
  // As after the start-up: system values in the settings table.
  SetSettingsRedirect(true);
  // The destructor turns the redirect off on every way out, including the early return of a failed
  // ASSERT, so it cannot leak into later tests.
  struct RedirectOff {
    ~RedirectOff() { SetSettingsRedirect(false); }
  } redirectOff;
  const QString logo = programFile(QStringLiteral("logo.png"));
  QImage picture(40, 40, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(logo));
  // Clicking OK runs the dialog's own handling, and its result is passed on as the answer. The
  // cast to a reference throws if another dialog opens.
  ui_.answerDialog([&logo](QDialog *dialog) {
    auto &issuer = dynamic_cast<TdlgSettingsIssuer &>(*dialog);
    issuer.eKRad1->setText(QStringLiteral("Nya kommunen"));
    issuer.eKLogo->setText(logo);
    issuer.btOK->click();
    return issuer.result();
  });
  form_->Command(QStringLiteral("Utfrdare1"))->trigger();
  EXPECT_EQ(ReadSystemVar(QStringLiteral("Kommunuppgifter - KommunRad1")).toString(), QStringLiteral("Nya kommunen"));
  const QString stored = ReadSystemVar(QStringLiteral("Kommunuppgifter - KommunLogo")).toString();
  // The stored row must keep the file name but not the program folder, while the card view checked
  // below holds the full path again.
  EXPECT_TRUE(stored.endsWith(QStringLiteral("logo.png")) && !stored.contains(folder_)) << stored.toStdString();
  // The card view shows the new logo.
  EXPECT_EQ(PermitLayoutUnit().logoPath, logo);
  EXPECT_TRUE(ui_.boxes().empty());
}
