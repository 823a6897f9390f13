#pragma once
// A straight segment between two geometry points: its point list, geometric queries (slope,
// value at an X, distance, intersection, overlap), its own validity check and moves. The
// points are references: they belong to the geometry, or to whoever built the curve.

#include "KnGeometryObject.h"
#include "KnGeometryPoint.h"

#include <QStringList>

#include <array>
#include <memory>

class TKGeometryCurve : public TKGeometryObject
{
public:
  // Count 0, no points, not selected.
  TKGeometryCurve();
  ~TKGeometryCurve() override;

  // Count, both point references (shared with Source) and Selected; an empty curve when
  // Source is null.
  static std::unique_ptr<TKGeometryCurve> CreateCopy(const TKGeometryCurve* Source);

  int Count() const { return FCount; }
  // Index 1 (start) or 2 (end); any other index raises EGeometryRangeError.
  TKGeometryPoint* Points(int Index) const;
  void SetPoint(int Index, TKGeometryPoint* P);
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }

  // False on a full curve; else P becomes the last point.
  virtual bool AddPoint(TKGeometryPoint* P);
  // False when full or Index < 1; past the end it appends.
  virtual bool InsertPoint(int Index, TKGeometryPoint* P);
  virtual void RemovePoint(const TKGeometryPoint* P);
  // Nothing outside 1..Count or on an empty place. Points are never freed by a curve.
  virtual void DeletePoint(int Index);
  virtual void Clear();

  virtual TKGeometryPoint* FirstPoint() const;
  virtual TKGeometryPoint* LastPoint() const;
  // On equal heights both give the end point.
  virtual TKGeometryPoint* HigherPoint() const;
  virtual TKGeometryPoint* LowerPoint() const;
  virtual bool IsAscending() const;
  bool IsVertical() const;
  // -1.7e308 or +1.7e308 for a vertical curve (falling or rising).
  double Slope() const;
  virtual double Length() const;
  // A new point at the mean of the points held; null without points.
  virtual std::unique_ptr<TKGeometryPoint> MidPoint() const;
  // 1e9 without a midpoint.
  virtual double DistanceToMidPoint(const TKGeometryPoint& P) const;
  // The distance to the point that divides the segment in the ratio of P's distances to its
  // two ends (not the foot of the perpendicular), or to the nearer end when P's projection
  // falls outside the segment.
  virtual double DistanceTo(const TKGeometryPoint& P) const;
  // The interpolated Y within the X range widened by the tolerance; else
  // -GeometryUndefinedValue.
  virtual double YAtX(double X) const;
  // P lies strictly inside the curve (never at an end).
  virtual bool ContainsPoint(const TKGeometryPoint& P) const;
  // Equal counts and equal end points in the same or the reverse order.
  virtual bool IsSame(const TKGeometryCurve& C) const;
  // The crossing point, a new point owned by the caller; null for parallel curves, curves
  // that miss each other, equal curves and curves meeting only at a shared end.
  virtual std::unique_ptr<TKGeometryPoint> Intersection(const TKGeometryCurve& C) const;
  // 0 or 1 for a complete curve.
  virtual int IntersectionCount(const TKGeometryCurve& C) const;
  virtual int IntersectionCountWith(const TKGeometryCurve& C) const;
  virtual bool Overlaps(const TKGeometryCurve& C) const;
  // Passes when the points are distinct and ascend in X within the tolerance; on failure
  // adds its messages (and an empty line) to ErrorList when given. LineNumber names the
  // curve in its chain.
  virtual bool Check(QStringList* ErrorList, int LineNumber) const;

  virtual void Reverse();
  void SortByX();
  // Moves both points by Offset's X and Y. A point shared by several curves moves once for
  // every curve translated.
  virtual void Translate(const TKGeometryPoint& Offset);
  // Negates Offset's X and Y in the caller's point, then translates by it.
  virtual void TranslateBack(TKGeometryPoint& Offset);

  // P is Points(1) or Points(2) of C (identity).
  static bool IsEndPoint(const TKGeometryCurve& C, const TKGeometryPoint* P);
  // S lies below both A and B, or above both.
  static bool SharedEndIsExtreme(const TKGeometryPoint& S, const TKGeometryPoint& A,
                                 const TKGeometryPoint& B);
  // Every point of C whose X equals OldX exactly gets NewX.
  static void ReplaceX(TKGeometryCurve& C, double NewX, double OldX);

private:
  int FCount = 0;
  std::array<TKGeometryPoint*, 2> FPoints{};
  bool FSelected = false;
};

// The arc cosine, 0 above 0.999999 and pi below -0.999999.
double ArcCosClamped(double X);
// The foot of the perpendicular from P falls on the segment P1-P2 (both angles of the
// triangle at P1 and P2 at most a right angle).
bool ProjectionWithinSegment(const TKGeometryPoint& P1, const TKGeometryPoint& P2, const TKGeometryPoint& P);
