// The layout a designer window edits, without the window: its design
// objects (the DesignLayout), the selection, the history of changes, the
// modified mark, the file it came from and the file OK saves it to. Every
// change of these goes through the document, which tells its observers
// what changed; the window's views (the card surface, the rulers, the
// property panel, the tool bars) are such observers and show what the
// document holds.
//
// The document knows no widget. What a view alone can tell (a picture's
// pixels, a label's font metrics on the screen) stays with the view.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "designer/core/copy_paste.h"
#include "designer/core/design_objects.h"
#include "designer/core/layout_document.h"
#include "designer/core/object_rotation.h"
#include "designer/core/selection_registry.h"
#include "designer/core/undo_history.h"
#include "layout_engine/reader/print_variables.h"

// How the objects of a notice changed.
enum class ObjectChange {
  Placed,      // bounds or key text (a barcode is drawn again when its size changed)
  Turned,      // a quarter turn: bounds and angle (the view turns its pictures itself)
  Properties,  // what the property panel edits: every picture is drawn again
  Restored,    // put back by the history: pictures and rich texts are shown anew too
};

// What a view hears of the document. Each notice comes after the change.
class DocumentObserver {
 public:
  virtual ~DocumentObserver() = default;
  // A layout was opened, made or emptied: every object is shown anew.
  virtual void LayoutReset() {}
  // The card's size changed; its background changed (or is drawn anew).
  virtual void CardResized() {}
  virtual void BackgroundChanged() {}
  // The zoom changed: the card and every object are placed anew.
  virtual void ZoomChanged() {}
  // The layout page (the card with its rulers) is shown and the tools work.
  virtual void LayoutPageShown() {}
  virtual void ObjectsAdded(const QList<int> &ids) { Q_UNUSED(ids); }
  // The objects are gone from the layout.
  virtual void ObjectsRemoved(const QList<int> &ids) { Q_UNUSED(ids); }
  virtual void ObjectsChanged(const QList<int> &ids, ObjectChange change) {
    Q_UNUSED(ids);
    Q_UNUSED(change);
  }
  // The current object was fitted or placed anew: its position is shown.
  virtual void CurrentObjectPlaced() {}
  // The stacking order of the objects changed.
  virtual void StackingChanged() {}
  // The selection's handles changed: which objects, their bounds, the first one.
  virtual void HandlesChanged() {}
  // The selection changed as a whole (the registry's notice); the current
  // object is its first entry.
  virtual void SelectionChanged() {}
  // An undo or redo put states back: the current object and the panels follow.
  virtual void HistoryApplied() {}
  // The history's entries changed (what Undo and Redo offer).
  virtual void HistoryChanged() {}
  virtual void ModifiedChanged() {}
  // The field values the objects are drawn with changed.
  virtual void FieldValuesChanged() {}
};

class DesignerDocument : private UndoTarget {
 public:
  DesignerDocument();
  ~DesignerDocument() override;
  DesignerDocument(const DesignerDocument &) = delete;
  DesignerDocument &operator=(const DesignerDocument &) = delete;

  // Observers hear every notice in the order they were added.
  void AddObserver(DocumentObserver *observer);
  void RemoveObserver(DocumentObserver *observer);

  DesignLayout &layout() { return layout_; }
  const DesignLayout &layout() const { return layout_; }
  // The selection.
  ObjectRegistry &registry() { return registry_; }
  const ObjectRegistry &registry() const { return registry_; }
  UndoHistory &undoHistory() { return undo_; }
  // The id this document writes into its copy texts, and its paste count.
  const QString &WindowId() const { return windowId_; }
  const PasteState &pasteState() const { return pasteState_; }

  int Fcomponent = 0;      // the current object's id, 0 for none
  QString Ffilsave;        // the file OK saves to
  int FToolType = 100;     // the creation tool's kind, 100 the selection
  int FToolPhotoTyp = -1;  // 1 signature, 2 data picture, 0 photo, -1 no photo tool

  // --- Files ---------------------------------------------------------------
  // Opens the file. Missing: nothing changes. Otherwise the selection and
  // the history are emptied and the layout (empty when it Failed) shown.
  OpenOutcome Open(const QString &fileName);
  // Saves the layout; nothing changes on a failure.
  SaveOutcome Save(const QString &fileName);
  // Every object is shown anew (no current object).
  void ShowLayout();
  // The card's size and background shown anew.
  void ShowCard();
  // The card takes the millimetre size (the header follows).
  void SetCardSize(const QString &width, const QString &height);
  // The background picture from the reference (see SetBackgroundImage).
  void SetBackgroundImage(const QString &reference);
  // The layout page is shown: its tools work from now on.
  void ShowLayoutPage();
  bool IsLayoutPageShown() const { return layoutPageShown_; }
  // The zoom in percent: false when it is already that.
  bool SetDesignerZoom(int percent);
  // The data fields of the program folder: the first of "Auto.cfg",
  // "Datafld.cfg" and "Datafields.cfg" there (any letter case); none, an
  // empty list.
  void LoadDataFieldFiles(const QString &programFolder);
  // The data fields as the field editors list them (caption "[DB]" TAB ...).
  QString GetDataFields() const;
  // The grid steps and MoveDirect of the ini section "Layout Editor".
  void LoadDesignerSettings();

  // --- The modified mark ------------------------------------------------------
  void SetModified(bool modified);
  bool IsModified() const { return modified_; }

  // --- Field values and the print's measures of texts ---------------------
  // The field values the objects print (lines of name, TAB, value).
  void SetFieldValues(const QStringList &values);
  const QStringList &FieldValueLines() const { return fieldValues_; }
  // The font a text object prints in, at the zoom's resolution, and what is
  // measured with it: the width of the text it prints, the height of one
  // line and the ascent.
  QFont PrintFontOf(const DesignObject &object) const;
  int PrintTextWidth(const DesignObject &object) const;
  int PrintLineHeight(const DesignObject &object) const;
  int PrintFontAscent(const DesignObject &object) const;

  // --- The selection ---------------------------------------------------------
  void ClearObjectRegistry();
  void SelectObject(int objectId);
  void DeselectObject(int objectId);
  // Selects the other members of the object's group.
  void SelectGroupOf(int objectId);
  // The selected objects of a kind set, in selection order.
  QList<DesignObject *> SelectedOfKinds(std::initializer_list<int> kinds);
  // The words of the selection ("texter", "figur", ...).
  QString SelectionKindWords() const;
  // Mode 1: two or more combined texts selected; mode 0: one or more, all
  // combined texts with a group number.
  bool CanGroupSelection(int mode) const;
  // The handles take their objects' bounds.
  void SyncHandles();
  // A press, move and release on the handle of entry index (x, y in the
  // handle); the release applies the handles to the objects and is true
  // for a click on a single rich text (its editor then opens).
  void HandleMouseDown(int index, bool shift, int x, int y);
  void HandleMouseMove(int index, int x, int y);
  bool HandleMouseUp();

  // --- Objects ----------------------------------------------------------------
  // A new object from a layout line (nullptr for a line that makes none).
  DesignObject *AddObjectFromLine(const QString &line);
  // A new object of a creation kind, invisible until placed, as the current
  // object; a fixed picture is made without its picture file.
  DesignObject *AddToolObject(int kind);
  // The objects are changed by change (each one that exists) and shown again.
  void ChangeObjects(const QList<int> &ids, const std::function<void(DesignObject &)> &change,
                     ObjectChange how = ObjectChange::Placed);
  void ChangeObject(int objectId, const std::function<void(DesignObject &)> &change,
                    ObjectChange how = ObjectChange::Placed);
  // The views show the objects again (after a change made to the records).
  void ObjectsChanged(const QList<int> &ids, ObjectChange change = ObjectChange::Placed);
  // Destroys the selected objects; the selection is empty afterwards (no
  // notice of the selection).
  void DeleteSelectedObjects();
  // Deletes the selection as one step of the history.
  void DeleteSelection();
  // Moves or sizes the selection (handles and objects).
  void MoveSelection(int dx, int dy);
  void ResizeSelection(int dw, int dh);
  // lft, top, wid and hei of every selected object's key text from its bounds.
  void UpdateHintPos();
  // The object's bounds; its key text's measures follow when it has one.
  void PlaceObject(DesignObject &object, const QRect &bounds);
  // A text fitted to its font (the current object, or one object keeping
  // the edge its text stands on) and its length grown to what it prints.
  void FitLabelToFont(int objectId);
  void FitLabelThickness(int objectId);
  void GrowLabelToText(int objectId);
  // Fits a new text to its font and makes it as wide as its caption prints.
  void FitTextToCaption(int objectId);
  // Shrinks a picture object to the proportions of its picture (see
  // KeepPictureProportions); the handle follows with withHandle. True when
  // the object's bounds changed.
  bool KeepPictureProportions(int objectId, QSize pictureSize, bool withHandle);
  // Turns one object (an angle above 500 is relative, see RotateDesignObject).
  RotationResult RotateObject(int objectId, int angle);

  // The alignment commands (4012 lines up the text baselines), grouping
  // (then to the front) and the stacking order of the selection.
  void AlignSelection(int code);
  void SetSelectionGroup(bool on);
  // The members of a group ordered, laid out edge to edge and lined up on
  // their baselines again (after a change of one of them).
  void ArrangeGroup(const QString &group);
  void SendSelectionToBack();
  void SendSelectionBackOneStep();
  void BringSelectionToFront();
  void BringSelectionForwardOneStep();
  // The changes to the selection of kinds as one step of the history (a
  // property change, kind 5), the layout marked modified; `fitted` runs on
  // each changed object once it is shown changed.
  void ChangeSelection(std::initializer_list<int> kinds, const std::function<void(DesignObject &)> &change,
                       const std::function<void(DesignObject &)> &fitted = {});

  // --- The history --------------------------------------------------------
  // The states before a change and the change (UndoKind codes).
  void CaptureUndoState(int kind);
  void RecordLayoutChange(int kind);
  // The layout was emptied: the history starts again.
  void ClearUndoHistory();
  bool Undo();
  bool Redo();
  // An object's state for the history; kind 3 carries its layout line.
  UndoObjectState UndoStateOf(int objectId, UndoKind kind) const;

  // --- Copy and paste ----------------------------------------------------------
  // The copy text of the selected objects (the paste count starts again).
  QString SelectionCopyText();
  // A copy text of design objects: the objects made and selected, the first
  // current, the layout modified. NotACopyText and Malformed change nothing.
  PasteOutcome PasteCopyText(const QString &text);

 private:
  // What the history asks of the document.
  bool HasObject(quint64 id) const override;
  void ApplyObjectState(UndoKind kind, const UndoObjectState &state) override;
  void ClearSelection() override;
  quint64 RemakeObject(const QString &layoutLine) override;
  void DeleteObject(quint64 id) override;
  void RefreshAfterUndo() override;

  QVector<UndoObjectState> SelectionUndoStates(UndoKind kind) const;
  QList<int> SelectedIds() const;
  // The selection put in a new stacking order, and the views told.
  void Restack(void (*order)(DesignLayout &, const ObjectRegistry &));
  // The registry's selection-changed notice: the current object becomes the
  // first entry of a selection that is not empty, and the views are told.
  void ShHookDragDrop();
  template <typename Call>
  void Notify(Call call);

  DesignLayout layout_;
  OpenState openState_;
  ObjectRegistry registry_;
  UndoHistory undo_;
  PasteState pasteState_;
  QString windowId_;
  QList<int> undoIds_;  // the objects captured for the change being made
  QStringList fieldValues_;
  bool modified_ = false;
  bool layoutPageShown_ = false;
  QList<DocumentObserver *> observers_;
};

// What the property page of an object kind shows of the object, as the
// history keeps it: its font, colours, caption, shape, size and key text.
PropertySnapshot ObjectPropertySnapshot(const DesignObject &object, int page);
