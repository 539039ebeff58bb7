/*
 * Shows message boxes by two routes that both end in HookMessageBox. The MsgBox and MsgInfo calls
 * pass through MsgBoxEx, which fills in an empty caption and leaves the icon to the caller.
 * ShowTextBox, ShowFormatBox and ShowBoolBox go through ShowMessageBoxTopmost, which supplies a
 * missing icon and is system-modal whatever has the focus.
 */
#include "common/messages/message_boxes.h"

#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"

#include <QGuiApplication>

namespace {

// Information icon unless the caller chose one.
unsigned WithInformationIcon(unsigned flags) {
  // Any bit within the mask counts as a choice: MB_OK alone gains the information icon,
  // MB_ICONINFORMATION | MB_OK comes back unchanged.
  return (flags & kMbIconMask) ? flags : flags | MB_ICONINFORMATION;
}

}  // namespace

QString ApplicationTitle() { return QGuiApplication::applicationDisplayName(); }

int MsgBoxEx(const QString &text, const QString &caption, unsigned flags, unsigned extraFlags) {
  const QString title = caption.isEmpty() ? ApplicationTitle() : caption;
  // With no focused window in the program the box is made system-modal; the bit joins extraFlags,
  // so the caller's flags stay as given.
  if (!QGuiApplication::focusWindow()) extraFlags |= MB_SYSTEMMODAL;
  return HookMessageBox(text, title, flags, extraFlags);
}

int MsgBoxExt(const QString &text, unsigned flags, unsigned extraFlags) {
  return MsgBoxEx(text, QString(), flags, extraFlags);
}

int MsgBox(const QString &text, unsigned flags) { return MsgBoxEx(text, QString(), flags, 0); }

int MsgInfo(const QString &text) { return MsgBox(text, MB_ICONINFORMATION | MB_OK); }

int MsgBoxFmtEx(const QString &format, const QVariantList &args, unsigned flags,
                unsigned extraFlags, const QString &caption) {
  return MsgBoxEx(FormatText(format, args), caption, flags, extraFlags);
}

int MsgBoxFmtExt(const QString &format, const QVariantList &args, unsigned flags,
                 unsigned extraFlags) {
  return MsgBoxExt(FormatText(format, args), flags, extraFlags);
}

int MsgBoxFmt(const QString &format, const QVariantList &args, unsigned flags) {
  return MsgBox(FormatText(format, args), flags);
}

int MsgInfoFmt(const QString &format, const QVariantList &args) {
  return MsgInfo(FormatText(format, args));
}

void ShowTextBox(const QString &text) {
  ShowMessageBoxTopmost(text, QStringLiteral("String"), MB_OK);
}

void ShowFormatBox(const QString &format, const QVariantList &args) {
  ShowTextBox(FormatText(format, args));
}

void ShowBoolBox(bool value) {
  ShowMessageBoxTopmost(value ? QStringLiteral("True") : QStringLiteral("False"),
                        QStringLiteral("Boolean"), MB_OK);
}

int ShowMessageBoxTopmost(const QString &text, const QString &caption, unsigned flags) {
  // The system-modal bit travels in flags here, with extraFlags 0, unlike in MsgBoxEx.
  return HookMessageBox(text, caption, WithInformationIcon(flags) | MB_SYSTEMMODAL, 0);
}
