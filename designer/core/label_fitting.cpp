/*
 * Works out new rectangles for text and picture objects. Each function that changes a QRect takes
 * it by value and returns the altered copy, so the caller's rectangle stays as it was. No state is
 * shared and calls can come in any order. The edge arithmetic rests on QRect's setters: setWidth
 * and setHeight keep the left and top edge, while moveLeft and moveTop keep the size.
 */
#include "designer/core/label_fitting.h"

#include "common/text/rounding.h"
#include "common/text/tagged_records.h"

QRect FitLabelToFontBounds(QRect bounds, int angle, int t) {
  if (angle == 90 || angle == 270)
    bounds.setWidth(t);
  else
    bounds.setHeight(t);
  return bounds;
}

QRect FitLabelThicknessBounds(QRect bounds, int angle, int t) {
  switch (angle) {
    case 0:
      bounds.setHeight(t);
      break;
    case 90:
      // The move comes before setWidth because it needs the old width. Left 100, width 20 and t 30
      // give left 90, and 90 + 30 still ends at 120.
      bounds.moveLeft(bounds.left() - (t - bounds.width()));
      bounds.setWidth(t);
      break;
    case 180:
      bounds.moveTop(bounds.top() - (t - bounds.height()));
      bounds.setHeight(t);
      break;
    case 270:
      bounds.setWidth(t);
      break;
    default: break;
  }
  return bounds;
}

QRect GrowLabelBounds(QRect bounds, int angle, int w) {
  switch (angle) {
    case 0:
      if (bounds.width() < w) bounds.setWidth(w);
      break;
    case 90:
      if (bounds.height() < w) bounds.setHeight(w);
      break;
    case 180:
      if (bounds.width() < w) {
        bounds.moveLeft(bounds.left() - (w - bounds.width()));
        bounds.setWidth(w);
      }
      break;
    case 270:
      if (bounds.height() < w) {
        bounds.moveTop(bounds.top() - (w - bounds.height()));
        bounds.setHeight(w);
      }
      break;
    default: break;
  }
  return bounds;
}

// Replaces in a copy, as replace works in place. A tab already in the caption counts like a line
// break.
int CaptionLineCount(const QString &caption) {
  return CountTabFields(QString(caption).replace(QLatin1String("\r\n"), QLatin1String("\t")));
}

QRect ApplyPositionValue(QRect bounds, int tag, int pixels, QSize picture) {
  const bool proportional = picture.width() > 0 && picture.height() > 0;
  switch (tag) {
    case 1: bounds.moveLeft(pixels); break;
    case 2: bounds.moveTop(pixels); break;
    case 3:
      // The ratio comes from the picture, not from bounds, so rounding does not build up over
      // repeated edits. Width 45 for a 200 by 100 picture gives 22.5, hence height 22.
      if (proportional) bounds.setHeight(int(RoundHalfEven(double(pixels) * picture.height() / picture.width())));
      bounds.setWidth(pixels);
      break;
    case 4:
      if (proportional) bounds.setWidth(int(RoundHalfEven(double(pixels) * picture.width() / picture.height())));
      bounds.setHeight(pixels);
      break;
    default: break;
  }
  return bounds;
}

const char *PositionKey(int tag) {
  switch (tag) {
    case 1: return "lft";
    case 2: return "top";
    case 3: return "wid";
    default: return "hei";
  }
}

int PositionMeasure(const QRect &bounds, int tag) {
  switch (tag) {
    case 1: return bounds.left();
    case 2: return bounds.top();
    case 3: return bounds.width();
    default: return bounds.height();
  }
}
