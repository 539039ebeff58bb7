// The designer's selection: an ordered list of selection handles, one per
// selected design object, entry 0 the first selected object and the
// reference of alignment, sizing and grouping. The registry holds plain
// records (the object's id, the handle's bounds, whether it is the first
// one); the card surface shows a handle control for each entry and asks the
// registry which objects are selected and in which order.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <functional>

#include "designer/core/design_objects.h"

class QPainter;

struct SelectionHandle {
  int objectId = 0;
  QRect bounds;           // card pixels, the object's bounds when selected
  bool FirstOne = false;  // made while the selection was empty
};

class ObjectRegistry {
 public:
  using Notice = std::function<void()>;

  // Keeps the layout whose objects are selected and the selection-changed
  // notice; the selection starts empty.
  void InitObjectRegistry(DesignLayout *layout, Notice selectionChanged);
  // Removes every handle and sends the notice.
  void ClearObjectRegistry();
  // Removes every selected object from the layout and empties the
  // selection, without a notice; the removed ids, in selection order.
  QList<int> DeleteSelectedObjects();
  // Adds the object (by id) to the selection: nothing when it is the one
  // object to skip once (that mark is used up), already selected or unknown;
  // else a handle over it, the first one when the selection was empty, and
  // the notice. True when a handle was added.
  bool SelectObject(int objectId);
  // Removes the object's handle; when that was entry 0, the new entry 0
  // becomes the first one. No notice then; an object that is not selected
  // sends the notice and changes nothing.
  void DeselectObject(int objectId);

  int SelectionCount() const { return int(handles_.size()); }
  const SelectionHandle &RegistryObjectAt(int index) const { return handles_.at(index); }
  int SelectedObjectAt(int index) const { return handles_.at(index).objectId; }
  int RegistryIndexOf(int objectId) const;
  const SelectionHandle *HandleOfObject(int objectId) const;
  bool IsSelected(int objectId) const { return RegistryIndexOf(objectId) >= 0; }
  const QList<SelectionHandle> &Handles() const { return handles_; }

  // Every handle takes its object's bounds.
  void SyncHandlesToObjects();
  // Snapshot := the selected objects in order, unless the selection is empty.
  void SnapshotSelection();
  const QList<int> &Snapshot() const { return snapshot_; }

  // Hover and dragging; x and y are the pointer in the handle's own
  // coordinates. Without a press: the zone under the pointer (always the
  // body with several entries) and its cursor.
  Qt::CursorShape HandleHover(int index, int x, int y);
  // A press: with Shift the handle is removed (no notice) and its object is
  // skipped by the next SelectObject; else a drag starts, with a ghost at
  // every handle's place and the offsets of the handles from entry 0.
  void HandleMouseDown(int index, bool shift, int x, int y);
  // While a drag lasts, moves or sizes the handles by the zone; with
  // LiveUpdate the objects follow at once.
  void HandleMouseMove(int index, int x, int y);
  // Ends the drag and applies the handles to the objects. True when it was
  // a click without movement on a single rich-text object (its editor then
  // opens).
  bool HandleMouseUp();

  // Every object takes left and top of its handle; a single entry also the
  // size.
  void ApplyHandlesToObjects();
  // Every object takes its handle's bounds.
  void ApplyHandleBoundsToObjects();
  // The alignment and sizing commands 4001 to 4011 (4013 and 4014 stack the
  // selection edge to edge); nothing with too few entries. True when done.
  bool AlignSelection(int code);
  // Lines up the text baselines with entry 0's (ascent: the ascent in pixels
  // of an object's font).
  bool AlignTextBaselines(const std::function<int(const DesignObject &)> &ascent);
  void MoveSelection(int dx, int dy);
  void ResizeSelection(int dw, int dh);

  // A left (GridX) or top (GridY) coordinate on the grid; no grid when the
  // step is 0 or less or smaller than a pixel.
  int SnapToGridX(int v) const { return Snap(v, GridX); }
  int SnapToGridY(int v) const { return Snap(v, GridY); }

  bool DragActive = false;
  bool Moved = false;
  bool LiveUpdate = false;
  double GridX = 0;
  double GridY = 0;
  double Zoom = 1.0;
  int Zone = 0;
  int LastX = 0;
  int LastY = 0;
  QList<QRect> Ghosts;
  QList<QPoint> Offsets;  // (left, top) of entry i less those of entry 0

  // The next SelectObject of this object does nothing.
  void SetSkipOnce(int objectId) { skipOnce_ = objectId; }
  int SkipOnce() const { return skipOnce_; }

 protected:
  int Snap(int v, double grid) const;
  QList<SelectionHandle> &handles() { return handles_; }
  DesignLayout *layout() const { return layout_; }
  void notify() const {
    if (notice_) notice_();
  }

 private:
  DesignLayout *layout_ = nullptr;
  Notice notice_;
  QList<SelectionHandle> handles_;
  QList<int> snapshot_;
  int skipOnce_ = 0;
};

// The number painted on an object's handle: how many design objects come
// before it in the stacking order (handles and the background are no design
// objects). -1 for an unknown id.
int ObjectOrdinal(const DesignLayout &layout, int objectId);

// Draws a selection handle of size on the painter: the dotted outline in
// not-xor mode, the 5 x 5 corner squares (black with the edge-middle
// squares for the first one, grey otherwise) and the ordinal as " n " in
// white on the squares' colour at the top left.
void PaintSelectionHandle(QPainter &painter, QSize size, bool firstOne, int ordinal);
