// The program's rounding: halves go to the even neighbour (0.5 -> 0,
// 1.5 -> 2, 2.5 -> 2, -2.5 -> -2). Use this wherever a value is "rounded".
#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>

inline qint64 RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547748e18) return std::numeric_limits<qint64>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
  const double floorValue = std::floor(value);
  const double diff = value - floorValue;
  double result = floorValue;
  if (diff > 0.5) {
    result = floorValue + 1.0;
  } else if (diff == 0.5) {
    result = std::fmod(floorValue, 2.0) == 0.0 ? floorValue : floorValue + 1.0;
  }
  return static_cast<qint64>(result);
}
