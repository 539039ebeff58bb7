// Helpers every test executable shares.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

class QImage;
class QWidget;

// Saves widget->grab() (or an image) as build/test-shots/<ctest name><suffix>.png
// and returns the file's path. A window with a title gets a title strip above
// it. The ctest name starts with the suite's prefix (the executable's name
// without "_tests" when the prefix is empty).
QString SaveTestShotWithPrefix(const char *prefix, QWidget *widget, const QString &suffix);
QString SaveTestShotWithPrefix(const char *prefix, const QImage &image, const QString &suffix);
#ifndef MORVIK_TEST_PREFIX
#define MORVIK_TEST_PREFIX ""
#endif
inline QString SaveTestShot(QWidget *widget, const QString &suffix = QString()) {
  return SaveTestShotWithPrefix(MORVIK_TEST_PREFIX, widget, suffix);
}
inline QString SaveTestShot(const QImage &image, const QString &suffix = QString()) {
  return SaveTestShotWithPrefix(MORVIK_TEST_PREFIX, image, suffix);
}

// The fresh program folder that the test process runs in.
QString TestProgramFolder();

// tests/fixtures/<relative>.
QString FixturePath(const QString &relative);

// A file's whole contents; empty when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
// Creates or replaces the file with the bytes; false when that fails.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);
// A PNG whose header declares Width x Height pixels (its data is cut short:
// only the header is ever read of it).
QByteArray DeclaredPng(quint32 width, quint32 height);

// Readable QString and QByteArray values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
  *os << "bytes(" << bytes.toHex(' ').toStdString() << ')';
}
