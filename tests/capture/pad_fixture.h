// The tests' own pad plug-ins placed into the program folder, with the
// signature they hand out and the calls they record.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <functional>

#include "capture/plugins/epad_plugin.h"
#include "tests/support/test_support.h"


inline QString Built(const char *variant) {
  return QStringLiteral(MORVIK_TEST_CAPTURE_PLUGIN_DIR "/test_pad_%1.so").arg(QLatin1String(variant));
}

inline QString ProgramFolder() { return QDir(TestProgramFolder()).absolutePath() + QLatin1Char('/'); }

inline QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A signature: a dark stroke on white.
inline QImage Signature() {
  QImage picture(240, 60, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setPen(QPen(Qt::black, 4));
  painter.drawLine(10, 40, 230, 15);
  return picture;
}

inline QByteArray Encoded(const QImage &picture, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.write(picture);
  return bytes;
}

class PadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEpadPlugin();
    QDir(ProgramFolder() + QStringLiteral("Plugin")).removeRecursively();
    QFile::remove(ProgramFolder() + QStringLiteral("vxPlugin_ePad.so"));
    log_ = ProgramFolder() + QStringLiteral("pad-log.txt");
    data_ = ProgramFolder() + QStringLiteral("pad-data.bin");
    QFile::remove(log_);
    QFile::remove(data_);
    qputenv("MORVIK_TEST_PAD_LOG", log_.toLocal8Bit());
    qputenv("MORVIK_TEST_PAD_DATA", data_.toLocal8Bit());
    qunsetenv("MORVIK_TEST_PAD_MODE");
  }
  void TearDown() override { ResetEpadPlugin(); }

  // Puts a built pad plug-in under the plug-in's name into folder (relative
  // to the program folder; empty: the program folder itself).
  void place(const char *variant, const QString &folder = QStringLiteral("Plugin")) {
    const QString dir = folder.isEmpty() ? ProgramFolder() : ProgramFolder() + folder + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile::copy(Built(variant), dir + QStringLiteral("vxPlugin_ePad.so"))) << variant;
  }
  void signatureBytes(const QByteArray &bytes) { ASSERT_TRUE(WriteFileBytes(data_, bytes)); }
  QStringList calls() const {
    return QString::fromLatin1(ReadAll(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QString log_;
  QString data_;
};

