// The card surface and the pointer: choosing a creation tool and placing
// the new object on the grid, the rubber band, panning with the right
// button, the position markers on the rulers, and the mouse events of the
// design objects, which pass what they do not take on to the card.
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "designer/core/band_selection.h"
#include "designer/core/design_pictures.h"
#include "designer/core/units.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/edit_text.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

// A marker on a ruler: a thin line across it with a small arrow at the
// card's side.
class RulerMarker : public QWidget {
 public:
  // The marker starts hidden as a child of the ruler. With top set it is an upright strip 5 pixels
  // wide, otherwise a flat one 5 pixels high, and paintEvent relies on these sizes.
  RulerMarker(QWidget *ruler, const char *name, bool top, QColor colour)
      : QWidget(ruler), top_(top), colour_(colour) {
    setObjectName(QLatin1String(name));
    // The pointer passes through the marker, so the ruler beneath gets the mouse events as if the
    // marker were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (top)
      resize(5, 20);
    else
      resize(24, 5);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setBrush(colour_);
    // The line runs 2 pixels in from the edge, in the middle of the 5, so the marked place is the
    // marker's position plus 2. Whoever moves a marker has to allow for that.
    if (top_) {
      painter.drawLine(2, 0, 2, height());
      painter.drawPolygon(QPolygon({QPoint(0, height() - 4), QPoint(4, height() - 4), QPoint(2, height() - 1)}));
    } else {
      painter.drawLine(0, 2, width(), 2);
      painter.drawPolygon(QPolygon({QPoint(width() - 4, 0), QPoint(width() - 4, 4), QPoint(width() - 1, 2)}));
    }
  }

 private:
  bool top_;
  QColor colour_;
};

bool IsTextKind(int kind) {
  return kind == DesignKind::FixedText || kind == DesignKind::DataText || kind == DesignKind::Text;
}

// Reads one entry of the object's key text. The entries lft, top, wid and hei hold in millimetres
// what bounds holds in pixels, so code that changes one has to change the other.
QString KeyEntry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

// Puts the entry into the key text with a tab as separator and stores the resulting text back in
// the object.
void PutKeyEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

// The cast is unchecked: call this only after the event type has been tested to be a mouse event.
// The point is relative to the widget that received the event.
QPoint EventPoint(const QEvent *event) { return static_cast<const QMouseEvent *>(event)->position().toPoint(); }

}  // namespace

// Needs the rulers, the card, the band and the tool buttons to exist already, and must run only
// once: a second call would make a second set of markers and connect each tool click twice.
void TMain::ConnectCardMouse() {
  ImPosLeftTop = new RulerMarker(Panel2, "ImPosLeftTop", true, Qt::blue);
  ImPosMidTop = new RulerMarker(Panel2, "ImPosMidTop", true, Qt::blue);
  ImPosWidthTop = new RulerMarker(Panel2, "ImPosWidthTop", true, Qt::blue);
  ImPosMouseTop = new RulerMarker(Panel2, "ImPosMouseTop", true, Qt::red);
  ImPosTopLeft = new RulerMarker(Panel3, "ImPosTopLeft", false, Qt::blue);
  ImPosMidLeft = new RulerMarker(Panel3, "ImPosMidLeft", false, Qt::blue);
  ImPosHeightLeft = new RulerMarker(Panel3, "ImPosHeightLeft", false, Qt::blue);
  ImPosMouseLeft = new RulerMarker(Panel3, "ImPosMouseLeft", false, Qt::red);
  // Without a button held the card still reports the pointer: the new object
  // hangs on it and the rulers follow it.
  pCard->setMouseTracking(true);
  // Qt keeps mouse tracking per widget, so setting it on the card does not cover the widget lying
  // on it.
  imBG->setMouseTracking(true);
  shMark->installEventFilter(this);
  for (QToolButton *tool : ObjectTools()) {
    tool->installEventFilter(this);
    // ToolButton1 is left out here and connected after the loop, so it is connected exactly once
    // whether or not ObjectTools lists it.
    if (tool != ToolButton1)
      connect(tool, &QToolButton::clicked, this, [this, tool] { GuardUi([this, tool] { ToolButton1Click(tool); }); });
  }
  connect(ToolButton1, &QToolButton::clicked, this, [this] { GuardUi([this] { ToolButton1Click(ToolButton1); }); });
}

// Sorts a mouse event by the widget it came to and hands it to the card, band, tool or object
// handlers. True means the event is used up; false leaves it to the widget's ordinary handling.
bool TMain::CardMouseEvent(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseButtonDblClick)
    return false;
  const auto *mouse = static_cast<const QMouseEvent *>(event);
  const Qt::MouseButton button = mouse->button();
  const Qt::KeyboardModifiers shift = mouse->modifiers();
  auto *widget = qobject_cast<QWidget *>(watched);
  if (widget == nullptr) return false;

  if (widget == pCard || widget == imBG) {
    // The card's handlers work in card coordinates, so a point on imBG is converted first; for
    // pCard itself the mapping changes nothing.
    const QPoint at = widget->mapTo(pCard, EventPoint(event));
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
  if (widget == shMark) {
    // The band passes presses and movements on to the card; a release on it
    // only hides it.
    const QPoint at = EventPoint(event) + shMark->pos();
    GuardUi([&] {
      // Qt sends a double click in place of the second press, so on the band it is taken as a
      // press and does not open the layout properties as it does on the card.
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        pCardMouseDown(button, shift, at.x(), at.y());
      else if (type == QEvent::MouseMove)
        pCardMouseMove(shift, at.x(), at.y());
      else
        shMark->hide();
    });
    return true;
  }
  if (widget == ScrollBox1->viewport()) {
    // A press beside the card is acted on but not used up, so the scroll area still gets it.
    if (type == QEvent::MouseButtonPress) GuardUi([this] { ScrollBox1MouseDown(); });
    return false;
  }
  if (auto *tool = qobject_cast<QToolButton *>(widget); tool != nullptr && ObjectTools().contains(tool)) {
    // Only the right press is taken. The left one must reach the button, or its clicked signal,
    // which starts the tool, would not come.
    if (type != QEvent::MouseButtonPress || button != Qt::RightButton) return false;
    GuardUi([this, tool] {
      if (tool == ToolButton1)
        ToolButton1MouseDown();
      else
        SelectAllOfKind(tool->property("tag").toInt());
    });
    return true;
  }
  if (ObjectOfControl(widget) == nullptr) return false;
  // This point is relative to the object's control; the object handlers add the control's position
  // when they need card coordinates.
  const QPoint at = EventPoint(event);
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

void TMain::ToolButton1Click(QToolButton *tool) {
  // A new object still waiting for the pointer goes.
  if (Fcomponent != 0 && FToolType != 100) {
    // Tool type 100 means that no creation tool is active. A nonzero Fcomponent together with
    // another tool type is the sign, throughout these handlers, of a new object waiting to be
    // placed.
    FToolType = 100;
    // The selection is emptied first, so that the deletion takes the waiting object and nothing
    // the user had selected.
    ClearObjectRegistry();
    SelectObject(Fcomponent);
    DeleteSelectedObjects();
  }
  Fcomponent = 0;
  ClearObjectRegistry();
  FToolType = tool->property("tag").toInt();
  FToolPhotoTyp = -1;
  // The kind alone does not tell the photo buttons apart, so the button itself decides: 1 for
  // tbPhotoSignature, 2 for tbPhotoData and 0 for another photo button. For the other kinds the
  // value stays -1.
  if (FToolType == DesignKind::Photo) FToolPhotoTyp = tool == tbPhotoSignature ? 1 : tool == tbPhotoData ? 2 : 0;
  if (FToolType == 100) {
    Fcomponent = 0;
    HidePositionMarkers();
    return;
  }
  NewToolObject(FToolType);
}

// Makes the object and its control, and leaves its id in Fcomponent as the waiting object. Returns
// 0 if no object could be made.
int TMain::NewToolObject(int kind) {
  DesignObject *object = nullptr;
  if (kind == DesignKind::FixedPicture) {
    // A fixed picture is built here with an empty key text and hidden. The missing fln entry is
    // what IsPictureToChoose looks for until a file has been chosen.
    auto made = std::make_unique<DesignObject>();
    made->kind = kind;
    made->visible = false;
    made->id = layout_.nextId++;
    layout_.objects.push_back(std::move(made));
    object = layout_.objects.back().get();
  } else {
    object = NewDesignObject(layout_, kind, FToolPhotoTyp);
  }
  if (object == nullptr) return 0;
  const int id = object->id;
  AddObjectControl(*object);
  Fcomponent = id;
  // A new text is as large as its caption from the start, so that it can be
  // seen on the pointer and the press that places it lands on it.
  if (IsTextKind(kind)) FitTextToCaption(id);
  // A new fixed picture is chosen when the card is pressed, and lands there.
  if (kind == DesignKind::FixedPicture) tbFixedImage->setChecked(true);
  return id;
}

// Turns the grid steps from millimetres into pixels at the present zoom and lets NewObjectTopLeft
// work out the corner. Hanging and final placing both go through here, so they follow the same
// grid and card size.
QPoint TMain::NewObjectPlace(const QPoint &at, const QSize &size) const {
  return NewObjectTopLeft(at, size, pCard->size(), MMToPixels(FloatToStr(registry_.GridX), layout_.zoom),
                          MMToPixels(FloatToStr(registry_.GridY), layout_.zoom));
}

// True for a fixed picture that has no file name yet; ChooseNewFixedPicture ends this state by
// writing fln. An unknown id gives false.
bool TMain::IsPictureToChoose(int objectId) const {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  return object != nullptr && object->kind == DesignKind::FixedPicture &&
         FindTagValueExact(QStringLiteral("fln"), object->keyText).isEmpty();
}

void TMain::FitTextToCaption(int objectId) {
  // FitLabelToFont takes no argument and works on the current object, so Fcomponent has to be set
  // before it. It stays set to this object afterwards.
  Fcomponent = objectId;
  FitLabelToFont();
  // Looked up after the fitting, so the height used below is the fitted one. Only the width is
  // replaced, by that of the printed text; the top left corner stays.
  DesignObject *text = FindDesignObject(layout_, objectId);
  if (text == nullptr) return;
  PlaceFittedObject(*text, QRect(text->bounds.topLeft(), QSize(PrintTextWidth(*text), text->bounds.height())));
}

// Asks for the file, loads it and places the picture at the pressed point, given in card
// coordinates. Returns true once the picture is on the card; if the choice is cancelled the
// waiting object is deleted and false is returned.
bool TMain::ChooseNewFixedPicture(int objectId, const QPoint &at) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  auto *image = dynamic_cast<ImageControl *>(ControlOf(objectId));
  if (object == nullptr || image == nullptr) return false;
  FileChooserRequest request;
  request.caption = QStringLiteral("Öppna bild");
  request.filter = QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp *.ico *.emf *.wmf);;Alla filer (*)");
  const QStringList chosen = HookChooseFiles(request);
  // The tool is put back whether or not a file was chosen, so the next press on the card is an
  // ordinary one.
  FToolType = 100;
  ToolButton1->setChecked(true);
  ClearObjectRegistry();
  if (chosen.isEmpty()) {
    // The selection was emptied just above, so only the new picture is deleted. The object pointer
    // must not be used after this.
    SelectObject(objectId);
    DeleteSelectedObjects();
    Fcomponent = 0;
    SetObjInfo();
    return false;
  }
  const QString file = chosen.first();
  Picture &picture = image->picture();
  // The ending of the file name decides, in upper or lower case, not the contents of the file.
  if (QFileInfo(file).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
    const QImage png(file);
    if (png.isNull())
      picture.clear();
    else
      picture.setImage(png, Picture::Kind::Png);
  } else {
    OpenAsBitmap(picture, pCard->size(), file);
  }
  // The picture's size; one larger than the card 16 pixels smaller than the
  // card, in the picture's proportions.
  QRect bounds(QPoint(0, 0), picture.size());
  // One side too large is enough. On a card of 600 by 400 a picture of 800 by 100 first gets a
  // frame of 584 by 384, which the next call brings to the picture's proportions.
  if (bounds.width() > pCard->width() || bounds.height() > pCard->height())
    bounds.setSize(QSize(pCard->width() - 16, pCard->height() - 16));
  object->bounds = bounds;
  ::KeepPictureProportions(*object, picture.size());
  // Where the card was pressed.
  object->bounds.moveTopLeft(NewObjectPlace(at, object->bounds.size()));
  // The key text is written anew from the final bounds, so this has to come after the size and the
  // place are settled. Writing fln also makes the object stop counting as a picture to choose.
  object->keyText.clear();
  PutKeyEntry(*object, "lft", PixelsToMM(object->bounds.left(), layout_.zoom));
  PutKeyEntry(*object, "top", PixelsToMM(object->bounds.top(), layout_.zoom));
  PutKeyEntry(*object, "wid", PixelsToMM(object->bounds.width(), layout_.zoom));
  PutKeyEntry(*object, "hei", PixelsToMM(object->bounds.height(), layout_.zoom));
  PutKeyEntry(*object, "rat", QStringLiteral("1"));
  PutKeyEntry(*object, "fln", file);
  object->visible = true;
  image->setGeometry(object->bounds);
  // The control carries a copy of the key text, so it is set only when all entries are in place.
  image->picture().Hint = object->keyText;
  image->show();
  // The calls that follow include some without an id, so the picture has to be the current object
  // before them.
  Fcomponent = objectId;
  SetObjPos();
  SelectObject(objectId);
  SetObjInfo();
  SetModified(true);
  return true;
}

// Adds to the selection without emptying it, so right presses on several tools gather several
// kinds. The object information is refreshed once, after the last one.
void TMain::SelectAllOfKind(int kind) {
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (object->kind == kind) SelectObject(object->id);
  SetObjInfo();
}

void TMain::ToolButton1MouseDown() {
  ClearObjectRegistry();
  SetObjInfo();
}

// --- The card -----------------------------------------------------------------

void TMain::pCardMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  // After a double click presses are ignored until pCardMouseMove sees the first movement and
  // resets FDouble.
  if (FDouble) return;
  if (button == Qt::RightButton) {
    // Qt stacks override cursors. Setting one only when no panning is under way keeps it paired
    // with the single restore in pCardMouseUp; otherwise the closed hand would remain.
    if (!FRight) QApplication::setOverrideCursor(Qt::ClosedHandCursor);
    FRight = true;
    FshX = x;
    FshY = y;
    return;
  }
  if (Fcomponent != 0 && FToolType != 100) {
    // The press chooses a new fixed picture, which lands there.
    if (IsPictureToChoose(Fcomponent)) {
      ChooseNewFixedPicture(Fcomponent, QPoint(x, y));
      eTrap->setFocus();
      return;
    }
    // A press with no movement before it hangs the waiting object there
    // first; a press on the object is the object's.
    QWidget *waiting = ControlOf(Fcomponent);
    // A control still hidden has not been moved by the pointer yet, so a movement is played here
    // to show and place it.
    if (waiting != nullptr && !waiting->isVisible()) {
      pCardMouseMove(shift, x, y);
      // The grid can put the object away from the pressed point, hence the test. The object's
      // handler expects a point relative to the control, so its position is taken off.
      if (waiting->isVisible() && waiting->geometry().contains(x, y)) {
        ObjectMouseDown(waiting, button, shift, x - waiting->x(), y - waiting->y());
        return;
      }
    }
    // The waiting object stays where the pointer put it.
    FToolType = 100;
    ClearObjectRegistry();
    ToolButton1->setChecked(true);
    return;
  }
  // With Shift the present selection is kept, and the band adds to it.
  if (!shift.testFlag(Qt::ShiftModifier)) {
    ClearObjectRegistry();
    Fcomponent = 0;
    ToolButton1->setChecked(true);
  }
  FshX = x;
  FshY = y;
  // The band starts with no size. Its visibility is also the sign that a selection is being drawn:
  // pCardMouseMove stretches it and pCardMouseUp evaluates it only while it is shown.
  shMark->setGeometry(x, y, 0, 0);
  shMark->raise();
  shMark->show();
  ResetCardMarkers();
  SetObjInfo();
  eTrap->setFocus();
}

// Takes card coordinates, also from the band and the design objects. One movement may pan, move
// the ruler markers, carry an object and stretch the band, in that order.
void TMain::pCardMouseMove(Qt::KeyboardModifiers shift, int x, int y) {
  Q_UNUSED(shift);
  if (FDouble) {
    FDouble = false;
    shMark->hide();
    return;
  }
  QScrollBar *horizontal = ScrollBox1->horizontalScrollBar();
  QScrollBar *vertical = ScrollBox1->verticalScrollBar();
  if (FRight) {
    // The pressed point is kept as it was, since x is measured on the card, which moves along.
    // Pressed at 200 with the pointer now at 180, the bar goes up by 20, the card slides 20 to the
    // left and the pointer is over 200 again.
    horizontal->setValue(horizontal->value() + FshX - x);
    vertical->setValue(vertical->value() + FshY - y);
  }
  // The rulers do not scroll with the card, so the scroll position is taken off. With x at 100 and
  // the bar at 30 the marker goes to 92.
  ImPosMouseTop->move(x + 22 - horizontal->value(), ImPosMouseTop->y());
  ImPosMouseLeft->move(ImPosMouseLeft->x(), y - vertical->value() - 1);
  ImPosMouseTop->show();
  ImPosMouseTop->raise();
  ImPosMouseLeft->show();
  ImPosMouseLeft->raise();
  // A new object hangs centred on the pointer (a fixed picture only once
  // chosen); an object dragged by its grip follows it.
  const bool hanging = Fcomponent != 0 && FToolType != 100 && !IsPictureToChoose(Fcomponent);
  if (hanging || FObjDown) {
    DesignObject *object = FindDesignObject(layout_, Fcomponent);
    QWidget *control = ControlOf(Fcomponent);
    if (object != nullptr && control != nullptr) {
      // The first movement brings a new object into view; the design object and its control are
      // switched together so that they agree.
      if (!control->isVisible()) {
        object->visible = true;
        control->show();
      }
      // A dragged object keeps the distance between the grip and its corner and is snapped on each
      // axis; a hanging one is placed by its size around the pointer.
      QPoint place;
      if (FObjDown)
        place = QPoint(SnapToGrid(MMToPixels(FloatToStr(registry_.GridX), layout_.zoom), x - FObjDX),
                       SnapToGrid(MMToPixels(FloatToStr(registry_.GridY), layout_.zoom), y - FObjDY));
      else
        place = NewObjectPlace(QPoint(x, y), object->bounds.size());
      const int left = place.x(), top = place.y();
      object->bounds.moveTopLeft(QPoint(left, top));
      control->move(left, top);
      // Only the position has changed, so wid and hei are left alone. The entries must be written
      // before the position is shown, because the edit fields are filled from them.
      PutKeyEntry(*object, "top", PixelsToMM(top, layout_.zoom));
      PutKeyEntry(*object, "lft", PixelsToMM(left, layout_.zoom));
      ShowCurrentObjectPosition();
    }
  }
  // The band may be drawn in any direction from the pressed point. From 100, 80 to 60, 120 it
  // becomes a rectangle at 60, 80 that is 40 wide and 40 high.
  if (shMark->isVisible())
    shMark->setGeometry(qMin(FshX, x), qMin(FshY, y), qAbs(x - FshX), qAbs(y - FshY));
}

void TMain::pCardMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  Q_UNUSED(button);
  Q_UNUSED(x);
  Q_UNUSED(y);
  if (FRight) {
    QApplication::restoreOverrideCursor();
    FRight = false;
  }
  if (shMark->isVisible()) {
    // Hiding keeps the geometry, which the two selecting methods read afterwards.
    shMark->hide();
    if (!shift.testFlag(Qt::ShiftModifier)) ClearObjectRegistry();
    // With Ctrl only objects wholly inside the band are selected, otherwise those it touches as
    // well.
    if (shift.testFlag(Qt::ControlModifier))
      SelectEnclosedByBand();
    else
      SelectTouchedByBand();
    SetObjInfo();
  }
  FToolType = 100;
}

void TMain::pCardDblClick() {
  // Set before the properties are opened, so that presses on the card do nothing until the pointer
  // has moved again. The band begun by the first press of the double click is put away too.
  FDouble = true;
  shMark->hide();
  FToolType = 100;
  ToolButton1->setChecked(true);
  tLayoutPropertiesClick();
}

void TMain::SelectTouchedByBand() {
  // Keeps ShowObjectPosition quiet while the objects are selected one after another, so the edit
  // fields and markers do not run through each of them. The flag must be reset at the end or
  // positions would no longer be shown.
  NoShowCompPos = true;
  for (int id : ObjectsPickedByBand(layout_, shMark->geometry(), false)) SelectObject(id);
  UpdateSelectionCommands();
  NoShowCompPos = false;
}

void TMain::SelectEnclosedByBand() {
  NoShowCompPos = true;
  // The last argument asks for enclosed objects only; the rest works as in SelectTouchedByBand.
  for (int id : ObjectsPickedByBand(layout_, shMark->geometry(), true)) SelectObject(id);
  UpdateSelectionCommands();
  NoShowCompPos = false;
}

// A press beside the card drops the selection and the current object like a press on the empty
// card without Shift, but starts no band.
void TMain::ScrollBox1MouseDown() {
  ClearObjectRegistry();
  Fcomponent = 0;
  ToolButton1->setChecked(true);
  ResetCardMarkers();
  SetObjInfo();
  eTrap->setFocus();
}

// --- Position display -------------------------------------------------------

void TMain::ShowObjectPosition(int objectId) {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  if (NoShowCompPos || object == nullptr) return;
  const QRect b = object->bounds;
  const auto show = [object, this](QLineEdit *edit, const char *key, int pixels) {
    // The stored millimetres are preferred, since converting back from whole pixels could show a
    // slightly different value. The pixels serve only when the key text is empty.
    edit->setText(object->keyText.isEmpty() ? PixelsToMM(pixels, layout_.zoom) : KeyEntry(*object, key));
  };
  show(eTop, "top", b.top());
  show(eLeft, "lft", b.left());
  show(eWidth, "wid", b.width());
  show(eHeight, "hei", b.height());
  const int h = ScrollBox1->horizontalScrollBar()->value();
  const int v = ScrollBox1->verticalScrollBar()->value();
  // With top at 100, height 40 and the bar at 30 the marker goes to 88. Its line lies 2 pixels
  // further down, at 90, which is the object's middle at 120 less the scrolling.
  ImPosMidLeft->move(ImPosMidLeft->x(), b.height() / 2 + b.top() - v - 2);
  ImPosTopLeft->move(ImPosTopLeft->x(), b.top() - v - 2);
  ImPosHeightLeft->move(ImPosHeightLeft->x(), b.top() + b.height() - v - 2);
  ImPosMidTop->move(b.width() / 2 + b.left() - h + 22, ImPosMidTop->y());
  ImPosLeftTop->move(b.left() - h + 22, ImPosLeftTop->y());
  ImPosWidthTop->move(b.left() + b.width() - h + 22, ImPosWidthTop->y());
  for (QWidget *marker : {ImPosMidLeft, ImPosTopLeft, ImPosHeightLeft, ImPosMidTop, ImPosLeftTop, ImPosWidthTop}) {
    marker->show();
    marker->raise();
  }
}

void TMain::ShowCurrentObjectPosition() { ShowObjectPosition(Fcomponent); }

// Hidden markers come back by themselves: ImPosMouseTop with the next movement over the card, the
// blue ones when an object's position is shown again.
void TMain::HidePositionMarkers() {
  for (QWidget *marker :
       {ImPosLeftTop, ImPosMidTop, ImPosWidthTop, ImPosTopLeft, ImPosMidLeft, ImPosHeightLeft, ImPosMouseTop})
    marker->hide();
}

void TMain::RefreshRichTextPictures() {
  // Waiting events are handled before the loop and not in it, since their handlers could change
  // the list of objects or which editors are visible.
  QCoreApplication::processEvents();
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) {
    if (object->kind != DesignKind::RichText) continue;
    TTransparentRichEdit *editor = RtfEditorOf(object->id);
    if (editor == nullptr || !editor->isVisible()) continue;
    // The object's picture is renewed before its editor is hidden, so that what appears in the
    // editor's place is up to date.
    RefreshImageObject(object->id);
    editor->hide();
  }
}

// Besides hiding the markers this closes open rich text editors, so it also ends editing when a
// band is begun or the user presses beside the card.
void TMain::ResetCardMarkers() {
  HidePositionMarkers();
  RefreshRichTextPictures();
}

// --- The design objects -------------------------------------------------------

void TMain::ObjectMouseDown(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  DesignObject *object = ObjectOfControl(sender);
  if (object == nullptr) return;
  // Each press stops the click timer; only a plain left press on a text starts it again below.
  FLabClick.invalidate();
  // With Ctrl, or on a disabled object, the press counts as one on the card, so a band can be
  // started on top of an object.
  if (shift.testFlag(Qt::ControlModifier) || !object->enabled) {
    pCardMouseDown(button, shift, sender->x() + x, sender->y() + y);
    return;
  }
  FObjDown = false;
  const int id = object->id;
  const bool kindOfText = IsTextKind(object->kind);
  const QPoint click = sender->pos() + QPoint(x, y);
  int placedTool = 0;
  if (Fcomponent != 0 && FToolType != 100) {
    if (IsPictureToChoose(Fcomponent)) {
      ChooseNewFixedPicture(Fcomponent, click);
      eTrap->setFocus();
      return;
    }
    // Remembered because the tool is reset on the next line, while the kind just placed still
    // decides below whether the text editor opens.
    placedTool = FToolType;
    FToolType = 100;
    ClearObjectRegistry();
    ToolButton1->setChecked(true);
    // The waiting object is selected, not the one that was pressed; the two differ when the press
    // lands on an object already on the card.
    SelectObject(Fcomponent);
  } else if (shift == Qt::ShiftModifier && button == Qt::LeftButton) {
    // Shift alone with the left button adds the object and makes it current, without emptying the
    // selection or taking its group along.
    Fcomponent = id;
    SelectObject(id);
  } else if (button == Qt::LeftButton) {
    if (kindOfText) FLabClick.start();
    ClearObjectRegistry();
    ToolButton1->setChecked(true);
    Fcomponent = id;
    SetObjPos();
    SelectObject(id);
    SelectGroupOf(id);
  }
  SetObjInfo();
  if (placedTool == DesignKind::Text) {
    // The id is kept in a local, since Fcomponent can change while the editor is open and events
    // are processed.
    const int placed = Fcomponent;
    if (EditTextOfObject(placed, true)) {
      // The new text is as wide as the text it prints, in its print font,
      // and centred where the card was pressed.
      QCoreApplication::processEvents();
      FitTextToCaption(placed);
      // Fitting keeps the top left corner, so the text with its new width has to be placed around
      // the pressed point once more.
      if (DesignObject *text = FindDesignObject(layout_, placed))
        PlaceFittedObject(*text, QRect(NewObjectPlace(click, text->bounds.size()), text->bounds.size()));
      if (QWidget *label = ControlOf(placed)) {
        ClearObjectRegistry();
        SelectObject(placed);
        label->update();
      }
    } else {
      // The editor was cancelled: the new text, the only object selected above, is removed again
      // and no object is current.
      DeleteSelectedObjects();
      Fcomponent = 0;
    }
  }
  eTrap->setFocus();
}

// Movements over an object are the card's business too, so only the point is converted; panning,
// dragging and the band then go on across objects.
void TMain::ObjectMouseMove(QWidget *sender, Qt::KeyboardModifiers shift, int x, int y) {
  pCardMouseMove(shift, sender->x() + x, sender->y() + y);
}

void TMain::ObjectMouseUp(QWidget *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  const DesignObject *object = ObjectOfControl(sender);
  if (object == nullptr) return;
  // The same condition as in ObjectMouseDown: a release goes to the card where the press did, so
  // that a band or panning begun over the object is finished.
  if (shift.testFlag(Qt::ControlModifier) || !object->enabled)
    pCardMouseUp(button, shift, sender->x() + x, sender->y() + y);
}

// Lets the user edit the text on the label and copies the result back to the design object.
// Returns false, with the design object unchanged, if the object has no text label or the editor
// is cancelled.
bool TMain::EditTextOfObject(int objectId, bool selectAll) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  auto *label = dynamic_cast<TzrRotateLabel *>(ControlOf(objectId));
  if (object == nullptr || label == nullptr) return false;
  // The label's Hint takes the key text into the editor, and it is read back from there
  // afterwards, so it has to be current before the editor opens.
  label->Hint = object->keyText;
  if (!EditTextObjectEx(label, GetDataFields(), selectAll)) return false;
  object->caption = label->Caption();
  object->wordWrap = label->WordWrap();
  // The label and the design object have separate types for this; a layout that is neither centred
  // nor at the bottom is stored as top.
  object->textLayout = label->Layout == tlCenter ? TextLayout::Center
                       : label->Layout == tlBottom ? TextLayout::Bottom
                                                   : TextLayout::Top;
  object->keyText = label->Hint;
  SetModified(true);
  return true;
}
