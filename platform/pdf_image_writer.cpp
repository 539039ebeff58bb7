/*
 * Builds a one-page PDF in memory around a picture. BuildImagePdf sets up the document and its
 * properties, has JpegBytes or Samples turn the picture into the wanted form, places it on the
 * page and copies the saved stream into the result. Both helpers take their grey from GreyImage,
 * so the grey forms share one luminance. Errors inside libharu arrive through OnError, which sets
 * a flag that BuildImagePdf looks at between the stages.
 */
#include "platform/pdf_image_writer.h"

#include <hpdf.h>

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// Only notes the error and returns, so the calls after a failing one still run until the flag is
// tested.
void OnError(HPDF_STATUS, HPDF_STATUS, void *failed) { *static_cast<bool *>(failed) = true; }

// The weights add up to 256, so a grey pixel keeps its value exactly: white gives 255 * 256 >> 8 =
// 255. Pure green gives 149, pure red 76.
int Luminance(QRgb c) { return (77 * qRed(c) + 150 * qGreen(c) + 29 * qBlue(c)) >> 8; }

QImage GreyImage(const QImage &image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  QImage grey(rgb.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
    uchar *out = grey.scanLine(y);
    for (int x = 0; x < rgb.width(); ++x) out[x] = uchar(Luminance(in[x]));
  }
  return grey;
}

std::vector<HPDF_BYTE> Samples(const QImage &image, PdfSampleForm form) {
  const int w = image.width(), h = image.height();
  std::vector<HPDF_BYTE> data;
  if (form == PdfSampleForm::Rgb8) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    data.reserve(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        data.push_back(HPDF_BYTE(qRed(row[x])));
        data.push_back(HPDF_BYTE(qGreen(row[x])));
        data.push_back(HPDF_BYTE(qBlue(row[x])));
      }
    }
    return data;
  }
  const QImage grey = GreyImage(image);
  if (form == PdfSampleForm::Grey8) {
    data.reserve(size_t(w) * h);
    for (int y = 0; y < h; ++y) data.insert(data.end(), grey.constScanLine(y), grey.constScanLine(y) + w);
    return data;
  }
  // Each row starts on a new byte with the leftmost pixel in the highest bit. At width 10 a row
  // has 2 bytes, and pixel 9 sets 0x40 in the second; the spare bits stay 0.
  const int stride = (w + 7) / 8;
  data.assign(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uchar *row = grey.constScanLine(y);
    for (int x = 0; x < w; ++x)
      if (row[x] >= 128) data[size_t(y) * stride + x / 8] |= HPDF_BYTE(0x80 >> (x % 8));
  }
  return data;
}

QByteArray JpegBytes(const QImage &image, int quality, bool grey) {
  const QImage source = grey ? GreyImage(image) : image.convertToFormat(QImage::Format_RGB32);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(std::clamp(quality, 1, 100));
  return writer.write(source) ? bytes : QByteArray();
}

std::string Utf8(const QString &text) { return text.toStdString(); }

}  // namespace

QByteArray BuildImagePdf(const QImage &image, const PdfImageDocument &document) {
  if (image.isNull() || document.pageSize.isEmpty()) return {};
  bool failed = false;
  HPDF_Doc pdf = HPDF_New(OnError, &failed);
  if (!pdf) return {};
  // Frees the document on every return from here on, the early ones included.
  struct Free {
    HPDF_Doc pdf;
    ~Free() { HPDF_Free(pdf); }
  } freeLater{pdf};
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  // The UTF encoders must be registered before "UTF-8" can be selected, and the selection must
  // precede the texts below, which are passed as UTF-8.
  HPDF_UseUTFEncodings(pdf);
  HPDF_SetCurrentEncoder(pdf, "UTF-8");
  for (const auto &[type, text] : {std::pair{HPDF_INFO_TITLE, document.title},
                                   std::pair{HPDF_INFO_AUTHOR, document.author},
                                   std::pair{HPDF_INFO_CREATOR, document.creator}})
    if (!text.isEmpty()) HPDF_SetInfoAttr(pdf, type, Utf8(text).c_str());
  // Without a valid creation time the present one is used. 14:30 at two hours east of UTC is
  // written as 12:30 with the mark Z.
  const QDateTime utc = (document.created.isValid() ? document.created : QDateTime::currentDateTimeUtc()).toUTC();
  HPDF_Date date{};
  date.year = utc.date().year();
  date.month = utc.date().month();
  date.day = utc.date().day();
  date.hour = utc.time().hour();
  date.minutes = utc.time().minute();
  date.seconds = utc.time().second();
  date.ind = 'Z';
  HPDF_SetInfoDateAttr(pdf, HPDF_INFO_CREATION_DATE, date);

  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetWidth(page, HPDF_REAL(document.pageSize.width()));
  HPDF_Page_SetHeight(page, HPDF_REAL(document.pageSize.height()));
  HPDF_Image picture = nullptr;
  QByteArray jpeg;
  std::vector<HPDF_BYTE> samples;
  if (document.form == PdfSampleForm::Jpeg) {
    jpeg = JpegBytes(image, document.jpegQuality, document.greyJpeg);
    if (jpeg.isEmpty()) return {};
    picture = HPDF_LoadJpegImageFromMem(pdf, reinterpret_cast<const HPDF_BYTE *>(jpeg.constData()),
                                        HPDF_UINT(jpeg.size()));
  } else {
    samples = Samples(image, document.form);
    // In the device grey space a 1 bit is white, which matches the bits Samples sets.
    picture = HPDF_LoadRawImageFromMem(pdf, samples.data(), HPDF_UINT(image.width()), HPDF_UINT(image.height()),
                                       document.form == PdfSampleForm::Rgb8 ? HPDF_CS_DEVICE_RGB : HPDF_CS_DEVICE_GRAY,
                                       document.form == PdfSampleForm::Grey1 ? 1 : 8);
  }
  // The flag also covers the properties and the page size set above, whose own results are not
  // looked at.
  if (!picture || failed) return {};
  // PDF measures from the bottom left, imageRect from the top left: on a page 842 high, a
  // rectangle from 100 to 300 is drawn at 842 - 300 = 542.
  const QRectF r = document.imageRect;
  HPDF_Page_DrawImage(page, picture, HPDF_REAL(r.left()), HPDF_REAL(document.pageSize.height() - r.bottom()),
                      HPDF_REAL(r.width()), HPDF_REAL(r.height()));
  if (failed || HPDF_SaveToStream(pdf) != HPDF_OK) return {};
  QByteArray bytes(qsizetype(HPDF_GetStreamSize(pdf)), Qt::Uninitialized);
  HPDF_UINT32 size = HPDF_UINT32(bytes.size());
  if (HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size) == HPDF_OK || size > 0)
    bytes.truncate(qsizetype(size));
  return failed && bytes.isEmpty() ? QByteArray() : bytes;
}
