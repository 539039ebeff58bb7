/*
 * Gives tests their screenshots, file access and a hand-built PNG. Both SaveTestShotWithPrefix
 * overloads take their file name from TestShotPath, which derives it from the running GoogleTest
 * case; the widget overload first composes the picture from several grabs. DeclaredPng assembles
 * its chunks in memory and closes each with a checksum from Crc32.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtEndian>

namespace {

// With an empty prefix, case "Opens/0" of suite "List" in the executable ui_tests gives
// "ui.List.Opens_0.png". Outside a running case, the name is just the prefix and suffix.
QString TestShotPath(const char *prefix, const QString &suffix) {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  // ctest names the test <prefix>.<suite>.<case>; without a prefix the
  // executable <subsystem>_tests gives it.
  QString name = QString::fromUtf8(prefix);
  if (name.isEmpty()) {
    name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.endsWith(QStringLiteral("_tests"))) name.chop(6);
  }
  if (info) {
    name += QLatin1Char('.') + QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
            QString::fromUtf8(info->name());
  }
  // Parameterised tests have slashes in their names, which would otherwise be read as folders.
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
  return QStringLiteral(MORVIK_TEST_SHOTS_DIR) + QLatin1Char('/') + name + suffix + QStringLiteral(".png");
}

}  // namespace

QString SaveTestShotWithPrefix(const char *prefix, const QImage &image, const QString &suffix) {
  const QString path = TestShotPath(prefix, suffix);
  image.save(path, "PNG");
  return path;
}

// Popups are painted before the title strip is added, because their positions are relative to the
// widget's own top left corner.
QString SaveTestShotWithPrefix(const char *prefix, QWidget *widget, const QString &suffix) {
  const QString path = TestShotPath(prefix, suffix);
  QPixmap shot = widget->grab();
  if (widget->isWindow()) {
    // A dropped-down list or menu is a window of its own: paint the open
    // popups over the shot where they stand on the screen.
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    for (QWidget *popup : QApplication::topLevelWidgets()) {
      if (popup == widget || !popup->isVisible() || popup->windowType() != Qt::Popup) continue;
      const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - origin;
      const QPixmap picture = popup->grab();
      // The canvas grows only to the right and downwards: a 200x100 shot with a 150x80 popup at
      // (100, 60) becomes 250x140. A popup starting left of or above the widget leaves the size
      // alone and is clipped.
      const QRect needed = QRect(QPoint(0, 0), shot.size()).united(QRect(at, picture.size()));
      if (needed != QRect(QPoint(0, 0), shot.size()) && needed.topLeft() == QPoint(0, 0)) {
        QPixmap larger(needed.size());
        larger.fill(Qt::transparent);
        QPainter grow(&larger);
        grow.drawPixmap(0, 0, shot);
        grow.end();
        shot = larger;
      }
      QPainter painter(&shot);
      painter.drawPixmap(at, picture);
    }
  }
  if (widget->isWindow() && !widget->windowTitle().isEmpty()) {
    // The offscreen platform draws no window frame: add a title strip so the
    // shot shows the window's caption.
    QFont font = widget->font();
    font.setBold(true);
    // The 8 extra pixels leave about 4 above and below the centred caption.
    const int stripHeight = QFontMetrics(font).height() + 8;
    QPixmap framed(shot.width(), shot.height() + stripHeight);
    framed.fill(QColor(0x3c, 0x5a, 0x82));
    QPainter painter(&framed);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(6, 0, shot.width() - 12, stripHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     widget->windowTitle());
    painter.drawPixmap(0, stripHeight, shot);
    painter.end();
    shot = framed;
  }
  shot.save(path, "PNG");
  return path;
}

QString TestProgramFolder() { return qEnvironmentVariable("MORVIK_PROGRAM_FOLDER"); }

QString FixturePath(const QString &relative) {
  return QStringLiteral(MORVIK_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

// A file that cannot be opened and an empty file both give empty bytes.
QByteArray ReadFileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any existing content; a short write counts as failure.
bool WriteFileBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

// The bitwise CRC-32 that PNG uses. Subtracting the low bit from 0 gives a mask of all ones or all
// zeros, so the polynomial is applied only when that bit is set.
quint32 Crc32(const QByteArray &bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

// The width and height go into the header alone; the image data is 64 zero bytes whatever they
// are, so a huge declared size still makes a tiny file.
QByteArray DeclaredPng(quint32 width, quint32 height) {
  QByteArray header("IHDR");
  char size[8];
  qToBigEndian(width, size);
  qToBigEndian(height, size + 4);
  header.append(size, 8);
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&png](const QByteArray &typeAndData) {
    char field[4];
    // The length field leaves out the 4 type bytes, while the CRC covers them: the 17 bytes of
    // IHDR are declared as 13.
    qToBigEndian(quint32(typeAndData.size() - 4), field);
    png.append(field, 4);
    png.append(typeAndData);
    qToBigEndian(Crc32(typeAndData), field);
    png.append(field, 4);
  };
  chunk(header);
  // qCompress puts a 4-byte length before the zlib stream; IDAT must hold the stream alone, so
  // mid(4) drops it.
  chunk(QByteArray("IDAT") + qCompress(QByteArray(64, '\0')).mid(4));
  chunk(QByteArray("IEND"));
  return png;
}
