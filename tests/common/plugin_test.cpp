/*
 * Checks how plug-in libraries are found, loaded, called, replaced and unloaded, using small
 * libraries built for the tests. One unique_ptr carries the state: LoadGenericDll fills it or
 * leaves it empty, the calls go through it, and UnloadGenericDll empties it. A parameter text goes
 * in and comes back through the same string, while binary data is fetched afterwards in pieces.
 * Where the outcome depends on the environment at program start or on the executable's own folder,
 * a probe program is run as a separate process and its output is compared.
 */
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "common/plugins/generic_dll.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// The folder comes from the build as a string literal, so "full" gives the path of
// test_plugin_full.so in it.
QString BuiltPlugin(const char *name) {
  return QStringLiteral(MORVIK_TEST_PLUGIN_DIR "/test_plugin_%1.so").arg(QString::fromLatin1(name));
}

// Whether the dynamic loader still holds the library, asked without loading it.
bool LoaderHolds(const QString &path) {
  // RTLD_NOLOAD gives a handle only when the library is already loaded, but that handle counts as
  // a reference. Without the matching dlclose this question would itself keep the library loaded
  // and spoil later checks.
  void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

}  // namespace

TEST(plugin, ParamsTextRoundTrip) {
  std::unique_ptr<TGenericDll> dll;
  ASSERT_TRUE(LoadGenericDll(BuiltPlugin("full"), dll));
  ASSERT_TRUE(dll);
  EXPECT_EQ(dll->Path, BuiltPlugin("full"));

  struct Case { int command; QString in; int result; QString out; };
  // The three commands cover a replaced text, an untouched text with a result other than 0, and a
  // text that the plug-in empties.
  const Case cases[] = {
      {1, QStringLiteral("Kamera=1\tLäge=å\t"), 0, QStringLiteral("reply:Kamera=1\tLäge=å\t")},
      {2, QStringLiteral("oförändrad"), 7, QStringLiteral("oförändrad")},
      {3, QStringLiteral("töms"), 0, QString()},
  };
  for (const Case &c : cases) {
    // Works on a copy, because the call writes its answer into the string it is given.
    QString params = c.in;
    EXPECT_EQ(GenericDllParamsW(c.command, params, dll), c.result) << c.command;
    EXPECT_EQ(params, c.out) << c.command;
  }
  QString params = QStringLiteral("x");
  EXPECT_EQ(GenericDllParams(1, params, dll), 0);
  EXPECT_EQ(params, QStringLiteral("reply:x"));

  // The data arrive piece by piece until the plug-in answers 0.
  EXPECT_EQ(GenericDllParamsW(4, params, dll), 10);
  QByteArray received;
  // Smaller than the ten bytes waiting, so at least three rounds are needed, for example 4 + 4 +
  // 2.
  unsigned char buffer[4];
  // A negative answer ends the loop as well; the comparison below then fails because bytes are
  // missing.
  for (int got; (got = GenericDllGetData(buffer, sizeof buffer, dll)) > 0;)
    received.append(reinterpret_cast<const char *>(buffer), got);
  EXPECT_EQ(received, QByteArray("0123456789"));

  EXPECT_TRUE(UnloadGenericDll(dll));
  EXPECT_FALSE(dll);
  EXPECT_TRUE(UnloadGenericDll(dll));  // an empty variable
}

TEST(plugin, MissingExportGivesMinus98) {
  std::unique_ptr<TGenericDll> dll;
  // A library that lacks one of the functions still loads, and only calling the absent one gives
  // -98.
  ASSERT_TRUE(LoadGenericDll(BuiltPlugin("params_only"), dll));
  QString params = QStringLiteral("kvar");
  EXPECT_EQ(GenericDllParamsW(3, params, dll), 30);
  EXPECT_EQ(params, QStringLiteral("kvar"));
  unsigned char buffer[8];
  EXPECT_EQ(GenericDllGetData(buffer, sizeof buffer, dll), -98);
  UnloadGenericDll(dll);
  // No library at all: the same answer, nothing called.
  EXPECT_EQ(GenericDllParamsW(1, params, dll), -98);
  EXPECT_EQ(GenericDllGetData(buffer, sizeof buffer, dll), -98);
}

TEST(plugin, BadCountsAreRefused) {
  std::unique_ptr<TGenericDll> dll;
  ASSERT_TRUE(LoadGenericDll(BuiltPlugin("bad_counts"), dll));
  // Each command must be refused with -1 and leave the caller's text as it was.
  for (int command : {1, 2, 3}) {
    QString params = QStringLiteral("orörd");
    EXPECT_EQ(GenericDllParamsW(command, params, dll), -1) << command;
    EXPECT_EQ(params, QStringLiteral("orörd")) << command;
  }
  const QString logFile = TestProgramFolder() + QStringLiteral("/log.txt");
  // Made before the calls, because the log writer adds nothing when its file does not exist.
  ASSERT_TRUE(WriteFileBytes(logFile, QByteArray()));
  unsigned char buffer[8] = {};
  EXPECT_EQ(GenericDllGetData(buffer, 8, dll), -1);  // plug-in answers 9
  EXPECT_EQ(GenericDllGetData(buffer, 2, dll), -1);  // plug-in answers -5
  const QByteArray logged = ReadFileBytes(logFile);
  // Read first and then removed, so that later tests do not find a log file in the folder.
  QFile::remove(logFile);
  EXPECT_TRUE(logged.contains("answered 9 for a buffer of 8 bytes")) << logged.toStdString();
  EXPECT_TRUE(logged.contains("answered -5 for a buffer of 2 bytes")) << logged.toStdString();
  UnloadGenericDll(dll);
}

TEST(plugin, FilesThatAreNotLoaded) {
  QTemporaryDir dir;
  const QString notALibrary = dir.filePath(QStringLiteral("notalib.so"));
  ASSERT_TRUE(WriteFileBytes(notALibrary, "just text\n"));

  for (const QString &path : {dir.filePath(QStringLiteral("missing.so")), notALibrary, QString(),
                              QStringLiteral("Plugin/none.so")}) {
    // A good library is loaded first in each round, so the checks show that a failed load also
    // drops the library held before and leaves the variable empty.
    std::unique_ptr<TGenericDll> dll;
    ASSERT_TRUE(LoadGenericDll(BuiltPlugin("full"), dll));
    EXPECT_FALSE(LoadGenericDll(path, dll)) << path.toStdString();
    EXPECT_FALSE(dll) << path.toStdString();
  }
}

TEST(plugin, RelativeNameIsFoundBelowPluginFolderIgnoringCase) {
  const QString folder = TestProgramFolder() + QStringLiteral("/Plugin/Kamera");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString installed = folder + QStringLiteral("/KameraPlugin.so");
  // QFile::copy does not overwrite, so a file left there would make the copy fail.
  QFile::remove(installed);
  ASSERT_TRUE(QFile::copy(BuiltPlugin("full"), installed));

  std::unique_ptr<TGenericDll> dll;
  // The name differs from the installed file in case and uses a backslash, and the Plugin folder
  // is not mentioned.
  ASSERT_TRUE(LoadGenericDll(QStringLiteral("kamera\\kameraplugin.SO"), dll));
  // Compared in canonical form, since the two paths may be spelled differently and still name one
  // file.
  EXPECT_EQ(QFileInfo(dll->Path).canonicalFilePath(), QFileInfo(installed).canonicalFilePath());
  QString params = QStringLiteral("a");
  EXPECT_EQ(GenericDllParamsW(1, params, dll), 0);
  EXPECT_EQ(params, QStringLiteral("reply:a"));
  UnloadGenericDll(dll);
}

TEST(plugin, BareNameIsNotTakenFromLibrarySearchPath) {
  QTemporaryDir emptyProgramFolder;
  // A separate process is needed because the dynamic loader reads LD_LIBRARY_PATH when a program
  // starts.
  QProcess probe;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(MORVIK_TEST_PLUGIN_DIR));
  // The program folder is empty, so the plug-in can be reached through the search path alone.
  env.insert(QStringLiteral("MORVIK_PROGRAM_FOLDER"), emptyProgramFolder.path());
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(MORVIK_PLUGIN_PROBE), {QStringLiteral("test_plugin_full.so")});
  ASSERT_TRUE(probe.waitForFinished(ScaledMs(30000)));
  // direct=1 shows the search path would find it; the caller must not.
  EXPECT_EQ(probe.readAllStandardOutput().trimmed(), QByteArray("generic=0 direct=1"));
}

// An installed program (the probe copied out of the build tree, as
// /usr/lib/morvik holds the program) takes plug-ins and helper programs from
// its own folder only: a plug-in planted in the program folder, which every
// user of the office may write, is never loaded.
TEST(plugin, InstalledProgramTakesCodeOnlyFromItsOwnFolder) {
  QTemporaryDir root;
  // The program knows its own folder by its canonical name.
  const QString base = QFileInfo(root.path()).canonicalFilePath();
  const QString own = base + QStringLiteral("/usr/lib/morvik");
  const QString programFolder = base + QStringLiteral("/var/lib/morvik");
  ASSERT_TRUE(QDir().mkpath(own + QStringLiteral("/Plugin")));
  ASSERT_TRUE(QDir().mkpath(programFolder + QStringLiteral("/Plugin")));
  const QString installed = own + QStringLiteral("/morvik");
  // The copy keeps the file's permissions, so the probe can be run from its new place.
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_INSTALL_PROBE), installed));
  // One copy lies in the Plugin folder and one directly in the program folder, so neither place
  // may be used.
  for (const QString &planted : {programFolder + QStringLiteral("/Plugin/kamera.so"),
                                 programFolder + QStringLiteral("/kamera.so")})
    ASSERT_TRUE(QFile::copy(BuiltPlugin("full"), planted));

  const auto run = [&programFolder](const QString &program) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVIK_PROGRAM_FOLDER"), programFolder);
    // Removed so that a value set for the test run cannot decide the "scan=" line.
    env.remove(QStringLiteral("MORVIK_SCAN_HELPER"));
    probe.setProcessEnvironment(env);
    probe.start(program, {QStringLiteral("kamera.so")});
    // The lambda returns a value, so a fatal ASSERT cannot be used here.
    EXPECT_TRUE(probe.waitForFinished(ScaledMs(30000)));
    return QString::fromLocal8Bit(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  // An empty "plugin=" means nothing was loaded despite the two copies. The helper's path is
  // reported in the own folder although no such file was put there.
  EXPECT_EQ(run(installed), (QStringList{QStringLiteral("plugin="), QStringLiteral("scan=") + own + QStringLiteral("/morvik-scan")}));
  // The same library under the same name is now found, which shows that its place alone caused the
  // empty answer before.
  ASSERT_TRUE(QFile::copy(BuiltPlugin("full"), own + QStringLiteral("/Plugin/kamera.so")));
  // value(0) gives an empty string when the probe printed nothing, so the check fails without
  // reading past the list.
  EXPECT_EQ(run(installed).value(0), QStringLiteral("plugin=") + own + QStringLiteral("/Plugin/kamera.so"));
  // Run from the build tree, the program folder holds the plug-ins.
  EXPECT_EQ(run(QStringLiteral(MORVIK_INSTALL_PROBE)).value(0),
            QStringLiteral("plugin=") + programFolder + QStringLiteral("/Plugin/kamera.so"));
}

TEST(plugin, SecondLoadUnloadsTheFirst) {
  std::unique_ptr<TGenericDll> dll;
  ASSERT_TRUE(LoadGenericDll(BuiltPlugin("full"), dll));
  // Fatal and checked first, because otherwise the later "no longer held" check could pass without
  // the library ever having been loaded.
  ASSERT_TRUE(LoaderHolds(BuiltPlugin("full")));
  ASSERT_TRUE(LoadGenericDll(BuiltPlugin("params_only"), dll));
  // Filling the variable again must release the old library in the loader too, not just replace
  // the object.
  EXPECT_FALSE(LoaderHolds(BuiltPlugin("full")));
  EXPECT_TRUE(LoaderHolds(BuiltPlugin("params_only")));
  EXPECT_EQ(dll->Path, BuiltPlugin("params_only"));
  EXPECT_TRUE(UnloadGenericDll(dll));
  EXPECT_FALSE(LoaderHolds(BuiltPlugin("params_only")));
}

