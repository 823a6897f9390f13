#pragma once
// Label texts of the chart's axes: numbers, time spans and date-time values, the automatic
// number of decimals and the inscription template. Numbers never pass through printf or the
// process locale; the decimal separator is passed in.
//
// Date-time values count days since 30 December 1899; the fraction is the time of day.

#include "UIChartTypes.h"

#include <QLocale>
#include <QString>
#include <numbers>

// One second as a date-time value, and ln 10.
inline constexpr double ChartOneSecond = 1.0 / 86400.0;
inline constexpr double ChartLn10 = std::numbers::ln10;

// Decimals of a linear or square-root axis: the given decimals unless they are -2 or -3 or
// Auto is set; then -1 (exponent form) for a span of at least 1e6 or at most 1e-4, 0 from
// 100 up, else 2 - round(ln(span) / 2.5).
int AutoDecimals(int decimals, bool autoFlag, double high, double low);
// Decimals of a logarithmic axis: the given decimals unless they are -2 or Auto is set;
// then -1 for a span of at least 1e6 or at most 1e-4, 0 when the low end is at least 1, else
// 1 - round(log10(low)).
int AutoDecimalsLog(int decimals, bool autoFlag, double high, double low);

// A number label: fixed with Decimals when they are >= 0; the exponent form "1.235(+07)"
// from 1e8 up, for Decimals -1 and when the fixed text is longer than MaxLength (>= 2);
// asterisks when the exponent needs three digits; empty for Decimals below -1 under 1e8.
// A value that rounds to zero has no minus sign.
QString FormatNumberLabel(int widthBase, int decimals, int maxLength, double value, QChar decimalSeparator);

// Fixed text with Decimals (>= 0) after the separator, and the exponent form with Digits
// after it ("1.23E+007"); a value that rounds to zero has no minus sign.
QString FormatFixedText(double value, int decimals, QChar decimalSeparator);
QString FormatExponentText(double value, int digits, QChar decimalSeparator);

// The template with the label in place of its "&", or in front of the label without "&".
QString ApplyInscript(const QString& label, const QString& inscript);

// Seconds as " hh:nn:ss", " hhhnn" or " hh:nnam"; a blank or "-" in front.
QString FormatTimeText(QChar separator, TimeFormatType format, double seconds);

// A date-time value written with a pattern of the codes yyyy, yy, mmm (the locale's short
// month name), mm, dd, hh, h, nn, ss and am/pm (twelve-hour clock); text in single or double
// quotes is copied. Values outside 1 January 1 .. 31 December 9999 give an empty text.
QString FormatChartDateTime(const QString& pattern, double value, const QLocale& locale);
// A quoted literal for such a pattern.
QString QuotedPatternText(QChar ch);

// The date of a value in the given order; without a year only day and month.
QString FormatDateText(bool monthName, YearLengthType yearLength, DateOrderType order, QChar separator,
                       double value, const QLocale& locale);

// The date-time value of midnight of a calendar date, and the date of a value.
double ChartEncodeDate(int year, int month, int day);
void ChartDecodeDate(double value, int& year, int& month, int& day);
// The last day the date-time axes label: 31 December 9999.
double ChartLastDate();
