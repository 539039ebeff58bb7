/*
 * Passes each question to the matching member of one installed UiHook, or, where that member is
 * empty, writes a line to stderr and returns at once with the answer of a user who declined or
 * cancelled.
 */
#include "common/messages/ui_hook.h"

#include "common/messages/message_boxes.h"

#include <cstdio>

namespace {

UiHook &InstalledHook() {
  static UiHook hook;
  return hook;
}

void WriteUnattended(const QString &what) {
  std::fprintf(stderr, "%s\n", what.toLocal8Bit().constData());
}

}  // namespace

UiHook SetUiHook(UiHook hook) {
  // The hook is replaced whole, not merged: one that sets only messageBox leaves the dialogs and
  // choosers to their fallbacks. Keep the returned hook to put it back later.
  UiHook previous = std::move(InstalledHook());
  InstalledHook() = std::move(hook);
  return previous;
}

const UiHook &CurrentUiHook() { return InstalledHook(); }

int UnattendedMessageBoxAnswer(unsigned flags) {
  // Only the button bits count; icon and default button are masked off. MB_YESNO | MB_ICONQUESTION
  // | MB_DEFBUTTON2 is 0x124, the mask leaves 0x4, and the answer is IDNO.
  switch (flags & kMbButtonMask) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
      return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_YESNO:
      return IDNO;
    default:
      return IDOK;
  }
}

int HookMessageBox(const QString &text, const QString &caption, unsigned flags,
                   unsigned extraFlags) {
  const UiHook &hook = InstalledHook();
  if (hook.messageBox) return hook.messageBox(text, caption, flags, extraFlags);
  WriteUnattended(caption + QStringLiteral(": ") + text);
  // Buttons may come in either argument, but not in both: 0x1 | 0x4 would read as 0x5,
  // MB_RETRYCANCEL.
  return UnattendedMessageBoxAnswer(flags | extraFlags);
}

int HookModalDialog(QDialog *dialog) {
  const UiHook &hook = InstalledHook();
  if (hook.modalDialog) return hook.modalDialog(dialog);
  WriteUnattended(QStringLiteral("Dialog without a user interface, cancelled"));
  // 0 is QDialog::Rejected.
  return 0;
}

QStringList HookChooseFiles(const FileChooserRequest &request) {
  const UiHook &hook = InstalledHook();
  if (hook.chooseFiles) return hook.chooseFiles(request);
  WriteUnattended(request.caption + QStringLiteral(": no file chosen"));
  return {};
}

QString HookChooseFolder(const QString &caption, const QString &startFolder) {
  const UiHook &hook = InstalledHook();
  if (hook.chooseFolder) return hook.chooseFolder(caption, startFolder);
  WriteUnattended(caption + QStringLiteral(": no folder chosen"));
  return {};
}

bool HookOpenUrl(const QString &target) {
  const UiHook &hook = InstalledHook();
  if (hook.openUrl) return hook.openUrl(target);
  WriteUnattended(QStringLiteral("Not opened without a user interface: ") + target);
  return false;
}
