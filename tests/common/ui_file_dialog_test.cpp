// The file choosers the program shows: Qt's own dialog built from a chooser
// request, with filters in Qt's form whatever form the caller wrote.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include "common/ui/file_dialog.h"
#include "tests/support/file_dialog_view.h"
#include "tests/support/test_support.h"

namespace {

TEST(filedialog, FiltersInQtForm) {
  const struct {
    const char *given;
    const char *qt;
  } cases[] = {
      // Windows form: caption and pattern pairs; "*.*" is every file.
      {"Alla filer (*.*)|*.*", "Alla filer (*)"},
      {"Textfil (*.txt)|*.txt|Alla (*.*)|*.*", "Textfil (*.txt);;Alla (*)"},
      {"Morvik Version 2.xx|Morvik.exe", "Morvik Version 2.xx (Morvik.exe)"},
      {"Kort (framsida)|*.vxb", "Kort (framsida) (*.vxb)"},
      {"Access (*.mdb;*accdb)|*.mdb;*.accdb|Textfiler (*.txt;*.cst)|*.txt;*.cst;*.skv",
       "Access (*.mdb *.accdb);;Textfiler (*.txt *.cst *.skv)"},
      // Qt form with Windows pattern lists.
      {"All (*.jpg;*.jpeg;*.bmp);;Ikon (*.ico)", "All (*.jpg *.jpeg *.bmp);;Ikon (*.ico)"},
      {"Textfil (*.txt);;Alla (*.*)", "Textfil (*.txt);;Alla (*)"},
      // Already right, or nothing to convert.
      {"Bilder (*.jpg *.jpeg *.png *.bmp);;Alla filer (*)", "Bilder (*.jpg *.jpeg *.png *.bmp);;Alla filer (*)"},
      {"*.pdf", "*.pdf"},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(QtFileFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.qt)) << c.given;
}

class FileDialogFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char *name : {"brev.odt", "LÄSMIG", "foto.jpg", "logo.PNG"}) {
      QFile file(QDir(dir_.path()).filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("x");
    }
  }
  QStringList listed(const QString &filter, int minimum) {
    FileChooserRequest request;
    request.folder = dir_.path();
    request.filter = filter;
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, nullptr);
    return ListedFileNames(*dialog, minimum);
  }
  QTemporaryDir dir_;
};

// The attachments page's Windows filter lists a file of every type, with an
// extension or without.
TEST_F(FileDialogFolder, WindowsFilterListsEveryFile) {
  EXPECT_EQ(listed(QStringLiteral("Alla filer (*.*)|*.*"), 4),
            (QStringList{"LÄSMIG", "brev.odt", "foto.jpg", "logo.PNG"}));
}

// Patterns separated by ";" each count; other files stay out.
TEST_F(FileDialogFolder, SemicolonPatternsListTheirFiles) {
  EXPECT_EQ(listed(QStringLiteral("All (*.jpg;*.png)"), 2), (QStringList{"foto.jpg", "logo.PNG"}));
}

TEST(filedialog, ModesAndDefaultCaptions) {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Spara som"));
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  request.mode = FileChooserRequest::Mode::OpenMany;
  request.caption = QStringLiteral("Lägg till bilaga");
  dialog = MakeFileDialog(request, nullptr);
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Lägg till bilaga"));
  dialog = MakeFolderDialog(QString(), QString(), nullptr);
  EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Välj mapp"));
}

}  // namespace
