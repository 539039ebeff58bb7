/*
 * Tests folder choosing without a real chooser. SelectDirectoryEx and SelectDirIntoEdit run
 * against a hook that ScriptedFolderChooser puts in place for its own lifetime, while
 * SearchPathsDialog gets its folder and its user from UiRecorder. Paths are passed by reference
 * and change only when a folder is chosen or the dialog is accepted.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/dialogs/folder_dialogs.h"
#include "common/messages/ui_hook.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Answers folder choosers with a fixed folder (empty: cancel) and keeps the
// folders they were started at.
class ScriptedFolderChooser {
 public:
  // Starts from the hook in force and replaces only chooseFolder, so the other entries stay as
  // they were. The lambda keeps a pointer to this object, so the hook must not stay installed
  // after the object is gone.
  explicit ScriptedFolderChooser(QString answer) : answer_(std::move(answer)) {
    UiHook hook = CurrentUiHook();
    hook.chooseFolder = [this](const QString &, const QString &start) {
      starts << start;
      return answer_;
    };
    previous_ = SetUiHook(std::move(hook));
  }
  // Puts back the hook found at construction, so nested choosers must end in reverse order of
  // their creation.
  ~ScriptedFolderChooser() { SetUiHook(std::move(previous_)); }
  QStringList starts;

 private:
  QString answer_;
  UiHook previous_;
};

}  // namespace

TEST(dialogs, foldersChooserStartsAtNearestFolderAndAddsSeparator) {
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Dok/Mallar")));
  const QString dok = root.path() + QStringLiteral("/Dok");

  struct Case {
    const char *name;
    QString path;
    QString answer;
    QString expectedStart;
    bool chosen;
    QString expectedPath;
  };
  // The start is the path itself if it exists, otherwise the nearest parent that does:
  // "Dok/Saknas/Djupare/" climbs two levels to "Dok/". With no existing parent the start is empty.
  // A chosen folder gets a closing separator unless it already has one, while a cancel leaves the
  // path exactly as given.
  const Case cases[] = {
      {"existing folder", dok, dok + "/Mallar", dok, true, dok + "/Mallar/"},
      {"answer with separator", dok + "/", dok + "/Mallar/", dok + "/", true, dok + "/Mallar/"},
      {"missing folder", dok + "/Saknas/Djupare/", dok, dok + "/", true, dok + "/"},
      {"cancel", dok + "/Saknas", QString(), dok + "/", false, dok + "/Saknas"},
      {"nothing exists", QStringLiteral("Q:\\Ingenstans\\"), QString(), QString(), false,
       QStringLiteral("Q:\\Ingenstans\\")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFolderChooser chooser(c.answer);
    QString path = c.path;
    EXPECT_EQ(SelectDirectoryEx(path), c.chosen);
    EXPECT_EQ(path, c.expectedPath);
    // Comparing the whole list also shows that the chooser was opened exactly once.
    EXPECT_EQ(chooser.starts, QStringList{c.expectedStart});
  }

  // Into an edit: only a chosen folder changes it.
  QLineEdit edit(dok);
  {
    // The braces are needed: with parentheses this line would declare a function.
    ScriptedFolderChooser cancel{QString()};
    EXPECT_FALSE(SelectDirIntoEdit(&edit));
    EXPECT_EQ(edit.text(), dok);
  }
  ScriptedFolderChooser choose(dok + "/Mallar");
  EXPECT_TRUE(SelectDirIntoEdit(&edit));
  EXPECT_EQ(edit.text(), dok + "/Mallar/");
}

TEST(dialogs, foldersSearchPathsDialog) {
  const QString dok = QStringLiteral("\\Dok\\");
  const QString rap = QStringLiteral("\\Rapporter\\");
  const QString lay = QStringLiteral("\\Layout\\");
  QTemporaryDir root;
  {
    // "Bläddra..." of the report row fills only that row; OK copies all three.
    UiRecorder ui;
    // Queued ahead of the dialog because the click on btRap asks for a folder while the dialog's
    // handler is still running.
    ui.answerFolder(root.path());
    ui.answerDialog([](QDialog *dialog) {
      auto *form = static_cast<TdlgSearchPaths *>(dialog);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Sökvägar"));
      form->btRap->click();
      // Typed text is returned as it stands, without the separator that a browsed folder gets.
      form->edLay->setText(QStringLiteral("/srv/layouter"));
      SaveTestShot(form);
      form->btOK->click();
      return form->result();
    });
    QString d = dok, r = rap, l = lay;
    EXPECT_TRUE(SearchPathsDialog(d, r, l));
    EXPECT_EQ(d, dok);
    EXPECT_EQ(r, root.path() + QStringLiteral("/"));
    EXPECT_EQ(l, QStringLiteral("/srv/layouter"));
  }
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    static_cast<TdlgSearchPaths *>(dialog)->edDok->setText(QStringLiteral("ändrad"));
    return int(QDialog::Rejected);
  });
  QString d = dok, r = rap, l = lay;
  EXPECT_FALSE(SearchPathsDialog(d, r, l));
  // The edited edDok must not reach d after a reject.
  EXPECT_EQ(QStringList({d, r, l}), QStringList({dok, rap, lay}));
}
