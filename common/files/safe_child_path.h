// Paths that outside input (a pack's directory, a server's file list) names
// below a folder of ours.
#pragma once

#include <QString>

// Base + Relative as a path when it stays below Base, else the empty text.
// "\" counts as "/". Every part of Relative is a plain name: not empty, "."
// or "..", without ":" or a control character, so no absolute path, drive
// letter or climb out is possible. No part that exists below Base, nor the
// file itself, may be a symbolic link.
QString SafeChildPath(const QString &base, const QString &relative);

// True when Name can stand for one file inside a folder by the rules above.
bool IsSafeChildName(const QString &name);
