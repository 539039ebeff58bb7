/*
 * Saves bitmaps as JPEG or BMP, cuts them down to a palette or to one bit, and shifts their
 * colours. File output ends in WriteImage, which replaces the target only once encoding has
 * succeeded, while the stream form encodes into memory. The Picture and ImageControl overloads
 * only fetch or store a QImage around the QImage routines. Those share no state: each converts its
 * input to a known pixel layout first and then walks the rows directly.
 */
#include "layout_engine/images/bitmap_helpers.h"
#include "common/files/save_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <QScreen>
#include <QVector>
#include <algorithm>

#include "common/text/rounding.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/picture.h"

namespace {

// QSaveFile collects the output beside the target, so an encoder error can be cancelled with the
// old file intact. A negative quality leaves the writer's default in place, while 0 is raised to
// 1.
bool WriteImage(const QImage &image, const QString &fileName, const char *format, int quality) {
  if (image.isNull()) return false;
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, format);
  if (quality >= 0) writer.setQuality(std::clamp(quality, 1, 100));
  if (!writer.write(image)) {
    file.cancelWriting();
    return false;
  }
  return CommitSaveFile(file);
}

// One box of the median cut: a run of histogram entries.
struct Box {
  int begin, end;  // entries [begin, end)
};

// The channels are red, green and blue cut to 6 bits (0..63), and count is the number of pixels
// that fell into that bin.
struct Entry {
  quint8 c[3];
  quint32 count;
};

}  // namespace

bool SaveBitmapAsFile(const QImage &bitmap, const QString &fileName, int quality) {
  if (bitmap.isNull()) return false;
  // Lower-casing lets PHOTO.JPG take the JPEG branch, but "jpeg" matches neither test and ends in
  // false.
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QLatin1String("jpg")) return WriteImage(ToOpaqueBitmap(bitmap), fileName, "jpeg", quality);
  if (suffix == QLatin1String("bmp")) return WriteImage(bitmap, fileName, "bmp", -1);
  return false;
}

bool SaveImageControlToFile(const Picture *picture, const QString &fileName, int quality) {
  if (!picture) return false;
  return SaveBitmapAsFile(picture->toImage(), fileName, quality);
}

bool SaveBitmapAsJpegFile(const QImage &bitmap, const QString &fileName, int quality) {
  if (bitmap.isNull()) return false;
  return WriteImage(ToOpaqueBitmap(bitmap), fileName, "jpeg", quality);
}

qint64 SaveGraphicAsJpegToStream(const QImage &bitmap, int quality, QByteArray &stream) {
  if (bitmap.isNull()) return 0;
  // Encoding goes to a local array so that a failed write leaves the caller's stream as it was.
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  // There is no "use the default" value here as in WriteImage: a negative quality becomes 1.
  writer.setQuality(std::clamp(quality, 1, 100));
  if (!writer.write(ToOpaqueBitmap(bitmap))) return 0;
  stream = out;
  return stream.size();
}

qint64 SaveGraphicAsJpegToStream(const Picture *picture, int quality, QByteArray &stream) {
  if (!picture || picture->isEmpty()) return 0;
  return SaveGraphicAsJpegToStream(picture->toImage(), quality, stream);
}

QImage ReduceToOptimisedPalette(const QImage &image, int colors) {
  if (image.isNull() || colors < 1) return QImage();
  const QImage rgb = ToOpaqueBitmap(image);
  // Histogram at 6 bits per channel.
  constexpr int kBins = 64 * 64 * 64;
  QVector<quint32> histogram(kBins, 0);
  // The two low bits of each channel are dropped and the rest packed as red, green, blue. For
  // example (255, 128, 4) gives 63, 32 and 1, so bin 258048 + 2048 + 1 = 260097.
  auto binOf = [](QRgb p) { return (qRed(p) >> 2) << 12 | (qGreen(p) >> 2) << 6 | (qBlue(p) >> 2); };
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) ++histogram[binOf(row[x])];
  }
  QVector<Entry> entries;
  for (int bin = 0; bin < kBins; ++bin) {
    if (histogram[bin])
      entries.append({{quint8(bin >> 12), quint8((bin >> 6) & 63), quint8(bin & 63)}, histogram[bin]});
  }
  // Median cut: split the box with the widest channel range at its median.
  QVector<Box> boxes{{0, int(entries.size())}};
  // Returns the widest channel range in the box and stores that channel in axis. Starting best at
  // -1 makes sure axis is set even when the range is 0, and on a tie the earlier channel wins.
  auto rangeOf = [&](const Box &b, int *axis) {
    int best = -1;
    for (int a = 0; a < 3; ++a) {
      int lo = 63, hi = 0;
      for (int i = b.begin; i < b.end; ++i) {
        lo = std::min<int>(lo, entries[i].c[a]);
        hi = std::max<int>(hi, entries[i].c[a]);
      }
      if (hi - lo > best) {
        best = hi - lo;
        *axis = a;
      }
    }
    return best;
  };
  // Ends early when no box holds two different bins, so an image with few colours gets a palette
  // shorter than colors.
  while (boxes.size() < colors) {
    int pick = -1, pickAxis = 0, pickRange = 0;
    for (int i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int axis = 0;
      const int range = rangeOf(boxes[i], &axis);
      if (range > pickRange) {
        pick = i;
        pickAxis = axis;
        pickRange = range;
      }
    }
    if (pick < 0) break;
    Box &box = boxes[pick];
    std::sort(entries.begin() + box.begin, entries.begin() + box.end,
              [pickAxis](const Entry &a, const Entry &b) { return a.c[pickAxis] < b.c[pickAxis]; });
    quint64 total = 0;
    // The median is taken over pixels, not over entries, so a heavily used colour weighs more than
    // a rare one.
    for (int i = box.begin; i < box.end; ++i) total += entries[i].count;
    quint64 running = 0;
    int split = box.begin + 1;
    // Stopping before the last entry keeps both halves non-empty. With counts 1, 1, 8 the running
    // sum never reaches half of 10, and the split still falls before the third entry.
    for (int i = box.begin; i < box.end - 1; ++i) {
      running += entries[i].count;
      split = i + 1;
      if (running * 2 >= total) break;
    }
    // The upper half must be saved before box.end shrinks, and box must not be used after the
    // append, which may move the vector's storage.
    const Box upper{split, box.end};
    box.end = split;
    boxes.append(upper);
  }
  // Every bin maps to its box; each box's colour is the mean of its pixels.
  QVector<quint8> indexOfBin(kBins, 0);
  for (int b = 0; b < boxes.size(); ++b) {
    for (int i = boxes[b].begin; i < boxes[b].end; ++i) {
      const Entry &e = entries[i];
      // This has to pack the channels exactly as binOf does, since the pixel loop below looks
      // boxes up by that number.
      indexOfBin[e.c[0] << 12 | e.c[1] << 6 | e.c[2]] = quint8(b);
    }
  }
  QImage out(rgb.size(), QImage::Format_Indexed8);
  // The means are built from the full 8-bit channels, so the palette regains the precision that
  // the 6-bit bins dropped.
  QVector<double> sums(boxes.size() * 3, 0);
  QVector<quint64> counts(boxes.size(), 0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    uchar *outRow = out.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      const int index = indexOfBin[binOf(row[x])];
      outRow[x] = uchar(index);
      sums[index * 3] += qRed(row[x]);
      sums[index * 3 + 1] += qGreen(row[x]);
      sums[index * 3 + 2] += qBlue(row[x]);
      ++counts[index];
    }
  }
  QVector<QRgb> table;
  for (int b = 0; b < boxes.size(); ++b) {
    auto mean = [&](int a) {
      return counts[b] ? int(std::clamp<qint64>(RoundHalfEven(sums[b * 3 + a] / counts[b]), 0, 255)) : 0;
    };
    table.append(qRgb(mean(0), mean(1), mean(2)));
  }
  out.setColorTable(table);
  return out;
}

void ReduceImageColors(Picture &picture) {
  const QImage source = picture.toImage();
  if (source.isNull()) return;
  picture.setImage(ReduceToOptimisedPalette(source), Picture::Kind::Bitmap);
}

void ReduceImageColors(ImageControl &control) {
  ReduceImageColors(control.picture());
  control.update();
}

int GetScreenColorCount() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  const int bits = screen ? screen->depth() : 0;
  // The modulo keeps the shift within the width of the type: a depth of 24 gives 16777216, while
  // 32, or no screen at all, gives 1.
  return int(1u << (unsigned(bits) % 32));
}

// Only exact matches count: 255, pure red, is found at 9, but 254 gives -1.
int IndexOfVgaColor(quint32 color) {
  static constexpr quint32 kVga[16] = {0,        128,      32768,    32896,    8388608,  8388736,
                                       8421376,  8421504,  12632256, 255,      65280,    65535,
                                       16711680, 16711935, 16776960, 16777215};
  for (int i = 0; i < 16; ++i) {
    if (kVga[i] == color) return i;
  }
  return -1;
}

QImage MakeMonochromeBitmap(const QImage &src, int threshold) {
  if (src.isNull()) return QImage();
  const QImage rgb = src.convertToFormat(QImage::Format_RGB32);
  QImage out(rgb.size(), QImage::Format_Mono);
  out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  // A new QImage holds undefined pixels, and the loop only ever sets bits, so it must start from
  // all black.
  out.fill(0);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    uchar *bits = out.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      // The weights add up to 256, so white stays at 255 after the shift, and pure red gives 19635
      // >> 8 = 76.
      const int luminance = (77 * qRed(row[x]) + 150 * qGreen(row[x]) + 29 * qBlue(row[x])) >> 8;
      // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1. A threshold
      // of 0 or less turns the whole image white, one above 255 leaves it black.
      if (threshold <= luminance && luminance <= 255) bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
  }
  return out;
}

void SetBitmapMonochromePalette(QImage &bitmap) {
  if (bitmap.isNull()) return;
  bitmap = bitmap.convertToFormat(QImage::Format_Mono, {qRgb(0, 0, 0), qRgb(255, 255, 255)},
                                  Qt::ThresholdDither);
}

QImage CreateMonochromeCopy(const QImage &graphic) {
  QImage copy = graphic;
  SetBitmapMonochromePalette(copy);
  return copy;
}

// Saturation comes first, then contrast, brightness and the channel offsets are added in one sum
// that is clamped once. At 50 the contrast scales to 127 and the brightness to 64.
void AdjustBitmapColors(const QImage &src, QImage &dst, int contrast, int brightness, int red, int green,
                        int blue, int saturation) {
  if (src.isNull()) return;
  const QImage in = src.convertToFormat(QImage::Format_RGB32);
  const int c = int(RoundHalfEven(contrast * 2.54));
  const int br = int(RoundHalfEven(brightness * 1.28));
  const int delta[3] = {int(RoundHalfEven(red * 1.28)), int(RoundHalfEven(green * 1.28)),
                        int(RoundHalfEven(blue * 1.28))};

  // Both tables are filled, and read, only when saturation is not 0.
  int alpha[256];
  int grey[768];
  if (saturation != 0) {
    // The factor is in 256ths: -50 gives 0, which leaves only the grey mean, and 50 gives 512,
    // which doubles the distance from it. At 50 the pixel (200, 100, 60) has mean 120 and grey
    // -122, so it becomes (255, 80, 0) after clamping.
    const int a = int(RoundHalfEven((saturation + 50) / 100.0 * 512));
    for (int v = 0; v < 256; ++v) alpha[v] = ((v + 1) * a) >> 8;
    for (int s = 0; s < 768; ++s) grey[s] = s / 3 - alpha[s / 3];
  }
  // Contrast offset of every channel value.
  int offset[256];
  for (int v = 0; v < 256; ++v) {
    int off = 0;
    if (c != 0) {
      // Values move away from 127 in proportion to their distance from it. With c = 127, 27 gets
      // -100 and 227 gets +100.
      off = v <= 127 ? int(RoundHalfEven(-double(c) * (127 - v) / 127))
                     : int(RoundHalfEven(double(c) * (v - 127) / 127));
      // Halving stops the lowest contrast from folding everything onto 127: with c = -127 the
      // value 27 rises by 50 to 77, not by 100.
      if (c < 0) off /= 2;
    }
    offset[v] = off;
  }
  QImage out(in.size(), QImage::Format_RGB32);
  for (int y = 0; y < in.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(in.constScanLine(y));
    auto *outRow = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < in.width(); ++x) {
      int ch[3] = {qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
      if (saturation != 0) {
        const int g = grey[ch[0] + ch[1] + ch[2]];
        for (int &v : ch) v = std::clamp(alpha[v] + g, 0, 255);
      }
      // The channel indexes offset, so it must already lie in 0..255; the clamp in the saturation
      // step ensures that.
      for (int i = 0; i < 3; ++i) ch[i] = std::clamp(ch[i] + offset[ch[i]] + br + delta[i], 0, 255);
      outRow[x] = qRgb(ch[0], ch[1], ch[2]);
    }
  }
  // Assigning at the end lets src and dst be the same image; a null src leaves dst alone.
  dst = out;
}
