// The "&" marks of captions (buttons, menu items, tabs, group boxes), where
// "&" marks the access key and "&&" stands for the character itself.
#pragma once

#include <QString>

// A text shown as such a caption: every "&" doubled, so it shows as itself.
// For the caption only; keys and stored values keep the text as it is.
QString EscapeHotkeyMarks(const QString &text);
// True when an "&" in caption marks no key: one followed by a space or
// ending the caption.
bool HasLoneHotkeyMark(const QString &caption);
