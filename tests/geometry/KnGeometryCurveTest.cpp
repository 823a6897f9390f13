/*
 * Pins down how a curve between two points interpolates, intersects, overlaps, measures distance,
 * validates itself and moves. Tests build curves from four coordinates through the fixture's shape
 * factory, call a method and compare the result, in several cases again after Reverse or with the
 * operands swapped. The overlap rules run as a parameterised suite over one table of segment
 * pairs. Point and curve indices start at 1, and a tolerance of about 0.001 decides the near
 * misses.
 */
#include "KnGeometryConstants.h"
#include "KnGeometryTestUtils.h"

#include <QStringList>

#include <cmath>

namespace
{
class KnGeometryCurveTest : public KnGeometryTest
{
protected:
  TKTestShapes FShapes;
};

TEST_F(KnGeometryCurveTest, YAtXInterpolatesWithinTheToleranceInBothDirections)
{
  TKGeometryCurve* curve = FShapes.Curve({0, 0, 10, 5});
  // The second pass runs on the reversed curve, whose X values descend, and must give the same
  // answers.
  for (int pass = 0; pass < 2; ++pass)
  {
    EXPECT_DOUBLE_EQ(curve->YAtX(5), 2.5);
    // Within the tolerance the line is extended, not cut off at its end: the slope is 0.5, so 5 +
    // 0.0005 * 0.5 = 5.00025. At 10.002 the negated undefined value comes back, which a caller
    // must test for.
    EXPECT_NEAR(curve->YAtX(10.0005), 5.00025, 1e-12);
    EXPECT_EQ(curve->YAtX(10.002), -GeometryUndefinedValue);
    curve->Reverse();
  }
}

TEST_F(KnGeometryCurveTest, AVerticalCurveHasAnInfiniteSlopeAndContainsOnlyInnerPoints)
{
  TKGeometryCurve* curve = FShapes.Curve({2, 0, 2, 3});
  // 1.7e308 stands in for an infinite slope and takes its sign from the Y direction: rising from 0
  // to 3 is positive, the reversed curve negative.
  EXPECT_EQ(curve->Slope(), 1.7e308);
  EXPECT_TRUE(curve->ContainsPoint(TKGeometryPoint(2.0005, 1, 0)));
  // An end point does not count as contained, even though it lies exactly on the curve.
  EXPECT_FALSE(curve->ContainsPoint(TKGeometryPoint(2, 3, 0)));
  curve->Reverse();
  EXPECT_EQ(curve->Slope(), -1.7e308);
}

TEST_F(KnGeometryCurveTest, IntersectionOfCrossingParallelAndJoinedCurves)
{
  // The lines y = x and y = 10 - x meet at (5, 5), inside both curves. Curves that merely share an
  // end, or run parallel, give a null result, so callers must check before use.
  const auto crossing = FShapes.Curve({0, 0, 10, 10})->Intersection(*FShapes.Curve({0, 10, 10, 0}));
  ASSERT_NE(crossing, nullptr);
  EXPECT_DOUBLE_EQ(crossing->X(), 5.0);
  EXPECT_DOUBLE_EQ(crossing->Y(), 5.0);
  EXPECT_EQ(FShapes.Curve({0, 0, 5, 5})->Intersection(*FShapes.Curve({5, 5, 10, 0})), nullptr);
  EXPECT_EQ(FShapes.Curve({0, 0, 10, 0})->Intersection(*FShapes.Curve({0, 1, 10, 1})), nullptr);
  EXPECT_EQ(FShapes.Curve({0, 0, 10, 10})->IntersectionCount(*FShapes.Curve({0, 10, 10, 0})), 1);
  EXPECT_EQ(FShapes.Curve({0, 0, 10, 10})->IntersectionCountWith(*FShapes.Curve({0, 10, 10, 0})), 1);
}

TEST_F(KnGeometryCurveTest, TwoPLLineCurvesMeetingOnlyAtASharedEndDoNotIntersect)
{
  // Same shape as the joined curves above, but with points of the pl-line kind, so the shared-end
  // rule is checked for that kind too.
  TKGeometryCurve* first = FShapes.Curve({0, 0, 5, 5}, GeometryPointPLLine);
  TKGeometryCurve* second = FShapes.Curve({5, 5, 10, 0}, GeometryPointPLLine);
  EXPECT_EQ(first->Intersection(*second), nullptr);
  EXPECT_EQ(first->IntersectionCount(*second), 0);
}

TEST_F(KnGeometryCurveTest, DistanceUsesTheDividingPointNotThePerpendicularFoot)
{
  TKGeometryCurve* curve = FShapes.Curve({0, 0, 10, 0});
  // The dividing point splits the curve in the ratio of the distances to its ends. Here these are
  // 2.828 and 8.246, so it lies at X = 10 * 2.828 / 11.075 = 2.554 and the distance is
  // sqrt(0.554^2 + 2^2) = 2.0753. The perpendicular foot would give 2.
  EXPECT_NEAR(curve->DistanceTo(TKGeometryPoint(2, 2, 0)), 2.0753, 1e-4);
  // Beyond an end: the distance to the nearer end.
  EXPECT_DOUBLE_EQ(curve->DistanceTo(TKGeometryPoint(13, 4, 0)), 5.0);
  EXPECT_EQ(curve->DistanceTo(TKGeometryPoint(10, 0, 0)), 0.0);
}

TEST_F(KnGeometryCurveTest, MidPointOfAnEmptyAHalfAndAFullCurve)
{
  TKGeometryCurve curve;
  EXPECT_EQ(curve.MidPoint(), nullptr);
  // Without points there is no midpoint, and the distance to it is the large value 1e9 instead of
  // an error.
  EXPECT_EQ(curve.DistanceToMidPoint(TKGeometryPoint()), 1e9);
  curve.AddPoint(FShapes.Point(4, 6));
  const auto single = curve.MidPoint();
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->X(), 4.0);
  EXPECT_EQ(single->Y(), 6.0);
  curve.AddPoint(FShapes.Point(8, 0));
  // With two points the midpoint is their average: (4 + 8) / 2 = 6 and (6 + 0) / 2 = 3. With one
  // point it was that point's position.
  EXPECT_DOUBLE_EQ(curve.MidPoint()->X(), 6.0);
  EXPECT_DOUBLE_EQ(curve.MidPoint()->Y(), 3.0);
}

struct TOverlapCase
{
  const char* Name;
  TSegment First;
  TSegment Second;
  bool Overlaps;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct; without it a failure shows the raw bytes of the case.
void PrintTo(const TOverlapCase& c, std::ostream* os)
{
  *os << c.Name;
}

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class KnGeometryCurveOverlap : public KnGeometryCurveTest, public testing::WithParamInterface<TOverlapCase>
{
};

TEST_P(KnGeometryCurveOverlap, InBothOrders)
{
  const TOverlapCase c = GetParam();
  TKGeometryCurve* first = FShapes.Curve(c.First);
  TKGeometryCurve* second = FShapes.Curve(c.Second);
  // Overlap must be symmetric, so both orders are held to the same expectation.
  EXPECT_EQ(first->Overlaps(*second), c.Overlaps);
  EXPECT_EQ(second->Overlaps(*first), c.Overlaps);
}

// Sharing a single point is not an overlap; a common stretch is, such as (2, 2) to (4, 4) in the
// first case. For vertical curves with a shared end, the side on which each one continues decides.
// The case names become test names, so they must be unique and use letters and digits.
INSTANTIATE_TEST_SUITE_P(
  Cases, KnGeometryCurveOverlap,
  testing::Values(TOverlapCase{"CollinearOverlapping", {0, 0, 4, 4}, {2, 2, 6, 6}, true},
                  TOverlapCase{"CollinearTouching", {0, 0, 4, 4}, {4, 4, 8, 8}, false},
                  TOverlapCase{"EqualCurves", {0, 0, 4, 4}, {0, 0, 4, 4}, true},
                  TOverlapCase{"TouchingWithOppositeSlopes", {0, 0, 4, 4}, {2, 2, 4, 0}, false},
                  TOverlapCase{"VerticalOnTheSameSideOfASharedEnd", {5, 0, 5, 2}, {5, 2, 5, 0}, true},
                  TOverlapCase{"VerticalOnOppositeSidesOfASharedEnd", {5, 0, 5, 2}, {5, 4, 5, 2}, false},
                  TOverlapCase{"VerticalInLine", {5, 0, 5, 2}, {5, 2, 5, 4}, false},
                  TOverlapCase{"VerticalOneInsideTheOther", {5, 0, 5, 3}, {5, 2, 5, 1}, true}),
  [](const testing::TestParamInfo<TOverlapCase>& info) { return std::string(info.param.Name); });

TEST_F(KnGeometryCurveTest, CheckPassesVerticalCurvesAndReportsDescendingOnes)
{
  QStringList errors;
  EXPECT_TRUE(FShapes.Curve({5, 0, 5, 1})->Check(&errors, 1));
  EXPECT_TRUE(errors.isEmpty());
  // X falls by 0.002 here. The report has three entries: a heading with the number passed in, the
  // message and an empty line.
  EXPECT_FALSE(FShapes.Curve({5, 0, 4.998, 1})->Check(&errors, 4));
  EXPECT_EQ(errors, QStringList({"Error in Line 4", "Points are not ascending in X-direction.", ""}));
  // The error list is optional; the verdict is the same without it.
  EXPECT_FALSE(FShapes.Curve({5, 0, 4.998, 1})->Check(nullptr, 4));
}

TEST_F(KnGeometryCurveTest, CheckReportsCoincidingPointsAndSkipsTheXTest)
{
  TKGeometryCurve curve;
  curve.AddPoint(FShapes.Point(1, 1));
  curve.AddPoint(FShapes.Point(1.0004, 1));
  QStringList errors;
  EXPECT_FALSE(curve.Check(&errors, 2));
  // Comparing the whole list proves that no message about the X order follows the one about
  // coinciding points.
  EXPECT_EQ(errors, QStringList({"Error in Line 2", "Point 1 and Point 2 coincide which is not allowed.", ""}));
  TKGeometryCurve half;
  half.AddPoint(FShapes.Point(1, 1));
  // A curve with a single point fails as well, and the list still holds three entries afterwards.
  EXPECT_FALSE(half.Check(&errors, 3));
  EXPECT_EQ(errors.size(), 3);
}

TEST_F(KnGeometryCurveTest, PointListAddsInsertsAndDeletesReferences)
{
  TKGeometryPoint* a = FShapes.Point(0, 0);
  TKGeometryPoint* b = FShapes.Point(1, 0);
  TKGeometryCurve curve;
  // Position 0 is refused, while a position past the end appends: b goes in first through position
  // 5, then a at position 1 pushes it to 2.
  EXPECT_FALSE(curve.InsertPoint(0, a));
  EXPECT_TRUE(curve.InsertPoint(5, b));
  EXPECT_TRUE(curve.InsertPoint(1, a));
  EXPECT_EQ(curve.Points(1), a);
  EXPECT_EQ(curve.Points(2), b);
  // The curve already holds two points, a among them, so this is refused and the count stays 2.
  EXPECT_FALSE(curve.AddPoint(a));
  EXPECT_EQ(curve.Count(), 2);
  EXPECT_THROW(curve.Points(3), EGeometryRangeError);
  EXPECT_THROW(curve.Points(0), EGeometryRangeError);

  const auto copy = TKGeometryCurve::CreateCopy(&curve);
  EXPECT_TRUE(copy->IsSame(curve));
  // The copy refers to the same point objects but keeps its own list, so clearing the original
  // later leaves the copy with two points.
  EXPECT_EQ(copy->Points(1), a);
  curve.Reverse();
  // The curve is now reversed and the copy is not, so IsSame disregards the order of the points.
  EXPECT_TRUE(copy->IsSame(curve));

  curve.RemovePoint(b);
  EXPECT_EQ(curve.Count(), 1);
  EXPECT_EQ(curve.Points(1), a);
  // Index 2 is within range even when vacant and gives null; indices 0 and 3 throw. Deleting the
  // vacant position changes nothing.
  EXPECT_EQ(curve.Points(2), nullptr);
  curve.DeletePoint(2);
  EXPECT_EQ(curve.Count(), 1);
  curve.Clear();
  EXPECT_EQ(curve.Count(), 0);
  EXPECT_EQ(copy->Count(), 2);
}

TEST_F(KnGeometryCurveTest, HigherAndLowerPointGiveTheEndPointOnEqualHeights)
{
  TKGeometryCurve* level = FShapes.Curve({0, 1, 4, 1});
  EXPECT_EQ(level->HigherPoint(), level->LastPoint());
  EXPECT_EQ(level->LowerPoint(), level->LastPoint());
  TKGeometryCurve* falling = FShapes.Curve({0, 3, 4, 1});
  EXPECT_EQ(falling->HigherPoint(), falling->FirstPoint());
  EXPECT_EQ(falling->LowerPoint(), falling->LastPoint());
}

TEST_F(KnGeometryCurveTest, TranslateBackNegatesTheCallersOffset)
{
  TKGeometryCurve* curve = FShapes.Curve({0, 0, 4, 2});
  TKGeometryPoint offset(1.5, -1, 0);
  curve->Translate(offset);
  EXPECT_DOUBLE_EQ(curve->FirstPoint()->X(), 1.5);
  EXPECT_DOUBLE_EQ(curve->LastPoint()->Y(), 1.0);
  curve->TranslateBack(offset);
  // The offset is changed in place, from (1.5, -1) to (-1.5, 1), so a caller that still needs the
  // original must keep a copy.
  EXPECT_DOUBLE_EQ(offset.X(), -1.5);
  EXPECT_DOUBLE_EQ(offset.Y(), 1.0);
  EXPECT_DOUBLE_EQ(curve->FirstPoint()->X(), 0.0);
  EXPECT_DOUBLE_EQ(curve->LastPoint()->Y(), 2.0);

  // The new X comes before the old one: the end at X = 4 moves to 7, and the end at 0 does not
  // match and stays.
  TKGeometryCurve::ReplaceX(*curve, 7, 4);
  EXPECT_DOUBLE_EQ(curve->LastPoint()->X(), 7.0);
  EXPECT_DOUBLE_EQ(curve->FirstPoint()->X(), 0.0);
}

TEST_F(KnGeometryCurveTest, AMoveBeyondWhatCanBeStoredIsRefusedWithBothEndsInPlace)
{
  TKGeometryCurve* curve = FShapes.Curve({-1e305, 0, 1.5e305, 2});
  // The first end could move to -5e304, but the last would reach 2e305, which a point cannot
  // store. Neither may move, or the curve would be left half translated.
  const TKGeometryPoint offset(5e304, 0, 0);
  EXPECT_THROW(curve->Translate(offset), EGeometryValueError);
  EXPECT_EQ(curve->FirstPoint()->X(), RoundGeometryValue(-1e305));
  EXPECT_EQ(curve->LastPoint()->X(), RoundGeometryValue(1.5e305));

  TKGeometryBoundary chain;
  chain.AddCurve(FShapes.Curve({0, 0, 5, 0}));
  chain.AddCurve(FShapes.Curve({5, 0, 10, 1.7e305}));
  // The same all-or-nothing rule covers a whole chain: the last point would reach 2.7e305, so the
  // points of the first curve must stay too.
  EXPECT_THROW(chain.Shift(TKGeometryPoint(0, 1e305, 0)), EGeometryValueError);
  EXPECT_EQ(chain.FirstPoint()->Y(), 0.0);
  EXPECT_EQ(chain.Curves(1)->LastPoint()->Y(), 0.0);
  EXPECT_EQ(chain.LastPoint()->Y(), RoundGeometryValue(1.7e305));
}

TEST(KnGeometryCurveHelpers, ArcCosIsClampedAndTheProjectionTestFindsTheSegment)
{
  // Near 1 the result snaps to exactly 0, where a plain arccosine would give about 0.001; near -1
  // it snaps to pi.
  EXPECT_EQ(ArcCosClamped(0.9999995), 0.0);
  EXPECT_EQ(ArcCosClamped(-0.9999995), 3.141592653589793);
  EXPECT_NEAR(ArcCosClamped(0.5), std::acos(0.5), 1e-12);
  const TKGeometryPoint p1(0, 0, 0), p2(10, 0, 0);
  // The point (3, 5) projects to X = 3, between 0 and 10, whereas (11, 1) projects to 11, past the
  // end.
  EXPECT_TRUE(ProjectionWithinSegment(p1, p2, TKGeometryPoint(3, 5, 0)));
  EXPECT_FALSE(ProjectionWithinSegment(p1, p2, TKGeometryPoint(11, 1, 0)));
  const TKGeometryPoint s(0, 0, 0), a(0, 1, 0), b(0, 2, 0), c(0, -1, 0);
  // Both a and b lie above s, so s is the extreme of the three; with c below it, s lies in
  // between.
  EXPECT_TRUE(TKGeometryCurve::SharedEndIsExtreme(s, a, b));
  EXPECT_FALSE(TKGeometryCurve::SharedEndIsExtreme(s, a, c));
}
} // namespace
