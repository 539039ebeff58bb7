// The card surface's keyboard: the window's key handler (arrows move and
// size the selection, Delete, Ctrl+C and Ctrl+V reach the commands), the
// four position boxes, fitting a text object to its font and caption, and
// the background picture's popup.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/tagged_records.h"
#include "designer/core/label_fitting.h"
#include "designer/core/undo_history.h"
#include "designer/core/units.h"
#include "designer/ui/designer_window.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"

namespace {

// The property panel's text fields, and every other control that edits a
// text (a rich text's editor on the card, a position box): arrows there
// move the caret or choose characters, not the selection. The key trap is
// no such field.
bool IsPropertyField(const QWidget *focus, const QWidget *keyTrap) {
  static const QStringList names = {
      QStringLiteral("cbFontName"), QStringLiteral("cbFontSize"), QStringLiteral("cbRtfFontName"),
      QStringLiteral("cbRtfFontSize"), QStringLiteral("edExtraSpace"), QStringLiteral("eFileName"),
      QStringLiteral("seShapeLine"), QStringLiteral("cbCardType"), QStringLiteral("cbBarType"),
      QStringLiteral("reBarData"), QStringLiteral("rePhotoData"), QStringLiteral("edCombo")};
  if (focus == nullptr || focus == keyTrap) return false;
  if (names.contains(focus->objectName())) return true;
  for (const QWidget *widget = focus; widget != nullptr; widget = widget->parentWidget()) {
    if (widget == keyTrap) return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
      return true;
    if (const auto *box = qobject_cast<const QComboBox *>(widget)) return box->isEditable();
  }
  return false;
}

// Sees the window's events before their receivers and never takes one:
// the key handler runs once per key (for the focused control, not again
// for the parents a key is passed on to), a position box losing the focus
// applies its value, a right-button release on the background opens its
// popup.
class SurfaceKeyFilter : public QObject {
 public:
  explicit SurfaceKeyFilter(TMain &window) : window_(window) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget == nullptr || widget->window() != &window_) break;
        QWidget *focus = QApplication::focusWidget();
        if (widget != focus && !(focus == nullptr && widget == &window_)) break;
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        GuardUi([this, code, modifiers] { window_.eTrapKeyDown(code, modifiers); });
        break;
      }
      case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The window losing activation (a message box, another program)
        // leaves the box's focus where it is.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || applying_) break;
        for (QLineEdit *box : {window_.eLeft, window_.eTop, window_.eWidth, window_.eHeight})
          if (watched == box && window_.isVisible()) {
            applying_ = true;
            GuardUi([this, box] { window_.eLeftExit(box); });
            applying_ = false;
          }
        break;
      }
      case QEvent::MouseButtonRelease:
        if (watched == window_.imBG && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
          const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
          GuardUi([this] { window_.pmBgPopup(); });
          window_.pmBg->popup(at);
        }
        break;
      default: break;
    }
    return false;
  }

 private:
  TMain &window_;
  bool applying_ = false;
};

QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

void SetEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

const char *PositionKey(int tag) {
  switch (tag) {
    case 1: return "lft";
    case 2: return "top";
    case 3: return "wid";
    default: return "hei";
  }
}

int PositionMeasure(const QRect &bounds, int tag) {
  switch (tag) {
    case 1: return bounds.left();
    case 2: return bounds.top();
    case 3: return bounds.width();
    default: return bounds.height();
  }
}

}  // namespace

void TMain::BuildSurfaceKeys() {
  surfaceKeys_ = std::make_unique<SurfaceKeyFilter>(*this);
  QCoreApplication::instance()->installEventFilter(surfaceKeys_.get());
  for (QLineEdit *box : {eLeft, eTop, eWidth, eHeight})
    connect(box, &QLineEdit::returnPressed, this, [this] { eLeftKeyDown(Qt::Key_Return); });

  pmBg = new QMenu(this);
  pmBg->setObjectName(QStringLiteral("pmBg"));
  miExportBackground = pmBg->addAction(QStringLiteral("Exportera bakgrundsbild..."));
  miExportBackground->setObjectName(QStringLiteral("miExportBackground"));
  miBgLayoutProperties = pmBg->addAction(QStringLiteral("Layoutegenskaper..."));
  miBgLayoutProperties->setObjectName(QStringLiteral("miBgLayoutProperties"));
  pmBg->setDefaultAction(miBgLayoutProperties);
  connect(miExportBackground, &QAction::triggered, this, [this] { GuardUi([this] { miExportBackgroundClick(); }); });
  connect(miBgLayoutProperties, &QAction::triggered, this,
          [this] { GuardUi([this] { miBgLayoutPropertiesClick(); }); });
}

// --- Keys ----------------------------------------------------------------------

void TMain::eTrapKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QWidget *focus = QApplication::focusWidget();
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  if (arrow) {
    if (Fcomponent == 0 || IsPropertyField(focus, eTrap)) return;
    const int step = modifiers.testFlag(Qt::ShiftModifier) ? 1 : 4;
    const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    const int kind = int(ctrl ? UndoKind::Resize : UndoKind::Move);
    CaptureUndoState(kind);
    if (ctrl)
      registry_.ResizeSelection(dx, dy);
    else
      registry_.MoveSelection(dx, dy);
    SyncSelectionControls();
    UpdateHintPos();
    SetModified(true);
    SetObjPos();
    RecordLayoutChange(kind);
    RefreshSelectedImages();
    return;
  }
  if (key == Qt::Key_Delete) {
    // A text box that deletes its own selection gets the key alone, so the
    // selection goes once.
    const bool box = focus != nullptr && (focus == eLeft || focus == eTop || focus == eWidth || focus == eHeight ||
                                          focus->objectName() == QLatin1String("rePhotoData"));
    if (Fcomponent != 0 && !box) Delete1->trigger();
  } else if (ctrl && key == Qt::Key_C) {
    Copy1->trigger();
  } else if (ctrl && key == Qt::Key_V) {
    Paste1->trigger();
  }
}

// --- The position boxes ----------------------------------------------------------

void TMain::eLeftKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) eTrap->setFocus();
}

void TMain::eLeftExit(QLineEdit *box) {
  DesignObject *object = FindDesignObject(layout_, Fcomponent);
  if (object == nullptr || box->text().isEmpty()) return;
  const int tag = box->property("tag").toInt();
  const int kind = int(tag <= 2 ? UndoKind::Move : UndoKind::Resize);
  CaptureUndoState(kind);
  const int pixels = MMToPixels(box->text(), layout_.zoom);
  QSize picture;
  if (auto *image = dynamic_cast<ImageControl *>(ControlOf(object->id)))
    if (Entry(*object, "rat") == QLatin1String("1") || object->kind == DesignKind::Photo)
      picture = image->picture().size();
  const QRect before = object->bounds;
  object->bounds = ApplyPositionValue(before, tag, pixels, picture);
  const QString text = PixelsToMM(PositionMeasure(object->bounds, tag), layout_.zoom);
  box->setText(text);
  SetEntry(*object, PositionKey(tag), text);
  // A measure the proportions changed as well is written too, so that the
  // boxes show the object as it is.
  const int other = tag == 3 ? 4 : tag == 4 ? 3 : 0;
  if (other != 0 && PositionMeasure(before, other) != PositionMeasure(object->bounds, other))
    SetEntry(*object, PositionKey(other), PixelsToMM(PositionMeasure(object->bounds, other), layout_.zoom));
  PlaceControl(*object);
  SetObjPos();
  RefreshSelectedImages();
  RefreshBarcodeImage(object->id);
  const int current = object->id;
  ClearObjectRegistry();
  SelectObject(current);
  SetModified(true);
  RecordLayoutChange(kind);
}

void TMain::RefreshBarcodeImage(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  auto *image = dynamic_cast<ImageControl *>(ControlOf(objectId));
  if (object == nullptr || image == nullptr || object->kind != DesignKind::BarcodePicture) return;
  if (image->picture().size() != object->bounds.size()) LoadPicture(*object, *image);
}

// --- Fitting a text to its font and caption -----------------------------------------

void TMain::PlaceFittedObject(DesignObject &object, const QRect &bounds) {
  if (bounds == object.bounds) return;
  object.bounds = bounds;
  // The key text follows, so that the position boxes show the new size.
  if (!object.keyText.isEmpty())
    for (int tag = 1; tag <= 4; ++tag)
      SetEntry(object, PositionKey(tag), PixelsToMM(PositionMeasure(bounds, tag), layout_.zoom));
  PlaceControl(object);
  if (registry_.IsSelected(object.id)) {
    registry_.SyncHandlesToObjects();
    UpdateHandleControls();
  }
  if (object.id == Fcomponent) ShowCurrentObjectPosition();
}

namespace {

bool IsRotatedLabel(QWidget *control) { return dynamic_cast<TzrRotateLabel *>(control) != nullptr; }

// A text fitted to its font (line: the height of one of its printed lines):
// a word-wrapped one as tall as its lines when they need more than it has; a
// one-line one as thick as a line plus 1, keeping the edge its text stands
// on when keepEdge is set.
QRect FittedLabelBounds(const DesignObject &object, int line, bool keepEdge) {
  QRect bounds = object.bounds;
  if (object.wordWrap)
    bounds.setHeight(qMax(line * CaptionLineCount(object.caption), bounds.height()));
  else if (keepEdge)
    bounds = FitLabelThicknessBounds(bounds, object.angle, line + 1);
  else
    bounds = FitLabelToFontBounds(bounds, object.angle, line + 1);
  return bounds;
}

}  // namespace

void TMain::FitLabelToFont() {
  DesignObject *object = FindDesignObject(layout_, Fcomponent);
  if (object != nullptr && IsRotatedLabel(ControlOf(object->id)))
    PlaceFittedObject(*object, FittedLabelBounds(*object, PrintLineHeight(*object), false));
}

void TMain::FitLabelThickness(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  if (object != nullptr && IsRotatedLabel(ControlOf(objectId)))
    PlaceFittedObject(*object, FittedLabelBounds(*object, PrintLineHeight(*object), true));
}

void TMain::GrowLabelToText(int objectId) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  if (object == nullptr || object->wordWrap || !IsRotatedLabel(ControlOf(objectId))) return;
  PlaceFittedObject(*object, GrowLabelBounds(object->bounds, object->angle, PrintTextWidth(*object)));
}

// --- The background's popup ----------------------------------------------------------

void TMain::pmBgPopup() {
  const bool pictureFile = !layout_.background.isEmpty() && !layout_.isLabel && !layout_.isList;
  miExportBackground->setEnabled(pictureFile);
}

void TMain::miExportBackgroundClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Exportera bakgrund");
  request.fileName = QFileInfo(layout_.background).fileName();
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  if (!SaveImageControlToFile(&imBG->picture(), chosen.first(), 70))
    MsgBox(QStringLiteral("Kunde inte spara %1.").arg(chosen.first()), MB_ICONERROR);
}

void TMain::miBgLayoutPropertiesClick() { pCardDblClick(); }
