/*
 * Holds one graphic, either pixels or a metafile's SVG, and draws it into a painter. The setters
 * clear first, so kind_ tells which of image_ and vectors_ is filled, and the drawing code relies
 * on that. toImage and renderOnWhite reach metafiles through draw, which parses the SVG on first
 * use; pictures copied with setMetafile share that parsed form.
 */
#include "layout_engine/images/picture.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {
int g_parses = 0;
}  // namespace

// The SVG and, once a picture that holds it was drawn, its parsed form.
struct Picture::Vectors {
  QByteArray Svg;
  std::unique_ptr<QSvgRenderer> Parsed;

  // Built on demand even from the const draw, and seen by every picture sharing this block, so
  // such pictures must not be drawn on two threads at once.
  QSvgRenderer &parsed() {
    if (!Parsed) {
      ++g_parses;
      Parsed = std::make_unique<QSvgRenderer>(Svg);
    }
    return *Parsed;
  }
};

int MetafileParses() { return g_parses; }

const QByteArray &Picture::svg() const {
  // A reference is returned, so the empty case needs an object that outlives the call.
  static const QByteArray none;
  return vectors_ ? vectors_->Svg : none;
}

QSize Picture::size() const {
  switch (kind_) {
    case Kind::Empty: return QSize();
    case Kind::Metafile: return naturalSize_;
    default: return image_.size();
  }
}

void Picture::setImage(const QImage &image, Kind kind) {
  clear();
  // Kind Metafile is refused because vectors_ is empty now and draw would dereference it.
  if (image.isNull() || kind == Kind::Empty || kind == Kind::Metafile) return;
  image_ = image;
  kind_ = kind;
}

void Picture::setMetafile(const QByteArray &svg, const QSize &naturalSize) {
  clear();
  if (svg.isEmpty() || naturalSize.isEmpty()) return;
  vectors_ = std::make_shared<Vectors>();
  vectors_->Svg = svg;
  naturalSize_ = naturalSize;
  kind_ = Kind::Metafile;
}

void Picture::setMetafile(const Picture &source) {
  // Without this, clear would drop the vectors before they are copied.
  if (&source == this) return;
  clear();
  if (!source.isMetafile()) return;
  vectors_ = source.vectors_;
  naturalSize_ = source.naturalSize_;
  kind_ = Kind::Metafile;
}

void Picture::clear() {
  kind_ = Kind::Empty;
  image_ = QImage();
  vectors_.reset();
  naturalSize_ = QSize();
}

QImage Picture::toImage() const {
  if (kind_ != Kind::Metafile) return image_;
  return renderOnWhite(naturalSize_);
}

QImage Picture::renderOnWhite(const QSize &size) const {
  if (kind_ == Kind::Empty || size.isEmpty()) return QImage();
  QImage out(size, QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return out;
}

QRgb Picture::effectiveTransparentColor() const {
  if (Mode == TransparentMode::Fixed || image_.isNull()) return TransparentColor;
  return image_.pixel(0, image_.height() - 1);
}

QImage WithColorLeftOut(const QImage &image, QRgb key) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced on both sides, so only red, green and blue are compared.
  const QRgb opaqueKey = key | 0xFF000000u;
  for (int y = 0; y < out.height(); ++y) {
    auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if ((row[x] | 0xFF000000u) == opaqueKey) row[x] = 0;
    }
  }
  return out;
}

void Picture::draw(QPainter &painter, const QRectF &target) const {
  if (kind_ == Kind::Empty || target.isEmpty()) return;
  if (kind_ == Kind::Metafile) {
    vectors_->parsed().render(&painter, target);
    return;
  }
  const QImage shown = Transparent ? WithColorLeftOut(image_, effectiveTransparentColor()) : image_;
  painter.save();
  // Smoothing is on only when the size changes; at one to one there is nothing to interpolate.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(image_.size()));
  painter.drawImage(target, shown);
  painter.restore();
}

QImage ToOpaqueBitmap(const QImage &image) {
  if (image.isNull()) return QImage();
  if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  QPainter painter(&out);
  painter.drawImage(0, 0, image);
  return out;
}

