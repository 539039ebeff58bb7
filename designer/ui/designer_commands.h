// The designer's commands on the selection and the view: delete, alignment
// and groups, stacking, rotation, the not-print flag, moving by a distance,
// the prompt text, the picture exports, copy and paste (of design objects
// and from other programs), undo and redo, the object list, the window's
// key handler and the position boxes. Each command changes the document;
// the views show what it did.
#pragma once

#include <QObject>
#include <QSize>
#include <memory>

#include "designer/ui/designer_bars.h"
#include "designer/ui/object_list.h"

class DesignerDocument;
class QAction;
class QLineEdit;
class TCardInput;
class TCardSurface;
class TPropertyPanel;
class TRulers;
class TToolBarState;

class TDesignerCommands : public QObject, public ObjectListSurface {
 public:
  // window: the designer window, whose keys the key handler sees and
  // which the dialogs belong to.
  TDesignerCommands(DesignerDocument &document, TCardSurface &surface, TRulers &rulers, TPropertyPanel &panel,
                    TToolBarState &toolBars, TCardInput &input, DesignerBars &bars, QWidget *window);
  ~TDesignerCommands() override;

  // Delete asks first; true when the objects were deleted. Delete1Click
  // leaves the key to a focused text box.
  bool DeleteObj() override;
  void Delete1Click();
  // An alignment or group item; the align button repeats its code.
  void miAlignClick(QAction *item);
  void ToolButton8Click();
  void btGroupClick(int tag);
  // Stacking: 29 one step forward, 30 one step back, 31 to the front, 32 to
  // the back; the stacking buttons (tag 1 back, 2 front, Shift one step).
  void StackSelection(int icon);
  void shToBackMouseDown(int tag, bool shift);
  // Turns one object (an angle above 500 is relative, see
  // RotateDesignObject); the rotation buttons (tag 90 left, -90 right) turn
  // the current object or the selection as a block.
  void RotateObject(int objectId, int angle);
  void spRot90LeftClick(int tag);
  // A click on ckNotPrint writes the selection's prn when the box has the
  // focus.
  void ckNotPrintClick();
  void miMoveClick();
  void miLabelTextClick();
  void miExportImageClick();
  void Copy1Click();
  void Paste1Click();
  // A size halved until it fits the card.
  QSize FitToCard(QSize size) const;
  // The object popup's items for the selection.
  void pmObjectPopup();
  void Undo1Click();
  void Redo1Click();
  // The object list on the card (btObjectList, Visalista1).
  void spObjectListClick();

  // The window's key handler: every key pressed inside the window reaches
  // it before the focused control, which gets the key as well. Arrows move
  // the selection (4 pixels, Shift 1), with Ctrl they size it; Delete,
  // Ctrl+C and Ctrl+V click Delete1, Copy1 and Paste1.
  void eTrapKeyDown(int key, Qt::KeyboardModifiers modifiers);
  // A position box left (tag 1 left, 2 top, 3 width, 4 height): the current
  // object takes its millimetres; Enter in a box leaves it for eTrap.
  void eLeftExit(QLineEdit *box);
  void eLeftKeyDown(int key);
  // The background's popup: the export, enabled with a background picture
  // file, and the layout properties.
  void pmBgPopup();
  void miExportBackgroundClick();
  void miBgLayoutPropertiesClick();

  // What the object list asks (with DeleteObj above).
  bool IsSelectedOrHandle(QWidget *object) const override;
  void SelectObject(QWidget *object) override;
  void DeselectObject(QWidget *object) override;
  void SetObjInfo() override;
  void SendSelectionBackOneStep() override;
  void BringSelectionForwardOneStep() override;
  void ExtObjectValues() override;
  double Zoom() const override;

 private:
  DesignerDocument &document_;
  TCardSurface &surface_;
  TRulers &rulers_;
  TPropertyPanel &panel_;
  TToolBarState &toolBars_;
  TCardInput &input_;
  DesignerBars &bars_;
  QWidget *window_;
  std::unique_ptr<QObject> surfaceKeys_;  // the application key filter
};
