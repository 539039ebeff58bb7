#include "common/files/input_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QtEndian>

#include "common/text/format_text.h"

namespace {

constexpr qint64 kMegabyte = 1 << 20;

// Hundredths of a MB (1 MiB), the nearest.
qint64 HundredthsOfMegabytes(qint64 bytes) { return (bytes * 100 + kMegabyte / 2) / kMegabyte; }

// "1,05", "1,5", "2": a size in hundredths of a MB, without the zeros that
// end its decimals.
QString MegabytesText(qint64 hundredths) {
  QString text = QString::number(hundredths / 100);
  const qint64 decimals = hundredths % 100;
  if (decimals != 0)
    text += QLatin1Char(',') + (decimals % 10 == 0 ? QString::number(decimals / 10)
                                                   : QStringLiteral("%1").arg(decimals, 2, 10, QLatin1Char('0')));
  return text;
}

QString TooLarge(const QString &fileName, qint64 size, qint64 limitBytes) {
  // The size as it is, to the nearest hundredth; one just past the limit is
  // told as the next hundredth above it, never as the limit itself.
  const qint64 limit = (limitBytes * 100 + kMegabyte - 1) / kMegabyte;
  const qint64 shown = std::max(HundredthsOfMegabytes(size), limit + 1);
  return FormatText(QStringLiteral("Filen %s är för stor (%s MB): högst %s MB kan läsas in."),
                    {QFileInfo(fileName).fileName(), MegabytesText(shown), MegabytesText(limit)});
}

QString NotRegular(const QString &fileName) {
  return FormatText(QStringLiteral("Filen %s kan inte läsas in: den är ingen vanlig fil."),
                    {QFileInfo(fileName).fileName()});
}

// Opens the file for reading without waiting for a writer (a pipe) and
// without taking a terminal; -1 when it cannot be opened. *Regular tells
// whether what was opened is a regular file, *Size its size.
int OpenWithoutWaiting(const QString &fileName, bool *regular, qint64 *size) {
  const QByteArray path = QFile::encodeName(fileName);
  int fd = -1;
  do {
    fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return -1;
  }
  *regular = S_ISREG(info.st_mode);
  *size = info.st_size;
  return fd;
}

// The size the name has when it is a regular file (links followed); -1 for
// a name that is no regular file, -2 for one that cannot be found.
qint64 RegularSize(const QString &fileName) {
  struct stat info {};
  if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) return -2;
  return S_ISREG(info.st_mode) ? qint64(info.st_size) : -1;
}

// The sizes the headers of the kinds the program reads declare, for where
// the decoder refuses a large declared size without telling it.
quint32 Le16(const QByteArray &h, int at) { return qFromLittleEndian<quint16>(h.constData() + at); }
quint32 Le32(const QByteArray &h, int at) { return qFromLittleEndian<quint32>(h.constData() + at); }

quint32 Be16(const QByteArray &h, int at) { return qFromBigEndian<quint16>(h.constData() + at); }
quint32 Be32(const QByteArray &h, int at) { return qFromBigEndian<quint32>(h.constData() + at); }

QSize Clamped(qint64 width, qint64 height) {
  constexpr qint64 kMost = INT_MAX;
  return QSize(int(std::clamp<qint64>(width, 0, kMost)), int(std::clamp<qint64>(height, 0, kMost)));
}

QSize PngSize(const QByteArray &h) {
  if (h.size() < 24 || !h.startsWith("\x89PNG\r\n\x1a\n") || h.mid(12, 4) != "IHDR") return QSize();
  return Clamped(Be32(h, 16), Be32(h, 20));
}

// The logical screen.
QSize GifSize(const QByteArray &h) {
  if (h.size() < 10 || !(h.startsWith("GIF87a") || h.startsWith("GIF89a"))) return QSize();
  return QSize(int(Le16(h, 6)), int(Le16(h, 8)));
}

// The first frame header (SOF0 to SOF15, not DHT, JPG or DAC) after the
// segments before it.
QSize JpegSize(const QByteArray &h) {
  if (!h.startsWith("\xFF\xD8")) return QSize();
  int at = 2;
  while (at + 9 <= h.size()) {
    if (uchar(h[at]) != 0xFF) return QSize();
    const uchar marker = uchar(h[at + 1]);
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return QSize(int(Be16(h, at + 7)), int(Be16(h, at + 5)));
    if (marker == 0xD9 || marker == 0xDA) return QSize();
    at += 2 + int(Be16(h, at + 2));
  }
  return QSize();
}

QSize BmpSize(const QByteArray &h) {
  if (h.size() < 26 || !h.startsWith("BM")) return QSize();
  const quint32 header = Le32(h, 14);
  if (header == 12) return QSize(int(Le16(h, 18)), int(Le16(h, 20)));
  if (header < 16) return QSize();
  const qint64 width = qint32(Le32(h, 18));
  const qint64 height = qint32(Le32(h, 22));
  return Clamped(qAbs(width), qAbs(height));
}

// "P1" to "P6", then width and height in decimal between blanks and
// comments.
QSize PnmSize(const QByteArray &h) {
  if (h.size() < 3 || h[0] != 'P' || h[1] < '1' || h[1] > '6') return QSize();
  qint64 numbers[2] = {0, 0};
  int at = 2;
  for (qint64 &number : numbers) {
    while (at < h.size() && (QChar::isSpace(uchar(h[at])) || h[at] == '#')) {
      if (h[at] == '#')
        while (at < h.size() && h[at] != '\n') ++at;
      else
        ++at;
    }
    const int start = at;
    while (at < h.size() && h[at] >= '0' && h[at] <= '9' && at - start < 10) number = number * 10 + (h[at++] - '0');
    if (at == start) return QSize();
  }
  return Clamped(numbers[0], numbers[1]);
}

// "/* XPM */" and the first string: "width height colours characters".
QSize XpmSize(const QByteArray &h) {
  if (!h.startsWith("/* XPM */")) return QSize();
  const qsizetype open = h.indexOf('{');
  const qsizetype quote = open < 0 ? -1 : h.indexOf('"', open);
  const qsizetype end = quote < 0 ? -1 : h.indexOf('"', quote + 1);
  if (end < 0) return QSize();
  const QList<QByteArray> words = h.mid(quote + 1, end - quote - 1).simplified().split(' ');
  bool wide = false, high = false;
  const qint64 width = words.value(0).toLongLong(&wide);
  const qint64 height = words.value(1).toLongLong(&high);
  if (!wide || !high || width < 0 || height < 0) return QSize();
  return Clamped(width, height);
}

// A Truevision picture: no signature, a header that must make sense.
QSize TgaSize(const QByteArray &h) {
  if (h.size() < 18) return QSize();
  const int colourMap = uchar(h[1]);
  const int type = uchar(h[2]);
  const int depth = uchar(h[16]);
  if (colourMap > 1 || !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11) ||
      !(depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32))
    return QSize();
  return QSize(int(Le16(h, 12)), int(Le16(h, 14)));
}

// A wireless bitmap: type 0, header 0, then width and height in 7-bit
// groups.
QSize WbmpSize(const QByteArray &h) {
  if (h.size() < 4 || h[0] != 0 || h[1] != 0) return QSize();
  int at = 2;
  qint64 numbers[2] = {0, 0};
  for (qint64 &number : numbers) {
    for (int groups = 0;; ++groups) {
      if (at >= h.size() || groups >= 5) return QSize();
      const uchar byte = uchar(h[at++]);
      number = (number << 7) | (byte & 0x7F);
      if (!(byte & 0x80)) break;
    }
  }
  if (numbers[0] == 0 || numbers[1] == 0) return QSize();
  return Clamped(numbers[0], numbers[1]);
}

// The kinds with a signature first; the Truevision and wireless bitmaps,
// which have none, last.
QSize OwnDeclaredSize(const QByteArray &head) {
  for (QSize (*kind)(const QByteArray &) :
       {PngSize, GifSize, JpegSize, BmpSize, PnmSize, XpmSize, TgaSize, WbmpSize}) {
    const QSize size = kind(head);
    if (size.isValid()) return size;
  }
  return QSize();
}

}  // namespace

QString FileSizeRefusal(const QString &fileName, qint64 limitBytes) {
  const qint64 size = RegularSize(fileName);
  if (size == -2) return QString();
  if (size < 0) return NotRegular(fileName);
  return size <= limitBytes ? QString() : TooLarge(fileName, size, limitBytes);
}

QString PictureSizeRefusal(const QString &fileName) {
  if (RegularSize(fileName) == -1) return NotRegular(fileName);
  bool regular = false;
  qint64 bytes = 0;
  const int fd = OpenWithoutWaiting(fileName, &regular, &bytes);
  if (fd < 0) return QString();
  QFile file;
  if (!regular || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return regular ? QString() : NotRegular(fileName);
  }
  // Only the header is read: the size the picture says it has, as the
  // decoders read it and as it stands in the header of the kinds whose
  // decoders refuse a large size without telling it (or take the header
  // for another kind's), the larger of the two.
  QSize size;
  {
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead()) size = reader.size();
  }
  const auto pixels = [](const QSize &s) { return s.isValid() ? qint64(s.width()) * s.height() : -1; };
  if (file.seek(0))
    if (const QSize own = OwnDeclaredSize(file.read(4096)); pixels(own) > pixels(size)) size = own;
  if (!size.isValid() || qint64(size.width()) * size.height() <= kPicturePixelLimit) return QString();
  return FormatText(QStringLiteral("Bilden %s är för stor (%s x %s bildpunkter): högst %s miljoner bildpunkter "
                                   "kan läsas in."),
                    {QFileInfo(fileName).fileName(), QString::number(size.width()), QString::number(size.height()),
                     QString::number(kPicturePixelLimit / 1'000'000)});
}

bool ReadFileWithinLimit(const QString &fileName, qint64 limitBytes, QByteArray *data, QString *refusal) {
  data->clear();
  QString said;
  bool regular = false;
  qint64 size = 0;
  const int fd = OpenWithoutWaiting(fileName, &regular, &size);
  bool read = false;
  if (fd >= 0) {
    if (!regular) {
      said = NotRegular(fileName);
    } else if (size > limitBytes) {
      said = TooLarge(fileName, size, limitBytes);
    } else {
      data->reserve(qsizetype(size));
      constexpr qint64 kChunk = 1 << 20;
      read = true;
      while (data->size() <= limitBytes) {
        const qsizetype at = data->size();
        const qint64 want = qMin<qint64>(kChunk, limitBytes + 1 - at);
        data->resize(at + qsizetype(want));
        const ssize_t got = ::read(fd, data->data() + at, size_t(want));
        if (got < 0 && errno == EINTR) {
          data->resize(at);
          continue;
        }
        data->resize(at + qMax<qsizetype>(got, 0));
        if (got < 0) read = false;
        if (got <= 0) break;
      }
      if (read && data->size() > limitBytes) {
        said = TooLarge(fileName, data->size(), limitBytes);
        read = false;
      }
    }
    ::close(fd);
  }
  if (!read) data->clear();
  if (refusal) *refusal = said;
  return read;
}
