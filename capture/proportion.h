// The target size of a captured picture: "w:h" (a ratio only), "w:h TAB dpi"
// (millimetres at a resolution) or "w:h TAB px" (pixels); ";" may stand for
// the TAB. Empty means the kind's default, "3:4" for the photo and "4:1" for
// the signature.
#pragma once

#include <QString>

#include "capture/capture_settings.h"

// "3:4" or "4:1".
QString DefaultProportion(CaptureKind kind);

// The size in pixels for the millimetre and pixel forms; the caller's values
// stay for the ratio form and for any text whose width, height or resolution
// is not a number above 0. True for every non-empty text.
bool ParseProportion(const QString &Proportion, int &Width, int &Height);

// Width / height of the first field; 0 (no target ratio) when either is no
// number or not above 0.
double ProportionRatio(const QString &Proportion);

// "3:4", "300 x 400 px" or "85 x 54 mm  300 dpi".
QString ProportionDisplayText(const QString &Proportion);
