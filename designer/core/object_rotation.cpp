/*
 * Turns single objects by quarter turns and then places the objects of a turned block.
 * RotateDesignObject picks one of three ways by kind and reports what is left to do with a bitmap.
 * RotateBlockBounds works on plain rectangles and relies on the sizes that those single turns have
 * already exchanged.
 */
#include "designer/core/object_rotation.h"

#include <algorithm>

#include "common/text/tagged_records.h"
#include "designer/core/design_objects.h"

// Made for multiples of 90 from -360 to 630: -90 gives 270 and 450 gives 90.
int NormaliseQuarterAngle(int angle) {
  if (angle < 0) angle += 360;
  if (angle > 270) angle -= 360;
  return angle;
}

namespace {

// Width and height exchanged about the object's centre when the turn is a
// quarter turn.
void Recentre(QRect &bounds, int oldAngle, int newAngle) {
  if ((oldAngle - newAngle) % 180 == 0) return;
  const int w = bounds.height();
  const int h = bounds.width();
  // A 100 x 40 box at (10, 20) gets shift 30 and becomes 40 x 100 at (40, -10), still centred on
  // (60, 40). Division truncates towards zero, so turning back restores an odd-sized box exactly.
  const int shift = (h - w) / 2;
  bounds = QRect(bounds.left() + shift, bounds.top() - shift, w, h);
}

bool IsTextKind(int kind) {
  return kind == DesignKind::FixedText || kind == DesignKind::DataText || kind == DesignKind::Text;
}

// Rich text belongs here: it turns through ang and a bitmap, not through object.angle.
bool IsPictureKind(int kind) {
  return kind == DesignKind::FixedPicture || kind == DesignKind::Photo || kind == DesignKind::BarcodePicture ||
         kind == DesignKind::RichText;
}

int StoredAngle(const QString &keyText) {
  bool ok = false;
  const int value = FindTagValueExact(QStringLiteral("ang"), keyText).toInt(&ok);
  return ok ? value : 0;
}

}  // namespace

RotationResult RotateDesignObject(DesignObject &object, int angle) {
  RotationResult result;
  // 1090 means 90 to the left, 910 means 90 to the right.
  const bool relative = angle > 500;
  if (relative) angle -= 1000;
  if (IsTextKind(object.kind)) {
    result.turned = true;
    const int current = object.angle;
    if (relative) angle = NormaliseQuarterAngle(angle + current);
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return result;
    object.angle = angle;
    Recentre(object.bounds, current, angle);
    return result;
  }
  if (!relative) return result;
  if (IsPictureKind(object.kind)) {
    result.turned = true;
    angle = -angle;
    const int stored = NormaliseQuarterAngle(StoredAngle(object.keyText) + angle);
    object.keyText = PutTagValueSep(QStringLiteral("ang"), QString::number(stored), object.keyText, QStringLiteral("\t"));
    object.pictureAngle = stored;
    // Normalised after the stored angle is worked out; a turn of -90 is reported as 270, so it
    // cannot be confused with -1.
    angle = NormaliseQuarterAngle(angle);
    result.bitmapAngle = angle;
    Recentre(object.bounds, 0, angle);
    return result;
  }
  if (object.kind == DesignKind::Shape || object.kind == DesignKind::CardObject) {
    result.turned = true;
    // The exchange is its own inverse, so left and right quarter turns share one table.
    static const int exchanged[] = {0, 1, 3, 2, 5, 4};
    if (object.figure >= 0 && object.figure <= 5) object.figure = exchanged[object.figure];
    Recentre(object.bounds, 0, 90);
  }
  return result;
}

QList<QRect> RotateBlockBounds(const QList<QRect> &before, const QList<QRect> &after, int tag) {
  if (before.isEmpty() || before.size() != after.size()) return after;
  int l = before[0].left(), t = before[0].top(), r = before[0].left() + before[0].width(),
      b = before[0].top() + before[0].height();
  for (const QRect &rect : before) {
    l = std::min(l, rect.left());
    t = std::min(t, rect.top());
    r = std::max(r, rect.left() + rect.width());
    b = std::max(b, rect.top() + rect.height());
  }
  // These offsets keep the block's centre: a 100 x 40 block gets dx 30 and dy -30.
  const int dy = ((b - t) - (r - l)) / 2;
  const int dx = ((r - l) - (b - t)) / 2;
  QList<QRect> result;
  for (int i = 0; i < before.size(); ++i) {
    const int offsetLeft = before[i].left() - l;
    const int offsetTop = before[i].top() - t;
    // Only the size is used from after; the position is replaced.
    QRect rect = after[i];
    if (tag == 90)
      rect.moveTo(l + offsetTop + dx, b - offsetLeft - rect.height() - dy);
    else
      rect.moveTo(r - offsetTop - rect.width() - dx, t + offsetLeft + dy);
    result.append(rect);
  }
  return result;
}
