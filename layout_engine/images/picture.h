// The picture of an image object: a raster QImage or a metafile kept as the
// SVG it converts to, with what drawing it needs (transparency, stretch) and
// the texts the engine hangs on it. No widget: the print path keeps hidden
// pictures of its own, and ImageControl shows one on screen.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

class Picture {
 public:
  enum class Kind { Empty, Bitmap, Jpeg, Png, Metafile };
  // Auto takes the lower left pixel's colour as the transparent one.
  enum class TransparentMode { Auto, Fixed };

  Kind kind() const { return kind_; }
  bool isEmpty() const { return kind_ == Kind::Empty; }
  bool isMetafile() const { return kind_ == Kind::Metafile; }
  // The raster graphic; null for a metafile or an empty picture.
  const QImage &image() const { return image_; }
  // The metafile as SVG; empty unless isMetafile().
  const QByteArray &svg() const;
  int width() const { return size().width(); }
  int height() const { return size().height(); }
  QSize size() const;

  // An empty image makes the picture empty.
  void setImage(const QImage &image, Kind kind = Kind::Bitmap);
  void setMetafile(const QByteArray &svg, const QSize &naturalSize);
  // The metafile of source (nothing when it holds none), sharing its SVG's
  // parsed form: parsed at the first draw of any picture that shares it.
  void setMetafile(const Picture &source);
  // Empties the graphic; the other members stay.
  void clear();

  // The graphic as pixels: a raster as it is, a metafile drawn at its size
  // on white (RGB32). Null when empty.
  QImage toImage() const;
  // The graphic stretched into size on white (RGB32). Null when empty.
  QImage renderOnWhite(const QSize &size) const;
  // Draws the graphic into target; with transparency the transparent colour
  // is left out. A metafile is drawn as vectors.
  void draw(QPainter &painter, const QRectF &target) const;

  // The colour left out when the picture is drawn transparent.
  QRgb effectiveTransparentColor() const;

  bool Transparent = false;
  TransparentMode Mode = TransparentMode::Auto;
  QRgb TransparentColor = 0xFFFFFFFF;
  bool Stretch = false;
  // The layout line of the object shown, and a number the owner uses.
  QString Hint;
  int Tag = 0;
  // A prepared form of the picture kept by its user.
  QImage Cache;

 private:
  struct Vectors;
  Kind kind_ = Kind::Empty;
  QImage image_;
  std::shared_ptr<Vectors> vectors_;
  QSize naturalSize_;
};

// How many times a metafile's SVG was parsed in this process.
int MetafileParses();

// The image with every pixel of colour key made fully transparent (ARGB32).
QImage WithColorLeftOut(const QImage &image, QRgb key);

// The 24-bit form of an image: RGB32, alpha flattened on white.
QImage ToOpaqueBitmap(const QImage &image);
