/*
 * Turns a file, a byte array or a URL's reply into pixels or vectors held by a QImage or a
 * Picture. Bytes are read whole first, then pass through DecodeImageData for rasters or
 * LoadMetafileIntoPicture for metafiles, both of which use the process-wide picture cache.
 * LoadPictureEx and LoadImageSourceIntoImage pick the decoder by extension, while URL replies end
 * in LoadImageFromStream, which goes by the first bytes. A Picture is changed only after its data
 * decoded, so a refused load leaves the old graphic. Each ImageControl overload runs its Picture
 * counterpart on the control's picture and then calls update.
 */
#include "layout_engine/images/image_loading.h"

#include "common/files/input_limits.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "common/net/http_helper.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_kind.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/picture_cache.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

// Set by LoadPictureEx when a caller gives one; stays set afterwards.
ImageProgressCallback g_progress = nullptr;

void ReportProgress(int percent) {
  if (g_progress) g_progress(percent);
}

QString LowerSuffix(const QString &fileName) { return QFileInfo(fileName).suffix().toLower(); }

// A picture file past its limit, or a name that is no regular file, is
// never read (the callers that take files from a user say so:
// input_limits.h).
bool ReadWholeFile(const QString &fileName, QByteArray *data) {
  return ReadFileWithinLimit(fileName, kPictureFileLimitBytes, data);
}

// The decoder the extension chooses; null for extensions that name none.
const char *FormatForSuffix(const QString &suffix) {
  if (suffix == QLatin1String("bmp")) return "bmp";
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "jpeg";
  if (suffix == QLatin1String("png")) return "png";
  if (suffix == QLatin1String("ico")) return "ico";
  return nullptr;
}

// Only the two ends of a JPEG decode are reported, since the decode itself is a single call. A
// refused JPEG reports 0 without a 100, so a listener must not wait for 100 to learn that loading
// ended.
QImage DecodeReportingProgress(const QByteArray &data, const char *format) {
  const bool jpeg = qstrcmp(format, "jpeg") == 0;
  if (jpeg) ReportProgress(0);
  QImage image = DecodeImageData(data, format);
  if (jpeg && !image.isNull()) ReportProgress(100);
  return image;
}

// PNG as a picture keeping its alpha: formats with alpha become ARGB32.
QImage PngWithAlpha(const QImage &image) {
  if (image.hasAlphaChannel() && image.format() != QImage::Format_ARGB32)
    return image.convertToFormat(QImage::Format_ARGB32);
  return image;
}

bool FitMetafileIntoBox(Picture &picture, const Picture &metafile, QSize box, bool swap) {
  if (swap) box.transpose();
  const QSize natural = metafile.size();
  if (box.isEmpty() || natural.isEmpty()) return false;
  int width = 0, height = 0;
  // Compares the two aspect ratios by cross-multiplying, in 64 bits so that large sides cannot
  // overflow. A 200x100 metafile in a 100x100 box gives 10000 against 20000, so the width limits:
  // width 100, height 100 * 100 / 200 = 50.
  if (qint64(box.width()) * natural.height() >= qint64(natural.width()) * box.height()) {
    height = box.height();
    width = int(RoundHalfEven(double(natural.width()) * box.height() / natural.height()));
  } else {
    width = box.width();
    height = int(RoundHalfEven(double(natural.height()) * box.width() / natural.width()));
  }
  // A very flat or thin metafile can round to nothing: 1000x1 in a 100x100 box gives height 0.1,
  // hence 0. It has to stop here, because RenderPictureTransparentAtSize takes 0 as the box's side
  // and would stretch it.
  if (width < 1 || height < 1) return false;
  // The vectors go in first because the next call draws whatever picture holds and then replaces
  // it with the resulting bitmap.
  picture.setMetafile(metafile);
  RenderPictureTransparentAtSize(width, height, picture, box);
  picture.Stretch = false;
  return true;
}

}  // namespace

QImage DecodeImageData(const QByteArray &data, const char *format) { return CachedImageDecode(data, format); }

bool LoadMetafileIntoPicture(Picture &picture, const QByteArray &data, const QString &name) {
  QString reason;
  if (!CachedMetafile(data, &picture, &reason)) {
    WriteEngineLog(QStringLiteral("Metafile %s not drawn: %s"), {name, reason});
    return false;
  }
  return true;
}

bool LoadPictureEx(const QString &fileName, QImage &bitmap, ImageProgressCallback progress) {
  if (!QFileInfo(fileName).isFile()) return false;
  // Null keeps the callback of an earlier call. The check above comes first, so a name that is no
  // file installs nothing.
  if (progress) g_progress = progress;
  QByteArray data;
  if (!ReadWholeFile(fileName, &data)) return false;

  const QString suffix = LowerSuffix(fileName);
  bool loaded = false;
  if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf")) {
    Picture metafile;
    if (LoadMetafileIntoPicture(metafile, data, fileName)) {
      bitmap = metafile.toImage();
      loaded = true;
    }
  } else if (const char *format = FormatForSuffix(suffix)) {
    const QImage image = DecodeReportingProgress(data, format);
    if (!image.isNull()) {
      bitmap = ToOpaqueBitmap(image);
      loaded = true;
    }
  }
  if (loaded) return true;

  // The extension's decoder refused the file: retry by its first bytes.
  const ImageKind kind = GetImageFileKind(fileName);
  // No retry when the bytes agree with the extension, as there is no other decoder to try. A JPEG
  // known to the file test but named a.png has suffix "png" and kind "jpg", so it is decoded again
  // as JPEG; a PNG named a.jpg gets kind "png", which has no retry format, and fails.
  if (kind.isEmpty() || kind.compare(suffix, Qt::CaseInsensitive) == 0) return false;
  const char *format = kind == QLatin1String("bmp")   ? "bmp"
                       : kind == QLatin1String("jpg") ? "jpeg"
                                                      : nullptr;
  if (!format) return false;
  const QImage image = DecodeReportingProgress(data, format);
  if (image.isNull()) return false;
  bitmap = ToOpaqueBitmap(image);
  return true;
}

bool LoadPictureGdiPlus(const QString &fileName, QImage &bitmap) {
  QByteArray data;
  if (!QFileInfo(fileName).isFile() || !ReadWholeFile(fileName, &data)) return false;
  // A null format lets Qt's reader decide by content, so the extension plays no part here.
  const QImage image = DecodeImageData(data, nullptr);
  if (image.isNull()) return false;
  bitmap = ToOpaqueBitmap(image);
  return true;
}

bool LoadImageIntoControl(Picture &picture, const QString &fileName) {
  QImage bitmap;
  if (!LoadPictureEx(fileName, bitmap)) return false;
  picture.setImage(bitmap, Picture::Kind::Bitmap);
  return true;
}

bool LoadImageIntoControl(ImageControl &control, const QString &fileName) {
  const bool ok = LoadImageIntoControl(control.picture(), fileName);
  control.update();
  return ok;
}

void LoadImageIntoPicture(Picture &picture, const QString &fileName) {
  LoadImageIntoControl(picture, fileName);
}

bool LoadImageFromUrl(Picture &picture, const QString &url) {
  if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return false;
  QByteArray body;
  // The buffer writes straight into body, so body must outlive it, and it is closed before body is
  // decoded.
  QBuffer buffer(&body);
  buffer.open(QIODevice::WriteOnly);
  // The limits of a layout picture (network_limits.h).
  const QString params = SetTagValue(QStringLiteral("ReplyKind"), QStringLiteral("Picture"),
                                     SetTagValue(QStringLiteral("Url"), url, QString()));
  if (!HttpGetEx(buffer, params, HttpProgress())) return false;
  buffer.close();
  return LoadImageFromStream(body, picture);
}

bool LoadImageFromUrl(ImageControl &control, const QString &url) {
  const bool ok = LoadImageFromUrl(control.picture(), url);
  control.update();
  return ok;
}

bool LoadImageSourceIntoImage(Picture &picture, const QString &source) {
  // Four letters decide, so a local file named http.png also goes to LoadImageFromUrl, which
  // refuses it for lacking the "://".
  if (source.left(4).compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
    return LoadImageFromUrl(picture, source);
  QByteArray data;
  if (!QFileInfo(source).isFile() || !ReadWholeFile(source, &data)) return false;
  const QString suffix = LowerSuffix(source);
  if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf"))
    return LoadMetafileIntoPicture(picture, data, source);
  if (suffix == QLatin1String("png")) {
    const QImage png = DecodeImageData(data, "png");
    // Unlike in LoadPictureEx, a refused PNG is not retried by its first bytes: a JPEG named .png
    // gives false here.
    if (png.isNull()) return false;
    picture.setImage(PngWithAlpha(png), Picture::Kind::Png);
    return true;
  }
  return LoadImageIntoControl(picture, source);
}

bool LoadImageSourceIntoImage(ImageControl &control, const QString &source) {
  const bool ok = LoadImageSourceIntoImage(control.picture(), source);
  control.update();
  return ok;
}

bool LoadImageFromStream(const QByteArray &stream, Picture &picture) {
  if (stream.isEmpty()) return false;
  const ImageKind kind = GetStreamImageKind(stream);
  QImage image;
  if (kind == QLatin1String("bmp")) {
    image = DecodeImageData(stream, "bmp");
    if (image.isNull()) return false;
    picture.setImage(image.convertToFormat(QImage::Format_RGB32), Picture::Kind::Bitmap);
  } else if (kind == QLatin1String("jpg")) {
    image = DecodeImageData(stream, "jpeg");
    if (image.isNull()) return false;
    picture.setImage(image.convertToFormat(QImage::Format_RGB32), Picture::Kind::Jpeg);
  } else if (kind == QLatin1String("png")) {
    image = DecodeImageData(stream, "png");
    if (image.isNull()) return false;
    picture.setImage(PngWithAlpha(image), Picture::Kind::Png);
  } else {
    // Metafiles, PDF and TIFF have names in the table but end here together with unknown bytes;
    // metafile streams go through LoadMetafileStreamIntoImage instead.
    return false;
  }
  return true;
}

// The size comes back even when decoding failed, so it says nothing about success. bitmap is
// untouched then, and a caller can start with a null image and test it afterwards, as the Picture
// overload does.
qint64 LoadJpegStreamToBitmap(QImage &bitmap, const QByteArray &stream) {
  if (!stream.isEmpty()) {
    const QImage image = DecodeImageData(stream, "jpeg");
    if (!image.isNull()) bitmap = image.convertToFormat(QImage::Format_RGB32);
  }
  return stream.size();
}

qint64 LoadJpegStreamToBitmap(Picture &picture, const QByteArray &stream) {
  QImage bitmap;
  const qint64 size = LoadJpegStreamToBitmap(bitmap, stream);
  if (!bitmap.isNull()) picture.setImage(bitmap, Picture::Kind::Bitmap);
  return size;
}

bool LoadMetafileStreamIntoImage(Picture &picture, const QSize &box, const QByteArray &stream,
                                 bool swap) {
  Picture metafile;
  if (!LoadMetafileIntoPicture(metafile, stream, QStringLiteral("stream"))) return false;
  return FitMetafileIntoBox(picture, metafile, box, swap);
}

// The extension is not looked at: the metafile converter alone decides whether the data is usable.
bool LoadMetafileFileIntoImage(Picture &picture, const QSize &box, const QString &fileName,
                               bool swap) {
  QByteArray data;
  if (!QFileInfo(fileName).isFile() || !ReadWholeFile(fileName, &data)) return false;
  Picture metafile;
  if (!LoadMetafileIntoPicture(metafile, data, fileName)) return false;
  return FitMetafileIntoBox(picture, metafile, box, swap);
}

bool LoadMetafileFileIntoImage(ImageControl &control, const QString &fileName, bool swap) {
  // The control's current size is the box, so a control whose size is still empty gives false.
  const bool ok = LoadMetafileFileIntoImage(control.picture(), control.size(), fileName, swap);
  control.update();
  return ok;
}

bool LoadMetafileStreamIntoImage(ImageControl &control, const QByteArray &stream, bool swap) {
  const bool ok = LoadMetafileStreamIntoImage(control.picture(), control.size(), stream, swap);
  control.update();
  return ok;
}
