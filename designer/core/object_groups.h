// Stacking order and groups of design objects. The stacking order is the
// order of the layout's objects (later is in front); a group is the objects
// whose key text holds the same grp.
#pragma once

#include <functional>

#include "designer/core/selection_registry.h"

// Puts the object right after position p (its own position when p is -1,
// which moves it one step forward); the objects after p keep their order
// behind it.
void MoveObjectAfter(DesignLayout &layout, int objectId, int p);
// The selection to the back, keeping its order; one step back; to the
// front (then every group is ordered again); one step forward.
void SendSelectionToBack(DesignLayout &layout, const ObjectRegistry &registry);
void SendSelectionBackOneStep(DesignLayout &layout, const ObjectRegistry &registry);
void BringSelectionToFront(DesignLayout &layout, const ObjectRegistry &registry);
void BringSelectionForwardOneStep(DesignLayout &layout, const ObjectRegistry &registry);

// The object's grp, empty when it has none.
QString GroupOf(const DesignObject &object);
bool IsGrouped(const DesignObject &object);
// The largest integer grp of the layout plus 1; 1 when there is none.
int NextGroupNumber(const DesignLayout &layout);
// The members of a group (grp value; empty: the selection) sorted by their
// left edge: ascending, descending when the first member is right-aligned.
// A member whose edge equals an earlier member's replaces it.
QList<DesignObject *> SortedGroupMembers(DesignLayout &layout, const ObjectRegistry &registry, const QString &group);
// Places every next member of the sorted group right after the first one in
// the stacking order (so A, B, C end as A, C, B).
void OrderGroup(DesignLayout &layout, const ObjectRegistry &registry, const QString &group);
void OrderAllGroups(DesignLayout &layout, const ObjectRegistry &registry);
// Packs the sorted members edge to edge from the first one, each as wide as
// its text (textWidth), rightwards or, right-aligned, leftwards; the
// handles of selected members follow. The selection needs two entries.
void LayOutGroup(DesignLayout &layout, ObjectRegistry &registry, const QString &group,
                 const std::function<int(const DesignObject &)> &textWidth);
// Every other member of the object's group takes its text alignment.
void CopyAlignmentToGroup(DesignLayout &layout, const DesignObject &object);
// Groups the selection (on: needs two entries) under a new number, orders
// and lays it out and lines up its baselines; off removes grp from the
// selected objects.
void SetSelectionGroup(DesignLayout &layout, ObjectRegistry &registry, bool on,
                       const std::function<int(const DesignObject &)> &textWidth,
                       const std::function<int(const DesignObject &)> &ascent);
// The ids of the other members of the object's group.
QList<int> GroupMembersOf(const DesignLayout &layout, const DesignObject &object);
