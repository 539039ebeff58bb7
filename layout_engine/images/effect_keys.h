// The effect entries of an image object, read from its layout line turned
// into a tagged record: transparency (trp, tpf, tpt), opacity (opa) and the
// pixel effect (ImFx with its companions). Keys compare without regard to
// case. These run on the pixels of a QImage only; the picture routines in
// image_effects.h add what a picture keeps beside them.
#pragma once

#include <QImage>
#include <QString>

// Each TAB field without "=" becomes its first three characters, "=" and
// the rest; fields holding "=" stay as they are.
QString LayoutLineToTaggedRecord(const QString &line);

// True when trp is present and not "0", opa is present and not "0" (so
// "100" counts), or ImFx is not empty. ";" separates entries as well as TAB.
bool HasImageEffectKeys(const QString &record);

// The transparency step of the record over work (which becomes RGB32).
// False, and work untouched, when trp is absent or "0", or is a short
// integer that is no anchor 1..9 (a lone "+" or "-" included). Otherwise the
// key colour (the anchor's pixel, or the RRGGBB colour) goes to keyColor,
// matching pixels are written with it, and the result is true. A colour text
// with a character that is not hexadecimal throws ConversionError.
bool ApplyTransparencyKeys(QImage &work, const QString &record, qint32 &keyColor);

enum class PixelEffect { None, GrayScale, Line };

// The pixel effect that ImFx names ("GrayScale" or "Line", any case).
PixelEffect PixelEffectOf(const QString &record);

// Applies ImFx to work and says which effect ran (None also when "Line" has
// a height or line space of 0 or less). A hei or ImFxLineSpace that is no
// number, or a line colour that is not hexadecimal, throws ConversionError.
PixelEffect ApplyPixelEffectKeys(QImage &work, const QString &record);

// The opa entry: 100 when absent; clamped to 0..100. Not an integer:
// ConversionError.
int OpacityOf(const QString &record);
