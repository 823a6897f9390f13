#include "KnGeometryPoint.h"

#include "KnGeometryConstants.h"

#include <cmath>

TKGeometryPoint::TKGeometryPoint() = default;

TKGeometryPoint::TKGeometryPoint(double X, double Y, double Z)
{
  SetX(X);
  SetY(Y);
  SetZ(Z);
}

TKGeometryPoint::~TKGeometryPoint() = default;

std::unique_ptr<TKGeometryPoint> TKGeometryPoint::CreateAt(double X, double Y, double Z)
{
  return std::make_unique<TKGeometryPoint>(X, Y, Z);
}

std::unique_ptr<TKGeometryPoint> TKGeometryPoint::CreateCopy(const TKGeometryPoint* Source)
{
  auto point = std::make_unique<TKGeometryPoint>();
  if (Source)
  {
    point->SetX(Source->X());
    point->SetY(Source->Y());
    point->SetZ(Source->Z());
    point->FSelected = Source->FSelected;
    point->FKind = Source->FKind;
    point->FNumber = Source->FNumber;
  }
  return point;
}

void TKGeometryPoint::SetX(double Value)
{
  FX = StorableGeometryValue(Value);
}

void TKGeometryPoint::SetY(double Value)
{
  FY = StorableGeometryValue(Value);
}

void TKGeometryPoint::SetZ(double Value)
{
  FZ = StorableGeometryValue(Value);
}

void TKGeometryPoint::Clear()
{
  FX = 0.0;
  FY = 0.0;
  FZ = 0.0;
  FSelected = false;
  FKind = GeometryPointFree;
  FNumber = 0;
}

bool TKGeometryPoint::IsEqual(const TKGeometryPoint* P) const
{
  if (!Coincides(P))
    return false;
  if (FKind == GeometryPointPLLine || P->FKind == GeometryPointPLLine)
    return FKind == P->FKind;
  return true;
}

bool TKGeometryPoint::Coincides(const TKGeometryPoint* P) const
{
  // Stored co-ordinates lie on the grid of thousandths, so two different positions are a
  // whole step apart, give or take the binary error of the step (2.194 - 2.193 is just below
  // 0.001). Half a step tells the same position from a neighbour without that error.
  return P && DistanceTo(*P) < GeometryAccuracy / 2.0;
}

double TKGeometryPoint::DistanceTo(const TKGeometryPoint& P) const
{
  const double dX = FX - P.FX;
  const double dY = FY - P.FY;
  const double dZ = FZ - P.FZ;
  return std::sqrt(dX * dX + dY * dY + dZ * dZ);
}
