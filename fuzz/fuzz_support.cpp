/*
 * Gives the fuzz targets one process-wide environment and their input files. The first FuzzSetUp
 * call builds it in a static initialiser and later calls return at once. FuzzFile goes through
 * FuzzFolder, which runs that setup itself, so the shared folder pointer is set before use.
 */
#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "common/messages/ui_hook.h"

namespace {

QTemporaryDir *g_folder = nullptr;

}  // namespace

void FuzzSetUp() {
  static const bool done = [] {
    // Must precede the QApplication, which reads the platform name when constructed; a value
    // already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.isValid())
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    // QApplication keeps references to argc and argv, so they must outlive this lambda.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // Removed with its files when the run ends.
    static QTemporaryDir folder;
    // Set before the steps below, which use it directly: calling FuzzFolder() here would re-enter
    // this initialiser.
    g_folder = &folder;
    if (!g_folder->isValid()) FuzzFail("no temporary folder");
    qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(g_folder->path()));
    if (!QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"), g_folder->filePath(QStringLiteral("Keys.ini"))))
      FuzzFail("cannot copy the key file");
    UiHook hook;
    hook.messageBox = [](const QString &, const QString &, unsigned flags, unsigned) {
      return UnattendedMessageBoxAnswer(flags);
    };
    hook.modalDialog = [](QDialog *) { return 0; };
    hook.chooseFiles = [](const FileChooserRequest &) { return QStringList(); };
    SetUiHook(hook);
    return true;
  }();
  (void)done;
}

QString FuzzFolder() {
  FuzzSetUp();
  return g_folder->path();
}

QByteArray FuzzBytes(const uint8_t *data, size_t size) {
  return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

QString FuzzFile(const QString &name, const QByteArray &bytes) {
  const QString path = QDir(FuzzFolder()).filePath(name);
  QFile file(path);
  // A short write counts as failure too.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    FuzzFail("cannot write the input file");
  return path;
}

void FuzzFail(const char *what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}
