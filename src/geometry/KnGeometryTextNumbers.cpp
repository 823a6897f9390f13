#include "KnGeometryTextNumbers.h"

#include "KnNumUtils.h"

namespace
{
// The most integer digits the fixed form writes before falling back to the general form.
constexpr int FixedPrecision = 18;
constexpr int ScientificDigits = 15;
constexpr int ExponentDigits = 4;
} // namespace

QString IntegerField(int Value, int Width)
{
  return QString::number(Value).rightJustified(Width, QLatin1Char(' '));
}

QString FixedField(double Value, int Width, int Decimals)
{
  return FloatToStrFDot(TKFloatFormat::Fixed, FixedPrecision, Decimals, Value).rightJustified(Width, QLatin1Char(' '));
}

QString ScientificField(double Value)
{
  const QString text = FloatToStrFDot(TKFloatFormat::Exponent, ScientificDigits, ExponentDigits, Value);
  return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}
