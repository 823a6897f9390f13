/*
 * Implements a segment between two points as a count and two borrowed point pointers, filled from
 * the front by AddPoint and InsertPoint and closed up again by DeletePoint. The geometric queries
 * read both places directly, so they need a curve that holds two points; MidPoint, IsSame, Check
 * and Translate go by the count instead. Slope and ContainsPoint carry Overlaps, while
 * Intersection solves the two line equations itself and the counting methods build on it. Moves
 * write through the pointers into the points, so other curves that share a point see the change.
 */
#include "KnGeometryCurve.h"

#include "KnGeometryConstants.h"
#include "KnNumUtils.h"
#include "KnStrings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// Messages of Check; %1 is the curve's place in its chain, %2 and %3 point places.
constexpr TSL SErrorInLine = {{"Error in Line %1", "Error in Line %1", "Error in Line %1", "Error in Line %1",
                               "Error in Line %1"}};
constexpr TSL SPointsCoincide = {
  {"Point %1 and Point %2 coincide which is not allowed.", "Point %1 and Point %2 coincide which is not allowed.",
   "Point %1 and Point %2 coincide which is not allowed.", "Point %1 and Point %2 coincide which is not allowed.",
   "Point %1 and Point %2 coincide which is not allowed."}};
constexpr TSL SPointsNotAscending = {
  {"Points are not ascending in X-direction.", "Points are not ascending in X-direction.",
   "Points are not ascending in X-direction.", "Points are not ascending in X-direction.",
   "Points are not ascending in X-direction."}};

// Just under the largest double: still finite, so Overlaps can compare and negate it like an
// ordinary slope.
constexpr double VerticalSlope = 1.7e308;
constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;
// Lengths below this count as zero in the distance query.
constexpr double ZeroLength = 1e-6;
} // namespace

TKGeometryCurve::TKGeometryCurve() = default;

TKGeometryCurve::~TKGeometryCurve() = default;

// Copies both places and the count as they stand instead of adding points one by one, so the copy
// has the same layout. The points themselves are not duplicated: moving one through the copy also
// moves it for Source.
std::unique_ptr<TKGeometryCurve> TKGeometryCurve::CreateCopy(const TKGeometryCurve* Source)
{
  auto curve = std::make_unique<TKGeometryCurve>();
  if (Source)
  {
    curve->FCount = Source->FCount;
    curve->FPoints = Source->FPoints;
    curve->FSelected = Source->FSelected;
  }
  return curve;
}

TKGeometryPoint* TKGeometryCurve::Points(int Index) const
{
  if (Index < 1 || Index > 2)
    throw EGeometryRangeError(QStringLiteral("Curve point index %1 out of range 1..2").arg(Index));
  return FPoints[size_t(Index - 1)];
}

// Exchanges the reference in one place and leaves FCount alone; the count grows through AddPoint
// and InsertPoint and shrinks through DeletePoint.
void TKGeometryCurve::SetPoint(int Index, TKGeometryPoint* P)
{
  Points(Index); // range check
  FPoints[size_t(Index - 1)] = P;
}

bool TKGeometryCurve::AddPoint(TKGeometryPoint* P)
{
  if (FCount >= 2)
    return false;
  FPoints[size_t(FCount)] = P;
  ++FCount;
  return true;
}

bool TKGeometryCurve::InsertPoint(int Index, TKGeometryPoint* P)
{
  if (FCount >= 2 || Index < 1)
    return false;
  if (Index > FCount)
    return AddPoint(P);
  // Shifts from the back so that no reference is overwritten before it has moved. With room for
  // two, this happens for one point held and Index 1: the old point goes to place 2 and P takes
  // place 1.
  for (int i = FCount; i >= Index; --i)
    FPoints[size_t(i)] = FPoints[size_t(i - 1)];
  FPoints[size_t(Index - 1)] = P;
  ++FCount;
  return true;
}

// Matches by identity, not position, and stops at the first match. The removal goes through the
// virtual DeletePoint, so a derived class that overrides it is involved here too.
void TKGeometryCurve::RemovePoint(const TKGeometryPoint* P)
{
  if (!P)
    return;
  for (int i = 1; i <= FCount; ++i)
    if (FPoints[size_t(i - 1)] == P)
    {
      DeletePoint(i);
      return;
    }
}

void TKGeometryCurve::DeletePoint(int Index)
{
  if (Index < 1 || Index > FCount || !FPoints[size_t(Index - 1)])
    return;
  // Closes the gap so the points held stay at the front: deleting place 1 of two moves the end
  // point to place 1, empties place 2 and leaves a count of 1.
  for (int i = Index; i < FCount; ++i)
    FPoints[size_t(i - 1)] = FPoints[size_t(i)];
  FPoints[size_t(FCount - 1)] = nullptr;
  --FCount;
}

void TKGeometryCurve::Clear()
{
  // Runs from the back, so each deletion takes the last point and nothing has to shift.
  for (int i = FCount; i >= 1; --i)
    DeletePoint(i);
}

TKGeometryPoint* TKGeometryCurve::FirstPoint() const
{
  return FPoints[0];
}

// Reads place 2 whatever the count, so a curve given a single point by AddPoint returns null here.
TKGeometryPoint* TKGeometryCurve::LastPoint() const
{
  return FPoints[1];
}

TKGeometryPoint* TKGeometryCurve::HigherPoint() const
{
  return FPoints[0]->Y() > FPoints[1]->Y() ? FPoints[0] : FPoints[1];
}

TKGeometryPoint* TKGeometryCurve::LowerPoint() const
{
  return FPoints[0]->Y() >= FPoints[1]->Y() ? FPoints[1] : FPoints[0];
}

bool TKGeometryCurve::IsAscending() const
{
  return FPoints[1]->X() >= FPoints[0]->X();
}

bool TKGeometryCurve::IsVertical() const
{
  return std::abs(FPoints[0]->X() - FPoints[1]->X()) < GeometryAccuracy;
}

double TKGeometryCurve::Slope() const
{
  const TKGeometryPoint& first = *FPoints[0];
  const TKGeometryPoint& last = *Points(FCount);
  // Must come before the division, whose divisor is close to or equal to zero for a vertical
  // curve. Equal heights count as falling. Otherwise (0, 0) to (4, 2) gives 2 / 4 = 0.5.
  if (IsVertical())
    return first.Y() >= last.Y() ? -VerticalSlope : VerticalSlope;
  return (last.Y() - first.Y()) / (last.X() - first.X());
}

double TKGeometryCurve::Length() const
{
  return FPoints[0]->DistanceTo(*FPoints[1]);
}

std::unique_ptr<TKGeometryPoint> TKGeometryCurve::MidPoint() const
{
  if (FCount <= 0)
    return nullptr;
  // The mean of the points held: a curve holding one point gives that point's position.
  double x = 0.0, y = 0.0, z = 0.0;
  for (int i = 0; i < FCount; ++i)
  {
    x += FPoints[size_t(i)]->X();
    y += FPoints[size_t(i)]->Y();
    z += FPoints[size_t(i)]->Z();
  }
  // The new point's setters round the mean to three decimals, so it can lie slightly off the exact
  // middle.
  return TKGeometryPoint::CreateAt(x / FCount, y / FCount, z / FCount);
}

double TKGeometryCurve::DistanceToMidPoint(const TKGeometryPoint& P) const
{
  const std::unique_ptr<TKGeometryPoint> mid = MidPoint();
  return mid ? mid->DistanceTo(P) : 1e9;
}

double TKGeometryCurve::DistanceTo(const TKGeometryPoint& P) const
{
  const TKGeometryPoint& start = *FPoints[0];
  const TKGeometryPoint& end = *FPoints[1];
  // A curve this short has no usable direction, and ProjectionWithinSegment would divide by its
  // length.
  if (Length() < ZeroLength)
    return P.DistanceTo(start);
  const double b = P.DistanceTo(start);
  const double c = P.DistanceTo(end);
  // P on an end is answered here, because the distances b and c are divisors in
  // ProjectionWithinSegment as well.
  if (b < ZeroLength || c < ZeroLength)
    return 0.0;
  if (!ProjectionWithinSegment(start, end, P))
    return std::min(b, c);
  // For a curve from (0, 0) to (10, 0) and P at (3, 4), b is 5 and c about 8.062, so r is about
  // 0.383 and the divider lies at (3.828, 0). The result is about 4.085, where the perpendicular
  // would measure 4.
  const double r = b / (b + c);
  const TKGeometryPoint divider(start.X() + (end.X() - start.X()) * r, start.Y() + (end.Y() - start.Y()) * r, 0.0);
  return P.DistanceTo(divider);
}

double TKGeometryCurve::YAtX(double X) const
{
  const TKGeometryPoint& start = *FPoints[0];
  const TKGeometryPoint& end = *FPoints[1];
  // Taking the smaller and larger X lets a curve that runs right to left answer as well.
  const double low = std::min(start.X(), end.X()) - GeometryAccuracy;
  const double high = std::max(start.X(), end.X()) + GeometryAccuracy;
  if (X < low || X > high)
    return -GeometryUndefinedValue;
  return double(LinearInterpolate(start.X(), start.Y(), end.X(), end.Y(), X));
}

bool TKGeometryCurve::ContainsPoint(const TKGeometryPoint& P) const
{
  const TKGeometryPoint& start = *FPoints[0];
  const TKGeometryPoint& end = *FPoints[1];
  if (IsVertical())
  {
    if (std::abs(start.X() - P.X()) >= GeometryAccuracy)
      return false;
    // Tested in both directions, since a vertical curve may rise or fall. The strict comparisons
    // leave out the ends.
    return (P.Y() > start.Y() && P.Y() < end.Y()) || (P.Y() < start.Y() && P.Y() > end.Y());
  }
  const double s = Slope();
  // Compares where two lines of slope s, one through the start and one through P, cross X = 0; the
  // difference is P's vertical offset from the curve. For (0, 0) to (4, 2) and P at (2, 1) both
  // give 0, so P is on the line.
  return std::abs((start.Y() - s * start.X()) - (P.Y() - s * P.X())) < GeometryAccuracy && start.X() < P.X() &&
         P.X() < end.X();
}

// Compares with IsEqual, so the points need not be the same objects, but a PL-line point matches
// only another PL-line point.
bool TKGeometryCurve::IsSame(const TKGeometryCurve& C) const
{
  if (FCount != C.FCount)
    return false;
  if (FCount == 0)
    return true;
  if (FCount == 1)
    return FPoints[0]->IsEqual(C.FPoints[0]);
  return (FPoints[0]->IsEqual(C.FPoints[0]) && FPoints[1]->IsEqual(C.FPoints[1])) ||
         (FPoints[0]->IsEqual(C.FPoints[1]) && FPoints[1]->IsEqual(C.FPoints[0]));
}

std::unique_ptr<TKGeometryPoint> TKGeometryCurve::Intersection(const TKGeometryCurve& C) const
{
  const TKGeometryPoint& a1 = *FPoints[0];
  const TKGeometryPoint& a2 = *FPoints[1];
  const TKGeometryPoint& b1 = *C.FPoints[0];
  const TKGeometryPoint& b2 = *C.FPoints[1];
  if ((a1.IsEqual(&b1) && a2.IsEqual(&b2)) || (a1.IsEqual(&b2) && a2.IsEqual(&b1)))
    return nullptr;
  // Each curve is its start plus a parameter from 0 to 1 times its direction, and det is the cross
  // product of the directions, near zero when they are parallel. For (0, 0)-(4, 4) and (0, 4)-(4,
  // 0) det is -32, t and u are both 0.5, and the crossing is (2, 2).
  const double d1x = a2.X() - a1.X(), d1y = a2.Y() - a1.Y();
  const double d2x = b2.X() - b1.X(), d2y = b2.Y() - b1.Y();
  const double det = d1x * d2y - d1y * d2x;
  if (std::abs(det) <= 1e-10)
    return nullptr;
  // The same absolute tolerance as for lengths, on the curve parameters.
  const double t = (d2x * (a1.Y() - b1.Y()) - d2y * (a1.X() - b1.X())) / det;
  if (t < -GeometryAccuracy || t > 1.0 + GeometryAccuracy)
    return nullptr;
  const double u = (d1x * (a1.Y() - b1.Y()) - d1y * (a1.X() - b1.X())) / det;
  if (u < -GeometryAccuracy || u > 1.0 + GeometryAccuracy)
    return nullptr;
  auto crossing = TKGeometryPoint::CreateAt(a1.X() + d1x * t, a1.Y() + d1y * t, 0.0);
  // Positions, not kinds: the crossing is a new free point, and two PL-line curves meeting
  // only at a shared end must not intersect there either.
  const bool atEndOfThis = crossing->Coincides(&a1) || crossing->Coincides(&a2);
  const bool atEndOfOther = crossing->Coincides(&b1) || crossing->Coincides(&b2);
  // Both conditions are needed: where an end of one curve lies on the inside of the other, the
  // crossing is still returned.
  if (atEndOfThis && atEndOfOther)
    return nullptr;
  return crossing;
}

int TKGeometryCurve::IntersectionCount(const TKGeometryCurve& C) const
{
  int count = 0;
  // Runs once for two points and not at all for fewer, so an incomplete curve gives 0 before its
  // empty places are read. C must be complete here.
  for (int i = 1; i < FCount; ++i)
    if (Intersection(C))
      ++count;
  return count;
}

int TKGeometryCurve::IntersectionCountWith(const TKGeometryCurve& C) const
{
  int count = 0;
  // Applies the same guard to C, so an incomplete C gives 0 without reaching Intersection.
  for (int i = 1; i < C.FCount; ++i)
    count += IntersectionCount(C);
  return count;
}

bool TKGeometryCurve::Overlaps(const TKGeometryCurve& C) const
{
  const double s = Slope();
  const double sc = C.Slope();
  const bool bothVertical = IsVertical() && C.IsVertical();
  // Opposite slopes only mean the same line for two vertical curves (one rising, one
  // falling); other curves of slopes s and -s merely cross or touch.
  if (sc != s && !(bothVertical && s == -sc))
    return false;
  // With equal directions, one end strictly inside the other curve proves a common stretch. What
  // remains to be tested are curves that share ends.
  if (ContainsPoint(*C.FPoints[0]) || ContainsPoint(*C.FPoints[1]) || C.ContainsPoint(*FPoints[0]) ||
      C.ContainsPoint(*FPoints[1]))
    return true;
  if (bothVertical)
  {
    // A shared end from which both curves run to the same side.
    static constexpr std::array<std::pair<int, int>, 4> pairings = {{{0, 0}, {1, 1}, {0, 1}, {1, 0}}};
    // Two verticals both running from 0 to 5 have no end strictly inside each other, but the
    // shared end at 0 lies below both others, so they overlap. Stacked ones, 0 to 5 and 5 to 8,
    // share an end that lies between the others and do not.
    for (const auto& [i, j] : pairings)
    {
      const TKGeometryPoint& shared = *FPoints[size_t(i)];
      if (shared.IsEqual(C.FPoints[size_t(j)]) &&
          SharedEndIsExtreme(shared, *FPoints[size_t(1 - i)], *C.FPoints[size_t(1 - j)]))
        return true;
    }
    return false;
  }
  if (sc != s)
    return false;
  // Only start with start and end with end are compared. Curves in line that meet end to start, as
  // (0, 0)-(1, 1) and (1, 1)-(2, 2), merely touch.
  if (FPoints[0]->IsEqual(C.FPoints[0]))
    return true;
  return FPoints[1]->IsEqual(C.FPoints[1]);
}

// Stops at the first failure, so at most one set of messages is added. Fewer than two points fail
// without any message.
bool TKGeometryCurve::Check(QStringList* ErrorList, int LineNumber) const
{
  if (FCount < 2)
    return false;
  for (int i = 1; i < FCount; ++i)
    for (int j = i + 1; j <= FCount; ++j)
      if (FPoints[size_t(i - 1)]->IsEqual(FPoints[size_t(j - 1)]))
      {
        if (ErrorList)
          *ErrorList << LangText(SErrorInLine).arg(LineNumber) << LangText(SPointsCoincide).arg(i).arg(j)
                     << QString();
        return false;
      }
  // A vertical curve passes, its difference being 0; running from X = 5 back to X = 4 gives -1 and
  // fails.
  for (int i = 1; i < FCount; ++i)
    if (!(FPoints[size_t(i)]->X() - FPoints[size_t(i - 1)]->X() > -GeometryAccuracy))
    {
      if (ErrorList)
        *ErrorList << LangText(SErrorInLine).arg(LineNumber) << LangText(SPointsNotAscending) << QString();
      return false;
    }
  return true;
}

void TKGeometryCurve::Reverse()
{
  std::swap(FPoints[0], FPoints[1]);
}

void TKGeometryCurve::SortByX()
{
  // Strictly smaller, so a vertical curve keeps its direction.
  if (FPoints[1]->X() < FPoints[0]->X())
    Reverse();
}

void TKGeometryCurve::Translate(const TKGeometryPoint& Offset)
{
  // Every new position is checked before any point moves: a refused move leaves the curve
  // whole instead of moving one end only.
  for (int i = 0; i < FCount; ++i)
  {
    // Called only for the error it raises; the rounded value is dropped. Z is not moved, so it
    // needs no check.
    StorableGeometryValue(FPoints[size_t(i)]->X() + Offset.X());
    StorableGeometryValue(FPoints[size_t(i)]->Y() + Offset.Y());
  }
  for (int i = 0; i < FCount; ++i)
  {
    TKGeometryPoint& point = *FPoints[size_t(i)];
    point.SetX(point.X() + Offset.X());
    point.SetY(point.Y() + Offset.Y());
  }
}

// Offset stays negated afterwards: with X = 3 the first call moves the curve by -3, and a second
// call with the same point moves it by +3 again.
void TKGeometryCurve::TranslateBack(TKGeometryPoint& Offset)
{
  Offset.SetX(-Offset.X());
  Offset.SetY(-Offset.Y());
  Translate(Offset);
}

bool TKGeometryCurve::IsEndPoint(const TKGeometryCurve& C, const TKGeometryPoint* P)
{
  return C.FPoints[0] == P || C.FPoints[1] == P;
}

// Looks at heights only, which is enough for the vertical curves Overlaps passes in. Equal heights
// give false.
bool TKGeometryCurve::SharedEndIsExtreme(const TKGeometryPoint& S, const TKGeometryPoint& A,
                                         const TKGeometryPoint& B)
{
  return (S.Y() < A.Y() && S.Y() < B.Y()) || (S.Y() > A.Y() && S.Y() > B.Y());
}

// OldX must be an X as stored in a point, already rounded, or nothing matches. A NewX that cannot
// be stored raises at the first match, before any point has changed.
void TKGeometryCurve::ReplaceX(TKGeometryCurve& C, double NewX, double OldX)
{
  for (int i = 0; i < C.FCount; ++i)
    if (C.FPoints[size_t(i)] && C.FPoints[size_t(i)]->X() == OldX)
      C.FPoints[size_t(i)]->SetX(NewX);
}

double ArcCosClamped(double X)
{
  if (X > 0.999999)
    return 0.0;
  if (X < -0.999999)
    return Pi;
  // Uses arccos x = pi/2 - atan(x / sqrt(1 - x²)); the limits above keep the root away from zero.
  // For 0.5 the arctangent is pi/6 and the result pi/3.
  return HalfPi - std::atan(X / std::sqrt(1.0 - X * X));
}

// The three points must lie apart, since the side lengths are divisors; DistanceTo rules out the
// other cases first.
bool ProjectionWithinSegment(const TKGeometryPoint& P1, const TKGeometryPoint& P2, const TKGeometryPoint& P)
{
  const double a = P2.DistanceTo(P);
  const double b = P1.DistanceTo(P);
  const double c = P2.DistanceTo(P1);
  const double s = (a + b + c) / 2.0;
  // Half-angle cosines of the triangle at P1 (opposite side a) and at P2 (opposite side b).
  const double d1 = s * (s - a) / (b * c);
  // Sides a = 7, b = 3, c = 5 give s = 7.5 and d1 = 0.25, so the half angle is 60 degrees and the
  // angle at P1 is 120: P projects beyond P1. A d1 of zero or, through rounding, just below it
  // counts as a straight angle.
  const double angle1 = 2.0 * ArcCosClamped(d1 > 0.0 ? std::sqrt(d1) : 0.0);
  const double d2 = s * (s - b) / (a * c);
  const double angle2 = 2.0 * ArcCosClamped(d2 > 0.0 ? std::sqrt(d2) : 0.0);
  return angle1 <= HalfPi && angle2 <= HalfPi;
}
