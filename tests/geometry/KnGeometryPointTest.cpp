/*
 * Checks how a point stores, compares and copies its coordinates. Values pass through rounding to
 * three decimals on their way in, by constructor or setter, and comparison then works on the
 * stored values. The tests cover the rounding itself, the values it must refuse, and the
 * difference between coinciding in position and being equal.
 */
#include "KnGeometryConstants.h"
#include "KnGeometryPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct TRoundingCase
{
  double Value;
  double Stored;
};

void PrintTo(const TRoundingCase& c, std::ostream* os)
{
  *os << c.Value << " stored as " << c.Stored;
}

class KnGeometryPointRounding : public testing::TestWithParam<TRoundingCase>
{
};

TEST_P(KnGeometryPointRounding, EverySetterStoresThreeDecimalsHalfToEven)
{
  const TRoundingCase c = GetParam();
  // The constructor, the setters and the free rounding function are checked against one expected
  // value, so they cannot drift apart.
  TKGeometryPoint point(c.Value, c.Value, c.Value);
  EXPECT_DOUBLE_EQ(point.X(), c.Stored);
  point.SetY(c.Value);
  point.SetZ(c.Value);
  EXPECT_DOUBLE_EQ(point.Y(), c.Stored);
  EXPECT_DOUBLE_EQ(point.Z(), c.Stored);
  EXPECT_DOUBLE_EQ(RoundGeometryValue(c.Value), c.Stored);
}

// The last three cases are ties: 0.5, 1.5 and 2.5 thousandths go to the even neighbours 0, 2 and
// 2. Rounding half up would store 0.001 and 0.003 for the first and last of them.
INSTANTIATE_TEST_SUITE_P(Values, KnGeometryPointRounding,
                         testing::Values(TRoundingCase{-2.3456, -2.346}, TRoundingCase{12.34449, 12.344},
                                         TRoundingCase{0.0005, 0.0}, TRoundingCase{0.0015, 0.002},
                                         TRoundingCase{0.0025, 0.002}));

TEST(KnGeometryPoint, RoundingKeepsHugeAndNonFiniteValuesWithoutIntegerOverflow)
{
  // In thousandths this is 1e303, far beyond a 64-bit integer, so rounding must not go through an
  // integer type. Infinity and NaN come back unchanged here; refusing them is left to the setters.
  EXPECT_DOUBLE_EQ(RoundGeometryValue(1e300), 1e300);
  EXPECT_TRUE(std::isinf(RoundGeometryValue(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(RoundGeometryValue(std::numeric_limits<double>::quiet_NaN())));
}

TEST(KnGeometryPoint, SettersRefuseAValueWhoseRoundingIsNotFiniteAndKeepTheOldOne)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 2e305 is finite itself, but in thousandths it is 2e308, above the largest double of about
  // 1.8e308. The limit thus lies well below the maximum of the type.
  for (const double value : {2e305, -2e305, std::numeric_limits<double>::max(), inf, -inf, nan})
  {
    SCOPED_TRACE(value);
    TKGeometryPoint point(1, 2, 3);
    EXPECT_THROW(point.SetX(value), EGeometryValueError);
    EXPECT_THROW(point.SetY(value), EGeometryValueError);
    EXPECT_THROW(point.SetZ(value), EGeometryValueError);
    // A refused value must leave the coordinate as it was, so a caller can catch the exception and
    // go on with the point.
    EXPECT_EQ(point.X(), 1.0);
    EXPECT_EQ(point.Y(), 2.0);
    EXPECT_EQ(point.Z(), 3.0);
    EXPECT_THROW(TKGeometryPoint(value, 0, 0), EGeometryValueError);
  }
  // The largest values whose rounding stays finite are kept, and a copy equals its source.
  const TKGeometryPoint large(1.7e305, -1.7e305, 0);
  EXPECT_TRUE(std::isfinite(large.X()));
  // Copying a value near the limit must neither throw nor shift it.
  EXPECT_TRUE(TKGeometryPoint::CreateCopy(&large)->IsEqual(&large));
}

TEST(KnGeometryPoint, PointsOnNeighbouringThousandthsNeverCoincide)
{
  int coinciding = 0;
  // Runs from 2.000 to 21.999. The difference between two neighbouring thousandths can come out
  // just under 0.001 in binary, so a plain comparison with the tolerance could merge distinct
  // points.
  for (int i = 0; i < 20000; ++i)
  {
    const double x = 2.0 + i / 1000.0;
    const TKGeometryPoint a(x, 0, 0);
    const TKGeometryPoint b(x + 0.001, 0, 0);
    const TKGeometryPoint same(x, 0, 0);
    // Counts a pair that wrongly coincides in either direction, and also a point that fails to
    // coincide with its equal.
    if (a.Coincides(&b) || b.Coincides(&a) || !a.Coincides(&same))
      ++coinciding;
  }
  EXPECT_EQ(coinciding, 0);
  const TKGeometryPoint a(2.193, 0, 0);
  const TKGeometryPoint b(2.194, 0, 0);
  EXPECT_FALSE(a.IsEqual(&b));
}

TEST(KnGeometryPoint, CoincidesBelowTheToleranceOnly)
{
  const TKGeometryPoint origin;
  // Stored as 0.0, so it matches the origin, while 0.001 survives rounding and is a different
  // point.
  const TKGeometryPoint near(0.0004, 0, 0);
  const TKGeometryPoint atTolerance(0.001, 0, 0);
  EXPECT_TRUE(origin.Coincides(&near));
  EXPECT_FALSE(origin.Coincides(&atTolerance));
  EXPECT_FALSE(origin.Coincides(nullptr));
  EXPECT_FALSE(origin.IsEqual(nullptr));
}

TEST(KnGeometryPoint, APLLinePointNeverEqualsAPointOfAnotherKind)
{
  TKGeometryPoint onPLLine(3, 4, 0);
  TKGeometryPoint onBoundary(3, 4, 0);
  onPLLine.SetKind(GeometryPointPLLine);
  onBoundary.SetKind(GeometryPointBoundary);
  // Coincides looks at the position alone, whereas IsEqual also separates pl-line points from
  // boundary points, whichever side is asked.
  EXPECT_TRUE(onPLLine.Coincides(&onBoundary));
  EXPECT_FALSE(onPLLine.IsEqual(&onBoundary));
  EXPECT_FALSE(onBoundary.IsEqual(&onPLLine));

  const TKGeometryPoint free1(3, 4, 0), free2(3, 4, 0);
  EXPECT_TRUE(free1.IsEqual(&free2));
}

TEST(KnGeometryPoint, DistanceIsThreeDimensional)
{
  // sqrt(1 + 4 + 4) = 3; without Z the result would be about 2.236.
  EXPECT_DOUBLE_EQ(TKGeometryPoint(1, 2, 2).DistanceTo(TKGeometryPoint()), 3.0);
}

TEST(KnGeometryPoint, CopyTakesPositionFlagsKindAndNumberAndClearResetsThem)
{
  TKGeometryPoint source(1.2345, -5, 7);
  source.SetSelected(true);
  source.SetKind(GeometryPointBoundary);
  source.SetNumber(12);
  const auto copy = TKGeometryPoint::CreateCopy(&source);
  // 1234.5 thousandths is a tie and goes to the even 1234.
  EXPECT_DOUBLE_EQ(copy->X(), 1.234);
  EXPECT_DOUBLE_EQ(copy->Y(), -5.0);
  EXPECT_DOUBLE_EQ(copy->Z(), 7.0);
  EXPECT_TRUE(copy->Selected());
  EXPECT_EQ(copy->Kind(), GeometryPointBoundary);
  EXPECT_EQ(copy->Number(), 12);

  copy->Clear();
  EXPECT_EQ(copy->X(), 0.0);
  EXPECT_FALSE(copy->Selected());
  EXPECT_EQ(copy->Kind(), GeometryPointFree);
  EXPECT_EQ(copy->Number(), 0);
  // Copying null gives a default point at the origin, not a null result.
  EXPECT_EQ(TKGeometryPoint::CreateCopy(nullptr)->X(), 0.0);
}
} // namespace
