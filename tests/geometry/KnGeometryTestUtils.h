#pragma once
// Helpers of the geometry suites: a fixture that runs the geometry start-up, and a small
// owner of points and curves in which equal positions share one point, as in a geometry.

#include "KnGeometryBoundary.h"
#include "KnGeometryCurve.h"
#include "KnGeometryPoint.h"
#include "KnGeometryStartup.h"
#include "KnStartup.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class KnGeometryTest : public testing::Test
{
protected:
  void SetUp() override
  {
    AddFoundationStartup(FSequence);
    AddGeometryStartup(FSequence);
    FSequence.Initialize();
  }

  TKStartupSequence FSequence;
};

// One segment as (X1, Y1, X2, Y2).
using TSegment = std::array<double, 4>;

class TKTestShapes
{
public:
  // The point of this kind at (X, Y), made on first use.
  TKGeometryPoint* Point(double X, double Y, uint8_t Kind = GeometryPointFree)
  {
    TKGeometryPoint probe(X, Y, 0.0);
    probe.SetKind(Kind);
    for (const auto& point : FPoints)
      if (point->Coincides(&probe) && point->Kind() == Kind)
        return point.get();
    FPoints.push_back(TKGeometryPoint::CreateCopy(&probe));
    return FPoints.back().get();
  }

  TKGeometryCurve* Curve(const TSegment& S, uint8_t Kind = GeometryPointFree)
  {
    auto curve = std::make_unique<TKGeometryCurve>();
    curve->AddPoint(Point(S[0], S[1], Kind));
    curve->AddPoint(Point(S[2], S[3], Kind));
    FCurves.push_back(std::move(curve));
    return FCurves.back().get();
  }

  // A boundary of new curves in the order given.
  std::unique_ptr<TKGeometryBoundary> Chain(std::initializer_list<TSegment> Segments)
  {
    auto boundary = std::make_unique<TKGeometryBoundary>();
    for (const TSegment& segment : Segments)
      boundary->AddCurve(Curve(segment));
    return boundary;
  }

private:
  std::vector<std::unique_ptr<TKGeometryPoint>> FPoints;
  std::vector<std::unique_ptr<TKGeometryCurve>> FCurves;
};

// The curves of a boundary as segments, in chain order.
inline std::vector<TSegment> SegmentsOf(const TKGeometryBoundary& B)
{
  std::vector<TSegment> segments;
  for (int i = 1; i <= B.Count(); ++i)
  {
    const TKGeometryCurve& c = *B.Curves(i);
    segments.push_back({c.FirstPoint()->X(), c.FirstPoint()->Y(), c.LastPoint()->X(), c.LastPoint()->Y()});
  }
  return segments;
}
