/*
 * Keeps one child widget per design object on the card and brings it in line with the document.
 * The document is the only source: its notices, from LayoutReset to FieldValuesChanged, arrive
 * here as an observer, and the widgets are made, refreshed or deleted by object id. MakeControl
 * builds a widget from its object, AddObjectControl registers and stacks it, and RefreshControl
 * copies later changes over. Pictures go through LoadPicture, and selection handles through
 * UpdateHandleControls, which follows the document's registry. Mouse events are not interpreted
 * here; they go to the filter and handle input given to SetInput.
 */
#include "designer/ui/card_surface_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include "common/text/errors.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "designer/core/barcode_image.h"
#include "designer/core/sheet_drawing.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"
#include "layout_engine/view/two_of_five.h"

// The data-field box of interface layouts (kind 131), drawn from its
// object's key text.
class DataFieldBox : public QWidget {
 public:
  // Keeps the object's id rather than a pointer, so that each paint looks the object up anew and
  // draws nothing once it has left the layout.
  DataFieldBox(TCardSurface &surface, int objectId) : QWidget(&surface), surface_(surface), id_(objectId) {}

 protected:
  void paintEvent(QPaintEvent *) override {
    DesignObject *object = FindDesignObject(surface_.layout_, id_);
    if (object == nullptr) return;
    const DataFieldMeasures measures = surface_.MeasuresFor(*object);
    const int height = DataFieldBoxHeight(*object, measures);
    // The height follows from the font and the key text, so it is settled while painting. A box 40
    // high that needs 52 gets 52 in the object's bounds and in the widget, and this paint stops;
    // the resize brings another paint, which finds the heights equal and draws. Without the
    // comparison each paint would resize again.
    if (height != object->bounds.height()) {
      object->bounds.setHeight(height);
      resize(width(), height);
      return;
    }
    QPainter painter(this);
    PaintDataFieldBox(painter, *object, size(), measures, Qt::white);
  }

 private:
  TCardSurface &surface_;
  int id_;
};

namespace {

// The placeholders of photo objects, drawn once.
QImage PhotoPlaceholder() {
  QImage image(120, 160, QImage::Format_RGB32);
  image.fill(QColor(0xE0, 0xE0, 0xE0));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x90, 0x90, 0x90));
  painter.drawEllipse(QRectF(35, 25, 50, 60));
  QPainterPath shoulders;
  // The curve starts and ends on the bottom edge and peaks halfway at y = (160 + 3*100 + 3*100 +
  // 160) / 8 = 115, which leaves a gap below the head, whose ellipse ends at y = 85. Filling
  // closes the open path along the bottom.
  shoulders.moveTo(10, 160);
  shoulders.cubicTo(10, 100, 110, 100, 110, 160);
  painter.drawPath(shoulders);
  return image;
}

QImage SignaturePlaceholder() {
  QImage image(200, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Only a pen is set: with the painter's default empty brush the open curve is stroked as a line
  // and not filled.
  painter.setPen(QPen(QColor(0x20, 0x20, 0x80), 2));
  QPainterPath scribble;
  scribble.moveTo(10, 40);
  scribble.cubicTo(30, 0, 45, 60, 60, 30);
  scribble.cubicTo(75, 5, 90, 55, 110, 30);
  scribble.cubicTo(130, 10, 150, 50, 190, 25);
  painter.drawPath(scribble);
  return image;
}

QImage LabelledPlaceholder(const QString &text) {
  QImage image(120, 160, QImage::Format_RGB32);
  image.fill(QColor(0xE8, 0xE8, 0xF8));
  QPainter painter(&image);
  painter.setPen(QColor(0x40, 0x40, 0x80));
  // A one pixel outline covers one pixel more than the width and height given, so 119 by 159 puts
  // the frame exactly on the border of the 120 by 160 image.
  painter.drawRect(0, 0, 119, 159);
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(28);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(image.rect(), Qt::AlignCenter, text);
  return image;
}

// A hidden helper of the surface's own, outside the card.
ImageControl *Placeholder(const char *name, const QImage &image) {
  // Made without a parent, so Qt does not delete it with the card; the destructor of the surface
  // does.
  auto *control = new ImageControl;
  control->setObjectName(QLatin1String(name));
  control->picture().setImage(image);
  control->resize(image.size());
  control->hide();
  return control;
}

// Labels know only quarter turns. Any other number, such as 45, 360 or -90, gives the unturned
// label.
TzrAngle AngleOfDegrees(int degrees) {
  switch (degrees) {
    case 90: return ang90;
    case 180: return ang180;
    case 270: return ang270;
    default: return ang0;
  }
}

TAlignment LabelAlignment(TextAlign alignment) {
  return alignment == TextAlign::Right ? taRightJustify : alignment == TextAlign::Center ? taCenter : taLeftJustify;
}

TTextLayout LabelLayout(TextLayout layout) {
  return layout == TextLayout::Bottom ? tlBottom : layout == TextLayout::Center ? tlCenter : tlTop;
}

// A clear pen must become Qt::NoPen, since a pen of width 0 would still draw a one pixel line.
QPen ShapePen(const DesignObject &object) {
  return object.penClear ? QPen(Qt::NoPen) : QPen(DesignColour(object.penColor), object.penWidth);
}

QBrush ShapeBrush(const DesignObject &object) {
  return object.brushClear ? QBrush(Qt::NoBrush) : QBrush(DesignColour(object.fillColor));
}

// A missing or empty trp tag and the value 0 mean opaque; any other value, 1 for instance, means
// transparent.
bool TransparentByKey(const QString &keyText) {
  const QString trp = FindTagValueExact(QStringLiteral("trp"), keyText);
  return !trp.isEmpty() && trp != QLatin1String("0");
}

// Decided by the file name in the fln tag alone, without looking at the loaded picture. Such
// pictures are loaded again when their size changes, where other fixed pictures are just
// stretched.
bool IsMetafileObject(const DesignObject &object) {
  return object.kind == DesignKind::FixedPicture &&
         IsMetafileName(FindTagValueExact(QStringLiteral("fln"), object.keyText));
}

// The key text a control shows as its hint.
void SetControlHint(QWidget *control, const QString &keyText) {
  // Each control class has a Hint member of its own, so the class has to be found first. What is
  // left, such as the data field box, carries the text as the dynamic property "hint", the same
  // one MakeControl sets. A null control fails every cast and the last test, so nothing happens.
  if (auto *label = dynamic_cast<TzrRotateLabel *>(control)) label->Hint = keyText;
  else if (auto *bar = dynamic_cast<Tzr2of5 *>(control)) bar->Hint = keyText;
  else if (auto *shape = dynamic_cast<TExShape *>(control)) shape->Hint = keyText;
  else if (auto *image = dynamic_cast<ImageControl *>(control)) image->picture().Hint = keyText;
  else if (control != nullptr) control->setProperty("hint", keyText);
}

}  // namespace

// --- The handles ------------------------------------------------------------------

TExShapeAtt::TExShapeAtt(HandleInput *input, QWidget *card) : QWidget(card), input_(input) {
  // The handle paints only its own marks; without this Qt would fill its background first and
  // cover the object underneath. Mouse tracking brings moves without a button, which the cursor
  // for the zone under the pointer depends on.
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

void TExShapeAtt::mousePressEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  if (input_ != nullptr)
    input_->ShHookMouseDown(this, event->button(), event->modifiers().testFlag(Qt::ShiftModifier), at.x(), at.y());
}

void TExShapeAtt::mouseMoveEvent(QMouseEvent *event) {
  // With Ctrl held, moves are dropped before they reach the input, so neither a drag nor the
  // cursor follows the pointer until the key is let go.
  if (event->modifiers().testFlag(Qt::ControlModifier)) return;
  const QPoint at = event->position().toPoint();
  if (input_ != nullptr) input_->ShHookMouseMove(this, at.x(), at.y());
}

void TExShapeAtt::mouseReleaseEvent(QMouseEvent *event) {
  // The release of the right button is not passed on although its press is, so whatever a right
  // press starts in the input must not wait for a release from here.
  if (event->button() != Qt::RightButton && input_ != nullptr) input_->ShHookMouseUp(event->button());
}

void TExShapeAtt::setFirstOne(bool on) {
  // UpdateHandleControls sets this on every handle at each update; the early return keeps
  // unchanged handles from being repainted. The same goes for setOrdinal.
  if (firstOne_ == on) return;
  firstOne_ = on;
  update();
}

void TExShapeAtt::setOrdinal(int ordinal) {
  if (ordinal_ == ordinal) return;
  ordinal_ = ordinal;
  update();
}

void TExShapeAtt::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  PaintSelectionHandle(painter, size(), firstOne_, ordinal_);
}

// --- The surface ------------------------------------------------------------------

TCardSurface::TCardSurface(DesignerDocument &document, QWidget *parent)
    : QWidget(parent), document_(document), layout_(document.layout()) {
  setObjectName(QStringLiteral("pCard"));
  setAccessibleName(QStringLiteral("Layoutyta"));
  imBG = new ImageControl(this);
  imBG->setObjectName(QStringLiteral("imBG"));
  imBG->setStretch(true);
  // The background never paints itself: the surface draws it.
  imBG->installEventFilter(this);
  // Helpers that are never shown: the placeholders of photo objects and
  // the measuring controls of lists and data fields.
  ImP34 = Placeholder("ImP34", PhotoPlaceholder());
  ImP41 = Placeholder("ImP41", SignaturePlaceholder());
  ImP11 = Placeholder("ImP11", LabelledPlaceholder(QStringLiteral("11")));
  ImDb = Placeholder("ImDb", LabelledPlaceholder(QStringLiteral("DB")));
  // This label and the line edit below are never seen: they only answer sizeHint for a font, which
  // gives the row, caption and edit heights. Having no parent, they are deleted by the destructor.
  lListObject = new QLabel;
  lListObject->setObjectName(QStringLiteral("lListObject"));
  lListObject->hide();
  eDataField = new QLineEdit;
  eDataField->setObjectName(QStringLiteral("eDataField"));
  eDataField->hide();
  shMark = new TExShape(this);
  shMark->setObjectName(QStringLiteral("shMark"));
  shMark->setPen(QPen(Qt::gray, 1, Qt::DotLine));
  shMark->setBrush(Qt::NoBrush);
  shMark->hide();
  // Without a button held the card still reports the pointer: the new object
  // hangs on it and the rulers follow it.
  setMouseTracking(true);
  imBG->setMouseTracking(true);
  ConnectRichTextInPlace();
  // Comes last so that no notice reaches a surface whose helpers are not there yet. Controls for
  // the objects follow with LayoutReset and ObjectsAdded.
  document_.AddObserver(this);
}

TCardSurface::~TCardSurface() {
  // Comes first, so that the document sends no notice to a surface being taken apart. The document
  // must therefore outlive the surface.
  document_.RemoveObserver(this);
  // The editors go first, then the filter of their events.
  for (const QPointer<TTransparentRichEdit> &editor : std::as_const(rtfEditors_)) delete editor.data();
  ReleaseRichTextInPlace();
  // These have no parent and need deleting by hand. The background, the band, the handles and the
  // object controls are children of the surface and go with it.
  for (QWidget *helper : std::initializer_list<QWidget *>{ImP34, ImP41, ImP11, ImDb, lListObject, eDataField})
    delete helper;
}

// Handles take the handle input when they are made and ignore the mouse if it is null, so this has
// to be called before the first object is selected. The mouse filter is different: it is also
// installed on controls that exist already, and AddObjectControl installs it on later ones. Qt
// asks the filter installed last first, so it sees events before the surface's own filter does.
void TCardSurface::SetInput(QObject *mouseFilter, HandleInput *handles) {
  mouseFilter_ = mouseFilter;
  handleInput_ = handles;
  if (mouseFilter_ == nullptr) return;
  for (QObject *target : std::initializer_list<QObject *>{this, imBG, shMark}) target->installEventFilter(mouseFilter_);
  for (const QPointer<QWidget> &control : std::as_const(controls_))
    if (control) control->installEventFilter(mouseFilter_);
}

// Builds the control for an object's kind and copies the object's values into it, but does not
// register it: until AddObjectControl has done so, ControlOf and ObjectOfControl do not find it.
// Kinds without a control give null, and the caller has to expect that.
QWidget *TCardSurface::MakeControl(DesignObject &object) {
  switch (object.kind) {
    case DesignKind::FixedText:
    case DesignKind::DataText:
    case DesignKind::Text: {
      auto *label = new TzrRotateLabel(this);
      label->setLoading(true);
      label->setGeometry(object.bounds);
      label->setFont(DesignQFont(object.font));
      label->setFontHeight(object.font.height);
      label->FontColor = DesignColour(object.font.color);
      label->Alignment = LabelAlignment(object.alignment);
      label->Layout = LabelLayout(object.textLayout);
      label->setWordWrap(object.wordWrap);
      label->ClipText = object.clipText;
      label->ExtraSpace = object.extraSpace;
      label->Opacity = object.opacity;
      label->setAngle(AngleOfDegrees(object.angle));
      label->setCaption(object.caption);
      label->setLoading(false);
      label->Tag = object.kind;
      label->Hint = object.keyText;
      return label;
    }
    case DesignKind::TwoOfFive: {
      auto *bar = new Tzr2of5(this);
      bar->setLoading(true);
      bar->setDesignMode(true);
      bar->setMaxSiffror(object.maxDigits);
      bar->setThickBar(object.thickBar);
      bar->setThinBar(object.thinBar);
      bar->setCheck(object.check);
      bar->setOrientation(object.vertical ? bcVertical : bcHorizontal);
      // setText throws when the text does not fit the digits set just before. Catching it here
      // lets the rest of the layout still load, with this bar keeping its place and hint.
      try {
        bar->setText(object.barText);
      } catch (const ConversionError &) {
        // A text longer than the places is not shown; the line keeps it.
      }
      bar->setGeometry(object.bounds);
      bar->setLoading(false);
      bar->Tag = object.kind;
      bar->Hint = object.keyText;
      return bar;
    }
    case DesignKind::Shape:
    case DesignKind::CardObject: {
      auto *shape = new TExShape(this);
      shape->setGeometry(object.bounds);
      if (object.kind == DesignKind::CardObject) {
        // A card object takes a fixed grey hatching instead of its own fill, pen and figure;
        // RefreshControl leaves these alone for the same kind.
        shape->setBrush(QBrush(QColor(0x80, 0x80, 0x80), Qt::BDiagPattern));
      } else {
        shape->setShape(TShapeType(object.figure));
        shape->setBrush(ShapeBrush(object));
        shape->setPen(ShapePen(object));
        shape->setOpacity(object.opacity);
      }
      shape->Tag = object.kind;
      shape->Hint = object.keyText;
      return shape;
    }
    case DesignKind::FixedPicture:
    case DesignKind::Photo:
    case DesignKind::BarcodePicture:
    case DesignKind::RichText: {
      auto *image = new ImageControl(this);
      image->setGeometry(object.bounds);
      image->setStretch(true);
      image->picture().Tag = object.kind;
      image->picture().Hint = object.keyText;
      // The editor of a rich text lies hidden over its picture.
      if (object.kind == DesignKind::RichText) PairRtfEditor(object, *image);
      // Comes after the editor is paired, because for a rich text this leads to RefreshRtfPicture.
      LoadPicture(object, *image);
      return image;
    }
    case DesignKind::DataField: {
      auto *box = new DataFieldBox(*this, object.id);
      box->setGeometry(object.bounds);
      box->setFont(DesignQFont(object.font));
      box->setProperty("designKind", object.kind);
      box->setProperty("tag", object.kind);
      box->setProperty("hint", object.keyText);
      return box;
    }
    default: return nullptr;
  }
}

// Takes the control as an argument instead of looking it up, since MakeControl calls it before the
// control is registered under its id.
void TCardSurface::LoadPicture(DesignObject &object, ImageControl &image) {
  Picture &picture = image.picture();
  switch (object.kind) {
    case DesignKind::FixedPicture:
      LoadFixedPicture(layout_, object, picture);
      image.setTransparent(object.transparent);
      break;
    case DesignKind::Photo: {
      const QString knd = FindTagValueExact(QStringLiteral("knd"), object.keyText);
      const ImageControl *placeholder = knd == QLatin1String("41")   ? ImP41
                                        : knd == QLatin1String("11") ? ImP11
                                        : knd == QLatin1String("DB") ? ImDb
                                                                     : ImP34;
      // Starts from the unturned placeholder each time, so the angle below is the object's whole
      // angle. With a pictureAngle of 90, loading again gives 90 once more and not 180.
      picture.setImage(placeholder->picture().image());
      if (object.pictureAngle != 0) RotateImagePicture(object.pictureAngle, picture);
      image.setTransparent(object.transparent);
      break;
    }
    case DesignKind::BarcodePicture: {
      const QImage bars = DrawBarcodeImage(object.keyText, object.bounds.size());
      // When no bars can be drawn the picture is emptied, or the bars of the former key text would
      // stay on the card.
      if (bars.isNull())
        picture.clear();
      else
        picture.setImage(bars, Picture::Kind::Png);
      break;
    }
    case DesignKind::RichText: RefreshRtfPicture(&image); break;
    default: break;
  }
  image.update();
}

QWidget *TCardSurface::ControlOf(int objectId) const { return controls_.value(objectId).data(); }

ImageControl *TCardSurface::ImageOf(int objectId) const { return dynamic_cast<ImageControl *>(ControlOf(objectId)); }

DesignObject *TCardSurface::ObjectOfControl(const QWidget *control) {
  // Needed because a control that has been deleted leaves a null QPointer in the map, which a null
  // argument would match.
  if (control == nullptr) return nullptr;
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
    if (it.value().data() == control) return FindDesignObject(layout_, it.key());
  return nullptr;
}

// Makes, registers and shows the control of one object. The new control is raised to the top, so a
// caller adding several must go from the lowest to the highest, as LayoutReset does by following
// the layout's order.
QWidget *TCardSurface::AddObjectControl(DesignObject &object) {
  QWidget *control = MakeControl(object);
  if (control == nullptr) return nullptr;
  controls_.insert(object.id, control);
  // The controls are drawn by the surface beneath them.
  control->installEventFilter(this);
  if (mouseFilter_ != nullptr) control->installEventFilter(mouseFilter_);
  control->setMouseTracking(true);
  control->setVisible(object.visible);
  control->setEnabled(object.enabled);
  control->raise();
  // Raising the control has put it above the handles; this raises them again and makes the handle
  // if the object is selected already.
  UpdateHandleControls();
  return control;
}

// Looks through the handles first, then asks the registry about the object behind the control. A
// widget that is neither, such as the background, gives false.
bool TCardSurface::IsSelectedOrHandle(const QWidget *control) const {
  if (control == nullptr) return false;
  for (const QPointer<TExShapeAtt> &handle : handles_)
    if (handle.data() == control) return true;
  for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
    if (it.value().data() == control) return document_.registry().IsSelected(it.key());
  return false;
}

// Follows the order of the registry and not that of the map. An entry whose handle has not been
// made yet gives a null pointer in the list.
QList<TExShapeAtt *> TCardSurface::HandleControls() const {
  QList<TExShapeAtt *> result;
  for (const SelectionHandle &entry : document_.registry().Handles())
    result.append(handles_.value(entry.objectId).data());
  return result;
}

// Matches the handle widgets to the registry: existing ones are reused, absent ones made, and
// those of objects no longer selected dropped. It can be called at any time and as often as
// needed, and ends with all handles above the controls, the last registry entry on top.
void TCardSurface::UpdateHandleControls() {
  QSet<int> selected;
  for (const SelectionHandle &entry : document_.registry().Handles()) {
    selected.insert(entry.objectId);
    QPointer<TExShapeAtt> &handle = handles_[entry.objectId];
    if (handle.isNull()) {
      handle = new TExShapeAtt(handleInput_, this);
      handle->objectId = entry.objectId;
      handle->hide();
    }
    handle->setGeometry(entry.bounds);
    handle->setFirstOne(entry.FirstOne);
    handle->setOrdinal(ObjectOrdinal(layout_, entry.objectId));
    handle->raise();
    handle->show();
  }
  for (auto it = handles_.begin(); it != handles_.end();) {
    if (selected.contains(it.key())) {
      ++it;
      continue;
    }
    // Later: the handle may be the one whose press is being handled.
    if (TExShapeAtt *handle = it.value().data()) {
      handle->hide();
      handle->deleteLater();
    }
    // The entry goes at once although the widget is deleted later, so an object selected again in
    // the meantime gets a new handle and not the one about to vanish.
    it = handles_.erase(it);
  }
}

// Copies the object's present values into its control; the kind of change matters only for
// pictures, whose loading is costly. Moving a photo sets just its geometry and hint, while a
// change of properties loads it again, and a restore also brings back its transparency and display
// effects.
void TCardSurface::RefreshControl(DesignObject &object, ObjectChange change) {
  QWidget *control = ControlOf(object.id);
  if (control == nullptr) return;
  if (auto *label = dynamic_cast<TzrRotateLabel *>(control)) {
    label->setFont(DesignQFont(object.font));
    label->setFontHeight(object.font.height);
    label->FontColor = DesignColour(object.font.color);
    label->Alignment = LabelAlignment(object.alignment);
    label->Layout = LabelLayout(object.textLayout);
    label->ExtraSpace = object.extraSpace;
    label->setWordWrap(object.wordWrap);
    label->setAngle(AngleOfDegrees(object.angle));
    label->setCaption(object.caption);
    label->setGeometry(object.bounds);
  } else if (auto *shape = dynamic_cast<TExShape *>(control)) {
    shape->setGeometry(object.bounds);
    if (object.kind == DesignKind::Shape) {
      shape->setShape(TShapeType(object.figure));
      shape->setBrush(ShapeBrush(object));
      shape->setPen(ShapePen(object));
    }
  } else if (auto *image = dynamic_cast<ImageControl *>(control)) {
    // Has to be read before the geometry is set, after which the sizes would always be equal. It
    // spares a barcode that was only moved from being drawn again.
    const bool sized = image->size() != object.bounds.size();
    image->setGeometry(object.bounds);
    SetControlHint(image, object.keyText);
    // A picture put back by the history is loaded as its object now has it
    // (a turn undone turns it back).
    if (change == ObjectChange::Properties || change == ObjectChange::Restored ||
        (object.kind == DesignKind::BarcodePicture && change == ObjectChange::Placed && sized))
      LoadPicture(object, *image);
    if (change == ObjectChange::Restored) {
      if (object.kind == DesignKind::FixedPicture || object.kind == DesignKind::Photo) {
        // The key text has the last word here: this replaces the transparency LoadPicture has just
        // taken from the object's own field. The effects are applied afterwards, on the freshly
        // loaded picture.
        image->setTransparent(TransparentByKey(object.keyText));
        RefreshImageObject(object.id);
      } else if (object.kind == DesignKind::RichText) {
        // Its editor and picture show the text put back.
        LoadRtfObject(object.id);
      }
    }
    // The editor is a separate widget over the picture, so it has to be moved and sized along with
    // it.
    if (TTransparentRichEdit *editor = RtfEditorOf(object.id)) editor->setGeometry(object.bounds);
  } else if (object.kind == DesignKind::DataField) {
    control->setFont(DesignQFont(object.font));
    control->setGeometry(object.bounds);
  } else {
    control->setGeometry(object.bounds);
  }
  SetControlHint(control, object.keyText);
  // Equal values mean a mismatch: hidden is true while the object should be visible, or the
  // reverse. isHidden is asked rather than isVisible, which is also false when merely the card or
  // its window is not shown.
  if (control->isHidden() == object.visible) control->setVisible(object.visible);
  control->update();
}

// Applies the display effects of a fixed picture or photo again from its key text, and loads
// barcodes and rich texts anew. The handle is out of sight meanwhile; the checks come before it is
// hidden, so no early return can leave it hidden.
void TCardSurface::RefreshImageObject(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  ImageControl *image = ImageOf(objectId);
  if (object == nullptr || image == nullptr) return;
  TExShapeAtt *handle = handles_.value(objectId).data();
  if (handle != nullptr) handle->hide();
  switch (object->kind) {
    case DesignKind::FixedPicture:
    case DesignKind::Photo:
      image->picture().Hint = object->keyText;
      MakeImageAdvancedDisplay(*image, QString(), true);
      image->update();
      break;
    case DesignKind::BarcodePicture:
    case DesignKind::RichText: LoadPicture(*object, *image); break;
    default: break;
  }
  if (handle != nullptr) handle->show();
}

// An id of 0 stands for the whole selection, as in the call from HistoryApplied.
void TCardSurface::RefreshSelectedImages(int objectId) {
  if (objectId != 0) {
    RefreshImageObject(objectId);
    return;
  }
  for (const SelectionHandle &entry : document_.registry().Handles()) RefreshImageObject(entry.objectId);
}

void TCardSurface::RefreshAllImages() {
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (DesignKind::IsPicture(object->kind)) RefreshImageObject(object->id);
}

// Compares sizes only: bars of 200 by 50 in bounds of 200 by 50 are left as they are, even if the
// key text has changed. A changed text comes through RefreshControl as a change of properties.
void TCardSurface::RefreshBarcodeImage(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  ImageControl *image = ImageOf(objectId);
  if (object == nullptr || image == nullptr || object->kind != DesignKind::BarcodePicture) return;
  if (image->picture().size() != object->bounds.size()) LoadPicture(*object, *image);
}

// The document works out the new bounds from the picture's size; false means there is nothing to
// follow up. A metafile is then loaded again for its object, as after a zoom.
void TCardSurface::KeepPictureProportions(int objectId, bool withHandle) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  ImageControl *image = ImageOf(objectId);
  if (object == nullptr || image == nullptr) return;
  if (!document_.KeepPictureProportions(objectId, image->picture().size(), withHandle)) return;
  if (IsMetafileObject(*object)) LoadMetafileObject(layout_.logos, *object, image->picture());
}

// Acts only for angles above 500 on a picture that has effects; an angle of 90 leaves the picture
// as it is.
void TCardSurface::PrepareTurn(int objectId, int angle) {
  ImageControl *image = ImageOf(objectId);
  if (image != nullptr && angle > 500 && HasImageEffects(image->picture())) RestoreImageFromCache(*image, true);
}

// Follows a turn the document has already made, as the hint is taken from the object's key text.
// Without a turn, or with a negative bitmapAngle, nothing is touched; an angle of 0 leaves the
// pixels alone but still renews the hint and repaints.
void TCardSurface::TurnPicture(int objectId, const RotationResult &result) {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  ImageControl *image = ImageOf(objectId);
  if (object == nullptr || image == nullptr || !result.turned || result.bitmapAngle < 0) return;
  if (result.bitmapAngle != 0) RotateImagePicture(result.bitmapAngle, image->picture());
  image->picture().Hint = object->keyText;
  image->update();
}

// Reads into a separate picture first, so a file that cannot be read leaves the old picture in
// place and gives false. The object is not changed and no repaint is asked for; both are left to
// the caller.
bool TCardSurface::LoadChosenPicture(int objectId, const QString &file) {
  ImageControl *image = ImageOf(objectId);
  Picture loaded;
  if (image == nullptr || !ReadChosenPicture(loaded, size(), file)) return false;
  Picture &picture = image->picture();
  // The assignment below replaces the whole picture, so the settings that belong to the object and
  // not to the file are carried over first.
  loaded.Transparent = picture.Transparent;
  loaded.Stretch = picture.Stretch;
  loaded.Hint = picture.Hint;
  loaded.Tag = picture.Tag;
  picture = loaded;
  return true;
}

void TCardSurface::ClearBackgroundPicture() {
  imBG->picture().clear();
  imBG->update();
}

// Fits the background to the card, puts it beneath all controls and fills it anew. It is emptied
// first, so a background that is switched off or has no name leaves a blank card. Label and list
// layouts draw their sheet instead of loading a picture.
void TCardSurface::ShowBackgroundPicture() {
  imBG->setGeometry(0, 0, width(), height());
  imBG->lower();
  ClearBackgroundPicture();
  if (layout_.isLabel || layout_.isList) {
    DrawSheetBackground();
    return;
  }
  if (!layout_.backgroundShown || layout_.background.isEmpty()) return;
  // The copy stored with the layout comes first, a background named "a" being looked up as
  // "bgb_a"; the file is read only when there is no such copy.
  const QString stored = QStringLiteral("bgb_") + layout_.background;
  if (!LoadStreamLogo(layout_.logos, imBG->picture(), imBG->size(), stored))
    LoadImageIntoPicture(imBG->picture(), ResolvePathNoCase(layout_.backgroundFile));
  imBG->update();
}

// Draws at the card's present size, so the surface must have its new size before this runs.
void TCardSurface::DrawSheetBackground() {
  QImage picture(size(), QImage::Format_RGB32);
  if (layout_.isLabel) {
    DrawLabelSheetBackground(picture, CurrentLabelSheetSettings(), layout_.zoom);
  } else {
    ListLayoutSettings &list = CurrentListLayoutSettings();
    // The row height is measured with the shared hidden label, whose font and text stay as the
    // last caller left them. Each use therefore sets both before asking; "Ag" has a part above and
    // one below the line.
    const int rows = DrawListBackground(picture, list, layout_.listRect, layout_.zoom, [this](const QFont &font) {
      lListObject->setFont(font);
      lListObject->setText(QStringLiteral("Ag"));
      return lListObject->sizeHint().height();
    });
    // The rows the page holds become the list's rows per page only when its
    // properties are confirmed: the print pages the list by them.
    if (takeDrawnRows) list.RowsPerPage = rows;
  }
  imBG->picture().setImage(picture);
  imBG->update();
}

// Gives the two heights a data field box is built from, as Qt's own line edit and label would need
// them in the object's font. The result thus depends on the widget style as well as on the font.
DataFieldMeasures TCardSurface::MeasuresFor(const DesignObject &object) const {
  DataFieldMeasures measures;
  const QFont font = DesignQFont(object.font);
  eDataField->setFont(font);
  measures.editHeight = eDataField->sizeHint().height();
  lListObject->setFont(font);
  lListObject->setText(QStringLiteral("Ag"));
  measures.captionHeight = lListObject->sizeHint().height();
  return measures;
}

// --- What the document tells ---------------------------------------------------------

void TCardSurface::LayoutReset() {
  // Everything tied to the former objects goes before anything new is made, because the maps are
  // keyed by object id and a new layout may use the same ids again.
  for (const QPointer<TExShapeAtt> &handle : std::as_const(handles_)) delete handle.data();
  handles_.clear();
  for (const QPointer<TTransparentRichEdit> &editor : std::as_const(rtfEditors_)) delete editor.data();
  rtfEditors_.clear();
  for (const QPointer<QWidget> &control : std::as_const(controls_)) delete control.data();
  controls_.clear();
  // Sized before the background is shown, which takes its measures from the surface. A width or
  // height of 0 becomes 1, so there is always an area to draw in.
  setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight));
  ShowBackgroundPicture();
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) AddObjectControl(*object);
  UpdateHandleControls();
  update();
}

void TCardSurface::CardResized() { setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight)); }

void TCardSurface::BackgroundChanged() { ShowBackgroundPicture(); }

// The document has scaled bounds, font heights and pen widths by now; here they are only copied.
// Metafiles and barcodes are loaded again for their new size, while other pictures are stretched
// by their control.
void TCardSurface::ZoomChanged() {
  setFixedSize(qMax(1, layout_.cardWidth), qMax(1, layout_.cardHeight));
  imBG->setGeometry(0, 0, width(), height());
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) {
    QWidget *control = ControlOf(object->id);
    if (control == nullptr) continue;
    control->setGeometry(object->bounds);
    if (auto *label = dynamic_cast<TzrRotateLabel *>(control)) label->setFontHeight(object->font.height);
    // A shape with a clear pen is left out, since the new pen made here would give it an outline.
    if (auto *shape = dynamic_cast<TExShape *>(control); shape && object->kind == DesignKind::Shape && !object->penClear)
      shape->setPen(QPen(DesignColour(object->penColor), object->penWidth));
    if (auto *image = dynamic_cast<ImageControl *>(control)) {
      if (IsMetafileObject(*object))
        LoadMetafileObject(layout_.logos, *object, image->picture());
      else if (object->kind == DesignKind::BarcodePicture)
        LoadPicture(*object, *image);
      image->update();
    }
    if (TTransparentRichEdit *editor = RtfEditorOf(object->id)) editor->setGeometry(object->bounds);
  }
  UpdateHandleControls();
  update();
}

void TCardSurface::ObjectsAdded(const QList<int> &ids) {
  for (int id : ids)
    if (DesignObject *object = FindDesignObject(layout_, id)) AddObjectControl(*object);
}

void TCardSurface::ObjectsRemoved(const QList<int> &ids) {
  // Works from the ids alone and never asks the layout, where the objects may be gone already. An
  // id without an editor, control or handle yields null, and deleting null does nothing.
  for (int id : ids) {
    delete rtfEditors_.take(id).data();
    delete controls_.take(id).data();
    delete handles_.take(id).data();
  }
}

void TCardSurface::ObjectsChanged(const QList<int> &ids, ObjectChange change) {
  for (int id : ids)
    if (DesignObject *object = FindDesignObject(layout_, id)) RefreshControl(*object, change);
}

void TCardSurface::StackingChanged() {
  // Raising each control in the layout's order leaves the last object on top: A, B, C ends with C
  // uppermost. The background then goes back to the bottom, and the handles have to be raised
  // above the controls again.
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (QWidget *control = ControlOf(object->id)) control->raise();
  imBG->lower();
  UpdateHandleControls();
}

void TCardSurface::HandlesChanged() { UpdateHandleControls(); }

// Runs without an id, so just the pictures of the selected objects are refreshed; restored objects
// outside the selection are dealt with by RefreshControl.
void TCardSurface::HistoryApplied() { RefreshSelectedImages(); }

// A change shows on the card surface; one that moved no control as well.
void TCardSurface::ModifiedChanged() { update(); }

void TCardSurface::FieldValuesChanged() { update(); }
