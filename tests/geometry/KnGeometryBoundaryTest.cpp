/*
 * Tests a boundary, a chain of curves running from left to right, on small shapes whose answers
 * can be worked out by hand. The shape helper builds points and curves from coordinates, and the
 * boundaries under test refer to them. The tests cover levels at an X, walking and repairing the
 * chain, checking it against limits, comparing two chains, finding a layer's centre, and moving or
 * copying a boundary. Curves are numbered from 1, so 0 stands for "none" where an index is
 * returned.
 */
#include "KnGeometryConstants.h"
#include "KnGeometryTestUtils.h"
#include "KnTestUtils.h"

#include <QStringList>

namespace
{
// Marks a result that does not exist. Its sign matters, since a search from the left and one from
// the right report a miss with opposite signs.
constexpr double U = GeometryUndefinedValue;

class KnGeometryBoundaryTest : public KnGeometryTest
{
protected:
  // (0,0)-(5,0)-(5,2)-(10,2): a step up at X = 5.
  std::unique_ptr<TKGeometryBoundary> Step() { return FShapes.Chain({{0, 0, 5, 0}, {5, 0, 5, 2}, {5, 2, 10, 2}}); }

  // Results are compared with points asked for again by coordinates, so the helper has to hand out
  // the same point for the same coordinates.
  TKTestShapes FShapes;
};

TEST_F(KnGeometryBoundaryTest, ANewBoundaryTakesTheLayerDefaultsOfTheCatalogue)
{
  TKGeometryBoundary boundary;
  EXPECT_EQ(boundary.Count(), 0);
  EXPECT_TRUE(boundary.UseProbDefaults());
  EXPECT_EQ(boundary.StandardDeviation(), 0.0);
  EXPECT_EQ(boundary.Distribution(), 0);
  EXPECT_EQ(boundary.PLAtTop(), 0);
  EXPECT_FALSE(boundary.Marked());
  // Without curves the range is turned inside out, with the start at U and the end at -U.
  EXPECT_EQ(boundary.StartX(), U);
  EXPECT_EQ(boundary.EndX(), -U);
  EXPECT_EQ(boundary.UpperYAtX(0), -U);
  EXPECT_EQ(boundary.FirstPoint(), nullptr);
  EXPECT_EQ(boundary.Centroid(), nullptr);
}

struct TValueCase
{
  double X;
  double Upper;
  double Lower;
};

TEST_F(KnGeometryBoundaryTest, ValuesAtAnXTakeTheTopAndBottomOfAVerticalStep)
{
  const auto step = Step();
  // At X = 5 the vertical curve gives both 2 and 0, while elsewhere the two levels agree. At 0.002
  // beyond either end there is no level and both give -U.
  const std::vector<TValueCase> cases = {
    {5, 2, 0}, {2.5, 0, 0}, {7.5, 2, 2}, {0, 0, 0}, {10, 2, 2}, {10.002, -U, -U}, {-0.002, -U, -U},
  };
  for (const TValueCase& c : cases)
  {
    SCOPED_TRACE(c.X);
    EXPECT_DOUBLE_EQ(step->UpperYAtX(c.X), c.Upper);
    EXPECT_DOUBLE_EQ(step->LowerYAtX(c.X), c.Lower);
  }
  // X is compared with a tolerance: 0.0005 beside the vertical curve still finds it.
  EXPECT_TRUE(step->HasVerticalCurveAt(5.0005));
  EXPECT_FALSE(step->HasVerticalCurveAt(2));
}

TEST_F(KnGeometryBoundaryTest, ChainQueriesFollowTheCurves)
{
  const auto step = Step();
  EXPECT_EQ(step->PointCount(), 4);
  EXPECT_EQ(step->ValidPointCount(), 4);
  EXPECT_EQ(step->NextPoint(FShapes.Point(5, 0)), FShapes.Point(5, 2));
  EXPECT_EQ(step->PreviousPoint(FShapes.Point(5, 0)), FShapes.Point(0, 0));
  // The point (5,2) ends curve 2 and starts curve 3. True asks for the curve that starts there,
  // false for the one that ends there.
  EXPECT_EQ(step->CurveIndexOfPoint(FShapes.Point(5, 2), true), 3);
  EXPECT_EQ(step->CurveIndexOfPoint(FShapes.Point(5, 2), false), 2);
  EXPECT_EQ(step->NextCurveIndex(1), 2);
  EXPECT_EQ(step->NextCurveIndex(3), 0);
  // Ties go to the point that comes first: (5,2) and (10,2) are equally high, and (0,0) and (5,0)
  // equally low.
  EXPECT_EQ(step->HighestPoint(), FShapes.Point(5, 2));
  EXPECT_EQ(step->LowestPoint(), FShapes.Point(0, 0));
  EXPECT_DOUBLE_EQ(step->Length(), 12.0);
  // The given value comes back if the point belongs to the chain, otherwise 0.
  EXPECT_EQ(step->PointValue(FShapes.Point(10, 2), 7), 7);
  EXPECT_EQ(step->PointValue(FShapes.Point(3, 3), 7), 0);
  EXPECT_EQ(step->CurveValue(step->Curves(2), 4), 4);
  // Indexes 1 to 1000 are legal even where no curve is present, which gives null. Outside that
  // range the call raises.
  EXPECT_EQ(step->Curves(4), nullptr);
  EXPECT_THROW(step->Curves(0), EGeometryRangeError);
  EXPECT_THROW(step->Curves(1001), EGeometryRangeError);
  EXPECT_EQ(step->Curves(1000), nullptr);
}

TEST_F(KnGeometryBoundaryTest, ASingleCurveIsOrientedByItsOwnCheck)
{
  const auto ascending = FShapes.Chain({{0, 0, 10, 0}});
  // OrientChain returns false here although the chain is valid, so its result does not tell
  // whether a lone curve is in order. MakeChain does turn the descending curve round.
  EXPECT_FALSE(ascending->OrientChain());
  EXPECT_TRUE(ascending->IsValidChain());
  const auto descending = FShapes.Chain({{10, 1, 0, 1}});
  EXPECT_FALSE(descending->IsValidChain());
  EXPECT_TRUE(descending->MakeChain());
  EXPECT_TRUE(descending->IsValidChain());
}

TEST_F(KnGeometryBoundaryTest, TwoVerticalCurvesInARowMustRunTheSameWay)
{
  // Going up from 0 to 2 and back down to 1 at the same X breaks the chain, while going on up to 3
  // does not. A gap between 5 and 6, or having no curves, makes it invalid too.
  EXPECT_FALSE(FShapes.Chain({{0, 0, 5, 0}, {5, 0, 5, 2}, {5, 2, 5, 1}, {5, 1, 10, 1}})->IsValidChain());
  EXPECT_TRUE(FShapes.Chain({{0, 0, 5, 0}, {5, 0, 5, 2}, {5, 2, 5, 3}, {5, 3, 10, 3}})->IsValidChain());
  EXPECT_FALSE(FShapes.Chain({{0, 0, 5, 0}, {6, 0, 10, 0}})->IsValidChain());
  EXPECT_FALSE(TKGeometryBoundary().IsValidChain());
}

struct TChainCase
{
  const char* Name;
  std::vector<TSegment> Scrambled;
  std::vector<TSegment> Chain;
};

// GoogleTest calls this to print the parameter, which would otherwise appear as raw bytes.
void PrintTo(const TChainCase& c, std::ostream* os)
{
  *os << c.Name;
}

class KnGeometryBoundaryMakeChain : public KnGeometryBoundaryTest,
                                    public testing::WithParamInterface<TChainCase>
{
};

TEST_P(KnGeometryBoundaryMakeChain, OrdersAndOrientsConnectedCurves)
{
  const TChainCase c = GetParam();
  TKGeometryBoundary boundary;
  // The curves go in exactly as listed, so MakeChain has to find both their order and their
  // direction.
  for (const TSegment& segment : c.Scrambled)
    boundary.AddCurve(FShapes.Curve(segment));
  EXPECT_TRUE(boundary.MakeChain());
  EXPECT_TRUE(boundary.IsValidChain());
  EXPECT_EQ(SegmentsOf(boundary), c.Chain);
}

// In the vertical case the curve (5,2)-(5,0) must be turned round, since the chain arrives at
// (5,0) and leaves from (5,2). The case names become part of the test names, so they must be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
  Cases, KnGeometryBoundaryMakeChain,
  testing::Values(TChainCase{"Scrambled",
                             {{5, 0, 10, 0}, {15, 0, 10, 0}, {0, 0, 5, 0}},
                             {{0, 0, 5, 0}, {5, 0, 10, 0}, {10, 0, 15, 0}}},
                  TChainCase{"WithAVerticalStep",
                             {{5, 2, 5, 0}, {0, 0, 5, 0}, {5, 2, 10, 2}},
                             {{0, 0, 5, 0}, {5, 0, 5, 2}, {5, 2, 10, 2}}},
                  TChainCase{"ReversedOrder",
                             {{10, 0, 15, 0}, {5, 0, 10, 0}, {0, 0, 5, 0}},
                             {{0, 0, 5, 0}, {5, 0, 10, 0}, {10, 0, 15, 0}}},
                  TChainCase{"TwoCurves", {{10, 0, 5, 0}, {0, 0, 5, 0}}, {{0, 0, 5, 0}, {5, 0, 10, 0}}}),
  [](const testing::TestParamInfo<TChainCase>& info) { return std::string(info.param.Name); });

TEST_F(KnGeometryBoundaryTest, MakeChainFailsForCurvesThatDoNotConnect)
{
  // The gap is at the first joint; the other two curves do connect, and that is not enough.
  const auto broken = FShapes.Chain({{0, 0, 5, 0}, {6, 0, 10, 0}, {10, 0, 15, 0}});
  EXPECT_FALSE(broken->MakeChain());
  EXPECT_FALSE(TKGeometryBoundary().MakeChain());
}

TEST_F(KnGeometryBoundaryTest, CheckWithLimitsReportsAStartOffTheLeftLimit)
{
  const auto boundary = FShapes.Chain({{0.5, 0, 10, 0}});
  QStringList errors;
  // The start 0.5 is off the left limit 0, while the end 10 is on the right one, so a single error
  // is reported. The empty string closes the message.
  EXPECT_FALSE(boundary->CheckWithLimits(&errors, 3, 0, 10, 0, 0));
  EXPECT_EQ(errors, QStringList({"Error in BOUNDARY 3", "Startpoint is not on the left boundary limit", ""}));
  errors.clear();
  // A boundary number of -1 makes this a PL line, named by the fifth argument. The limits now fit
  // the start but not the end, 10 against 12.
  EXPECT_FALSE(boundary->CheckWithLimits(&errors, -1, 0.5, 12, 2, 0));
  EXPECT_EQ(errors, QStringList({"Error in PL-LINE 2", "Endpoint is not on the right boundary limit", ""}));
  // The error list may be null when the result alone is wanted.
  EXPECT_TRUE(boundary->CheckWithLimits(nullptr, 3, 0.5, 10, 0, 0));
}

TEST_F(KnGeometryBoundaryTest, CheckWithLimitsNamesTheBrokenChain)
{
  const auto broken = FShapes.Chain({{0, 0, 5, 0}, {6, 0, 10, 0}});
  QStringList errors;
  EXPECT_FALSE(broken->CheckWithLimits(&errors, 2, 0, 10, 0, 0));
  // Both ends lie on the limits, so the gap is the sole error. Chain errors are listed first and
  // the boundary is named after them, the reverse of the limit errors.
  EXPECT_EQ(errors, QStringList({"First point of curve 2 is not equal to last point of curve 1.",
                                 "ABOVE error(s) concern BOUNDARY 2", ""}));
  errors.clear();
  EXPECT_FALSE(TKGeometryBoundary().CheckWithLimits(&errors, -1, 0, 10, 4, 0));
  EXPECT_EQ(errors, QStringList({"PL-line or boundary has no curves.", "", "ABOVE error(s) concern PL-LINE 4", ""}));
}

struct TPLCase
{
  int Top;
  int Bottom;
  int PLCount;
  bool Valid;
  const char* Message;
};

TEST_F(KnGeometryBoundaryTest, PLLinesOfALayerMustExistOrBeNinetyNine)
{
  const auto boundary = FShapes.Chain({{0, 0, 10, 0}});
  // Besides 0 and 99, a number is valid if its size does not exceed the PL line count, whatever
  // its sign: -2 passes with two lines, but -3 does not.
  const std::vector<TPLCase> cases = {
    {99, 0, 1, true, ""},
    {-2, 2, 2, true, ""},
    {3, 0, 2, false, "Piezometric level line (3) defined for top of layer is invalid."},
    {0, -3, 2, false, "Piezometric level line (-3) defined for bottom of layer is invalid."},
    {5, 5, 0, true, ""}, // no PL lines in the geometry: not tested
  };
  for (const TPLCase& c : cases)
  {
    SCOPED_TRACE(c.Message);
    boundary->SetPLAtTop(c.Top);
    boundary->SetPLAtBottom(c.Bottom);
    QStringList errors;
    EXPECT_EQ(boundary->CheckWithLimits(&errors, 2, 0, 10, 0, c.PLCount), c.Valid);
    if (!c.Valid)
      EXPECT_EQ(errors, QStringList({"Error in LAYER 2", c.Message}));
    else
      EXPECT_TRUE(errors.isEmpty());
  }
}

TEST_F(KnGeometryBoundaryTest, TheFrenchPLLineErrorHasNoTrailingBlank)
{
  const auto boundary = FShapes.Chain({{0.5, 0, 10, 0}});
  TKTestLanguageScope french(3);
  QStringList errors;
  boundary->CheckWithLimits(&errors, -1, 0, 10, 2, 0);
  // value(0) gives an empty string for an empty list, so a missing message fails the comparison
  // instead of stopping the run.
  EXPECT_EQ(errors.value(0), "Error in PL-LINE2");
}

TEST_F(KnGeometryBoundaryTest, OrderTestsAndHeightsOfASmallPair)
{
  const auto lower = FShapes.Chain({{0, 0, 5, 2}, {5, 2, 10, 0}});
  const auto upper = FShapes.Chain({{0, 3, 10, 3}});
  EXPECT_TRUE(lower->IsBelowOrOn(*upper, 0));
  EXPECT_TRUE(lower->IsBelowOrOnExact(*upper));
  EXPECT_FALSE(upper->IsBelowOrOn(*lower, 0));
  // The second argument is the allowed overlap. At the ends the upper chain lies 3 above the lower
  // one, so an allowance of 3 is just enough.
  EXPECT_TRUE(upper->IsBelowOrOn(*lower, 3));
  EXPECT_TRUE(upper->IsAboveOrOn(*lower));
  EXPECT_FALSE(lower->IsAboveOrOn(*upper));
  EXPECT_TRUE(lower->CoincidesWith(*lower));
  EXPECT_FALSE(lower->CoincidesWith(*upper));

  // The flag picks the side the search starts from: the rising curve reaches Y = 1 at 2.5, the
  // falling one at 7.5.
  EXPECT_DOUBLE_EQ(lower->XAtY(true, 1), 2.5);
  EXPECT_DOUBLE_EQ(lower->XAtY(false, 1), 7.5);
  EXPECT_DOUBLE_EQ(lower->XAtY(true, 0), 0.0);
  EXPECT_DOUBLE_EQ(lower->XAtY(false, 0), 10.0);
  // The peak is at 2, so Y = 5 is not reached from either side.
  EXPECT_EQ(lower->XAtY(true, 5), -U);
  EXPECT_EQ(lower->XAtY(false, 5), U);
}

TEST_F(KnGeometryBoundaryTest, LayerCentreOfSharedLeftEndsDisjointAndEmptyChains)
{
  // The top leaves the bottom at (2,0) and rejoins it at (10,0).
  TKGeometryCurve* shared = FShapes.Curve({0, 0, 2, 0});
  TKGeometryBoundary top, bottom;
  top.AddCurve(shared);
  top.AddCurve(FShapes.Curve({2, 0, 5, 4}));
  top.AddCurve(FShapes.Curve({5, 4, 10, 0}));
  bottom.AddCurve(shared);
  bottom.AddCurve(FShapes.Curve({2, 0, 10, 0}));
  auto centre = top.LayerCentre(nullptr, bottom);
  ASSERT_NE(centre, nullptr);
  // The centre is the mean of the chain points around the enclosed part, not the centroid of its
  // area. The points (2,0), (5,4), (10,0) and again (2,0), (10,0) give X = 29 / 5 and Y = 4 / 5.
  // The shared start (0,0) is left out.
  EXPECT_DOUBLE_EQ(centre->X(), 5.8);
  EXPECT_DOUBLE_EQ(centre->Y(), 0.8);

  const auto high = FShapes.Chain({{0, 4, 10, 4}});
  const auto low = FShapes.Chain({{0, 0, 10, 0}});
  centre = high->LayerCentre(nullptr, *low);
  EXPECT_DOUBLE_EQ(centre->X(), 5.0);
  EXPECT_DOUBLE_EQ(centre->Y(), 2.0);

  const TKGeometryBoundary empty;
  // With one chain empty, the mean comes from the points of the other. With both empty there is no
  // centre, and the result is null.
  centre = empty.LayerCentre(nullptr, *low);
  ASSERT_NE(centre, nullptr);
  EXPECT_DOUBLE_EQ(centre->X(), 5.0);
  EXPECT_DOUBLE_EQ(centre->Y(), 0.0);
  EXPECT_EQ(empty.LayerCentre(nullptr, TKGeometryBoundary()), nullptr);
}

TEST_F(KnGeometryBoundaryTest, LayerCentreOfChainsDifferingAtTheirLeftEnds)
{
  // The chains meet again at (5,0), and the shared curve beyond it does not count. The mean of
  // (0,4), (5,0), (0,0) and (5,0) is (2.5, 1); including (10,0) would pull it to the right.
  TKGeometryCurve* shared = FShapes.Curve({5, 0, 10, 0});
  TKGeometryBoundary top, bottom;
  top.AddCurve(FShapes.Curve({0, 4, 5, 0}));
  top.AddCurve(shared);
  bottom.AddCurve(FShapes.Curve({0, 0, 5, 0}));
  bottom.AddCurve(shared);
  const auto centre = top.LayerCentre(nullptr, bottom);
  EXPECT_DOUBLE_EQ(centre->X(), 2.5);
  EXPECT_DOUBLE_EQ(centre->Y(), 1.0);
}

TEST_F(KnGeometryBoundaryTest, ShiftKeepsTheEndsOnTheirLimitsAndShiftBackNegatesTheOffset)
{
  const auto step = Step();
  TKGeometryPoint offset(1, 0.5, 0);
  step->Shift(offset);
  // The end points take the Y offset but keep their X: (0,0) becomes (0,0.5), while the inner
  // (5,0) becomes (6,0.5).
  EXPECT_EQ(SegmentsOf(*step), (std::vector<TSegment>{{0, 0.5, 6, 0.5}, {6, 0.5, 6, 2.5}, {6, 2.5, 10, 2.5}}));
  // The caller's offset is changed by this call, so it holds (-1,-0.5) afterwards.
  step->ShiftBack(offset);
  EXPECT_DOUBLE_EQ(offset.X(), -1.0);
  EXPECT_DOUBLE_EQ(offset.Y(), -0.5);
  EXPECT_EQ(SegmentsOf(*step), (std::vector<TSegment>{{0, 0, 5, 0}, {5, 0, 5, 2}, {5, 2, 10, 2}}));
}

TEST_F(KnGeometryBoundaryTest, DraggingBoundsAndEndMoves)
{
  const auto step = Step();
  // An end point gets the limit of its own side, and the inner points of the step give 5. The two
  // functions take their limits in opposite order: left then right here, right then left for
  // MinXForPoint.
  EXPECT_EQ(step->MaxXForPoint(FShapes.Point(0, 0), -1, 20), -1);
  EXPECT_EQ(step->MaxXForPoint(FShapes.Point(5, 0), -1, 20), 5);
  EXPECT_EQ(step->MaxXForPoint(FShapes.Point(10, 2), -1, 20), 20);
  EXPECT_EQ(step->MinXForPoint(FShapes.Point(10, 2), 20, -1), 20);
  EXPECT_EQ(step->MinXForPoint(FShapes.Point(5, 2), 20, -1), 5);
  EXPECT_EQ(step->MinXForPoint(FShapes.Point(0, 0), 20, -1), -1);
  step->SetStartX(-2);
  step->SetEndX(12);
  EXPECT_EQ(step->StartX(), -2.0);
  EXPECT_EQ(step->EndX(), 12.0);
}

TEST_F(KnGeometryBoundaryTest, ACopySharesTheCurvesButNotTheMark)
{
  const auto step = Step();
  step->SetPLAtTop(2);
  step->SetMarked(true);
  step->SetSelected(true);
  step->SetStandardDeviation(1.5);
  const auto copy = TKGeometryBoundary::CreateCopy(step.get());
  // The copy points to the same curve objects, so changing a curve through one boundary shows in
  // the other.
  EXPECT_EQ(copy->Curves(2), step->Curves(2));
  EXPECT_EQ(copy->PLAtTop(), 2);
  EXPECT_TRUE(copy->Selected());
  EXPECT_FALSE(copy->Marked());
  EXPECT_EQ(copy->StandardDeviation(), 1.5);
  EXPECT_TRUE(copy->IsSame(*step));
  // A curve is recognised by its end points, whichever way it runs: the chain holds it as
  // (5,0)-(5,2).
  EXPECT_TRUE(copy->ContainsCurve(*FShapes.Curve({5, 2, 5, 0})));

  // Clearing empties the copy's list and leaves the curves themselves intact, as the other
  // boundary still uses them.
  copy->Clear();
  EXPECT_EQ(copy->Count(), 0);
  EXPECT_EQ(step->Count(), 3);
  EXPECT_EQ(step->Curves(1)->Count(), 2);
  EXPECT_FALSE(copy->IsSame(*step));
}

TEST_F(KnGeometryBoundaryTest, CurveListInsertsRemovesAndStopsAtTheLimit)
{
  TKGeometryCurve* a = FShapes.Curve({0, 0, 1, 0});
  TKGeometryCurve* b = FShapes.Curve({1, 0, 2, 0});
  TKGeometryCurve* c = FShapes.Curve({2, 0, 3, 0});
  TKGeometryBoundary boundary;
  // Position 0 is refused because counting starts at 1. Position 3 is accepted on an empty list,
  // and c is still found at 3 once a and b are in front of it.
  EXPECT_FALSE(boundary.InsertCurve(0, a));
  EXPECT_TRUE(boundary.InsertCurve(3, c));
  EXPECT_TRUE(boundary.InsertCurve(1, a));
  EXPECT_TRUE(boundary.InsertCurve(2, b));
  EXPECT_EQ(boundary.IndexOfCurve(b), 2);
  EXPECT_EQ(boundary.IndexOfCurve(c), 3);
  // Removal closes the gap, so c moves from 3 to 2, and the index of the removed curve becomes 0.
  boundary.RemoveCurve(b);
  EXPECT_EQ(boundary.IndexOfCurve(c), 2);
  EXPECT_EQ(boundary.IndexOfCurve(b), 0);
  boundary.ReverseOrder();
  EXPECT_EQ(boundary.FirstCurve(), c);
  EXPECT_EQ(boundary.LastCurve(), a);

  // The same curve may be added repeatedly, which is an easy way to fill the list up to its limit.
  // After that both adding and inserting return false.
  while (boundary.Count() < MaxBoundaryCurves)
    boundary.AddCurve(b);
  EXPECT_FALSE(boundary.AddCurve(b));
  EXPECT_FALSE(boundary.InsertCurve(1, b));
  // Reversing put c first and a second, and a starts furthest to the left, at X = 0.
  EXPECT_EQ(boundary.LeftmostCurveIndex(), 2);
}
} // namespace
