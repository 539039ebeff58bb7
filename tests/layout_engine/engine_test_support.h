// Shared pieces of the layout engine tests.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "layout_engine/layout_engine.h"
#include "tests/support/test_support.h"

// Every engine test starts from a fresh engine state.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine().resetForTests(); }
  void TearDown() override { Engine().resetForTests(); }
};

// A program folder of the test's own for its lifetime (MORVIK_PROGRAM_FOLDER),
// optionally nested below further folders of the temporary tree.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(const QString &below = QStringLiteral("prog"))
      : saved_(qgetenv("MORVIK_PROGRAM_FOLDER")), path_(dir_.filePath(below)) {
    QDir().mkpath(path_);
    qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(path_));
  }
  ~ScopedProgramFolder() { qputenv("MORVIK_PROGRAM_FOLDER", saved_); }
  ScopedProgramFolder(const ScopedProgramFolder &) = delete;
  ScopedProgramFolder &operator=(const ScopedProgramFolder &) = delete;

  // The program folder, without a trailing separator.
  const QString &path() const { return path_; }
  // A path inside the temporary tree (relative to its top).
  QString top(const QString &relative) const { return dir_.filePath(relative); }

 private:
  QTemporaryDir dir_;
  QByteArray saved_;
  QString path_;
};

// Writes bytes to path, making its folder.
inline QString WriteBytes(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
  return path;
}

// A container: the header of counts (each followed by a TAB unless header is
// given), 0xFE, the text and the images.
inline QByteArray MakeContainer(const QByteArray &text, const QList<QByteArray> &images,
                                const QByteArray &header = QByteArray()) {
  QByteArray out = header;
  if (header.isNull()) {
    out = QByteArray::number(text.size()) + '\t';
    for (const QByteArray &image : images) out += QByteArray::number(image.size()) + '\t';
  }
  out += '\xFE';
  out += text;
  for (const QByteArray &image : images) out += image;
  return out;
}

// A log file of the program folder ("log.txt", "printlog.txt"), present and
// empty while it lives, so the engine writes its lines there.
class ScopedLogFile {
 public:
  explicit ScopedLogFile(const QString &name) : path_(QDir(TestProgramFolder()).filePath(name)) { clear(); }
  ~ScopedLogFile() { QFile::remove(path_); }
  ScopedLogFile(const ScopedLogFile &) = delete;
  ScopedLogFile &operator=(const ScopedLogFile &) = delete;
  QString text() const { return QString::fromLatin1(ReadFileBytes(path_)); }
  void clear() const { WriteFileBytes(path_, QByteArray()); }

 private:
  QString path_;
};
