/*
 * Translates document callbacks into the enabled state, captions and visibility of the bars'
 * widgets. Each update reads the document or clipboard afresh and stores nothing, so it can be
 * repeated at will. Selection changes and applied history steps refresh the selection commands,
 * while a shown page refreshes the tools. Both of these write the align, rotate, stacking and
 * opacity controls, so the later call decides their state. The tools by kind, the not-print box,
 * the separator and Paste hang on no callback here and have to be updated by a direct call.
 */
#include "designer/ui/tool_bar_state.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QToolButton>

#include "common/text/tagged_records.h"
#include "designer/core/copy_text.h"

namespace {

QString Entry(const DesignObject &object, const char *key) {
  return FindTagValueExact(QLatin1String(key), object.keyText);
}

}  // namespace

TToolBarState::TToolBarState(DesignerDocument &document, DesignerBars &bars) : document_(document), bars_(bars) {
  // The document holds this pointer until the destructor removes it, so the document must outlive
  // this object.
  document_.AddObserver(this);
}

TToolBarState::~TToolBarState() { document_.RemoveObserver(this); }

void TToolBarState::UpdateSelectionCommands() {
  const ObjectRegistry &registry = document_.registry();
  const int n = registry.SelectionCount();
  bars_.Copy1->setEnabled(n >= 1);
  bars_.Delete1->setEnabled(n >= 1);
  // The two grouping actions are looked up by object name; a menu without them is simply left
  // alone.
  if (QAction *group = bars_.pmAlign->findChild<QAction *>(QStringLiteral("miAlignGroup")))
    group->setEnabled(document_.CanGroupSelection(1));
  if (QAction *ungroup = bars_.pmAlign->findChild<QAction *>(QStringLiteral("miAlignUnGroup")))
    ungroup->setEnabled(document_.CanGroupSelection(0));
  // Aligning needs at least two objects, unlike the commands that work from one.
  bars_.btAlign->setEnabled(n > 1);
  // The current object can be null even when something is selected; kind is then 0, and rotation
  // and opacity stay disabled.
  const DesignObject *current = FindDesignObject(document_.layout(), document_.Fcomponent);
  const int kind = current ? current->kind : 0;
  // The kind is judged by the current object only, not by the whole selection. Three selected
  // objects with a shape as the current one can be turned, but opacity below stays off because it
  // asks for exactly one.
  const bool turnable = n > 0 && current != nullptr && kind != DesignKind::RichText &&
                        (DesignKind::IsText(kind) || DesignKind::IsPicture(kind) || kind == DesignKind::Shape ||
                         kind == DesignKind::CardObject);
  bars_.btRotLeft->setEnabled(turnable);
  bars_.btRotRight->setEnabled(turnable);
  for (QWidget *position : std::initializer_list<QWidget *>{bars_.laPosX, bars_.laPosY, bars_.laPosW, bars_.laPosH,
                                                             bars_.eLeft, bars_.eTop, bars_.eWidth, bars_.eHeight})
    position->setEnabled(n >= 1);
  for (QWidget *stacking :
       std::initializer_list<QWidget *>{bars_.btToBack, bars_.btToFront, bars_.ckNotPrint, bars_.btNotPrint})
    stacking->setEnabled(n >= 1);
  // Card objects can be turned but have no opacity here, and an object whose btp is QrCode, in any
  // letter case, is excluded too.
  const bool opaque = n == 1 && current != nullptr &&
                      (DesignKind::IsText(kind) || DesignKind::IsPicture(kind) || kind == DesignKind::Shape) &&
                      Entry(*current, "btp").compare(QLatin1String("QrCode"), Qt::CaseInsensitive) != 0;
  bars_.btOpacity->setEnabled(opaque);
  bars_.laOpacity->setEnabled(opaque);
  bars_.laOpacityLabel->setEnabled(opaque);
}

void TToolBarState::UpdateUndoMenus() {
  const UndoHistory &undo = document_.undoHistory();
  const QString undoCaption = UndoMenuCaption(QStringLiteral("Ångra"), undo.UndoDescription());
  const QString redoCaption = UndoMenuCaption(QStringLiteral("Gör om"), undo.RedoDescription());
  bars_.Undo1->setEnabled(undo.CanUndo());
  bars_.Undo1->setText(undoCaption);
  bars_.btUndo->setEnabled(undo.CanUndo());
  // The menu items always get the caption, but the buttons drop their tool tip when there is
  // nothing to undo or redo.
  bars_.btUndo->setToolTip(undo.CanUndo() ? undoCaption : QString());
  bars_.Redo1->setEnabled(undo.CanRedo());
  bars_.Redo1->setText(redoCaption);
  bars_.btRedo->setEnabled(undo.CanRedo());
  bars_.btRedo->setToolTip(undo.CanRedo() ? redoCaption : QString());
}

void TToolBarState::UpdateToolsEnabled() {
  const bool on = document_.IsLayoutPageShown();
  for (QToolButton *button : bars_.ObjectTools()) button->setEnabled(on);
  for (QWidget *command : std::initializer_list<QWidget *>{
           bars_.btLayoutProperties, bars_.btMag, bars_.btObjectList, bars_.btZoom, bars_.btAlign, bars_.btRotLeft,
           bars_.btRotRight, bars_.btToBack, bars_.btToFront, bars_.ckNotPrint, bars_.btNotPrint, bars_.btOpacity})
    command->setEnabled(on);
  // The labels copy the button's actual state, so this has to come after the loop that sets it.
  bars_.laOpacity->setEnabled(bars_.btOpacity->isEnabled());
  bars_.laOpacityLabel->setEnabled(bars_.btOpacity->isEnabled());
}

void TToolBarState::ShowKindTools() {
  const DesignLayout &layout = document_.layout();
  // Visibility is set on the tool's action instead of the button, as a tool bar shows and hides
  // its added widgets through their actions.
  const auto setShown = [](QToolButton *button, bool on) { ToolAction(button)->setVisible(on); };
  setShown(bars_.toCard, layout.isMould);
  setShown(bars_.toDataField, layout.isInterface);
  setShown(bars_.tbBarCodeM, !layout.isInterface);
  setShown(bars_.toPhoto, !layout.isInterface);
}

void TToolBarState::ShowNotPrintState() {
  const ObjectRegistry &registry = document_.registry();
  QCheckBox *box = bars_.ckNotPrint;
  // Without the blocker, setting the box from code would send the same signals as a click by the
  // user.
  const QSignalBlocker blocker(box);
  // The third state is switched off first, so a uniform selection leaves a box that a click
  // toggles between two states only.
  box->setTristate(false);
  for (int i = 0; i < registry.SelectionCount(); ++i) {
    const DesignObject *object = FindDesignObject(document_.layout(), registry.SelectedObjectAt(i));
    if (object == nullptr) continue;
    // The box is ticked for prn equal to 0; any other value counts as printed.
    const bool notPrinted = Entry(*object, "prn") == QLatin1String("0");
    if (i == 0) {
      box->setCheckState(notPrinted ? Qt::Checked : Qt::Unchecked);
    } else if (notPrinted != (box->checkState() == Qt::Checked)) {
      // The first object sets the state and the others are compared with it. For prn values 0, 0,
      // 1 the box is ticked, confirmed, then turned to partial, and the loop stops since no later
      // object can undo a mix.
      box->setTristate(true);
      box->setCheckState(Qt::PartiallyChecked);
      break;
    }
  }
}

// The flag is the wanted visibility: true shows the separator, false hides it.
void TToolBarState::HideToolSeparator(bool visible, QAction *separator) { separator->setVisible(visible); }

void TToolBarState::UpdatePasteEnabled() {
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr) {
    bars_.Paste1->setEnabled(false);
    return;
  }
  const QString text = data->text();
  // The designer's own copy text is recognised by the mark in its first TAB-separated field.
  bars_.Paste1->setEnabled(text.section(u'\t', 0, 0) == QLatin1String(kCopyTextMark) || data->hasImage() ||
                           data->hasFormat(QStringLiteral("image/x-emf")) ||
                           data->hasFormat(QStringLiteral("image/x-wmf")) || data->hasText());
}

void TToolBarState::SelectionChanged() { UpdateSelectionCommands(); }

// An undone or redone step can change the current object and its key text, so the selection
// commands are worked out again.
void TToolBarState::HistoryApplied() { UpdateSelectionCommands(); }

void TToolBarState::HistoryChanged() { UpdateUndoMenus(); }

void TToolBarState::ModifiedChanged() { bars_.Save1->setEnabled(document_.IsModified()); }

void TToolBarState::LayoutPageShown() { UpdateToolsEnabled(); }
