// Measures of the designer: card pixels at a zoom factor (4 pixels per
// millimetre at 1.0), millimetre, point and pixel texts, and the number
// texts the layout lines are written with. Texts are written with the
// decimal separator of CurrentLocaleFormats() and read with "," or ".".
#pragma once

#include <QString>

class QFont;

// FormatFloat("0.00"): exactly two decimals; the value is taken to 18
// significant digits and a half rounds away from zero (0.125 -> "0,13").
QString FormatFixed2(double value);
// FormatFloat("#.##"): at most two decimals (rounded as above), no trailing
// zeros, and the empty text for zero.
QString FormatUpTo2(double value);
// FloatToStr: up to 15 significant digits without trailing zeros.
QString FloatToStr(double value);

// The millimetre text of a pixel value at the zoom.
QString PixelsToMM(int pixels, double zoom);
// The pixels of a millimetre text at the zoom, halves to even. An empty or
// malformed text throws ConversionError "\"<text>\" är inte ett giltigt tal.".
int MMToPixels(const QString &mm, double zoom);

// Conversions at zoom 1.0 between points, pixels and millimetres.
QString PointsToPixelsText(const QString &points);
QString PixelsToPointsText(const QString &pixels);
QString PixelsToMMText(const QString &pixels);
QString MMToPixelsText(const QString &mm);
QString MMToPointsText(const QString &mm);
// The point size of a font whose height is given in pixels, halves to even.
int FontPointSize(const QFont &font);

// The card's resolution at 100 %: 4 pixels per millimetre are 101,6 per
// inch, and a point is 25,4 / 72 mm, as the print engine counts them.
inline constexpr double kCardPixelsPerInch = 101.6;
// The character height (negative) in card pixels at the zoom of a text of
// the size in points, as the engine makes it: round(points x 101,6 / 72 x zoom).
int CardFontHeightOfPoints(double points, double zoom);
// The point size of a character height in card pixels at the zoom.
double PointsOfCardFontHeight(int height, double zoom);
// A text size in points as millimetres ("#.##") and millimetres as points
// (up to 15 significant digits, so that either prints the same height).
QString TextPointsToMM(double points);
QString TextMMToPoints(double mm);

// True when the millimetre text is shown at pixels at the zoom: the pixels
// it was read at (MMToPixels) or rescaled to (round(round(mm x 4) x zoom)).
// An empty or malformed text is never.
bool PixelsShowMM(const QString &mm, int pixels, double zoom);
