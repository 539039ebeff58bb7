/*
 * Draws a whole SVG strip once, cuts it into square cells and keeps them as the list's images.
 * Image answers an index outside the list with a blank, while Add and Replace stretch an image of
 * another size to the list's own.
 */
#include "database/register/image_list.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

ImageList ImageList::FromSvgStrip(const QString &fileName, int size, int count) {
  ImageList list(QSize(size, size));
  QSvgRenderer renderer(fileName);
  if (!renderer.isValid() || size <= 0 || count <= 0) return list;
  QImage strip(size * count, size, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  {
    // The inner block ends the painter before the strip is cut up below.
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size * count, size));
  }
  for (int i = 0; i < count; ++i) list.Add(strip.copy(i * size, 0, size, size));
  return list;
}

QImage ImageList::Image(int index) const {
  if (index >= 0 && index < images_.size()) return images_.at(index);
  // A default-constructed list has an invalid size, which would give a null image, so the blank is
  // 1 x 1 then.
  QImage blank(size_.isValid() ? size_ : QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
  blank.fill(Qt::transparent);
  return blank;
}

void ImageList::Add(const QImage &image) {
  images_.append(image.size() == size_ ? image : image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void ImageList::Replace(int index, const QImage &image) {
  if (index < 0 || index >= images_.size()) return;
  images_[index] = image.size() == size_ ? image : image.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
