/*
 * Keeps an ordered list of borrowed curve pointers and treats it as one polyline running from left
 * to right, where a curve's last point meets the next curve's first point. Places are numbered
 * from 1, and FCount, not the vector's size, says how many belong to the chain. Curves can arrive
 * in any order and direction; MakeChain turns and sorts them, and IsValidChain reports whether the
 * result holds together. The height queries, order tests, layer centre and moves assume such a
 * chain, with filled places and left-to-right curves. Copies share curves and points, so moving a
 * point shows in each boundary that refers to it.
 */
#include "KnGeometryBoundary.h"

#include "KnGeometryConstants.h"
#include "KnGeometryParameters.h"
#include "KnNumUtils.h"
#include "KnStrings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Messages of the chain checks. Numbers are appended as plain integers.
constexpr TSL SChainHasNoCurves = {
  {"PL-line or boundary has no curves.", "PL-line or boundary has no curves.", "PL-line or boundary has no curves.",
   "PL-line or boundary has no curves.", "PL-line or boundary has no curves."}};
// %1 the later curve, %2 the earlier one.
constexpr TSL SCurvesNotJoined = {
  {"First point of curve %1 is not equal to last point of curve %2.",
   "First point of curve %1 is not equal to last point of curve %2.",
   "First point of curve %1 is not equal to last point of curve %2.",
   "First point of curve %1 is not equal to last point of curve %2.",
   "First point of curve %1 is not equal to last point of curve %2."}};
// Closes a block of messages that CheckChain has already appended, hence "ABOVE". The number is
// joined to the end, so there is no placeholder.
constexpr TSL SAboveErrorsBoundary = {
  {"ABOVE error(s) concern BOUNDARY ", "ABOVE error(s) concern BOUNDARY ", "ABOVE error(s) concern BOUNDARY ",
   "ABOVE error(s) concern BOUNDARY ", "ABOVE error(s) concern BOUNDARY "}};
constexpr TSL SAboveErrorsPLLine = {
  {"ABOVE error(s) concern PL-LINE ", "ABOVE error(s) concern PL-LINE ", "ABOVE error(s) concern PL-LINE ",
   "ABOVE error(s) concern PL-LINE ", "ABOVE error(s) concern PL-LINE "}};
constexpr TSL SErrorInBoundary = {
  {"Error in BOUNDARY ", "Error in BOUNDARY ", "Error in BOUNDARY ", "Error in BOUNDARY ", "Error in BOUNDARY "}};
constexpr TSL SErrorInPLLine = {
  {"Error in PL-LINE ", "Error in PL-LINE ", "Error in PL-LINE ", "Error in PL-LINE", "Error in PL-LINE "}};
constexpr TSL SStartNotOnLeftLimit = {
  {"Startpoint is not on the left boundary limit", "Startpoint is not on the left boundary limit",
   "Startpoint is not on the left boundary limit", "Startpoint is not on the left boundary limit",
   "Startpoint is not on the left boundary limit"}};
constexpr TSL SEndNotOnRightLimit = {
  {"Endpoint is not on the right boundary limit", "Endpoint is not on the right boundary limit",
   "Endpoint is not on the right boundary limit", "Endpoint is not on the right boundary limit",
   "Endpoint is not on the right boundary limit"}};
constexpr TSL SErrorInLayer = {
  {"Error in LAYER ", "Error in LAYER ", "Error in LAYER ", "Error in LAYER ", "Error in LAYER "}};
// %1 the PL-line number.
constexpr TSL SPLAtTopInvalid = {
  {"Piezometric level line (%1) defined for top of layer is invalid.",
   "Piezometric level line (%1) defined for top of layer is invalid.",
   "Piezometric level line (%1) defined for top of layer is invalid.",
   "Piezometric level line (%1) defined for top of layer is invalid.",
   "Piezometric level line (%1) defined for top of layer is invalid."}};
constexpr TSL SPLAtBottomInvalid = {
  {"Piezometric level line (%1) defined for bottom of layer is invalid.",
   "Piezometric level line (%1) defined for bottom of layer is invalid.",
   "Piezometric level line (%1) defined for bottom of layer is invalid.",
   "Piezometric level line (%1) defined for bottom of layer is invalid.",
   "Piezometric level line (%1) defined for bottom of layer is invalid."}};

// A PL-line number in a layer that means "none there".
constexpr int NoPLLine = 99;
// Half the tolerance: the vertical-step test of a valid chain.
constexpr double HalfAccuracy = 0.0005;

// The running mean of points, separately in X, Y and Z.
class TKPointMean
{
public:
  // P is dereferenced at once, so it must not be null.
  void Add(const TKGeometryPoint* P)
  {
    FX += P->X();
    FY += P->Y();
    FZ += P->Z();
    ++FCount;
  }
  std::unique_ptr<TKGeometryPoint> Mean() const
  {
    // Without points the division below would have a zero divisor. Centroid passes this null on,
    // and LayerCentre uses it to recognise an empty chain.
    if (FCount == 0)
      return nullptr;
    return TKGeometryPoint::CreateAt(FX / FCount, FY / FCount, FZ / FCount);
  }

private:
  double FX = 0.0, FY = 0.0, FZ = 0.0;
  int FCount = 0;
};

// The test is strict: a horizontal distance equal to Tolerance no longer counts as vertical. Both
// end points must exist.
bool IsVerticalWithin(const TKGeometryCurve& C, double Tolerance)
{
  return std::abs(C.FirstPoint()->X() - C.LastPoint()->X()) < Tolerance;
}
} // namespace

TKGeometryBoundary::TKGeometryBoundary()
{
  // Replaces the initial values in the class with the configured defaults, so the global
  // parameters must be usable before a boundary is created.
  Reset();
}

TKGeometryBoundary::~TKGeometryBoundary() = default;

std::unique_ptr<TKGeometryBoundary> TKGeometryBoundary::CreateCopy(const TKGeometryBoundary* Source)
{
  auto boundary = std::make_unique<TKGeometryBoundary>();
  if (Source)
  {
    boundary->FCount = Source->FCount;
    // Copies the pointers. Adding or removing curves later affects one list alone, but reversing a
    // curve or moving its points shows in both boundaries.
    boundary->FCurves = Source->FCurves;
    boundary->FPLAtTop = Source->FPLAtTop;
    boundary->FPLAtBottom = Source->FPLAtBottom;
    boundary->FUseProbDefaults = Source->FUseProbDefaults;
    boundary->FStandardDeviation = Source->FStandardDeviation;
    boundary->FDistribution = Source->FDistribution;
    boundary->FSelected = Source->FSelected;
  }
  return boundary;
}

void TKGeometryBoundary::Reset()
{
  FCount = 0;
  // Drops the references; the curves themselves live on with their owner.
  FCurves.clear();
  FSelected = false;
  FMarked = false;
  FPLAtTop = 0;
  FPLAtBottom = 0;
  const TKGeometryParameters& parameters = GlobalGeometryParameters();
  FUseProbDefaults = parameters.GetDefaultBool(QStringLiteral("LayerUseProbDefaults"));
  FStandardDeviation = parameters.GetDefaultFloat(QStringLiteral("LayerStandardDeviation"));
  FDistribution = uint8_t(parameters.GetDefaultInt(QStringLiteral("LayerDistribution")));
}

// --- The curve list ---------------------------------------------------------------------------

TKGeometryCurve* TKGeometryBoundary::Curves(int Index) const
{
  // The limit is the capacity, not FCount, so loops and SetCurve may address places that are still
  // empty.
  if (Index < 1 || Index > MaxBoundaryCurves)
    throw EGeometryRangeError(
      QStringLiteral("Boundary curve index %1 out of range 1..%2").arg(Index).arg(MaxBoundaryCurves));
  // With three places stored, index 4 gives null while index 1001 throws.
  return size_t(Index) <= FCurves.size() ? FCurves[size_t(Index - 1)] : nullptr;
}

void TKGeometryBoundary::SetCurve(int Index, TKGeometryCurve* C)
{
  Curves(Index); // range check
  // Growing the storage does not change FCount. SetCurve(5, c) on a chain of two leaves the count
  // at 2 with places 3 and 4 null, and a following AddCurve writes place 3.
  if (size_t(Index) > FCurves.size())
    FCurves.resize(size_t(Index), nullptr);
  FCurves[size_t(Index - 1)] = C;
}

void TKGeometryBoundary::SwapCurves(int I, int J)
{
  // There is no range check here: both places must lie within the stored size, which holds for
  // 1..FCount.
  std::swap(FCurves[size_t(I - 1)], FCurves[size_t(J - 1)]);
}

bool TKGeometryBoundary::AddCurve(TKGeometryCurve* C)
{
  if (FCount >= MaxBoundaryCurves)
    return false;
  // The place is filled before the count rises, so an exception while the storage grows leaves the
  // count as it was.
  SetCurve(FCount + 1, C);
  ++FCount;
  return true;
}

bool TKGeometryBoundary::InsertCurve(int Index, TKGeometryCurve* C)
{
  if (FCount >= MaxBoundaryCurves || Index < 1)
    return false;
  if (Index > FCount)
    return AddCurve(C);
  // Makes sure that place FCount + 1 exists; the shift below writes to it directly, without a
  // check.
  SetCurve(FCount + 1, nullptr);
  // Runs from the back so that no curve is overwritten before it has moved. Inserting n at 2 into
  // a, b, c first copies c to place 4 and b to place 3, then puts n in place 2, giving a, n, b, c.
  for (int i = FCount; i >= Index; --i)
    FCurves[size_t(i)] = FCurves[size_t(i - 1)];
  FCurves[size_t(Index - 1)] = C;
  ++FCount;
  return true;
}

void TKGeometryBoundary::RemoveCurve(const TKGeometryCurve* C)
{
  // Removes the first occurrence and leaves further references to the same curve in place. A null
  // C may match an empty place, which DeleteCurve then ignores.
  const int index = IndexOfCurve(C);
  if (index > 0)
    DeleteCurve(index);
}

void TKGeometryBoundary::DeleteCurve(int Index)
{
  if (Index < 1 || Index > FCount || !Curves(Index))
    return;
  for (int i = Index; i < FCount; ++i)
    FCurves[size_t(i - 1)] = FCurves[size_t(i)];
  // The storage keeps its size, so the vacated last place is set to null to stop Curves(FCount +
  // 1) from returning a stale pointer.
  FCurves[size_t(FCount - 1)] = nullptr;
  --FCount;
}

void TKGeometryBoundary::Clear()
{
  // Goes through the virtual DeleteCurve, so an override there takes part in clearing. Starting at
  // the back avoids shifting the remaining curves when all places are filled.
  for (int i = FCount; i >= 1; --i)
    DeleteCurve(i);
}

int TKGeometryBoundary::IndexOfCurve(const TKGeometryCurve* C) const
{
  for (int i = 1; i <= FCount; ++i)
    if (Curves(i) == C)
      return i;
  return 0;
}

int TKGeometryBoundary::CurveValue(const TKGeometryCurve* C, int Value) const
{
  return C && IndexOfCurve(C) > 0 ? Value : 0;
}

int TKGeometryBoundary::PointValue(const TKGeometryPoint* P, int Value) const
{
  bool found = false;
  // The visit cannot be stopped early, so the flag keeps a match once it is found. A null P never
  // matches, even if a curve returns a null point.
  ForEachPoint([&](int, TKGeometryPoint* point) { found = found || (P && point == P); });
  return found ? Value : 0;
}

// --- Comparisons ------------------------------------------------------------------------------

bool TKGeometryBoundary::SameCurves(const TKGeometryBoundary& B) const
{
  if (FCount != B.FCount)
    return false;
  // Order counts: the same curves in another sequence are not the same chain. The places up to
  // FCount must be filled, because both sides are dereferenced.
  for (int i = 1; i <= FCount; ++i)
    if (!Curves(i)->IsSame(*B.Curves(i)))
      return false;
  return true;
}

bool TKGeometryBoundary::ContainsCurve(const TKGeometryCurve& C) const
{
  for (int i = 1; i <= FCount; ++i)
    if (Curves(i)->IsSame(C))
      return true;
  return false;
}

bool TKGeometryBoundary::IsSame(const TKGeometryBoundary& B) const
{
  // Probabilistic settings and the Selected and Marked flags play no part in equality.
  return FPLAtTop == B.FPLAtTop && FPLAtBottom == B.FPLAtBottom && SameCurves(B);
}

// --- Points and curves of the chain -----------------------------------------------------------

int TKGeometryBoundary::PointCount() const
{
  int points = 0;
  for (int i = 1; i <= FCount; ++i)
    if (const TKGeometryCurve* curve = Curves(i))
      points += curve->Count();
  // Neighbouring curves both count their joint, so one point is taken off per joint. Three
  // two-point curves give 6 - 3 + 1 = 4. An empty chain gives 1, not 0, which is why
  // CompareVertices asks for at least 2.
  return points - FCount + 1;
}

int TKGeometryBoundary::ValidPointCount() const
{
  return IsValidChain() ? PointCount() : 0;
}

TKGeometryCurve* TKGeometryBoundary::FirstCurve() const
{
  return FCount > 0 ? Curves(1) : nullptr;
}

TKGeometryCurve* TKGeometryBoundary::LastCurve() const
{
  return FCount > 0 ? Curves(FCount) : nullptr;
}

TKGeometryPoint* TKGeometryBoundary::FirstPoint() const
{
  const TKGeometryCurve* curve = FirstCurve();
  return curve ? curve->FirstPoint() : nullptr;
}

TKGeometryPoint* TKGeometryBoundary::LastPoint() const
{
  const TKGeometryCurve* curve = LastCurve();
  return curve && curve->Count() > 0 ? curve->Points(curve->Count()) : nullptr;
}

TKGeometryPoint* TKGeometryBoundary::NextPoint(const TKGeometryPoint* P) const
{
  const int index = CurveIndexOfPoint(P, true);
  return index > 0 ? Curves(index)->LastPoint() : nullptr;
}

TKGeometryPoint* TKGeometryBoundary::PreviousPoint(const TKGeometryPoint* P) const
{
  const int index = CurveIndexOfPoint(P, false);
  return index > 0 ? Curves(index)->FirstPoint() : nullptr;
}

int TKGeometryBoundary::CurveIndexOfPoint(const TKGeometryPoint* P, bool AtStart) const
{
  if (!P)
    return 0;
  for (int i = 1; i <= FCount; ++i)
  {
    const TKGeometryCurve* curve = Curves(i);
    // Compares pointers, so another point at the same position is not a match. Empty places are
    // skipped, which lets NextPoint and PreviousPoint use the returned position without a null
    // test.
    if (curve && (AtStart ? curve->FirstPoint() : curve->LastPoint()) == P)
      return i;
  }
  return 0;
}

int TKGeometryBoundary::NextCurveIndex(int Index) const
{
  // Matches with IsEqual instead of pointer identity and searches from place 1, so it also works
  // on a list that is not yet sorted. Index must name a filled place.
  const TKGeometryPoint* joint = Curves(Index)->LastPoint();
  for (int i = 1; i <= FCount; ++i)
    if (Curves(i)->FirstPoint()->IsEqual(joint))
      return i;
  return 0;
}

// A joint is visited twice, once as the end of a curve and once as the start of the next. Callers
// that sum over the visits give joints double weight.
void TKGeometryBoundary::ForEachPoint(const std::function<void(int, TKGeometryPoint*)>& Visit) const
{
  for (int i = 1; i <= FCount; ++i)
    if (const TKGeometryCurve* curve = Curves(i))
      for (int j = 1; j <= curve->Count(); ++j)
        Visit(i, curve->Points(j));
}

TKGeometryPoint* TKGeometryBoundary::ExtremePoint(bool Highest) const
{
  TKGeometryPoint* extreme = nullptr;
  // Heights are taken to lie strictly between -1e9 and 1e9; a point that does not beat the
  // starting value is never chosen.
  double extremeY = Highest ? -1e9 : 1e9;
  ForEachPoint(
    [&](int, TKGeometryPoint* point)
    {
      if (Highest ? point->Y() > extremeY : point->Y() < extremeY)
      {
        extreme = point;
        extremeY = point->Y();
      }
    });
  return extreme;
}

TKGeometryPoint* TKGeometryBoundary::HighestPoint() const
{
  return ExtremePoint(true);
}

TKGeometryPoint* TKGeometryBoundary::LowestPoint() const
{
  return ExtremePoint(false);
}

int TKGeometryBoundary::LeftmostCurveIndex() const
{
  int leftmost = 0;
  double minimumX = 1e9;
  ForEachPoint(
    [&](int curveIndex, TKGeometryPoint* point)
    {
      // A point must be further left by more than the accuracy to take over, so of curves starting
      // at practically the same X the earlier one in the list stays.
      if (point->X() < minimumX - GeometryAccuracy)
      {
        leftmost = curveIndex;
        minimumX = point->X();
      }
    });
  return leftmost;
}

double TKGeometryBoundary::StartX() const
{
  const TKGeometryPoint* start = FirstPoint();
  // An empty chain starts at the positive undefined value and, in EndX, ends at the negative one,
  // so it covers no X at all.
  return start ? std::min(start->X(), GeometryUndefinedValue) : GeometryUndefinedValue;
}

double TKGeometryBoundary::EndX() const
{
  const TKGeometryCurve* last = LastCurve();
  return last ? std::max(last->LastPoint()->X(), -GeometryUndefinedValue) : -GeometryUndefinedValue;
}

double TKGeometryBoundary::Length() const
{
  double length = 0.0;
  for (int i = 1; i <= FCount; ++i)
    length += Curves(i)->Length();
  return length;
}

std::unique_ptr<TKGeometryPoint> TKGeometryBoundary::Centroid() const
{
  TKPointMean mean;
  // Inner joints count twice. For the points (0,0), (2,0) and (4,6) on two curves the mean is (2,
  // 1.5), not (2, 2).
  ForEachPoint([&mean](int, TKGeometryPoint* point) { mean.Add(point); });
  return mean.Mean();
}

// --- Values at an X and at a Y ----------------------------------------------------------------

double TKGeometryBoundary::YAtXExtreme(double X, bool Upper) const
{
  // X may lie outside the ends by less than the accuracy. Both modes report failure with the same
  // negative value, so callers need one test.
  if (FCount == 0 || X <= StartX() - GeometryAccuracy || X >= EndX() + GeometryAccuracy)
    return -GeometryUndefinedValue;
  double r = Upper ? -GeometryUndefinedValue : GeometryUndefinedValue;
  const auto better = [Upper](double candidate, double current)
  { return Upper ? candidate > current : candidate < current; };

  // The loop below looks at the inside and the end of a curve, never at its start, so the first
  // point of the chain has to be tried separately.
  const TKGeometryPoint* start = Curves(1)->FirstPoint();
  if (start && std::abs(X - start->X()) < GeometryAccuracy && better(start->Y(), r))
    r = start->Y();
  for (int i = 1; i <= FCount; ++i)
  {
    const TKGeometryCurve* curve = Curves(i);
    // An empty place or a curve without points ends the search; what was found up to there still
    // counts.
    if (!curve || curve->Count() == 0)
      break;
    const TKGeometryPoint& p1 = *curve->FirstPoint();
    const TKGeometryPoint& p2 = *curve->LastPoint();
    double candidate = r;
    // Interpolates when X is clearly inside a curve that runs left to right; close to its end, the
    // end height is taken unchanged. For (0,0), (5,0), (5,3), (10,3) at X = 5, the first curve
    // offers 0 and the vertical one 3, so the upper value is 3 and the lower 0. A vertical curve
    // thus never reaches the interpolation, which would divide by its zero width.
    if (X - p1.X() >= GeometryAccuracy && p2.X() - X >= GeometryAccuracy)
      candidate = double(LinearInterpolate(p1.X(), p1.Y(), p2.X(), p2.Y(), X));
    else if (std::abs(X - p2.X()) < GeometryAccuracy)
      candidate = p2.Y();
    if (better(candidate, r))
      r = candidate;
  }
  // If no candidate improved on the starting value, the lower search still holds the positive
  // undefined value, which is turned into the negative one here.
  const bool found = Upper ? r > -GeometryUndefinedValue : r < GeometryUndefinedValue;
  return found ? r : -GeometryUndefinedValue;
}

double TKGeometryBoundary::UpperYAtX(double X) const
{
  return YAtXExtreme(X, true);
}

double TKGeometryBoundary::LowerYAtX(double X) const
{
  return YAtXExtreme(X, false);
}

double TKGeometryBoundary::XAtY(bool StopAtFirst, double Y) const
{
  // The sign of the "nothing found" result depends on the mode: negative when stopping at the
  // first hit, positive otherwise.
  double r = StopAtFirst ? -GeometryUndefinedValue : GeometryUndefinedValue;
  bool stopped = false;
  // Each assignment overwrites r; with StopAtFirst the first one ends the search.
  const auto assign = [&](double value)
  {
    if (stopped)
      return;
    r = value;
    stopped = StopAtFirst;
  };
  for (int i = 1; i <= FCount && !stopped; ++i)
  {
    const TKGeometryCurve* curve = Curves(i);
    // Takes part only with exactly two points; other curves are passed over and the search goes
    // on.
    if (!curve || curve->Count() != 2)
      continue;
    const TKGeometryPoint& p1 = *curve->FirstPoint();
    const TKGeometryPoint& p2 = *curve->LastPoint();
    // Interpolation runs along Y here, so the ends are ordered by height first; the chain may rise
    // or fall.
    const bool startIsLower = p1.Y() <= p2.Y();
    const TKGeometryPoint& low = startIsLower ? p1 : p2;
    const TKGeometryPoint& high = startIsLower ? p2 : p1;
    if (Y < low.Y() - GeometryAccuracy || Y > high.Y() + GeometryAccuracy)
      continue;
    if (std::abs(Y - p1.Y()) < GeometryAccuracy)
      assign(p1.X());
    // The axes are swapped: Y is the input and X the result. A curve from (0,0) to (10,5) at Y = 2
    // gives X = 4. The three attempts go from start to end, so a horizontal curve yields its start
    // X when stopping at the first hit and its end X otherwise.
    assign(double(LinearInterpolate(low.Y(), low.X(), high.Y(), high.X(), Y)));
    if (std::abs(Y - p2.Y()) < GeometryAccuracy)
      assign(p2.X());
  }
  return r;
}

bool TKGeometryBoundary::HasVerticalCurveAt(double X) const
{
  for (int i = 1; i <= FCount; ++i)
  {
    const TKGeometryCurve* curve = Curves(i);
    const double x1 = curve->FirstPoint()->X();
    // The second end is compared with the first, not with X. A curve whose ends coincide passes as
    // well.
    if (std::abs(x1 - X) <= GeometryAccuracy && std::abs(x1 - curve->LastPoint()->X()) <= GeometryAccuracy)
      return true;
  }
  return false;
}

// --- Order tests ------------------------------------------------------------------------------

bool TKGeometryBoundary::CompareVertices(const TKGeometryBoundary& Other, const TVertexTest& FirstTest,
                                         bool UpperOfOther, const TVertexTest& TestOfThis, bool UpperOfThis,
                                         const TVertexTest& TestOfOther) const
{
  // Chains too short to have a course cannot contradict an order, so an empty chain passes the
  // below, above and coincide tests alike.
  if (PointCount() < 2 || Other.PointCount() < 2)
    return true;
  // The first points are compared by height alone, without looking at their X, and the loops below
  // start at the second vertex.
  if (!FirstTest(FirstPoint()->Y(), Other.FirstPoint()->Y()))
    return false;
  // For n two-point curves the count is n + 1, so k runs over 1..n and reaches each curve's end. A
  // chain that is not valid counts 0 points and contributes no vertices to the comparison.
  const int pointsOfThis = ValidPointCount();
  for (int k = 1; k < pointsOfThis; ++k)
  {
    const TKGeometryPoint& vertex = *Curves(k)->LastPoint();
    // Outside Other's X range the height is -GeometryUndefinedValue, and the test passed in
    // decides what that means.
    if (!TestOfThis(vertex.Y(), Other.YAtXExtreme(vertex.X(), UpperOfOther)))
      return false;
  }
  const int pointsOfOther = Other.ValidPointCount();
  for (int k = 1; k < pointsOfOther; ++k)
  {
    const TKGeometryPoint& vertex = *Other.Curves(k)->LastPoint();
    if (!TestOfOther(vertex.Y(), YAtXExtreme(vertex.X(), UpperOfThis)))
      return false;
  }
  return true;
}

bool TKGeometryBoundary::IsBelowOrOn(const TKGeometryBoundary& Other, double Tolerance) const
{
  const auto below = [Tolerance](double lower, double upper) { return lower - Tolerance <= upper; };
  // At a vertical step the more lenient height is used: Other's upper one and this chain's lower
  // one. With Tolerance 0.1 a vertex at 2.05 is still below 2.0, since 1.95 <= 2.0. A vertex of
  // this chain beyond Other's ends fails, while a vertex of Other beyond this chain's ends passes.
  return CompareVertices(
    Other, below, true, below, false, [Tolerance](double vertexY, double chainY) { return chainY - Tolerance <= vertexY; });
}

bool TKGeometryBoundary::IsBelowOrOnExact(const TKGeometryBoundary& Other) const
{
  return IsBelowOrOn(Other, 0.0);
}

bool TKGeometryBoundary::IsAboveOrOn(const TKGeometryBoundary& Other) const
{
  const auto above = [](double a, double b) { return a >= b; };
  // The mirror image of IsBelowOrOn without a tolerance: Other's lower height and this chain's
  // upper height are used at a step.
  return CompareVertices(Other, above, false, above, true, [](double vertexY, double chainY) { return vertexY <= chainY; });
}

bool TKGeometryBoundary::CoincidesWith(const TKGeometryBoundary& Other) const
{
  // Compares doubles exactly, so an interpolated height that differs by rounding already counts as
  // different.
  const auto equal = [](double a, double b) { return a == b; };
  return CompareVertices(Other, equal, true, equal, false, equal);
}

// --- Chain repair -----------------------------------------------------------------------------

bool TKGeometryBoundary::OrientChain()
{
  // A single curve has no joint to orient by; MakeChain handles that case before calling this.
  if (FCount <= 1)
    return false;
  bool result = true;
  for (int i = 1; i < FCount && result; ++i)
  {
    TKGeometryCurve* next = Curves(i + 1);
    const TKGeometryPoint* joint = Curves(i)->LastPoint();
    if (!joint->IsEqual(next->FirstPoint()))
    {
      // The first curve is never turned and sets the direction for the rest. If turning does not
      // help either, the curve stays reversed and the pass stops there.
      next->Reverse();
      result = joint->IsEqual(next->FirstPoint());
    }
  }
  return result;
}

bool TKGeometryBoundary::IsValidChain() const
{
  if (FCount == 0)
    return false;
  // Empty places are ruled out first because the steps below dereference the curves.
  for (int i = 1; i <= FCount; ++i)
    if (!Curves(i))
      return false;
  if (!Curves(1)->Check(nullptr, 1))
    return false;
  for (int i = 1; i < FCount; ++i)
  {
    const TKGeometryCurve& current = *Curves(i);
    const TKGeometryCurve& next = *Curves(i + 1);
    if (!next.Check(nullptr, i + 1) || !next.FirstPoint()->IsEqual(current.LastPoint()))
      return false;
    // Two vertical curves in a row at one X must run the same way.
    if (IsVerticalWithin(current, HalfAccuracy) &&
        std::abs(next.LastPoint()->X() - current.LastPoint()->X()) < HalfAccuracy)
    {
      const auto rises = [](const TKGeometryCurve& C)
      { return C.LastPoint()->Y() > C.FirstPoint()->Y() + HalfAccuracy; };
      const auto falls = [](const TKGeometryCurve& C)
      { return C.FirstPoint()->Y() - HalfAccuracy > C.LastPoint()->Y(); };
      // A step from 0 to 2 followed by one from 2 to 3 passes; 0 to 2 followed by 2 to 1 folds
      // back on itself and is rejected. A vertical curve no taller than HalfAccuracy neither rises
      // nor falls, so such a pair fails too.
      if (!(rises(current) && rises(next)) && !(falls(current) && falls(next)))
        return false;
    }
  }
  return true;
}

bool TKGeometryBoundary::SortIntoChain()
{
  const int leftmost = LeftmostCurveIndex();
  if (leftmost == 0)
    return false;
  if (leftmost > 1)
    SwapCurves(1, leftmost);
  // Places before i are final, and the search covers the rest. For curves 0-2, 5-8 and 2-5 in X,
  // place 2 needs a start at 2, finds it at place 3 and swaps, which leaves 5-8 for place 3.
  for (int i = 2; i <= FCount; ++i)
  {
    const TKGeometryPoint* joint = Curves(i - 1)->LastPoint();
    int found = 0;
    // Curves that already start at the joint are preferred; reversing is tried only after none is
    // found.
    for (int k = i; k <= FCount && found == 0; ++k)
      if (Curves(k)->FirstPoint()->IsEqual(joint))
        found = k;
    // A curve ending at the joint runs the wrong way (vertical curves, which the curve check
    // cannot orient).
    for (int k = i; k <= FCount && found == 0; ++k)
      if (Curves(k)->LastPoint()->IsEqual(joint))
      {
        Curves(k)->Reverse();
        found = k;
      }
    // A gap ends the sort, and the swaps and reversals made so far remain.
    if (found == 0)
      return false;
    if (found != i)
      SwapCurves(i, found);
  }
  return true;
}

bool TKGeometryBoundary::MakeChain()
{
  if (FCount == 1)
  {
    // A lone curve needs no joining, so it is turned if its check fails and success is reported
    // without a second check.
    if (!Curves(1)->Check(nullptr, 1))
      Curves(1)->Reverse();
    return true;
  }
  if (FCount == 0)
    return false;
  const auto reverseDescendingCurves = [this]
  {
    // A failed curve check is taken to mean that the curve runs from right to left.
    for (int i = 1; i <= FCount; ++i)
      if (!Curves(i)->Check(nullptr, i))
        Curves(i)->Reverse();
  };
  reverseDescendingCurves();
  if (OrientChain())
    return true;
  // Handles a list stored from right to left. For 5-8, 2-5, 0-2 the first pass fails and leaves
  // the middle curve as 5-2. Reversed, the list reads 0-2, 5-2, 5-8, and the second pass turns the
  // middle one back to 2-5, so everything joins.
  ReverseOrder();
  if (OrientChain())
    return true;
  // The failed passes leave curves reversed; orient them by X again before sorting.
  reverseDescendingCurves();
  return SortIntoChain();
}

void TKGeometryBoundary::ReverseOrder()
{
  // With an odd count the middle curve stays where it is: of five, 1 swaps with 5 and 2 with 4.
  for (int i = 1; i <= FCount / 2; ++i)
    SwapCurves(i, FCount + 1 - i);
}

// --- Checks with messages ---------------------------------------------------------------------

bool TKGeometryBoundary::CheckChain(QStringList* ErrorList) const
{
  if (FCount == 0)
  {
    if (ErrorList)
      *ErrorList << LangText(SChainHasNoCurves) << QString();
    return false;
  }
  // Stops at the first failing curve or joint. Unlike IsValidChain, this does not look for empty
  // places or opposing vertical curves, so the places must be filled.
  if (!Curves(1)->Check(ErrorList, 1))
    return false;
  for (int i = 1; i < FCount; ++i)
  {
    const TKGeometryCurve& next = *Curves(i + 1);
    // The curve's own check runs before the joint is compared, so its messages come ahead of the
    // one about the joint.
    const bool curvePasses = next.Check(ErrorList, i + 1);
    if (!curvePasses || !next.FirstPoint()->IsEqual(Curves(i)->LastPoint()))
    {
      if (ErrorList)
        *ErrorList << LangText(SCurvesNotJoined).arg(i + 1).arg(i);
      return false;
    }
  }
  return true;
}

bool TKGeometryBoundary::CheckWithLimits(QStringList* ErrorList, int BoundaryNumber, double LeftX, double RightX,
                                         int PLNumber, int PLCount) const
{
  // The sign of BoundaryNumber selects the wording and which number is printed; the layer check
  // further down runs only for a positive one.
  const bool isPLLine = BoundaryNumber < 0;
  const auto add = [ErrorList](const QString& line)
  {
    if (ErrorList)
      ErrorList->append(line);
  };
  const QString number = QString::number(isPLLine ? PLNumber : BoundaryNumber);
  // This has to come first: it refuses an empty chain, for which the end points used below would
  // be null.
  if (!CheckChain(ErrorList))
  {
    add(LangText(isPLLine ? SAboveErrorsPLLine : SAboveErrorsBoundary) + number);
    add(QString());
    return false;
  }
  const QString errorIn = LangText(isPLLine ? SErrorInPLLine : SErrorInBoundary) + number;
  // A distance equal to the accuracy is still accepted.
  if (std::abs(FirstPoint()->X() - LeftX) > GeometryAccuracy)
  {
    add(errorIn);
    add(LangText(SStartNotOnLeftLimit));
    add(QString());
    return false;
  }
  if (std::abs(LastPoint()->X() - RightX) > GeometryAccuracy)
  {
    add(errorIn);
    add(LangText(SEndNotOnRightLimit));
    add(QString());
    return false;
  }
  if (PLCount > 0 && BoundaryNumber > 0)
  {
    // The sign of a PL-line number is ignored. With three PL lines, -3 to 3 and 99 are valid,
    // while 4 is refused.
    const auto valid = [PLCount](int pl) { return std::abs(pl) <= PLCount || pl == NoPLLine; };
    const QString errorInLayer = LangText(SErrorInLayer) + QString::number(BoundaryNumber);
    if (!valid(FPLAtTop))
    {
      add(errorInLayer);
      add(LangText(SPLAtTopInvalid).arg(FPLAtTop));
      return false;
    }
    if (!valid(FPLAtBottom))
    {
      add(errorInLayer);
      add(LangText(SPLAtBottomInvalid).arg(FPLAtBottom));
      return false;
    }
  }
  return true;
}

// --- Centres ----------------------------------------------------------------------------------

std::unique_ptr<TKGeometryPoint> TKGeometryBoundary::LayerCentre(const TKGeometry* Geometry,
                                                                 const TKGeometryBoundary& Lower) const
{
  (void)Geometry;
  int i = 0;
  int n = 0;
  // Finds the first curve of this chain that Lower also holds, by identity: i is its place here
  // and n its place in Lower. Both stay 0 when nothing is shared.
  for (int index = 1; index <= FCount && n == 0; ++index)
    if ((n = Lower.IndexOfCurve(Curves(index))) > 0)
      i = index;

  if (n == 0)
  {
    // Disjoint chains: the mean of the two centroids, or the one there is when a chain is
    // empty.
    std::unique_ptr<TKGeometryPoint> top = Centroid();
    std::unique_ptr<TKGeometryPoint> bottom = Lower.Centroid();
    // With both chains empty this returns null, so callers must expect a missing centre.
    if (!top || !bottom)
      return top ? std::move(top) : std::move(bottom);
    // The two centroids weigh the same, however many points each chain has.
    TKPointMean mean;
    mean.Add(top.get());
    mean.Add(bottom.get());
    return mean.Mean();
  }

  TKPointMean mean;
  if (n >= 2)
  {
    // The chains differ at their left ends: the points up to the first shared curve.
    mean.Add(FirstPoint());
    // With A, B, S above and C, S below, i is 3 and n is 2: the start of A, the ends of A and B,
    // the start of C and the end of C are averaged. The joint before S counts once per chain.
    for (int c = 1; c < i; ++c)
      mean.Add(Curves(c)->LastPoint());
    mean.Add(Lower.FirstPoint());
    for (int c = 1; c < n; ++c)
      mean.Add(Lower.Curves(c)->LastPoint());
    return mean.Mean();
  }

  // A shared left end: the points between the end of the shared run and the next shared
  // curve.
  int j = i;
  int a = n;
  // Walks along the shared run. Afterwards j is the first curve here that Lower lacks, and a is
  // the place in Lower of the last shared curve.
  while (j <= FCount)
  {
    const int position = Lower.IndexOfCurve(Curves(j));
    if (position == 0)
      break;
    a = position;
    ++j;
  }
  // If the shared run reaches the end of a chain, the index is pulled back to the last curve so
  // that the accesses below stay in range.
  j = std::min(j, FCount);
  a = std::min(a + 1, Lower.Count());
  // One past the end stands for "no later shared curve", so the sums then run to the end of both
  // chains.
  int k = FCount + 1;
  int m = Lower.Count() + 1;
  for (int index = j + 1; index <= FCount; ++index)
  {
    const int position = Lower.IndexOfCurve(Curves(index));
    if (position > 0)
    {
      k = index;
      m = position;
      break;
    }
  }
  // With S, A, B, T above and S, C, T below, j = 2, a = 2, k = 4 and m = 3. The start of A, the
  // ends of A and B, and the start and end of C enter the mean, so the corners where the chains
  // part and meet count twice.
  mean.Add(Curves(j)->FirstPoint());
  for (int c = j; c < k; ++c)
    mean.Add(Curves(c)->LastPoint());
  mean.Add(Lower.Curves(a)->FirstPoint());
  for (int c = a; c < m; ++c)
    mean.Add(Lower.Curves(c)->LastPoint());
  return mean.Mean();
}

// --- Moves and limits -------------------------------------------------------------------------

void TKGeometryBoundary::SetStartX(double X)
{
  // On an invalid chain nothing happens, and the caller is not told.
  if (IsValidChain())
    FirstPoint()->SetX(X);
}

void TKGeometryBoundary::SetEndX(double X)
{
  if (IsValidChain())
    LastPoint()->SetX(X);
}

void TKGeometryBoundary::Shift(const TKGeometryPoint& Offset)
{
  if (FCount == 0)
    return;
  // Every new position is checked before any point moves, so a refused shift leaves the chain
  // as it was.
  for (int i = 1; i <= FCount; ++i)
  {
    const TKGeometryPoint* vertex = Curves(i)->LastPoint();
    // The last vertex keeps its X, so just its new Y is tested.
    if (i < FCount)
      StorableGeometryValue(vertex->X() + Offset.X());
    StorableGeometryValue(vertex->Y() + Offset.Y());
  }
  StorableGeometryValue(FirstPoint()->Y() + Offset.Y());
  TKGeometryPoint* start = FirstPoint();
  // The start is the end of no curve in an open chain, so the loop below would miss it. Shifting
  // (0,0), (5,1), (10,0) by (1,2) gives (0,2), (6,3), (10,2).
  start->SetY(start->Y() + Offset.Y());
  for (int i = 1; i < FCount; ++i)
  {
    // Moves the end point of a curve; the next curve follows because it refers to the same point
    // object. Joints that are merely equal in position would come apart.
    TKGeometryPoint* vertex = Curves(i)->LastPoint();
    vertex->SetX(vertex->X() + Offset.X());
    vertex->SetY(vertex->Y() + Offset.Y());
  }
  TKGeometryPoint* end = Curves(FCount)->LastPoint();
  end->SetY(end->Y() + Offset.Y());
}

void TKGeometryBoundary::ShiftBack(TKGeometryPoint& Offset)
{
  // The caller's point stays negated, even if the shift is refused, so a second call with it moves
  // the chain the other way.
  Offset.SetX(-Offset.X());
  Offset.SetY(-Offset.Y());
  Shift(Offset);
}

double TKGeometryBoundary::MaxXForPoint(const TKGeometryPoint* P, double Left, double Right) const
{
  const int index = CurveIndexOfPoint(P, true);
  if (index == 0)
    return Right;
  // The start of the chain is held at Left; an inner point may go as far as the next vertex. With
  // points at 0, 5 and 10, the middle one may go to 10. A point that starts no curve, such as the
  // chain's end, gets Right.
  return index == 1 ? Left : Curves(index)->LastPoint()->X();
}

// The limits come in the opposite order to MaxXForPoint, Right before Left, and swapping them
// would compile unnoticed.
double TKGeometryBoundary::MinXForPoint(const TKGeometryPoint* P, double Right, double Left) const
{
  const int index = CurveIndexOfPoint(P, false);
  if (index == 0)
    return Left;
  // The end of the chain is held at Right; an inner point may go back to the previous vertex, so
  // with points at 0, 5 and 10 the middle one may go to 0.
  return index == FCount ? Right : Curves(index)->FirstPoint()->X();
}
