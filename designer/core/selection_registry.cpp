/*
 * Holds the selection as an ordered list of handles, each with its own copy of an object's bounds.
 * Dragging, aligning and resizing work on these copies, which are then written back to the
 * layout's objects, found again by id each time. A drag is a sequence: hovering sets Zone, the
 * press records the start point and offsets, moves change the bounds according to Zone, and the
 * release applies them. Entry 0 is the reference for group moves and alignment. InitObjectRegistry
 * must supply the layout before objects can be selected.
 */
#include "designer/core/selection_registry.h"

#include <algorithm>

#include <QFont>
#include <QPainter>
#include <QPen>
#include <cmath>

// The layout is kept as a plain pointer and not owned, so it has to outlive its use here. An empty
// notice is allowed, since notify() tests it.
void ObjectRegistry::InitObjectRegistry(DesignLayout *layout, Notice selectionChanged) {
  layout_ = layout;
  notice_ = std::move(selectionChanged);
  handles_.clear();
  skipOnce_ = 0;
}

void ObjectRegistry::ClearObjectRegistry() {
  handles_.clear();
  notify();
}

QList<int> ObjectRegistry::DeleteSelectedObjects() {
  QList<int> removed;
  for (const SelectionHandle &entry : std::as_const(handles_)) {
    removed.append(entry.objectId);
    if (layout_ == nullptr) continue;
    // Erasing the unique_ptr destroys the object, so pointers to it held elsewhere become invalid.
    // Without a layout the ids are still returned and the selection is still emptied.
    auto &objects = layout_->objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [&entry](const std::unique_ptr<DesignObject> &object) {
                                   return object->id == entry.objectId;
                                 }),
                  objects.end());
  }
  handles_.clear();
  return removed;
}

bool ObjectRegistry::SelectObject(int objectId) {
  // The skip mark is tested before anything else and is cleared only by a call for the same id; 0
  // means no mark is set. A Shift press in HandleMouseDown sets it, so that the object just
  // removed is not selected again by the next call.
  if (skipOnce_ != 0 && skipOnce_ == objectId) {
    skipOnce_ = 0;
    return false;
  }
  if (IsSelected(objectId) || layout_ == nullptr) return false;
  const DesignObject *object = FindDesignObject(*layout_, objectId);
  if (object == nullptr) return false;
  SelectionHandle handle;
  handle.objectId = objectId;
  // The bounds are a copy; when the object is changed elsewhere, SyncHandlesToObjects has to
  // refresh them.
  handle.bounds = object->bounds;
  handle.FirstOne = handles_.isEmpty();
  handles_.append(handle);
  notify();
  return true;
}

void ObjectRegistry::DeselectObject(int objectId) {
  const int index = RegistryIndexOf(objectId);
  if (index < 0) {
    notify();
    return;
  }
  handles_.removeAt(index);
  if (index == 0 && !handles_.isEmpty()) handles_[0].FirstOne = true;
}

int ObjectRegistry::RegistryIndexOf(int objectId) const {
  for (int i = 0; i < handles_.size(); ++i)
    if (handles_[i].objectId == objectId) return i;
  return -1;
}

// The pointer leads into the handle list and is good only until that list next changes.
const SelectionHandle *ObjectRegistry::HandleOfObject(int objectId) const {
  const int index = RegistryIndexOf(objectId);
  return index < 0 ? nullptr : &handles_[index];
}

// Works in the opposite direction to the Apply methods. A handle whose object is no longer in the
// layout keeps its old bounds.
void ObjectRegistry::SyncHandlesToObjects() {
  if (layout_ == nullptr) return;
  for (SelectionHandle &handle : handles_)
    if (const DesignObject *object = FindDesignObject(*layout_, handle.objectId)) handle.bounds = object->bounds;
}

void ObjectRegistry::SnapshotSelection() {
  if (handles_.isEmpty()) return;
  snapshot_.clear();
  for (const SelectionHandle &handle : handles_) snapshot_.append(handle.objectId);
}

// Goes to the grid line at or before a positive v, not to the nearest one: with grid 5 and Zoom 1
// the step is 20, so 47 and 59 both give 40. The division truncates toward zero, so -7 gives 0.
int ObjectRegistry::Snap(int v, double grid) const {
  if (grid <= 0) return v;
  const double step = grid * 4 * Zoom;
  const double pixels = std::nearbyint(step);
  // A step that rounds to 0 pixels would divide by zero below.
  if (pixels < 1) return v;
  const int q = v / int(pixels);
  return int(std::nearbyint(q * step));
}

// Sets Zone as well as returning the cursor, and a later drag acts on that Zone. Sizing zones
// exist only for a single selected object; several can only be moved together.
Qt::CursorShape ObjectRegistry::HandleHover(int index, int x, int y) {
  if (handles_.size() != 1 || index != 0) {
    Zone = 0;
    return Qt::SizeAllCursor;
  }
  const int w = handles_[0].bounds.width();
  const int h = handles_[0].bounds.height();
  const bool left = x < 5, right = x > w - 5, top = y < 5, bottom = y > h - 5;
  // The middle zones are three pixels wide: with w = 100 they take x from 49 to 51.
  const bool midX = w / 2 - 2 < x && x < w / 2 + 2;
  const bool midY = h / 2 - 2 < y && y < h / 2 + 2;
  // On a small handle the zones overlap and the first match wins: at width 8, x = 4 counts as both
  // left and right, and at the top gives zone 1.
  if (left && top) Zone = 1;
  else if (midX && top) Zone = 2;
  else if (right && top) Zone = 3;
  else if (left && midY) Zone = 4;
  else if (right && midY) Zone = 5;
  else if (left && bottom) Zone = 6;
  else if (midX && bottom) Zone = 7;
  else if (right && bottom) Zone = 8;
  else Zone = 0;
  // Indexed by Zone, so the order must follow the numbers assigned above, with the body at 0.
  static const Qt::CursorShape cursors[] = {Qt::SizeAllCursor, Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                            Qt::SizeBDiagCursor, Qt::SizeHorCursor, Qt::SizeHorCursor,
                                            Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
  return cursors[Zone];
}

// Zone is not worked out here; the drag uses what the last hover left in it.
void ObjectRegistry::HandleMouseDown(int index, bool shift, int x, int y) {
  Moved = false;
  if (index < 0 || index >= handles_.size()) return;
  if (shift) {
    // The id has to be read before the entry is removed from the list.
    skipOnce_ = handles_[index].objectId;
    handles_.removeAt(index);
    return;
  }
  LastX = x;
  LastY = y;
  DragActive = true;
  Ghosts.clear();
  Offsets.clear();
  // Offsets are taken once at the press, entry 0 having (0, 0), so that the group keeps its shape
  // however often it is snapped.
  for (const SelectionHandle &handle : handles_) {
    Ghosts.append(handle.bounds);
    Offsets.append(handle.bounds.topLeft() - handles_[0].bounds.topLeft());
  }
}

void ObjectRegistry::HandleMouseMove(int index, int x, int y) {
  if (index < 0 || index >= handles_.size()) return;
  if (!DragActive) {
    HandleHover(index, x, y);
    return;
  }
  // The pointer is in handle coordinates. When the left or top edge follows the pointer, the
  // origin moves with it and the press point stays the right reference; when only the right or
  // bottom edge moves, the origin stays, so LastX or LastY must advance or the same distance would
  // be added again.
  const int dx = x - LastX;
  const int dy = y - LastY;
  QRect &r = handles_[index].bounds;
  // setLeft and setTop move one edge and keep the opposite one, so snapping here changes the size,
  // while the moveLeft and moveTop of zone 0 keep it.
  const auto snapLeft = [this](QRect &box) { box.setLeft(SnapToGridX(box.left())); };
  const auto snapTop = [this](QRect &box) { box.setTop(SnapToGridY(box.top())); };
  switch (Zone) {
    case 0: {
      // The whole selection moves rigidly, placed from entry 0.
      QRect &first = handles_[0].bounds;
      first.translate(dx, dy);
      first.moveLeft(SnapToGridX(first.left()));
      first.moveTop(SnapToGridY(first.top()));
      // With entry 0 at (40, 20) and an offset of (30, 5) the entry goes to (70, 25). The second
      // bound covers entries added after the press, which have no offset.
      for (int i = 1; i < handles_.size() && i < Offsets.size(); ++i)
        handles_[i].bounds.moveTopLeft(first.topLeft() + Offsets[i]);
      break;
    }
    case 1:
      r.setTop(r.top() + dy);
      r.setLeft(r.left() + dx);
      snapLeft(r);
      snapTop(r);
      break;
    case 2:
      r.setTop(r.top() + dy);
      snapTop(r);
      break;
    case 3:
      r.setTop(r.top() + dy);
      r.setWidth(r.width() + dx);
      LastX = x;
      break;
    case 4:
      r.setLeft(r.left() + dx);
      snapLeft(r);
      break;
    case 5:
      r.setWidth(r.width() + dx);
      LastX = x;
      break;
    case 6:
      r.setLeft(r.left() + dx);
      r.setHeight(r.height() + dy);
      LastY = y;
      break;
    case 7:
      r.setHeight(r.height() + dy);
      LastY = y;
      break;
    case 8:
      r.setWidth(r.width() + dx);
      r.setHeight(r.height() + dy);
      LastX = x;
      LastY = y;
      break;
    default: break;
  }
  if (LiveUpdate) ApplyHandlesToObjects();
  // Set by each move during a drag, even one of zero distance, so that the release is not taken
  // for a click.
  Moved = true;
}

bool ObjectRegistry::HandleMouseUp() {
  DragActive = false;
  ApplyHandlesToObjects();
  Ghosts.clear();
  bool openEditor = false;
  // Moved must be read before it is reset below.
  if (!Moved && handles_.size() == 1 && layout_ != nullptr) {
    const DesignObject *object = FindDesignObject(*layout_, handles_[0].objectId);
    openEditor = object != nullptr && object->kind == DesignKind::RichText;
  }
  Moved = false;
  return openEditor;
}

void ObjectRegistry::ApplyHandlesToObjects() {
  if (layout_ == nullptr) return;
  for (const SelectionHandle &handle : handles_) {
    DesignObject *object = FindDesignObject(*layout_, handle.objectId);
    if (object == nullptr) continue;
    object->bounds.moveTopLeft(handle.bounds.topLeft());
    // Only a single entry can be sized by dragging, so a group takes positions alone.
    if (handles_.size() == 1) object->bounds.setSize(handle.bounds.size());
  }
}

// Writes sizes for several entries too, which the sizing codes 4005 to 4007 rely on.
void ObjectRegistry::ApplyHandleBoundsToObjects() {
  if (layout_ == nullptr) return;
  for (const SelectionHandle &handle : handles_)
    if (DesignObject *object = FindDesignObject(*layout_, handle.objectId)) object->bounds = handle.bounds;
}

bool ObjectRegistry::AlignSelection(int code) {
  const int count = int(handles_.size());
  const bool evenSpacing = code == 4008 || code == 4009;
  // Even spacing needs an entry between the two ends, hence three; other codes need two. A refused
  // code changes nothing.
  if (count < (evenSpacing ? 3 : 2) || code < 4001 || code > 4014 || code == 4012) return false;
  // Both are copies taken before the loop, because the loop also changes the last entry, whose old
  // place sets the spacing.
  const QRect reference = handles_[0].bounds;
  const QRect last = handles_.last().bounds;
  for (int i = 1; i < count; ++i) {
    QRect &r = handles_[i].bounds;
    // Read after the previous entry was placed, so 4013 and 4014 build a chain: from top 10 with
    // heights 20 and 30, the next tops are 30 and 60.
    const QRect previous = handles_[i - 1].bounds;
    switch (code) {
      case 4001: r.moveLeft(reference.left()); break;
      case 4002: r.moveTop(reference.top()); break;
      // Uses left plus width because QRect::right() is one pixel less than that sum.
      case 4003: r.moveLeft(reference.left() + reference.width() - r.width()); break;
      case 4004: r.moveTop(reference.top() + reference.height() - r.height()); break;
      case 4005: r.setWidth(reference.width()); break;
      case 4006: r.setHeight(reference.height()); break;
      case 4007: r.setSize(reference.size()); break;
      // With four entries and tops 10 and 70 at the ends, the step is 60 / 3 = 20 and the tops
      // become 30, 50 and 70.
      case 4008: r.moveTop(reference.top() + i * ((last.top() - reference.top()) / (count - 1))); break;
      case 4009: r.moveLeft(reference.left() + i * ((last.left() - reference.left()) / (count - 1))); break;
      case 4010: r.moveTop(reference.top() + reference.height() / 2 - r.height() / 2); break;
      case 4011: r.moveLeft(reference.left() + reference.width() / 2 - r.width() / 2); break;
      case 4013: r.moveTop(previous.top() + previous.height()); break;
      case 4014: r.moveLeft(previous.left() + previous.width()); break;
      default: break;
    }
  }
  ApplyHandleBoundsToObjects();
  return true;
}

bool ObjectRegistry::AlignTextBaselines(const std::function<int(const DesignObject &)> &ascent) {
  if (handles_.size() < 2 || layout_ == nullptr) return false;
  const DesignObject *first = FindDesignObject(*layout_, handles_[0].objectId);
  if (first == nullptr) return false;
  // A top of 100 and an ascent of 12 put the baseline at 112; an entry with ascent 20 then gets
  // top 92.
  const int base = handles_[0].bounds.top() + ascent(*first);
  for (int i = 1; i < handles_.size(); ++i)
    if (const DesignObject *object = FindDesignObject(*layout_, handles_[i].objectId))
      handles_[i].bounds.moveTop(base - ascent(*object));
  ApplyHandleBoundsToObjects();
  return true;
}

void ObjectRegistry::MoveSelection(int dx, int dy) {
  for (SelectionHandle &handle : handles_) {
    handle.bounds.translate(dx, dy);
    if (layout_ != nullptr)
      if (DesignObject *object = FindDesignObject(*layout_, handle.objectId)) object->bounds.moveTopLeft(handle.bounds.topLeft());
  }
}

// The object takes the handle's resulting size instead of adding the difference to its own, so the
// two end up equal.
void ObjectRegistry::ResizeSelection(int dw, int dh) {
  for (SelectionHandle &handle : handles_) {
    handle.bounds.setSize(handle.bounds.size() + QSize(dw, dh));
    if (layout_ != nullptr)
      if (DesignObject *object = FindDesignObject(*layout_, handle.objectId)) object->bounds.setSize(handle.bounds.size());
  }
}

int ObjectOrdinal(const DesignLayout &layout, int objectId) {
  for (size_t i = 0; i < layout.objects.size(); ++i)
    if (layout.objects[i]->id == objectId) return int(i);
  return -1;
}

void PaintSelectionHandle(QPainter &painter, QSize size, bool firstOne, int ordinal) {
  const int w = size.width();
  const int h = size.height();
  painter.save();
  // The outline: dotted, black in not-xor mode, so it shows on any ground.
  painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  QPen outline(Qt::black, 1, Qt::DotLine);
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, w - 1, h - 1);
  // Back to normal painting, or the squares and the number would be combined with the ground too.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

  const QColor colour = firstOne ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // Right and bottom are exclusive, so (0, 0, 5, 5) fills exactly 5 x 5 pixels.
  const auto square = [&painter](int left, int top, int right, int bottom) {
    painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
  };
  square(0, 0, 5, 5);
  square(w - 5, 0, w, 5);
  square(0, h - 5, 5, h);
  square(w - 5, h - 5, w, h);
  if (firstOne) {
    // With w = 100 the middle square covers x from 48 to 52.
    const int w2 = w / 2;
    const int h2 = h / 2;
    square(w2 - 2, 0, w2 + 3, 5);
    square(w2 - 2, h - 5, w2 + 3, h);
    square(0, h2 - 2, 5, h2 + 3);
    square(w - 5, h2 - 2, w, h2 + 3);
  }

  // The ordinal in a small sans font (the 6 point font of the handle, as
  // pixels), white on the squares' colour.
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(8);
  painter.setFont(font);
  const QString text = u' ' + QString::number(ordinal) + u' ';
  const QFontMetrics metrics(font);
  const QRect textBox(0, 0, metrics.horizontalAdvance(text), metrics.height());
  // Painted after the squares, so the number's box lies over the top left one.
  painter.fillRect(textBox, colour);
  painter.setPen(Qt::white);
  painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, text);
  painter.restore();
}
