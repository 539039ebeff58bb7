// The main of every test executable: an offscreen QApplication and a fresh
// program folder of the process's own, removed at exit, holding the key file
// that a fresh installation gets. Every case starts with an empty private
// temporary folder, so the cases of one process do not see each other's files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "common/text/system_names.h"
#include "platform/c_numbers.h"

namespace {

class EmptyTempFolderPerCase : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo &) override {
    const QString folder = GetTempFolder();
    if (folder.isEmpty()) return;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
      if (entry.isDir() && !entry.isSymLink())
        QDir(entry.filePath()).removeRecursively();
      else
        QFile::remove(entry.filePath());
    }
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // Qt warns when the runtime folder is unset, and QT_FATAL_WARNINGS runs
  // would stop on it: give the process a private one (created mode 0700),
  // made only then (a child a test runs inherits its parent's).
  std::unique_ptr<QTemporaryDir> runtimeFolder;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtimeFolder = std::make_unique<QTemporaryDir>();
    if (runtimeFolder->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
  }
  QApplication app(argc, argv);
  platform::UseCNumbers();
  QApplication::setOrganizationName(QStringLiteral("Dravonic"));
  QApplication::setApplicationName(QStringLiteral("Morvik"));
  QApplication::setApplicationDisplayName(QStringLiteral("Morvik 3"));
  QTemporaryDir programFolder;
  if (!programFolder.isValid()) return 2;
  qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(programFolder.path()));
  if (!QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"),
                   programFolder.filePath(QStringLiteral("Keys.ini"))))
    return 2;
  ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyTempFolderPerCase);
  return RUN_ALL_TESTS();
}
