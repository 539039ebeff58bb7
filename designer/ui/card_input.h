// The card surface and the pointer: choosing a creation tool and placing
// the new object on the grid, the rubber band, panning with the right
// button and the wheel, the ruler markers of the pointer, the mouse events
// of the design objects (which pass what they do not take on to the card)
// and of the selection handles. What the pointer does goes into the
// document; the views show it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QSize>

#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_bars.h"

class QScrollArea;
class QToolButton;
class TPropertyPanel;
class TRulers;
class TToolBarState;

class TCardInput : public QObject, public HandleInput {
 public:
  TCardInput(DesignerDocument &document, TCardSurface &surface, TRulers &rulers, TPropertyPanel &panel,
             TToolBarState &toolBars, DesignerBars &bars, QScrollArea *scrollBox);

  // A creation tool button clicked: a new invisible object of its kind waits
  // for the pointer (a fixed picture's file is chosen when the card is
  // pressed).
  void ToolButton1Click(QToolButton *tool);
  // A new object of a creation kind as the current object, with its hidden
  // control; 0 when the kind makes none.
  int NewToolObject(int kind);
  // The picture chooser of a new fixed picture, opened by the press on the
  // card at (card coordinates): chosen, the object takes the picture's size
  // (one larger than the card 16 pixels less than the card, in proportion)
  // and lands centred there at once; cancelled, or a file that gives no
  // picture, the object is deleted.
  bool ChooseNewFixedPicture(int objectId, const QPoint &at);
  // True for a new fixed picture whose file is still to be chosen.
  bool IsPictureToChoose(int objectId) const;
  // The top left corner of a new object of the size placed at the pointer:
  // centred on it, on the grid, on the card when it fits.
  QPoint NewObjectPlace(const QPoint &at, const QSize &size) const;
  // The card's (and its background's) mouse events, in card coordinates.
  void pCardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void pCardMouseMove(Qt::KeyboardModifiers shift, int x, int y);
  void pCardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void pCardDblClick();
  // The objects the band touches (enabled ones) or encloses join the
  // selection, topmost first, then leftmost, then the earliest made.
  void SelectTouchedByBand();
  void SelectEnclosedByBand();
  // A design object's mouse events (x, y in the object).
  void ObjectMouseDown(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  void ObjectMouseMove(QWidget *sender, Qt::KeyboardModifiers shift, int x, int y);
  void ObjectMouseUp(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
  // The position markers go and open rich-text editors close.
  void ResetCardMarkers();
  // A press on the grey area around the card.
  void ScrollBox1MouseDown();
  // A right press on a creation tool: every object of its kind joins the
  // selection; on the select tool: the selection is cleared.
  void SelectAllOfKind(int kind);
  void ToolButton1MouseDown();
  // The text editor on a text object; true when confirmed (the object takes
  // the edited text).
  bool EditTextOfObject(int objectId, bool selectAll);
  // The wheel: delta in eighths of a degree, sideways with Shift.
  void FormMouseWheel(int delta, bool shift);

  // A press, move and release on a handle (x, y in its coordinates): a
  // move without a drag shows the cursor of the zone under the pointer; a
  // click without movement on a single rich text opens its editor.
  void HandleMouseDown(TExShapeAtt *handle, bool shift, int x, int y);
  void HandleMouseMove(TExShapeAtt *handle, int x, int y);
  void HandleMouseUp();
  // A handle's mouse events around the selection's (x, y in the handle).
  void ShHookMouseDown(TExShapeAtt *handle, Qt::MouseButton button, bool shift, int x, int y) override;
  void ShHookMouseMove(TExShapeAtt *handle, int x, int y) override;
  void ShHookMouseUp(Qt::MouseButton button) override;

  int FshX = 0;             // where the last press on the card began
  int FshY = 0;
  bool FRight = false;      // panning with the right button
  bool FDouble = false;     // a double click on the card: its next press is ignored
  bool FObjDown = false;    // an object is dragged by its grip
  int FObjDX = 0;
  int FObjDY = 0;
  QElapsedTimer FLabClick;  // the last press on a text object; invalid otherwise

 protected:
  // The mouse events of the card, its band, the scroll box, the tool
  // buttons and the objects (true when taken).
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  DesignerDocument &document_;
  DesignLayout &layout_;
  TCardSurface &surface_;
  TRulers &rulers_;
  TPropertyPanel &panel_;
  TToolBarState &toolBars_;
  DesignerBars &bars_;
  QScrollArea *scrollBox_;
};
