// Component names of user-defined data fields carry characters a name
// cannot hold as codes "__XX__"; this turns them back into text.
#pragma once

#include <QString>

// Every code replaced by its character, codes compared ignoring case. Note
// the three codes that are not the character's number: "__2D__" is ".",
// "__2E__" is "-" and "__3E__" is "=".
QString UnescapeNameChars(const QString &name);
