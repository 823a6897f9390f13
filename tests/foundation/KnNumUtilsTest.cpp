/*
 * Checks the conversions between numbers and text, and a linear interpolation. Some functions
 * write a dot or take the separator as an argument; others follow the user's decimal separator,
 * which is shared state that the tests set through a guard. For reading, one function throws on
 * bad text, one reports how the text was understood, and one falls back to zero while formatting.
 */
#include "KnErrors.h"
#include "KnFormatSettings.h"
#include "KnNumUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// One row of the formatting table. The meaning of digits changes with the format: decimals for
// Fixed, the least number of exponent digits for Exponent and General. With General, 1e-7 and 2
// digits give "1E-07", while 0.000001 and 0 digits give "1E-6".
struct FormatCase
{
  TKFloatFormat format;
  int precision;
  int digits;
  double value;
  const char* expected;
};

std::string Describe(const FormatCase& c)
{
  return "format " + std::to_string(int(c.format)) + " precision " + std::to_string(c.precision) +
         " digits " + std::to_string(c.digits) + " value " + std::to_string(c.value);
}
} // namespace

TEST(KnNumUtils, NumberFormsRoundExactTiesAwayFromZero)
{
  const double inf = std::numeric_limits<double>::infinity();
  // Rounding works on the exact binary value: 0.125 is a true tie and goes to 0.13, 2.675 is
  // stored just below its tie, and 0.005 just above. Precision counts significant digits and
  // decides between the forms: in Fixed with precision 3, 999.996 rounds to 1000, whose four
  // integer digits do not fit, so "1.00E+03" results. General with precision 2 writes 100 as "1E2"
  // for the same reason.
  const FormatCase cases[] = {
    // Fixed: exact ties go away from zero, values just below a tie go down, no "-0.00".
    {TKFloatFormat::Fixed, 12, 2, 0.125, "0.13"},
    {TKFloatFormat::Fixed, 12, 2, -0.125, "-0.13"},
    {TKFloatFormat::Fixed, 12, 2, 2.675, "2.67"}, // binary value lies below the tie
    // 18 significant digits of values whose exact expansion is long.
    {TKFloatFormat::Fixed, 18, 18, 0.1, "0.100000000000000006"},
    {TKFloatFormat::Fixed, 18, 18, 1.0 / 3.0, "0.333333333333333315"},
    {TKFloatFormat::Fixed, 18, 12, 123456.789, "123456.789000000004"},
    {TKFloatFormat::Exponent, 18, 2, 0x1p-40, "9.09494701772928238E-13"},
    {TKFloatFormat::Fixed, 12, 0, 2.5, "3"},
    {TKFloatFormat::Fixed, 12, 0, -2.5, "-3"},
    {TKFloatFormat::Fixed, 12, 2, -0.001, "0.00"},
    {TKFloatFormat::Fixed, 12, 2, -0.0, "0.00"},
    {TKFloatFormat::Fixed, 12, 2, 0.0001, "0.00"},
    {TKFloatFormat::Fixed, 12, 2, 0.005, "0.01"},
    {TKFloatFormat::Fixed, 12, 2, 17.5, "17.50"},
    {TKFloatFormat::Fixed, 12, 2, 99.999, "100.00"},
    {TKFloatFormat::Fixed, 12, 3, -1234.5, "-1234.500"},
    // Integer part wider than the precision: the exponent form with that precision.
    {TKFloatFormat::Fixed, 12, 2, 1.5e13, "1.50000000000E+13"},
    {TKFloatFormat::Fixed, 3, 2, 999.996, "1.00E+03"},
    // At most 18 significant digits, at most 18 decimals.
    {TKFloatFormat::Fixed, 30, 25, 0.1, "0.100000000000000006"},
    {TKFloatFormat::Fixed, 255, 2, 1e20, "100000000000000000000.00"},
    // Exponent: Precision significant digits, "E+"/"E-", at least Digits exponent digits.
    {TKFloatFormat::Exponent, 6, 2, 0.001, "1.00000E-03"},
    {TKFloatFormat::Exponent, 6, 2, 0.0, "0.00000E+00"},
    {TKFloatFormat::Exponent, 6, 2, -0.0, "0.00000E+00"},
    {TKFloatFormat::Exponent, 4, 3, -12345.0, "-1.235E+004"},
    {TKFloatFormat::Exponent, 3, 2, 1e100, "1.00E+100"},
    {TKFloatFormat::Exponent, 1, 0, 5.0, "5E+0"},
    {TKFloatFormat::Exponent, 6, 2, 9.9999999, "1.00000E+01"},
    {TKFloatFormat::Exponent, 25, 2, 0.1, "1.00000000000000006E-01"},
    {TKFloatFormat::Exponent, 6, 2, 1e-300, "1.00000E-300"},
    // General: trailing zeros dropped; exponent form outside 0.00001 .. Precision digits.
    {TKFloatFormat::General, 15, 0, 0.1, "0.1"},
    {TKFloatFormat::General, 15, 0, 123.456, "123.456"},
    {TKFloatFormat::General, 15, 0, 100.0, "100"},
    {TKFloatFormat::General, 2, 0, 100.0, "1E2"},
    {TKFloatFormat::General, 15, 0, 1e20, "1E20"},
    {TKFloatFormat::General, 15, 2, 1e-7, "1E-07"},
    {TKFloatFormat::General, 15, 0, 0.00001, "0.00001"},
    {TKFloatFormat::General, 15, 0, 0.000001, "1E-6"},
    {TKFloatFormat::General, 4, 0, 12345.0, "1.235E4"},
    {TKFloatFormat::General, 2, 0, 0.125, "0.13"},
    {TKFloatFormat::General, 15, 0, -0.0, "0"},
    {TKFloatFormat::General, 3, 0, -0.00049999, "-0.0005"},
    {TKFloatFormat::General, 40, 0, 1.0 / 3.0, "0.333333333333333315"},
    // Values that are not finite.
    {TKFloatFormat::Fixed, 12, 2, std::nan(""), "NAN"},
    {TKFloatFormat::Exponent, 6, 2, inf, "INF"},
    {TKFloatFormat::General, 15, 0, -inf, "-INF"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(FloatToStrFDot(c.format, c.precision, c.digits, c.value), QString::fromLatin1(c.expected))
      << Describe(c);
}

TEST(KnNumUtils, NumberFormsUseTheSeparatorPassedIn)
{
  EXPECT_EQ(FloatToStrF(TKFloatFormat::Fixed, 12, 2, 1.5, u','), QStringLiteral("1,50"));
  EXPECT_EQ(FloatToStrF(TKFloatFormat::Exponent, 3, 2, 1.5, u','), QStringLiteral("1,50E+00"));
  EXPECT_EQ(FloatToStrF(TKFloatFormat::General, 15, 0, -2.25, u','), QStringLiteral("-2,25"));
  // The user's separator does not leak into the dot form.
  TKDecimalSeparatorGuard guard(u',');
  EXPECT_EQ(FloatToStrFDot(TKFloatFormat::Fixed, 12, 1, 2.25), QStringLiteral("2.3"));
}

// Halves go to the even neighbour, unlike the fixed form: 2.5 gives 2 here but 3 there. A value of
// -0.4 must give "0" without a sign, and 1e20 shows that values beyond a 64-bit integer, which
// ends near 9.2e18, are still written in full.
TEST(KnNumUtils, IntegerValueRoundsHalfToEven)
{
  const struct
  {
    double value;
    const char* expected;
  } cases[] = {{2.5, "2"},   {3.5, "4"},  {-2.5, "-2"}, {-0.4, "0"}, {1e20, "100000000000000000000"},
               {-7.0, "-7"}, {0.0, "0"},  {std::nan(""), "NAN"}};
  for (const auto& c : cases)
    EXPECT_EQ(FormatIntegerValue(c.value), QString::fromLatin1(c.expected)) << c.value;
}

// A dot or a comma may serve as the decimal sign whatever the user's separator is, but a number
// takes one sign. "1.234,5" is refused instead of being read with the dot as a thousands mark.
TEST(KnNumUtils, StrToFloatAnySeparatorTakesTheOtherSeparatorOnce)
{
  const struct
  {
    char16_t separator;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
    {u'.', "1,5", true, 1.5},       {u'.', "1.5", true, 1.5},     {u'.', "-2,25E1", true, -22.5},
    {u'.', "1,5,5", false, 0},      {u'.', "abc", false, 0},      {u'.', "", false, 0},
    {u',', "1.5", true, 1.5},       {u',', "1,5", true, 1.5},     {u',', "1.234,5", false, 0},
    {u',', "7", true, 7.0},
  };
  for (const auto& c : cases)
  {
    TKDecimalSeparatorGuard guard(QChar(c.separator));
    const QString text = QString::fromLatin1(c.text);
    if (c.ok)
      EXPECT_DOUBLE_EQ(StrToFloatAnySeparator(text), c.value) << c.text;
    else
      EXPECT_THROW(StrToFloatAnySeparator(text), EConvertError) << c.text;
  }
}

// The other separator is accepted unless it might group thousands. With a dot as the user's
// separator "1,500" could mean 1.5 or 1500 and is Ambiguous, while "1,5000" has four digits after
// the comma and "0,125" starts with a zero, so both are decimals. Several foreign separators, or
// both kinds together, are Ambiguous too; a repeated own separator is NotANumber.
TEST(KnNumUtils, ReadNumberTextReadsWhatTheUserMeantOrRefuses)
{
  using R = TKNumberReading;
  constexpr double Huge = std::numeric_limits<double>::max();
  const struct
  {
    char16_t separator;
    bool exponent;
    const char* text;
    R reading;
    double value;
  } cases[] = {
    {u'.', false, "17,5", R::Number, 17.5},      {u'.', false, " 17.5\t", R::Number, 17.5},
    {u',', false, "17.5", R::Number, 17.5},      {u',', false, "17,5", R::Number, 17.5},
    {u'.', false, "-,5", R::Number, -0.5},       {u'.', false, "+3.", R::Number, 3.0},
    {u'.', false, "0,125", R::Number, 0.125},    {u'.', false, "1,5000", R::Number, 1.5},
    {u'.', false, "1.500", R::Number, 1.5},      {u',', false, "1,500", R::Number, 1.5},
    {u'.', false, "1,500", R::Ambiguous, 0},     {u',', false, "-12.345", R::Ambiguous, 0},
    {u'.', false, "1,234.5", R::Ambiguous, 0},   {u'.', false, "1,2,3", R::Ambiguous, 0},
    {u'.', false, "1.2.3", R::NotANumber, 0},    {u'.', false, "1e3", R::NotANumber, 0},
    {u'.', true, "1e3", R::Number, 1000.0},      {u'.', true, "1,5e2", R::Number, 150.0},
    {u',', true, "2,5E-1", R::Number, 0.25},     {u'.', true, "1e", R::NotANumber, 0},
    {u'.', true, "e5", R::NotANumber, 0},        {u'.', true, "1e+", R::NotANumber, 0},
    {u'.', true, "1e400", R::OutOfRange, Huge},  {u'.', true, "-1e400", R::OutOfRange, -Huge},
    {u'.', true, "1e-400", R::OutOfRange, 0.0},  {u'.', true, "1e99999999999", R::OutOfRange, Huge},
    {u'.', false, "zz", R::NotANumber, 0},       {u'.', false, "", R::NotANumber, 0},
    {u'.', false, "-", R::NotANumber, 0},        {u'.', false, "12 5", R::NotANumber, 0},
    {u'.', false, "+-5", R::NotANumber, 0},      {u'.', true, "inf", R::NotANumber, 0},
  };
  for (const auto& c : cases)
  {
    // Preset to a number that no row expects, so that a write during a refused reading is noticed.
    double value = -7.0;
    EXPECT_EQ(ReadNumberText(QString::fromLatin1(c.text), QChar(c.separator), c.exponent, value), c.reading)
      << c.text << " " << char(c.separator);
    // OutOfRange still delivers a value, the nearest one a finite double can give: 1e400 becomes
    // the largest double and 1e-400 becomes 0.
    if (c.reading == R::Number || c.reading == R::OutOfRange)
      EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    else
      EXPECT_EQ(value, -7.0) << c.text; // untouched
  }
}

// Reading is lenient here: "1,234" is taken as 1.234 and written as "1.23", although
// ReadNumberText calls the like-shaped "1,500" Ambiguous. Unreadable or empty text counts as 0, so
// the result does not tell bad input from a real zero.
TEST(KnNumUtils, FormatNumberTextFixedFallsBackToZero)
{
  {
    TKDecimalSeparatorGuard guard(u'.');
    EXPECT_EQ(FormatNumberTextFixed(QStringLiteral("1,234"), 2), QStringLiteral("1.23"));
    EXPECT_EQ(FormatNumberTextFixed(QStringLiteral("x"), 2), QStringLiteral("0.00"));
  }
  TKDecimalSeparatorGuard guard(u',');
  EXPECT_EQ(FormatNumberTextFixed(QStringLiteral("2.25"), 1), QStringLiteral("2,3"));
  EXPECT_EQ(FormatNumberTextFixed(QString(), 0), QStringLiteral("0"));
}

TEST(KnNumUtils, LinearInterpolate)
{
  // The arguments are x1, y1, x2, y2 and x. With x1 equal to x2, or 1e-16 apart as in the last
  // line, there is no usable slope and the mean of the two y values comes back: (10 + 20) / 2 =
  // 15. Beyond the two points the line is carried on, so the third line gives 10 - 15 = -5.
  EXPECT_DOUBLE_EQ(double(LinearInterpolate(1, 10, 1, 20, 5)), 15.0);
  EXPECT_DOUBLE_EQ(double(LinearInterpolate(0, 0, 10, 100, 2.5)), 25.0);
  EXPECT_DOUBLE_EQ(double(LinearInterpolate(0, 10, 10, 0, 15)), -5.0);
  EXPECT_DOUBLE_EQ(double(LinearInterpolate(0, 0, 1e-16L, 5, 7)), 2.5);
}
