// Helpers every test executable shares.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

class QImage;
class QWidget;

// The ctest prefix of the executable being compiled (empty: the name of the
// executable without "_tests").
inline QString TestShotPrefix() {
#ifdef MORVIK_TEST_PREFIX
  return QStringLiteral(MORVIK_TEST_PREFIX);
#else
  return QString();
#endif
}

QString SaveTestShotWithPrefix(QWidget *widget, const QString &suffix, const QString &prefix);
QString SaveTestImageWithPrefix(const QImage &image, const QString &suffix, const QString &prefix);

// Saves widget->grab() as build/test-shots/<ctest name><suffix>.png and
// returns the file's path. A window with a title gets a title strip above it.
inline QString SaveTestShot(QWidget *widget, const QString &suffix = QString()) {
  return SaveTestShotWithPrefix(widget, suffix, TestShotPrefix());
}

// Saves a picture as build/test-shots/<ctest name><suffix>.png; returns the path.
inline QString SaveTestImage(const QImage &image, const QString &suffix = QString()) {
  return SaveTestImageWithPrefix(image, suffix, TestShotPrefix());
}

// The fresh program folder that the test process runs in.
QString TestProgramFolder();

// tests/fixtures/<relative>.
QString FixturePath(const QString &relative);

// Readable QString and QByteArray values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
  *os << "bytes(" << bytes.toHex(' ').toStdString() << ')';
}
