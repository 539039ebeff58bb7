// The designer window's commands on the selection and the view: the
// handles' mouse events around the registry, delete, alignment and groups,
// stacking, rotation, the not-print flag, moving by a distance, the prompt
// text, the picture export, paste from other programs and the wheel.
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "designer/core/data_fields.h"
#include "designer/core/object_groups.h"
#include "designer/core/object_rotation.h"
#include "designer/core/special_text.h"
#include "designer/core/undo_history.h"
#include "designer/core/units.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/small_dialogs.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/rotation.h"
#include "layout_engine/view/ex_shape.h"
#include "layout_engine/view/rotate_label.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

bool IsTextKind(int kind) {
  return kind == DesignKind::FixedText || kind == DesignKind::DataText || kind == DesignKind::Text;
}

bool IsPictureKind(int kind) {
  return kind == DesignKind::FixedPicture || kind == DesignKind::Photo || kind == DesignKind::BarcodePicture ||
         kind == DesignKind::RichText;
}

QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

void SetEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

}  // namespace

// --- The panels -----------------------------------------------------------

void TMain::SetObjInfo() { ShowPropertyPanel(); }

void TMain::SetObjPos() {
  if (Fcomponent != 0) ShowCurrentObjectPosition();
}

void TMain::UpdateHintPos() {
  for (const SelectionHandle &entry : registry_.Handles()) {
    DesignObject *object = FindDesignObject(layout_, entry.objectId);
    if (object == nullptr) continue;
    SetEntry(*object, "top", PixelsToMM(object->bounds.top(), layout_.zoom));
    SetEntry(*object, "lft", PixelsToMM(object->bounds.left(), layout_.zoom));
    SetEntry(*object, "wid", PixelsToMM(object->bounds.width(), layout_.zoom));
    SetEntry(*object, "hei", PixelsToMM(object->bounds.height(), layout_.zoom));
  }
}

bool TMain::CanGroupSelection(int mode) const {
  const int n = registry_.SelectionCount();
  if (n < (mode == 1 ? 2 : 1)) return false;
  for (const SelectionHandle &entry : registry_.Handles()) {
    const DesignObject *object = FindDesignObject(const_cast<DesignLayout &>(layout_), entry.objectId);
    if (object == nullptr || object->kind != DesignKind::Text) return false;
    if (mode == 0 && !IsGrouped(*object)) return false;
  }
  return true;
}

void TMain::UpdateSelectionCommands() {
  const int n = registry_.SelectionCount();
  Copy1->setEnabled(n >= 1);
  Delete1->setEnabled(n >= 1);
  if (QAction *group = pmAlign->findChild<QAction *>(QStringLiteral("miAlignGroup")))
    group->setEnabled(CanGroupSelection(1));
  if (QAction *ungroup = pmAlign->findChild<QAction *>(QStringLiteral("miAlignUnGroup")))
    ungroup->setEnabled(CanGroupSelection(0));
  btAlign->setEnabled(n > 1);
  const DesignObject *current = FindDesignObject(layout_, Fcomponent);
  const int kind = current ? current->kind : 0;
  const bool turnable = n > 0 && current != nullptr && kind != DesignKind::RichText &&
                        (IsTextKind(kind) || IsPictureKind(kind) || kind == DesignKind::Shape ||
                         kind == DesignKind::CardObject);
  btRotLeft->setEnabled(turnable);
  btRotRight->setEnabled(turnable);
  for (QWidget *position : std::initializer_list<QWidget *>{laPosX, laPosY, laPosW, laPosH, eLeft, eTop, eWidth, eHeight})
    position->setEnabled(n >= 1);
  for (QWidget *stacking : std::initializer_list<QWidget *>{btToBack, btToFront, ckNotPrint, btNotPrint})
    stacking->setEnabled(n >= 1);
  const bool opaque = n == 1 && current != nullptr && (IsTextKind(kind) || IsPictureKind(kind) || kind == DesignKind::Shape) &&
                      Entry(*current, "btp").compare(QLatin1String("QrCode"), Qt::CaseInsensitive) != 0;
  btOpacity->setEnabled(opaque);
  laOpacity->setEnabled(opaque);
  laOpacityLabel->setEnabled(opaque);
}

void TMain::ShHookDragDrop() {
  if (registry_.SelectionCount() > 0) Fcomponent = registry_.SelectedObjectAt(0);
  UpdateSelectionCommands();
  SetObjInfo();
}

// --- The handles' mouse events --------------------------------------------

void TMain::ShHookMouseDown(TExShapeAtt *handle, Qt::MouseButton button, bool shift, int x, int y) {
  if (button == Qt::RightButton) {
    pmObjectPopup();
    pmObject->popup(QCursor::pos());
    return;
  }
  CaptureUndoState(int(UndoKind::Move));
  HandleMouseDown(handle, shift, x, y);
}

void TMain::ShHookMouseMove(TExShapeAtt *handle, int x, int y) {
  HandleMouseMove(handle, x, y);
  if (registry_.DragActive) {
    SetObjPos();
    SetModified(true);
  }
  // The rulers' pointer markers follow.
  pCardMouseMove(Qt::NoModifier, handle->x() + x, handle->y() + y);
}

void TMain::ShHookMouseUp(Qt::MouseButton button) {
  const int zone = registry_.Zone;
  const bool openEditor = registry_.HandleMouseUp();
  SyncSelectionControls();
  UpdateHintPos();
  if (registry_.SelectionCount() == 1) {
    const int id = registry_.SelectedObjectAt(0);
    DesignObject *object = FindDesignObject(layout_, id);
    if (openEditor) {
      PlaceRtfEditor(id, true);
      const int h = ScrollBox1->horizontalScrollBar()->value();
      const int v = ScrollBox1->verticalScrollBar()->value();
      if (TTransparentRichEdit *editor = RtfEditorOf(id)) editor->setFocus();
      ScrollBox1->horizontalScrollBar()->setValue(h);
      ScrollBox1->verticalScrollBar()->setValue(v);
      return;
    }
    if (object != nullptr) {
      Fcomponent = id;
      RefreshBarcodeImage(id);
      if (zone != 0 && object->kind != DesignKind::BarcodePicture && IsPictureKind(object->kind))
        KeepCurrentPictureProportions();
      if (IsTextKind(object->kind)) FitLabelToFont();
      Fcomponent = id;
      ClearObjectRegistry();
      SelectObject(id);
      SetObjPos();
    }
  }
  RefreshSelectedImages();
  eTrap->setFocus();
  UpdateSelectionCommands();
  if (registry_.SelectionCount() == 1 && IsPictureKind(FindDesignObject(layout_, Fcomponent) ? FindDesignObject(layout_, Fcomponent)->kind : 0))
    SetObjInfo();
  RecordLayoutChange(int(UndoKind::Move));
  // A second click on a text within the double-click time opens its editor.
  const DesignObject *current = FindDesignObject(layout_, Fcomponent);
  if (button == Qt::LeftButton && current != nullptr && IsTextKind(current->kind)) {
    if (FLabClick.isValid() && FLabClick.elapsed() < QApplication::doubleClickInterval())
      EditTextOfObject(Fcomponent, false);
    else
      FLabClick.start();
  }
}

// --- Delete -----------------------------------------------------------------

bool TMain::DeleteObj() {
  bool deleted = false;
  if (MsgBoxExt(LangText(QStringLiteral("Do you want to delete the selected objects?"),
                         QStringLiteral("Vill du ta bort de markerade objekten?")),
                MB_ICONQUESTION | MB_YESNO, 0) == IDYES) {
    RecordLayoutChange(int(UndoKind::Delete));
    DeleteSelectedObjects();
    Fcomponent = 0;
    SetModified(true);
    deleted = true;
  }
  SetObjInfo();
  UpdateSelectionCommands();
  return deleted;
}

void TMain::Delete1Click() {
  QWidget *focus = QApplication::focusWidget();
  const QString name = focus ? focus->objectName() : QString();
  if (name == QLatin1String("rePhotoData") || focus == eLeft || focus == eTop || focus == eWidth || focus == eHeight) {
    if (auto *edit = qobject_cast<QLineEdit *>(focus)) edit->del();
    else if (auto *text = qobject_cast<QTextEdit *>(focus)) text->textCursor().removeSelectedText();
    return;
  }
  static const QStringList keep = {QStringLiteral("cbFontName"),    QStringLiteral("cbFontSize"),
                                   QStringLiteral("cbRtfFontName"), QStringLiteral("cbRtfFontSize"),
                                   QStringLiteral("seShapeLine"),   QStringLiteral("cbCardType"),
                                   QStringLiteral("cbBarType")};
  if (keep.contains(name) || dynamic_cast<TTransparentRichEdit *>(focus) != nullptr) return;
  DeleteObj();
}

// --- Alignment, groups and stacking ----------------------------------------

void TMain::miAlignClick(QAction *item) {
  const int code = item->data().toInt();
  if (code == 0 || code == 1) {
    btGroupClick(code);
    return;
  }
  btAlign->setProperty("tag", code);
  btAlign->setText(item->text());
  ToolButton8Click();
}

void TMain::ToolButton8Click() {
  const int code = btAlign->property("tag").toInt();
  CaptureUndoState(int(UndoKind::MoveResize));
  AlignSelection(code);
  UpdateHintPos();
  if (code == 4012)
    UpdateSelectionCommands();
  else
    SetModified(true);
  RecordLayoutChange(int(UndoKind::MoveResize));
}

void TMain::btGroupClick(int tag) {
  SetSelectionGroup(tag == 1);
  SetModified(true);
  UpdateSelectionCommands();
}

void TMain::StackSelection(int icon) {
  if (Fcomponent == 0) return;
  SetModified(true);
  switch (icon) {
    case 29: BringSelectionForwardOneStep(); break;
    case 30: SendSelectionBackOneStep(); break;
    case 31: BringSelectionToFront(); break;
    case 32: SendSelectionToBack(); break;
    default: break;
  }
  imBG->lower();
}

void TMain::shToBackMouseDown(int tag, bool shift) {
  if (tag == 1) StackSelection(shift ? 30 : 32);
  else if (tag == 2) StackSelection(shift ? 29 : 31);
}

// --- Rotation ----------------------------------------------------------------

void TMain::RotateObject(int objectId, int angle) {
  DesignObject *object = FindDesignObject(layout_, objectId);
  QWidget *control = ControlOf(objectId);
  if (object == nullptr || control == nullptr) return;
  auto *image = dynamic_cast<ImageControl *>(control);
  if (image != nullptr && angle > 500 && HasImageEffects(image->picture())) RestoreImageFromCache(*image, true);
  const RotationResult result = RotateDesignObject(*object, angle);
  if (!result.turned) return;
  if (auto *label = dynamic_cast<TzrRotateLabel *>(control)) {
    label->setAngle(object->angle == 90    ? ang90
                    : object->angle == 180 ? ang180
                    : object->angle == 270 ? ang270
                                           : ang0);
  } else if (image != nullptr && result.bitmapAngle >= 0) {
    if (result.bitmapAngle != 0) RotateImagePicture(result.bitmapAngle, image->picture());
    image->picture().Hint = object->keyText;
  } else if (auto *shape = dynamic_cast<TExShape *>(control); shape && object->kind == DesignKind::Shape) {
    shape->setShape(TShapeType(object->figure));
  }
  control->setGeometry(object->bounds);
  if (TTransparentRichEdit *editor = RtfEditorOf(objectId)) editor->setGeometry(object->bounds);
  control->update();
}

void TMain::spRot90LeftClick(int tag) {
  if (registry_.SelectionCount() == 0 && Fcomponent != 0) SelectObject(Fcomponent);
  if (registry_.SelectionCount() == 0) return;
  // One turn of the selection is one entry of the history.
  CaptureUndoState(int(UndoKind::Property));
  if (registry_.SelectionCount() < 2) {
    RotateObject(Fcomponent, tag + 1000);
    const int current = Fcomponent;
    ClearObjectRegistry();
    SelectObject(current);
  } else {
    QList<int> ids;
    QList<QRect> before, after;
    for (const SelectionHandle &entry : registry_.Handles()) {
      const DesignObject *object = FindDesignObject(layout_, entry.objectId);
      if (object == nullptr) continue;
      ids.append(entry.objectId);
      before.append(object->bounds);
    }
    for (int id : ids) {
      RotateObject(id, tag + 1000);
      after.append(FindDesignObject(layout_, id)->bounds);
    }
    const QList<QRect> placed = RotateBlockBounds(before, after, tag);
    for (int i = 0; i < ids.size(); ++i) {
      DesignObject *object = FindDesignObject(layout_, ids[i]);
      object->bounds = placed[i];
      if (QWidget *control = ControlOf(ids[i])) control->setGeometry(placed[i]);
      if (TTransparentRichEdit *editor = RtfEditorOf(ids[i])) editor->setGeometry(placed[i]);
    }
    registry_.SyncHandlesToObjects();
    SyncSelectionControls();
  }
  // The key texts and the position boxes follow the turned boxes.
  UpdateHintPos();
  SetObjInfo();
  SetObjPos();
  RefreshSelectedImages();
  SetModified(true);
  RecordLayoutChange(int(UndoKind::Property));
}

// --- The not-print flag ------------------------------------------------------

void TMain::ShowNotPrintState() {
  const QSignalBlocker blocker(ckNotPrint);
  ckNotPrint->setTristate(false);
  for (int i = 0; i < registry_.SelectionCount(); ++i) {
    const DesignObject *object = FindDesignObject(layout_, registry_.SelectedObjectAt(i));
    if (object == nullptr) continue;
    const bool notPrinted = Entry(*object, "prn") == QLatin1String("0");
    if (i == 0) {
      ckNotPrint->setCheckState(notPrinted ? Qt::Checked : Qt::Unchecked);
    } else if (notPrinted != (ckNotPrint->checkState() == Qt::Checked)) {
      ckNotPrint->setTristate(true);
      ckNotPrint->setCheckState(Qt::PartiallyChecked);
      break;
    }
  }
}

void TMain::ckNotPrintClick() {
  if (!ckNotPrint->hasFocus()) return;
  const QString value = ckNotPrint->checkState() == Qt::Checked ? QStringLiteral("0") : QStringLiteral("1");
  for (const SelectionHandle &entry : registry_.Handles())
    if (DesignObject *object = FindDesignObject(layout_, entry.objectId)) {
      SetEntry(*object, "prn", value);
      UpdateControlHint(object->id);
    }
}

// --- Move by a distance, the prompt text -------------------------------------

void TMain::miMoveClick() {
  const QString answer = ShowMoveDialog();
  if (answer.isEmpty()) return;
  const int dx = MMToPixels(GetTabField(0, answer), layout_.zoom);
  const int dy = MMToPixels(GetTabField(1, answer), layout_.zoom);
  registry_.MoveSelection(dx, dy);
  SyncSelectionControls();
  UpdateHintPos();
}

void TMain::miLabelTextClick() {
  DesignObject *object = FindDesignObject(layout_, Fcomponent);
  if (object == nullptr) return;
  const QString current = FieldNameToCaption(Entry(*object, "dbl"), layout_.fields);
  const QString answer = ShowTextAsLabelDialog(current, GetDataFields());
  if (answer == QLatin1String("-1")) return;
  SetEntry(*object, "dbl", answer.isEmpty() ? QString() : FieldCaptionToName(answer, layout_.fields));
  UpdateControlHint(object->id);
}

// --- Pictures out --------------------------------------------------------------

void TMain::miExportImageClick() {
  const DesignObject *object = FindDesignObject(layout_, Fcomponent);
  if (object == nullptr) return;
  const QString fln = Entry(*object, "fln");
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Exportera bild");
  request.fileName = QFileInfo(fln).fileName();
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  QByteArray bytes;
  const std::optional<QByteArray> stored =
      layout_.logos.isEmpty() ? std::nullopt : layout_.logos.LoadLogoStream(QFileInfo(fln).fileName());
  if (stored && !stored->isEmpty()) {
    bytes = *stored;
  } else {
    QFile source(ResolvePathNoCase(ExpandRelativePath(fln)));
    if (!source.exists() || !source.open(QIODevice::ReadOnly)) return;
    bytes = source.readAll();
  }
  QSaveFile target(chosen.first());
  if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
    MsgBox(QStringLiteral("Kunde inte spara %1: %2").arg(chosen.first(), target.errorString()), MB_ICONERROR);
}

// --- Copy and paste ----------------------------------------------------------

void TMain::Copy1Click() {
  auto *data = new QMimeData;
  data->setText(SelectionCopyText());
  if (Fcomponent != 0) {
    for (const SelectionHandle &entry : registry_.Handles()) {
      const DesignObject *object = FindDesignObject(layout_, entry.objectId);
      auto *image = dynamic_cast<ImageControl *>(ControlOf(entry.objectId));
      if (object == nullptr || image == nullptr || object->kind == DesignKind::RichText) continue;
      const QImage picture = image->picture().toImage();
      if (!picture.isNull()) data->setImageData(picture);
    }
  }
  QGuiApplication::clipboard()->setMimeData(data);
}

// --- Paste from other programs ---------------------------------------------

namespace {

QString UniqueClipImageName(const LogoStore &store, const QString &extension) {
  const QStringList names = store.names();
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("ClipImage_%1.%2").arg(n).arg(extension);
    bool taken = false;
    for (const QString &existing : names) taken = taken || existing.compare(name, Qt::CaseInsensitive) == 0;
    if (!taken) return name;
  }
}

QString StyleText(const DesignFont &font) {
  switch (font.style & 3) {
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    case 3: return QStringLiteral("3");
    default: return QStringLiteral("0");
  }
}

}  // namespace

QSize TMain::FitToCard(QSize size) const {
  // Halved until both fit; a half of 1 rounds to 0, so this ends for any card.
  while (size.width() > pCard->width() || size.height() > pCard->height())
    size = QSize(int(RoundHalfEven(size.width() / 2.0)), int(RoundHalfEven(size.height() / 2.0)));
  return size;
}

DesignObject *TMain::AddObjectFromLine(const QString &line) {
  DesignObject *object = TextToObject(layout_, line);
  if (object == nullptr) return nullptr;
  AddObjectControl(*object);
  return object;
}

void TMain::Paste1Click() {
  if (!Paste1->isEnabled()) return;
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return;
  if (PasteCopyText(data->text())) return;
  if (qobject_cast<QTextEdit *>(QApplication::focusWidget()) != nullptr) return;
  const QString answer = ShowPasteSpecialDialog();
  if (answer.isEmpty()) return;
  const bool text = GetTabField(0, answer) == QLatin1String("1");
  const bool metafile = GetTabField(1, answer) == QLatin1String("1");
  const bool bitmap = GetTabField(2, answer) == QLatin1String("1");
  const double z = layout_.zoom;
  if (text) {
    const QStringList lines = data->text().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    ClearObjectRegistry();
    const QString saved = lListObject->text();
    lListObject->setFont(DesignQFont(layout_.lastFont));
    int x0 = 0, y0 = 0;
    for (int i = 0; i < lines.size(); ++i) {
      lListObject->setText(lines[i]);
      const QSize size = lListObject->sizeHint();
      if (i == 0) {
        x0 = (pCard->width() - size.width()) / 2;
        y0 = (pCard->height() - int(lines.size()) * (size.height() + 1)) / 2;
      }
      const DesignFont &font = layout_.lastFont;
      const QString line =
          QStringLiteral("typftx\tlft%1\ttop%2\twid%3\thei%4\tfnm%5\tfsz%6\tfsp%7\tfst%8\tcol%9\tdat")
              .arg(PixelsToMM(x0, z), PixelsToMM((size.height() + 1) * i + y0, z), PixelsToMM(size.width(), z),
                   PixelsToMM(size.height() + 1, z), font.name, PixelsToMM(qAbs(font.height), z),
                   QString::number(qRound(qAbs(font.height) * 72.0 / 96.0)), StyleText(font),
                   QString::number(font.color)) +
          lines[i];
      Fcomponent = 0;
      FToolType = 100;
      if (DesignObject *object = AddObjectFromLine(line)) {
        Fcomponent = object->id;
        SelectObject(object->id);
      }
    }
    lListObject->setText(saved);
  }
  QPoint pictureAt(-1, -1);
  const auto pastePicture = [&](const QByteArray &bytes, const QString &extension, QSize natural, QPoint offset) {
    layout_.logos.PrepareLogoDir(false);
    const QString name = UniqueClipImageName(layout_.logos, extension);
    layout_.logos.StoreLogoFile(name, bytes);
    const QSize size = FitToCard(natural);
    QPoint at((pCard->width() - size.width()) / 2, (pCard->height() - size.height()) / 2);
    at += offset;
    const QString line = QStringLiteral("typfim\tlft%1\ttop%2\twid%3\thei%4\trat1\tang0\tdat%5")
                             .arg(PixelsToMM(at.x(), z), PixelsToMM(at.y(), z), PixelsToMM(size.width(), z),
                                  PixelsToMM(size.height(), z), name);
    ClearObjectRegistry();
    layout_.fromContainer = true;
    Fcomponent = 0;
    FToolType = 100;
    if (DesignObject *object = AddObjectFromLine(line)) {
      Fcomponent = object->id;
      SelectObject(object->id);
    }
    return at;
  };
  if (metafile) {
    const QString format = data->hasFormat(QStringLiteral("image/x-emf")) ? QStringLiteral("image/x-emf")
                                                                          : QStringLiteral("image/x-wmf");
    const QByteArray bytes = data->data(format);
    Picture picture;
    LoadMetafileIntoPicture(picture, bytes, QString());
    pictureAt = pastePicture(bytes, format.right(3), picture.size(), QPoint());
  }
  if (bitmap) {
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    pastePicture(bytes, QStringLiteral("bmp"), image.size(), metafile ? QPoint(8, 8) : QPoint());
  }
  if (text || metafile || bitmap) {
    SetModified(true);
    UpdateSelectionCommands();
  }
}

// --- The view ---------------------------------------------------------------------

void TMain::FormMouseWheel(int delta, bool shift) {
  QScrollBar *bar = shift ? ScrollBox1->horizontalScrollBar() : ScrollBox1->verticalScrollBar();
  const int lines = QApplication::wheelScrollLines() * qMax(1, qAbs(delta) / 120);
  for (int i = 0; i < lines; ++i)
    bar->triggerAction(delta < 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  AlignRulers();
}

void TMain::pmObjectPopup() {
  const int n = registry_.SelectionCount();
  const DesignObject *object = n == 1 ? FindDesignObject(layout_, registry_.SelectedObjectAt(0)) : nullptr;
  const bool fixedPicture = object != nullptr && object->kind == DesignKind::FixedPicture;
  const bool text = object != nullptr && object->kind == DesignKind::Text;
  for (QAction *item : pmObject->actions()) {
    const QString name = item->objectName();
    if (name == QLatin1String("miExportImage") || name == QLatin1String("miExportSeparator")) item->setVisible(fixedPicture);
    if (name == QLatin1String("miLabelText") || name == QLatin1String("miLabelSeparator")) item->setVisible(text);
  }
  pmObjectAlign->setEnabled(n > 1);
}
