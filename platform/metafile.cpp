/*
 * Turns placeable WMF and EMF pictures into SVG with libwmf and libemf2svg, normally in a separate
 * helper process. ConvertMetafileToSvg checks the bytes first, then RunHelper pipes them to the
 * helper. The matching other end is RunMetafileHelper, which calls ConvertMetafileHere and writes
 * a line "kind width height" followed by the SVG; a failure travels back as exit code and error
 * text. The little-endian readers do not check bounds, so SniffMetafile and the record walks must
 * come before code that relies on header fields. The font folder and the run counter are plain
 * process-wide variables without a lock.
 */
#include "platform/metafile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cstdlib>
#include <cstring>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include "platform/helper_program.h"

namespace platform {
namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr quint32 kEmfSignature = 0x464D4520u;  // " EMF"
// SniffMetafile demands this many bytes for a WMF, so the fields up to the checksum at offset 20
// can be read without another check.
constexpr int kPlaceableHeaderSize = 22;
// SniffMetafile demands this many bytes for an EMF, which covers the fixed header offsets read
// here, the highest being 64.
constexpr int kEmfHeaderMinSize = 88;

// Where Debian's libwmf looks for its fonts (package fonts-urw-base35).
const char kDefaultWmfFontFolder[] = "/usr/share/fonts/type1/urw-base35";
// Empty stands for the default folder.
QString g_wmfFontFolder;

// One font file of either kind is enough. A folder that does not exist lists nothing and so gives
// the same error.
bool WmfFontsPresent(QString *error) {
  const QDir folder(WmfFontFolder());
  if (!folder.entryList({QStringLiteral("*.t1"), QStringLiteral("*.pfb")}, QDir::Files).isEmpty()) return true;
  *error = QStringLiteral("libwmf finds no fonts: install the package fonts-urw-base35");
  return false;
}

// Works at any alignment but checks no bounds: the caller makes sure that at + 4 lies within the
// data. The 16-bit reader below needs at + 2.
quint32 LeU32(const QByteArray &d, qsizetype at) {
  return qFromLittleEndian<quint32>(reinterpret_cast<const uchar *>(d.constData()) + at);
}
qint32 LeI32(const QByteArray &d, qsizetype at) { return qint32(LeU32(d, at)); }
quint16 LeU16(const QByteArray &d, qsizetype at) {
  return qFromLittleEndian<quint16>(reinterpret_cast<const uchar *>(d.constData()) + at);
}
qint16 LeI16(const QByteArray &d, qsizetype at) { return qint16(LeU16(d, at)); }

// Every EMF record lies inside the data, and the last one is EMR_EOF.
bool EmfRecordsHold(const QByteArray &d, QString *error) {
  qsizetype at = 0;
  while (at + 8 <= d.size()) {
    const quint32 type = LeU32(d, at);
    const quint32 size = LeU32(d, at + 4);
    // A size under 8 would not even cover the type and size fields, and 0 would keep the walk in
    // place for ever. A record may end exactly with the data: at offset 108 of 128 bytes a size of
    // 20 passes and 24 does not.
    if (size < 8 || size % 4 != 0 || size > quint64(d.size() - at)) break;
    at += size;
    // Bytes after this record are not looked at.
    if (type == 14) return true;  // EMR_EOF
  }
  *error = QStringLiteral("EMF records are truncated or damaged");
  return false;
}

// Every WMF record after the placeable and standard headers lies inside the
// data, and the last one is the end record.
bool WmfRecordsHold(const QByteArray &d, QString *error) {
  // The checksum is the XOR of the first ten 16-bit words, bytes 0 to 19, and must equal the word
  // at 20.
  quint16 checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= LeU16(d, i * 2);
  qsizetype at = kPlaceableHeaderSize;
  // The size test stands before the read at at + 2, which lies in the standard header. That field
  // holds the header's length in words: 9 words are the 18 bytes skipped below.
  if (checksum != LeU16(d, 20) || at + 18 > d.size() || LeU16(d, at + 2) != 9) {
    *error = QStringLiteral("WMF header is damaged");
    return false;
  }
  at += 18;
  while (at + 6 <= d.size()) {
    // Record sizes count 16-bit words, and 3 words are the least: two for the size, one for the
    // function. 64 bits keep the doubling from wrapping; a size of 5 moves on by 10 bytes.
    const quint64 words = LeU32(d, at);
    const quint16 function = LeU16(d, at + 4);
    if (words < 3 || words * 2 > quint64(d.size() - at)) break;
    at += qsizetype(words * 2);
    if (function == 0) return true;
  }
  *error = QStringLiteral("WMF records are truncated or damaged");
  return false;
}

bool EmfToSvg(const QByteArray &data, MetafileSvg *out, QString *error) {
  // rclFrame, in hundredths of a millimetre, inclusive.
  const double frameW = double(LeI32(data, 32)) - LeI32(data, 24);
  // Subtracting as doubles keeps extreme 32-bit edges from overflowing.
  const double frameH = double(LeI32(data, 36)) - LeI32(data, 28);
  if (frameW <= 0 || frameH <= 0) {
    *error = QStringLiteral("EMF frame is empty");
    return false;
  }
  // 2540 hundredths of a millimetre are one inch, so a frame 5080 wide becomes 192 pixels at 96
  // per inch.
  out->naturalSize = QSizeF(frameW / 2540.0 * 96.0, frameH / 2540.0 * 96.0);
  generatorOptions options{};
  char nameSpace[] = "";
  options.nameSpace = nameSpace;
  options.svgDelimiter = true;
  options.emfplus = true;
  options.imgWidth = out->naturalSize.width();
  options.imgHeight = out->naturalSize.height();
  QByteArray copy = data;  // the library takes a mutable buffer
  char *svg = nullptr;
  size_t svgLength = 0;
  const int ok = emf2svg(copy.data(), size_t(copy.size()), &svg, &svgLength, &options);
  if (!ok || !svg || svgLength == 0) {
    // The library may have allocated a buffer even though it failed; freeing null does nothing.
    std::free(svg);
    *error = QStringLiteral("libemf2svg could not read the EMF");
    return false;
  }
  out->svg = QByteArray(svg, qsizetype(svgLength));
  std::free(svg);
  return true;
}

bool WmfToSvg(const QByteArray &data, MetafileSvg *out, QString *error) {
  const double left = LeI16(data, 6), top = LeI16(data, 8), right = LeI16(data, 10), bottom = LeI16(data, 12);
  const double inch = LeU16(data, 14);
  // Also keeps the divisions by inch below from dividing by zero.
  if (inch <= 0 || right <= left || bottom <= top) {
    *error = QStringLiteral("WMF bounding box is empty");
    return false;
  }
  // A box from 0 to 2880 at 1440 units per inch is 2 inches, so 192 pixels.
  out->naturalSize = QSizeF((right - left) * 96.0 / inch, (bottom - top) * 96.0 / inch);

  wmfAPI_Options options;
  std::memset(&options, 0, sizeof options);
  options.function = wmf_svg_function;
  wmfAPI *api = nullptr;
  // WMF_OPT_FUNCTION makes libwmf take up options.function, which selects the SVG output.
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
    if (api) wmf_api_destroy(api);
    *error = QStringLiteral("libwmf could not start");
    return false;
  }
  QByteArray copy = data;
  bool converted = false;
  wmf_svg_t *device = WMF_SVG_GetData(api);
  wmfD_Rect bbox;
  // The scan has to come before wmf_play. The box it finds is overwritten below.
  if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(copy.data()), long(copy.size())) ==
          wmf_E_None &&
      wmf_scan(api, 0, &bbox) == wmf_E_None) {
    device->out = wmf_stream_create(api, nullptr);
    // The picture is the header's box, not just what the records draw:
    // libwmf's device units are points.
    bbox.TL.x = float(left * 72.0 / inch);
    bbox.TL.y = float(top * 72.0 / inch);
    // At 1440 units per inch a right edge of 720 becomes 36 points.
    bbox.BR.x = float(right * 72.0 / inch);
    bbox.BR.y = float(bottom * 72.0 / inch);
    device->bbox = bbox;
    // Puts bitmaps into the SVG itself, as its text is all that is passed on.
    device->flags |= WMF_SVG_INLINE_IMAGES;
    unsigned int width = 0, height = 0;
    wmf_display_size(api, &width, &height, 96, 96);
    device->width = width;
    device->height = height;
    if (device->out && wmf_play(api, 0, &bbox) == wmf_E_None) {
      char *buffer = nullptr;
      unsigned long length = 0;
      // Closes the memory stream and hands over its buffer. The bytes are copied before
      // wmf_api_destroy, which releases what the library allocated.
      wmf_stream_destroy(api, device->out, &buffer, &length);
      device->out = nullptr;
      if (buffer && length > 0) {
        out->svg = QByteArray(buffer, qsizetype(length));
        converted = true;
      }
    }
    wmf_mem_close(api);
  }
  // Read before api is destroyed. The text chosen from it matters: RunMetafileHelper compares it
  // to pick its exit code.
  const bool outOfMemory = api->err == wmf_E_InsMem;
  wmf_api_destroy(api);
  if (!converted)
    *error = outOfMemory ? QStringLiteral("out of memory") : QStringLiteral("libwmf could not read the WMF");
  return converted;
}

// A DIB (bitmap header, colours, pixels) of `available` bytes at `at`:
// false when its header is too short or its sizes and compression cannot
// be those of a bitmap of that many bytes.
bool DibHolds(const QByteArray &d, qsizetype at, qint64 available, QString *error) {
  const auto refuse = [error](const char *what) {
    *error = QStringLiteral("WMF bitmap %1").arg(QLatin1String(what));
    return false;
  };
  if (available < 4 || at + 4 > d.size()) return refuse("is cut off");
  const quint32 headerSize = LeU32(d, at);
  if (headerSize < 12) return refuse("header is too short");
  // available counts from the start of the DIB to the end of its record, so the header must fit
  // both there and in the whole data.
  if (headerSize > available || at + qint64(headerSize) > d.size()) return refuse("header runs past its record");
  qint64 width = 0, height = 0;
  int bits = 0;
  quint32 compression = 0, colours = 0;
  // The short header has 16-bit unsigned sizes and no compression or colour count, which therefore
  // stay 0.
  if (headerSize == 12) {
    width = LeU16(d, at + 4);
    height = LeU16(d, at + 6);
    bits = LeU16(d, at + 10);
  } else {
    // The fields read below reach up to offset 36, so sizes from 13 to 39 are refused before they
    // are touched.
    if (headerSize < 40) return refuse("header has an unknown size");
    width = LeI32(d, at + 4);
    // A negative height marks a bitmap stored top row first. Widening before qAbs matters, since
    // the lowest 32-bit value has no positive counterpart in 32 bits.
    height = qAbs(qint64(LeI32(d, at + 8)));
    bits = LeU16(d, at + 14);
    compression = LeU32(d, at + 16);
    colours = LeU32(d, at + 32);
  }
  if (width <= 0 || height <= 0) return refuse("has no size");
  switch (bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return refuse("has an unknown colour depth");
  }
  // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS, BI_JPEG, BI_PNG, BI_ALPHABITFIELDS.
  if (compression > 6) return refuse("has an unknown compression");
  // With up to 8 bits a count of 0 means the full palette, so 4 bits give 16 entries.
  const qint64 paletteEntries = bits <= 8 ? (colours ? colours : (1LL << bits)) : colours;
  if (paletteEntries > 256 && bits <= 8) return refuse("has too many colours");
  // Only uncompressed pixels have a size that follows from the header; compressed ones are not
  // measured.
  if (compression == 0) {
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, so 30 bytes become 32. The
    // height is compared by division below, because stride times height could overflow.
    const qint64 stride = ((width * bits + 31) / 32) * 4;
    // The pixels: width and height may not promise more than the record holds.
    if (stride > available || height > available / stride) return refuse("is larger than its record");
  }
  return true;
}

// The offset of the DIB inside a WMF record with a bitmap, or -1.
qsizetype WmfRecordDibOffset(quint16 function, quint64 words) {
  // Each offset is the 6 bytes of size and function plus the parameters before the bitmap. Two
  // functions also occur without a bitmap, told apart by length: 0x0940 with 11 words gives -1,
  // with 12 or more it gives 22.
  switch (function) {
    case 0x0F43: return 6 + 22;                       // StretchDIB
    case 0x0B41: return words > 3 + 10 ? 6 + 20 : -1;  // DIBStretchBlt with a bitmap
    case 0x0940: return words > 3 + 8 ? 6 + 16 : -1;   // DIBBitBlt with a bitmap
    case 0x0D33: return 6 + 18;                       // SetDIBToDev
    case 0x0142: return 6 + 4;                        // DIBCreatePatternBrush
    default: return -1;
  }
}

// Walks the records a second time, after WmfRecordsHold, to look into their bitmaps.
bool WmfPrecheck(const QByteArray &d, QString *error) {
  constexpr qsizetype kHeader = kPlaceableHeaderSize;
  if (kHeader + 18 > d.size()) {
    *error = QStringLiteral("WMF header is damaged");
    return false;
  }
  // mtMaxRecord, in 16-bit words: a record cannot be larger than the data.
  const quint64 largest = LeU32(d, kHeader + 12);
  if (largest * 2 > quint64(d.size())) {
    *error = QStringLiteral("WMF header promises a record larger than the file");
    return false;
  }
  qsizetype at = kHeader + 18;
  while (at + 6 <= d.size()) {
    const quint64 words = LeU32(d, at);
    const quint16 function = LeU16(d, at + 4);
    // Only ends the walk; reporting a bad record size is left to WmfRecordsHold, which
    // MetafilePrecheck calls first.
    if (words < 3 || words * 2 > quint64(d.size() - at)) break;
    const qsizetype dib = WmfRecordDibOffset(function, words);
    // A record too short for its function makes the remaining length negative, as 6 - 28 = -22 for
    // 0x0F43 with 3 words, and DibHolds refuses anything under 4.
    if (dib >= 0 && !DibHolds(d, at + dib, qint64(words * 2) - dib, error)) return false;
    if (function == 0) break;
    at += qsizetype(words * 2);
  }
  return true;
}

// The first UTF-16 NUL at or after At and before End, as a byte offset; -1
// when there is none.
qsizetype NulCharacterAt(const QByteArray &d, qsizetype at, qsizetype end) {
  // Steps by whole characters, so a single byte left before end is not read.
  for (; at + 2 <= end; at += 2)
    if (LeU16(d, at) == 0) return at;
  return -1;
}

// libemf2svg reads the header's description whenever offDescription is set,
// nDescription 0 included: the first string up to its NUL, then from after
// that NUL a second one of nDescription characters, or up to its own NUL
// when nDescription is 0. The description and its first NUL must lie in the
// header record, and the second read in the data.
bool EmfPrecheck(const QByteArray &d, QString *error) {
  const quint32 headerSize = LeU32(d, 4);
  // nDescription and offDescription follow version, bytes, records, handles.
  const quint64 characters = LeU32(d, 60);
  const quint64 offset = LeU32(d, 64);
  if (headerSize < quint32(kEmfHeaderMinSize) || headerSize > quint64(d.size())) {
    *error = QStringLiteral("EMF header record is damaged");
    return false;
  }
  if (offset == 0) return true;
  const auto outside = [error] {
    *error = QStringLiteral("EMF header description lies outside the header");
    return false;
  };
  // The sum is made in 64 bits and cannot wrap. With a header of 108 bytes and offset 88, 10
  // characters end exactly at 108 and pass, while 11 are refused.
  if (offset < quint64(kEmfHeaderMinSize) || offset + characters * 2 > headerSize) return outside();
  const qsizetype firstEnd = NulCharacterAt(d, qsizetype(offset), qsizetype(headerSize));
  if (firstEnd < 0) return outside();
  const qsizetype second = firstEnd + 2;
  if (characters > 0 ? quint64(second) + characters * 2 > quint64(d.size())
                     : NulCharacterAt(d, second, d.size()) < 0)
    return outside();
  return true;
}

// Counts attempts: it goes up before the helper is started, so a failed start counts, while a
// picture refused by ConvertMetafileToSvg's own checks does not.
int g_helperRuns = 0;

QString HelperFailure(const QString &what) { return QStringLiteral("metafile conversion ") + what; }

}  // namespace

QString WmfFontFolder() {
  return g_wmfFontFolder.isEmpty() ? QString::fromLatin1(kDefaultWmfFontFolder) : g_wmfFontFolder;
}

void SetWmfFontFolder(const QString &folder) { g_wmfFontFolder = folder; }

// Tests the length before any field is read, so data of any size may be given. A WMF without the
// placeable header gives None.
MetafileKind SniffMetafile(const QByteArray &data) {
  if (data.size() >= kEmfHeaderMinSize && LeU32(data, 0) == 1 && LeU32(data, 40) == kEmfSignature)
    return MetafileKind::Emf;
  if (data.size() >= kPlaceableHeaderSize && LeU32(data, 0) == kPlaceableKey) return MetafileKind::Wmf;
  return MetafileKind::None;
}

// The walk over the records comes first, and the closer look at headers and bitmaps runs only if
// it passes. error is written without a null test, so it must point to a string.
bool MetafilePrecheck(const QByteArray &data, QString *error) {
  switch (SniffMetafile(data)) {
    case MetafileKind::Emf: return EmfRecordsHold(data, error) && EmfPrecheck(data, error);
    case MetafileKind::Wmf: return WmfRecordsHold(data, error) && WmfPrecheck(data, error);
    case MetafileKind::None: break;
  }
  *error = QStringLiteral("not a placeable WMF or an EMF");
  return false;
}

// Runs the libraries in the calling process. out is reset on failure, so a kind or size already
// set does not stay behind; error may be null.
bool ConvertMetafileHere(const QByteArray &data, MetafileSvg *out, QString *error) {
  *out = MetafileSvg();
  QString reason;
  bool ok = false;
  switch (SniffMetafile(data)) {
    case MetafileKind::Emf:
      out->kind = MetafileKind::Emf;
      ok = EmfRecordsHold(data, &reason) && EmfToSvg(data, out, &reason);
      break;
    case MetafileKind::Wmf:
      out->kind = MetafileKind::Wmf;
      ok = WmfRecordsHold(data, &reason) && WmfFontsPresent(&reason) && WmfToSvg(data, out, &reason);
      break;
    case MetafileKind::None:
      reason = QStringLiteral("not a placeable WMF or an EMF");
      break;
  }
  if (!ok) {
    *out = MetafileSvg();
    if (error) *error = reason;
  }
  return ok;
}

QString MetafileHelperPath() {
#ifdef MORVIK_METAFILE_HELPER_BUILT
  const QString built = QStringLiteral(MORVIK_METAFILE_HELPER_BUILT);
#else
  const QString built;
#endif
  return HelperProgramPath("MORVIK_METAFILE_HELPER", QStringLiteral("morvik-metafile"), built);
}

namespace {

// started is false only when the process could not be launched, which lets the caller tell a
// missing helper from a picture that would not convert. The pointers out, error and started must
// not be null.
bool RunHelper(const QByteArray &data, MetafileSvg *out, QString *error, const MetafileHelperLimits &limits,
               bool *started) {
  *out = MetafileSvg();
  *started = true;
  ++g_helperRuns;
  const QString helper = MetafileHelperPath();
  HelperProcess process;
  if (!process.start(helper, {}, limits)) {
    *error = QStringLiteral("metafile helper %1 could not be started: %2").arg(helper, process.startError());
    *started = false;
    return false;
  }
  process.write(data);
  // RunMetafileHelper reads to the end of its input before it converts anything, so without this
  // close both sides would wait for each other.
  process.closeInput();
  const QByteArray output = process.readAll();
  const QString reason = QString::fromUtf8(process.errorOutput()).trimmed();
  QString cause;
  switch (process.finish()) {
    case HelperEnd::Exited:
      // Exit code 1 is the helper's own refusal, with the reason on its error output. Other
      // non-zero codes are reported as a crash.
      if (process.exitCode() == 1) cause = reason.isEmpty() ? HelperFailure(QStringLiteral("failed")) : reason;
      else if (process.exitCode() != 0) cause = HelperFailure(QStringLiteral("crashed"));
      break;
    case HelperEnd::TimedOut: cause = HelperFailure(QStringLiteral("timed out")); break;
    case HelperEnd::OutOfMemory: cause = HelperFailure(QStringLiteral("ran out of memory")); break;
    case HelperEnd::TooMuchOutput: cause = HelperFailure(QStringLiteral("made too much output")); break;
    default: cause = HelperFailure(QStringLiteral("crashed")); break;
  }
  if (cause.isEmpty()) {
    // "kind width height\n" and the SVG.
    const qsizetype line = output.indexOf('\n');
    // Without a newline, line is -1 and the head becomes empty; value() then gives empty fields
    // and the test below refuses the output. "emf 96 48" gives a picture of 96 by 48.
    const QList<QByteArray> fields = output.left(qMax<qsizetype>(line, 0)).split(' ');
    bool wide = false, high = false;
    const double width = fields.value(1).toDouble(&wide), height = fields.value(2).toDouble(&high);
    if (line < 0 || fields.size() != 3 || !wide || !high) {
      cause = HelperFailure(QStringLiteral("gave no picture"));
    } else {
      out->kind = fields.first() == "emf" ? MetafileKind::Emf : MetafileKind::Wmf;
      out->naturalSize = QSizeF(width, height);
      out->svg = output.mid(line + 1);
    }
  }
  if (!cause.isEmpty()) {
    *out = MetafileSvg();
    *error = cause;
    return false;
  }
  return true;
}

}  // namespace

bool ConvertMetafileToSvg(const QByteArray &data, MetafileSvg *out, QString *error, bool *lasting) {
  *out = MetafileSvg();
  QString reason;
  bool started = true;
  // What can be seen from here is refused before a helper runs; the fonts
  // are looked for here, where tests can point their folder elsewhere.
  const bool checked = MetafilePrecheck(data, &reason);
  // Stays true for a picture that failed the check and for an EMF, which is converted without the
  // font test. A damaged WMF is thus reported as damaged, not as lacking fonts.
  const bool fonts = !checked || SniffMetafile(data) != MetafileKind::Wmf || WmfFontsPresent(&reason);
  bool ok = checked && fonts && RunHelper(data, out, &reason, MetafileHelperLimits(), &started);
  // Missing fonts or a helper that did not start say nothing about the picture, so a later try may
  // end differently. Other results count as lasting, a refusal by the precheck and a timeout
  // included.
  if (lasting) *lasting = fonts && started;
  if (!ok && error) *error = reason;
  return ok;
}

// Goes straight to the helper without MetafilePrecheck, and error must not be null.
bool ConvertMetafileInHelper(const QByteArray &data, MetafileSvg *out, QString *error,
                             const MetafileHelperLimits &limits) {
  bool started = true;
  return RunHelper(data, out, error, limits, &started);
}

int MetafileHelperRuns() { return g_helperRuns; }

int RunMetafileHelper(FILE *in, FILE *out, FILE *err) {
  PrepareHelperSide();
  QByteArray data;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, qsizetype(got));
  MetafileSvg svg;
  QString reason;
  if (!ConvertMetafileHere(data, &svg, &reason)) {
    std::fprintf(err, "%s\n", reason.toUtf8().constData());
    // Depends on the exact text set in WmfToSvg; if one changes, the other must too, or running
    // out of memory would look like an ordinary failure.
    return reason == QLatin1String("out of memory") ? kHelperExitOutOfMemory : 1;
  }
  // 17 significant digits bring a double back unchanged when RunHelper parses the line.
  const QByteArray head = QByteArray(svg.kind == MetafileKind::Emf ? "emf" : "wmf") + ' ' +
                          QByteArray::number(svg.naturalSize.width(), 'g', 17) + ' ' +
                          QByteArray::number(svg.naturalSize.height(), 'g', 17) + '\n';
  std::fwrite(head.constData(), 1, size_t(head.size()), out);
  std::fwrite(svg.svg.constData(), 1, size_t(svg.svg.size()), out);
  // Output still buffered is written only here, so a failed write turns into exit code 1.
  return std::fflush(out) == 0 ? 0 : 1;
}

}  // namespace platform
