/*
 * Builds the popup of a rich-text edit and runs its items on whichever edit was last set as the
 * target. The target is held in a QPointer, which turns null when the edit is destroyed, and the
 * handlers test it before use. AttachInsertFieldMenu sets the target just before the popup opens;
 * aboutToShow then enables the items for that edit's caret, selection and undo state.
 */
#include "designer/ui/field_menu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "common/text/tagged_records.h"
#include "common/text/hotkey_marks.h"
#include "common/ui/field_tokens.h"
#include "designer/fields/edit_field.h"

TInsertFieldMenu::TInsertFieldMenu(QWidget *parent, bool withDataFieldMenu) : QMenu(parent) {
  setObjectName(QStringLiteral("pmInsertField"));
  // Binds one QTextEdit operation to a menu item. The target is looked up when the item is
  // triggered, not here, so one menu can serve several edits in turn.
  auto onTarget = [this](void (QTextEdit::*operation)()) {
    return [this, operation] {
      if (target_) (target_.data()->*operation)();
    };
  };
  miUndo = addAction(QStringLiteral("&Ångra"), this, onTarget(&QTextEdit::undo));
  addSeparator();
  miCut = addAction(QStringLiteral("&Klipp ut"), this, onTarget(&QTextEdit::cut));
  miCopy = addAction(QStringLiteral("K&opiera"), this, onTarget(&QTextEdit::copy));
  miPaste = addAction(QStringLiteral("K&listra in"), this, onTarget(&QTextEdit::paste));
  miDelete = addAction(QStringLiteral("&Ta bort"), this, [this] {
    if (target_) target_->textCursor().removeSelectedText();
  });
  addSeparator();
  miSelectAll = addAction(QStringLiteral("&Markera alla"), this, onTarget(&QTextEdit::selectAll));
  addSeparator();
  miInsertField = addAction(QStringLiteral("&Infoga datafält..."), this, [this] {
    if (target_) EditFieldToken(fieldList_, target_);
  });
  miEditField = addAction(QStringLiteral("&Ändra datafält..."), this, [this] {
    if (target_) EditFieldToken(fieldList_, target_);
  });
  miDeleteField = addAction(QStringLiteral("Ta bort datafält"), this, [this] {
    if (target_ && !FieldTokenAtRichCaret(target_).isEmpty()) InsertFieldToken(QString(), target_);
  });
  miDataFields = nullptr;
  if (withDataFieldMenu) {
    addSeparator();
    miDataFields = addMenu(QStringLiteral("Datafält"));
    AddFieldItem(QStringLiteral("(Inget)"), QString());
  }
  connect(this, &QMenu::aboutToShow, this, [this] { pmInsertFieldPopup(); });
}

void TInsertFieldMenu::AddFieldItem(const QString &caption, const QString &hint) {
  QAction *item = miDataFields->addAction(EscapeHotkeyMarks(caption));
  item->setStatusTip(hint);
  connect(item, &QAction::triggered, this, [this, hint] {
    // The hint goes in without the hotkey escaping of the caption: a field Namn gives "{Namn}",
    // and the empty hint of "(Inget)" gives "{}". A selection is replaced.
    if (target_) target_->textCursor().insertText(QLatin1Char('{') + hint + QLatin1Char('}'));
  });
}

void TInsertFieldMenu::pmInsertFieldPopup() {
  const bool inToken = target_ && !FieldTokenAtRichCaret(target_).isEmpty();
  const bool selected = target_ && target_->textCursor().hasSelection();
  const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
  miInsertField->setEnabled(target_ && !inToken);
  miEditField->setEnabled(inToken);
  miDeleteField->setEnabled(inToken);
  miUndo->setEnabled(target_ && target_->document()->isUndoAvailable());
  miCut->setEnabled(selected);
  miCopy->setEnabled(selected);
  miDelete->setEnabled(selected);
  miPaste->setEnabled(target_ && clipboard && clipboard->hasText() && !clipboard->text().isEmpty());
  miSelectAll->setEnabled(target_ != nullptr);
}

void TInsertFieldMenu::FillDataFieldMenu(const QString &fieldList) {
  // "(Inget)" already counts as one item, so the first list with a usable name fills the submenu
  // and later lists are ignored. A list of empty names leaves one item, and a later call can still
  // fill it.
  if (!miDataFields || miDataFields->actions().size() >= 2) return;
  const int count = CountTabFields(fieldList);
  for (int i = 0; i < count; ++i) {
    const QString name = GetTabField(i, fieldList);
    if (!name.isEmpty()) AddFieldItem(name, name);
  }
}

void AttachInsertFieldMenu(QTextEdit *edit, TInsertFieldMenu *menu) {
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(edit, &QWidget::customContextMenuRequested, menu, [edit, menu](const QPoint &at) {
    // Must come before popup(), whose aboutToShow enables the items by the target. A text edit
    // reports the position in viewport coordinates, hence the mapping from the viewport.
    menu->SetTarget(edit);
    menu->popup(edit->viewport()->mapToGlobal(at));
  });
}
