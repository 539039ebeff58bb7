/*
 * Turns mouse and wheel events of the card, its selection band, its objects, the scroll viewport
 * and the tool buttons into changes of the document. eventFilter works out the coordinates and
 * calls a handler inside GuardUi. Placing a new object rests on two values in the document:
 * Fcomponent holds the current object's id, and an FToolType other than 100 means that object
 * still waits for its place. A tool click creates it, movement carries it and a press fixes it.
 * The ShHook methods handle drags by the handles, capturing undo state at the press and recording
 * the change at the release.
 */
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "designer/core/band_selection.h"
#include "designer/core/design_pictures.h"
#include "designer/core/undo_history.h"
#include "designer/core/units.h"
#include "designer/ui/card_input.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/tool_bar_state.h"
#include "designer/ui/edit_text.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

// The calls in this code sit inside ChangeObject, so the entries in keyText change in the same
// step as the object's bounds.
void PutKeyEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

// The position is relative to the widget that got the event. The cast holds for mouse events
// alone, so eventFilter calls this after turning other types away.
QPoint EventPoint(const QEvent *event) { return static_cast<const QMouseEvent *>(event)->position().toPoint(); }

}  // namespace

TCardInput::TCardInput(DesignerDocument &document, TCardSurface &surface, TRulers &rulers, TPropertyPanel &panel,
                       TToolBarState &toolBars, DesignerBars &bars, QScrollArea *scrollBox)
    : document_(document),
      layout_(document.layout()),
      surface_(surface),
      rulers_(rulers),
      panel_(panel),
      toolBars_(toolBars),
      bars_(bars),
      scrollBox_(scrollBox) {
  surface_.SetInput(this, this);
  scrollBox_->viewport()->installEventFilter(this);
  for (QToolButton *tool : bars_.ObjectTools()) {
    // The filter catches right presses on the tools; left clicks come through the clicked signal.
    tool->installEventFilter(this);
    // ToolButton1 gets its connection below. Connecting it here as well would run its click twice.
    if (tool != bars_.ToolButton1)
      connect(tool, &QToolButton::clicked, this, [this, tool] { GuardUi([this, tool] { ToolButton1Click(tool); }); });
  }
  connect(bars_.ToolButton1, &QToolButton::clicked, this,
          [this] { GuardUi([this] { ToolButton1Click(bars_.ToolButton1); }); });
}

// Returning true ends the event here, returning false lets the widget handle it too. Viewport
// presses and left clicks on tools need the latter, since Qt's own handling must still follow.
bool TCardInput::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Wheel && watched == scrollBox_->viewport()) {
    const auto *wheel = static_cast<QWheelEvent *>(event);
    GuardUi([this, wheel] {
      // A wheel that moves only sideways reports 0 for y, so its x value is used instead.
      FormMouseWheel(wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x(),
                     wheel->modifiers().testFlag(Qt::ShiftModifier));
    });
    return true;
  }
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  const auto *mouse = static_cast<const QMouseEvent *>(event);
  const Qt::MouseButton button = mouse->button();
  const Qt::KeyboardModifiers shift = mouse->modifiers();
  auto *widget = qobject_cast<QWidget *>(watched);
  if (widget == nullptr) return false;

  if (widget == &surface_ || widget == surface_.imBG) {
    // The background picture reports positions of its own, which are mapped to the card. For the
    // card itself the mapping changes nothing.
    const QPoint at = widget->mapTo(&surface_, EventPoint(event));
    GuardUi([&] {
      switch (type) {
        case QEvent::MouseButtonPress: pCardMouseDown(button, shift, at.x(), at.y()); break;
        case QEvent::MouseMove: pCardMouseMove(shift, at.x(), at.y()); break;
        case QEvent::MouseButtonRelease: pCardMouseUp(button, shift, at.x(), at.y()); break;
        default: pCardDblClick(); break;
      }
    });
    return true;
  }
  if (widget == surface_.shMark) {
    // The band passes presses and movements on to the card; a release on it
    // only hides it.
    const QPoint at = EventPoint(event) + surface_.shMark->pos();
    // Qt sends the movements and release of a held button to the widget that got the press, so a
    // band pulled out from the card still ends in pCardMouseUp.
    GuardUi([&] {
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        pCardMouseDown(button, shift, at.x(), at.y());
      else if (type == QEvent::MouseMove)
        pCardMouseMove(shift, at.x(), at.y());
      else
        surface_.shMark->hide();
    });
    return true;
  }
  if (widget == scrollBox_->viewport()) {
    if (type == QEvent::MouseButtonPress) GuardUi([this] { ScrollBox1MouseDown(); });
    return false;
  }
  if (auto *tool = qobject_cast<QToolButton *>(widget); tool != nullptr && bars_.ObjectTools().contains(tool)) {
    // A left press must pass through, or the button would give no clicked signal.
    if (type != QEvent::MouseButtonPress || button != Qt::RightButton) return false;
    GuardUi([this, tool] {
      if (tool == bars_.ToolButton1)
        ToolButton1MouseDown();
      else
        SelectAllOfKind(tool->property("tag").toInt());
    });
    return true;
  }
  if (surface_.ObjectOfControl(widget) == nullptr) return false;
  const QPoint at = EventPoint(event);
  // Qt reports the second press of a double click as MouseButtonDblClick in place of a press.
  // Objects take it as an ordinary press, so no click is lost.
  GuardUi([&] {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: ObjectMouseDown(widget, button, shift, at.x(), at.y()); break;
      case QEvent::MouseMove: ObjectMouseMove(widget, shift, at.x(), at.y()); break;
      default: ObjectMouseUp(widget, button, shift, at.x(), at.y()); break;
    }
  });
  return true;
}

// --- Tools --------------------------------------------------------------------

void TCardInput::ToolButton1Click(QToolButton *tool) {
  // A new object still waiting for the pointer goes.
  if (document_.Fcomponent != 0 && document_.FToolType != 100) {
    // Changing tools drops the object that was not yet placed. The selection is emptied first, so
    // that DeleteSelectedObjects takes this object and not what was selected before.
    document_.FToolType = 100;
    document_.ClearObjectRegistry();
    document_.SelectObject(document_.Fcomponent);
    document_.DeleteSelectedObjects();
  }
  document_.Fcomponent = 0;
  document_.ClearObjectRegistry();
  document_.FToolType = tool->property("tag").toInt();
  // Stays -1 for tools of other kinds; the photo tools set 1, 2 or 0 depending on the button.
  document_.FToolPhotoTyp = -1;
  if (document_.FToolType == DesignKind::Photo)
    document_.FToolPhotoTyp = tool == bars_.tbPhotoSignature ? 1 : tool == bars_.tbPhotoData ? 2 : 0;
  // With 100 there is no object to create, so the current object and its markers on the rulers are
  // dropped.
  if (document_.FToolType == 100) {
    document_.Fcomponent = 0;
    rulers_.HidePositionMarkers();
    return;
  }
  NewToolObject(document_.FToolType);
}

// Returns the new object's id, or 0 when the document gives none. For a fixed picture the tool
// button is kept down, as the file is still to be chosen.
int TCardInput::NewToolObject(int kind) {
  const DesignObject *object = document_.AddToolObject(kind);
  if (object == nullptr) return 0;
  // A new fixed picture is chosen when the card is pressed, and lands there.
  if (kind == DesignKind::FixedPicture) bars_.tbFixedImage->setChecked(true);
  return object->id;
}

// The grid steps are kept in millimetres and turned into pixels on each call, because the result
// depends on the current zoom.
QPoint TCardInput::NewObjectPlace(const QPoint &at, const QSize &size) const {
  return NewObjectTopLeft(at, size, surface_.size(), MMToPixels(FloatToStr(document_.registry().GridX), layout_.zoom),
                          MMToPixels(FloatToStr(document_.registry().GridY), layout_.zoom));
}

// True for a fixed picture while its "fln" entry is empty. ChooseNewFixedPicture fills that entry,
// so an object that has its file no longer counts.
bool TCardInput::IsPictureToChoose(int objectId) const {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  return object != nullptr && object->kind == DesignKind::FixedPicture &&
         FindTagValueExact(QStringLiteral("fln"), object->keyText).isEmpty();
}

// After the file chooser closes, the waiting object is either filled in and selected, or deleted.
// Tool and selection are reset before the outcome is tested, since both ways need that. If the
// object or its image control is missing, it returns false before asking for a file.
bool TCardInput::ChooseNewFixedPicture(int objectId, const QPoint &at) {
  ImageControl *image = surface_.ImageOf(objectId);
  if (FindDesignObject(layout_, objectId) == nullptr || image == nullptr) return false;
  FileChooserRequest request;
  request.caption = QStringLiteral("Öppna bild");
  request.filter = QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp *.ico *.emf *.wmf);;Alla filer (*)");
  const QStringList chosen = HookChooseFiles(request);
  document_.FToolType = 100;
  bars_.ToolButton1->setChecked(true);
  document_.ClearObjectRegistry();
  // Cancelled, or a file that gives no picture (the message says so): no object.
  if (chosen.isEmpty() || !surface_.LoadChosenPicture(objectId, chosen.first())) {
    // Deletion works on the selection, which was emptied just above, so the object has to be
    // selected first. Fcomponent is then cleared, or it would keep the id of a deleted object.
    document_.SelectObject(objectId);
    document_.DeleteSelectedObjects();
    document_.Fcomponent = 0;
    panel_.SetObjInfo();
    return false;
  }
  const QString file = chosen.first();
  const QSize picture = image->picture().size();
  const QSize card = surface_.size();
  document_.ChangeObject(objectId, [&](DesignObject &placed) {
    // The picture's size; one larger than the card 16 pixels smaller than
    // the card, in the picture's proportions.
    QRect bounds(QPoint(0, 0), picture);
    // A picture of 1200 by 600 on a card of 400 by 250 starts from 384 by 234 and is then brought
    // into proportion. One that fits keeps its own size in pixels.
    if (bounds.width() > card.width() || bounds.height() > card.height())
      bounds.setSize(QSize(card.width() - 16, card.height() - 16));
    placed.bounds = bounds;
    ::KeepPictureProportions(placed, picture);
    // Where the card was pressed.
    placed.bounds.moveTopLeft(NewObjectPlace(at, placed.bounds.size()));
    // The entries are written anew from the final bounds, so this has to come after size and place
    // are settled. Written earlier, the millimetres would not match the pixels.
    placed.keyText.clear();
    PutKeyEntry(placed, "lft", PixelsToMM(placed.bounds.left(), layout_.zoom));
    PutKeyEntry(placed, "top", PixelsToMM(placed.bounds.top(), layout_.zoom));
    PutKeyEntry(placed, "wid", PixelsToMM(placed.bounds.width(), layout_.zoom));
    PutKeyEntry(placed, "hei", PixelsToMM(placed.bounds.height(), layout_.zoom));
    PutKeyEntry(placed, "rat", QStringLiteral("1"));
    PutKeyEntry(placed, "fln", file);
    placed.visible = true;
  });
  document_.Fcomponent = objectId;
  rulers_.SetObjPos();
  document_.SelectObject(objectId);
  panel_.SetObjInfo();
  document_.SetModified(true);
  return true;
}

// Adds to what is already selected; the selection is not emptied first.
void TCardInput::SelectAllOfKind(int kind) {
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (object->kind == kind) document_.SelectObject(object->id);
  panel_.SetObjInfo();
}

void TCardInput::ToolButton1MouseDown() {
  document_.ClearObjectRegistry();
  panel_.SetObjInfo();
}

// --- The card -----------------------------------------------------------------

void TCardInput::pCardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // After a double click, presses are ignored until pCardMouseMove has seen a movement and cleared
  // FDouble.
  if (FDouble) return;
  if (button == Qt::RightButton) {
    // Qt stacks override cursors. The test on FRight pushes just one, even if another right press
    // comes before the release, and pCardMouseUp takes that one off.
    if (!FRight) QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    FRight = true;
    FshX = x;
    FshY = y;
    return;
  }
  if (document_.Fcomponent != 0 && document_.FToolType != 100) {
    // The press chooses a new fixed picture, which lands there.
    if (IsPictureToChoose(document_.Fcomponent)) {
      ChooseNewFixedPicture(document_.Fcomponent, QPoint(x, y));
      bars_.eTrap->setFocus();
      return;
    }
    // A press with no movement before it hangs the waiting object there
    // first; a press on the object is the object's.
    QWidget *waiting = surface_.ControlOf(document_.Fcomponent);
    // Still hidden means no movement has placed it yet. A movement made up from the press shows it
    // there, and if the press then lies on it, ObjectMouseDown finishes the placing in the
    // object's own coordinates. That is also how a new text gets its editor.
    if (waiting != nullptr && !waiting->isVisible()) {
      pCardMouseMove(shift, x, y);
      if (waiting->isVisible() && waiting->geometry().contains(x, y)) {
        ObjectMouseDown(waiting, button, shift, x - waiting->x(), y - waiting->y());
        return;
      }
    }
    // The waiting object stays where the pointer put it.
    document_.FToolType = 100;
    document_.ClearObjectRegistry();
    bars_.ToolButton1->setChecked(true);
    return;
  }
  // With Shift the selection and the current object stay, so the band can add to them.
  if (!shift.testFlag(Qt::ShiftModifier)) {
    document_.ClearObjectRegistry();
    document_.Fcomponent = 0;
    bars_.ToolButton1->setChecked(true);
  }
  FshX = x;
  FshY = y;
  // The band starts as an empty rectangle at the press, and pCardMouseMove stretches it from FshX,
  // FshY. Its visibility is what tells movement and release that a band is being drawn.
  surface_.shMark->setGeometry(x, y, 0, 0);
  surface_.shMark->raise();
  surface_.shMark->show();
  ResetCardMarkers();
  panel_.SetObjInfo();
  bars_.eTrap->setFocus();
}

void TCardInput::pCardMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  Q_UNUSED(shift);
  // The first movement after a double click is used up here: it only clears the flag and hides the
  // band.
  if (FDouble) {
    FDouble = false;
    surface_.shMark->hide();
    return;
  }
  QScrollBar *horizontal = scrollBox_->horizontalScrollBar();
  QScrollBar *vertical = scrollBox_->verticalScrollBar();
  if (FRight) {
    // x is measured on the card, which slides along with the bars, so FshX stays fixed during the
    // drag. Grabbed at 200 with the pointer now at 170, the bar rises by 30, the card slides 30 to
    // the left and the pointer is over 200 again.
    horizontal->setValue(horizontal->value() + FshX - x);
    vertical->setValue(vertical->value() + FshY - y);
  }
  rulers_.ShowPointer(x, y);
  // A new object hangs centred on the pointer (a fixed picture only once
  // chosen); an object dragged by its grip follows it.
  const bool hanging =
      document_.Fcomponent != 0 && document_.FToolType != 100 && !IsPictureToChoose(document_.Fcomponent);
  if (hanging || FObjDown) {
    const DesignObject *object = FindDesignObject(layout_, document_.Fcomponent);
    if (object != nullptr && surface_.ControlOf(document_.Fcomponent) != nullptr) {
      QPoint place;
      if (FObjDown)
        place = QPoint(SnapToGrid(MMToPixels(FloatToStr(document_.registry().GridX), layout_.zoom), x - FObjDX),
                       SnapToGrid(MMToPixels(FloatToStr(document_.registry().GridY), layout_.zoom), y - FObjDY));
      else
        place = NewObjectPlace(QPoint(x, y), object->bounds.size());
      // The bounds in pixels and the "top" and "lft" entries in millimetres describe the same
      // place, so they are changed together.
      document_.ChangeObject(document_.Fcomponent, [this, place](DesignObject &hanging) {
        hanging.visible = true;
        hanging.bounds.moveTopLeft(place);
        PutKeyEntry(hanging, "top", PixelsToMM(place.y(), layout_.zoom));
        PutKeyEntry(hanging, "lft", PixelsToMM(place.x(), layout_.zoom));
      });
      rulers_.ShowCurrentObjectPosition();
    }
  }
  // The pointer may go left of or above the start, so the corner is the smaller of each pair. From
  // 100,80 to 60,120 the band lies at 60,80 and measures 40 by 40.
  if (surface_.shMark->isVisible())
    surface_.shMark->setGeometry(qMin(FshX, x), qMin(FshY, y), qAbs(x - FshX), qAbs(y - FshY));
}

void TCardInput::pCardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Q_UNUSED(button);
  Q_UNUSED(x);
  Q_UNUSED(y);
  if (FRight) {
    QApplication::restoreOverrideCursor();
    FRight = false;
  }
  if (surface_.shMark->isVisible()) {
    // A hidden widget keeps its geometry, which the two Select methods still read after this.
    surface_.shMark->hide();
    // Without Shift the band replaces the selection, with it the band adds. Ctrl asks for enclosed
    // objects instead of touched ones.
    if (!shift.testFlag(Qt::ShiftModifier)) document_.ClearObjectRegistry();
    if (shift.testFlag(Qt::ControlModifier))
      SelectEnclosedByBand();
    else
      SelectTouchedByBand();
    panel_.SetObjInfo();
  }
  // A release that reaches the card ends the placing: later movements find no waiting object, and
  // it stays where it is.
  document_.FToolType = 100;
}

// Band, tool and flag are set before CardSize1 is triggered, because trigger runs the connected
// code before it returns.
void TCardInput::pCardDblClick() {
  FDouble = true;
  surface_.shMark->hide();
  document_.FToolType = 100;
  bars_.ToolButton1->setChecked(true);
  bars_.CardSize1->trigger();
}

void TCardInput::SelectTouchedByBand() {
  // The flag is held while the objects are selected one by one, and the commands are updated once
  // for the whole band.
  rulers_.NoShowCompPos = true;
  for (int id : ObjectsPickedByBand(layout_, surface_.shMark->geometry(), false)) document_.SelectObject(id);
  toolBars_.UpdateSelectionCommands();
  rulers_.NoShowCompPos = false;
}

// Works as SelectTouchedByBand does, but the last argument asks for enclosed objects.
void TCardInput::SelectEnclosedByBand() {
  rulers_.NoShowCompPos = true;
  for (int id : ObjectsPickedByBand(layout_, surface_.shMark->geometry(), true)) document_.SelectObject(id);
  toolBars_.UpdateSelectionCommands();
  rulers_.NoShowCompPos = false;
}

// A press beside the card drops selection, current object and tool much as a press on the empty
// card does, but starts no band.
void TCardInput::ScrollBox1MouseDown() {
  document_.ClearObjectRegistry();
  document_.Fcomponent = 0;
  bars_.ToolButton1->setChecked(true);
  ResetCardMarkers();
  panel_.SetObjInfo();
  bars_.eTrap->setFocus();
}

void TCardInput::ResetCardMarkers() {
  rulers_.HidePositionMarkers();
  surface_.RefreshRichTextPictures();
}

// --- The design objects -------------------------------------------------------

void TCardInput::ObjectMouseDown(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  DesignObject *object = surface_.ObjectOfControl(sender);
  if (object == nullptr) return;
  // Each press on an object drops the timed text click; a plain left press on a text starts it
  // again below. ShHookMouseUp reads it to recognise a double click.
  FLabClick.invalidate();
  // With Ctrl, or on a disabled object, the press belongs to the card and is passed on in card
  // coordinates. A band can so begin on top of an object.
  if (shift.testFlag(Qt::ControlModifier) || !object->enabled) {
    pCardMouseDown(button, shift, sender->x() + x, sender->y() + y);
    return;
  }
  FObjDown = false;
  const int id = object->id;
  const bool kindOfText = DesignKind::IsText(object->kind);
  const QPoint click = sender->pos() + QPoint(x, y);
  // Remembers the waiting object's kind, since FToolType is reset before the new text gets its
  // editor.
  int placedTool = 0;
  // While a new object waits, a press on some other object still places the waiting one, and the
  // pressed object is not selected.
  if (document_.Fcomponent != 0 && document_.FToolType != 100) {
    if (IsPictureToChoose(document_.Fcomponent)) {
      ChooseNewFixedPicture(document_.Fcomponent, click);
      bars_.eTrap->setFocus();
      return;
    }
    placedTool = document_.FToolType;
    document_.FToolType = 100;
    document_.ClearObjectRegistry();
    bars_.ToolButton1->setChecked(true);
    document_.SelectObject(document_.Fcomponent);
  } else if (shift == Qt::ShiftModifier && button == Qt::LeftButton) {
    // Shift adds the pressed object to the selection. Without it the object replaces the selection
    // and brings its group along. A right press takes neither branch and leaves the selection as
    // it was.
    document_.Fcomponent = id;
    document_.SelectObject(id);
  } else if (button == Qt::LeftButton) {
    if (kindOfText) FLabClick.start();
    document_.ClearObjectRegistry();
    bars_.ToolButton1->setChecked(true);
    document_.Fcomponent = id;
    rulers_.SetObjPos();
    document_.SelectObject(id);
    document_.SelectGroupOf(id);
  }
  panel_.SetObjInfo();
  if (placedTool == DesignKind::Text) {
    const int placed = document_.Fcomponent;
    if (EditTextOfObject(placed, true)) {
      // The new text is as wide as the text it prints, in its print font,
      // and centred where the card was pressed.
      QCoreApplication::processEvents();
      document_.FitTextToCaption(placed);
      // Looked up again, since processEvents may have run other handlers in the meantime. The text
      // is fitted first, because centring needs its final size.
      if (DesignObject *text = FindDesignObject(layout_, placed))
        document_.PlaceObject(*text, QRect(NewObjectPlace(click, text->bounds.size()), text->bounds.size()));
      if (QWidget *label = surface_.ControlOf(placed)) {
        document_.ClearObjectRegistry();
        document_.SelectObject(placed);
        label->update();
      }
    } else {
      // The placed text was selected alone above, so giving up its editor removes just that
      // object.
      document_.DeleteSelectedObjects();
      document_.Fcomponent = 0;
    }
  }
  bars_.eTrap->setFocus();
}

// Movement over an object is the card's business: it is passed on in card coordinates, so panning,
// the band and a waiting object go on across objects.
void TCardInput::ObjectMouseMove(QWidget *sender, Qt::KeyboardModifiers shift, int x, int y) {
  pCardMouseMove(shift, sender->x() + x, sender->y() + y);
}

void TCardInput::ObjectMouseUp(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  const DesignObject *object = surface_.ObjectOfControl(sender);
  if (object == nullptr) return;
  // The same test as in ObjectMouseDown, so a release goes to the card under the conditions that
  // sent the press there.
  if (shift.testFlag(Qt::ControlModifier) || !object->enabled)
    pCardMouseUp(button, shift, sender->x() + x, sender->y() + y);
}

// The label on the card serves as the editor's working copy. It gets keyText in its Hint, the
// editor changes the label, and the values are then copied back into the object. If the editor is
// given up, or the object has no such label, the object stays unchanged and false is returned.
bool TCardInput::EditTextOfObject(int objectId, bool selectAll) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  auto *label = dynamic_cast<TzrRotateLabel *>(surface_.ControlOf(objectId));
  if (object == nullptr || label == nullptr) return false;
  label->Hint = object->keyText;
  if (!EditTextObjectEx(label, document_.GetDataFields(), selectAll)) return false;
  document_.ChangeObject(objectId, [label](DesignObject &text) {
    text.caption = label->Caption();
    text.wordWrap = label->WordWrap();
    text.textLayout = label->Layout == tlCenter   ? TextLayout::Center
                      : label->Layout == tlBottom ? TextLayout::Bottom
                                                  : TextLayout::Top;
    text.keyText = label->Hint;
  });
  document_.SetModified(true);
  return true;
}

// --- The wheel ----------------------------------------------------------------

void TCardInput::FormMouseWheel(int delta, bool shift) {
  QScrollBar *bar = shift ? scrollBox_->horizontalScrollBar() : scrollBox_->verticalScrollBar();
  // One notch of a common wheel is 120 units. With 3 lines per notch, a delta of 240 gives 6
  // steps, while a small delta such as 40 still counts as a full notch and gives 3.
  const int lines = QApplication::wheelScrollLines() * qMax(1, qAbs(delta) / 120);
  for (int i = 0; i < lines; ++i)
    bar->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  rulers_.AlignRulers();
}

// --- The handles ---------------------------------------------------------------

void TCardInput::HandleMouseDown(TExShapeAtt *handle, bool shift, int x, int y) {
  // A handle knows its object's id, while the document's drag methods take the index in the
  // registry.
  document_.HandleMouseDown(document_.registry().RegistryIndexOf(handle->objectId), shift, x, y);
}

void TCardInput::HandleMouseMove(TExShapeAtt *handle, int x, int y) {
  ObjectRegistry &registry = document_.registry();
  const int index = registry.RegistryIndexOf(handle->objectId);
  // Outside a drag the movement only picks the cursor for the spot under the pointer.
  if (!registry.DragActive) {
    handle->setCursor(registry.HandleHover(index, x, y));
    return;
  }
  document_.HandleMouseMove(index, x, y);
}

void TCardInput::HandleMouseUp() {
  // A true result asks for the rich-text editor, which is placed on the first selected object.
  if (document_.HandleMouseUp()) surface_.PlaceRtfEditor(document_.registry().SelectedObjectAt(0), true);
}

void TCardInput::ShHookMouseDown(TExShapeAtt *handle, Qt::MouseButton button, bool shift, int x, int y) {
  if (button == Qt::RightButton) {
    // The popup readies its items as it opens.
    bars_.pmObject->popup(QCursor::pos());
    return;
  }
  // The state has to be captured before the drag can change anything; ShHookMouseUp records the
  // change at the end.
  document_.CaptureUndoState(int(UndoKind::Move));
  HandleMouseDown(handle, shift, x, y);
}

void TCardInput::ShHookMouseMove(TExShapeAtt *handle, int x, int y) {
  HandleMouseMove(handle, x, y);
  // Plain hovering over a handle arrives here too, so the document is marked as modified only
  // while a drag runs.
  if (document_.registry().DragActive) {
    rulers_.SetObjPos();
    document_.SetModified(true);
  }
  // The rulers' pointer markers follow.
  pCardMouseMove(Qt::NoModifier, handle->x() + x, handle->y() + y);
}

void TCardInput::ShHookMouseUp(Qt::MouseButton button) {
  ObjectRegistry &registry = document_.registry();
  // Read before HandleMouseUp ends the drag, because the value is needed further down.
  const int zone = registry.Zone;
  const bool openEditor = document_.HandleMouseUp();
  document_.UpdateHintPos();
  if (registry.SelectionCount() == 1) {
    const int id = registry.SelectedObjectAt(0);
    DesignObject *object = FindDesignObject(layout_, id);
    if (openEditor) {
      surface_.PlaceRtfEditor(id, true);
      // Focus can make the scroll area move to show the editor. The bars are put back afterwards,
      // so the card stays where the user had it.
      const int h = scrollBox_->horizontalScrollBar()->value();
      const int v = scrollBox_->verticalScrollBar()->value();
      if (TTransparentRichEdit *editor = surface_.RtfEditorOf(id)) editor->setFocus();
      scrollBox_->horizontalScrollBar()->setValue(h);
      scrollBox_->verticalScrollBar()->setValue(v);
      return;
    }
    if (object != nullptr) {
      document_.Fcomponent = id;
      surface_.RefreshBarcodeImage(id);
      // Pictures other than barcodes get their proportions back, provided the drag's zone was not
      // 0.
      if (zone != 0 && object->kind != DesignKind::BarcodePicture && DesignKind::IsPicture(object->kind))
        surface_.KeepPictureProportions(id, false);
      if (DesignKind::IsText(object->kind)) document_.FitLabelToFont(id);
      document_.Fcomponent = id;
      // Selecting the object again comes after the fitting above, so the selection is built on its
      // final size.
      document_.ClearObjectRegistry();
      document_.SelectObject(id);
      rulers_.SetObjPos();
    }
  }
  // From here on the steps also run when several objects are selected.
  surface_.RefreshSelectedImages();
  bars_.eTrap->setFocus();
  toolBars_.UpdateSelectionCommands();
  const DesignObject *current = FindDesignObject(layout_, document_.Fcomponent);
  if (registry.SelectionCount() == 1 && current != nullptr && DesignKind::IsPicture(current->kind)) panel_.SetObjInfo();
  // Recorded before the text editor can open below, so the drag is not mixed with a change of the
  // text.
  document_.RecordLayoutChange(int(UndoKind::Move));
  // A second click on a text within the double-click time opens its editor.
  current = FindDesignObject(layout_, document_.Fcomponent);
  if (button == Qt::LeftButton && current != nullptr && DesignKind::IsText(current->kind)) {
    // isValid is asked first, as elapsed means nothing for a timer that was not started. With an
    // interval of 400 ms, a release 250 ms after the start opens the editor, while one after 600
    // ms starts the timing again.
    if (FLabClick.isValid() && FLabClick.elapsed() < QApplication::doubleClickInterval())
      EditTextOfObject(document_.Fcomponent, false);
    else
      FLabClick.start();
  }
}
