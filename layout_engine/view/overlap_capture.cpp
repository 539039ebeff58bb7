/*
 * Builds the background for a translucent layout control by replaying its older, overlapping
 * siblings onto a scratch image and cutting out the control's box. CaptureOverlappedControls keeps
 * one such picture in a static slot, which OverlapCapture lends out by pointer. That pointer must
 * not be used after the next capture or FreeOverlapCapture, as both empty the slot.
 */
#include "layout_engine/view/overlap_capture.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

#include "layout_engine/view/layout_control.h"

namespace {

std::optional<QImage> g_overlapCapture;

// Each box's right edge lies beyond the other's left edge, and each bottom
// edge beyond the other's top edge.
bool OverlapStrictly(const QRect &a, const QRect &b) {
  // Boxes that only touch do not count: x 0 with width 10 against x 10 gives 10 > 10, which is
  // false.
  return a.x() + a.width() > b.x() && b.x() + b.width() > a.x() && a.y() + a.height() > b.y() &&
         b.y() + b.height() > a.y();
}

}  // namespace

bool CaptureControlsBeneath(const QWidget &control, QImage &bitmap) {
  const auto *self = dynamic_cast<const LayoutControl *>(&control);
  const QWidget *parent = control.parentWidget();
  if (!self || !parent || parent->width() <= 0 || parent->height() <= 0) return false;

  std::vector<std::pair<const LayoutControl *, const QWidget *>> beneath;
  for (const QObject *child : parent->children()) {
    const auto *widget = qobject_cast<const QWidget *>(child);
    const auto *other = dynamic_cast<const LayoutControl *>(child);
    if (!widget || !other || widget == &control) continue;
    if (other->creationNumber() >= self->creationNumber()) continue;
    if (!OverlapStrictly(widget->geometry(), control.geometry())) continue;
    beneath.emplace_back(other, widget);
  }
  std::sort(beneath.begin(), beneath.end(),
            [](const auto &a, const auto &b) { return a.first->creationNumber() < b.first->creationNumber(); });

  QImage work(parent->size(), QImage::Format_RGB32);
  if (work.isNull()) return false;
  work.fill(Qt::white);
  {
    // The block ends the painter before work is read below.
    QPainter painter(&work);
    for (const auto &entry : beneath) {
      painter.save();
      entry.first->paintAt(painter);
      painter.restore();
    }
  }
  // Parts of the box outside the parent come out black, since copy() fills them with zero pixels.
  bitmap = work.copy(control.geometry());
  return true;
}

const QImage *OverlapCapture() { return g_overlapCapture ? &*g_overlapCapture : nullptr; }

bool CaptureOverlappedControls(const QWidget &control) {
  // Dropped first, so a failed capture leaves null and not another control's picture.
  FreeOverlapCapture();
  QImage capture;
  if (!CaptureControlsBeneath(control, capture)) return false;
  g_overlapCapture = capture;
  return true;
}

void FreeOverlapCapture() { g_overlapCapture.reset(); }
