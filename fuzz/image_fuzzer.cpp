// Feeds arbitrary bytes to the engine's image loaders: a picture from a
// data stream (bitmap, JPEG, PNG by the first bytes), JPEG data, Qt's
// reader by content, and a picture file by an extension the first byte
// picks (the extension's decoder first, then the first bytes), and the
// size a picture's header declares. Metafiles have a target of their own.
#include <QImage>
#include <cstdint>

#include "common/files/input_limits.h"
#include "fuzz/fuzz_support.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzSetUp();
  const QByteArray bytes = FuzzBytes(data, size);
  Picture picture;
  if (LoadImageFromStream(bytes, picture) && picture.image().isNull()) FuzzFail("loaded picture without an image");
  QImage jpeg;
  (void)LoadJpegStreamToBitmap(jpeg, bytes);
  (void)DecodeImageData(bytes, nullptr);

  static const char *const kSuffixes[] = {"jpg", "jpeg", "png", "bmp", "tif", "gif", "ico"};
  const char *suffix = kSuffixes[bytes.isEmpty() ? 0 : uint8_t(bytes.at(0)) % 7];
  QImage bitmap;
  const QString file = FuzzFile(QStringLiteral("fuzz.") + QLatin1String(suffix), bytes);
  (void)LoadPictureEx(file, bitmap);
  // The size the header declares, as the limits read it before a picture
  // chosen by the user is read.
  (void)PictureSizeRefusal(file);
  return 0;
}
