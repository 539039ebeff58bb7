// Rich text edited in place: every rtf object is a picture on the card surface
// with a hidden rich-text editor of the same size over it. A click opens the
// editor; leaving it hides it and draws the picture from its text. The
// object's stored dat is written back as read until its text is changed in
// the editor; from the first change on the editor's text is stored.
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "common/text/lang.h"
#include "common/text/rounding.h"
#include "common/ui/field_tokens.h"
#include "designer/core/property_values.h"
#include "designer/core/rich_text_values.h"
#include "designer/fields/edit_field.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/field_menu.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/painters/rich_text_painter.h"
#include "layout_engine/view/transparent_rich_edit.h"

namespace {

const QLatin1String kImagePrefix("rtfimg");
const QLatin1String kEditorPrefix("rtfrtf");

// The object id a control of an rtf pair carries in its name after the
// prefix; 0 when it carries none.
int PairIdOf(const QWidget *control, QLatin1String prefix) {
  if (control == nullptr) return 0;
  const QString name = control->objectName();
  if (!name.startsWith(prefix)) return 0;
  bool ok = false;
  const int id = name.mid(prefix.size()).toInt(&ok);
  return ok && id > 0 ? id : 0;
}

// The tool bar's controls that take the font while the editor stays open.
bool IsRtfFontBox(const QWidget *widget) {
  for (; widget != nullptr; widget = widget->parentWidget()) {
    const QString name = widget->objectName();
    if (name == QLatin1String("cbRtfFontName") || name == QLatin1String("cbRtfFontSize")) return true;
  }
  return false;
}

// A focus change inside the window; focus lost to a popup menu or another
// window leaves the editor as it is.
bool IsFocusMove(const QEvent *event) {
  const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
  return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

}  // namespace

// Forwards the focus and mouse-release events of the rtf editors to the
// surface's handlers. A release is first handled by the editor, so that the
// handler sees the selection the release made.
class RtfEditorEvents : public QObject {
 public:
  explicit RtfEditorEvents(TCardSurface &surface) : surface_(surface) {}

  void watch(TTransparentRichEdit *editor) {
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
      case QEvent::FocusIn:
        if (auto *editor = dynamic_cast<TTransparentRichEdit *>(watched); editor && IsFocusMove(event))
          GuardUi([this, editor] { surface_.tpreDummyEnter(editor); });
        break;
      case QEvent::FocusOut:
        if (auto *editor = dynamic_cast<TTransparentRichEdit *>(watched); editor && IsFocusMove(event))
          GuardUi([this, editor] { surface_.tpreDummyExit(editor, QApplication::focusWidget()); });
        break;
      case QEvent::MouseButtonRelease: {
        auto *viewport = qobject_cast<QWidget *>(watched);
        auto *editor = viewport ? dynamic_cast<TTransparentRichEdit *>(viewport->parentWidget()) : nullptr;
        if (editor == nullptr || editor->viewport() != viewport || resending_) break;
        resending_ = true;
        QCoreApplication::sendEvent(viewport, event);
        resending_ = false;
        GuardUi([this, editor] { surface_.tpreDummyMouseUp(editor); });
        return true;
      }
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TCardSurface &surface_;
  bool resending_ = false;
};

void TCardSurface::ConnectRichTextInPlace() { rtfEvents_ = new RtfEditorEvents(*this); }

void TCardSurface::ReleaseRichTextInPlace() {
  delete rtfEvents_;
  rtfEvents_ = nullptr;
}

void TCardSurface::PairRtfEditor(DesignObject &object, ImageControl &image) {
  image.setObjectName(kImagePrefix + QString::number(object.id));
  auto *editor = new TTransparentRichEdit(this);
  editor->setObjectName(kEditorPrefix + QString::number(object.id));
  editor->setGeometry(object.bounds);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor->setEnabled(object.enabled);
  editor->hide();
  rtfEditors_.insert(object.id, editor);
  rtfEvents_->watch(editor);
  if (fieldMenu_ == nullptr) fieldMenu_ = new TInsertFieldMenu(this);
  AttachInsertFieldMenu(editor, fieldMenu_);
  // Loading the text is no selection by the user.
  const auto selectionChange = [this, editor] {
    if (!rtfLoading_ && richTextCaretMoved) richTextCaretMoved(editor);
  };
  connect(editor, &QTextEdit::cursorPositionChanged, this, selectionChange);
  connect(editor, &QTextEdit::selectionChanged, this, selectionChange);
  connect(editor->document(), &QTextDocument::contentsChanged, this,
          [this, editor] { GuardUi([this, editor] { RtfEditorChanged(editor); }); });
  rtfLoading_ = true;
  LoadRtfIntoEditor(*editor, RichTextForEditor(object.richText, layout_.fields));
  rtfLoading_ = false;
  rtfEdited_.remove(object.id);
}

void TCardSurface::LoadRtfObject(int objectId) {
  const DesignObject *object = FindDesignObject(layout_, objectId);
  TTransparentRichEdit *editor = RtfEditorOf(objectId);
  if (object == nullptr || editor == nullptr) return;
  rtfLoading_ = true;
  LoadRtfIntoEditor(*editor, RichTextForEditor(object->richText, layout_.fields));
  rtfLoading_ = false;
  rtfEdited_.remove(objectId);
  RefreshRtfPicture(editor);
}

bool TCardSurface::IsRtfEdited(int objectId) const { return rtfEdited_.value(objectId, false); }

void TCardSurface::RtfEditorChanged(TTransparentRichEdit *editor) {
  if (rtfLoading_) return;
  const int id = PairIdOf(editor, kEditorPrefix);
  DesignObject *object = FindDesignObject(layout_, id);
  if (object == nullptr || RtfEditorOf(id) != editor) return;
  if (!rtfEdited_.value(id, false)) {
    rtfEdited_.insert(id, true);
    // The codec leaves pictures out: say so before the stored text is given up.
    if (RichTextHasPictures(object->richText))
      MsgBox(LangText(QStringLiteral("The text holds pictures that cannot be shown here. They disappear when the "
                                     "text is saved."),
                      QStringLiteral("Texten innehåller bilder som inte kan visas här. De försvinner när texten "
                                     "sparas.")),
             MB_ICONWARNING);
  }
  const QString dat = RichTextDatOf(SaveRtfFromEditor(*editor), layout_.fields);
  document_.ChangeObject(id, [&dat](DesignObject &changed) { changed.richText = dat; });
  document_.SetModified(true);
}

void TCardSurface::LoadRtfIntoEditor(TTransparentRichEdit &editor, const QString &rtf) {
  LoadRichText(editor, rtf);
  // No margin, and the print's glyph advances, so that the picture drawn
  // from the editor shows the text where the editor does.
  editor.document()->setDocumentMargin(0);
  editor.document()->setUseDesignMetrics(true);
  editor.document()->clearUndoRedoStacks();
  editor.document()->setModified(false);
}

QString TCardSurface::SaveRtfFromEditor(const TTransparentRichEdit &editor) { return GetRichText(editor); }

TTransparentRichEdit *TCardSurface::RtfEditorOf(int objectId) const { return rtfEditors_.value(objectId).data(); }

void TCardSurface::PlaceRtfEditor(int objectId, bool show) {
  TTransparentRichEdit *editor = RtfEditorOf(objectId);
  const DesignObject *object = FindDesignObject(layout_, objectId);
  if (editor == nullptr || object == nullptr) return;
  editor->setGeometry(object->bounds);
  if (show && !editor->isVisible()) {
    editor->show();
    editor->raise();
  }
}

TTransparentRichEdit *TCardSurface::RtfEditorOfImage(const QWidget *control) const {
  if (dynamic_cast<const ImageControl *>(control) == nullptr) return nullptr;
  return RtfEditorOf(PairIdOf(control, kImagePrefix));
}

ImageControl *TCardSurface::RtfImageOfEditor(const QWidget *control) const {
  if (dynamic_cast<const TTransparentRichEdit *>(control) == nullptr) return nullptr;
  return ImageOf(PairIdOf(control, kEditorPrefix));
}

void TCardSurface::RefreshRtfPicture(QWidget *control) {
  auto *editor = dynamic_cast<TTransparentRichEdit *>(control);
  ImageControl *image = nullptr;
  if (editor != nullptr) {
    image = RtfImageOfEditor(editor);
  } else {
    image = dynamic_cast<ImageControl *>(control);
    editor = RtfEditorOfImage(control);
  }
  if (editor == nullptr || image == nullptr) return;
  editor->viewport()->update();
  const QSize size = editor->size();
  image->resize(size);
  if (size.isEmpty()) return;
  const QColor key = QColor::fromRgb(kRichTextKeyColour);
  QImage text(size, QImage::Format_RGB32);
  text.fill(key);
  if (editor->isHidden()) {
    QPainter painter(&text);
    painter.translate(-editor->pos());
    RenderRichEdit(*editor, painter, logicalDpiY());
  }
  QImage framed(size, QImage::Format_RGB32);
  framed.fill(key);
  {
    QPainter painter(&framed);
    painter.drawImage(1, 0, text);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 0, Qt::DotLine));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  }
  Picture &picture = image->picture();
  picture.setImage(framed);
  picture.Mode = Picture::TransparentMode::Fixed;
  picture.TransparentColor = kRichTextKeyColour;
  image->setTransparent(true);
  image->update();
}

void TCardSurface::RefreshRichTextPictures() {
  QCoreApplication::processEvents();
  for (const std::unique_ptr<DesignObject> &object : layout_.objects) {
    if (object->kind != DesignKind::RichText) continue;
    TTransparentRichEdit *editor = RtfEditorOf(object->id);
    if (editor == nullptr || !editor->isVisible()) continue;
    RefreshImageObject(object->id);
    editor->hide();
  }
}

void TCardSurface::tpreDummyEnter(TTransparentRichEdit *editor) {
  RefreshRtfPicture(editor);
  editor->viewport()->update();
  // The tool bar shows the font of the text at the caret from the start.
  if (richTextCaretMoved) richTextCaretMoved(editor);
}

void TCardSurface::tpreDummyExit(TTransparentRichEdit *editor, const QWidget *newFocus) {
  if (IsRtfFontBox(newFocus)) return;
  editor->hide();
  RefreshRtfPicture(editor);
}

bool TCardSurface::SelectFieldTokenAtCaret(const TTransparentRichEdit *editor, int &selStart, int &selLength) {
  const int caret = FieldTokenSearchCaret(selStart, editor->textCursor().selectedText());
  int open = 0;
  int close = 0;
  if (!FindFieldTokenAround(FieldTokenText(editor), caret, &open, &close)) return false;
  selStart = open;
  selLength = close + 1 - open;
  return true;
}

void TCardSurface::tpreDummyMouseUp(TTransparentRichEdit *editor) {
  QTextCursor cursor = editor->textCursor();
  const int start = cursor.selectionStart();
  const int length = cursor.selectionEnd() - start;
  const RtfSelectionChange change = ShrinkRtfSelection(cursor.selectedText(), start, length);
  int p = change.start;
  int n = change.length;
  if (change.tokenAtCaret) SelectFieldTokenAtCaret(editor, p, n);
  n = qMax(0, n);
  if (p == start && n == length) return;
  cursor.setPosition(p);
  cursor.setPosition(p + n, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
}
