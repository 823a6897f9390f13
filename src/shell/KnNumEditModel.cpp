/*
 * Turns typed text into a number and a number into display text, and clamps the number to a range.
 * Text and value are kept in step from either side: SetText parses at once but leaves the text as
 * typed, while SetValue, SetValueType and SetMultipleValues rewrite the text from the value
 * without checking the range. Clamping waits for Validate, which leads to CheckRange unless
 * multiple values are allowed. The first CheckRange also fits length, digits and bounds to each
 * other, so these have to be set before it.
 */
#include "KnNumEditModel.h"

#include "KnFormatSettings.h"
#include "KnNumUtils.h"
#include "KnUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const QString Digits = QStringLiteral("0123456789");
constexpr double IntegerTypingLimit = 2147483647.0;

// Sign and digits as an integer whose magnitude saturates at 2^40 (far beyond 32 bits, so
// comparisons with 32-bit bounds stay right); False when Text is not such a number.
bool SaturatedInteger(const QString& text, long long& value)
{
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
    negative = text[i++] == u'-';
  if (i >= text.size())
    return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i)
  {
    const QChar c = text[i];
    if (c < u'0' || c > u'9')
      return false;
    // The cap is applied at each digit, so the product stays near 10 * 2^40, well inside 64 bits,
    // and a longer number stays at the cap.
    magnitude = std::min<long long>(magnitude * 10 + (c.unicode() - u'0'), 1LL << 40);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

} // namespace

TKNumEditModel::TKNumEditModel() = default;

void TKNumEditModel::SetValueType(TValueTypeSet value)
{
  FValueType = value;
  DisplayValue();
}

void TKNumEditModel::SetValue(double value)
{
  FValue = value;
  DisplayValue();
}

void TKNumEditModel::SetText(const QString& text)
{
  FText = text;
  TextToValue();
}

void TKNumEditModel::SetMultipleValues(bool value)
{
  FMultipleValues = value;
  DisplayValue();
}

// --- Text tests ------------------------------------------------------------------------------

bool TKNumEditModel::IsAllowedText(const QString& text, const QString& allowedChars)
{
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    const QChar c = text[i];
    if (allowedChars.contains(c))
      continue;
    if (i == 0 && (c == u'+' || c == u'-'))
      continue;
    return false;
  }
  return true;
}

bool TKNumEditModel::IsIntegerText(const QString& text)
{
  if (!IsAllowedText(text, Digits))
    return false;
  // An empty text or a lone sign is a number still being typed; IsFloatText relies on this to let
  // "1E" and "1E-" pass.
  if (text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("+"))
    return true;
  long long value = 0;
  // Only the upper bound is tested; a number too far below zero passes and is saturated by
  // TextToValue.
  return SaturatedInteger(text, value) && value <= IntegerTypingLimit;
}

bool TKNumEditModel::IsFixedText(const QString& text)
{
  const QChar separator = DecimalSeparator();
  if (!IsAllowedText(text, Digits + separator))
    return false;
  const qsizetype first = text.indexOf(separator);
  return first < 0 || text.indexOf(separator, first + 1) < 0;
}

bool TKNumEditModel::IsFloatText(const QString& text)
{
  const qsizetype e = text.toUpper().indexOf(u'E');
  if (e < 0)
    return IsFixedText(text);
  return IsFixedText(text.left(e)) && IsIntegerText(text.mid(e + 1, 4));
}

bool TKNumEditModel::IsValidText(const QString& text) const
{
  const QString trimmed = TrimText(text);
  switch (FValueType)
  {
    case TValueTypeSet::AsInt:
      return IsIntegerText(trimmed);
    case TValueTypeSet::AsFixed:
      return IsFixedText(trimmed);
    case TValueTypeSet::AsExpo:
    case TValueTypeSet::AsGeneral:
      return IsFloatText(trimmed);
  }
  return false;
}

// --- Conversion, range, display --------------------------------------------------------------------

void TKNumEditModel::TextToValue()
{
  if (FText.isEmpty() || FText == QLatin1String("+") || FText == QLatin1String("-"))
  {
    FValue = 0;
    return;
  }
  if (FValueType == TValueTypeSet::AsInt)
  {
    // Saturated at the 32-bit bounds, the range of the integer conversion.
    long long value = 0;
    FValue = SaturatedInteger(FText, value)
               ? double(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
               : 0;
    return;
  }
  // The program's one reading of a typed number; beyond the double range it saturates.
  double value = 0;
  const bool exponent = FValueType != TValueTypeSet::AsFixed;
  switch (ReadNumberText(FText, DecimalSeparator(), exponent, value))
  {
    case TKNumberReading::Number:
    case TKNumberReading::OutOfRange:
      FValue = value;
      break;
    default:
      FValue = 0;
      break;
  }
}

void TKNumEditModel::AdjustLimits()
{
  const bool floating = FValueType != TValueTypeSet::AsInt;
  if (FValueType == TValueTypeSet::AsFixed)
  {
    // The added character is the decimal separator. With length 6 and 2 decimals the length
    // becomes 7 and n is 4, so the range is at most -999.99 to 9999.99: the minus sign takes the
    // place of one digit. A second run would lengthen the field again, which FLimitsAdjusted
    // prevents in CheckRange.
    FMaxLength += 1;
    FMaxDigit = std::min(FMaxDigit, 10);
    // Never below 0: a very short field has no decimals.
    FMaxDigit = std::max(0, std::min(FMaxDigit, FMaxLength - 2));
    const int n = FMaxLength - FMaxDigit - 1;
    const double step = std::pow(10.0, -FMaxDigit);
    FMaxValue = std::min(FMaxValue, std::pow(10.0, n) - step);
    FMinValue = std::max(FMinValue, -(std::pow(10.0, n - 1) - step));
  }
  else if (floating)
  {
    FMaxDigit = std::min(FMaxDigit, 4);
    // The largest exponent the digits can show: 2 digits give 99 and a limit of 1E99. From 3
    // digits on the power is infinite in a double, and min and max leave the bounds as they were
    // set.
    const double e = std::min(std::nearbyint(std::pow(10.0, FMaxDigit) - 1), 4000.0);
    FMaxValue = std::min(FMaxValue, std::pow(10.0, e));
    FMinValue = std::max(FMinValue, -std::pow(10.0, e));
  }
  if (floating)
  {
    FMaxLength = std::max(FMaxLength, 3);
    if (FMinValue < 0)
      FMaxLength = std::max(FMaxLength, 4);
    FMaxLength = std::min(FMaxLength, 20);
  }
  else
  {
    FMaxLength = std::max(FMaxLength, 1);
    // A negative minimum needs room for the sign. Length 3 then gives -99 to 999 as the widest
    // range.
    if (FMinValue < 0)
      FMaxLength = std::max(FMaxLength, 2);
    FMaxLength = std::min(FMaxLength, 9);
    FMaxValue = std::min(FMaxValue, std::pow(10.0, FMaxLength) - 1);
    FMinValue = std::max(FMinValue, 1 - std::pow(10.0, FMaxLength - 1));
  }
  FLimitsAdjusted = true;
}

bool TKNumEditModel::CheckRange()
{
  if (!FLimitsAdjusted)
    AdjustLimits();
  TextToValue();
  // Formatted only after AdjustLimits, which changes the length and digits FormatValue uses. A
  // value whose text equals that of the bound it passes is accepted as it is: with two decimals
  // and a maximum of 2.496, a typed 2.5 shows the same "2.50" as the bound and is not clamped.
  const QString minText = FormatValue(FMinValue);
  const QString maxText = FormatValue(FMaxValue);
  DisplayValue();
  if (FValue < FMinValue && FText != minText)
  {
    FValue = FMinValue;
    DisplayValue();
    return false;
  }
  if (FValue > FMaxValue && FText != maxText)
  {
    FValue = FMaxValue;
    DisplayValue();
    return false;
  }
  DisplayValue();
  return true;
}

bool TKNumEditModel::Validate()
{
  if (FMultipleValuesAllowed)
  {
    if (FText.isEmpty())
      SetMultipleValues(true);
    return true;
  }
  if (FText.isEmpty())
    FText = QStringLiteral("0");
  return CheckRange();
}

QString TKNumEditModel::FormatValue(double value) const
{
  switch (FValueType)
  {
    case TValueTypeSet::AsInt:
      return FormatIntegerValue(value);
    case TValueTypeSet::AsFixed:
      return FloatToStrF(TKFloatFormat::Fixed, FMaxLength, FMaxDigit, value, DecimalSeparator());
    case TValueTypeSet::AsExpo:
      return FloatToStrF(TKFloatFormat::Exponent, FMaxLength, FMaxDigit, value, DecimalSeparator());
    case TValueTypeSet::AsGeneral:
      return FloatToStrF(TKFloatFormat::General, FMaxLength, FMaxDigit, value, DecimalSeparator());
  }
  return QString();
}

void TKNumEditModel::DisplayValue()
{
  FText = FormatValue(FValue);
}

QString TKNumEditModel::GetParameterName(const QString& componentName)
{
  // The first match counts, and a name that starts with "NumEdit" gives an empty result like one
  // without it.
  const qsizetype at = componentName.indexOf(QLatin1String("NumEdit"));
  return at < 0 ? QString() : componentName.left(at);
}
