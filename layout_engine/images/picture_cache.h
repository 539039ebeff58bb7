// The pictures decoded in this process, kept for the next time the same
// bytes come: a photo or signature that the next card of a batch uses
// again, a logo on every label of a sheet, the card view painting its
// pictures once more. A raster picture is decoded once, and a metafile is
// converted (by the helper program) and its SVG parsed once; every picture
// made from an entry shares its pixels or its parsed SVG, so a PDF that
// draws one picture on many pages holds it once.
//
// Entries are found by the SHA-256 of the bytes (and the decoder asked for),
// so a file that changes is a new entry. The cache holds at most
// kPictureCacheBytes; the pictures used longest ago give way, though the
// newest entry always stays. Raster pictures may be decoded on any thread;
// metafiles are the main thread's.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class Picture;

constexpr qint64 kPictureCacheBytes = 16LL << 20;

// The image Qt's reader for format (empty: by content) makes of data, as
// DecodeImageData describes; null when it does not decode (not kept).
QImage CachedImageDecode(const QByteArray &data, const char *format);

// The metafile in data as a picture kept as vectors: converted and parsed
// once. A refusal that belongs to the data (its checks, the libraries, the
// helper's limits) is kept as well; one that does not (libwmf's fonts
// missing, the helper not started) is not, so the next paint tries again.
// False with the reason when there is no picture.
bool CachedMetafile(const QByteArray &data, Picture *out, QString *error);

// The bytes the kept entries take.
qint64 PictureCacheBytes();

// Forgets every entry (tests, and a helper program that was replaced).
void ClearPictureCache();
