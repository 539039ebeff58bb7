// The maker's web address (without a scheme) and e-mail address that the
// about box links to. An office build fills them in here; an empty value
// hides its row.
#pragma once

#include <QString>

inline QString MakerWebAddress() { return QString(); }
inline QString MakerEmailAddress() { return QString(); }
