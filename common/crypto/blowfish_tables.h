// The published initial tables of the Blowfish cipher.
#pragma once

#include <QtGlobal>

namespace blowfish_tables {

extern const quint32 kInitialP[18];
extern const quint32 kInitialS[4][256];

}  // namespace blowfish_tables
