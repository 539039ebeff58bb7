// Pixel work of the image effects: key-colour replacement with an optional
// flood from an anchor pixel, grey scale and the line screen. Every routine
// here touches only the QImage it is given (any thread). Bitmaps are worked
// on as opaque RGB32; a colour value holds red in its low byte
// (R + G*256 + B*65536), as layout lines write colours.
#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <vector>

// The colour GetPixelAtAnchor gives for a number that is no anchor.
constexpr qint32 kNoAnchorColor = 0x1FFFFFFF;

// Colour value <-> opaque QRgb.
QRgb ColorValueToRgb(qint32 color);
qint32 RgbToColorValue(QRgb rgb);

// (77 R + 150 G + 29 B) shr 8.
int ColorLuminance(int r, int g, int b);
// The colour unchanged when R = G = B, else its luminance in all channels.
qint32 GreyOfColor(qint32 color);

// Keypad anchors: 1 lower left, 5 centre, 9 upper right. False for any
// number outside 1..9 or an empty bitmap.
bool GetAnchorPoint(int anchor, const QImage &bitmap, int &x, int &y);
// The pixel at the anchor as a colour value, kNoAnchorColor when none.
qint32 GetPixelAtAnchor(int anchor, const QImage &bitmap);

// Breadth-first 4-connected fill from the seed over pixels whose R, G and B
// each lie within tolerance of the key. One byte per pixel (row by row), 1
// where reached. Neighbours are looked at right, left, below, above; the
// seed is not marked itself (only when a neighbour reaches back to it).
std::vector<quint8> FloodFillSimilar(const QImage &bitmap, qint32 keyColor, int tolerance, int seedX,
                                     int seedY);

// Writes exactly the key colour into every matching pixel; bitmap becomes
// RGB32. Without a seed (seedX < 0) a pixel matches when each channel is
// within tolerance of the key. With a seed it matches when the flood reached
// it or, for grow >= 1, a reached pixel lies at most grow pixels away along
// its row or its column. False for an empty bitmap.
bool ReplaceNearColor(QImage &bitmap, qint32 keyColor, int tolerance, int seedX, int seedY, int grow);

// Every pixel whose channels differ gets its luminance in all three; bitmap
// becomes RGB32.
void ConvertBitmapToGrayscale(QImage &bitmap);

// The line screen: a white bitmap of the same size where every row y with
// y mod step = step - 1 is a line row. A pixel of a line row darker than the
// threshold paints the line colour on rows y - 1, y and (while y <= height - 3)
// y + 1; a lighter one paints row y only. A step below 1 counts as 1.
void ApplyLineEffect(QImage &bitmap, int threshold, int step, qint32 lineColor);

// The pixel rows per line for a bitmap of this height: round(height /
// (heightMm / lineSpaceMm)), at least 1. 0 when heightMm or lineSpaceMm is 0
// or less (no line screen).
int LineEffectStep(int bitmapHeight, double heightMm, double lineSpaceMm);
