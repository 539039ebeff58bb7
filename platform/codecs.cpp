/*
 * Translates between bytes and UTF-16 text through two tables of code points, one for each code
 * page, covering the bytes whose code point can differ from their value. Decoding indexes a table
 * directly; encoding looks the character up in a hash built from the same table, so the two
 * directions cannot drift apart. DecodeAnsiOrBom looks for a byte-order mark first and falls back
 * to DecodeCp1252.
 */
#include "platform/codecs.h"

#include <QStringDecoder>
#include <QHash>

namespace platform {
namespace {

const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
    0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
    0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
    0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
    0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Reverse map for the high half of a single-byte table.
QHash<char16_t, char> ReverseMap(const char16_t *table, int count, int firstByte) {
  QHash<char16_t, char> map;
  for (int i = 0; i < count; ++i) map.insert(table[i], static_cast<char>(firstByte + i));
  return map;
}

}  // namespace

QString DecodeCp1252(const QByteArray &bytes) {
  QString out;
  out.resize(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Unsigned, because a plain char may be negative from 0x80 up, which would break the range
    // test and the index.
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
  }
  return out;
}

QByteArray EncodeCp1252(const QString &text) {
  // Built on the first call and then shared; C++ makes this initialisation thread-safe.
  static const QHash<char16_t, char> high = ReverseMap(kCp1252High, 32, 0x80);
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // These code points equal their byte. U+0080 to U+009F go through the map instead, where
    // U+0081 is found but U+0080 is not and becomes '?'.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.append(static_cast<char>(u));
    } else {
      auto it = high.constFind(u);
      out.append(it != high.constEnd() ? it.value() : '?');
    }
  }
  return out;
}

QString DecodeCp850(const QByteArray &bytes) {
  QString out;
  out.resize(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = b >= 0x80 ? QChar(kCp850High[b - 0x80]) : QChar(b);
  }
  return out;
}

QByteArray EncodeCp850(const QString &text) {
  // Covers the whole upper half, as cp850 places even Latin-1 letters elsewhere: U+00E5 is entry 6
  // and encodes as 0x86.
  static const QHash<char16_t, char> high = ReverseMap(kCp850High, 128, 0x80);
  QByteArray out;
  out.reserve(text.size());
  // The loop runs over UTF-16 units, so a character outside the basic plane gives two '?'.
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      out.append(static_cast<char>(u));
    } else {
      auto it = high.constFind(u);
      out.append(it != high.constEnd() ? it.value() : '?');
    }
  }
  return out;
}

QString DecodeAnsiOrBom(const QByteArray &bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  if (bytes.startsWith("\xFF\xFE")) {
    QStringDecoder d(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
    // decode returns a proxy that does its work on conversion to QString, which happens here while
    // d and the cut bytes still exist.
    return d.decode(bytes.mid(2));
  }
  if (bytes.startsWith("\xFE\xFF")) {
    QStringDecoder d(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    return d.decode(bytes.mid(2));
  }
  return DecodeCp1252(bytes);
}

}  // namespace platform
