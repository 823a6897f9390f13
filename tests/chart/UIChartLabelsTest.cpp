/*
 * Checks the text helpers behind the chart's labels as plain functions, without building a chart.
 * One helper settles a decimals code from the span of an axis, another turns a value and such a
 * code into text, and an inscription can then be joined to the result. Negative codes stand for
 * modes, not digit counts, so the tables mix them with ordinary counts. The time helpers take
 * seconds and the date helpers take days.
 */
#include "UIChartLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(UIChartLabels, AutomaticDecimalsFollowTheSpan)
{
  struct Case
  {
    int decimals;
    bool autoFlag;
    double low, high;
    int expected;
  };
  const Case cases[] = {
    {1, false, 0, 1e9, 1},     // neither automatic nor -2/-3: kept
    {5, true, 0, 10, 1},       {5, true, 0, 1, 2},      {5, true, 0, 0.01, 4},
    {5, true, 0, 100, 0},      {-2, false, 0, 1e6, -1}, {-3, false, 0, 1e-4, -1},
    {5, true, 10, 0, 1},       {0, true, 0, std::numeric_limits<double>::infinity(), -1},
  };
  // The table lists low before high, but the call takes the high end first. The reversed range
  // 10..0 gives 1, just as 0..10 does.
  for (const Case& c : cases)
    EXPECT_EQ(AutoDecimals(c.decimals, c.autoFlag, c.high, c.low), c.expected) << c.low << ".." << c.high;

  EXPECT_EQ(AutoDecimalsLog(5, true, 1, 0.001), 4);
  EXPECT_EQ(AutoDecimalsLog(5, true, 0.001, 1), 4); // ends ordered first
  EXPECT_EQ(AutoDecimalsLog(5, true, 1000, 1), 0);
  EXPECT_EQ(AutoDecimalsLog(-2, false, 1e7, 1), -1);
  EXPECT_EQ(AutoDecimalsLog(-3, false, 1000, 1), -3);
}

TEST(UIChartLabels, NumberLabelsUseFixedExponentOrAsteriskForms)
{
  struct Case
  {
    int decimals;
    int maxLength;
    double value;
    QChar separator;
    const char* expected;
  };
  // With 2 decimals 12345678.9 needs 11 characters, over the limit of 10, so the exponent form
  // takes over. That form is not held to the limit: 1.235(+02) has 10 characters where 6 are
  // allowed.
  const Case cases[] = {
    {2, 10, 12345678.9, u'.', "1.235(+07)"},
    {2, 10, 12345678.9, u',', "1,235(+07)"},
    {2, 10, 1e120, u'.', "********"},
    {1, 10, -1e-17, u'.', "0.0"}, // rounds to zero: no minus sign
    {0, 10, -0.0, u'.', "0"},
    {1, 10, 2.5, u',', "2,5"},
    {3, 10, -1.5, u'.', "-1.500"},
    {-1, 10, 0.00123, u'.', "1.230(-03)"},
    {2, 10, 1.5e8, u'.', "1.500(+08)"},
    {-2, 10, 5.0, u'.', ""},
    {-3, 10, 2e8, u'.', "2(+08)"},
    {4, 6, 123.4567, u'.', "1.235(+02)"}, // the fixed text is longer than allowed
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatNumberLabel(1, c.decimals, c.maxLength, c.value, c.separator), QString::fromLatin1(c.expected))
      << c.value << " decimals " << c.decimals;
}

TEST(UIChartLabels, InscriptionReplacesTheAmpersandOrLeadsTheLabel)
{
  EXPECT_EQ(ApplyInscript("5", "& kPa"), "5 kPa");
  EXPECT_EQ(ApplyInscript("5", "x="), "x=5");
  EXPECT_EQ(ApplyInscript("5", ""), "5");
  EXPECT_EQ(ApplyInscript("", "& kPa"), "");
}

TEST(UIChartLabels, TimeTextsStartWithTheirSign)
{
  EXPECT_EQ(FormatTimeText(u':', tfHHMMSS, 1200), " 00:20:00");
  EXPECT_EQ(FormatTimeText(u':', tfHHhMM, 1200), " 00h20");
  EXPECT_EQ(FormatTimeText(u'.', tfAMPM, 13 * 3600 + 5 * 60), " 01.05pm");
  EXPECT_EQ(FormatTimeText(u':', tfAMPM, 0), " 12:00am");
  EXPECT_EQ(FormatTimeText(u':', tfHHMMSS, -3661), "-01:01:01");
  // Hours do not wrap at 24 and may outgrow two digits: 360000 / 3600 is 100.
  EXPECT_EQ(FormatTimeText(u':', tfHHMMSS, 360000), " 100:00:00");
}

TEST(UIChartLabels, DateTimePatternsWriteDaysSince1899)
{
  const QLocale english(QLocale::English);
  // Days count from 30 December 1899 as 0, and the time of day is the fraction, here 47109 /
  // 86400.
  const double value = ChartEncodeDate(2024, 3, 7) + (13 * 3600 + 5 * 60 + 9) / 86400.0;
  EXPECT_EQ(ChartEncodeDate(1899, 12, 31), 1.0);
  EXPECT_EQ(FormatChartDateTime("dd'-'mmm'-'yyyy hh':'nn':'ss", value, english), "07-Mar-2024 13:05:09");
  EXPECT_EQ(FormatChartDateTime("h'h'nn", value, english), "13h05");
  EXPECT_EQ(FormatChartDateTime("h am/pm", value, english), "1 pm");
  EXPECT_EQ(FormatChartDateTime("yy\"'\"mm", value, english), "24'03");
  EXPECT_EQ(FormatChartDateTime("yyyy", ChartLastDate() + 1, english), "");
  EXPECT_EQ(FormatDateText(true, ylYY, doMMDDYY, u'/', value, english), "Mar/07/24");
  EXPECT_EQ(FormatDateText(false, ylNone, doDDMMYY, u'-', value, english), "07-03");
  EXPECT_EQ(FormatDateText(true, ylNone, doYYMMDD, u'-', value, english), "Mar-07");
}
