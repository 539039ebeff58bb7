// Turning pictures: exact quarter and half turns, any angle on a square work
// area (nearest pixel, corners cut), and PNG images by any angle into their
// bounding box (bilinear, alpha kept). A positive angle turns clockwise on
// the screen. The bitmap routines touch only the images they are given.
#pragma once

#include <QImage>

class Picture;
class ImageControl;

// The colour value (red in the low byte) that means "white, no fill".
constexpr quint32 kRotateWhite = 0xFFFFFF;

// 90, 180 and 270 exactly; any other angle through RotateBitmapByAngle with
// the middle as centre, on white. The bitmap becomes RGB32.
void RotateBitmap(int angle, QImage &bitmap);
// On a square of side max(W, H); centre -1 means the middle of that axis.
void RotateBitmapByAngle(int angle, QImage &bitmap, int centerX = -1, int centerY = -1,
                         quint32 backColor = kRotateWhite);
// The same turn of the source's picture into the target's picture, on white,
// about exactly the centre given.
void RotateImagePictureByAngle(const Picture &source, Picture &target, int angle, int centerX, int centerY);
void RotateImagePictureByAngle(const ImageControl &source, ImageControl &target, int angle, int centerX,
                               int centerY);
// A PNG picture turns by any angle with its alpha; a metafile becomes a
// bitmap first; other bitmaps turn by 90, 180 and 270 only.
void RotateImagePicture(int angle, Picture &picture);
void RotateImagePicture(int angle, ImageControl &control);

void RotateBitmapRight(QImage &bitmap);
void RotateBitmapLeft(QImage &bitmap);
void RotateBitmap180(QImage &bitmap);

// Bilinear turn into the bounding box of the turned rectangle. Images with
// alpha, palette and grey images become ARGB32 on transparent black; opaque
// RGB images stay RGB32 on black.
void RotatePngByAngle(QImage &png, double angle);
