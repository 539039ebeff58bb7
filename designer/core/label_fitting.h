// The measures a text object or a picture object takes when it is fitted:
// a one-line text's thickness to its font, a text's length to its caption,
// and a measure typed into a position box (a proportional picture keeps
// its picture's proportions). Angles are 0, 90, 180 and 270.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

// A one-line text t pixels thick: the height at 0 and 180 degrees, the width
// at 90 and 270.
QRect FitLabelToFontBounds(QRect bounds, int angle, int t);
// The same keeping the edge the text stands on: at 180 the bottom stays, at
// 90 the right edge stays.
QRect FitLabelThicknessBounds(QRect bounds, int angle, int t);
// A text lengthened to w pixels along its reading direction, never
// shortened; at 180 the right edge stays, at 270 the bottom.
QRect GrowLabelBounds(QRect bounds, int angle, int w);
// The lines of a word-wrapped caption: CR LF separates them.
int CaptionLineCount(const QString &caption);

// The key text's key of a position box's measure (tag 1 left "lft", 2 top
// "top", 3 width "wid", 4 height "hei") and that measure of bounds.
const char *PositionKey(int tag);
int PositionMeasure(const QRect &bounds, int tag);
// A position box's value (tag 1 left, 2 top, 3 width, 4 height) applied to
// bounds. With a picture given (non-empty), a new width or height brings
// the other measure in the picture's proportions (halves to even).
QRect ApplyPositionValue(QRect bounds, int tag, int pixels, QSize picture = QSize());
