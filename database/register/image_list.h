// A list of equally sized images addressed by index, as the log views, the
// status tabs and the card status columns draw them.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class ImageList {
 public:
  ImageList() = default;
  explicit ImageList(QSize size) : size_(size) {}

  // Count cells of Size x Size pixels, left to right, of a strip drawn from
  // an SVG file (a resource) at Count * Size by Size pixels. Empty when the
  // file cannot be read.
  static ImageList FromSvgStrip(const QString &fileName, int size, int count);

  QSize Size() const { return size_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // A transparent image of the list's size for an index past the end.
  QImage Image(int index) const;
  QIcon Icon(int index) const { return QIcon(QPixmap::fromImage(Image(index))); }
  void Add(const QImage &image);
  // Replaces the image at Index; an index past the end does nothing.
  void Replace(int index, const QImage &image);

 private:
  QSize size_;
  QList<QImage> images_;
};
