/*
 * Lays one picture out on a PDF page and writes the file. The page and margins are first turned
 * into pixels at the chosen resolution, the picture is fitted and centred in what remains, and its
 * pixels are then shrunk, adjusted and reduced in colour before the PDF is built in memory. Result
 * is cleared at the start and set at the end, so an early return reports failure.
 */
#include "capture/scan_pdf.h"

#include "common/files/save_file.h"
#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "common/text/errors.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/images/resample.h"
#include "platform/pdf_image_writer.h"

namespace {

// A number option; its default when absent or no number.
double Number(const QString &options, const char *key, double defaultValue) {
  try {
    const QString name = QString::fromLatin1(key);
    if (!HasTag(name, options) || GetTagValue(name, options).trimmed().isEmpty()) return defaultValue;
    return GetTagFloat(name, options, defaultValue);
  } catch (const ConversionError &) {
    return defaultValue;
  }
}

int Whole(double value) { return int(RoundHalfEven(value)); }

}  // namespace

void SaveImagesToPdf(const QImage &Bitmap, const QString &FileName, const QString &Options, QString &Result) {
  Result.clear();
  if (Bitmap.isNull()) return;
  PdfImageDocument doc;
  doc.author = GetTagValue(QStringLiteral("Author"), Options);
  doc.creator = GetTagValue(QStringLiteral("Creator"), Options);
  // A Title tag that is present wins even when its value is empty.
  doc.title = HasTag(QStringLiteral("Title"), Options) ? GetTagValue(QStringLiteral("Title"), Options)
                                                       : QFileInfo(FileName).completeBaseName();
  doc.created = QDateTime::currentDateTimeUtc();

  double r = Number(Options, "Resolution", 300);
  // Written as a negated test so that NaN also falls back to the default.
  if (!(r > 0)) r = 300;
  const int jpegQuality = Whole(Number(Options, "JpegQuality", 0));
  const double margin = Number(Options, "Margin", 0);
  // Each side falls back to the common margin. At 300 dpi, 10 mm become 118 pixels.
  const int ml = Whole(Number(Options, "MarginLeft", margin) * r / 25.4);
  const int mt = Whole(Number(Options, "MarginTop", margin) * r / 25.4);
  const int mr = Whole(Number(Options, "MarginRight", margin) * r / 25.4);
  const int mb = Whole(Number(Options, "MarginBottom", margin) * r / 25.4);
  double widthMm = Number(Options, "Width", 210), heightMm = Number(Options, "Height", 297);
  if (!(widthMm > 0)) widthMm = 210;
  if (!(heightMm > 0)) heightMm = 297;
  // The page is rounded to whole points first and the printable area follows from that: 210 x 297
  // mm give 595 x 842 points, and at 300 dpi 2479 x 3508 pixels.
  const int pageW = Whole(widthMm * 72 / 25.4), pageH = Whole(heightMm * 72 / 25.4);
  doc.pageSize = QSizeF(pageW, pageH);
  const int aw = Whole(pageW * r / 72) - ml - mr;
  const int ah = Whole(pageH * r / 72) - mt - mb;
  if (aw < 1 || ah < 1) return;

  QImage picture = Bitmap.convertToFormat(QImage::Format_RGB32);
  const double w = picture.width(), h = picture.height();
  int tw, th, left, top;
  // The side that fills its space first sets the scale. A 4000 x 3000 picture on 2479 x 3508
  // pixels is limited by width: it becomes 2479 x 1859 and is centred vertically.
  const bool widthLimits = w / aw > h / ah;
  if (widthLimits) {
    tw = aw;
    th = Whole(aw / (w / h));
    left = ml;
    top = mt + Whole((ah - th) / 2.0);
  } else {
    th = ah;
    tw = Whole(ah / (h / w));
    left = ml + Whole((aw - tw) / 2.0);
    top = mt;
  }
  // A very narrow picture can round to nothing: 1 x 8000 on a height of 3508 gives a width of
  // 0.44.
  tw = std::max(tw, 1);
  th = std::max(th, 1);
  // Pixels are dropped only above 1.25 times the target size; otherwise the picture keeps its own
  // pixels and imageRect does the scaling.
  if (widthLimits ? w > 1.25 * tw : h > 1.25 * th) {
    QImage shrunk(tw, th, QImage::Format_RGB32);
    QImage source = picture;
    if (ResizeBitmapFiltered(source, shrunk)) picture = shrunk;
    else picture = picture.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }

  // Runs before the grey and black and white steps, so brightness and contrast affect which pixels
  // pass a threshold.
  if (HasTag(QStringLiteral("Brightness"), Options) || HasTag(QStringLiteral("Contrast"), Options))
    AdjustBitmapColors(picture, picture, Whole(Number(Options, "Contrast", 0)), Whole(Number(Options, "Brightness", 0)),
                       0, 0, 0, 0);
  const bool grey = GetTagBool(QStringLiteral("Grayscale"), Options) || Whole(Number(Options, "ColorBit", 0)) == 8;
  if (grey) ConvertBitmapToGrayscale(picture);
  int oneBit = Whole(Number(Options, "1bit", 0));
  // A "1bit" of 0 counts as absent, so it does not switch off a non-zero "OneBit".
  if (oneBit == 0) oneBit = Whole(Number(Options, "OneBit", 0));
  if (oneBit == -1) picture = CreateMonochromeCopy(picture);
  else if (oneBit == -2) SetBitmapMonochromePalette(picture);
  else if (oneBit != 0) picture = MakeMonochromeBitmap(picture, oneBit);

  // Black and white wins over JPEG, whatever quality is asked for.
  if (oneBit != 0) {
    doc.form = PdfSampleForm::Grey1;
  } else if (jpegQuality != 0) {
    doc.form = PdfSampleForm::Jpeg;
    doc.jpegQuality = std::clamp(jpegQuality, 1, 100);
    doc.greyJpeg = grey;
  } else {
    doc.form = grey ? PdfSampleForm::Grey8 : PdfSampleForm::Rgb8;
  }
  // Converts pixels at resolution r to points, 72 to the inch.
  doc.imageRect = QRectF(left * 72 / r, top * 72 / r, tw * 72 / r, th * 72 / r);
  const QByteArray bytes = BuildImagePdf(picture, doc);
  if (bytes.isEmpty()) return;
  // The whole PDF has been built by now, so the size is counted and not estimated.
  if (GetTagBool(QStringLiteral("JustGetSize"), Options)) {
    Result = QString::number(bytes.size());
    return;
  }
  QSaveFile file(FileName);
  // The commit runs only after a complete write; without it QSaveFile discards its temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !CommitSaveFile(file)) return;
  Result = FileName;
}
