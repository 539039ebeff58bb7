#include "common/files/input_limits.h"

#include <QFileInfo>
#include <QImageReader>

#include "common/text/format_text.h"

namespace {

QString Megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

}  // namespace

QString FileSizeRefusal(const QString &fileName, qint64 limitBytes) {
  const QFileInfo info(fileName);
  if (!info.isFile() || info.size() <= limitBytes) return QString();
  return FormatText(QStringLiteral("Filen %s är för stor (%s MB): högst %s MB kan läsas in."),
                    {info.fileName(), Megabytes(info.size()), Megabytes(limitBytes)});
}

QString PictureSizeRefusal(const QString &fileName) {
  // Only the header is read: the size the picture says it has.
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() <= kPicturePixelLimit) return QString();
  return FormatText(QStringLiteral("Bilden %s är för stor (%s x %s bildpunkter): högst %s miljoner bildpunkter "
                                   "kan läsas in."),
                    {QFileInfo(fileName).fileName(), QString::number(size.width()), QString::number(size.height()),
                     QString::number(kPicturePixelLimit / 1'000'000)});
}
