/*
 * Checks which axis settings count as valid and how values and pixels convert into each other on
 * linear, logarithmic and square root axes. CalcAxisScale first derives a scale from the settings
 * and the length in pixels, and the conversions then take that scale together with the same
 * settings. A scale therefore has to be calculated again whenever the settings or the length
 * change, as the tests do when they reuse x and y. Pixels of the Y axis count downwards, so its
 * high end is at pixel 0.
 */
#include "UIChartScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TChartAxisSettings Axis(double lo, double hi, TAxisScale scale = asLinear)
{
  TChartAxisSettings axis;
  axis.RangeLo = lo;
  axis.RangeHi = hi;
  axis.Scale = scale;
  return axis;
}

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(UIChartScale, RangesAreValidOnlyWhenTheyFitTheirScale)
{
  struct Case
  {
    TChartAxisSettings axis;
    bool valid;
  };
  TChartAxisSettings dateLog = Axis(1, 10, asLog10);
  dateLog.LabelType = ftDateTime;
  TChartAxisSettings fixedZero = Axis(0, 10);
  fixedZero.TickAutoDistance = false;
  fixedZero.TickDistance = 0;
  TChartAxisSettings fixedInf = fixedZero;
  fixedInf.TickDistance = Inf;
  // Swapped ends are valid, equal ones are not: 1 + 1e-31 is exactly 1 in a double. Zero has a
  // square root but no logarithm. In the last case both ends are finite, but their distance of
  // 3.4e308 overflows.
  const Case cases[] = {
    {Axis(0, 10), true},           {Axis(10, 0), true},          {Axis(1, 1 + 1e-31), false},
    {Axis(0, 10, asLog10), false}, {Axis(0.1, 10, asLog10), true}, {Axis(-1, 10, asRoot), false},
    {Axis(0, 10, asRoot), true},   {dateLog, false},             {fixedZero, false},
    {fixedInf, false},             {Axis(0, Inf), false},        {Axis(NaN, 1), false},
    {Axis(-1.7e308, 1.7e308), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsAxisValid(c.axis), c.valid) << c.axis.RangeLo << ".." << c.axis.RangeHi << " scale " << c.axis.Scale;
}

TEST(UIChartScale, WorldAndScreenMapBothWays)
{
  // These pixels lie outside the plots used below, so a result of 900 or 800 can only have come
  // from here.
  const TChartAxisEdges edges{900, 800};
  TChartAxisScale x, y;
  const TChartAxisSettings linear = Axis(0, 10);
  CalcAxisScale(x, linear, 100, false);
  CalcAxisScale(y, linear, 50, true);
  EXPECT_EQ(AxisWorldToPixel(x, linear, false, edges, 2.5), 25);
  EXPECT_EQ(AxisWorldToPixel(y, linear, true, edges, 10), 0);
  EXPECT_EQ(AxisWorldToPixel(y, linear, true, edges, 0), 50);
  EXPECT_EQ(AxisWorldToPixel(x, linear, false, edges, 0.05), 0); // 0.5 rounds to even
  EXPECT_DOUBLE_EQ(AxisPixelToWorld(x, linear, false, 30), 3.0);
  // Pixel 10 of 50 lies 40 above the low end, and 40 / 50 * 10 = 8.
  EXPECT_DOUBLE_EQ(AxisPixelToWorld(y, linear, true, 10), 8.0);

  const TChartAxisSettings log = Axis(1, 100, asLog10);
  CalcAxisScale(x, log, 100, false);
  // The range spans two decades and 10 is one decade up, hence the middle.
  EXPECT_EQ(AxisWorldToPixel(x, log, false, edges, 10), 50);
  EXPECT_EQ(AxisWorldToPixel(x, log, false, edges, 0), 0);
  EXPECT_NEAR(AxisPixelToWorld(x, log, false, 50), 10.0, 1e-12);
  EXPECT_EQ(AxisPixelToWorld(x, log, false, 2000000000), 0.0); // the inverse overflows
  const TChartAxisSettings reversedLog = Axis(100, 1, asLog10);
  CalcAxisScale(x, reversedLog, 100, false);
  // A value without a logarithm takes the first edge here, while on the ascending X axis above it
  // went to pixel 0.
  EXPECT_EQ(AxisWorldToPixel(x, reversedLog, false, edges, -5), 900);
  CalcAxisScale(y, log, 100, true);
  EXPECT_EQ(AxisWorldToPixel(y, log, true, edges, 0), 900);

  const TChartAxisSettings root = Axis(0, 100, asRoot);
  CalcAxisScale(x, root, 100, false);
  // The root of 25 is 5, half of the root of 100.
  EXPECT_EQ(AxisWorldToPixel(x, root, false, edges, 25), 50);
  EXPECT_DOUBLE_EQ(AxisPixelToWorld(x, root, false, 50), 25.0);
  CalcAxisScale(y, root, 100, true);
  // Square root axes take the second edge for a value they can't map, where the logarithmic Y axis
  // took the first.
  EXPECT_EQ(AxisWorldToPixel(y, root, true, edges, -1), 800);
}

TEST(UIChartScale, NonFiniteValuesAndInvalidAxesMapSafely)
{
  const TChartAxisEdges edges;
  TChartAxisScale x;
  const TChartAxisSettings linear = Axis(0, 10);
  CalcAxisScale(x, linear, 100, false);
  EXPECT_EQ(AxisWorldToPixel(x, linear, false, edges, Inf), 2147483647);
  EXPECT_EQ(AxisWorldToPixel(x, linear, false, edges, -Inf), -2147483647);
  EXPECT_EQ(AxisWorldToPixel(x, linear, false, edges, NaN), 0); // the offset

  const TChartAxisSettings invalid = Axis(5, 5);
  CalcAxisScale(x, invalid, 100, false);
  EXPECT_FALSE(x.Valid);
  // On an invalid axis any value would do: 123 lands in the middle, 100 / 2 = 50.
  EXPECT_EQ(AxisWorldToPixel(x, invalid, false, edges, 123), 50);
  EXPECT_EQ(AxisPixelToWorld(x, invalid, false, 10), 0.0);

  // Ends so close that their logarithms coincide: every value maps to the middle.
  const TChartAxisSettings flatLog = Axis(1e300, std::nextafter(1e300, 2e300), asLog10);
  CalcAxisScale(x, flatLog, 100, false);
  EXPECT_EQ(x.Factor, 0.0);
  EXPECT_EQ(AxisWorldToPixel(x, flatLog, false, edges, 1e300), 50);
}
