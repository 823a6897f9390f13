#pragma once
// Number operations shared by the catalogue and the number edits: linear interpolation,
// reading a number written with either separator, and the fixed, exponent and general
// number forms. Numbers go through std::to_chars/from_chars; the separator is passed in.
//
// Rounding of the number forms works on the exact binary value: a value that lies exactly
// halfway rounds away from zero (0.125 at 2 decimals gives "0.13"). A result that rounds to
// zero is never written with a minus sign.

#include <QChar>
#include <QString>

enum class TKFloatFormat
{
  General,
  Exponent,
  Fixed
};

// Y1 + (X - X1) / (X2 - X1) * (Y2 - Y1); the mean of Y1 and Y2 when |X2 - X1| < 1e-15.
long double LinearInterpolate(long double X1, long double Y1, long double X2, long double Y2,
                              long double X);

// The separator that is not the current decimal separator (',' when it is '.', else '.')
// is taken as the decimal separator at its first occurrence; then the strict conversion
// with the current separator (EConvertError when it is no number).
double StrToFloatAnySeparator(const QString& Text);

// What a number that the user typed or pasted was read as.
enum class TKNumberReading
{
  Number,     // Value holds the number
  OutOfRange, // beyond the double range: Value holds the largest double with the sign (0 for
              // a magnitude too small to hold)
  Ambiguous,  // '.' and ',' mixed or repeated, or the other separator where it may group
              // thousands ("1,500" while '.' is the separator)
  NotANumber
};

// The one reading of a typed or pasted number. Characters <= 0x20 around it are ignored;
// then an optional sign, digits with at most one decimal mark, and, only when AllowExponent,
// "e" or "E" with an optional sign and digits. The mark is DecimalSeparator or the other of
// '.' and ','. The other one is taken as the decimal mark unless it stands between 1-3 digits
// (not starting with 0) and exactly three digits, where it would as well group thousands.
// Value is set for Number and OutOfRange only.
TKNumberReading ReadNumberText(const QString& Text, QChar DecimalSeparator, bool AllowExponent, double& Value);

// The number forms with the given decimal separator:
// - Fixed: Digits decimals (0..18); when the integer part needs more than Precision
//   digits, the exponent form with Precision and Digits is written instead.
// - Exponent: Precision significant digits (1..18), one before the point, exponent written
//   "E+"/"E-" with at least Digits digits.
// - General: at most Precision significant digits (1..18), trailing zeros dropped; fixed
//   notation when the integer part has at most Precision digits and the magnitude is at
//   least 0.00001, else "E" (a '-' for negative exponents) with at least Digits digits.
// Values that are not finite give "NAN", "INF" or "-INF".
QString FloatToStrF(TKFloatFormat Format, int Precision, int Digits, double Value,
                    QChar DecimalSeparator);
// FloatToStrF with '.' as decimal separator.
QString FloatToStrFDot(TKFloatFormat Format, int Precision, int Digits, double Value);
// Value rounded to the nearest integer (ties to even) in decimal digits; "NAN", "INF" or
// "-INF" when not finite.
QString FormatIntegerValue(double Value);
// StrToFloatAnySeparator of Text (0 when it is no number) in fixed form with Digits decimals
// and the current decimal separator.
QString FormatNumberTextFixed(const QString& Text, int Digits);
