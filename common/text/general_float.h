// The general number format of stored and shown numbers.
#pragma once

#include <QString>

// Up to 15 significant digits without trailing zeros, fixed-point for
// magnitudes from 1E-5 below 1E15, otherwise d.dddE±x; the decimal separator
// of CurrentLocaleFormats().
QString GeneralFloatText(double value);
