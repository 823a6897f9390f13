#pragma once
// What the stress table editor's chart shows for a curve, worked out without a chart: the
// caption, the axis titles, the series with their colours and pen styles, and the ranges.
// The editor hands the plan to the chart control; tests read it directly.
#include "UIChartTypes.h"

#include <QString>
#include <vector>

class TKParameters;
class TKStressCurve;

struct TKChartSeriesPlan
{
  TColor Color = 0;
  TPenStyle PenStyle = psSolid;
  std::vector<std::pair<double, double>> Points; // a move to the first, lines to the rest
};

struct TKStressCurveChartPlan
{
  QString Caption;
  QString XTitle;
  QString YTitle;
  std::vector<TKChartSeriesPlan> Series; // empty with fewer than two points
  double XLow = 0.0, XHigh = 10.0, YLow = 0.0, YHigh = 10.0;
  bool RangesSet = false;
};

// The keys name the sigma and tau parameters of Parameters; the chart texts are in the
// output language Language. With PseudoValues the characteristic (red, dashed) and mean
// (blue, dotted) curves are drawn beside tau (black, solid) and take part in the Y range.
TKStressCurveChartPlan PlanStressCurveChart(const TKStressCurve& curve, const TKParameters& parameters,
                                            const QString& sigmaKey, const QString& tauKey, bool pseudoValues,
                                            const QString& chartTitle, const QString& curveName, int language);

// Red and blue as the chart's colour values (0x00BBGGRR).
inline constexpr TColor StressChartRed = 0x0000FF;
inline constexpr TColor StressChartBlue = 0xFF0000;
