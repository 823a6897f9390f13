#include "KnGeometryConstants.h"

#include <QLocale>

#include <cmath>

double RoundGeometryValue(double Value)
{
  // 10^-3 as the decimal power; the quotient rounds in the default (half to even) mode.
  constexpr double Precision = 0.001;
  return std::nearbyint(Value / Precision) * Precision;
}

double StorableGeometryValue(double Value)
{
  const double rounded = RoundGeometryValue(Value);
  if (!std::isfinite(rounded))
    throw EGeometryValueError(
      QStringLiteral("The co-ordinate %1 cannot be stored with three decimals").arg(QLocale::c().toString(Value, 'g', 17)));
  return rounded;
}
