// Placing with the pointer and selecting with a rubber band on the card:
// the grid snap and the objects a band picks, in the order they join the
// selection.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

struct DesignLayout;

// value - (value mod step) when step is at least 1, else value unchanged.
// The remainder takes the value's sign, so a negative value moves towards
// zero.
int SnapToGrid(int step, int value);

// Where a new object of the size lands for the pointer at: centred on it,
// its left and top edges snapped to the grid (steps in pixels), then moved
// the least that puts it wholly on the card when it fits there (an object
// larger than the card keeps its top left corner on the card).
QPoint NewObjectTopLeft(const QPoint &at, const QSize &size, const QSize &card, int stepX, int stepY);

// The objects of the layout that a band picks. Touched: enabled and
// overlapping the band (a band of size zero inside an object touches it).
// Enclosed: lying strictly inside the band, enabled or not. In the order top,
// then left, then creation order: the first is the selection's reference.
QList<int> ObjectsPickedByBand(const DesignLayout &layout, const QRect &band, bool enclosed);
