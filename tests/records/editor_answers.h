// Answers for the card editor when a flow shows it through the dialog hook.
#pragma once

#include <functional>

#include <QDialog>

#include "records/editor/edit_kort.h"

// Fills the editor, then presses OK as the user would; the editor's result.
inline std::function<int(QDialog *)> Confirm(std::function<void(TdlgEditKort &)> fill) {
  return [fill](QDialog *dialog) {
    auto &editor = *static_cast<TdlgEditKort *>(dialog);
    fill(editor);
    editor.btOKClick();
    return editor.result();
  };
}

// Looks at the editor and cancels it.
inline std::function<int(QDialog *)> Look(std::function<void(TdlgEditKort &)> look) {
  return [look](QDialog *dialog) {
    look(*static_cast<TdlgEditKort *>(dialog));
    return int(QDialog::Rejected);
  };
}
