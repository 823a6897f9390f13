#pragma once
// The tolerance and the missing-value marker of every geometric comparison, and the one
// rounding that every co-ordinate passes through.

#include "KnErrors.h"

// Two points closer than this coincide; X and Y comparisons along curves, boundaries and
// limits allow this much. Also the accuracy written to geometry files.
inline constexpr double GeometryAccuracy = 0.001;
// Searches that find nothing return this (or its negative).
inline constexpr double GeometryUndefinedValue = 99999999.999;

// Value rounded to 3 decimals, half to even on the quotient. Works on the double throughout,
// so huge or non-finite values pass without an integer conversion.
double RoundGeometryValue(double Value);
// Value rounded as above, or EGeometryValueError when the rounding is not finite (an infinite
// or undefined value, or one so large that the quotient overflows): such a co-ordinate could
// neither be compared nor written and read back.
double StorableGeometryValue(double Value);

// An index or count outside what a geometry object holds.
LITHOVA_DECLARE_ERROR(EGeometryRangeError, EKError);
// An object handed to an operation that needs another class.
LITHOVA_DECLARE_ERROR(EGeometryInvalidCast, EKError);
// A co-ordinate that cannot be stored to three decimals.
LITHOVA_DECLARE_ERROR(EGeometryValueError, EKError);
