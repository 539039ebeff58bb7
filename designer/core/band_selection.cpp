/*
 * Works out where things land on the card from pointer coordinates and which object ids a band
 * covers. NewObjectTopLeft sends each coordinate through SnapToGrid and clamps the result
 * afterwards. ObjectsPickedByBand tests the bounds of each object in the layout and orders the
 * hits by a text key. Nothing is stored between calls, and the layout is only read.
 */
#include "designer/core/band_selection.h"

#include <QStringList>
#include <algorithm>
#include <utility>

#include "common/text/text_helpers.h"
#include "designer/core/design_objects.h"

int SnapToGrid(int step, int value) {
  // Also keeps the modulo from dividing by zero. With step 5, 13 gives 13 - 3 = 10 and -7 gives -7
  // + 2 = -5.
  if (step < 1) return value;
  return value - value % step;
}

QPoint NewObjectTopLeft(const QPoint &at, const QSize &size, const QSize &card, int stepX, int stepY) {
  const auto onCard = [](int edge, int length, int cardLength) {
    // The clamp follows the snap, so a clamped edge may lie off the grid: card 323, length 100 and
    // edge 230 give 223.
    return qMax(0, qMin(edge, cardLength - length));
  };
  return QPoint(onCard(SnapToGrid(stepX, at.x() - size.width() / 2), size.width(), card.width()),
                onCard(SnapToGrid(stepY, at.y() - size.height() / 2), size.height(), card.height()));
}

QList<int> ObjectsPickedByBand(const DesignLayout &layout, const QRect &band, bool enclosed) {
  // Sorted as text on top (4 places), left (4 places) and the creation
  // number (2 places), each zero-padded and cut when longer.
  const int bl = band.x();
  const int bt = band.y();
  const int bw = band.width();
  const int bh = band.height();
  // The layout keeps its objects in stacking order; the ids give the order
  // they were made in.
  QList<const DesignObject *> made;
  for (const std::unique_ptr<DesignObject> &object : layout.objects) made.append(object.get());
  std::sort(made.begin(), made.end(), [](const DesignObject *a, const DesignObject *b) { return a->id < b->id; });
  QList<std::pair<QString, int>> picked;
  int index = 0;
  for (const DesignObject *object : std::as_const(made)) {
    const QRect o = object->bounds;
    const int ol = o.x();
    const int ot = o.y();
    const int ow = o.width();
    const int oh = o.height();
    bool takes = false;
    // Strict comparisons: an object sharing an edge with the band is not enclosed, and one that
    // merely abuts it is not touched.
    if (enclosed)
      takes = bl < ol && bl + bw > ol + ow && bt < ot && bt + bh > ot + oh;
    else
      takes = object->enabled && bl + bw > ol && bl < ol + ow && bt + bh > ot && bt < ot + oh;
    if (takes)
      picked.append({IntToStrZeroPad(4, ot, true) + IntToStrZeroPad(4, ol, true) + IntToStrZeroPad(2, index, true),
                     object->id});
    // Counts skipped objects too, so the key holds the place among all objects.
    ++index;
  }
  std::stable_sort(picked.begin(), picked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<int> ids;
  for (const auto &entry : picked) ids.append(entry.second);
  return ids;
}
