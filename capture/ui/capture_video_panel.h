// The capture dialog's live picture: the camera service draws each frame
// into it (scaled to its width, dimmed outside the crop frame); a left click
// freezes, a right click opens the video's menu.
#pragma once

#include <QImage>
#include <QWidget>

#include "capture/camera_service.h"

class TdlgCapture;

class CaptureVideoPanel : public QWidget, public DsVideoTarget {
 public:
  CaptureVideoPanel(TdlgCapture *dialog, QWidget *parent);
  QSize targetSize() const override;
  void showDisplay(const QImage &display, int offset) override;
  const QImage &display() const { return display_; }
  int offset() const { return offset_; }
  // The crop frame's size (the still will be placed in it).
  void setFrameSize(QSize frame) { frame_ = frame; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;

 private:
  TdlgCapture *dialog_;
  QImage display_;
  int offset_ = 0;
  QSize frame_;
};
