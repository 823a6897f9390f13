#include "KnNumUtils.h"

#include "KnErrors.h"
#include "KnFormatSettings.h"
#include "KnUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
// A finite value as 0.d1d2d3... x 10^Exponent; Digits holds no leading or trailing zeros
// and is empty for zero.
struct TDecimal
{
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

constexpr int MaxSignificantDigits = 18;

// The digits and exponent of "d.ddd...e±x" as written by to_chars, trailing zeros dropped.
void TakeScientific(const char* begin, const char* end, TDecimal& result)
{
  const char* e = end;
  while (*(e - 1) != 'e')
    --e;
  --e;
  int exponent = 0;
  std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
  const char* last = e;
  while (last > begin + 2 && *(last - 1) == '0')
    --last;
  result.Digits.clear();
  result.Digits.push_back(begin[0]);
  if (last > begin + 2)
    result.Digits.append(begin + 2, size_t(last - (begin + 2)));
  while (!result.Digits.empty() && result.Digits.back() == '0')
    result.Digits.pop_back();
  result.Exponent = exponent + 1;
}

// The number forms keep at most 18 significant digits and read one more to round.
constexpr int ReadDigits = MaxSignificantDigits + 1;
constexpr int ShortPrecision = 44; // 45 significant digits

// An upper bound of the significant decimal digits of the exact value of Magnitude.
int ExactDigitsBound(double magnitude)
{
  int exp2 = 0;
  const double fraction = std::frexp(magnitude, &exp2);
  auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  int e = exp2 - 53;
  while (mantissa != 0 && (mantissa & 1) == 0)
  {
    mantissa >>= 1;
    ++e;
  }
  const int integerDigits = magnitude >= 1.0 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
  return integerDigits + (e < 0 ? -e : 0);
}

// AllDigits: every exact digit is wanted (integers printed in full), not only the first 19.
TDecimal Decompose(double value, bool allDigits = false)
{
  TDecimal result;
  result.Negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0)
    return result;
  // Most values need 45 digits: exact when the value has no more, and exact in the digits
  // that are read when the rounded tail shows no carry (neither all 0 nor all 9).
  char buffer[1024];
  auto conversion = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                                  ShortPrecision);
  bool exact = ExactDigitsBound(magnitude) <= ShortPrecision + 1;
  if (!exact && !allDigits)
  {
    // Digits 0..ShortPrecision sit at buffer[0] and buffer[2..].
    bool allZero = true;
    bool allNine = true;
    for (int i = ReadDigits; i <= ShortPrecision; ++i)
    {
      const char digit = buffer[i + 1];
      allZero = allZero && digit == '0';
      allNine = allNine && digit == '9';
    }
    exact = !allZero && !allNine;
  }
  if (exact)
  {
    TakeScientific(buffer, conversion.ptr, result);
    return result;
  }
  // 767 significant digits hold the exact value of every double.
  conversion = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 800);
  TakeScientific(buffer, conversion.ptr, result);
  return result;
}

// Keeps Keep significant digits; an exactly halfway rest rounds away from zero (the rest is
// exact, so a first dropped digit of 5 or more always means "at least half").
void RoundTo(TDecimal& d, int keep)
{
  if (d.Digits.empty() || keep >= int(d.Digits.size()))
    return;
  if (keep < 0)
  {
    d.Digits.clear();
    return;
  }
  const bool up = d.Digits[size_t(keep)] >= '5';
  d.Digits.resize(size_t(keep));
  if (up)
  {
    int i = keep - 1;
    while (i >= 0 && d.Digits[size_t(i)] == '9')
    {
      d.Digits[size_t(i)] = '0';
      --i;
    }
    if (i < 0)
    {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
    else
      ++d.Digits[size_t(i)];
  }
  while (!d.Digits.empty() && d.Digits.back() == '0')
    d.Digits.pop_back();
}

char DigitAt(const TDecimal& d, int index)
{
  return (index >= 0 && index < int(d.Digits.size())) ? d.Digits[size_t(index)] : '0';
}

QString SignOf(const TDecimal& d)
{
  // A value that rounds to zero is never written as "-0".
  return (d.Negative && !d.Digits.empty()) ? QStringLiteral("-") : QString();
}

QString ExponentText(int exponent, int minDigits, bool plusSign)
{
  QString text = QString::number(std::abs(exponent));
  if (text.size() < minDigits)
    text = QString(minDigits - text.size(), u'0') + text;
  if (exponent < 0)
    return u'-' + text;
  return plusSign ? u'+' + text : text;
}

// Digits before the point of the rounded value (0 for magnitudes below 1).
int IntegerDigits(const TDecimal& d)
{
  return d.Digits.empty() ? 0 : std::max(d.Exponent, 0);
}

// Fixed notation of an already rounded value.
QString FixedText(const TDecimal& d, int decimals, QChar separator)
{
  QString text = SignOf(d);
  const int intDigits = IntegerDigits(d);
  if (intDigits == 0)
    text += u'0';
  for (int i = 0; i < intDigits; ++i)
    text += QChar::fromLatin1(DigitAt(d, i));
  if (decimals > 0)
  {
    text += separator;
    for (int i = 0; i < decimals; ++i)
      text += QChar::fromLatin1(DigitAt(d, d.Exponent + i));
  }
  return text;
}

QString GeneralText(double value, int precision, int digits, QChar separator)
{
  precision = std::clamp(precision, 1, MaxSignificantDigits);
  TDecimal d = Decompose(value);
  RoundTo(d, precision);
  if (d.Digits.empty())
    return QStringLiteral("0");
  // Fixed notation from 0.00001 (0.1E-4) up to Precision digits before the point.
  if (d.Exponent <= precision && d.Exponent >= -4)
  {
    const int decimals = std::max(int(d.Digits.size()) - d.Exponent, 0);
    return FixedText(d, decimals, separator);
  }
  QString text = SignOf(d) + QChar::fromLatin1(d.Digits[0]);
  if (d.Digits.size() > 1)
    text += separator + QString::fromLatin1(d.Digits.data() + 1, qsizetype(d.Digits.size() - 1));
  return text + u'E' + ExponentText(d.Exponent - 1, digits, false);
}

QString ExponentFormText(double value, int precision, int digits, QChar separator)
{
  precision = std::clamp(precision, 1, MaxSignificantDigits);
  TDecimal d = Decompose(value);
  RoundTo(d, precision);
  QString text = SignOf(d) + QChar::fromLatin1(DigitAt(d, 0));
  if (precision > 1)
  {
    text += separator;
    for (int i = 1; i < precision; ++i)
      text += QChar::fromLatin1(DigitAt(d, i));
  }
  const int exponent = d.Digits.empty() ? 0 : d.Exponent - 1;
  return text + u'E' + ExponentText(exponent, digits, true);
}

QString FixedFormText(double value, int precision, int digits, QChar separator)
{
  digits = std::clamp(digits, 0, MaxSignificantDigits);
  TDecimal d = Decompose(value);
  RoundTo(d, std::min(d.Exponent + digits, MaxSignificantDigits));
  // Too wide for the fixed form: the exponent form keeps the sign and digits of its exponent
  // ("1.2346E+05"), so the text reads back as the same kind of number.
  if (IntegerDigits(d) > precision)
    return ExponentFormText(value, precision, digits, separator);
  return FixedText(d, digits, separator);
}

QString NonFiniteText(double value)
{
  if (std::isnan(value))
    return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}
} // namespace

long double LinearInterpolate(long double X1, long double Y1, long double X2, long double Y2,
                              long double X)
{
  if (std::fabs(X2 - X1) < 1e-15L)
    return (Y1 + Y2) / 2;
  return Y1 + (X - X1) / (X2 - X1) * (Y2 - Y1);
}

double StrToFloatAnySeparator(const QString& Text)
{
  const QChar separator = DecimalSeparator();
  const QChar other = separator == u'.' ? u',' : u'.';
  QString text = Text;
  const qsizetype at = text.indexOf(other);
  if (at >= 0)
    text[at] = separator;
  return StrToFloatStrict(text, separator);
}

TKNumberReading ReadNumberText(const QString& Text, QChar DecimalSeparator, bool AllowExponent, double& Value)
{
  const QString text = TrimText(Text);
  const qsizetype n = text.size();
  const auto isDigit = [&](qsizetype at) { return text.at(at) >= u'0' && text.at(at) <= u'9'; };
  qsizetype i = 0;
  bool negative = false;
  if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
    negative = text.at(i++) == u'-';
  std::string intPart;
  std::string fracPart;
  int marks = 0;
  bool otherMark = false;
  for (; i < n; ++i)
  {
    const QChar c = text.at(i);
    if (isDigit(i))
      (marks > 0 ? fracPart : intPart).push_back(char(c.unicode()));
    else if (c == DecimalSeparator || c == u'.' || c == u',')
    {
      ++marks;
      otherMark = otherMark || c != DecimalSeparator;
    }
    else
      break;
  }
  if (intPart.empty() && fracPart.empty())
    return TKNumberReading::NotANumber;
  if (marks > 1)
    return otherMark ? TKNumberReading::Ambiguous : TKNumberReading::NotANumber;
  if (otherMark && !intPart.empty() && intPart.size() <= 3 && intPart[0] != '0' && fracPart.size() == 3)
    return TKNumberReading::Ambiguous;
  long long exponent = 0;
  if (i < n)
  {
    if (!AllowExponent || (text.at(i) != u'e' && text.at(i) != u'E'))
      return TKNumberReading::NotANumber;
    ++i;
    bool negativeExponent = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
      negativeExponent = text.at(i++) == u'-';
    if (i == n)
      return TKNumberReading::NotANumber;
    for (; i < n; ++i)
    {
      if (!isDigit(i))
        return TKNumberReading::NotANumber;
      // Far beyond any double; saturated so that a long exponent cannot overflow.
      exponent = std::min<long long>(exponent * 10 + (text.at(i).unicode() - u'0'), 1000000);
    }
    if (negativeExponent)
      exponent = -exponent;
  }
  std::string number = intPart.empty() ? std::string("0") : intPart;
  if (!fracPart.empty())
    number += "." + fracPart;
  number += "e" + std::to_string(exponent);
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed,
                                            std::chars_format::general);
  if (end != number.data() + number.size())
    return TKNumberReading::NotANumber;
  if (error == std::errc::result_out_of_range || (error == std::errc() && !std::isfinite(parsed)))
  {
    // The position of the first significant digit tells a too large from a too small number.
    const size_t firstInt = intPart.find_first_not_of('0');
    const size_t firstFrac = fracPart.find_first_not_of('0');
    long long magnitude = 0;
    if (firstInt != std::string::npos)
      magnitude = (long long)(intPart.size() - firstInt) - 1 + exponent;
    else if (firstFrac != std::string::npos)
      magnitude = -(long long)firstFrac - 1 + exponent;
    Value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
    if (negative && Value != 0.0)
      Value = -Value;
    return TKNumberReading::OutOfRange;
  }
  if (error != std::errc())
    return TKNumberReading::NotANumber;
  Value = negative ? -parsed : parsed;
  return TKNumberReading::Number;
}

QString FloatToStrF(TKFloatFormat Format, int Precision, int Digits, double Value,
                    QChar DecimalSeparator)
{
  if (!std::isfinite(Value))
    return NonFiniteText(Value);
  switch (Format)
  {
  case TKFloatFormat::General:
    return GeneralText(Value, Precision, Digits, DecimalSeparator);
  case TKFloatFormat::Exponent:
    return ExponentFormText(Value, Precision, Digits, DecimalSeparator);
  case TKFloatFormat::Fixed:
    return FixedFormText(Value, Precision, Digits, DecimalSeparator);
  }
  return QString();
}

QString FloatToStrFDot(TKFloatFormat Format, int Precision, int Digits, double Value)
{
  return FloatToStrF(Format, Precision, Digits, Value, u'.');
}

QString FormatNumberTextFixed(const QString& Text, int Digits)
{
  double value = 0.0;
  try
  {
    value = StrToFloatAnySeparator(Text);
  }
  catch (const EConvertError&)
  {
    value = 0.0;
  }
  return FloatToStrF(TKFloatFormat::Fixed, MaxSignificantDigits, Digits, value, DecimalSeparator());
}

QString FormatIntegerValue(double Value)
{
  if (!std::isfinite(Value))
    return NonFiniteText(Value);
  TDecimal d = Decompose(std::nearbyint(Value), true);
  return FixedText(d, 0, u'.');
}
