// Characters that must not reach an SQL text or a stored key: NUL, the
// byte-order mark U+FEFF, the non-character U+FFFF and UTF-16 surrogates
// without their partner (the program's UTF-16 decoder keeps those).
#pragma once

#include <QString>

// True when the text holds any of them.
bool HasOddCharacters(const QString &text);

// A search value made safe for a quoted SQL literal: every unpaired
// surrogate and U+FFFF becomes U+FFFD, a leading U+FEFF goes. A NUL is left
// in: the caller refuses it (SearchValueRefused).
QString CleanSearchValue(const QString &value);

// True for a search value that no search may use (it holds a NUL).
bool SearchValueRefused(const QString &value);

// The text of a one-line field as it is kept: control characters (C0, DEL
// and C1, among them NUL, TAB and line breaks), U+FEFF, U+FFFF and unpaired
// surrogates removed.
QString CleanLineText(const QString &text);

// At most Size UTF-16 units of the text, cut before a character that would
// not fit whole (a surrogate pair is never split).
QString CutToWholeCharacters(const QString &text, qsizetype size);
