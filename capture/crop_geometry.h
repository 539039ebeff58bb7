// The geometry of the capture dialog's crop frame: the frame's size for the
// kind and source, the still fitted behind it (whole, or the photo or
// signature part of a split scan), moving, zooming and turning of the
// displayed picture, the eraser's rectangle and the cut that becomes the
// result. Screen pixels throughout, except where "picture" pixels are named.
//
// Invariant while a still shows: the display covers the frame,
// frame − display <= left <= 0 on both axes.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "capture/capture_settings.h"

class CropGeometry {
 public:
  // The frame for a kind (2 the signature, anything else a photo) and the
  // source; ratio = target width / height, 0 for none. videoPicture is the
  // camera's picture (DirectShow photos).
  static QSize FrameSize(int kind, CaptureMethodCode method, double ratio, QSize videoPicture = QSize());

  void setFrame(QSize frame) { frame_ = frame; }
  QSize frame() const { return frame_; }

  // 0 no split; 1..99 the photo part at that percentage; 100 the signature
  // part of the scan whose photo part was fitted last.
  void setSplit(int split, bool vertical) {
    split_ = split;
    vertical_ = vertical;
  }
  int split() const { return split_; }
  bool vertical() const { return vertical_; }
  // The photo part's size in picture pixels, kept for the signature call.
  int fspW() const { return fspW_; }
  int fspH() const { return fspH_; }

  // A new still of the given size: the region of the split fills the frame
  // and is placed (steps 1-3 of the fitting). The size of the still as it
  // arrived is remembered for the padding limit. False for an empty
  // picture, and for the signature part when no photo part was fitted.
  bool Fit(QSize picture);
  // The fitting again on the current picture (zoom reset); the size of the
  // still as it arrived stays.
  bool Refit();
  // Placement alone (fitting step 3) at the current display size.
  void Place();
  // A still shown at a given display size (a frozen video frame), placed.
  void ShowAt(QSize picture, QSize display);

  QSize picture() const { return picture_; }
  QSize display() const { return display_; }
  int left() const { return left_; }
  int top() const { return top_; }
  QRect displayRect() const { return QRect(QPoint(left_, top_), display_); }

  // Picture pixels per screen pixel (picture width / display width).
  double Scale() const;
  void Clamp();
  void Move(int dx, int dy);

  // One zoom step about a point of the frame (the frame's middle when
  // null). out divides by factor. When the zoomed display would no longer
  // cover the frame the picture is padded instead: the result names the new
  // picture size and where the old picture lies in it, and the caller pads
  // its images the same way (PadPicture). Padding stops once the picture
  // holds four times the pixels of the still as it arrived; a zoom-out at
  // that limit changes nothing.
  struct ZoomResult {
    bool changed = false;
    bool padded = false;
    QSize paddedSize;
    QPoint paddedOffset;
  };
  ZoomResult Zoom(double factor, bool out, QPoint about = QPoint(-1, -1));
  // The zoom of a marking rectangle (frame coordinates) drawn with the right
  // button: at least 8 × 8 zooms in by frame height / mark height about the
  // mark's middle, a smaller one zooms out by factor.
  ZoomResult ZoomToMark(const QRect &mark, double factor);

  // A new picture after turning (the square of a non-zero angle or the
  // unturned still): the display follows the rule of the turn and the
  // still is placed again.
  void Turned(QSize picture, bool turned);

  // The eraser's rectangle in picture pixels for a mark in frame
  // coordinates (left, top, right and bottom exclusive).
  QRect EraseRect(const QRect &mark) const;
  // The framed part in picture pixels and the size of the cut.
  QRect SourceRect() const;
  QSize CutSize() const;
  // The status bar's resolution of the framed part printed imLaySize mm wide.
  int Dpi(double imLaySize) const;
  // Display height / picture height in percent, rounded.
  int ZoomPercent() const;

 private:
  QSize frame_{360, 480};
  int split_ = 0;
  bool vertical_ = false;
  int fspW_ = 0;
  int fspH_ = 0;
  QSize picture_;
  QSize display_;
  int left_ = 0;
  int top_ = 0;
  qint64 arrivedPixels_ = 0;
};

// An angle brought into -180..180 by steps of 360.
int NormaliseAngle(int angle);

// The largest size of size's proportion within box.
QSize FitSizeKeepRatio(QSize size, QSize box);
// size placed in the middle of box.
QRect CenterRectInBox(QSize size, QSize box);

// The picture centred on a white picture of the new size (RGB32).
QImage PadPicture(const QImage &picture, QSize size, QPoint offset);

// The middle of bitmap cut to the target proportion: the pixel size of
// proportion when it has one, else the largest rectangle of its ratio, else
// 3:4 for kind 1 and 4:1 for kind 2. Other kinds get bitmap unchanged.
QImage CutMiddleToProportion(const QImage &bitmap, const QString &proportion, int kind);
