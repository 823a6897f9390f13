/*
 * Checks where axis ticks fall and how they are labelled, from the choice of the step up to
 * complete axes with numbers, times and dates. Most tests fill in axis settings, pass them to
 * GenerateAxisTicks with a label format and a context, and look at the major and minor ticks
 * separately. The result also carries a message when the axis can't be drawn, and the distance and
 * decimals that were used. MinTick asks for a minimum fineness; the generator chooses a round step
 * that meets it.
 */
#include "UIChartLabels.h"
#include "UIChartTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TChartAxisSettings Axis(double lo, double hi, TAxisScale scale = asLinear, int minTick = 3)
{
  TChartAxisSettings axis;
  axis.RangeLo = lo;
  axis.RangeHi = hi;
  axis.Scale = scale;
  axis.MinTick = minTick;
  return axis;
}

// The locale is fixed because month names and decimal signs would otherwise depend on the machine
// running the tests.
TChartTickContext EnglishContext(bool isX = true)
{
  TChartTickContext context;
  context.IsX = isX;
  context.Locale = QLocale(QLocale::English);
  return context;
}

std::vector<double> Values(const TChartAxisTicks& ticks, bool minor)
{
  std::vector<double> values;
  for (const TChartTick& t : ticks.Ticks)
    if (t.Minor == minor)
      values.push_back(t.Value);
  return values;
}

QStringList Labels(const TChartAxisTicks& ticks)
{
  QStringList labels;
  for (const TChartTick& t : ticks.Ticks)
    if (!t.Minor)
      labels << t.Label;
  return labels;
}

// The tolerance grows with the value, from 1e-9 up to 1 to 3.6e-6 at 3600. A difference in size
// ends only this helper, before the loop could read past the shorter vector; the calling test goes
// on.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << "tick " << i;
}
} // namespace

TEST(UIChartTicks, TickSpacingTakesTheLargestOneTwoFiveStepNotAboveTheWantedOne)
{
  struct Case
  {
    double low, high;
    int n;
    bool autoDistance;
    double distanceIn;
    double distance, first, last;
    int subdivisions;
  };
  // The wanted step is the range divided by n: 10 / 3 = 3.33 goes down to 2, and 15 / 3 = 5 stays
  // 5. Automatic steps of 2 are split in 4, those of 1 and 5 in 5, and the fixed step in 10. For
  // 0.3..9.7 the last tick is 10, so it may lie beyond the range. Equal ends give a single tick.
  const Case cases[] = {
    {0, 10, 3, true, 0, 2, 0, 10, 4},
    {0, 1, 3, true, 0, 0.2, 0, 1, 4},
    {0, 100, 10, true, 0, 10, 0, 100, 5},
    {0, 100, 3, true, 0, 20, 0, 100, 4},
    {10, 0, 3, true, 0, -2, 10, 0, 4},
    {0, 10, 3, false, 1, 1, 0, 10, 10},
    {0, 6, 3, true, 0, 2, 0, 6, 4},     // exactly 2 x 10^m keeps mantissa 2
    {0, 0.6, 3, true, 0, 0.2, 0, 0.6, 4},
    {0, 15, 3, true, 0, 5, 0, 15, 5},
    {0.3, 9.7, 3, true, 0, 2, 2, 10, 4},
    {4, 4, 3, true, 0, 1, 4, 4, 1},
  };
  for (const Case& c : cases)
  {
    // The distance goes in and out: a fixed one is read, an automatic one is overwritten.
    double distance = c.distanceIn, first = 0, last = 0;
    int subdivisions = 0;
    CalcTicks(c.n, c.low, c.high, c.autoDistance, distance, first, last, subdivisions);
    EXPECT_NEAR(distance, c.distance, 1e-12) << c.low << ".." << c.high << " N " << c.n;
    EXPECT_NEAR(first, c.first, 1e-12) << c.low << ".." << c.high;
    EXPECT_NEAR(last, c.last, 1e-12) << c.low << ".." << c.high;
    EXPECT_EQ(subdivisions, c.subdivisions) << c.low << ".." << c.high;
  }
}

TEST(UIChartTicks, ExtensionWidensTheRangeToWholeTicks)
{
  struct Case
  {
    TAxisScale scale;
    double low, high;
    double extendedLow, extendedHigh, distance;
  };
  // Logarithmic ends move outwards to powers of ten, so 2..800 becomes 1..1000. Square root ends
  // move to squares of whole numbers: the roots of 3 and 90 are about 1.7 and 9.5, which widen to
  // 1 and 10 and so to 1 and 100.
  const Case cases[] = {
    {asLinear, 0.3, 9.7, 0, 10, 2},
    {asLinear, 9.7, 0.3, 10, 0, -2},
    {asLog10, 2, 800, 1, 1000, 1},
    {asLog10, 0.05, 1000, 0.01, 1000, 1},
    {asLog10, 800, 2, 1000, 1, 1}, // reversed: keeps its direction
    {asRoot, 3, 90, 1, 100, 1},
    {asRoot, 90, 3, 100, 1, 1},
  };
  for (const Case& c : cases)
  {
    double low = c.low, high = c.high;
    TAxisExtension extension;
    // The logarithmic and square root rows expect this 1 back, while the linear rows expect the
    // step that was found.
    extension.Distance = 1.0;
    ExtendAxis(c.scale, low, high, true, 3, extension);
    EXPECT_NEAR(low, c.extendedLow, 1e-9) << c.low << ".." << c.high;
    EXPECT_NEAR(high, c.extendedHigh, 1e-9) << c.low << ".." << c.high;
    EXPECT_EQ(extension.Lo, low);
    EXPECT_EQ(extension.Hi, high);
    EXPECT_NEAR(extension.Distance, c.distance, 1e-12);
  }
}

TEST(UIChartTicks, LinearAxisTicksLabelsAndWritesBack)
{
  TChartAxisSettings axis = Axis(0, 10);
  axis.DecPlaceAuto = true;
  // The number takes the place of the ampersand in each label.
  axis.ScaleInscript = "& m";
  const TChartAxisTicks ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  ExpectValues(Values(ticks, false), {0, 2, 4, 6, 8, 10});
  EXPECT_EQ(Labels(ticks), QStringList({"0.0 m", "2.0 m", "4.0 m", "6.0 m", "8.0 m", "10.0 m"}));
  // Steps of 2 in 4 parts leave 3 minors in each of the 5 gaps.
  EXPECT_EQ(Values(ticks, true).size(), 15u); // every 0.5 between the majors
  EXPECT_TRUE(ticks.HasTickDistance);
  EXPECT_EQ(ticks.TickDistance, 2.0);
  EXPECT_TRUE(ticks.HasDecPlace);
  EXPECT_EQ(ticks.DecPlace, 1);

  TChartAxisSettings extended = Axis(0, 10);
  const TAxisExtension record{0, 10, 5, 5};
  TChartTickContext context = EnglishContext();
  // The context holds only a pointer, so the record has to live until the ticks have been made.
  // Its distance of 5 replaces the 2 that the range alone would give.
  context.Extension = &record;
  ExpectValues(Values(GenerateAxisTicks(extended, {}, context), false), {0, 5, 10});
}

TEST(UIChartTicks, LogarithmicAxisTicksDecadesAndOnDemandIntermediates)
{
  TChartAxisSettings axis = Axis(1, 1000, asLog10, 3);
  axis.DecPlaceAuto = true;
  TChartAxisTicks ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  // Three decades satisfy a MinTick of 3, so the powers of ten are enough and no minors are added.
  ExpectValues(Values(ticks, false), {1, 10, 100, 1000});
  EXPECT_EQ(Labels(ticks), QStringList({"1", "10", "100", "1000"}));
  EXPECT_TRUE(Values(ticks, true).empty());

  axis.MinTick = 5;
  ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  // A MinTick of 5 is more than the decades provide, so 2 and 5 become majors as well. The 18
  // minors are six for each of the three decades.
  ExpectValues(Values(ticks, false), {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000});
  EXPECT_EQ(Values(ticks, true).size(), 18u);

  axis.DecPlaceAuto = false;
  axis.DecPlace = -3;
  ticks = GenerateAxisTicks(Axis(1000, 0.01, asLog10, 3), {}, EnglishContext());
  for (const TChartTick& t : ticks.Ticks)
    EXPECT_TRUE(t.Forced); // a reversed axis draws every label

  // Under one decade the ticks are those of a linear axis.
  ExpectValues(Values(GenerateAxisTicks(Axis(2, 8, asLog10), {}, EnglishContext()), false), {2, 4, 6, 8});
  EXPECT_EQ(GenerateAxisTicks(Axis(0, 8, asLog10), {}, EnglishContext()).Message, TChartAxisMessage::InvalidScale);
}

TEST(UIChartTicks, SquareRootAxisTicksWholeSquares)
{
  const TChartAxisTicks ticks = GenerateAxisTicks(Axis(0, 100, asRoot), {}, EnglishContext());
  // The steps are even on the roots: 10 / 3 goes down to 2, and the roots 0, 2, 4, 6, 8, 10 are
  // squared. The reported distance is nevertheless 1.
  ExpectValues(Values(ticks, false), {0, 4, 16, 36, 64, 100});
  EXPECT_TRUE(Values(ticks, true).empty());
  EXPECT_EQ(ticks.TickDistance, 1.0);
}

TEST(UIChartTicks, TimeAxisTicksWholeTimeSteps)
{
  TChartAxisSettings axis = Axis(0, 3600);
  axis.LabelType = ftTime;
  for (bool isX : {true, false})
  {
    const TChartAxisTicks ticks = GenerateAxisTicks(axis, {}, EnglishContext(isX));
    // One hour divided by the MinTick of 3 is 1200 s, a whole 20 minutes. X and Y axes agree as
    // long as the range ascends.
    ExpectValues(Values(ticks, false), {0, 1200, 2400, 3600});
    EXPECT_EQ(Labels(ticks), QStringList({" 00:00:00", " 00:20:00", " 00:40:00", " 01:00:00"}));
    EXPECT_EQ(Values(ticks, true).size(), 19u); // every 200 s inside the band, majors included
  }
  TDTLabelFormat format;
  format.TimeFormat = tfHHhMM;
  EXPECT_EQ(GenerateAxisTicks(axis, format, EnglishContext()).Ticks.back().Label, " 01h00");

  // A reversed X axis keeps time labels; the Y axis falls back to numbers.
  axis.RangeLo = 3600;
  axis.RangeHi = 0;
  EXPECT_EQ(Labels(GenerateAxisTicks(axis, {}, EnglishContext(true))).first(), " 01:00:00");
  // As plain numbers the wanted 1200 goes down to 1000, and the first whole step below 3600 is
  // 3000.
  EXPECT_EQ(Labels(GenerateAxisTicks(axis, {}, EnglishContext(false))).first(), "3000.0");
}

TEST(UIChartTicks, DateTimeAxisPicksItsUnitFromTheRange)
{
  const double jan2024 = ChartEncodeDate(2024, 1, 1);
  TChartAxisSettings axis = Axis(jan2024, jan2024 + 2);
  axis.LabelType = ftDateTime;
  TChartAxisTicks ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  // Dates count in days, so 0.5 is twelve hours; two days divided by 3 would be 16 hours, which
  // goes down to 12.
  ExpectValues(Values(ticks, false), {jan2024, jan2024 + 0.5, jan2024 + 1, jan2024 + 1.5, jan2024 + 2});
  EXPECT_EQ(Labels(ticks), QStringList({"00:00", "12:00", "00:00", "12:00", "00:00"}));
  EXPECT_EQ(ticks.Ticks[0].DateLine, "01-Jan-2024");
  // The date line is filled at midnight only, so the tick at noon has none.
  EXPECT_EQ(ticks.Ticks[1].DateLine, "");
  EXPECT_EQ(ticks.Ticks[2].DateLine, "02-Jan-2024");

  axis.RangeHi = ChartEncodeDate(2027, 1, 1);
  ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  // Three years divided by 3 allow 12 months, and the step chosen is 8. The tick after September
  // 2026 would be May 2027, past the end.
  EXPECT_EQ(Labels(ticks), QStringList({"Jan-2024", "Sep-2024", "May-2025", "Jan-2026", "Sep-2026"}));
  TDTLabelFormat noYear;
  noYear.YearLength = ylNone;
  // Leaving out the year keeps the separator after the month.
  EXPECT_EQ(Labels(GenerateAxisTicks(axis, noYear, EnglishContext())).first(), "Jan-");

  axis.RangeLo = ChartEncodeDate(9000, 6, 1);
  axis.RangeHi = 3000000;
  ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  // The high end lies past the last day that can be shown, so the ticks stop at that day.
  EXPECT_EQ(ticks.Ticks.back().Value, ChartLastDate());
  EXPECT_EQ(ticks.Ticks.back().Label, "9999");
  EXPECT_EQ(ticks.Ticks.front().Label, "9200"); // 200-year steps after the low end
}

TEST(UIChartTicks, DateTimeTicksOfEveryUnitStopAtTheLastDay)
{
  const double last = ChartLastDate();
  struct Case
  {
    double low, high;
    int minTick;
    double lastTick;
    const char* lastLabel;
  };
  // Ranges run past the last day on purpose. That day still has its noon tick. Steps of 7 days
  // from 1 January reach 31 December after 52 weeks, or 364 days. After September the next month
  // step would fall in the year 10000.
  const Case cases[] = {
    {last - 1, last + 2, 3, last + 0.5, "12:00"},                        // hours
    {last - 30, last + 100, 10, last, "31-Dec-9999"},                    // days, every 7 from 1 January
    {ChartEncodeDate(9999, 1, 1), last + 400, 3, ChartEncodeDate(9999, 9, 1), "Sep-9999"}, // months
  };
  for (const Case& c : cases)
  {
    TChartAxisSettings axis = Axis(c.low, c.high, asLinear, c.minTick);
    axis.LabelType = ftDateTime;
    const TChartAxisTicks ticks = GenerateAxisTicks(axis, {}, EnglishContext());
    // Stops here on an empty list, because back() below would be undefined.
    ASSERT_FALSE(ticks.Ticks.empty()) << c.low;
    EXPECT_DOUBLE_EQ(ticks.Ticks.back().Value, c.lastTick) << c.low;
    EXPECT_EQ(ticks.Ticks.back().Label, QString::fromLatin1(c.lastLabel)) << c.low;
  }
}

TEST(UIChartTicks, DateTimeAxisMessagesAndMonthlyTicksOfOneYear)
{
  const double jan2024 = ChartEncodeDate(2024, 1, 1);
  TChartAxisSettings axis = Axis(jan2024, ChartEncodeDate(2025, 1, 1), asLinear, 10);
  axis.LabelType = ftDateTime;
  const TChartAxisTicks ticks = GenerateAxisTicks(axis, {}, EnglishContext());
  // Twelve months with a tick at both ends make 13.
  EXPECT_EQ(ticks.Ticks.size(), 13u);
  EXPECT_EQ(ticks.Ticks[1].Label, "Feb-2024");

  axis.RangeHi = jan2024 + 2 * ChartOneSecond;
  // Two seconds divided by the MinTick of 10 is 0.2 s, finer than a date axis can show.
  EXPECT_EQ(GenerateAxisTicks(axis, {}, EnglishContext()).Message, TChartAxisMessage::DateTimeBelowOneSecond);
  axis.RangeLo = 0.5;
  EXPECT_EQ(GenerateAxisTicks(axis, {}, EnglishContext()).Message, TChartAxisMessage::InvalidDateTime);
  axis.RangeLo = std::numeric_limits<double>::quiet_NaN();
  // On a date axis even NaN is reported as an invalid date, where a plain axis would report an
  // invalid scale.
  EXPECT_EQ(GenerateAxisTicks(axis, {}, EnglishContext()).Message, TChartAxisMessage::InvalidDateTime);
}

TEST(UIChartTicks, HugeAndNearPrecisionRangesFinishFast)
{
  const double inf = std::numeric_limits<double>::infinity();
  TChartAxisSettings fine = Axis(0, 10);
  fine.TickAutoDistance = false;
  fine.TickDistance = 0.001;
  const TChartAxisTicks many = GenerateAxisTicks(fine, {}, EnglishContext());
  EXPECT_LE(int(many.Ticks.size()), ChartMaxTicksPerAxis);
  // The majors alone use up the limit, and as the total may not exceed it either, no minors are
  // left.
  EXPECT_EQ(Values(many, false).size(), size_t(ChartMaxTicksPerAxis)); // capped, not 10001

  // Neighbouring doubles near 1e17 are 16 apart, so adding a small step there may not change the
  // value, and a loop waiting to pass the end would never finish. The other ranges are huge, such
  // as 600 decades.
  for (const TChartAxisSettings& axis :
       {Axis(1e17, 1e17 + 16), Axis(-1e300, 1e300), Axis(1e-300, 1e300, asLog10), Axis(0, 1e300, asRoot),
        Axis(1e17, 1e17 + 16, asRoot)})
    EXPECT_LE(int(GenerateAxisTicks(axis, {}, EnglishContext()).Ticks.size()), ChartMaxTicksPerAxis);

  EXPECT_EQ(GenerateAxisTicks(Axis(0, inf), {}, EnglishContext()).Message, TChartAxisMessage::InvalidScale);
  // Both ends are finite, but their difference overflows to infinity.
  EXPECT_EQ(GenerateAxisTicks(Axis(-1.7e308, 1.7e308), {}, EnglishContext()).Message, TChartAxisMessage::InvalidScale);
}

TEST(UIChartTicks, TickTableKeepsTheFirst250Ticks)
{
  TChartAxisSettings fine = Axis(0, 10);
  fine.TickAutoDistance = false;
  fine.TickDistance = 0.01;
  TChartTickTable table;
  // Steps of 0.01 over 0..10 make 1001 majors, far more than the table holds; the surplus is
  // dropped without an error.
  table.AddAll(GenerateAxisTicks(fine, {}, EnglishContext()));
  EXPECT_EQ(table.Count(), ChartTickTableSize);
  EXPECT_FALSE(table[0].Minor);
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
}
