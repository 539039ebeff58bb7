/*
 * Scales a size by whichever side reaches its limit first.
 */
#include "common/text/fit_size.h"

#include "common/text/rounding.h"

bool FitSizeKeepAspect(int &width, int &height, int maxWidth, int maxHeight) {
  if (width < 1 || height < 1 || maxWidth < 1 || maxHeight < 1) return false;
  const double aspect = double(width) / double(height);
  // height / maxHeight >= width / maxWidth, compared without division.
  if (qint64(height) * maxWidth >= qint64(width) * maxHeight) {
    height = maxHeight;
    width = int(RoundHalfEven(maxHeight * aspect));
  } else {
    width = maxWidth;
    height = int(RoundHalfEven(maxWidth / aspect));
  }
  return true;
}
