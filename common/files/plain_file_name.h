// The check of a name the user types for a new file in a known folder.
#pragma once

#include <QString>

// True when the name can be a file's name in the folder it is meant for: not
// empty after trimming, not starting with ".", no "/" or "\", and no
// character a file name cannot hold (control characters, '"' * : < > ? |).
// Single dots inside ("kort.v2") are allowed.
bool IsPlainFileBaseName(const QString &name);
