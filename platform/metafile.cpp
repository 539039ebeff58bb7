#include "platform/metafile.h"

#include <QtEndian>
#include <cstdlib>
#include <cstring>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace platform {
namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
constexpr quint32 kEmfSignature = 0x464D4520u;  // " EMF"
constexpr int kPlaceableHeaderSize = 22;
constexpr int kEmfHeaderMinSize = 88;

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
    if (size < 8 || size % 4 != 0 || size > quint64(d.size() - at)) break;
    at += size;
    if (type == 14) return true;  // EMR_EOF
  }
  *error = QStringLiteral("EMF records are truncated or damaged");
  return false;
}

// Every WMF record after the placeable and standard headers lies inside the
// data, and the last one is the end record.
bool WmfRecordsHold(const QByteArray &d, QString *error) {
  quint16 checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= LeU16(d, i * 2);
  qsizetype at = kPlaceableHeaderSize;
  if (checksum != LeU16(d, 20) || at + 18 > d.size() || LeU16(d, at + 2) != 9) {
    *error = QStringLiteral("WMF header is damaged");
    return false;
  }
  at += 18;
  while (at + 6 <= d.size()) {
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
  const double frameH = double(LeI32(data, 36)) - LeI32(data, 28);
  if (frameW <= 0 || frameH <= 0) {
    *error = QStringLiteral("EMF frame is empty");
    return false;
  }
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
  if (inch <= 0 || right <= left || bottom <= top) {
    *error = QStringLiteral("WMF bounding box is empty");
    return false;
  }
  out->naturalSize = QSizeF((right - left) * 96.0 / inch, (bottom - top) * 96.0 / inch);

  wmfAPI_Options options;
  std::memset(&options, 0, sizeof options);
  options.function = wmf_svg_function;
  wmfAPI *api = nullptr;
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
  if (wmf_mem_open(api, reinterpret_cast<unsigned char *>(copy.data()), long(copy.size())) ==
          wmf_E_None &&
      wmf_scan(api, 0, &bbox) == wmf_E_None) {
    device->out = wmf_stream_create(api, nullptr);
    // The picture is the header's box, not just what the records draw:
    // libwmf's device units are points.
    bbox.TL.x = float(left * 72.0 / inch);
    bbox.TL.y = float(top * 72.0 / inch);
    bbox.BR.x = float(right * 72.0 / inch);
    bbox.BR.y = float(bottom * 72.0 / inch);
    device->bbox = bbox;
    device->flags |= WMF_SVG_INLINE_IMAGES;
    unsigned int width = 0, height = 0;
    wmf_display_size(api, &width, &height, 96, 96);
    device->width = width;
    device->height = height;
    if (device->out && wmf_play(api, 0, &bbox) == wmf_E_None) {
      char *buffer = nullptr;
      unsigned long length = 0;
      wmf_stream_destroy(api, device->out, &buffer, &length);
      device->out = nullptr;
      if (buffer && length > 0) {
        out->svg = QByteArray(buffer, qsizetype(length));
        converted = true;
      }
    }
    wmf_mem_close(api);
  }
  wmf_api_destroy(api);
  if (!converted) *error = QStringLiteral("libwmf could not read the WMF");
  return converted;
}

}  // namespace

MetafileKind SniffMetafile(const QByteArray &data) {
  if (data.size() >= kEmfHeaderMinSize && LeU32(data, 0) == 1 && LeU32(data, 40) == kEmfSignature)
    return MetafileKind::Emf;
  if (data.size() >= kPlaceableHeaderSize && LeU32(data, 0) == kPlaceableKey) return MetafileKind::Wmf;
  return MetafileKind::None;
}

bool ConvertMetafileToSvg(const QByteArray &data, MetafileSvg *out, QString *error) {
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
      ok = WmfRecordsHold(data, &reason) && WmfToSvg(data, out, &reason);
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

}  // namespace platform
