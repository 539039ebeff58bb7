// Shared pieces of the barcode tests: reading symbols back with the
// zbar and libdmtx command-line readers, and pixel rows as text.
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include "tests/support/time_scale.h"

// Runs program with the image saved as PNG and gives its output, trimmed of
// the final line break; empty when it read nothing.
inline QString ReadSymbolWith(const QString &program, QStringList arguments, const QImage &image,
                              bool latin1 = false) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("symbol.png"));
  if (!image.save(file)) return QStringLiteral("<not saved>");
  arguments << file;
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(ScaledMs(60000))) return QStringLiteral("<no answer from %1>").arg(program);
  const QByteArray bytes = process.readAllStandardOutput();
  QString out = latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
  while (out.endsWith(QLatin1Char('\n'))) out.chop(1);
  return out;
}

// "CODE-128:ABC" and the like, UTF-8.
inline QString ZbarRead(const QImage &image) {
  return ReadSymbolWith(QStringLiteral("zbarimg"), {QStringLiteral("-q")}, image);
}

// The symbol's bytes as they stand, read as Latin-1.
inline QString DmtxRead(const QImage &image) {
  return ReadSymbolWith(QStringLiteral("dmtxread"), {}, image, true);
}

inline QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

inline bool IsDark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The widths of the dark runs along row y.
inline QList<int> BarWidths(const QImage &image, int y) {
  QList<int> widths;
  int run = 0;
  for (int x = 0; x <= image.width(); ++x) {
    if (x < image.width() && IsDark(image, x, y)) {
      ++run;
    } else if (run > 0) {
      widths << run;
      run = 0;
    }
  }
  return widths;
}
