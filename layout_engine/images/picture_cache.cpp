#include "layout_engine/images/picture_cache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QMutex>
#include <list>
#include <unordered_map>

#include "common/files/input_limits.h"
#include "common/text/rounding.h"
#include "layout_engine/images/picture.h"
#include "platform/metafile.h"

namespace {

struct Entry {
  QByteArray Key;
  // A raster picture, or a metafile (Picture kind Metafile) or the reason
  // the metafile gives no picture.
  QImage Image;
  Picture Metafile;
  QString Refusal;
  qint64 Bytes = 0;
};

struct KeyHash {
  size_t operator()(const QByteArray &key) const { return qHash(key); }
};

// Most recently used first.
struct Cache {
  std::list<Entry> entries;
  std::unordered_map<QByteArray, std::list<Entry>::iterator, KeyHash> index;
  qint64 bytes = 0;

  const Entry *find(const QByteArray &key) {
    const auto found = index.find(key);
    if (found == index.end()) return nullptr;
    entries.splice(entries.begin(), entries, found->second);
    return &entries.front();
  }

  void add(Entry entry) {
    bytes += entry.Bytes;
    entries.push_front(std::move(entry));
    index[entries.front().Key] = entries.begin();
    // The newest entry stays even when it alone passes the limit: a large
    // metafile drawn many times on one card is still converted once.
    while (bytes > kPictureCacheBytes && entries.size() > 1) {
      bytes -= entries.back().Bytes;
      index.erase(entries.back().Key);
      entries.pop_back();
    }
  }

  void clear() {
    entries.clear();
    index.clear();
    bytes = 0;
  }
};

Cache &TheCache() {
  static Cache cache;
  return cache;
}

// Pictures may be decoded on the worker thread too.
QMutex &CacheLock() {
  static QMutex lock;
  return lock;
}

QByteArray KeyOf(const QByteArray &data, const char *decoder) {
  return QByteArray(decoder ? decoder : "*") + ':' + QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

// Qt's decoders refuse a picture that needs more than 128 MB: one within
// the program's pixel limit (input_limits.h), at four bytes a pixel, is
// decoded whole.
[[maybe_unused]] const bool g_decoderLimitSet = [] {
  QImageReader::setAllocationLimit(int((kPicturePixelLimit * 4 + (1 << 20) - 1) >> 20));
  return true;
}();

QImage Decode(const QByteArray &data, const char *format) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
  if (format) reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  return reader.read();
}

}  // namespace

QImage CachedImageDecode(const QByteArray &data, const char *format) {
  if (data.isEmpty()) return QImage();
  Cache &cache = TheCache();
  const QByteArray key = KeyOf(data, format);
  {
    const QMutexLocker locked(&CacheLock());
    if (const Entry *kept = cache.find(key)) return kept->Image;
  }
  const QImage image = Decode(data, format);
  if (image.isNull()) return image;
  Entry entry;
  entry.Key = key;
  entry.Image = image;
  entry.Bytes = image.sizeInBytes() + key.size();
  const QMutexLocker locked(&CacheLock());
  if (!cache.index.count(key)) cache.add(std::move(entry));
  return image;
}

bool CachedMetafile(const QByteArray &data, Picture *out, QString *error) {
  Cache &cache = TheCache();
  const QByteArray key = KeyOf(data, "metafile");
  const QMutexLocker locked(&CacheLock());
  const Entry *kept = cache.find(key);
  if (!kept) {
    platform::MetafileSvg converted;
    QString reason;
    bool lasting = false;
    Entry entry;
    entry.Key = key;
    if (platform::ConvertMetafileToSvg(data, &converted, &reason, &lasting)) {
      const QSize natural(int(RoundHalfEven(converted.naturalSize.width())),
                          int(RoundHalfEven(converted.naturalSize.height())));
      if (natural.isEmpty()) {
        entry.Refusal = QStringLiteral("empty size");
      } else {
        entry.Metafile.setMetafile(converted.svg, natural);
      }
    } else {
      entry.Refusal = reason;
    }
    // The parsed SVG takes about as much again as its text.
    entry.Bytes = 2 * converted.svg.size() + entry.Refusal.size() + key.size();
    if (!lasting) {
      if (error) *error = entry.Refusal;
      return false;
    }
    cache.add(std::move(entry));
    kept = &cache.entries.front();
  }
  if (kept->Metafile.isEmpty()) {
    if (error) *error = kept->Refusal;
    return false;
  }
  out->setMetafile(kept->Metafile);
  return true;
}

qint64 PictureCacheBytes() {
  const QMutexLocker locked(&CacheLock());
  return TheCache().bytes;
}

void ClearPictureCache() {
  const QMutexLocker locked(&CacheLock());
  TheCache().clear();
}
