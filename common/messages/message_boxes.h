// Message boxes: every question and notice carries the application title,
// belongs to the window in use, or, with no window in use, stays above
// everything. All of them go through the UI hook (ui_hook.h).
#pragma once

#include <QString>
#include <QVariantList>

// Message-box style bits: buttons, icon, default button, modality.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_SYSTEMMODAL = 0x1000,
};
enum : unsigned { kMbButtonMask = 0xF, kMbIconMask = 0xF0, kMbDefaultMask = 0xF00 };

// Button identifiers a box returns.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The title of the program's windows and boxes.
QString ApplicationTitle();

// The general box: an empty caption means the application title. With no
// window in use the system-modal bit is added so the box stays on top.
int MsgBoxEx(const QString &text, const QString &caption, unsigned flags, unsigned extraFlags);
int MsgBoxExt(const QString &text, unsigned flags, unsigned extraFlags);
int MsgBox(const QString &text, unsigned flags);
int MsgInfo(const QString &text);

// The same after FormatText(format, args); a format that does not fit its
// arguments throws ConversionError before anything is shown.
int MsgBoxFmtEx(const QString &format, const QVariantList &args, unsigned flags,
                unsigned extraFlags, const QString &caption);
int MsgBoxFmtExt(const QString &format, const QVariantList &args, unsigned flags,
                 unsigned extraFlags);
int MsgBoxFmt(const QString &format, const QVariantList &args, unsigned flags);
int MsgInfoFmt(const QString &format, const QVariantList &args);

// Diagnostic boxes: no owner, stay on top, the information icon and OK
// unless the flags say otherwise.
void ShowTextBox(const QString &text);
void ShowFormatBox(const QString &format, const QVariantList &args);
inline void ShowFormattedMessage(const QString &format, const QVariantList &args) {
  ShowFormatBox(format, args);
}
void ShowBoolBox(bool value);
int ShowMessageBoxTopmost(const QString &text, const QString &caption, unsigned flags);
