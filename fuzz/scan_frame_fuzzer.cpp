// Feeds arbitrary frame parameters and data of a scanner back-end to the
// checks the scan helper makes (ScanFrameGuard) and, for a frame they let
// through, to the program's frame joiner, its data repeated as a back-end
// that never ends would send it. A frame may be refused, with the reason;
// a frame let through makes a picture no larger than the largest page at
// the resolution.
//
// The input: two 16-bit resolutions (each taken as 1 to 300 dpi), the six
// 32-bit parameters of the frame (format, last frame, bytes per line,
// pixels per line, lines, depth), then the data.
#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstring>

#include "capture/twain_service.h"
#include "fuzz/fuzz_support.h"
#include "platform/scan_process.h"

namespace {

template <typename T>
T Take(const QByteArray &bytes, qsizetype &at) {
  T value{};
  std::memcpy(&value, bytes.constData() + at, sizeof value);
  at += qsizetype(sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes = FuzzBytes(data, size);
  if (bytes.size() < 4 + 6 * 4) return 0;
  qsizetype at = 0;
  const double xDpi = Take<quint16>(bytes, at) % 300 + 1;
  const double yDpi = Take<quint16>(bytes, at) % 300 + 1;
  sane_scanner::FrameParameters p;
  const qint32 format = Take<qint32>(bytes, at);
  p.format = format >= 0 && format <= int(sane_scanner::FrameFormat::Other) ? sane_scanner::FrameFormat(format)
                                                                             : sane_scanner::FrameFormat::Other;
  p.lastFrame = Take<qint32>(bytes, at) != 0;
  p.bytesPerLine = Take<qint32>(bytes, at);
  p.pixelsPerLine = Take<qint32>(bytes, at);
  p.lines = Take<qint32>(bytes, at);
  p.depth = Take<qint32>(bytes, at);

  sane_scanner::ScanFrameGuard guard(xDpi, yDpi);
  if (!guard.begin(p)) {
    if (guard.refusal().isEmpty()) FuzzFail("a frame refused without a reason");
    return 0;
  }
  ScanFrameJoiner joiner;
  if (!joiner.beginFrame(static_cast<ScanFrameJoiner::Format>(int(p.format)), p.pixelsPerLine, p.bytesPerLine,
                         p.lines, p.depth))
    return 0;
  QByteArray chunk = bytes.mid(at);
  if (chunk.isEmpty()) chunk = QByteArray(1, '\x80');
  while (chunk.size() < 4096) chunk += chunk;
  // The data of a back-end that does not stop: the guard ends the frame.
  for (int chunks = 0; guard.add(chunk.size()); ++chunks) {
    if (chunks > (1 << 20)) FuzzFail("the guard lets a frame grow without end");
    joiner.addBytes(chunk);
  }
  if (guard.refusal().isEmpty()) FuzzFail("a frame stopped without a reason");
  joiner.endFrame();
  const QImage picture = joiner.picture();
  if (picture.width() > guard.maxPixelsPerLine() || picture.height() > guard.maxLines())
    FuzzFail("a picture larger than the largest page");
  return 0;
}
