// Turning design objects by quarter turns: texts change their angle,
// pictures their stored angle and bitmap, shapes their figure; each keeps
// its centre. A block of objects turns about its bounding box.
#pragma once

#include <QList>
#include <QRect>

struct DesignObject;

// Angles normalised into 0 ... 270 (one step: below 0 adds 360, above 270
// takes 360 off).
int NormaliseQuarterAngle(int angle);

// What a turn did to an object's picture.
struct RotationResult {
  bool turned = false;   // the object is a text, picture or shape
  int bitmapAngle = -1;  // a picture's bitmap is to be turned by this, else -1
};

// Turns the object: an angle above 500 is relative (angle - 1000 degrees,
// 90 a turn to the left); 500 or less sets a text's angle and leaves
// pictures and shapes. Texts (101, 102, 107) take the angle; pictures (104,
// 105, 113, 117) lower their key text's ang by the turn and have their
// bitmap turned the other way; shapes (106, 121) exchange the horizontal and
// vertical line and the two diagonals. Width and height are exchanged for a
// quarter turn and the object keeps its centre. Other kinds stay.
RotationResult RotateDesignObject(DesignObject &object, int angle);

// Where the objects of a block end after each has been turned by tag (90
// left, -90 right) about the block's bounding box: before are the bounds
// before the turn, after those after each object's own turn.
QList<QRect> RotateBlockBounds(const QList<QRect> &before, const QList<QRect> &after, int tag);
