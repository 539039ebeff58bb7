// The designer window's history of changes, its copy and paste of design
// objects through the copy text, and the object list on its card.
#include <QAction>
#include <QToolButton>
#include <utility>

#include "common/messages/message_boxes.h"
#include "designer/core/design_objects.h"
#include "designer/core/logo_store.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/undo_objects.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/transparent_rich_edit.h"

// --- Recording ---------------------------------------------------------------

QString TMain::SelectionKindWords() const {
  // A handle whose id finds no object adds no kind here, though SelectionCount still counts it.
  QVector<int> kinds;
  for (const SelectionHandle &entry : registry_.Handles())
    if (const DesignObject *object = FindDesignObject(const_cast<DesignLayout &>(layout_), entry.objectId))
      kinds.append(object->kind);
  return ObjectKindWords(PropertyPageOfSelection(kinds), registry_.SelectionCount());
}

// Reads one object's present values for the history. CaptureUndoState calls it before a change and
// RecordLayoutChange after it, so for a given kind both sides hold the same fields. An id without
// an object gives a default state.
UndoObjectState TMain::UndoStateOf(int objectId, UndoKind kind) const {
  UndoObjectState state;
  const DesignObject *object = FindDesignObject(const_cast<DesignLayout &>(layout_), objectId);
  if (object == nullptr) return state;
  state.id = quint64(objectId);
  state.bounds = object->bounds;
  state.keyText = object->keyText;
  if (kind == UndoKind::Property) {
    // The page follows the kinds of the whole selection, not of this object alone, so every object
    // of a mixed selection is described by the same property page.
    QVector<int> kinds;
    for (const SelectionHandle &entry : registry_.Handles())
      if (const DesignObject *selected = FindDesignObject(const_cast<DesignLayout &>(layout_), entry.objectId))
        kinds.append(selected->kind);
    // The change may have emptied the selection while the object's id was still kept in undoIds_;
    // its own kind then chooses the page.
    if (kinds.isEmpty()) kinds.append(object->kind);
    state.properties = ObjectPropertyText(ControlOf(objectId), PropertyPageOfSelection(kinds));
    // The record is what is saved: its key text decides.
    state.properties.keyText = object->keyText;
  }
  // Only these two kinds need the full record: ApplyObjectState rewrites a property change from
  // it, and a deleted object can only be made again from its line. For the others the bounds and
  // the key text are enough.
  if (kind == UndoKind::Property || kind == UndoKind::Delete) state.layoutLine = ObjectToText(layout_, *object);
  return state;
}

QVector<UndoObjectState> TMain::SelectionUndoStates(UndoKind kind) const {
  QVector<UndoObjectState> states;
  for (const SelectionHandle &entry : registry_.Handles()) states.append(UndoStateOf(entry.objectId, kind));
  return states;
}

// Must run before the change, with the objects to be changed selected. It keeps their ids in
// undoIds_, from which RecordLayoutChange later reads the states after the change. Deletion is
// refused because it has no state afterwards: RecordLayoutChange records it in one step.
void TMain::CaptureUndoState(int kind) {
  if (kind < 1 || kind > 5 || kind == int(UndoKind::Delete)) return;
  undoIds_.clear();
  for (const SelectionHandle &entry : registry_.Handles()) undoIds_.append(entry.objectId);
  undo_.CaptureUndoState(UndoKind(kind), SelectionKindWords(), SelectionUndoStates(UndoKind(kind)));
}

void TMain::RecordLayoutChange(int kind) {
  if (kind < 1 || kind > 5) return;
  // A deletion has to be recorded while the objects are still selected and in the layout, since
  // their states are read from there; once they are gone UndoStateOf would find nothing. An empty
  // selection records nothing.
  if (kind == int(UndoKind::Delete)) {
    if (registry_.SelectionCount() > 0)
      undo_.RecordDeletion(SelectionKindWords(), SelectionUndoStates(UndoKind::Delete));
  } else {
    // The objects captured before the change, even when the change altered
    // the selection (a Shift press takes a handle away).
    QVector<UndoObjectState> after;
    for (int id : std::as_const(undoIds_)) after.append(UndoStateOf(id, UndoKind(kind)));
    undo_.RecordLayoutChange(UndoKind(kind), after);
  }
  UpdateUndoMenus();
}

// The remembered ids go together with the history, so nothing captured earlier is read again for a
// later record.
void TMain::ClearUndoHistory() {
  undo_.Clear();
  undoIds_.clear();
  UpdateUndoMenus();
}

// --- The commands -------------------------------------------------------------

void TMain::UpdateUndoMenus() {
  const QString undo = UndoMenuCaption(QStringLiteral("Ångra"), undo_.UndoDescription());
  const QString redo = UndoMenuCaption(QStringLiteral("Gör om"), undo_.RedoDescription());
  Undo1->setEnabled(undo_.CanUndo());
  Undo1->setText(undo);
  btUndo->setEnabled(undo_.CanUndo());
  btUndo->setToolTip(undo_.CanUndo() ? undo : QString());
  Redo1->setEnabled(undo_.CanRedo());
  Redo1->setText(redo);
  btRedo->setEnabled(undo_.CanRedo());
  btRedo->setToolTip(undo_.CanRedo() ? redo : QString());
}

// The window hands itself over as the target on which the history acts. The menus are renewed
// afterwards because the step changes what can be undone and redone and the captions that describe
// it.
void TMain::Undo1Click() {
  undo_.UndoLayoutChange(*this);
  UpdateUndoMenus();
}

void TMain::Redo1Click() {
  undo_.RedoLayoutChange(*this);
  UpdateUndoMenus();
}

// --- Putting states back ----------------------------------------------------------

bool TMain::HasObject(quint64 id) const {
  // Id 0 stands for no object, which is also what RemakeObject returns when it fails.
  return id != 0 && FindDesignObject(const_cast<DesignLayout &>(layout_), int(id)) != nullptr;
}

// Puts one recorded state back on an object that still exists; an id that finds none is passed
// over. A property change restores the record and the control's properties, the other kinds only
// bounds and key text. Either way the selection handles are moved to the objects at the end.
void TMain::ApplyObjectState(UndoKind kind, const UndoObjectState &state) {
  const int id = int(state.id);
  DesignObject *object = FindDesignObject(layout_, id);
  if (object == nullptr) return;
  if (kind == UndoKind::Property) {
    // The record as it was (what a save writes), then its control.
    if (!state.layoutLine.isEmpty()) TextToObject(layout_, state.layoutLine, object);
    // Set after the line has been read, so the state's own bounds and key text stand, also when
    // the line was empty.
    object->bounds = state.bounds;
    object->keyText = state.properties.keyText;
    PictureRedraw redraw;
    // Both redraws go through the object's id, which is looked up when they run.
    redraw.RefreshImageObject = [this, id](ImageControl &) { RefreshImageObject(id); };
    redraw.DrawBarcodeImage = [this, id](ImageControl &) { RefreshImageObject(id); };
    ApplyPropertyText(ControlOf(id), state.properties, redraw);
    if (object->kind == DesignKind::RichText) LoadRtfObject(id);  // its editor and picture show the text put back
    UpdateControlHint(id);
  } else {
    // The whole bounds: a drag on a sizing square is recorded as a move.
    object->bounds = state.bounds;
    object->keyText = state.keyText;
    UpdateControlHint(id);
    // PlaceControl works from the record, so the bounds must be in it by now. The editor of a rich
    // text is a widget of its own and is moved separately.
    PlaceControl(*object);
    if (TTransparentRichEdit *editor = RtfEditorOf(id)) editor->setGeometry(object->bounds);
  }
  registry_.SyncHandlesToObjects();
  UpdateHandleControls();
}

void TMain::ClearSelection() { ClearObjectRegistry(); }

// Makes a deleted object again from its layout line, adds it to the selection and returns its id,
// or 0 when the line gave no object. Fcomponent and FToolType are reset first, as they are before
// a paste.
quint64 TMain::RemakeObject(const QString &layoutLine) {
  Fcomponent = 0;
  FToolType = 100;
  DesignObject *object = AddObjectFromLine(layoutLine);
  if (object == nullptr) return 0;
  SelectObject(object->id);
  return quint64(object->id);
}

// DeleteSelectedObjects works on the selection, so the object is made the only selected one for a
// moment. With 4, 7 and 9 selected, deleting 7 keeps 4 and 9 aside, selects and deletes 7, then
// selects 4 and 9 again in that order.
void TMain::DeleteObject(quint64 id) {
  QList<int> others;
  for (const SelectionHandle &entry : registry_.Handles())
    if (entry.objectId != int(id)) others.append(entry.objectId);
  registry_.ClearObjectRegistry();
  registry_.SelectObject(int(id));
  DeleteSelectedObjects();
  for (int other : std::as_const(others)) registry_.SelectObject(other);
  UpdateHandleControls();
}

void TMain::RefreshAfterUndo() {
  Fcomponent = registry_.SelectionCount() > 0 ? registry_.SelectedObjectAt(0) : 0;
  SetObjPos();
  SetObjInfo();
  UpdateSelectionCommands();
  RefreshSelectedImages();
}

// --- Copy and paste -------------------------------------------------------------

QString TMain::SelectionCopyText() {
  // The ids are taken down first and the lines follow their order; an id without an object or an
  // object with an empty line is left out.
  registry_.SnapshotSelection();
  QStringList lines;
  for (int id : registry_.Snapshot())
    if (const DesignObject *object = FindDesignObject(layout_, id)) {
      const QString line = ObjectToText(layout_, *object);
      if (!line.isEmpty()) lines.append(line);
    }
  return CopyObjectLines(windowId_, lines, layout_.logos, pasteState_);
}

// The result tells whether the text was dealt with, not whether objects were added: a malformed
// copy text shows its message and still gives true, and only a text of another sort gives false.
bool TMain::PasteCopyText(const QString &text) {
  QStringList lines;
  switch (PasteObjectContainer(text, windowId_, layout_.logos, pasteState_, &lines)) {
    case PasteOutcome::NotACopyText: return false;
    case PasteOutcome::Malformed:
      MsgBox(QString::fromUtf8(kMalformedCopyText), MB_ICONWARNING);
      return true;
    case PasteOutcome::Pasted: break;
  }
  // The old selection goes first, so that the pasted objects alone are selected afterwards.
  ClearObjectRegistry();
  FToolType = 100;
  ToolButton1->setChecked(true);
  // The pictures are in the logo store now: pasted fixed pictures find them
  // there by name.
  layout_.fromContainer = true;
  for (const QString &line : std::as_const(lines)) {
    Fcomponent = 0;
    if (DesignObject *object = AddObjectFromLine(line)) SelectObject(object->id);
  }
  Fcomponent = registry_.SelectionCount() > 0 ? registry_.SelectedObjectAt(0) : 0;
  SetModified(true);
  SetObjPos();
  SetObjInfo();
  UpdateSelectionCommands();
  RefreshSelectedImages();
  return true;
}

// --- The object list --------------------------------------------------------------

bool TMain::IsSelectedOrHandle(QWidget *object) const {
  // The cast picks the overload for a const widget; without it this method would call itself
  // without end.
  return IsSelectedOrHandle(static_cast<const QWidget *>(object));
}

// A control that belongs to no design object is ignored, here and in DeselectObject.
void TMain::SelectObject(QWidget *object) {
  if (const DesignObject *design = ObjectOfControl(object)) SelectObject(design->id);
}

void TMain::DeselectObject(QWidget *object) {
  if (const DesignObject *design = ObjectOfControl(object))
    if (registry_.IsSelected(design->id)) DeselectObject(design->id);
}

// With nothing selected Fcomponent keeps its value, unlike in RefreshAfterUndo, which sets it to
// 0.
void TMain::ExtObjectValues() {
  if (registry_.SelectionCount() > 0) Fcomponent = registry_.SelectedObjectAt(0);
}

// The list works on the controls of the card. Once it returns, each record whose enabled flag
// differs from its control takes the control's value, and only such a difference marks the layout
// as modified.
void TMain::spObjectListClick() {
  ShowObjectList(*this, pCard);
  // A lock set in the list is the object's: it is saved with it.
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (QWidget *control = ControlOf(object->id); control != nullptr && control->isEnabled() != object->enabled) {
      object->enabled = control->isEnabled();
      SetModified(true);
    }
  UpdateSelectionCommands();
}
