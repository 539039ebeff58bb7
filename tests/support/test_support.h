// Helpers every test executable shares.
#pragma once

#include <QByteArray>
#include <QString>
#include <ostream>

class QWidget;

// Saves widget->grab() as build/test-shots/<ctest name><suffix>.png and
// returns the file's path. A window with a title gets a title strip above it.
QString SaveTestShot(QWidget *widget, const QString &suffix = QString());

// The fresh program folder that the test process runs in.
QString TestProgramFolder();

// tests/fixtures/<relative>.
QString FixturePath(const QString &relative);

// Readable QString and QByteArray values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray &bytes, std::ostream *os) {
  *os << "bytes(" << bytes.toHex(' ').toStdString() << ')';
}
