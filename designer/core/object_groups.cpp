/*
 * Changes what lies in front by reordering the layout's object vector, and finds, numbers and
 * packs the objects that share a grp. The stacking moves come down to taking one owning pointer
 * out of the vector and putting it back at the end or the start, so a DesignObject pointer stays
 * valid while its index does not. Grouping a selection needs a fixed order: write the new grp,
 * gather the members in the stack, pack them by width, then align baselines. The registry supplies
 * the selection, and its handles are synced once bounds have changed.
 */
#include "designer/core/object_groups.h"

#include <QMap>
#include <algorithm>
#include <cmath>

#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

namespace {

int IndexOf(const DesignLayout &layout, int objectId) {
  for (size_t i = 0; i < layout.objects.size(); ++i)
    if (layout.objects[i]->id == objectId) return int(i);
  return -1;
}

// The target index counts positions after the object has been taken out. With four objects, to = 3
// is the end of the remaining three, which is why ToFront passes size - 1.
void MoveTo(DesignLayout &layout, int from, int to) {
  std::unique_ptr<DesignObject> object = std::move(layout.objects[size_t(from)]);
  layout.objects.erase(layout.objects.begin() + from);
  layout.objects.insert(layout.objects.begin() + to, std::move(object));
}

void ToFront(DesignLayout &layout, int index) { MoveTo(layout, index, int(layout.objects.size()) - 1); }
void ToBack(DesignLayout &layout, int index) { MoveTo(layout, index, 0); }

// Takes an optional sign and then digits only. Empty text and a lone sign are refused, so objects
// without a grp drop out of NextGroupNumber.
bool IsIntegerText(const QString &text) {
  int i = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i)
    if (!text[i].isDigit()) return false;
  return true;
}

QString SetKey(const QString &keyText, const char *key, const QString &value) {
  return PutTagValueSep(QLatin1String(key), value, keyText, QStringLiteral("\t"));
}

}  // namespace

// An unknown id changes nothing. For A B C D and B with p = -1, p becomes 1, the first move gives
// A C D B, and sending D to the front gives A C B D, where B stands at p + 1 and the loop ends.
void MoveObjectAfter(DesignLayout &layout, int objectId, int p) {
  int index = IndexOf(layout, objectId);
  if (index < 0) return;
  if (p == -1) p = index;
  ToFront(layout, index);
  const int last = int(layout.objects.size()) - 1;
  // Everything behind p comes to the front after the object, in its order.
  for (int guard = 0; p + 1 <= last && layout.objects[size_t(p + 1)]->id != objectId && guard <= last; ++guard)
    ToFront(layout, p + 1);
}

// Goes from the last selected object to the first, since each one put at the back pushes the
// earlier ones forward: for X, Y the back ends as X, Y. The order kept is the registry's, not the
// stack's.
void SendSelectionToBack(DesignLayout &layout, const ObjectRegistry &registry) {
  for (int i = registry.SelectionCount() - 1; i >= 0; --i) {
    const int index = IndexOf(layout, registry.SelectedObjectAt(i));
    if (index >= 0) ToBack(layout, index);
  }
}

// Runs from back to front, so a moved object lands at k - 1, which the loop has already passed,
// and is not moved twice.
void SendSelectionBackOneStep(DesignLayout &layout, const ObjectRegistry &registry) {
  for (int k = 0; k < int(layout.objects.size()); ++k) {
    const int id = layout.objects[size_t(k)]->id;
    if (!registry.IsSelected(id)) continue;
    ToBack(layout, k);
    // The object is now at 0 and its former predecessors fill 1 to k. Sending the one at k - 1 to
    // the back until the object stands there restores their order: A B C D with C at k = 2 becomes
    // C A B D, then A C B D.
    if (k > 0)
      while (layout.objects[size_t(k - 1)]->id != id) ToBack(layout, k - 1);
  }
}

void BringSelectionToFront(DesignLayout &layout, const ObjectRegistry &registry) {
  for (const SelectionHandle &handle : registry.Handles()) {
    const int index = IndexOf(layout, handle.objectId);
    if (index >= 0) ToFront(layout, index);
  }
  OrderAllGroups(layout, registry);
}

// Runs from the front down, so an object moved to k + 1 is not met again.
void BringSelectionForwardOneStep(DesignLayout &layout, const ObjectRegistry &registry) {
  for (int k = int(layout.objects.size()) - 1; k >= 0; --k) {
    if (k >= int(layout.objects.size())) continue;
    const int id = layout.objects[size_t(k)]->id;
    if (registry.IsSelected(id)) MoveObjectAfter(layout, id, -1);
  }
}

QString GroupOf(const DesignObject &object) { return FindTagValueExact(QStringLiteral("grp"), object.keyText); }

bool IsGrouped(const DesignObject &object) { return !GroupOf(object).isEmpty(); }

int NextGroupNumber(const DesignLayout &layout) {
  bool any = false;
  qint64 largest = 0;
  for (const std::unique_ptr<DesignObject> &object : layout.objects) {
    const QString grp = GroupOf(*object);
    if (!IsIntegerText(grp)) continue;
    const qint64 value = grp.toLongLong();
    // The first number is taken as it is, so a layout whose only grp is -5 gives -4, not 1.
    largest = any ? qMax(largest, value) : value;
    any = true;
  }
  return any ? int(largest + 1) : 1;
}

QList<DesignObject *> SortedGroupMembers(DesignLayout &layout, const ObjectRegistry &registry, const QString &group) {
  QList<DesignObject *> members;
  if (group.isEmpty()) {
    for (const SelectionHandle &handle : registry.Handles())
      if (DesignObject *object = FindDesignObject(layout, handle.objectId)) members.append(object);
  } else {
    for (const std::unique_ptr<DesignObject> &object : layout.objects)
      if (GroupOf(*object) == group) members.append(object.get());
  }
  if (members.isEmpty()) return members;
  // Read before sorting, so the first handle of a selection, or the rearmost member of a named
  // group, decides the direction.
  const bool right = members.first()->alignment == TextAlign::Right;
  QMap<QString, DesignObject *> byKey;
  for (DesignObject *member : members) {
    const double lft = StrToFloatAnySep(FindTagValueExact(QStringLiteral("lft"), member->keyText));
    // Zero padding makes text order follow number order. The key counts quarter units: 12.5 and
    // 12.6 both round to 50, give "000050" and collide, and the earlier member is then missing
    // from the result.
    QString key = QStringLiteral("%1").arg(qint64(std::nearbyint(lft * 4)), 6, 10, QChar(u'0')).left(6);
    byKey.insert(key, member);  // a later member with the same key replaces the earlier
  }
  QList<DesignObject *> sorted = byKey.values();
  if (right) std::reverse(sorted.begin(), sorted.end());
  return sorted;
}

void OrderGroup(DesignLayout &layout, const ObjectRegistry &registry, const QString &group) {
  if (group.isEmpty() && registry.SelectionCount() < 1) return;
  const QList<DesignObject *> members = SortedGroupMembers(layout, registry, group);
  if (members.isEmpty()) return;
  const int p = IndexOf(layout, members.first()->id);
  for (int i = 1; i < members.size(); ++i) MoveObjectAfter(layout, members[i]->id, p);
}

void OrderAllGroups(DesignLayout &layout, const ObjectRegistry &registry) {
  // The names are collected first because OrderGroup reorders the vector, which would break a loop
  // running over it.
  QStringList groups;
  for (const std::unique_ptr<DesignObject> &object : layout.objects) {
    const QString grp = GroupOf(*object);
    if (!grp.isEmpty() && !groups.contains(grp)) groups.append(grp);
  }
  for (const QString &grp : groups) OrderGroup(layout, registry, grp);
}

void LayOutGroup(DesignLayout &layout, ObjectRegistry &registry, const QString &group,
                 const std::function<int(const DesignObject &)> &textWidth) {
  if (group.isEmpty() && registry.SelectionCount() < 2) return;
  const QList<DesignObject *> members = SortedGroupMembers(layout, registry, group);
  if (members.isEmpty()) return;
  const bool right = members.first()->alignment == TextAlign::Right;
  DesignObject *first = members.first();
  first->bounds.setWidth(textWidth(*first));
  // The first member keeps its left edge. At left 100 and width 40, followed by widths 30 and 20,
  // the others start at 140 and 170, or at 70 and 50 when right-aligned.
  int x = right ? first->bounds.left() : first->bounds.left() + first->bounds.width();
  for (int i = 1; i < members.size(); ++i) {
    QRect &b = members[i]->bounds;
    const int width = textWidth(*members[i]);
    b.setWidth(width);
    if (right) {
      x -= width;
      b.moveLeft(x);
    } else {
      b.moveLeft(x);
      x += width;
    }
  }
  registry.SyncHandlesToObjects();
}

void CopyAlignmentToGroup(DesignLayout &layout, const DesignObject &object) {
  const QString grp = GroupOf(object);
  // Without this return an empty grp would match every ungrouped object.
  if (grp.isEmpty()) return;
  for (const std::unique_ptr<DesignObject> &other : layout.objects)
    if (other.get() != &object && GroupOf(*other) == grp) other->alignment = object.alignment;
}

void SetSelectionGroup(DesignLayout &layout, ObjectRegistry &registry, bool on,
                       const std::function<int(const DesignObject &)> &textWidth,
                       const std::function<int(const DesignObject &)> &ascent) {
  if (on && registry.SelectionCount() < 2) return;
  // The old grp goes before the new number is worked out, so a selection that was itself the
  // highest group does not push the number up.
  for (const SelectionHandle &handle : registry.Handles())
    if (DesignObject *object = FindDesignObject(layout, handle.objectId))
      object->keyText = SetKey(object->keyText, "grp", QString());
  if (!on) return;
  const QString g = QString::number(NextGroupNumber(layout));
  for (const SelectionHandle &handle : registry.Handles())
    if (DesignObject *object = FindDesignObject(layout, handle.objectId))
      object->keyText = SetKey(object->keyText, "grp", g);
  OrderGroup(layout, registry, QString());
  LayOutGroup(layout, registry, g, textWidth);
  registry.AlignTextBaselines(ascent);
}

QList<int> GroupMembersOf(const DesignLayout &layout, const DesignObject &object) {
  QList<int> ids;
  const QString grp = GroupOf(object);
  if (grp.isEmpty()) return ids;
  for (const std::unique_ptr<DesignObject> &other : layout.objects)
    if (other.get() != &object && GroupOf(*other) == grp) ids.append(other->id);
  return ids;
}
