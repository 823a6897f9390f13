#pragma once
// A boundary or piezometric (PL) line: a chain of curves from the left to the right limit of
// a geometry. A boundary also carries the data of the layer whose top it forms (its PL lines
// and probabilistic settings). The curves are references: the geometry owns them.

#include "KnGeometryCurve.h"
#include "KnGeometryObject.h"
#include "KnGeometryPoint.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TKGeometry;

// The most curves one chain holds.
inline constexpr int MaxBoundaryCurves = 1000;

class TKGeometryBoundary : public TKGeometryObject
{
public:
  // Empty, flags cleared, layer settings from the defaults of GlobalGeometryParameters.
  TKGeometryBoundary();
  ~TKGeometryBoundary() override;

  // The curves (shared with Source), the layer data and Selected; Marked is not copied.
  // An empty boundary when Source is null.
  static std::unique_ptr<TKGeometryBoundary> CreateCopy(const TKGeometryBoundary* Source);
  // The state after creation.
  void Reset();

  // --- Layer data and flags ---
  bool UseProbDefaults() const { return FUseProbDefaults; }
  void SetUseProbDefaults(bool Value) { FUseProbDefaults = Value; }
  double StandardDeviation() const { return FStandardDeviation; }
  void SetStandardDeviation(double Value) { FStandardDeviation = Value; }
  uint8_t Distribution() const { return FDistribution; }
  void SetDistribution(uint8_t Value) { FDistribution = Value; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }
  // Numbers of the PL lines at the top and bottom of the layer whose top this is.
  int PLAtTop() const { return FPLAtTop; }
  void SetPLAtTop(int Value) { FPLAtTop = Value; }
  int PLAtBottom() const { return FPLAtBottom; }
  void SetPLAtBottom(int Value) { FPLAtBottom = Value; }
  bool Marked() const { return FMarked; }
  void SetMarked(bool Value) { FMarked = Value; }

  // --- The curve list ---
  int Count() const { return FCount; }
  // Index 1..MaxBoundaryCurves (null past Count); other indexes raise EGeometryRangeError.
  TKGeometryCurve* Curves(int Index) const;
  void SetCurve(int Index, TKGeometryCurve* C);
  // False when full.
  virtual bool AddCurve(TKGeometryCurve* C);
  // False when full or Index < 1; past the end it appends.
  virtual bool InsertCurve(int Index, TKGeometryCurve* C);
  virtual void RemoveCurve(const TKGeometryCurve* C);
  // Nothing outside 1..Count or on an empty place. Curves are never freed by a boundary.
  virtual void DeleteCurve(int Index);
  virtual void Clear();
  // Position of C (identity), 0 when absent.
  int IndexOfCurve(const TKGeometryCurve* C) const;
  // Value when C (or P, as a point of a curve) belongs to this chain, else 0.
  virtual int CurveValue(const TKGeometryCurve* C, int Value) const;
  virtual int PointValue(const TKGeometryPoint* P, int Value) const;

  // --- Comparisons ---
  // Equal counts and IsSame curves place by place.
  virtual bool SameCurves(const TKGeometryBoundary& B) const;
  virtual bool ContainsCurve(const TKGeometryCurve& C) const;
  // Equal PL lines at top and bottom, and SameCurves.
  virtual bool IsSame(const TKGeometryBoundary& B) const;

  // --- Points and curves of the chain ---
  // Points held by the curves minus Count plus 1 (n + 1 for a proper chain of n curves).
  int PointCount() const;
  // PointCount of a valid chain, else 0.
  int ValidPointCount() const;
  virtual TKGeometryCurve* FirstCurve() const;
  virtual TKGeometryCurve* LastCurve() const;
  virtual TKGeometryPoint* FirstPoint() const;
  virtual TKGeometryPoint* LastPoint() const;
  // The end point of the first curve starting at P (identity), or null.
  virtual TKGeometryPoint* NextPoint(const TKGeometryPoint* P) const;
  // The start point of the first curve ending at P (identity), or null.
  virtual TKGeometryPoint* PreviousPoint(const TKGeometryPoint* P) const;
  // Position of the first curve starting (AtStart) or ending at P (identity); 0 when none.
  virtual int CurveIndexOfPoint(const TKGeometryPoint* P, bool AtStart) const;
  // Position of the first curve whose start equals the end of curve Index; 0 when none.
  virtual int NextCurveIndex(int Index) const;
  // On equal heights the first point found wins; null without curves.
  virtual TKGeometryPoint* HighestPoint() const;
  virtual TKGeometryPoint* LowestPoint() const;
  // Position of the curve holding the leftmost point; 0 without curves.
  virtual int LeftmostCurveIndex() const;
  // X of the start, at most GeometryUndefinedValue; X of the end, at least its negative.
  double StartX() const;
  double EndX() const;
  virtual double Length() const;
  // A new point at the mean of every point reference of every curve; null without points.
  virtual std::unique_ptr<TKGeometryPoint> Centroid() const;

  // --- Values at an X and at a Y ---
  // The highest / lowest Y of the chain at X (both ends of a vertical step count);
  // -GeometryUndefinedValue outside the chain or when nothing was found.
  virtual double UpperYAtX(double X) const;
  virtual double LowerYAtX(double X) const;
  // The X at height Y: the first found (StopAtFirst) or the last.
  virtual double XAtY(bool StopAtFirst, double Y) const;
  virtual bool HasVerticalCurveAt(double X) const;

  // --- Order tests between two boundaries ---
  bool IsBelowOrOn(const TKGeometryBoundary& Other, double Tolerance) const;
  bool IsBelowOrOnExact(const TKGeometryBoundary& Other) const;
  virtual bool IsAboveOrOn(const TKGeometryBoundary& Other) const;
  virtual bool CoincidesWith(const TKGeometryBoundary& Other) const;

  // --- Chain repair ---
  // Reverses curves so that each starts where the previous ends; False for fewer than two
  // curves or when a joint does not match.
  virtual bool OrientChain();
  virtual bool IsValidChain() const;
  // Puts the leftmost curve first and then, place by place, a not yet placed curve that
  // starts (or, reversed, ends) at the joint. True only when every place was filled.
  bool SortIntoChain();
  // Orients and orders the curves into a proper chain where they connect.
  virtual bool MakeChain();
  virtual void ReverseOrder();

  // --- Checks with messages (ErrorList may be null) ---
  bool CheckChain(QStringList* ErrorList) const;
  // The chain, its ends on LeftX and RightX and, for a boundary (BoundaryNumber > 0) of a
  // geometry with PL lines, the PL-line numbers of its layer. A negative BoundaryNumber
  // means a PL line numbered PLNumber.
  virtual bool CheckWithLimits(QStringList* ErrorList, int BoundaryNumber, double LeftX, double RightX,
                               int PLNumber, int PLCount) const;

  // --- Centres ---
  // The centre of the layer between this boundary (its top) and Lower (its bottom), a new
  // point owned by the caller. Geometry is not used.
  virtual std::unique_ptr<TKGeometryPoint> LayerCentre(const TKGeometry* Geometry,
                                                       const TKGeometryBoundary& Lower) const;

  // --- Moves and limits ---
  void SetStartX(double X);
  void SetEndX(double X);
  // Moves the inner points by Offset and both ends only in Y, so they stay on their limits.
  virtual void Shift(const TKGeometryPoint& Offset);
  // Negates Offset's X and Y in the caller's point, then shifts by it.
  virtual void ShiftBack(TKGeometryPoint& Offset);
  // How far a point of this chain may be dragged to the right / left.
  double MaxXForPoint(const TKGeometryPoint* P, double Left, double Right) const;
  double MinXForPoint(const TKGeometryPoint* P, double Right, double Left) const;

private:
  double YAtXExtreme(double X, bool Upper) const;
  // Every point reference of every curve, with the curve's position.
  void ForEachPoint(const std::function<void(int CurveIndex, TKGeometryPoint* P)>& Visit) const;
  TKGeometryPoint* ExtremePoint(bool Highest) const;
  // True unless both chains hold two points or more; then the Y of the first points
  // (FirstTest (this, Other)), every further vertex of this chain against Other's upper or
  // lower Y there, and every further vertex of Other against this chain's Y there.
  using TVertexTest = std::function<bool(double VertexY, double ChainY)>;
  bool CompareVertices(const TKGeometryBoundary& Other, const TVertexTest& FirstTest, bool UpperOfOther,
                       const TVertexTest& TestOfThis, bool UpperOfThis, const TVertexTest& TestOfOther) const;
  void SwapCurves(int I, int J);

  int FCount = 0;
  std::vector<TKGeometryCurve*> FCurves; // places 1..size, grown on demand
  bool FUseProbDefaults = true;
  double FStandardDeviation = 0.0;
  uint8_t FDistribution = 0;
  bool FSelected = false;
  int FPLAtTop = 0;
  int FPLAtBottom = 0;
  bool FMarked = false;
};
