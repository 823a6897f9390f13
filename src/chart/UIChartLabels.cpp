/*
 * Turns axis values into label texts: plain numbers, time spans and calendar dates. Number texts
 * all come from one conversion helper, whose output is then stripped of a zero's minus sign,
 * reshaped for the exponent form and given the caller's decimal separator. Dates are split into
 * calendar parts and written by a scanner that walks a pattern from left to right; the date
 * formatter merely builds such a pattern and hands it over. The functions share no changing state,
 * so they can be called in any order.
 */
#include "UIChartLabels.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace
{
// Julian day of 30 December 1899, day 0 of the date-time values.
constexpr qint64 DateTimeEpochJulianDay = 2415019;
constexpr qint64 MillisecondsPerDay = 86400000;

// Fixed or exponent text of a value with Precision digits after the point.
std::string ToChars(double value, std::chars_format format, int precision)
{
  // The longest fixed text of a double has 309 digits before the point; with a sign, the point and
  // 50 decimals that makes 361 characters. Callers of the fixed form limit the decimals to 50 for
  // this reason. A conversion that does not fit gives an empty text.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// "-0.00" or "-0.000e+00" loses its sign: a label that rounds to zero shows none.
void DropSignOfZero(std::string& text)
{
  if (text.empty() || text[0] != '-')
    return;
  for (char c : text)
  {
    // Digits of the exponent say nothing about the value being zero, so the search ends here.
    // "-0.00" becomes "0.00", while "-0.01" keeps its sign.
    if (c == 'e' || c == 'E')
      break;
    if (c >= '1' && c <= '9')
      return;
  }
  text.erase(0, 1);
}

// The exponent form with Digits after the point and a three-digit exponent: "1.235E+007".
std::string ExponentText(double value, int digits)
{
  std::string text = ToChars(value, std::chars_format::scientific, digits);
  DropSignOfZero(text);
  const auto e = text.find('e');
  if (e == std::string::npos)
    return text;
  // Skips the 'e' and the sign. The conversion writes at least two exponent digits, so "1.235e+07"
  // yields "07", which is padded to "007".
  std::string exponent = text.substr(e + 2);
  while (exponent.size() < 3)
    exponent.insert(exponent.begin(), '0');
  return text.substr(0, e) + 'E' + text[e + 1] + exponent;
}

bool IsValidDate(double value)
{
  // The upper bound is one day past the last date, so every time of day on 31 December 9999 is
  // still accepted.
  return std::isfinite(value) && value >= -693593.0 && value < ChartLastDate() + 1.0;
}

struct TDateTimeParts
{
  int Year, Month, Day, Hour, Minute, Second;
};

TDateTimeParts DecodeDateTime(double value)
{
  // Rounds to whole milliseconds first, so that a time such as 12:00:00 stored slightly too low
  // does not show as 11:59:59.
  const qint64 total = std::llround(value * double(MillisecondsPerDay));
  qint64 days = total / MillisecondsPerDay;
  qint64 ms = total % MillisecondsPerDay;
  // Division truncates towards zero, so negative values need a borrow: -0.25 gives day 0 and
  // -21600000 ms, which becomes day -1 and 64800000 ms, 18:00 on 29 December 1899.
  if (ms < 0)
  {
    ms += MillisecondsPerDay;
    --days;
  }
  const QDate date = QDate::fromJulianDay(DateTimeEpochJulianDay + days);
  const int seconds = int(ms / 1000);
  return {date.year(), date.month(), date.day(), seconds / 3600, seconds / 60 % 60, seconds % 60};
}

QString TwoDigits(int value)
{
  return QString::number(value).rightJustified(2, u'0');
}

bool StartsWithCode(const QString& pattern, qsizetype at, const char* code)
{
  // Near the end of the pattern mid() returns a shorter text, which cannot equal the code, so no
  // length check is needed.
  return pattern.mid(at, qsizetype(std::char_traits<char>::length(code))).compare(QLatin1String(code),
                                                                                  Qt::CaseInsensitive) == 0;
}
} // namespace

int AutoDecimals(int decimals, bool autoFlag, double high, double low)
{
  if (decimals != -2 && decimals != -3 && !autoFlag)
    return decimals;
  const double d = std::fabs(high - low);
  if (!std::isfinite(d) || d >= 1e6 || d <= 1e-4)
    return -1;
  if (d >= 100)
    return 0;
  // A span of 10 gives 2 - round(0.92) = 1 decimal, a span of 1 gives 2, and a span of 0.001 gives
  // 2 - round(-2.76) = 5.
  return 2 - int(std::nearbyint(std::log(d) / 2.5));
}

int AutoDecimalsLog(int decimals, bool autoFlag, double high, double low)
{
  if (decimals != -2 && !autoFlag)
    return decimals;
  // The ends may come in either order; the tests below need the smaller one in low.
  if (low > high)
    std::swap(low, high);
  const double d = high - low;
  if (!std::isfinite(d) || d >= 1e6 || d <= 1e-4)
    return -1;
  if (low >= 1)
    return 0;
  // A low end of 0.01 has exponent -2 and gets 3 decimals. A low end of zero has an infinite
  // logarithm and falls back to the exponent form.
  const double exponent = std::log10(std::fabs(low));
  if (!std::isfinite(exponent))
    return -1;
  return 1 - int(std::nearbyint(exponent)); // within +-324 for any finite non-zero low end
}

QString FormatNumberLabel(int widthBase, int decimals, int maxLength, double value, QChar decimalSeparator)
{
  Q_UNUSED(widthBase); // the width only pads with blanks, which are trimmed
  if (!std::isfinite(value))
    return QStringLiteral("********");
  std::string fixed;
  if (decimals >= 0)
  {
    fixed = ToChars(value, std::chars_format::fixed, std::min(decimals, 50));
    DropSignOfZero(fixed);
  }
  // For negative decimals the fixed text is empty, so this stays false. The exponent form that
  // replaces a long text is not measured again: 1234.56 with 2 decimals and a limit of 5 becomes
  // "1.235(+03)".
  const bool tooLong = maxLength >= 2 && int(fixed.size()) > maxLength;
  std::string text;
  if (std::fabs(value) >= 1e8 || decimals == -1 || tooLong)
  {
    // Plain large values show one more digit than the decimals asked for: 123456789 with 2
    // decimals gives "1.235E+008".
    const int digits = (decimals == -1 || tooLong) ? 3 : std::max(decimals + 1, 0);
    text = ExponentText(value, digits);
    const auto e = text.find('E');
    // A three-digit exponent occupies five characters from the 'E' on. A leading zero is removed,
    // so "E+008" becomes "E+08"; otherwise the label turns into asterisks, eight of them for
    // "1.000E+100".
    if (e != std::string::npos && text.size() == e + 5)
    {
      if (text[e + 2] == '0')
        text.erase(e + 2, 1);
      else
        text = std::string(text.size() - 2, '*');
    }
  }
  else if (decimals < -1)
    return QString();
  else
    text = fixed;

  QString result;
  bool hadExponent = false;
  for (char c : text)
  {
    if (c == '.')
      result += decimalSeparator;
    else if (c == 'E')
    {
      // The 'E' turns into an opening bracket that is closed after the loop, giving "1.235(+08)".
      result += u'(';
      hadExponent = true;
    }
    else
      result += QLatin1Char(c);
  }
  if (hadExponent)
    result += u')';
  return result;
}

namespace
{
QString WithSeparator(const std::string& text, QChar decimalSeparator)
{
  QString result = QString::fromStdString(text);
  result.replace(u'.', decimalSeparator);
  return result;
}
} // namespace

QString FormatFixedText(double value, int decimals, QChar decimalSeparator)
{
  std::string text = ToChars(value, std::chars_format::fixed, std::clamp(decimals, 0, 50));
  DropSignOfZero(text);
  return WithSeparator(text, decimalSeparator);
}

QString FormatExponentText(double value, int digits, QChar decimalSeparator)
{
  return WithSeparator(ExponentText(value, std::clamp(digits, 0, 50)), decimalSeparator);
}

QString ApplyInscript(const QString& label, const QString& inscript)
{
  // A suppressed label stays empty instead of showing the bare inscription.
  if (label.isEmpty() || inscript.isEmpty())
    return label;
  const qsizetype amp = inscript.indexOf(u'&');
  if (amp < 0)
    return inscript + label;
  // Only the first "&" is replaced; later ones are copied as they are.
  return inscript.left(amp) + label + inscript.mid(amp + 1);
}

QString FormatTimeText(QChar separator, TimeFormatType format, double seconds)
{
  if (!std::isfinite(seconds))
    return QString();
  const QString sign = seconds >= 0 ? QStringLiteral(" ") : QStringLiteral("-");
  const double x = std::fabs(seconds);
  double h = std::trunc(x / 3600);
  // The parts are cut off, not rounded, so none can reach 60: 3725.9 seconds give 1, 2 and 5.
  // Hours do not wrap at 24 and stay a double, so very long spans still print.
  const double m = std::trunc((x - 3600 * h) / 60);
  const double s = std::trunc(x - 3600 * h - 60 * m);
  auto digits = [](double v) {
    return QString::fromStdString(ToChars(v, std::chars_format::fixed, 0)).rightJustified(2, u'0');
  };
  switch (format)
  {
  case tfHHhMM:
    return sign + digits(h) + u'h' + digits(m);
  case tfAMPM:
  {
    const QString suffix = h > 11 ? QStringLiteral("pm") : QStringLiteral("am");
    if (h == 0)
      h = 12;
    else if (h > 12)
      h -= 12;
    return sign + digits(h) + separator + digits(m) + suffix;
  }
  default:
    return sign + digits(h) + separator + digits(m) + separator + digits(s);
  }
}

QString QuotedPatternText(QChar ch)
{
  // The pattern scanner knows no escape inside quotes, so an apostrophe has to be wrapped in
  // double quotes.
  const QChar quote = ch == u'\'' ? u'"' : u'\'';
  return QString(quote) + ch + quote;
}

QString FormatChartDateTime(const QString& pattern, double value, const QLocale& locale)
{
  if (!IsValidDate(value))
    return QString();
  const TDateTimeParts t = DecodeDateTime(value);
  const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
  // Hour 0 and hour 12 both show as 12, and hour 15 as 3.
  int hour12 = t.Hour % 12;
  if (hour12 == 0)
    hour12 = 12;
  const int hour = twelveHour ? hour12 : t.Hour;

  QString out;
  qsizetype i = 0;
  // At each position the longer code must be tested before the shorter one it starts with: yyyy
  // before yy, mmm before mm, hh before h. Every branch has to move i forward, or the loop would
  // not end.
  while (i < pattern.size())
  {
    const QChar c = pattern[i];
    if (c == u'\'' || c == u'"')
    {
      const qsizetype end = pattern.indexOf(c, i + 1);
      // A quote that is never closed copies the rest of the pattern.
      const qsizetype stop = end < 0 ? pattern.size() : end;
      out += pattern.mid(i + 1, stop - i - 1);
      i = stop + 1;
    }
    else if (StartsWithCode(pattern, i, "am/pm"))
    {
      out += t.Hour < 12 ? QStringLiteral("am") : QStringLiteral("pm");
      i += 5;
    }
    else if (StartsWithCode(pattern, i, "yyyy"))
    {
      out += QString::number(t.Year).rightJustified(4, u'0');
      i += 4;
    }
    else if (StartsWithCode(pattern, i, "yy"))
    {
      out += TwoDigits(t.Year % 100);
      i += 2;
    }
    else if (StartsWithCode(pattern, i, "mmm"))
    {
      out += locale.monthName(t.Month, QLocale::ShortFormat);
      i += 3;
    }
    else if (StartsWithCode(pattern, i, "mm"))
    {
      out += TwoDigits(t.Month);
      i += 2;
    }
    else if (StartsWithCode(pattern, i, "dd"))
    {
      out += TwoDigits(t.Day);
      i += 2;
    }
    else if (StartsWithCode(pattern, i, "hh"))
    {
      out += TwoDigits(hour);
      i += 2;
    }
    else if (StartsWithCode(pattern, i, "h"))
    {
      out += QString::number(hour);
      i += 1;
    }
    else if (StartsWithCode(pattern, i, "nn"))
    {
      out += TwoDigits(t.Minute);
      i += 2;
    }
    else if (StartsWithCode(pattern, i, "ss"))
    {
      out += TwoDigits(t.Second);
      i += 2;
    }
    else
    {
      // Anything that is no code is copied, including a single d, m, n, s or y.
      out += c;
      ++i;
    }
  }
  return out;
}

QString FormatDateText(bool monthName, YearLengthType yearLength, DateOrderType order, QChar separator,
                       double value, const QLocale& locale)
{
  // Quoted so that a separator that happens to be a code letter, such as 'h', is copied and not
  // replaced by the hour.
  const QString sep = QuotedPatternText(separator);
  const QString month = monthName ? QStringLiteral("mmm") : QStringLiteral("mm");
  const QString day = QStringLiteral("dd");
  QString pattern;
  // Without a year only the day-first order puts the day in front; the other orders put the month
  // first.
  if (yearLength == ylNone)
    pattern = order == doDDMMYY ? day + sep + month : month + sep + day;
  else
  {
    const QString year = yearLength == ylYY ? QStringLiteral("yy") : QStringLiteral("yyyy");
    switch (order)
    {
    case doMMDDYY:
      pattern = month + sep + day + sep + year;
      break;
    case doDDMMYY:
      pattern = day + sep + month + sep + year;
      break;
    case doYYMMDD:
      pattern = year + sep + month + sep + day;
      break;
    }
  }
  return FormatChartDateTime(pattern, value, locale);
}

double ChartEncodeDate(int year, int month, int day)
{
  // 1 January 1900 gives 2, two days after day 0.
  return double(QDate(year, month, day).toJulianDay() - DateTimeEpochJulianDay);
}

void ChartDecodeDate(double value, int& year, int& month, int& day)
{
  // Unusable input is decoded as day 0, so the caller gets 30 December 1899 and not an invalid
  // date.
  if (!IsValidDate(value))
    value = 0.0;
  // floor, not truncation, keeps times before day 0 on their own date: -0.25 belongs to 29
  // December 1899.
  const QDate date = QDate::fromJulianDay(DateTimeEpochJulianDay + qint64(std::floor(value)));
  year = date.year();
  month = date.month();
  day = date.day();
}

double ChartLastDate()
{
  return 2958465.0; // 31 December 9999
}
