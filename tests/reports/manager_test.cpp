// The report manager on a report folder of its own: new, copy, rename,
// delete, the names it refuses and what it remembers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "common/ui/gen_edit_string.h"
#include "database/register/register_unit.h"
#include "layout_engine/jobs/print_target.h"
#include "layout_engine/jobs/printers.h"
#include "reports/report_unit.h"
#include "reports/ui/edit_report.h"
#include "reports/ui/report_manager.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the report manager window and its prompts without a user, against .rep files in a
// temporary folder. Each test queues its answers in a UiRecorder before calling ShowReportManager,
// and they are used in the order the dialogs open. The first answer is a handler for the manager
// window itself; the clicks it makes open the name prompts and editors, which take the later
// answers while that handler is still running. The tests then compare the rows, the message boxes,
// the files on disk and the return value, which is true when a report was added or deleted.
class manager : public ::testing::Test {
 protected:
  void SetUp() override {
    // The report state is global, so it starts fresh here and is reset again in TearDown;
    // otherwise LastReport from one test would decide the selection in the next.
    ReportUnit() = ReportUnitState();
    ReportUnit().FieldCaptionList = GetDefaultFieldCaptions();
    // The closing slash matters, because the tests build paths by appending a file name directly
    // to folder_.
    folder_ = dir_.filePath(QStringLiteral("Rapporter")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(folder_));
    // The lambda holds this fixture's address, so TearDown has to remove it before the fixture is
    // destroyed.
    SetReportFolderSource([this] { return folder_; });
    SetPrintTarget(std::make_shared<PdfFilePrintTarget>(dir_.filePath(QStringLiteral("out.pdf"))));
  }
  void TearDown() override {
    SetPrintTarget(nullptr);
    SetReportFolderSource(nullptr);
    ReportUnit() = ReportUnitState();
  }

  // Every report gets the same content, so tests can tell them apart only by name. A failed ASSERT
  // leaves just this helper, not the test that called it.
  void AddReport(const QString &name) {
    ASSERT_TRUE(WriteFileBytes(folder_ + name + QStringLiteral(".rep"),
                               ReadFileBytes(FixturePath(QStringLiteral("reports/Lista.rep")))));
  }
  QStringList Rows(TdlgReport *dialog) {
    QStringList rows;
    for (int i = 0; i < dialog->lvReports->topLevelItemCount(); ++i) rows.append(dialog->lvReports->topLevelItem(i)->text(0));
    return rows;
  }
  // The caption must match exactly, case included. A name that is not in the list leaves the
  // selection as it was and reports nothing.
  void Select(TdlgReport *dialog, const QString &name) {
    for (int i = 0; i < dialog->lvReports->topLevelItemCount(); ++i)
      if (dialog->lvReports->topLevelItem(i)->text(0) == name) {
        dialog->lvReports->setCurrentItem(dialog->lvReports->topLevelItem(i));
        dialog->lvReports->topLevelItem(i)->setSelected(true);
      }
  }
  // Folders are listed as well, so a name such as "a/b" that created a folder would show up here.
  QStringList Files() { return QDir(folder_).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

  QTemporaryDir dir_;
  QString folder_;
};

// A name prompt answered with Text (OK), checking the proposal.
std::function<int(QDialog *)> Typed(const QString &text, const QString &proposal, const QString &caption) {
  // The texts are captured by copy, since the handler runs long after Typed has returned.
  return [=](QDialog *dialog) {
    auto *prompt = static_cast<TdlgGenEditString *>(dialog);
    EXPECT_EQ(prompt->windowTitle(), caption);
    EXPECT_EQ(prompt->Edit1->text(), proposal);
    prompt->Edit1->setText(text);
    // An empty text is also returned as Accepted; the manager then stops asking and adds no
    // report, so the tests use it as a way to cancel.
    return int(QDialog::Accepted);
  };
}

int PressOk(QDialog *dialog) {
  // Clicking the real button runs the editor's own OK handling, and the result returned is the one
  // that click left behind. Returning Accepted directly would skip the saving.
  static_cast<TdlgEditReport *>(dialog)->btOK->click();
  return dialog->result();
}

// %1 takes the name as it was typed. A name of blanks only is refused with this same text,
// although the text does not mention blanks.
const QString kUnsafeMessage = QStringLiteral(
    "Rapportnamnet \"%1\" kan inte användas. Ett namn får inte börja med punkt eller innehålla / \\ : * ? \" < > | "
    "eller styrtecken.");

}  // namespace

TEST_F(manager, EmptyFolderOffersOnlyNew) {
  UiRecorder recorder;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Rapporter"));
    EXPECT_EQ(window->lvReports->topLevelItemCount(), 0);
    EXPECT_TRUE(window->btNew->isEnabled());
    for (QToolButton *button : {window->btEdit, window->btCopy, window->btDelete, window->btPrintReport})
      EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    return int(QDialog::Rejected);
  });
  // False, because the window was closed without any change.
  EXPECT_FALSE(ShowReportManager());
}

TEST_F(manager, ListSortedLastReportSelectedAndCopyProposal) {
  for (const char *name : {"Lista B", "lista c", "Lista A", "Äldre"}) AddReport(QString::fromUtf8(name));
  // Written in another case than the file name, to show that the last report is found regardless
  // of case.
  ReportUnit().LastReport = QStringLiteral("LISTA A");
  UiRecorder recorder;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    EXPECT_EQ(Rows(window), QStringList({"Lista A", "Lista B", "lista c", "Äldre"}));
    EXPECT_EQ(window->lvReports->selectedItems().value(0)->text(0), QStringLiteral("Lista A"));
    EXPECT_TRUE(window->btCopy->isEnabled());
    window->show();
    SaveTestShot(window);
    window->btCopy->click();
    // The copy is added at the end, after "Äldre", and not sorted in beside its source until the
    // list is built anew.
    EXPECT_EQ(Rows(window).last(), QStringLiteral("Lista A - kopia"));
    EXPECT_EQ(window->lvReports->selectedItems().value(0)->text(0), QStringLiteral("Lista A - kopia"));
    // A copy of that name exists now: nothing is proposed.
    Select(window, QStringLiteral("Lista A"));
    window->btCopy->click();
    return int(QDialog::Rejected);
  });
  recorder.answerDialog(Typed(QStringLiteral("Lista A - kopia"), QStringLiteral("Lista A - kopia"),
                              QStringLiteral("Kopiera rapport")));
  // The editor opens after the copy is named, yet its title still carries the name of the source.
  recorder.answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ny rapport - Lista A"));
    return PressOk(dialog);
  });
  // Answers the second copy prompt. Since "Lista A - kopia" is taken by now, the prompt starts out
  // empty.
  recorder.answerDialog([](QDialog *dialog) {
    EXPECT_EQ(static_cast<TdlgGenEditString *>(dialog)->Edit1->text(), QString());
    return int(QDialog::Rejected);
  });
  EXPECT_TRUE(ShowReportManager());
  EXPECT_EQ(ReadFileBytes(folder_ + QStringLiteral("Lista A - kopia.rep")),
            ReadFileBytes(folder_ + QStringLiteral("Lista A.rep")));
  // The row selected at closing is remembered, now spelled as in the list and no longer "LISTA A".
  EXPECT_EQ(ReportUnit().LastReport, QStringLiteral("Lista A"));
}

TEST_F(manager, NewAsksAgainForATakenNameAndCancelledEditorAddsNothing) {
  AddReport(QStringLiteral("Lista A"));
  UiRecorder recorder;
  // One box is enough for three rounds: only "lista a" is refused, since it equals "Lista A" apart
  // from case.
  recorder.answerBox(IDOK);
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    window->btNewClick();  // taken name, asked again, cancelled
    window->btNewClick();  // a free name, the editor cancelled
    EXPECT_EQ(Rows(window), QStringList({"Lista A"}));
    window->btNewClick();  // the name typed last time proposed; saved
    EXPECT_EQ(Rows(window), QStringList({"Lista A", "Ny lista"}));
    return int(QDialog::Rejected);
  });
  // The first click uses this answer and the next: the refused name is proposed again, and the
  // empty answer ends the round. The second click therefore starts with an empty proposal.
  recorder.answerDialog(Typed(QStringLiteral("lista a"), QString(), QStringLiteral("Ny rapport")));
  recorder.answerDialog(Typed(QString(), QStringLiteral("lista a"), QStringLiteral("Ny rapport")));
  recorder.answerDialog(Typed(QStringLiteral("Ny lista"), QString(), QStringLiteral("Ny rapport")));
  recorder.answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ny rapport - Ny lista"));
    return int(QDialog::Rejected);
  });
  // "Ny lista" is proposed although its editor was cancelled: the prompt remembers what was typed,
  // not what was saved.
  recorder.answerDialog(Typed(QStringLiteral("Ny lista"), QStringLiteral("Ny lista"), QStringLiteral("Ny rapport")));
  recorder.answerDialog(PressOk);
  EXPECT_TRUE(ShowReportManager());
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes().front().text,
            QStringLiteral("Det finns redan en rapport med detta namn. Ange ett annat namn."));
  EXPECT_EQ(Files(), QStringList({"Lista A.rep", "Ny lista.rep"}));
}

// Naming a report is not enough to create it. When the editor is cancelled there must be no row,
// no file and no reported change.
TEST_F(manager, CancelledEditorAfterNewLeavesNoFileAndNoChange) {
  UiRecorder recorder;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    window->btNewClick();
    EXPECT_EQ(window->lvReports->topLevelItemCount(), 0);
    return int(QDialog::Rejected);
  });
  recorder.answerDialog(Typed(QStringLiteral("Ny"), QString(), QStringLiteral("Ny rapport")));
  recorder.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(ShowReportManager());
  EXPECT_TRUE(Files().isEmpty());
}

TEST_F(manager, RenameRefusesTakenNamesAndPutsTheCaptionBack) {
  AddReport(QStringLiteral("Lista A"));
  AddReport(QStringLiteral("Lista B"));
  UiRecorder recorder;
  recorder.answerBox(IDOK);
  recorder.answerBox(IDOK);
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    QTreeWidgetItem *b = window->lvReports->topLevelItem(1);
    // Setting the text stands in for editing the caption in place. The window reacts before
    // setText returns, so the next line can already read the caption it settled on.
    b->setText(0, QStringLiteral("LISTA A"));
    EXPECT_EQ(b->text(0), QStringLiteral("Lista B"));
    b->setText(0, QStringLiteral("Lista C"));
    EXPECT_EQ(b->text(0), QStringLiteral("Lista C"));
    // The file is gone behind the dialog: the move fails.
    QFile::remove(folder_ + QStringLiteral("Lista A.rep"));
    // The new name is free and allowed, so this reaches the move itself, which fails for lack of a
    // source file. The caption must then go back to the old name.
    window->lvReports->topLevelItem(0)->setText(0, QStringLiteral("Lista D"));
    EXPECT_EQ(window->lvReports->topLevelItem(0)->text(0), QStringLiteral("Lista A"));
    return int(QDialog::Rejected);
  });
  ShowReportManager();
  ASSERT_EQ(recorder.boxes().size(), 2u);
  EXPECT_EQ(recorder.boxes().at(0).text, QStringLiteral("Det finns redan en rapport med namnet LISTA A."));
  EXPECT_EQ(recorder.boxes().at(1).text, QStringLiteral("Det gick inte att byta rapportens namn till Lista D."));
  // Only the successful rename has left a file; "Lista A.rep" was removed by the test itself.
  EXPECT_EQ(Files(), QStringList({"Lista C.rep"}));
}

TEST_F(manager, NamesThatWouldLeaveTheFolderAreRefused) {
  AddReport(QStringLiteral("Lista A"));
  for (const char *bad : {"../x", "a/b", ".dold", "x:y", "  "}) {
    const QString name = QString::fromUtf8(bad);
    UiRecorder recorder;
    // One box each for the new report, the copy and the rename, which must all refuse the name
    // with the same message.
    for (int i = 0; i < 3; ++i) recorder.answerBox(IDOK);
    recorder.answerDialog([&](QDialog *dialog) {
      auto *window = static_cast<TdlgReport *>(dialog);
      window->btNewClick();
      Select(window, QStringLiteral("Lista A"));
      window->btCopyClick();
      window->lvReports->topLevelItem(0)->setText(0, name);
      EXPECT_EQ(window->lvReports->topLevelItem(0)->text(0), QStringLiteral("Lista A"));
      return int(QDialog::Rejected);
    });
    // Each prompt refuses the name and asks again with it proposed.
    recorder.answerDialog(Typed(name, QString(), QStringLiteral("Ny rapport")));
    recorder.answerDialog(Typed(QString(), name, QStringLiteral("Ny rapport")));
    // The copy prompt first proposes its usual name, is given the bad one, and after the box is
    // closed by the Rejected below.
    recorder.answerDialog(Typed(name, QStringLiteral("Lista A - kopia"), QStringLiteral("Kopiera rapport")));
    recorder.answerDialog(QDialog::Rejected);
    EXPECT_FALSE(ShowReportManager()) << bad;
    ASSERT_EQ(recorder.boxes().size(), 3u) << bad;
    for (const UiRecorder::Call &box : recorder.boxes()) EXPECT_EQ(box.text, kUnsafeMessage.arg(name));
    EXPECT_EQ(Files(), QStringList({"Lista A.rep"})) << bad;
    // The report folder lies directly inside dir_, so "../x" would have put its file here, where
    // Files() does not look.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 0) << bad;
  }
}

TEST_F(manager, DeleteAsksAndKeepsTheRowOfAFileThatStays) {
  AddReport(QStringLiteral("Lista A"));
  AddReport(QStringLiteral("Lista B"));
  ASSERT_TRUE(WriteFileBytes(folder_ + QStringLiteral("Lista A.vxl"), "layout"));
  UiRecorder recorder;
  // The answers follow the two deletions: No to the first question, Yes to the second, then OK to
  // the message that the second one failed.
  recorder.answerBox(IDNO);
  recorder.answerBox(IDYES);
  recorder.answerBox(IDOK);
  recorder.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    Select(window, QStringLiteral("Lista A"));
    window->btDeleteClick();  // No
    // A folder takes the file's place behind the dialog.
    QFile::remove(folder_ + QStringLiteral("Lista B.rep"));
    EXPECT_TRUE(QDir().mkpath(folder_ + QStringLiteral("Lista B.rep")));
    Select(window, QStringLiteral("Lista B"));
    window->btDeleteClick();  // Yes, but the entry stays
    EXPECT_EQ(Rows(window), QStringList({"Lista A", "Lista B"}));
    // A failed deletion must not count as a change, which is also why ShowReportManager returns
    // false below.
    EXPECT_FALSE(window->FModified);
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowReportManager());
  ASSERT_EQ(recorder.boxes().size(), 3u);
  EXPECT_EQ(recorder.boxes().at(0).text, QStringLiteral("Är du säker på att du vill ta bort denna rapport?"));
  EXPECT_EQ(recorder.boxes().at(2).text, QStringLiteral("Det gick inte att ta bort rapporten Lista B."));

  // Puts an ordinary file back in place of the folder, so that the second round starts with two
  // normal reports.
  ASSERT_TRUE(QDir(folder_).rmdir(QStringLiteral("Lista B.rep")));
  AddReport(QStringLiteral("Lista B"));
  UiRecorder second;
  second.answerBox(IDYES);
  second.answerDialog([&](QDialog *dialog) {
    auto *window = static_cast<TdlgReport *>(dialog);
    Select(window, QStringLiteral("Lista A"));
    window->btDeleteClick();
    EXPECT_EQ(Rows(window), QStringList({"Lista B"}));
    return int(QDialog::Rejected);
  });
  EXPECT_TRUE(ShowReportManager());
  // The layout of the report stays.
  EXPECT_EQ(Files(), QStringList({"Lista A.vxl", "Lista B.rep"}));
}

// The remembered name has no file, so no row is selected. Closing then leaves LastReport alone; it
// is replaced only when a row is selected, as in the copy test above.
TEST_F(manager, ClosingWithoutSelectionKeepsLastReport) {
  AddReport(QStringLiteral("Lista A"));
  ReportUnit().LastReport = QStringLiteral("Borttagen");
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    EXPECT_TRUE(static_cast<TdlgReport *>(dialog)->lvReports->selectedItems().isEmpty());
    return int(QDialog::Rejected);
  });
  EXPECT_FALSE(ShowReportManager());
  EXPECT_EQ(ReportUnit().LastReport, QStringLiteral("Borttagen"));
}
