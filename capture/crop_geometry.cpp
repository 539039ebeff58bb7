/*
 * Computes where a still lies behind a crop frame and which picture pixels the frame cuts out. The
 * picture size is in picture pixels; the display is the same picture scaled to the screen, placed
 * by left and top relative to the frame. Fit or ShowAt sets these first, then Move, Zoom and
 * Turned change them, and the cut functions derive their results from them. The class holds sizes
 * only, no image, so the free functions at the end do the work on pixels.
 */
#include "capture/crop_geometry.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "capture/proportion.h"
#include "common/text/rounding.h"

namespace {

int R(double value) { return int(RoundHalfEven(value)); }

constexpr int kMaxFrameWidth = 720;
constexpr int kMaxSignatureHeight = 480;
// The padding of zoom-outs stops at this many times the pixels of the still
// as it arrived.
constexpr qint64 kMaxPaddingGrowth = 4;

}  // namespace

QSize CropGeometry::FrameSize(int kind, CaptureMethodCode method, double ratio, QSize videoPicture) {
  if (kind != int(CaptureKind::Signature)) {
    int height = 480;
    int width = 360;
    // The frame is taken a little smaller than the camera picture: a height of 528 gives 480, and
    // the width 360.
    if (method == CaptureMethodCode::DirectShow && videoPicture.height() > 0) {
      height = R(videoPicture.height() / 1.1);
      width = R(height * 0.75);
    }
    if (ratio > 0) {
      width = R(height * ratio);
      // At the width limit the height gives way, so the ratio holds: ratio 2 asks for 960 x 480
      // and gets 720 x 360.
      if (width > kMaxFrameWidth) {
        width = kMaxFrameWidth;
        height = R(kMaxFrameWidth / ratio);
      }
    }
    // An extreme ratio can round a side to 0; one pixel is the least, since later steps divide by
    // the frame's sides.
    return QSize(std::max(width, 1), std::max(height, 1));
  }
  if (method == CaptureMethodCode::VideoDriver) {
    int width = 720;
    int height = 180;
    if (ratio > 0) {
      width = R(height * ratio);
      if (width > kMaxFrameWidth) {
        width = kMaxFrameWidth;
        height = R(kMaxFrameWidth / ratio);
      }
    }
    return QSize(std::max(width, 1), std::max(height, 1));
  }
  int width = 360;
  int height = 90;
  // Here the width is the fixed side and the height follows: ratio 4 gives 360 x 90, while ratio
  // 0.5 would need a height of 720 and becomes 240 x 480.
  if (ratio > 0) {
    height = R(width / ratio);
    if (height > kMaxSignatureHeight) {
      height = kMaxSignatureHeight;
      width = R(kMaxSignatureHeight * ratio);
    }
  }
  return QSize(std::max(width, 1), std::max(height, 1));
}

bool CropGeometry::Fit(QSize picture) {
  if (picture.isEmpty() || frame_.isEmpty()) return false;
  const int W = picture.width();
  const int H = picture.height();
  QSize region(W, H);
  if (split_ >= 1 && split_ <= 99) {
    // A vertical split of 60 on a picture 1000 wide gives a photo part 600 wide. Its size is kept
    // for the later call with split 100.
    region = vertical_ ? QSize(R(W * split_ / 100.0), H) : QSize(W, R(H * split_ / 100.0));
    fspW_ = region.width();
    fspH_ = region.height();
  } else if (split_ == 100) {
    // The signature part is what the photo part left over, 400 of 1000 in that example, so the
    // photo must be fitted first on the same object.
    if (fspW_ <= 0 || fspH_ <= 0) return false;
    region = vertical_ ? QSize(W - fspW_, fspH_) : QSize(fspW_, H - fspH_);
  }
  // Also catches a signature picture no larger than the remembered photo part, where the remainder
  // is zero or negative.
  if (region.isEmpty()) return false;
  const double sx = double(region.width()) / frame_.width();
  const double sy = double(region.height()) / frame_.height();
  // The smaller ratio makes the region cover the frame on both axes and overhang on one. A region
  // of 1200 x 1200 in a frame of 360 x 480 gives 2.5, hence 480 x 480 on the screen.
  const double scale = sy >= sx ? sx : sy;
  picture_ = picture;
  // The display is that of the whole picture, not just the region; Place then brings the region
  // into the frame.
  display_ = QSize(std::max(R(W / scale), 1), std::max(R(H / scale), 1));
  arrivedPixels_ = qint64(W) * H;
  Place();
  return true;
}

bool CropGeometry::Refit() {
  // Fit would take the current picture, perhaps already padded, as the arrived one, and each zoom
  // reset would then raise the padding limit.
  const qint64 arrived = arrivedPixels_;
  if (!Fit(picture_)) return false;
  arrivedPixels_ = arrived;
  return true;
}

void CropGeometry::Place() {
  const int fw = frame_.width();
  const int fh = frame_.height();
  const int dw = display_.width();
  const int dh = display_.height();
  // Halving truncates toward zero.
  const int centredLeft = (fw - dw) / 2;
  const int centredTop = (fh - dh) / 2;
  // The photo part starts at the left or top edge of the picture and the signature part ends at
  // the right or bottom edge, so each is aligned to that side of the frame. The other axis is
  // centred.
  if (split_ >= 1 && split_ <= 99) {
    left_ = vertical_ ? 0 : centredLeft;
    top_ = vertical_ ? centredTop : 0;
  } else if (split_ == 100) {
    left_ = vertical_ ? fw - dw : centredLeft;
    top_ = vertical_ ? centredTop : fh - dh;
  } else {
    left_ = centredLeft;
    top_ = centredTop;
  }
}

void CropGeometry::ShowAt(QSize picture, QSize display) {
  picture_ = picture;
  display_ = display;
  arrivedPixels_ = qint64(picture.width()) * picture.height();
  Place();
}

// The width stands for both axes, which relies on the display keeping the picture's proportion.
// Without a display the answer is 1, avoiding a division by zero.
double CropGeometry::Scale() const {
  if (display_.width() <= 0) return 1.0;
  return double(picture_.width()) / display_.width();
}

void CropGeometry::Clamp() {
  // With a frame of 360 and a display of 480, left stays within -120..0. The outer max is applied
  // last, so a display narrower than the frame ends at the frame's right edge.
  left_ = std::max(frame_.width() - display_.width(), std::min(0, left_));
  top_ = std::max(frame_.height() - display_.height(), std::min(0, top_));
}

void CropGeometry::Move(int dx, int dy) {
  left_ += dx;
  top_ += dy;
  Clamp();
}

CropGeometry::ZoomResult CropGeometry::Zoom(double factor, bool out, QPoint about) {
  ZoomResult result;
  if (picture_.isEmpty() || display_.isEmpty() || factor <= 0) return result;
  const double cx = about.x() >= 0 ? about.x() : frame_.width() / 2.0;
  const double cy = about.y() >= 0 ? about.y() : frame_.height() / 2.0;
  const double s = Scale();
  // The zoom point is held in picture pixels, so it survives the change of display size. With left
  // -60, a point at 180 and scale 2.5 it is 600.
  int x = R((cx - left_) * s);
  int y = R((cy - top_) * s);
  int newH = R(out ? display_.height() / factor : display_.height() * factor);
  // The width is derived from the new height and the picture's proportion, so rounding does not
  // build up into distortion over many steps.
  int newW = R(double(newH) * picture_.width() / picture_.height());
  if (newW < frame_.width() || newH < frame_.height()) {
    const qint64 pixels = qint64(picture_.width()) * picture_.height();
    if (pixels >= kMaxPaddingGrowth * arrivedPixels_) return result;
    // A zoom-in with a factor below 1 shrinks the display as well, hence the inverse. A growth of
    // 1 or less would add no border, so nothing changes.
    const double grow = out ? factor : 1.0 / factor;
    if (grow <= 1.0) return result;
    const QSize padded(R(picture_.width() * grow), R(picture_.height() * grow));
    // A picture of 1000 x 800 grown by 1.25 becomes 1250 x 1000 with the old one at 125, 100.
    const QPoint offset((padded.width() - picture_.width()) / 2, (padded.height() - picture_.height()) / 2);
    result.changed = true;
    result.padded = true;
    result.paddedSize = padded;
    result.paddedOffset = offset;
    picture_ = padded;
    // The old content has moved within the padded picture, and the zoom point must move with it.
    x += offset.x();
    y += offset.y();
    // The content has shrunk within the unchanged display; the display
    // shrinks by the fine step only while it still covers the frame.
    newH = R(display_.height() / 1.01);
    newW = R(double(newH) * picture_.width() / picture_.height());
    if (newW < frame_.width() || newH < frame_.height()) return result;
  }
  const QSize old = display_;
  display_ = QSize(std::max(newW, 1), std::max(newH, 1));
  left_ -= (display_.width() - old.width()) / 2;
  top_ -= (display_.height() - old.height()) / 2;
  Clamp();
  // Brings the zoom point to the frame's middle: x 600 of 1200 on a display of 960 gives -480 +
  // 180 = -300. The Clamp that follows shifts it again where a picture edge would enter the frame.
  left_ = R(-double(x) * display_.width() / picture_.width() + frame_.width() / 2.0);
  top_ = R(-double(y) * display_.height() / picture_.height() + frame_.height() / 2.0);
  Clamp();
  result.changed = true;
  return result;
}

CropGeometry::ZoomResult CropGeometry::ZoomToMark(const QRect &mark, double factor) {
  // Only the height sets the factor: a mark 120 high in a frame of 480 zooms by 4, and a wide mark
  // may reach beyond the frame's sides.
  if (mark.width() >= 8 && mark.height() >= 8)
    return Zoom(double(frame_.height()) / mark.height(), false,
                QPoint(mark.left() + mark.width() / 2, mark.top() + mark.height() / 2));
  return Zoom(factor, true);
}

void CropGeometry::Turned(QSize picture, bool turned) {
  if (picture.isEmpty()) return;
  int dw = display_.width();
  int dh = display_.height();
  if (turned) {
    // Both sides take the longer one, so 480 x 640 becomes 640 x 640 and further turns do not
    // change it.
    dw = dh = std::max(dw, dh);
  } else if (picture.width() >= picture.height()) {
    dh = R(double(dw) * picture.height() / picture.width());
  } else {
    dw = R(double(dh) * picture.width() / picture.height());
  }
  // A display that no longer covers the frame grows until it does.
  if (dw < frame_.width() || dh < frame_.height()) {
    // One factor for both axes keeps the proportion, and rounding up keeps either side from
    // falling short. A display of 300 x 600 in a frame of 360 x 480 grows by 1.2 to 360 x 720.
    const double k = std::max(double(frame_.width()) / std::max(dw, 1), double(frame_.height()) / std::max(dh, 1));
    dw = int(std::ceil(dw * k));
    dh = int(std::ceil(dh * k));
  }
  picture_ = picture;
  display_ = QSize(std::max(dw, 1), std::max(dh, 1));
  Place();
  Clamp();
}

QRect CropGeometry::EraseRect(const QRect &mark) const {
  const double s = Scale();
  const int l = R((mark.left() - left_) * s);
  const int t = R((mark.top() - top_) * s);
  const int r = l + R(mark.width() * s);
  const int b = t + R(mark.height() * s);
  // QRect counts its bottom right point as inside, hence the minus one.
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QRect CropGeometry::SourceRect() const {
  const double s = Scale();
  const int l = R(-left_ * s);
  const int t = R(-top_ * s);
  // Both edges are rounded and then subtracted, so the size can differ by a pixel from CutSize: at
  // scale 1.4, a frame width of 3 with left -1 gives 6 - 1 = 5, while CutSize gives 4.
  const int r = R((-left_ + frame_.width()) * s);
  const int b = R((-top_ + frame_.height()) * s);
  return QRect(l, t, r - l, b - t);
}

QSize CropGeometry::CutSize() const {
  const double s = Scale();
  return QSize(R(frame_.width() * s), R(frame_.height() * s));
}

int CropGeometry::Dpi(double imLaySize) const {
  if (imLaySize <= 0) return 0;
  // Millimetres become inches first: a cut 413 pixels wide printed at 35 mm gives 300.
  return R(CutSize().width() / (imLaySize / 25.4));
}

int CropGeometry::ZoomPercent() const {
  if (picture_.height() <= 0) return 0;
  // Padding enlarges the picture, so the percentage falls even where the display stays the same.
  return R(double(display_.height()) / picture_.height() * 100);
}

int NormaliseAngle(int angle) {
  while (angle > 180) angle -= 360;
  while (angle < -180) angle += 360;
  // Both ends of the range can occur: 540 gives 180, -540 gives -180 and 270 gives -90.
  return angle;
}

QSize FitSizeKeepRatio(QSize size, QSize box) {
  const double w = size.width();
  const double h = size.height();
  if (w <= 0 || h <= 0 || box.isEmpty()) return QSize();
  // The side that needs the stronger reduction limits the result, and small sizes are enlarged: 3
  // x 4 in 1200 x 1000 gives 750 x 1000.
  if (h / box.height() <= w / box.width()) return QSize(box.width(), R(h / w * box.width()));
  return QSize(R(w / h * box.height()), box.height());
}

QRect CenterRectInBox(QSize size, QSize box) {
  return QRect(R((box.width() - size.width()) / 2.0), R((box.height() - size.height()) / 2.0), size.width(),
               size.height());
}

QImage PadPicture(const QImage &picture, QSize size, QPoint offset) {
  QImage padded(size, QImage::Format_RGB32);
  padded.fill(Qt::white);
  QPainter painter(&padded);
  // For a zoom, offset must be the paddedOffset of its result, or the image no longer matches the
  // geometry.
  painter.drawImage(offset, picture);
  return padded;
}

QImage CutMiddleToProportion(const QImage &bitmap, const QString &proportion, int kind) {
  if (kind <= 0 || bitmap.isNull()) return bitmap;
  QSize size;
  if (!proportion.isEmpty()) {
    int w = 0;
    int h = 0;
    ParseProportion(proportion, w, h);
    if (w > 0 && h > 0) {
      // A pixel size is used as it is and not fitted to the bitmap.
      size = QSize(w, h);
    } else {
      const double ratio = ProportionRatio(proportion);
      // QSize holds whole numbers, so the ratio is scaled up to keep its decimals: 0.7778 becomes
      // 7778 x 10000.
      if (ratio > 0) size = FitSizeKeepRatio(QSize(R(ratio * 10000), 10000), bitmap.size());
    }
  }
  if (size.isEmpty())
    size = FitSizeKeepRatio(kind == int(CaptureKind::Signature) ? QSize(4, 1) : QSize(3, 4), bitmap.size());
  if (size.isEmpty()) return bitmap;
  return bitmap.copy(CenterRectInBox(size, bitmap.size())).convertToFormat(QImage::Format_RGB32);
}
