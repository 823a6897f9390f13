#pragma once
// One point of a geometry. Co-ordinates are only ever stored rounded to 3 decimals: every
// write goes through the setters.

#include "KnGeometryObject.h"

#include <cstdint>
#include <memory>

// Point kinds, set by the geometry model.
inline constexpr uint8_t GeometryPointFree = 0;
inline constexpr uint8_t GeometryPointBoundary = 1;
inline constexpr uint8_t GeometryPointPLLine = 2;

class TKGeometryPoint : public TKGeometryObject
{
public:
  // All fields zero.
  TKGeometryPoint();
  // At (X, Y, Z), rounded.
  TKGeometryPoint(double X, double Y, double Z);
  ~TKGeometryPoint() override;

  static std::unique_ptr<TKGeometryPoint> CreateAt(double X, double Y, double Z);
  // Position, Selected, Kind and Number of Source; a zero point when Source is null.
  static std::unique_ptr<TKGeometryPoint> CreateCopy(const TKGeometryPoint* Source);

  double X() const { return FX; }
  double Y() const { return FY; }
  double Z() const { return FZ; }
  // Raise EGeometryValueError, and keep the old value, when the rounded value is not finite.
  void SetX(double Value);
  void SetY(double Value);
  void SetZ(double Value);

  bool Selected() const { return FSelected; }
  void SetSelected(bool Value) { FSelected = Value; }
  // GeometryPointFree, GeometryPointBoundary or GeometryPointPLLine.
  uint8_t Kind() const { return FKind; }
  void SetKind(uint8_t Value) { FKind = Value; }
  // The number a geometry file gave the point when it differs from its position; else 0.
  int Number() const { return FNumber; }
  void SetNumber(int Value) { FNumber = Value; }

  void Clear();
  // Coincides, and equal kinds when either point lies on a PL line: a PL-line point never
  // equals a boundary or free point at the same place.
  virtual bool IsEqual(const TKGeometryPoint* P) const;
  // At the same stored position: closer than half of GeometryAccuracy in 3-D, so points on
  // neighbouring thousandths never coincide; False for a null P.
  virtual bool Coincides(const TKGeometryPoint* P) const;
  // The 3-D Euclidean distance.
  virtual double DistanceTo(const TKGeometryPoint& P) const;

private:
  double FX = 0.0;
  double FY = 0.0;
  double FZ = 0.0;
  bool FSelected = false;
  uint8_t FKind = GeometryPointFree;
  int FNumber = 0;
};
