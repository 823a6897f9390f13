#pragma once
// The common root of the objects a geometry is built of (points, curves, boundaries and the
// geometry itself), so that maps of old to new objects and operations taking "any geometry
// object" can hold them by one pointer type.

class TKGeometryObject
{
public:
  TKGeometryObject() = default;
  virtual ~TKGeometryObject();

  TKGeometryObject(const TKGeometryObject&) = delete;
  TKGeometryObject& operator=(const TKGeometryObject&) = delete;
};
