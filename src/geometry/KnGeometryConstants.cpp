#include "KnGeometryConstants.h"

#include <cmath>

double RoundGeometryValue(double Value)
{
  // 10^-3 as the decimal power; the quotient rounds in the default (half to even) mode.
  constexpr double Precision = 0.001;
  return std::nearbyint(Value / Precision) * Precision;
}
