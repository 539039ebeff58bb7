#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

QString SaveTestShot(QWidget *widget, const QString &suffix) {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The executable is <subsystem>_tests; ctest names the test <subsystem>.<suite>.<case>.
  QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  if (name.endsWith(QStringLiteral("_tests"))) name.chop(6);
  if (info) {
    name += QLatin1Char('.') + QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
            QString::fromUtf8(info->name());
  }
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
  const QString path = QStringLiteral(MORVIK_TEST_SHOTS_DIR) + QLatin1Char('/') + name + suffix +
                       QStringLiteral(".png");
  widget->grab().save(path, "PNG");
  return path;
}

QString TestProgramFolder() { return qEnvironmentVariable("MORVIK_PROGRAM_FOLDER"); }

QString FixturePath(const QString &relative) {
  return QStringLiteral(MORVIK_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

QByteArray ReadFileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFileBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
