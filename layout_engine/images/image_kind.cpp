/*
 * Names an image's format by comparing its leading bytes with one ordered table. Both public
 * functions take no more bytes than the longest signature and hand them to KindOf, whose fileTest
 * argument decides which rows may match.
 */
#include "layout_engine/images/image_kind.h"

#include <QFile>

namespace {

struct Signature {
  const char *bytes;
  // Given explicitly because some signatures contain zero bytes, where counting up to a terminator
  // would stop early.
  int length;
  const char *kind;
  bool fileTest;
};

// The first row that matches wins.
constexpr Signature kSignatures[] = {
    {"BM", 2, "bmp", true},
    {"\xFF\xD8\xFF\xE0", 4, "jpg", true},
    {"\xFF\xD8\xFF\xE1", 4, "jpg", false},
    {"\x89PNG\r\n\x1A\n", 8, "png", true},
    {"\xD7\xCD\xC6\x9A\x00\x00", 6, "wmf", false},
    {"\x01\x00\x00\x00\x58\x00\x00\x00", 8, "emf", false},
    {"%PDF-1", 6, "pdf", true},
    {"II*\x00", 4, "tif", true},
    {"MM\x00*", 4, "tif", true},
};
// A row longer than this could never match, as callers pass no more bytes.
constexpr int kLongestSignature = 8;

ImageKind KindOf(const QByteArray &head, bool fileTest) {
  for (const Signature &row : kSignatures) {
    if (fileTest && !row.fileTest) continue;
    if (head.size() >= row.length && head.startsWith(QByteArray::fromRawData(row.bytes, row.length)))
      return QString::fromLatin1(row.kind);
  }
  return ImageKind();
}

}  // namespace

ImageKind GetImageFileKind(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return ImageKind();
  return KindOf(file.read(kLongestSignature), true);
}

ImageKind GetStreamImageKind(const QByteArray &stream) {
  return KindOf(stream.left(kLongestSignature), false);
}
