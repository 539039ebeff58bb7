// The rules of the image size dialog: its start values from a target size,
// the conversion between units, the preview's shape and the resulting size.
#pragma once

#include <QRect>
#include <QString>

enum class SizeUnit { Ratio = 0, Millimeter = 1, Pixels = 2 };

struct ImageSizeValues {
  QString width;
  QString height;
  SizeUnit unit = SizeUnit::Ratio;
  int dpi = 300;
};

// The values a target size opens with (KindIndex 0 photo, 1 signature; an
// empty size is the kind's default).
ImageSizeValues ImageSizeStart(const QString &Proportion, int KindIndex);

// Both values converted between units at dpi and rounded to whole numbers
// (a ratio that would fall below 1 keeps its values). Throws ConversionError
// for a value that is no number.
void ConvertImageSizeUnit(ImageSizeValues &values, SizeUnit to);

// The preview rectangle inside a box of BoxSize (inner size BoxSize - 8) for
// the shape Width by Height; an empty rectangle unless both are above 0.
QRect ImageSizePreview(double Width, double Height, int BoxSize = 101);

// "w:h", with TAB and the dpi for millimetres or TAB "px" for pixels; the
// kind's default ratio becomes empty.
QString ImageSizeResult(const ImageSizeValues &values, int KindIndex);
