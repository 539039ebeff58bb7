/*
 * Holds the one installed editor function and passes each edit request to it, so callers do not
 * depend on the designer window.
 */
#include "designer/ui/layout_entry.h"

namespace {

LayoutEditor &Editor() {
  // Made at the first call, so an editor can be installed even while other static objects are
  // still being set up.
  static LayoutEditor editor;
  return editor;
}

}  // namespace

LayoutEditor SetLayoutEditor(LayoutEditor editor) {
  LayoutEditor previous = std::move(Editor());
  Editor() = std::move(editor);
  return previous;
}

bool EditLayout(const QString &openFile, const QString &saveFile, const QString &fieldCaptions,
                const QString &dataFieldsText, const QString &defaultTable, const QString &options) {
  if (!Editor()) return false;
  return Editor()({openFile, saveFile, fieldCaptions, dataFieldsText, defaultTable, options});
}

bool EditLayoutSimple(const QString &openFile, const QString &saveFile, const QString &fieldCaptions,
                      const QString &dataFieldsText) {
  return EditLayout(openFile, saveFile, fieldCaptions, dataFieldsText, QString(), QString());
}
