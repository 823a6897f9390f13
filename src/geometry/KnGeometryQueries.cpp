// The read-only side of TKGeometry: lookups, membership, nearest objects, extents, position
// queries, comparisons, and the validation with its messages and error file.

#include "KnGeometry.h"

#include "KnFormatSettings.h"
#include "KnGeometryConstants.h"
#include "KnStrings.h"
#include "KnTextFile.h"
#include "KnUtils.h"
#include "KnVersionInfo.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// %1 and %2 boundary numbers, %3 the X with two decimals.
constexpr TSL SBoundariesIntersect = {
  {"Boundary %1 intersects boundary %2 at x = %3 which is not allowed",
   "Boundary %1 intersects boundary %2 at x = %3 which is not allowed",
   "Boundary %1 intersects boundary %2 at x = %3 which is not allowed",
   "Boundary %1 intersects boundary %2 at x = %3 which is not allowed",
   "Boundary %1 intersects boundary %2 at x = %3 which is not allowed"}};
constexpr TSL SPhreaticLineMissing = {
  {"The phreatic line (Pl-line no. %1) does not exist.", "The phreatic line (Pl-line no. %1) does not exist.",
   "The phreatic line (Pl-line no. %1) does not exist.", "The phreatic line (Pl-line no. %1) does not exist.",
   "The phreatic line (Pl-line no. %1) does not exist."}};
constexpr TSL SPLLinesAvailable = {
  {"There are (is) only %1 pl-line(s) available.", "There are (is) only %1 pl-line(s) available.",
   "There are (is) only %1 pl-line(s) available.", "There are (is) only %1 pl-line(s) available.",
   "There are (is) only %1 pl-line(s) available."}};
constexpr TSL SLayerWithoutMaterial = {
  {"Layer %1 does not contain a material which is not allowed",
   "Layer %1 does not contain a material which is not allowed",
   "Layer %1 does not contain a material which is not allowed",
   "Layer %1 does not contain a material which is not allowed",
   "Layer %1 does not contain a material which is not allowed"}};
constexpr TSL SPLAtTopIs99 = {
  {"PL-line at the top of Layer %1 is 99 which is not allowed", "PL-line at the top of Layer %1 is 99 which is not allowed",
   "PL-line at the top of Layer %1 is 99 which is not allowed", "PL-line at the top of Layer %1 is 99 which is not allowed",
   "PL-line at the top of Layer %1 is 99 which is not allowed"}};
// This text has no placeholder because Check only tests the bottom of layer 1, so it is appended
// without an argument.
constexpr TSL SPLAtBottomIs99 = {
  {"PL-line at the bottom of Layer 1 is 99 which is not allowed",
   "PL-line at the bottom of Layer 1 is 99 which is not allowed",
   "PL-line at the bottom of Layer 1 is 99 which is not allowed",
   "PL-line at the bottom of Layer 1 is 99 which is not allowed",
   "PL-line at the bottom of Layer 1 is 99 which is not allowed"}};

// The error file.
constexpr TSL SErrorFileOf = {
  {"ERROR FILE OF ", "ERROR FILE OF ", "ERROR FILE OF ", "FICHIER D'ERREUR DE ", "ERROR FILE OF "}};
constexpr TSL SGeometryErrors = {
  {": GEOMETRY ERRORS", ": GEOMETRY ERRORS", ": GEOMETRY ERRORS", ": ERREURS DE GEOMETRIE", ": GEOMETRY ERRORS"}};
constexpr TSL SErrorFileName = {
  {"FILE     : ", "FILE     : ", "FILE     : ", "FICHIER  : ", "FILE     : "}};
constexpr TSL SErrorFileDate = {
  {"DATE     : ", "DATE     : ", "DATE     : ", "DATE     : ", "DATE     : "}};
constexpr TSL SErrorFileTime = {
  {"TIME     : ", "TIME     : ", "TIME     : ", "HEURE    : ", "TIME     : "}};
constexpr TSL SEndOfGeometryErrors = {
  {"END OF GEOMETRY ERROR DATA", "END OF GEOMETRY ERROR DATA", "END OF GEOMETRY ERROR DATA",
   "FIN DES DONNEES D'ERREUR DE GEOMETRIE", "END OF GEOMETRY ERROR DATA"}};

// Where a search starts and how much nearer a later candidate must be to win.
constexpr double FarAway = 1e9;
// PointExtreme starts here, so that the first ordinary co-ordinate replaces it at once: low for a
// maximum, high for a minimum.
constexpr double SearchStartMaximum = -1e9;
constexpr double SearchStartMinimum = 1e9;

// Keeps the first candidate unless a later one is nearer by more than the tolerance.
template <class T> class TKNearest
{
public:
  // Each candidate is compared with the last winner, not with the last candidate. In units of the
  // tolerance, distances 5, 4.4 and 3.8 keep the first, refuse the second (only 0.6 nearer) and
  // accept the third (1.2 nearer). On a tie the earlier object therefore stays, which makes the
  // order of offering part of the result.
  void Offer(T* Candidate, double Distance)
  {
    if (Distance < FDistance - GeometryAccuracy)
    {
      FBest = Candidate;
      FDistance = Distance;
    }
  }
  T* Best() const { return FBest; }
  // Stays FarAway as long as no candidate has won, so callers can still read it when Best is null.
  double Distance() const { return FDistance; }

private:
  T* FBest = nullptr;
  double FDistance = FarAway;
};

// A height that a chain does not have at the X asked.
bool IsUndefinedHeight(double Y)
{
  // An exact comparison, which works only on a height passed on unchanged. Test for it before
  // doing arithmetic with the height.
  return Y == -GeometryUndefinedValue;
}

// X with two decimals and the user's decimal separator.
QString FormatX(double X)
{
  // QString::number writes a point whatever the locale, so the separator has to be replaced
  // afterwards.
  QString text = QString::number(X, 'f', 2);
  text.replace(QLatin1Char('.'), DecimalSeparator());
  return text;
}
} // namespace

// --- Lookups ------------------------------------------------------------------------------------

int TKGeometry::IndexOfBoundary(const TKGeometryBoundary* B) const
{
  // Boundaries count from 0, so "not found" has to be -1; a null B ends there too.
  for (int i = 0; i < int(FBoundaries.size()); ++i)
    if (B && FBoundaries[size_t(i)].get() == B)
      return i;
  return -1;
}

int TKGeometry::IndexOfPLLine(const TKGeometryBoundary* B) const
{
  // PL-lines count from 1, which leaves 0 free to mean "not found".
  for (int i = 1; i <= NumberOfPLLines(); ++i)
    if (B && PLLines(i) == B)
      return i;
  return 0;
}

int TKGeometry::IndexOfPointNumber(int N) const
{
  // Points whose number equals their position store 0, so an N that no point carries is taken as a
  // position. With stored numbers 0, 7, 0, N = 7 gives 2 and N = 3 gives 3. That fallback is not
  // checked against the number of points; the caller must do so.
  for (int i = 1; i <= NumberOfPoints(); ++i)
    if (Points(i)->Number() == N)
      return i;
  return N;
}

int TKGeometry::IndexOfCoincidingPoint(const TKGeometryPoint* P) const
{
  if (!P)
    return 0;
  // P itself is skipped by address, so a point of this geometry can be tested for duplicates.
  // IsEqual also looks at the kind: a boundary point does not match a PL-line point at the same
  // place.
  for (int i = 1; i <= NumberOfPoints(); ++i)
    if (Points(i) != P && Points(i)->IsEqual(P))
      return i;
  return 0;
}

int TKGeometry::IndexOfEqualCurve(const TKGeometryCurve* C) const
{
  // IsSame is only reached with two complete curves; an incomplete one, on either side, equals
  // nothing here.
  if (!C || !C->IsComplete())
    return 0;
  for (int i = 1; i <= NumberOfCurves(); ++i)
    if (Curves(i) != C && Curves(i)->IsComplete() && Curves(i)->IsSame(*C))
      return i;
  return 0;
}

// --- Membership ---------------------------------------------------------------------------------

bool TKGeometry::IsPointOnBoundary(const TKGeometryPoint* P, const TKGeometryBoundary* B) const
{
  // The point must belong to this geometry as well as to the chain; a point that IndexOfPoint does
  // not find is on no boundary.
  return B && IndexOfPoint(P) > 0 && B->PointValue(P, 1) != 0;
}

bool TKGeometry::IsCurveOnBoundary(const TKGeometryCurve* C, const TKGeometryBoundary* B) const
{
  return B && IndexOfCurve(C) > 0 && B->CurveValue(C, 1) != 0;
}

bool TKGeometry::IsCurveOnPLLine(const TKGeometryCurve* C, const TKGeometryBoundary* B) const
{
  // PL-lines and boundaries share one chain type, so the same test serves both.
  return IsCurveOnBoundary(C, B);
}

bool TKGeometry::IsPointOnAnyBoundary(const TKGeometryPoint* P) const
{
  return BoundaryIndexOfPoint(P, false) >= 0;
}

bool TKGeometry::IsPointOnAnyPLLine(const TKGeometryPoint* P) const
{
  // PLLineIndexOfPoint reports a miss as -1, unlike IndexOfPLLine, which reports it as 0.
  return PLLineIndexOfPoint(P, false) >= 0;
}

bool TKGeometry::IsCurveOnAnyBoundary(const TKGeometryCurve* C) const
{
  return std::any_of(FBoundaries.begin(), FBoundaries.end(),
                     [&](const auto& boundary) { return IsCurveOnBoundary(C, boundary.get()); });
}

bool TKGeometry::IsCurveOnAnyPLLine(const TKGeometryCurve* C) const
{
  return std::any_of(FPLLines.begin(), FPLLines.end(),
                     [&](const auto& line) { return IsCurveOnPLLine(C, line.get()); });
}

int TKGeometry::BoundaryIndexOfPoint(const TKGeometryPoint* P, bool FromTop) const
{
  const int count = int(FBoundaries.size());
  for (int k = 0; k < count; ++k)
  {
    // Mirrors the index when searching from the top: with 4 boundaries, k = 0, 1, 2, 3 visits 3,
    // 2, 1, 0. The direction matters for a point shared by several boundaries, as the first hit is
    // returned.
    const int i = FromTop ? count - 1 - k : k;
    if (IsPointOnBoundary(P, Boundaries(i)))
      return i;
  }
  return -1;
}

int TKGeometry::PLLineIndexOfPoint(const TKGeometryPoint* P, bool FromTop) const
{
  const int count = NumberOfPLLines();
  for (int k = 1; k <= count; ++k)
  {
    // The same mirroring for numbers that start at 1: with 3 lines, k = 1, 2, 3 visits 3, 2, 1.
    const int i = FromTop ? count + 1 - k : k;
    if (IsPointOnBoundary(P, PLLines(i)))
      return i;
  }
  return -1;
}

bool TKGeometry::IsPointUsed(const TKGeometryPoint* P) const
{
  // Used means being an end of some curve, whether or not that curve is part of a chain. A point
  // can thus be used and still be free in the sense of IsPointFree.
  return P && std::any_of(FCurves.begin(), FCurves.end(),
                          [P](const auto& curve) { return TKGeometryCurve::IsEndPoint(*curve, P); });
}

bool TKGeometry::IsPointFree(const TKGeometryPoint* P) const
{
  return !IsPointOnAnyBoundary(P) && !IsPointOnAnyPLLine(P);
}

bool TKGeometry::IsCurveFree(const TKGeometryCurve* C) const
{
  return !IsCurveOnAnyBoundary(C) && !IsCurveOnAnyPLLine(C);
}

bool TKGeometry::CurveTouchesOther(const TKGeometryCurve* C) const
{
  if (!C || !C->IsComplete())
    return false;
  const TKGeometryPoint* start = C->FirstPoint();
  const TKGeometryPoint* end = C->LastPoint();
  for (int i = NumberOfCurves(); i >= 1; --i)
  {
    const TKGeometryCurve* other = Curves(i);
    if (!other->IsComplete())
      continue;
    const TKGeometryPoint* otherStart = other->FirstPoint();
    const TKGeometryPoint* otherEnd = other->LastPoint();
    // The ends must differ on the far side, so a curve between the same two points does not count.
    // For C from A to B, another curve from A to D touches it, while one from A to B or from B to
    // A does not. This also rules out C itself without a test on its address.
    if ((otherStart->IsEqual(start) && !otherEnd->IsEqual(end)) || (otherStart->IsEqual(end) && !otherEnd->IsEqual(start)))
      return true;
  }
  return false;
}

bool TKGeometry::CrossesAnyCurve(const TKGeometryCurve* C) const
{
  if (!C || !C->IsComplete())
    return false;
  return std::any_of(FCurves.begin(), FCurves.end(),
                     [&](const auto& curve)
                     {
                       // Curves on a PL-line are left out, since PL-lines may run through the
                       // layers. The cheap completeness test comes first because an intersection
                       // needs both ends.
                       return curve->IsComplete() && !IsCurveOnAnyPLLine(curve.get()) &&
                              curve->IntersectionCountWith(*C) > 0;
                     });
}

bool TKGeometry::IsBoundaryUnique(const TKGeometryBoundary* B) const
{
  // B is left out by address, so the test also works for a chain that is not in the list yet. A
  // null B counts as unique.
  return !B || std::none_of(FBoundaries.begin(), FBoundaries.end(),
                            [B](const auto& boundary) { return boundary.get() != B && boundary->SameCurves(*B); });
}

bool TKGeometry::IsPLLineUnique(const TKGeometryBoundary* B) const
{
  return !B || std::none_of(FPLLines.begin(), FPLLines.end(),
                            [B](const auto& line) { return line.get() != B && line->IsSame(*B); });
}

// --- Selection lookups --------------------------------------------------------------------------

namespace
{
// Returns the first match in list order, or null. The pointer is borrowed: the vector keeps
// ownership, and removing the item makes it dangle.
template <class T, class Test> T* FirstWhere(const std::vector<std::unique_ptr<T>>& Items, Test Passes)
{
  for (const auto& item : Items)
    if (Passes(*item))
      return item.get();
  return nullptr;
}
} // namespace

TKGeometryPoint* TKGeometry::FirstSelectedPoint() const
{
  return FirstWhere(FPoints, [](const TKGeometryPoint& P) { return P.Selected(); });
}

TKGeometryCurve* TKGeometry::FirstSelectedCurve() const
{
  return FirstWhere(FCurves, [](const TKGeometryCurve& C) { return C.Selected(); });
}

TKGeometryBoundary* TKGeometry::FirstSelectedBoundary() const
{
  return FirstWhere(FBoundaries, [](const TKGeometryBoundary& B) { return B.Selected(); });
}

TKGeometryBoundary* TKGeometry::FirstSelectedPLLine() const
{
  return FirstWhere(FPLLines, [](const TKGeometryBoundary& B) { return B.Selected(); });
}

TKGeometryBoundary* TKGeometry::FirstMarkedBoundary() const
{
  return FirstWhere(FBoundaries, [](const TKGeometryBoundary& B) { return B.Marked(); });
}

// --- Extents and dragging bounds ----------------------------------------------------------------

namespace
{
// The extreme of Value over the points; a point replaces the current extreme only when it
// passes it by more than the tolerance.
double PointExtreme(const std::vector<std::unique_ptr<TKGeometryPoint>>& Points, bool Maximum,
                    const std::function<double(const TKGeometryPoint&)>& Value)
{
  double extreme = Maximum ? SearchStartMaximum : SearchStartMinimum;
  for (const auto& point : Points)
  {
    const double v = Value(*point);
    // Because of the tolerance the result may lie up to GeometryAccuracy inside the true extreme:
    // a later point that is only half a tolerance further out does not replace the current one.
    if (Maximum ? v > extreme + GeometryAccuracy : v < extreme - GeometryAccuracy)
      extreme = v;
  }
  return extreme;
}

double PointX(const TKGeometryPoint& P)
{
  return P.X();
}

double PointY(const TKGeometryPoint& P)
{
  return P.Y();
}

// The spot beyond a corner: a value moves away from zero by half its size.
double Beyond(double Value, bool Outward)
{
  // The direction follows the sign of the value. To go beyond a maximum, 20 needs the factor 1.5
  // and becomes 30, while -20 needs 0.5 and becomes -10. Zero stays zero.
  return Value * (Outward ? 1.5 : 0.5);
}
} // namespace

double TKGeometry::MaxPointX() const
{
  // Without points the search would return its start value, so the geometry limit stands in for
  // it.
  return FPoints.empty() ? FRightLimit : PointExtreme(FPoints, true, PointX);
}

double TKGeometry::MaxPointY() const
{
  // There is no vertical limit to fall back on, so an empty geometry gets a fixed range in Y, from
  // -25 to 10.
  return FPoints.empty() ? 10.0 : PointExtreme(FPoints, true, PointY);
}

double TKGeometry::MinPointX() const
{
  return FPoints.empty() ? FLeftLimit : PointExtreme(FPoints, false, PointX);
}

double TKGeometry::MinPointY() const
{
  return FPoints.empty() ? -25.0 : PointExtreme(FPoints, false, PointY);
}

TKGeometryPoint* TKGeometry::TopRightPoint() const
{
  const double a = MaxPointX();
  const double b = MaxPointY();
  // There need not be a point in the corner of the extents, so the point nearest to a spot outside
  // that corner is taken. Maxima of 20 and -4 give the spot (30, -2). The result is null when
  // there are no points.
  const TKGeometryPoint corner(Beyond(a, a >= 0.0), Beyond(b, b >= 0.0), 0.0);
  return NearestPoint(&corner);
}

TKGeometryPoint* TKGeometry::BottomLeftPoint() const
{
  const double a = MinPointX();
  const double b = MinPointY();
  // The mirror image of TopRightPoint: a minimum moves down, so -10 becomes -15 and 10 becomes 5.
  const TKGeometryPoint corner(Beyond(a, !(a > 0.0)), Beyond(b, !(b > 0.0)), 0.0);
  return NearestPoint(&corner);
}

double TKGeometry::DragBound(int Index, bool Maximum) const
{
  // The index is checked against the fixed maximum, not against the current number of points.
  if (Index < 1 || Index > MaxGeometryPoints)
    throw EGeometryRangeError(QStringLiteral("Point index %1 out of range 1..%2").arg(Index).arg(MaxGeometryPoints));
  const TKGeometryPoint* point = Points(Index);
  // A chain that does not hold the point gives the neutral limit.
  const auto bound = [&](const TKGeometryBoundary* Chain)
  {
    return Maximum ? Chain->MaxXForPoint(point, FLeftLimit, FRightLimit)
                   : Chain->MinXForPoint(point, FRightLimit, FLeftLimit);
  };
  // Several chains may hold the point, and the drag must suit all of them, so the most restrictive
  // bound wins. With a right limit of 100 and chains that allow 60 and 45, the maximum becomes 45.
  const auto tighter = [Maximum](double A, double B) { return Maximum ? std::min(A, B) : std::max(A, B); };
  double result = Maximum ? FRightLimit : FLeftLimit;
  // The search from the top gives the highest boundary that holds the point; those above it need
  // no visit. PL-lines are only consulted when no boundary holds the point.
  if (const int top = BoundaryIndexOfPoint(point, true); top >= 0)
    for (int i = top; i >= 0; --i)
      result = tighter(result, bound(Boundaries(i)));
  else if (const int last = PLLineIndexOfPoint(point, true); last >= 1)
    for (int i = last; i >= 1; --i)
      result = tighter(result, bound(PLLines(i)));
  return result;
}

double TKGeometry::MaxXForPoint(int Index) const
{
  return DragBound(Index, true);
}

double TKGeometry::MinXForPoint(int Index) const
{
  return DragBound(Index, false);
}

// --- Position queries ---------------------------------------------------------------------------

int TKGeometry::LayerAt(double X, double Y) const
{
  return LayerAtTolerance(X, Y, GeometryAccuracy);
}

int TKGeometry::LayerAtTolerance(double X, double Y, double T) const
{
  const int count = int(FBoundaries.size());
  // A layer lies between two boundaries, so fewer than two means there is no layer to find.
  if (count < 2)
    return 0;
  // Everything under the lowest boundary is counted as layer 1. This also lets the loop skip the
  // lower test for i = 1.
  if (Boundaries(0)->UpperYAtX(X) > Y)
    return 1;
  for (int i = 1; i < count; ++i)
  {
    const double g = Boundaries(i)->UpperYAtX(X);
    // Layer i runs from boundary i - 1, included, up to boundary i, excluded. With heights 0, 5
    // and 10, Y = 5 is not below boundary 1 and so falls in layer 2.
    const bool inLayer = Y < g && (i == 1 || Y >= Boundaries(i - 1)->UpperYAtX(X));
    // Only the top boundary gets the tolerance, so that a position on the surface still has a
    // layer. With heights 0, 5 and 10 and T = 0.01, Y = 10 gives layer 2 and Y = 11 gives 0.
    if (i == count - 1)
      return inLayer || Y < g + T ? i : 0;
    if (inLayer)
      return i;
  }
  return 0;
}

bool TKGeometry::IsInGeometry(double X, double Y) const
{
  if (LayerCount() == 0)
    return false;
  // The sides come from the outermost points, not from the limits. Vertically the lowest height of
  // the bottom boundary and the highest of the top one are used, so vertical parts are included;
  // each side is widened by the tolerance.
  return MinPointX() - GeometryAccuracy <= X && X <= MaxPointX() + GeometryAccuracy &&
         Boundaries(0)->LowerYAtX(X) - GeometryAccuracy <= Y &&
         Y <= Boundaries(FNumberOfBoundaries - 1)->UpperYAtX(X) + GeometryAccuracy;
}

// --- Nearest objects ----------------------------------------------------------------------------

TKGeometryPoint* TKGeometry::NearestPoint(const TKGeometryPoint* P) const
{
  // P is excluded by address, so a point of this geometry finds its neighbour instead of itself. A
  // null P, or a geometry without other points, gives null.
  TKNearest<TKGeometryPoint> nearest;
  if (P)
    for (const auto& point : FPoints)
      if (point.get() != P)
        nearest.Offer(point.get(), point->DistanceTo(*P));
  return nearest.Best();
}

namespace
{
TKGeometryCurve* NearestCurveWhere(const std::vector<std::unique_ptr<TKGeometryCurve>>& Curves,
                                   const TKGeometryPoint* P, const std::function<bool(const TKGeometryCurve*)>& Qualifies)
{
  // Completeness is tested before Qualifies and DistanceTo, so neither has to deal with a curve
  // that lacks an end.
  TKNearest<TKGeometryCurve> nearest;
  if (P)
    for (const auto& curve : Curves)
      if (curve->IsComplete() && Qualifies(curve.get()))
        nearest.Offer(curve.get(), curve->DistanceTo(*P));
  return nearest.Best();
}
} // namespace

TKGeometryCurve* TKGeometry::NearestCurve(const TKGeometryPoint* P) const
{
  return NearestCurveWhere(FCurves, P, [](const TKGeometryCurve*) { return true; });
}

TKGeometryCurve* TKGeometry::NearestUsedCurve(const TKGeometryPoint* P) const
{
  // Used means on a boundary or a PL-line, the exact opposite of the test in NearestFreeCurve.
  return NearestCurveWhere(FCurves, P, [this](const TKGeometryCurve* C) { return !IsCurveFree(C); });
}

TKGeometryCurve* TKGeometry::NearestFreeCurve(const TKGeometryPoint* P) const
{
  return NearestCurveWhere(FCurves, P, [this](const TKGeometryCurve* C) { return IsCurveFree(C); });
}

TKGeometryCurve* TKGeometry::NearestBoundaryCurve(const TKGeometryPoint* P) const
{
  return NearestCurveWhere(FCurves, P, [this](const TKGeometryCurve* C) { return IsCurveOnAnyBoundary(C); });
}

TKGeometryBoundary* TKGeometry::NearestLayer(const TKGeometryPoint* P) const
{
  TKNearest<TKGeometryBoundary> nearest;
  if (!P)
    return nullptr;
  for (int i = 0; i < int(FBoundaries.size()); ++i)
  {
    TKGeometryBoundary* boundary = Boundaries(i);
    if (boundary->Count() == 0)
      continue;
    // Boundary i stands for the layer under it, so its distance is taken from the centre of that
    // layer. Boundary 0 has no layer below it and is represented by its own centroid. Either
    // centre may be null, in which case the boundary does not take part.
    const std::unique_ptr<TKGeometryPoint> centre =
      i == 0 ? boundary->Centroid() : boundary->LayerCentre(this, *Boundaries(i - 1));
    if (centre)
      nearest.Offer(boundary, centre->DistanceTo(*P));
  }
  return nearest.Best();
}

TKGeometryBoundary* TKGeometry::NearestPLLine(const TKGeometryPoint* P) const
{
  TKNearest<TKGeometryBoundary> nearest;
  if (!P)
    return nullptr;
  // An empty line gets a null centre and is skipped by the same condition that skips a missing
  // centroid.
  for (const auto& line : FPLLines)
    if (const std::unique_ptr<TKGeometryPoint> centre = line->Count() > 0 ? line->Centroid() : nullptr)
      nearest.Offer(line.get(), centre->DistanceTo(*P));
  return nearest.Best();
}

TKGeometryBoundary* TKGeometry::NearestChainByCurve(const std::vector<TKGeometryBoundary*>& Chains,
                                                    const TKGeometryPoint* P, double& Distance) const
{
  // Chains can share a curve, which leaves them equally near. The first of them is kept as result
  // and the last one as rival, and the side of the curve on which P lies decides between them. The
  // order of Chains therefore matters.
  double d = FarAway;
  TKGeometryBoundary* result = nullptr;
  const TKGeometryCurve* nearestCurve = nullptr;
  TKGeometryBoundary* rival = nullptr;
  double rivalDistance = FarAway;
  if (P)
    for (TKGeometryBoundary* chain : Chains)
      for (int i = 1; i <= chain->Count(); ++i)
      {
        const TKGeometryCurve* curve = chain->Curves(i);
        if (!curve || !curve->IsComplete())
          continue;
        const double e = curve->DistanceTo(*P);
        if (e < d - GeometryAccuracy)
        {
          result = chain;
          nearestCurve = curve;
          d = e;
        }
        else if (e < d + GeometryAccuracy)
        {
          rival = chain;
          rivalDistance = e;
        }
      }
  // A rival noted earlier may be out of date: if it tied at 5 and a later curve brought d down to
  // 2, it no longer counts. The rival can also be the same chain as result, through two curves
  // that meet at the nearest vertex; the choice below then changes nothing.
  if (rival && nearestCurve && std::abs(d - rivalDistance) <= GeometryAccuracy)
  {
    const TKGeometryPoint& p1 = *nearestCurve->FirstPoint();
    const TKGeometryPoint& p2 = *nearestCurve->LastPoint();
    // Positive when P lies left of the curve's direction: above a curve running right.
    const double side = (p2.Y() - P->Y()) * p1.X() + (P->Y() - p1.Y()) * p2.X() + (p1.Y() - p2.Y()) * P->X();
    // For a curve from (0, 0) to (10, 0), P = (5, 2) gives 20 and selects the rival, while P = (5,
    // -2) gives -20 and keeps the first chain. On the line itself the value is 0 and the first
    // chain stays as well.
    if (side > 0.0)
      result = rival;
  }
  // Still FarAway when P is null or no chain has a complete curve; the result is null then.
  Distance = d;
  return result;
}

TKGeometryBoundary* TKGeometry::NearestBoundaryByCurve(const TKGeometryPoint* P, double& Distance) const
{
  // Collected from bottom to top, so in a tie the rival is the higher boundary, which is the one
  // chosen when P lies above a shared curve that runs right.
  std::vector<TKGeometryBoundary*> chains;
  for (const auto& boundary : FBoundaries)
    chains.push_back(boundary.get());
  return NearestChainByCurve(chains, P, Distance);
}

TKGeometryBoundary* TKGeometry::NearestPLLineByCurve(const TKGeometryPoint* P, double& Distance) const
{
  std::vector<TKGeometryBoundary*> chains;
  for (const auto& line : FPLLines)
    chains.push_back(line.get());
  return NearestChainByCurve(chains, P, Distance);
}

TKGeometryBoundary* TKGeometry::NearestLayerLabel(const TKGeometryPoint* P, double& Distance, double HalfWidth) const
{
  TKNearest<TKGeometryBoundary> nearest;
  if (P)
    for (int i = 1; i < FNumberOfBoundaries; ++i)
    {
      const std::unique_ptr<TKGeometryPoint> label = LayerLabelPoint(i);
      if (!label)
        continue;
      double e = 0.0;
      // The label is treated as a horizontal line of twice HalfWidth. Beside it the distance runs
      // to the nearest end, above or below it only the height counts. For a label at (10, 0) with
      // HalfWidth 2, P = (15, 4) is hypot(3, 4) = 5 away and P = (11, 4) is 4 away.
      const auto distanceTo = [&](double X) { return std::hypot(P->X() - X, P->Y() - label->Y()); };
      if (label->X() - HalfWidth > P->X())
        e = distanceTo(label->X() - HalfWidth);
      else if (P->X() <= label->X() + HalfWidth)
        e = std::abs(P->Y() - label->Y());
      else
        e = distanceTo(label->X() + HalfWidth);
      nearest.Offer(Boundaries(i), e);
    }
  Distance = nearest.Distance();
  return nearest.Best();
}

// --- Comparisons --------------------------------------------------------------------------------

namespace
{
template <class T, class Same>
bool PairwiseSame(const std::vector<std::unique_ptr<T>>& A, const std::vector<std::unique_ptr<T>>& B, Same IsSame)
{
  // The sizes must agree before B is indexed with positions of A. Items are compared by position,
  // so the same objects in another order make the lists differ.
  if (A.size() != B.size())
    return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (!IsSame(*A[i], *B[i]))
      return false;
  return true;
}
} // namespace

bool TKGeometry::SamePoints(const TKGeometry* G) const
{
  return G && PairwiseSame(FPoints, G->FPoints,
                           [](const TKGeometryPoint& A, const TKGeometryPoint& B) { return A.IsEqual(&B); });
}

bool TKGeometry::SameCurves(const TKGeometry* G) const
{
  // Two incomplete curves count as equal and a complete one differs from an incomplete one; IsSame
  // only sees complete pairs.
  return G && PairwiseSame(FCurves, G->FCurves,
                           [](const TKGeometryCurve& A, const TKGeometryCurve& B)
                           { return A.IsComplete() == B.IsComplete() && (!A.IsComplete() || A.IsSame(B)); });
}

bool TKGeometry::SameBoundaries(const TKGeometry* G) const
{
  return G && FNumberOfBoundaries == G->FNumberOfBoundaries &&
         PairwiseSame(FBoundaries, G->FBoundaries,
                      [](const TKGeometryBoundary& A, const TKGeometryBoundary& B) { return A.IsSame(B); });
}

bool TKGeometry::SamePLLines(const TKGeometry* G) const
{
  return G && PairwiseSame(FPLLines, G->FPLLines,
                           [](const TKGeometryBoundary& A, const TKGeometryBoundary& B) { return A.IsSame(B); });
}

bool TKGeometry::SameMaterials(const TKGeometry* G) const
{
  if (!G || FNumberOfBoundaries != G->FNumberOfBoundaries)
    return false;
  // Layers are numbered from 1 to one less than the number of boundaries, as boundary 0 has no
  // layer under it.
  for (int l = 1; l < FNumberOfBoundaries; ++l)
    if (GetLayerMaterial(l) != G->GetLayerMaterial(l))
      return false;
  return true;
}

bool TKGeometry::SameLimits(const TKGeometry* G) const
{
  // Just under the tolerance, so limits a whole tolerance apart differ.
  constexpr double LimitTolerance = GeometryAccuracy - 1e-5;
  return G && std::abs(FLeftLimit - G->GetLeftLimit()) < LimitTolerance &&
         std::abs(FRightLimit - G->GetRightLimit()) < LimitTolerance;
}

bool TKGeometry::IsSame(const TKGeometry* G) const
{
  // A null G already fails in SamePoints, and the later comparisons are then not made.
  return SamePoints(G) && SameCurves(G) && SameBoundaries(G) && SamePLLines(G) && SameMaterials(G) && SameLimits(G);
}

// --- Validation ---------------------------------------------------------------------------------

bool TKGeometry::IsValid() const
{
  const double left = GetLeftLimit();
  const double right = GetRightLimit();
  // CheckWithLimits reports into a list, but only its verdict is needed here. Unlike Check, this
  // method leaves the geometry unchanged and does not compare neighbouring boundaries.
  QStringList discarded;
  for (int i = 0; i < int(FBoundaries.size()); ++i)
    if (!Boundaries(i)->CheckWithLimits(&discarded, i, left, right, -1, NumberOfPLLines()))
      return false;
  for (int l = 1; l < FNumberOfBoundaries; ++l)
    if (GetLayerMaterial(l).isEmpty())
      return false;
  return true;
}

bool TKGeometry::Check(bool Strict, QStringList& ErrorList)
{
  // Messages of an earlier run are dropped first. Besides filling the list, Check can change
  // FPhreaticLine, which is why it is not const.
  ErrorList.clear();
  bool passed = true;
  const double left = GetLeftLimit();
  const double right = GetRightLimit();
  const int boundaries = int(FBoundaries.size());
  const int lines = NumberOfPLLines();

  // Several vertices can lead to the same text, so a message is added once, but the check fails
  // either way. The order of the numbers is part of the text: "Boundary 1 intersects boundary 2"
  // and its reverse may both be listed for one X.
  const auto intersects = [&](int Other, int This, double X)
  {
    const QString message = LangText(SBoundariesIntersect).arg(Other).arg(This).arg(FormatX(X));
    if (!ErrorList.contains(message))
      ErrorList.append(message);
    passed = false;
  };
  // A is lower than B by more than the tolerance; a chain that does not reach X has no
  // height there and is not compared.
  const auto lowerThan = [](double A, double B)
  { return !IsUndefinedHeight(A) && !IsUndefinedHeight(B) && A + GeometryAccuracy < B; };

  for (int i = 0; i < boundaries; ++i)
  {
    const TKGeometryBoundary& boundary = *Boundaries(i);
    // After the first failure no further chain is checked on its own, but the comparison with the
    // neighbours below goes on for every boundary.
    if (passed)
      passed = boundary.CheckWithLimits(&ErrorList, i, left, right, -1, lines);
    for (const TKGeometryPoint* vertex : ChainPoints(boundary))
    {
      const double x = vertex->X();
      // A vertical part gives a chain two heights at one X. Upper is compared with upper and lower
      // with lower, so boundaries that share a vertical part are not reported.
      const double upper = boundary.UpperYAtX(x);
      const double lower = boundary.LowerYAtX(x);
      if (i >= 1)
      {
        const TKGeometryBoundary& below = *Boundaries(i - 1);
        if (lowerThan(upper, below.UpperYAtX(x)) || lowerThan(lower, below.LowerYAtX(x)))
          intersects(i - 1, i, x);
      }
      // The look upwards is needed too: a vertex of this boundary may stick out between two
      // vertices of the one above, where that one has no vertex of its own to test.
      if (i < boundaries - 1)
      {
        const TKGeometryBoundary& above = *Boundaries(i + 1);
        if (lowerThan(above.LowerYAtX(x), lower) || lowerThan(above.UpperYAtX(x), upper))
          intersects(i + 1, i, x);
      }
    }
  }
  for (int j = 1; j <= lines && passed; ++j)
    passed = PLLines(j)->CheckWithLimits(&ErrorList, -1, left, right, j, lines);
  // Without PL-lines no phreatic line can be chosen. Resetting it first keeps the strict test
  // below from reporting a missing line.
  if (lines == 0)
    FPhreaticLine = 0;
  if (Strict && lines < FPhreaticLine)
  {
    ErrorList.append(LangText(SPhreaticLineMissing).arg(FPhreaticLine));
    ErrorList.append(LangText(SPLLinesAvailable).arg(lines));
    passed = false;
  }
  // A strict check picks the first PL-line when none was chosen, and this change stays in the
  // geometry afterwards.
  if (Strict && FPhreaticLine < 1 && lines > 0)
    FPhreaticLine = 1;
  // Runs whatever the outcome so far, so every layer without a material is listed.
  for (int l = 1; l < boundaries; ++l)
    if (GetLayerMaterial(l).isEmpty())
    {
      ErrorList.append(LangText(SLayerWithoutMaterial).arg(l));
      passed = false;
    }
  // Only the outer ends are tested: the top of the highest layer and the bottom of the first.
  // Boundary i holds the PL-line numbers of layer i, hence the indices boundaries - 1 and 1.
  if (Strict && boundaries >= 2)
  {
    if (Boundaries(boundaries - 1)->PLAtTop() == NoLayerPLLine)
    {
      ErrorList.append(LangText(SPLAtTopIs99).arg(boundaries - 1));
      passed = false;
    }
    if (Boundaries(1)->PLAtBottom() == NoLayerPLLine)
    {
      ErrorList.append(LangText(SPLAtBottomIs99));
      passed = false;
    }
  }
  return passed;
}

bool TKGeometry::Validate(bool WriteErrors, const QString& FileName)
{
  QStringList errors;
  // WriteErrors also serves as Strict, so asking for an error file makes the check stricter and
  // may set the phreatic line.
  const bool result = Check(WriteErrors, errors);
  if (WriteErrors && !result)
    WriteErrorFile(FileName, errors);
  return result;
}

void TKGeometry::WriteErrorFile(const QString& FileName, const QStringList& Errors) const
{
  const QLocale locale = QLocale::system();
  const QString stars(80, QLatin1Char('*'));
  TKTextWriter f;
  f.WriteLine(LangText(SErrorFileOf) + UpperCaseAscii(GlobalVersionInfo().GetProductName()) +
              LangText(SGeometryErrors));
  f.WriteLine(LangText(SErrorFileName) + FileName);
  f.WriteLine(LangText(SErrorFileDate) + locale.toString(QDate::currentDate(), QLocale::ShortFormat));
  f.WriteLine(LangText(SErrorFileTime) + locale.toString(QTime::currentTime(), QLocale::LongFormat));
  f.WriteLine(stars);
  f.WriteLine();
  f.WriteLines(Errors);
  f.WriteLine(stars);
  f.WriteLine(LangText(SEndOfGeometryErrors));
  f.SaveToFile(FileName);
}
