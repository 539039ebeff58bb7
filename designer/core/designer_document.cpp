/*
 * Carries out the edits of one layout and sends a notice to the observers once the layout or its
 * registry has changed. Objects are passed around by id and looked up when needed; an id without
 * an object is skipped or gives an empty result. An undoable change is bracketed by
 * CaptureUndoState before it and RecordLayoutChange after it, while a deletion is only recorded,
 * before the objects go. Undo and redo come back in through the private overrides near the end,
 * which use the same object and selection methods. Texts are measured from their layout line with
 * a font at the zoom's resolution, and the fitting methods turn those measures into bounds.
 */
#include "designer/core/designer_document.h"

#include <algorithm>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <utility>

#include "common/config/program_ini.h"
#include "common/text/errors.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "designer/core/card_surface.h"
#include "designer/core/data_fields.h"
#include "designer/core/design_pictures.h"
#include "designer/core/design_zoom.h"
#include "designer/core/label_fitting.h"
#include "designer/core/new_layout.h"
#include "designer/core/object_groups.h"
#include "designer/core/object_rotation.h"
#include "designer/core/units.h"
#include "layout_engine/images/pixel_effects.h"
#include "layout_engine/painters/paint_context.h"
#include "layout_engine/painters/text_painter.h"
#include "layout_engine/reader/field_expressions.h"

namespace {

// Only the key text changes here. A caller that wants the bounds to agree sets them itself, as
// PlaceObject does.
void SetEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

// A device of the card's resolution at the zoom, for measuring fonts.
const QImage &MeasureDevice(double zoom) {
  // One image serves every call and is remade only when the resolution differs. 4000 dots a metre
  // are the 4 pixels a millimetre of 100 %, so a zoom of 1.5 gives 6000. The reference returned is
  // to this one image, so a later call at another zoom changes what it shows.
  static QImage device;
  const int dotsPerMetre = int(RoundHalfEven(4000 * zoom));
  if (device.isNull() || device.dotsPerMeterY() != dotsPerMetre) {
    device = QImage(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(dotsPerMetre);
    device.setDotsPerMeterY(dotsPerMetre);
  }
  return device;
}

// The zoom goes into the pixel measures and LayoutZoom stays at 100: at a zoom of 1.5 a millimetre
// is 6 pixels.
PaintContext MeasureContext(double zoom, const FieldValues &values) {
  PaintContext paint;
  paint.PixelsPerMmX = paint.PixelsPerMmY = 4 * zoom;
  paint.LogPixelsY = kCardPixelsPerInch * zoom;
  paint.LayoutZoom = 100;
  paint.Values = values;
  return paint;
}

// A text fitted to its font (line: the height of one of its printed lines):
// a word-wrapped one as tall as its lines when they need more than it has; a
// one-line one as thick as a line plus 1, keeping the edge its text stands
// on when keepEdge is set.
QRect FittedLabelBounds(const DesignObject &object, int line, bool keepEdge) {
  QRect bounds = object.bounds;
  // The height of a wrapped text only grows, downwards from its top, and keepEdge plays no part.
  // With lines of 12 pixels and a caption of three lines, a height of 30 becomes 36 and a height
  // of 50 stays.
  if (object.wordWrap)
    bounds.setHeight(qMax(line * CaptionLineCount(object.caption), bounds.height()));
  else if (keepEdge)
    bounds = FitLabelThicknessBounds(bounds, object.angle, line + 1);
  else
    bounds = FitLabelToFontBounds(bounds, object.angle, line + 1);
  return bounds;
}

qint32 ColourValueOf(const QColor &colour) { return RgbToColorValue(colour.rgb()); }

int AlignmentCode(TextAlign alignment) {
  switch (alignment) {
    case TextAlign::Right: return 1;
    case TextAlign::Center: return 2;
    default: return 0;
  }
}

}  // namespace

// The page decides what is filled in besides the key text: texts need page 1, shapes page 3 and
// card objects page 4. On another page those fields keep the defaults of PropertySnapshot, so a
// snapshot must be read with the page it was taken for.
PropertySnapshot ObjectPropertySnapshot(const DesignObject &object, int page) {
  PropertySnapshot s;
  s.page = page;
  s.keyText = object.keyText;
  switch (object.kind) {
    case DesignKind::FixedText:
    case DesignKind::DataText:
    case DesignKind::Text:
      if (page == 1) {
        const QFont font = DesignQFont(object.font);
        s.fontName = font.family();
        // The sign of the height is dropped and put back as minus, with a size of at least 1:
        // heights of 13 and -13 both give -13, and 0 gives -1.
        s.fontSize = -qMax(1, qAbs(object.font.height));
        s.bold = font.bold();
        s.italic = font.italic();
        s.fontColour = ColourValueOf(DesignColour(object.font.color));
        s.alignment = AlignmentCode(object.alignment);
        s.caption = object.caption;
        s.extraSpacing = object.extraSpace;
      }
      break;
    case DesignKind::FixedPicture:
    case DesignKind::Photo: s.transparent = object.transparent; break;
    case DesignKind::RichText: s.transparent = true; break;  // its picture shows the card through
    case DesignKind::Shape:
      if (page == 3) {
        // A cleared pen or brush is a black one of width 1 that draws nothing.
        s.penColour = object.penClear ? 0 : ColourValueOf(DesignColour(object.penColor));
        s.penWidth = object.penClear ? 1 : object.penWidth;
        s.brushColour = object.brushClear ? 0 : ColourValueOf(DesignColour(object.fillColor));
        s.shapeType = object.figure;
      }
      break;
    case DesignKind::CardObject:
      if (page == 4) {
        s.width = object.bounds.width();
        s.height = object.bounds.height();
      }
      break;
    default: break;
  }
  return s;
}

DesignerDocument::DesignerDocument() : windowId_(NewDesignerWindowId()) {
  // The registry holds a pointer to layout_ and a callback to this very document. This is why the
  // document cannot be copied: a copy's registry would go on working with the first one.
  registry_.InitObjectRegistry(&layout_, [this] { ShHookDragDrop(); });
}

DesignerDocument::~DesignerDocument() = default;

void DesignerDocument::AddObserver(DocumentObserver *observer) {
  // A null or an observer already in the list is ignored, so adding one twice does not double its
  // notices.
  if (observer != nullptr && !observers_.contains(observer)) observers_.append(observer);
}

void DesignerDocument::RemoveObserver(DocumentObserver *observer) { observers_.removeAll(observer); }

// The loop runs over a copy, so a notice may change the list without upsetting the iteration. The
// live list is asked before each call: an observer removed by an earlier one is not called any
// more, and one added meanwhile hears the next notice first.
template <typename Call>
void DesignerDocument::Notify(Call call) {
  // An observer may go (or come) while a notice runs: each is asked once.
  const QList<DocumentObserver *> observers = observers_;
  for (DocumentObserver *observer : observers)
    if (observers_.contains(observer)) call(*observer);
}

// Fcomponent is set between the two notices, so SelectionChanged finds the new current object
// while HandlesChanged still finds the one before. When the selection is empty, Fcomponent keeps
// its value.
void DesignerDocument::ShHookDragDrop() {
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
  if (registry_.SelectionCount() > 0) Fcomponent = registry_.SelectedObjectAt(0);
  Notify([](DocumentObserver &o) { o.SelectionChanged(); });
}

QList<int> DesignerDocument::SelectedIds() const {
  QList<int> ids;
  for (const SelectionHandle &entry : registry_.Handles()) ids.append(entry.objectId);
  return ids;
}

// --- Files ----------------------------------------------------------------------

OpenOutcome DesignerDocument::Open(const QString &fileName) {
  // The handles and the history name objects by the ids of the layout before, so both are emptied
  // before LayoutReset has the views show the new one. A Failed outcome takes this path too. The
  // modified mark and Ffilsave are left to the caller.
  const OpenOutcome outcome = OpenLayoutDocument(layout_, openState_, fileName);
  if (outcome.result == OpenOutcome::Missing) return outcome;
  ClearObjectRegistry();
  ClearUndoHistory();
  ShowLayout();
  return outcome;
}

SaveOutcome DesignerDocument::Save(const QString &fileName) { return SaveLayoutDocument(layout_, fileName); }

void DesignerDocument::ShowLayout() {
  Fcomponent = 0;
  // The registry keeps its own copy of the zoom, which has to be set again whenever the zoom of
  // the layout may be another.
  registry_.Zoom = layout_.zoom;
  Notify([](DocumentObserver &o) { o.LayoutReset(); });
}

void DesignerDocument::ShowCard() {
  Notify([](DocumentObserver &o) { o.CardResized(); });
  Notify([](DocumentObserver &o) { o.BackgroundChanged(); });
}

void DesignerDocument::SetCardSize(const QString &width, const QString &height) {
  SizeLayoutCard(layout_, width, height);
  Notify([](DocumentObserver &o) { o.CardResized(); });
}

void DesignerDocument::SetBackgroundImage(const QString &reference) {
  // "etik" and "list" draw the sheet or list page of the layout's kind.
  ::SetBackgroundImage(layout_, reference);
  Notify([](DocumentObserver &o) { o.BackgroundChanged(); });
}

void DesignerDocument::ShowLayoutPage() {
  layoutPageShown_ = true;
  Notify([](DocumentObserver &o) { o.LayoutPageShown(); });
}

bool DesignerDocument::SetDesignerZoom(int percent) {
  // The free function places the objects at the new scale, then the registry takes the zoom and
  // the handles take the new bounds. ZoomChanged comes last, so that views find the layout and the
  // handles in the same scale.
  if (!::SetDesignerZoom(layout_, percent)) return false;
  registry_.Zoom = layout_.zoom;
  registry_.SyncHandlesToObjects();
  Notify([](DocumentObserver &o) { o.ZoomChanged(); });
  return true;
}

void DesignerDocument::LoadDataFieldFiles(const QString &programFolder) {
  for (const char *name : {"Auto.cfg", "Datafld.cfg", "Datafields.cfg"}) {
    // The name is joined to the folder as it stands, so programFolder must end with a separator.
    // The first file that exists decides: the later names are not tried, even if its table turns
    // out to be empty.
    const QString path = ResolvePathNoCase(programFolder + QLatin1String(name));
    if (!QFileInfo(path).isFile()) continue;
    layout_.fields.setEntries(ReadDataFieldTable(path));
    return;
  }
  layout_.fields.setEntries({});
}

QString DesignerDocument::GetDataFields() const { return ::GetDataFields(layout_.fields); }

void DesignerDocument::LoadDesignerSettings() {
  // A grid step that is no number keeps the default of 1 mm; the log says so.
  const auto grid = [](const char *key) {
    const QString text =
        ReadIniString(QStringLiteral("Layout Editor"), QLatin1String(key), QStringLiteral("1")).trimmed();
    bool ok = false;
    const double value = QString(text).replace(u',', u'.').toDouble(&ok);
    if (!ok)
      WriteLogFile(QStringLiteral("Layout Editor: %1 \"%2\" är inget tal; 1 används.").arg(QLatin1String(key), text),
                   true, QStringLiteral("log.txt"));
    return ok ? value : 1.0;
  };
  registry_.GridX = grid("GridX");
  registry_.GridY = grid("GridY");
  registry_.LiveUpdate = ReadIniBool(QStringLiteral("Layout Editor"), QStringLiteral("MoveDirect"), false);
}

// --- The modified mark and the field values ---------------------------------------

void DesignerDocument::SetModified(bool modified) {
  // The notice goes out even when the mark already had this value.
  modified_ = modified;
  Notify([](DocumentObserver &o) { o.ModifiedChanged(); });
}

void DesignerDocument::SetFieldValues(const QStringList &values) {
  fieldValues_ = values;
  Notify([](DocumentObserver &o) { o.FieldValuesChanged(); });
}

QFont DesignerDocument::PrintFontOf(const DesignObject &object) const {
  // The font is read from the object's layout line, as for a record that is printed, rather than
  // from the object's font field. The field values are left empty, so the font does not vary with
  // the values set for the print. If the line cannot be read as a font, the object's own font
  // stands in.
  const QString line = ObjectToText(layout_, object);
  try {
    return RecordFont(line, QFont(), MeasureContext(layout_.zoom, FieldValues()));
  } catch (const AppError &) {
    return DesignQFont(object.font);
  }
}

int DesignerDocument::PrintTextWidth(const DesignObject &object) const {
  const QFontMetrics metrics(PrintFontOf(object), &MeasureDevice(layout_.zoom));
  // Objects that are not texts have no printed text to work out, so their caption is measured as
  // it is.
  if (!DesignKind::IsText(object.kind)) return metrics.horizontalAdvance(object.caption);
  const QString line = ObjectToText(layout_, object);
  // Only this object's line is handed over, so the values are worked out for it alone, together
  // with the field values set on the document.
  const FieldValues values = SurfaceFieldValues(layout_, {SurfaceLine{object.id, line}}, fieldValues_);
  const QList<DrawnTextLine> drawn = TextObjectValue(line, PrintAtMode::Printer, values);
  // A text that prints nothing here is measured as it is written.
  if (drawn.isEmpty()) return metrics.horizontalAdvance(object.caption);
  // The widest line counts, not the sum: a value is split at its line breaks, and parts 40 and 55
  // pixels wide give 55.
  int width = 0;
  for (const DrawnTextLine &piece : drawn)
    for (const QString &part : piece.Text.split(QStringLiteral("\r\n")))
      width = qMax(width, metrics.horizontalAdvance(part));
  return width;
}

int DesignerDocument::PrintLineHeight(const DesignObject &object) const {
  return QFontMetrics(PrintFontOf(object), &MeasureDevice(layout_.zoom)).height();
}

int DesignerDocument::PrintFontAscent(const DesignObject &object) const {
  return QFontMetrics(PrintFontOf(object), &MeasureDevice(layout_.zoom)).ascent();
}

// --- The selection ------------------------------------------------------------------

void DesignerDocument::ClearObjectRegistry() {
  registry_.ClearObjectRegistry();
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::SelectObject(int objectId) {
  registry_.SelectObject(objectId);
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::DeselectObject(int objectId) {
  registry_.DeselectObject(objectId);
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::SelectGroupOf(int objectId) {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  if (object == nullptr) return;
  // Each member goes through SelectObject, so the views get one HandlesChanged for each.
  for (int id : GroupMembersOf(layout_, *object)) SelectObject(id);
}

// The pointers lead into the layout and hold only as long as the objects stay in it. Ids of the
// selection that have no object are left out, so the list can be shorter than the selection.
QList<DesignObject *> DesignerDocument::SelectedOfKinds(std::initializer_list<int> kinds) {
  QList<DesignObject *> objects;
  for (int i = 0; i < registry_.SelectionCount(); ++i) {
    DesignObject *object = FindDesignObject(layout_, registry_.SelectedObjectAt(i));
    if (object != nullptr && std::find(kinds.begin(), kinds.end(), object->kind) != kinds.end())
      objects.append(object);
  }
  return objects;
}

QString DesignerDocument::SelectionKindWords() const {
  QVector<int> kinds;
  for (const SelectionHandle &entry : registry_.Handles())
    if (const DesignObject *object = FindDesignObject(layout_, entry.objectId)) kinds.append(object->kind);
  return ObjectKindWords(PropertyPageOfSelection(kinds), registry_.SelectionCount());
}

bool DesignerDocument::CanGroupSelection(int mode) const {
  const int n = registry_.SelectionCount();
  // Mode 1 makes a group and needs two objects; any other mode is content with one.
  if (n < (mode == 1 ? 2 : 1)) return false;
  for (const SelectionHandle &entry : registry_.Handles()) {
    const DesignObject *object = FindDesignObject(layout_, entry.objectId);
    // Only the kind Text will do. A single fixed text, data text or picture in the selection makes
    // the answer false, and so does a handle whose object is gone.
    if (object == nullptr || object->kind != DesignKind::Text) return false;
    if (mode == 0 && !IsGrouped(*object)) return false;
  }
  return true;
}

void DesignerDocument::SyncHandles() {
  registry_.SyncHandlesToObjects();
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::HandleMouseDown(int index, bool shift, int x, int y) {
  registry_.HandleMouseDown(index, shift, x, y);
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::HandleMouseMove(int index, int x, int y) {
  registry_.HandleMouseMove(index, x, y);
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
  // Without LiveUpdate only the handles are shown moving, and the views hear of the objects at the
  // release, in HandleMouseUp.
  if (registry_.LiveUpdate) ObjectsChanged(SelectedIds());
}

bool DesignerDocument::HandleMouseUp() {
  // The registry finishes the drag first; the notice that follows then shows the objects where it
  // left them.
  const bool openEditor = registry_.HandleMouseUp();
  ObjectsChanged(SelectedIds());
  return openEditor;
}

// --- Objects ------------------------------------------------------------------------

DesignObject *DesignerDocument::AddObjectFromLine(const QString &line) {
  // The object is neither selected nor made current, and the layout is not marked modified:
  // RemakeObject and PasteCopyText do what they need of this themselves.
  DesignObject *object = TextToObject(layout_, line);
  if (object == nullptr) return nullptr;
  const QList<int> ids{object->id};
  Notify([&ids](DocumentObserver &o) { o.ObjectsAdded(ids); });
  return object;
}

DesignObject *DesignerDocument::AddToolObject(int kind) {
  DesignObject *object = nullptr;
  if (kind == DesignKind::FixedPicture) {
    auto made = std::make_unique<DesignObject>();
    made->kind = kind;
    made->visible = false;
    made->id = layout_.nextId++;
    layout_.objects.push_back(std::move(made));
    // The object was moved into the list and made is empty now, so the pointer is taken from the
    // end of the list.
    object = layout_.objects.back().get();
  } else {
    object = NewDesignObject(layout_, kind, FToolPhotoTyp);
  }
  if (object == nullptr) return nullptr;
  // The id is kept because observers and the fitting below run before the return. The object is
  // looked up by it again at the end, and the result is null if it has gone by then.
  const int id = object->id;
  const QList<int> ids{id};
  Notify([&ids](DocumentObserver &o) { o.ObjectsAdded(ids); });
  Fcomponent = id;
  // A new text is as large as its caption from the start, so that it can be
  // seen on the pointer and the press that places it lands on it.
  if (DesignKind::IsText(kind)) FitTextToCaption(id);
  return FindDesignObject(layout_, id);
}

// The handles are announced but not moved here. A caller that has changed bounds in the records
// has to sync the registry first, as ChangeObjects does, or the views draw the handles at the old
// place.
void DesignerDocument::ObjectsChanged(const QList<int> &ids, ObjectChange change) {
  Notify([&ids, change](DocumentObserver &o) { o.ObjectsChanged(ids, change); });
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::ChangeObjects(const QList<int> &ids, const std::function<void(DesignObject &)> &change,
                                     ObjectChange how) {
  // All objects are changed before the first notice, so observers do not see a half-finished
  // change. Ids without an object are passed over, and when none is left nothing is announced.
  // Neither the history nor the modified mark is touched.
  QList<int> changed;
  for (int id : ids)
    if (DesignObject *object = FindDesignObject(layout_, id)) {
      change(*object);
      changed.append(id);
    }
  if (changed.isEmpty()) return;
  registry_.SyncHandlesToObjects();
  ObjectsChanged(changed, how);
}

void DesignerDocument::ChangeObject(int objectId, const std::function<void(DesignObject &)> &change,
                                    ObjectChange how) {
  ChangeObjects({objectId}, change, how);
}

void DesignerDocument::DeleteSelectedObjects() {
  const QList<int> removed = registry_.DeleteSelectedObjects();
  // The current object is cleared before the notice, so that no observer looks up an object that
  // no longer exists.
  if (removed.contains(Fcomponent)) Fcomponent = 0;
  Notify([&removed](DocumentObserver &o) { o.ObjectsRemoved(removed); });
}

void DesignerDocument::DeleteSelection() {
  // This has to come before the deletion: it stores the layout lines the objects are remade from,
  // and it reads them from the selection, which is empty afterwards.
  RecordLayoutChange(int(UndoKind::Delete));
  DeleteSelectedObjects();
  Fcomponent = 0;
  SetModified(true);
}

void DesignerDocument::MoveSelection(int dx, int dy) {
  registry_.MoveSelection(dx, dy);
  ObjectsChanged(SelectedIds());
}

void DesignerDocument::ResizeSelection(int dw, int dh) {
  registry_.ResizeSelection(dw, dh);
  ObjectsChanged(SelectedIds());
}

// Only the key texts change. No notice is sent, so showing the new measures is left to the caller.
void DesignerDocument::UpdateHintPos() {
  for (const SelectionHandle &entry : registry_.Handles()) {
    DesignObject *object = FindDesignObject(layout_, entry.objectId);
    if (object == nullptr) continue;
    SetEntry(*object, "top", PixelsToMM(object->bounds.top(), layout_.zoom));
    SetEntry(*object, "lft", PixelsToMM(object->bounds.left(), layout_.zoom));
    SetEntry(*object, "wid", PixelsToMM(object->bounds.width(), layout_.zoom));
    SetEntry(*object, "hei", PixelsToMM(object->bounds.height(), layout_.zoom));
  }
}

void DesignerDocument::PlaceObject(DesignObject &object, const QRect &bounds) {
  // Bounds that are the same end the call here, with no notice and with the key text as it was.
  // The fitting methods can therefore be called again and again without redrawing.
  if (bounds == object.bounds) return;
  object.bounds = bounds;
  // The key text follows, so that the position boxes show the new size.
  if (!object.keyText.isEmpty())
    for (int tag = 1; tag <= 4; ++tag)
      SetEntry(object, PositionKey(tag), PixelsToMM(PositionMeasure(bounds, tag), layout_.zoom));
  const QList<int> ids{object.id};
  Notify([&ids](DocumentObserver &o) { o.ObjectsChanged(ids, ObjectChange::Placed); });
  // The handle of a selected object would otherwise stay at the old bounds.
  if (registry_.IsSelected(object.id)) SyncHandles();
  if (object.id == Fcomponent) Notify([](DocumentObserver &o) { o.CurrentObjectPlaced(); });
}

void DesignerDocument::FitLabelToFont(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  if (object != nullptr && DesignKind::IsText(object->kind))
    PlaceObject(*object, FittedLabelBounds(*object, PrintLineHeight(*object), false));
}

void DesignerDocument::FitLabelThickness(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  if (object != nullptr && DesignKind::IsText(object->kind))
    PlaceObject(*object, FittedLabelBounds(*object, PrintLineHeight(*object), true));
}

void DesignerDocument::GrowLabelToText(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  // A word-wrapped text is left out because it breaks its lines to its width and is not meant to
  // be as long as its caption.
  if (object == nullptr || object->wordWrap || !DesignKind::IsText(object->kind)) return;
  PlaceObject(*object, GrowLabelBounds(object->bounds, object->angle, PrintTextWidth(*object)));
}

void DesignerDocument::FitTextToCaption(int objectId) {
  // Made current first, so that the placements below also send CurrentObjectPlaced.
  Fcomponent = objectId;
  FitLabelToFont(objectId);
  DesignObject *text = FindDesignObject(layout_, objectId);
  if (text == nullptr) return;
  // The height is the one just fitted and the top left corner stays. The width is set outright, so
  // the text may become narrower as well as wider.
  PlaceObject(*text, QRect(text->bounds.topLeft(), QSize(PrintTextWidth(*text), text->bounds.height())));
}

bool DesignerDocument::KeepPictureProportions(int objectId, QSize pictureSize, bool withHandle) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  // False stands both for an object that does not exist and for one whose bounds were already
  // right; neither sends a notice.
  if (object == nullptr || !::KeepPictureProportions(*object, pictureSize)) return false;
  const QList<int> ids{objectId};
  Notify([&ids](DocumentObserver &o) { o.ObjectsChanged(ids, ObjectChange::Placed); });
  if (withHandle) SyncHandles();
  return true;
}

RotationResult DesignerDocument::RotateObject(int objectId, int angle) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  if (object == nullptr) return RotationResult();
  const RotationResult result = RotateDesignObject(*object, angle);
  // An unknown id or a turn that did not take place leaves the views alone; the caller learns it
  // from the result.
  if (result.turned) {
    const QList<int> ids{objectId};
    Notify([&ids](DocumentObserver &o) { o.ObjectsChanged(ids, ObjectChange::Turned); });
  }
  return result;
}

void DesignerDocument::AlignSelection(int code) {
  // Lining up baselines needs the ascent of each text's print font, which the document measures,
  // so this code takes its own path with a callback.
  if (code == 4012)
    registry_.AlignTextBaselines([this](const DesignObject &object) { return PrintFontAscent(object); });
  else
    registry_.AlignSelection(code);
  ObjectsChanged(SelectedIds());
}

void DesignerDocument::SetSelectionGroup(bool on) {
  ::SetSelectionGroup(
      layout_, registry_, on, [this](const DesignObject &object) { return PrintTextWidth(object); },
      [this](const DesignObject &object) { return PrintFontAscent(object); });
  // The notice names every object of the layout, selected or not. The stacking order changes after
  // it and has its own notice.
  QList<int> ids;
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) ids.append(object->id);
  Notify([&ids](DocumentObserver &o) { o.ObjectsChanged(ids, ObjectChange::Placed); });
  BringSelectionToFront();
}

void DesignerDocument::ArrangeGroup(const QString &group) {
  // The order is settled before the texts are laid out edge to edge, since their places follow
  // from it, and the baselines come last. The handles are synced only then, when the bounds are
  // final, and just before the notice that shows them.
  OrderGroup(layout_, registry_, group);
  LayOutGroup(layout_, registry_, group, [this](const DesignObject &object) { return PrintTextWidth(object); });
  registry_.AlignTextBaselines([this](const DesignObject &object) { return PrintFontAscent(object); });
  QList<int> members;
  for (const std::unique_ptr<DesignObject> &object : layout_.objects)
    if (GroupOf(*object) == group) members.append(object->id);
  registry_.SyncHandlesToObjects();
  ObjectsChanged(members, ObjectChange::Properties);
  Notify([](DocumentObserver &o) { o.StackingChanged(); });
}

// The four stacking commands share this, so none of them can forget the notice. They pass the free
// function with a leading ::, because inside the class the plain name means the member.
void DesignerDocument::Restack(void (*order)(DesignLayout &, const ObjectRegistry &)) {
  order(layout_, registry_);
  Notify([](DocumentObserver &o) { o.StackingChanged(); });
}

void DesignerDocument::SendSelectionToBack() { Restack(::SendSelectionToBack); }

void DesignerDocument::SendSelectionBackOneStep() { Restack(::SendSelectionBackOneStep); }

void DesignerDocument::BringSelectionToFront() { Restack(::BringSelectionToFront); }

void DesignerDocument::BringSelectionForwardOneStep() { Restack(::BringSelectionForwardOneStep); }

void DesignerDocument::ChangeSelection(std::initializer_list<int> kinds,
                                       const std::function<void(DesignObject &)> &change,
                                       const std::function<void(DesignObject &)> &fitted) {
  // The states of the whole selection are captured, also of objects whose kind is not in kinds.
  // This must come before the first change, or undo would bring back the changed state.
  CaptureUndoState(int(UndoKind::Property));
  SetModified(true);
  for (DesignObject *object : SelectedOfKinds(kinds)) {
    change(*object);
    registry_.SyncHandlesToObjects();
    ObjectsChanged({object->id}, ObjectChange::Properties);
    // Runs after the change, so that it measures with the new font or caption, and before
    // RecordLayoutChange, so that redo brings back the fitted bounds too.
    if (fitted) fitted(*object);
  }
  RecordLayoutChange(int(UndoKind::Property));
}

// --- The history --------------------------------------------------------------------

UndoObjectState DesignerDocument::UndoStateOf(int objectId, UndoKind kind) const {
  UndoObjectState state;
  const DesignObject *object = FindDesignObject(layout_, objectId);
  // An object that is gone gives a state as it is first made, with no id filled in.
  if (object == nullptr) return state;
  state.id = quint64(objectId);
  state.bounds = object->bounds;
  state.keyText = object->keyText;
  if (kind == UndoKind::Property) {
    QVector<int> kinds;
    for (const SelectionHandle &entry : registry_.Handles())
      if (const DesignObject *selected = FindDesignObject(layout_, entry.objectId)) kinds.append(selected->kind);
    // The page follows the whole selection, not this object alone. With nothing selected the
    // object's own kind decides.
    if (kinds.isEmpty()) kinds.append(object->kind);
    state.properties = ObjectPropertySnapshot(*object, PropertyPageOfSelection(kinds));
  }
  // A deletion needs the line to make the object again, and a property change to put its record
  // back. The other kinds get along with bounds and key text.
  if (kind == UndoKind::Property || kind == UndoKind::Delete) state.layoutLine = ObjectToText(layout_, *object);
  return state;
}

QVector<UndoObjectState> DesignerDocument::SelectionUndoStates(UndoKind kind) const {
  QVector<UndoObjectState> states;
  for (const SelectionHandle &entry : registry_.Handles()) states.append(UndoStateOf(entry.objectId, kind));
  return states;
}

void DesignerDocument::CaptureUndoState(int kind) {
  // Codes outside 1 to 5 are ignored. A deletion has nothing to capture ahead, because
  // RecordLayoutChange takes its states itself.
  if (kind < 1 || kind > 5 || kind == int(UndoKind::Delete)) return;
  undoIds_ = SelectedIds();
  undo_.CaptureUndoState(UndoKind(kind), SelectionKindWords(), SelectionUndoStates(UndoKind(kind)));
}

void DesignerDocument::RecordLayoutChange(int kind) {
  if (kind < 1 || kind > 5) return;
  if (kind == int(UndoKind::Delete)) {
    // Deleting with nothing selected adds no entry, though HistoryChanged is still sent.
    if (registry_.SelectionCount() > 0)
      undo_.RecordDeletion(SelectionKindWords(), SelectionUndoStates(UndoKind::Delete));
  } else {
    // The objects captured before the change, even when the change altered
    // the selection (a Shift press takes a handle away).
    QVector<UndoObjectState> after;
    for (int id : std::as_const(undoIds_)) after.append(UndoStateOf(id, UndoKind(kind)));
    undo_.RecordLayoutChange(UndoKind(kind), after);
  }
  Notify([](DocumentObserver &o) { o.HistoryChanged(); });
}

void DesignerDocument::ClearUndoHistory() {
  undo_.Clear();
  // The ids of a capture still waiting for its change go as well, so that a later
  // RecordLayoutChange does not look them up in another layout.
  undoIds_.clear();
  Notify([](DocumentObserver &o) { o.HistoryChanged(); });
}

bool DesignerDocument::Undo() {
  // The history does the work by calling back into this document as its UndoTarget, so the
  // overrides below have already sent their notices when HistoryChanged follows. That one is sent
  // even when there was nothing to undo.
  const bool done = undo_.UndoLayoutChange(*this);
  Notify([](DocumentObserver &o) { o.HistoryChanged(); });
  return done;
}

bool DesignerDocument::Redo() {
  const bool done = undo_.RedoLayoutChange(*this);
  Notify([](DocumentObserver &o) { o.HistoryChanged(); });
  return done;
}

bool DesignerDocument::HasObject(quint64 id) const {
  return id != 0 && FindDesignObject(layout_, int(id)) != nullptr;
}

void DesignerDocument::ApplyObjectState(UndoKind kind, const UndoObjectState &state) {
  const int id = int(state.id);
  DesignObject *object = FindDesignObject(layout_, id);
  if (object == nullptr) return;
  if (kind == UndoKind::Property) {
    // The record as it was (what a save writes); the views show it anew.
    if (!state.layoutLine.isEmpty()) TextToObject(layout_, state.layoutLine, object);
    // Set after the layout line has been read into the object, so that the recorded bounds and key
    // text win over those the line gives.
    object->bounds = state.bounds;
    object->keyText = state.properties.keyText;
  } else {
    // The whole bounds: a drag on a sizing square is recorded as a move.
    object->bounds = state.bounds;
    object->keyText = state.keyText;
  }
  const QList<int> ids{id};
  // Restored has the views make pictures and rich texts anew, which a property change can require;
  // for the other kinds a new placing is enough.
  const ObjectChange change = kind == UndoKind::Property ? ObjectChange::Restored : ObjectChange::Placed;
  Notify([&ids, change](DocumentObserver &o) { o.ObjectsChanged(ids, change); });
  SyncHandles();
}

void DesignerDocument::ClearSelection() { ClearObjectRegistry(); }

quint64 DesignerDocument::RemakeObject(const QString &layoutLine) {
  Fcomponent = 0;
  // Back to the selection tool, so that no creation tool stays active while the history puts
  // objects back.
  FToolType = 100;
  DesignObject *object = AddObjectFromLine(layoutLine);
  if (object == nullptr) return 0;
  // The remade object joins the selection, and its id goes back to the history; 0 tells that the
  // line made no object.
  SelectObject(object->id);
  return quint64(object->id);
}

void DesignerDocument::DeleteObject(quint64 id) {
  // Deleting works on the selection, so the selection is set aside, the one object selected and
  // deleted, and the rest selected again in their order: with 4, 7 and 9 selected, deleting 7
  // leaves 4 and 9. The registry is called directly, so the HandlesChanged of the document's own
  // methods is sent once, at the end.
  QList<int> others;
  for (const SelectionHandle &entry : registry_.Handles())
    if (entry.objectId != int(id)) others.append(entry.objectId);
  registry_.ClearObjectRegistry();
  registry_.SelectObject(int(id));
  DeleteSelectedObjects();
  for (int other : std::as_const(others)) registry_.SelectObject(other);
  Notify([](DocumentObserver &o) { o.HandlesChanged(); });
}

void DesignerDocument::RefreshAfterUndo() {
  // Set before the notice, because the panels that follow HistoryApplied show the current object.
  Fcomponent = registry_.SelectionCount() > 0 ? registry_.SelectedObjectAt(0) : 0;
  Notify([](DocumentObserver &o) { o.HistoryApplied(); });
}

// --- Copy and paste ---------------------------------------------------------------------

QString DesignerDocument::SelectionCopyText() {
  // The ids are fixed first and the lines are then made from that snapshot. Objects that no longer
  // exist or give an empty line are left out of the copy.
  registry_.SnapshotSelection();
  QStringList lines;
  for (int id : registry_.Snapshot())
    if (const DesignObject *object = FindDesignObject(layout_, id)) {
      const QString line = ObjectToText(layout_, *object);
      if (!line.isEmpty()) lines.append(line);
    }
  return CopyObjectLines(windowId_, lines, layout_.logos, pasteState_);
}

PasteOutcome DesignerDocument::PasteCopyText(const QString &text) {
  QStringList lines;
  const PasteOutcome outcome = PasteObjectContainer(text, windowId_, layout_.logos, pasteState_, &lines);
  // Anything but Pasted leaves before the selection, the tool or the layout is touched.
  if (outcome != PasteOutcome::Pasted) return outcome;
  // Emptied first, so that the selection holds just the pasted objects afterwards and they can be
  // moved together.
  ClearObjectRegistry();
  FToolType = 100;
  // The pictures are in the logo store now: pasted fixed pictures find them
  // there by name.
  layout_.fromContainer = true;
  for (const QString &line : std::as_const(lines)) {
    Fcomponent = 0;
    if (DesignObject *object = AddObjectFromLine(line)) SelectObject(object->id);
  }
  // The first pasted object becomes the current one, not the last. It is 0 when none of the lines
  // made an object.
  Fcomponent = registry_.SelectionCount() > 0 ? registry_.SelectedObjectAt(0) : 0;
  SetModified(true);
  return outcome;
}
