/*
 * Carries out the designer window's commands: deleting, aligning, stacking, turning, copying,
 * pasting, exporting, and the keys and position boxes. A command changes the document and then
 * refreshes those of the panel, rulers, tool bars and surface pictures that it affects. Where a
 * command records an undo step itself, it calls CaptureUndoState before the change and
 * RecordLayoutChange with the same kind after it. An event filter on the application feeds keys,
 * the position boxes' loss of focus and right clicks on the background into the same methods.
 */
#include "designer/ui/designer_commands.h"

#include "common/files/save_file.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolButton>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "designer/core/data_fields.h"
#include "designer/core/designer_document.h"
#include "designer/core/label_fitting.h"
#include "designer/core/object_rotation.h"
#include "designer/core/special_text.h"
#include "designer/core/undo_history.h"
#include "designer/core/units.h"
#include "designer/ui/card_input.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/property_panel.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/small_dialogs.h"
#include "designer/ui/tool_bar_state.h"
#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

// Keeps the object's other entries; the tab is the separator that the object lines built in
// Paste1Click use too.
void SetEntry(DesignObject &object, const char *key, const QString &value) {
  object.keyText = PutTagValueSep(QLatin1String(key), value, object.keyText, QStringLiteral("\t"));
}

// The property panel's text fields, and every other control that edits a
// text (a rich text's editor on the card, a position box): arrows there
// move the caret or choose characters, not the selection. The key trap is
// no such field.
bool IsPropertyField(const QWidget *focus, const QWidget *keyTrap) {
  // A name listed here counts even where the type test below would say no, as for a combo box that
  // is not editable.
  static const QStringList names = {
      QStringLiteral("cbFontName"), QStringLiteral("cbFontSize"), QStringLiteral("cbRtfFontName"),
      QStringLiteral("cbRtfFontSize"), QStringLiteral("edExtraSpace"), QStringLiteral("eFileName"),
      QStringLiteral("seShapeLine"), QStringLiteral("cbCardType"), QStringLiteral("cbBarType"),
      QStringLiteral("reBarData"), QStringLiteral("rePhotoData"), QStringLiteral("edCombo")};
  if (focus == nullptr || focus == keyTrap) return false;
  if (names.contains(focus->objectName())) return true;
  // The focus can sit in an inner part of an editor, so the parents are tried as well.
  for (const QWidget *widget = focus; widget != nullptr; widget = widget->parentWidget()) {
    if (widget == keyTrap) return false;
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
        qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget))
      return true;
    // A combo box settles the answer: when it is not editable, its parents are not looked at.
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
  SurfaceKeyFilter(TDesignerCommands &commands, DesignerBars &bars, TCardSurface &surface, QWidget *window)
      : commands_(commands), bars_(bars), surface_(surface), window_(window) {}

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The filter sees the events of the whole application, so keys for dialogs and other
        // windows are dropped here.
        if (widget == nullptr || widget->window() != window_) break;
        QWidget *focus = QApplication::focusWidget();
        // A key passed on to a parent arrives here again with the parent as receiver. The window
        // itself counts only while nothing has the focus.
        if (widget != focus && !(focus == nullptr && widget == window_)) break;
        const auto *key = static_cast<QKeyEvent *>(event);
        const int code = key->key();
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        GuardUi([this, code, modifiers] { commands_.eTrapKeyDown(code, modifiers); });
        break;
      }
      case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // The window losing activation (a message box, another program)
        // leaves the box's focus where it is.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || applying_) break;
        for (QLineEdit *box : {bars_.eLeft, bars_.eTop, bars_.eWidth, bars_.eHeight})
          if (watched == box && window_->isVisible()) {
            applying_ = true;
            GuardUi([this, box] { commands_.eLeftExit(box); });
            applying_ = false;
          }
        break;
      }
      case QEvent::MouseButtonRelease:
        if (watched == surface_.imBG && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
          const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
          // The menu's items are enabled before it opens, since popup() returns at once.
          GuardUi([this] { commands_.pmBgPopup(); });
          bars_.pmBg->popup(at);
        }
        break;
      default: break;
    }
    return false;
  }

 private:
  TDesignerCommands &commands_;
  DesignerBars &bars_;
  TCardSurface &surface_;
  QWidget *window_;
  // Set while eLeftExit runs, so that a focus change caused by applying one value does not apply a
  // box again.
  bool applying_ = false;
};

// Takes the lowest free number, ignoring case: with "CLIPIMAGE_1.BMP" stored, the next bmp is
// "ClipImage_2.bmp". The extension is part of the comparison, so an emf may still get number 1.
// The picture has to be stored before the next name is asked for, or the same name comes again.
QString UniqueClipImageName(const LogoStore &store, const QString &extension) {
  const QStringList names = store.names();
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("ClipImage_%1.%2").arg(n).arg(extension);
    bool taken = false;
    for (const QString &existing : names) taken = taken || existing.compare(name, Qt::CaseInsensitive) == 0;
    if (!taken) return name;
  }
}

// Just the two low bits count: a style of 5 gives 5 & 3 = 1, "1".
QString StyleText(const DesignFont &font) {
  switch (font.style & 3) {
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("2");
    case 3: return QStringLiteral("3");
    default: return QStringLiteral("0");
  }
}

}  // namespace

TDesignerCommands::TDesignerCommands(DesignerDocument &document, TCardSurface &surface, TRulers &rulers,
                                     TPropertyPanel &panel, TToolBarState &toolBars, TCardInput &input,
                                     DesignerBars &bars, QWidget *window)
    : document_(document),
      surface_(surface),
      rulers_(rulers),
      panel_(panel),
      toolBars_(toolBars),
      input_(input),
      bars_(bars),
      window_(window) {
  surfaceKeys_ = std::make_unique<SurfaceKeyFilter>(*this, bars_, surface_, window_);
  // Installed on the application because its filters run before the receiver gets the event,
  // whichever child of the window has the focus. Qt takes the filter off again when the object is
  // destroyed.
  QCoreApplication::instance()->installEventFilter(surfaceKeys_.get());
}

TDesignerCommands::~TDesignerCommands() = default;

// --- Delete -----------------------------------------------------------------

bool TDesignerCommands::DeleteObj() {
  // True only when the user confirmed. The panel and the tool bar are refreshed after a "No" as
  // well.
  bool deleted = false;
  if (MsgBoxExt(LangText(QStringLiteral("Do you want to delete the selected objects?"),
                         QStringLiteral("Vill du ta bort de markerade objekten?")),
                MB_ICONQUESTION | MB_YESNO, 0) == IDYES) {
    document_.DeleteSelection();
    deleted = true;
  }
  panel_.SetObjInfo();
  toolBars_.UpdateSelectionCommands();
  return deleted;
}

void TDesignerCommands::Delete1Click() {
  // The focus decides what is deleted: text in a position box or in rePhotoData, nothing in the
  // fields of the keep list or in a rich text's editor, otherwise the selected objects after a
  // question. eTrapKeyDown does not trigger the command from the first group, so that branch
  // serves the other ways to call it.
  QWidget *focus = QApplication::focusWidget();
  const QString name = focus ? focus->objectName() : QString();
  if (name == QLatin1String("rePhotoData") || focus == bars_.eLeft || focus == bars_.eTop || focus == bars_.eWidth ||
      focus == bars_.eHeight) {
    // del() removes the selected text or, without a selection, the character right of the caret.
    // The text edit's branch removes selected text and nothing else.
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

void TDesignerCommands::miAlignClick(QAction *item) {
  // Codes 0 and 1 ungroup and group. Any other code is kept as the tag of btAlign, where
  // ToolButton8Click reads it, so a later call of that method repeats the alignment chosen last.
  const int code = item->data().toInt();
  if (code == 0 || code == 1) {
    btGroupClick(code);
    return;
  }
  bars_.btAlign->setProperty("tag", code);
  bars_.btAlign->setText(item->text());
  ToolButton8Click();
}

void TDesignerCommands::ToolButton8Click() {
  const int code = bars_.btAlign->property("tag").toInt();
  document_.CaptureUndoState(int(UndoKind::MoveResize));
  document_.AlignSelection(code);
  document_.UpdateHintPos();
  // This one code updates the selection commands instead of marking the document as modified; the
  // history calls around it run for every code.
  if (code == 4012)
    toolBars_.UpdateSelectionCommands();
  else
    document_.SetModified(true);
  document_.RecordLayoutChange(int(UndoKind::MoveResize));
}

void TDesignerCommands::btGroupClick(int tag) {
  // Tag 1 groups the selection, any other tag dissolves the group.
  document_.SetSelectionGroup(tag == 1);
  document_.SetModified(true);
  toolBars_.UpdateSelectionCommands();
}

void TDesignerCommands::StackSelection(int icon) {
  // Nothing is marked as modified when there is no current object.
  if (document_.Fcomponent == 0) return;
  document_.SetModified(true);
  switch (icon) {
    case 29: document_.BringSelectionForwardOneStep(); break;
    case 30: document_.SendSelectionBackOneStep(); break;
    case 31: document_.BringSelectionToFront(); break;
    case 32: document_.SendSelectionToBack(); break;
    default: break;
  }
}

void TDesignerCommands::shToBackMouseDown(int tag, bool shift) {
  // A plain press goes all the way and Shift goes one step: tag 1 with Shift gives 30, one step
  // back, and without it 32, to the back.
  if (tag == 1) StackSelection(shift ? 30 : 32);
  else if (tag == 2) StackSelection(shift ? 29 : 31);
}

// --- Rotation ----------------------------------------------------------------

void TDesignerCommands::RotateObject(int objectId, int angle) {
  // An object without a control on the surface is not turned at all.
  if (surface_.ControlOf(objectId) == nullptr) return;
  // The order matters: the picture loses its effects before the turn, and TurnPicture needs the
  // result that the document's turn returns.
  surface_.PrepareTurn(objectId, angle);
  const RotationResult result = document_.RotateObject(objectId, angle);
  surface_.TurnPicture(objectId, result);
}

void TDesignerCommands::spRot90LeftClick(int tag) {
  const ObjectRegistry &registry = document_.registry();
  // A current object that is not selected becomes the selection. The registry is held by
  // reference, so the count below already includes it.
  if (registry.SelectionCount() == 0 && document_.Fcomponent != 0) document_.SelectObject(document_.Fcomponent);
  if (registry.SelectionCount() == 0) return;
  // One turn of the selection is one entry of the history.
  document_.CaptureUndoState(int(UndoKind::Property));
  if (registry.SelectionCount() < 2) {
    RotateObject(document_.Fcomponent, tag + 1000);
    // Kept before the clearing, so that selecting it again does not depend on what Fcomponent
    // holds afterwards.
    const int current = document_.Fcomponent;
    document_.ClearObjectRegistry();
    document_.SelectObject(current);
  } else {
    // The ids and the bounds before the turn are gathered first, because RotateBlockBounds needs
    // the boxes of the unturned block and turning changes them one by one.
    QList<int> ids;
    QList<QRect> before, after;
    for (const SelectionHandle &entry : registry.Handles()) {
      const DesignObject *object = FindDesignObject(document_.layout(), entry.objectId);
      if (object == nullptr) continue;
      ids.append(entry.objectId);
      before.append(object->bounds);
    }
    // Each object turns by itself first. An object that RotateObject skips still adds its bounds,
    // so ids, before and after stay parallel, which the indexing below relies on.
    for (int id : ids) {
      RotateObject(id, tag + 1000);
      after.append(FindDesignObject(document_.layout(), id)->bounds);
    }
    // Moves the separately turned boxes to where a turn of the whole block puts them.
    const QList<QRect> placed = RotateBlockBounds(before, after, tag);
    QHash<int, QRect> boundsOf;
    for (int i = 0; i < ids.size(); ++i) boundsOf.insert(ids[i], placed[i]);
    document_.ChangeObjects(ids, [&boundsOf](DesignObject &object) { object.bounds = boundsOf.value(object.id); });
  }
  // The key texts and the position boxes follow the turned boxes.
  document_.UpdateHintPos();
  panel_.SetObjInfo();
  rulers_.SetObjPos();
  // Drawn last, when the boxes have their final place and size.
  surface_.RefreshSelectedImages();
  document_.SetModified(true);
  document_.RecordLayoutChange(int(UndoKind::Property));
}

// --- The not-print flag ------------------------------------------------------

void TDesignerCommands::ckNotPrintClick() {
  // A change made by code while the box lacks the focus, as when it follows another selection,
  // must not write to the objects.
  if (!bars_.ckNotPrint->hasFocus()) return;
  // The entry runs opposite to the check: checked writes "0", unchecked "1". It goes to every
  // selected object, whatever value each had before.
  const QString value = bars_.ckNotPrint->checkState() == Qt::Checked ? QStringLiteral("0") : QStringLiteral("1");
  QList<int> ids;
  for (const SelectionHandle &entry : document_.registry().Handles()) ids.append(entry.objectId);
  document_.ChangeObjects(ids, [&value](DesignObject &object) { SetEntry(object, "prn", value); });
}

// --- Move by a distance, the prompt text -------------------------------------

void TDesignerCommands::miMoveClick() {
  const QString answer = ShowMoveDialog();
  // An empty answer moves nothing. Otherwise the answer is two tab-separated distances in
  // millimetres, across and then down, turned into pixels at the current zoom.
  if (answer.isEmpty()) return;
  const double zoom = document_.layout().zoom;
  const int dx = MMToPixels(GetTabField(0, answer), zoom);
  const int dy = MMToPixels(GetTabField(1, answer), zoom);
  document_.MoveSelection(dx, dy);
  document_.UpdateHintPos();
}

void TDesignerCommands::miLabelTextClick() {
  DesignLayout &layout = document_.layout();
  const DesignObject *object = FindDesignObject(layout, document_.Fcomponent);
  if (object == nullptr) return;
  // The object stores the field's name while the dialog shows captions, so the value is converted
  // on the way in and back on the way out.
  const QString current = FieldNameToCaption(Entry(*object, "dbl"), layout.fields);
  const QString answer = ShowTextAsLabelDialog(current, document_.GetDataFields());
  // "-1" leaves the object as it was, whereas an empty answer is a valid one that clears the
  // entry.
  if (answer == QLatin1String("-1")) return;
  const QString dbl = answer.isEmpty() ? QString() : FieldCaptionToName(answer, layout.fields);
  document_.ChangeObject(object->id, [&dbl](DesignObject &text) { SetEntry(text, "dbl", dbl); });
}

// --- Pictures out --------------------------------------------------------------

void TDesignerCommands::miExportImageClick() {
  const DesignLayout &layout = document_.layout();
  const DesignObject *object = FindDesignObject(layout, document_.Fcomponent);
  if (object == nullptr) return;
  const QString fln = Entry(*object, "fln");
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Exportera bild");
  request.fileName = QFileInfo(fln).fileName();
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  QByteArray bytes;
  // The layout's own store comes first, searched by the bare file name. The file on disk is read
  // when the store has no such picture or an empty one; if that cannot be opened either, nothing
  // is written.
  const std::optional<QByteArray> stored =
      layout.logos.isEmpty() ? std::nullopt : layout.logos.LoadLogoStream(QFileInfo(fln).fileName());
  if (stored && !stored->isEmpty()) {
    bytes = *stored;
  } else {
    QFile source(ResolvePathNoCase(ExpandRelativePath(fln)));
    if (!source.exists() || !source.open(QIODevice::ReadOnly)) return;
    bytes = source.readAll();
  }
  QSaveFile target(chosen.first());
  // QSaveFile writes to a temporary file and replaces the target at the commit, so an open or
  // write that fails leaves an existing file as it was. A short write counts as a failure and
  // skips the commit.
  if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !CommitSaveFile(target))
    MsgBox(QStringLiteral("Kunde inte spara %1: %2").arg(chosen.first(), target.errorString()), MB_ICONERROR);
}

// --- Copy and paste ----------------------------------------------------------

void TDesignerCommands::Copy1Click() {
  // The clipboard takes ownership in setMimeData, so this is not deleted here.
  auto *data = new QMimeData;
  // The text is what Paste1Click hands to PasteCopyText; the image below is for programs that take
  // pictures.
  data->setText(document_.SelectionCopyText());
  if (document_.Fcomponent != 0) {
    for (const SelectionHandle &entry : document_.registry().Handles()) {
      const DesignObject *object = FindDesignObject(document_.layout(), entry.objectId);
      ImageControl *image = surface_.ImageOf(entry.objectId);
      if (object == nullptr || image == nullptr || object->kind == DesignKind::RichText) continue;
      const QImage picture = image->picture().toImage();
      // Each call replaces the image before it: with two pictures selected, the last one in
      // selection order is offered as the image.
      if (!picture.isNull()) data->setImageData(picture);
    }
  }
  QGuiApplication::clipboard()->setMimeData(data);
}

// On a card of 300 x 200 a picture of 1000 x 500 becomes 500 x 250 and then 250 x 125, which fits.
// Both sides are halved together, so the proportions hold up to rounding; a size that fits already
// is returned unchanged.
QSize TDesignerCommands::FitToCard(QSize size) const {
  // Halved until both fit; a half of 1 rounds to 0, so this ends for any card.
  while (size.width() > surface_.width() || size.height() > surface_.height())
    size = QSize(int(RoundHalfEven(size.width() / 2.0)), int(RoundHalfEven(size.height() / 2.0)));
  return size;
}

void TDesignerCommands::Paste1Click() {
  if (!bars_.Paste1->isEnabled()) return;
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) return;
  // The designer's own copy text is tried before anything else. A malformed one stops with a
  // message, and only text of another kind goes on to the choice of formats below.
  switch (document_.PasteCopyText(data->text())) {
    case PasteOutcome::Malformed: MsgBox(QString::fromUtf8(kMalformedCopyText), MB_ICONWARNING); return;
    case PasteOutcome::Pasted:
      bars_.ToolButton1->setChecked(true);
      rulers_.SetObjPos();
      panel_.SetObjInfo();
      toolBars_.UpdateSelectionCommands();
      surface_.RefreshSelectedImages();
      return;
    case PasteOutcome::NotACopyText: break;
  }
  // With a text editor focused, foreign content is not turned into objects.
  if (qobject_cast<QTextEdit *>(QApplication::focusWidget()) != nullptr) return;
  // The answer holds three tab-separated flags for text, metafile and bitmap. Several can be "1",
  // and each then adds its own objects.
  const QString answer = ShowPasteSpecialDialog();
  if (answer.isEmpty()) return;
  const bool text = GetTabField(0, answer) == QLatin1String("1");
  const bool metafile = GetTabField(1, answer) == QLatin1String("1");
  const bool bitmap = GetTabField(2, answer) == QLatin1String("1");
  DesignLayout &layout = document_.layout();
  const double z = layout.zoom;
  if (text) {
    // The surface's label is borrowed to measure the lines; its text is put back after the loop.
    QLabel *measure = surface_.lListObject;
    // "\r\n" comes first in the pattern, so that such a pair counts as one break and gives no
    // empty line in between.
    const QStringList lines = data->text().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    document_.ClearObjectRegistry();
    const QString saved = measure->text();
    measure->setFont(DesignQFont(layout.lastFont));
    int x0 = 0, y0 = 0;
    for (int i = 0; i < lines.size(); ++i) {
      measure->setText(lines[i]);
      const QSize size = measure->sizeHint();
      // The first line sets the place of the block: all lines share its left edge, and its height
      // stands for every line's. With a card 200 high and three lines of 19, y0 is (200 - 3 * 20)
      // / 2 = 70, and the second line is at 90.
      if (i == 0) {
        x0 = (surface_.width() - size.width()) / 2;
        y0 = (surface_.height() - int(lines.size()) * (size.height() + 1)) / 2;
      }
      const DesignFont &font = layout.lastFont;
      // The text is appended after the placeholders are filled, so a "%1" in a pasted line stays
      // as it is. The font's height goes in twice, in millimetres and in points at 96 pixels per
      // inch: 16 pixels give 16 * 72 / 96 = 12. qAbs allows for a negative height.
      const QString line =
          QStringLiteral("typftx\tlft%1\ttop%2\twid%3\thei%4\tfnm%5\tfsz%6\tfsp%7\tfst%8\tcol%9\tdat")
              .arg(PixelsToMM(x0, z), PixelsToMM((size.height() + 1) * i + y0, z), PixelsToMM(size.width(), z),
                   PixelsToMM(size.height() + 1, z), font.name, PixelsToMM(qAbs(font.height), z),
                   QString::number(qRound(qAbs(font.height) * 72.0 / 96.0)), StyleText(font),
                   QString::number(font.color)) +
          lines[i];
      document_.Fcomponent = 0;
      document_.FToolType = 100;
      // A line that gives no object is passed over and the next one is tried.
      if (DesignObject *object = document_.AddObjectFromLine(line)) {
        document_.Fcomponent = object->id;
        document_.SelectObject(object->id);
      }
    }
    measure->setText(saved);
  }
  QPoint pictureAt(-1, -1);
  // Stores the bytes under a free name and adds a picture object whose dat is that name. Storing
  // comes first, so the picture is there when the object is made. The object is centred at its
  // fitted size: 100 x 50 on a card of 300 x 200 lands at (100, 75), plus the offset.
  const auto pastePicture = [&](const QByteArray &bytes, const QString &extension, QSize natural, QPoint offset) {
    layout.logos.PrepareLogoDir(false);
    const QString name = UniqueClipImageName(layout.logos, extension);
    layout.logos.StoreLogoFile(name, bytes);
    const QSize size = FitToCard(natural);
    QPoint at((surface_.width() - size.width()) / 2, (surface_.height() - size.height()) / 2);
    at += offset;
    const QString line = QStringLiteral("typfim\tlft%1\ttop%2\twid%3\thei%4\trat1\tang0\tdat%5")
                             .arg(PixelsToMM(at.x(), z), PixelsToMM(at.y(), z), PixelsToMM(size.width(), z),
                                  PixelsToMM(size.height(), z), name);
    document_.ClearObjectRegistry();
    layout.fromContainer = true;
    document_.Fcomponent = 0;
    document_.FToolType = 100;
    if (DesignObject *object = document_.AddObjectFromLine(line)) {
      document_.Fcomponent = object->id;
      document_.SelectObject(object->id);
    }
    return at;
  };
  if (metafile) {
    // The enhanced metafile is preferred when the clipboard has both kinds.
    const QString format = data->hasFormat(QStringLiteral("image/x-emf")) ? QStringLiteral("image/x-emf")
                                                                          : QStringLiteral("image/x-wmf");
    const QByteArray bytes = data->data(format);
    Picture picture;
    // Loaded just to learn the natural size; the clipboard's bytes are stored unchanged.
    LoadMetafileIntoPicture(picture, bytes, QString());
    // The last three letters of the format name are the file extension, "emf" or "wmf".
    pictureAt = pastePicture(bytes, format.right(3), picture.size(), QPoint());
  }
  if (bitmap) {
    const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    // When a metafile was pasted too, the bitmap is shifted by 8 pixels each way, so that two
    // pictures of one size do not lie exactly on each other.
    pastePicture(bytes, QStringLiteral("bmp"), image.size(), metafile ? QPoint(8, 8) : QPoint());
  }
  if (text || metafile || bitmap) {
    document_.SetModified(true);
    toolBars_.UpdateSelectionCommands();
  }
}

void TDesignerCommands::pmObjectPopup() {
  const ObjectRegistry &registry = document_.registry();
  const int n = registry.SelectionCount();
  // With none or several objects selected this is null, which hides the picture and text items
  // below. The alignment submenu is the opposite case and needs at least two.
  const DesignObject *object = n == 1 ? FindDesignObject(document_.layout(), registry.SelectedObjectAt(0)) : nullptr;
  const bool fixedPicture = object != nullptr && object->kind == DesignKind::FixedPicture;
  const bool text = object != nullptr && object->kind == DesignKind::Text;
  for (QAction *item : bars_.pmObject->actions()) {
    const QString name = item->objectName();
    if (name == QLatin1String("miExportImage") || name == QLatin1String("miExportSeparator")) item->setVisible(fixedPicture);
    if (name == QLatin1String("miLabelText") || name == QLatin1String("miLabelSeparator")) item->setVisible(text);
  }
  bars_.pmObjectAlign->setEnabled(n > 1);
}

// --- Undo, redo and the object list ------------------------------------------

void TDesignerCommands::Undo1Click() { document_.Undo(); }

void TDesignerCommands::Redo1Click() { document_.Redo(); }

void TDesignerCommands::spObjectListClick() {
  // The list works on the controls through this class, so a lock set there is at first just the
  // control's enabled state. The loop afterwards copies each difference into the document.
  // QWidget::isEnabled() is also false under a disabled parent, so the card itself has to be
  // enabled when the loop runs.
  ShowObjectList(*this, &surface_);
  // A lock set in the list is the object's: it is saved with it.
  for (const std::unique_ptr<DesignObject> &object : document_.layout().objects)
    if (QWidget *control = surface_.ControlOf(object->id); control != nullptr && control->isEnabled() != object->enabled) {
      const bool enabled = control->isEnabled();
      document_.ChangeObject(object->id, [enabled](DesignObject &locked) { locked.enabled = enabled; });
      document_.SetModified(true);
    }
  toolBars_.UpdateSelectionCommands();
}

bool TDesignerCommands::IsSelectedOrHandle(QWidget *object) const { return surface_.IsSelectedOrHandle(object); }

void TDesignerCommands::SelectObject(QWidget *object) {
  // A widget that is no object's control, such as the background or a handle, is ignored.
  if (const DesignObject *design = surface_.ObjectOfControl(object)) document_.SelectObject(design->id);
}

void TDesignerCommands::DeselectObject(QWidget *object) {
  if (const DesignObject *design = surface_.ObjectOfControl(object))
    if (document_.registry().IsSelected(design->id)) document_.DeselectObject(design->id);
}

void TDesignerCommands::SetObjInfo() { panel_.SetObjInfo(); }

void TDesignerCommands::SendSelectionBackOneStep() { document_.SendSelectionBackOneStep(); }

void TDesignerCommands::BringSelectionForwardOneStep() { document_.BringSelectionForwardOneStep(); }

void TDesignerCommands::ExtObjectValues() {
  // Makes the first selected object the current one; without a selection the current object stays.
  if (document_.registry().SelectionCount() > 0) document_.Fcomponent = document_.registry().SelectedObjectAt(0);
}

double TDesignerCommands::Zoom() const { return document_.layout().zoom; }

// --- Keys ----------------------------------------------------------------------

void TDesignerCommands::eTrapKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  // Pending events such as repaints are handled first, but no user input, so a held key cannot
  // re-enter this handler. The focus is read afterwards because those events can move it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QWidget *focus = QApplication::focusWidget();
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  if (arrow) {
    // In a field that edits text the arrows belong to the field.
    if (document_.Fcomponent == 0 || IsPropertyField(focus, bars_.eTrap)) return;
    // Steps are in surface pixels: 4, or 1 with Shift. Ctrl resizes instead of moving, so
    // Ctrl+Shift+Right makes the selection one pixel wider.
    const int step = modifiers.testFlag(Qt::ShiftModifier) ? 1 : 4;
    const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
    const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
    const int kind = int(ctrl ? UndoKind::Resize : UndoKind::Move);
    // The state is captured before the move and recorded once the key texts have followed, so the
    // step holds both.
    document_.CaptureUndoState(kind);
    if (ctrl)
      document_.ResizeSelection(dx, dy);
    else
      document_.MoveSelection(dx, dy);
    document_.UpdateHintPos();
    document_.SetModified(true);
    rulers_.SetObjPos();
    document_.RecordLayoutChange(kind);
    surface_.RefreshSelectedImages();
    return;
  }
  if (key == Qt::Key_Delete) {
    // A text box that deletes its own selection gets the key alone, so the
    // selection goes once.
    const bool box = focus != nullptr && (focus == bars_.eLeft || focus == bars_.eTop || focus == bars_.eWidth ||
                                          focus == bars_.eHeight || focus->objectName() == QLatin1String("rePhotoData"));
    // Goes through the action, as copy and paste do, because trigger() does nothing on a disabled
    // action.
    if (document_.Fcomponent != 0 && !box) bars_.Delete1->trigger();
  } else if (ctrl && key == Qt::Key_C) {
    bars_.Copy1->trigger();
  } else if (ctrl && key == Qt::Key_V) {
    bars_.Paste1->trigger();
  }
}

// --- The position boxes ----------------------------------------------------------

void TDesignerCommands::eLeftKeyDown(int key) {
  // Enter does not apply the value itself: moving the focus to the key trap makes the box lose it,
  // and the event filter then calls eLeftExit.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) bars_.eTrap->setFocus();
}

void TDesignerCommands::eLeftExit(QLineEdit *box) {
  const DesignObject *object = FindDesignObject(document_.layout(), document_.Fcomponent);
  // An emptied box changes nothing.
  if (object == nullptr || box->text().isEmpty()) return;
  const double zoom = document_.layout().zoom;
  // Tags 1 and 2 are the position, 3 and 4 the width and height; the undo kind follows from that.
  const int tag = box->property("tag").toInt();
  const int kind = int(tag <= 2 ? UndoKind::Move : UndoKind::Resize);
  document_.CaptureUndoState(kind);
  const int pixels = MMToPixels(box->text(), zoom);
  // Stays an invalid size unless the object keeps its picture's proportions ("rat" is "1") or is a
  // photo; ApplyPositionValue gets it for the side that was not typed.
  QSize picture;
  if (ImageControl *image = surface_.ImageOf(object->id))
    if (Entry(*object, "rat") == QLatin1String("1") || object->kind == DesignKind::Photo)
      picture = image->picture().size();
  QString text;
  const int current = object->id;
  document_.ChangeObject(current, [&](DesignObject &placed) {
    const QRect before = placed.bounds;
    placed.bounds = ApplyPositionValue(before, tag, pixels, picture);
    // Read back from the new bounds, not taken from the input: whole pixels can differ a little
    // from the typed millimetres, and the box should show what was reached.
    text = PixelsToMM(PositionMeasure(placed.bounds, tag), zoom);
    SetEntry(placed, PositionKey(tag), text);
    // A measure the proportions changed as well is written too, so that the
    // boxes show the object as it is.
    const int other = tag == 3 ? 4 : tag == 4 ? 3 : 0;
    if (other != 0 && PositionMeasure(before, other) != PositionMeasure(placed.bounds, other))
      SetEntry(placed, PositionKey(other), PixelsToMM(PositionMeasure(placed.bounds, other), zoom));
  });
  box->setText(text);
  rulers_.SetObjPos();
  surface_.RefreshSelectedImages();
  surface_.RefreshBarcodeImage(current);
  // Selected anew after the change, by the id saved above.
  document_.ClearObjectRegistry();
  document_.SelectObject(current);
  document_.SetModified(true);
  document_.RecordLayoutChange(kind);
}

// --- The background's popup ----------------------------------------------------------

void TDesignerCommands::pmBgPopup() {
  const DesignLayout &layout = document_.layout();
  // Label and list layouts show a drawn sheet there, not a picture file, so there is nothing to
  // export.
  const bool pictureFile = !layout.background.isEmpty() && !layout.isLabel && !layout.isList;
  bars_.miExportBackground->setEnabled(pictureFile);
}

void TDesignerCommands::miExportBackgroundClick() {
  FileChooserRequest request;
  request.mode = FileChooserRequest::Mode::Save;
  request.caption = QStringLiteral("Exportera bakgrund");
  request.fileName = QFileInfo(document_.layout().background).fileName();
  const QStringList chosen = HookChooseFiles(request);
  if (chosen.isEmpty()) return;
  // Saves the picture as the background control holds it, unlike miExportImageClick, which copies
  // the stored bytes.
  if (!SaveImageControlToFile(&surface_.imBG->picture(), chosen.first(), 70))
    MsgBox(QStringLiteral("Kunde inte spara %1.").arg(chosen.first()), MB_ICONERROR);
}

void TDesignerCommands::miBgLayoutPropertiesClick() { input_.pCardDblClick(); }
