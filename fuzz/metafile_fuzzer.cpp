// Feeds arbitrary bytes to the metafile checks and, for what they let
// through, to the conversion the helper program runs (libwmf, libemf2svg),
// here in the fuzzer's process; the SVG made is drawn as a picture is.
// A hang or a runaway allocation of the libraries past the checks is a
// finding as much as a crash: the helper's limits only contain it.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  QString error;
  if (!platform::MetafilePrecheck(bytes, &error)) return 0;
  platform::MetafileSvg svg;
  if (!platform::ConvertMetafileHere(bytes, &svg, &error)) return 0;
  QSvgRenderer renderer(svg.svg);
  if (!renderer.isValid()) return 0;
  QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.render(&painter);
  return 0;
}
