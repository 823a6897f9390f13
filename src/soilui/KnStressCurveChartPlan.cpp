/*
 * Turns a stress curve into a plain description of its chart: the texts first, then the series,
 * then ranges wide enough for the points of those series. A curve with fewer than two points
 * leaves early with its texts alone, so Series stays empty, the ranges keep their defaults and
 * RangesSet stays false.
 */
#include "KnStressCurveChartPlan.h"

#include "KnParameters.h"
#include "KnStressCurve.h"

#include <algorithm>

namespace
{

constexpr int MaxTitleLength = 255;

QString AxisTitle(const TKParameters& parameters, const QString& key, int language)
{
  return (parameters.GetCaptionPlain(key, language) + u' ' + parameters.GetUnitInBrackets(key, language))
    .left(MaxTitleLength);
}

} // namespace

TKStressCurveChartPlan PlanStressCurveChart(const TKStressCurve& curve, const TKParameters& parameters,
                                            const QString& sigmaKey, const QString& tauKey, bool pseudoValues,
                                            const QString& chartTitle, const QString& curveName, int language)
{
  TKStressCurveChartPlan plan;
  plan.Caption = chartTitle;
  if (!curveName.isEmpty())
    plan.Caption += QStringLiteral("@N(") + curveName + u')'; // "@N" breaks the chart's caption
  plan.XTitle = AxisTitle(parameters, sigmaKey, language);
  plan.YTitle = AxisTitle(parameters, tauKey, language);
  const TStressPointArray& points = curve.Points();
  if (points.size() < 2)
    return plan;

  // The member pointer picks the tau that goes on the y axis. Sigma is x throughout, so the curves
  // share their x positions.
  auto series = [&points](TColor color, TPenStyle style, double TStressPoint::*value) {
    TKChartSeriesPlan s{color, style, {}};
    for (const TStressPoint& point : points)
      s.Points.emplace_back(point.Sigma, point.*value);
    return s;
  };
  plan.Series.push_back(series(0, psSolid, &TStressPoint::Tau));
  if (pseudoValues)
  {
    plan.Series.push_back(series(StressChartRed, psDash, &TStressPoint::TauCharacteristic));
    plan.Series.push_back(series(StressChartBlue, psDot, &TStressPoint::TauMean));
  }
  // The first point seeds both ends, so the 0 to 10 defaults do not widen the range: sigma from 20
  // to 80 gives exactly 20 to 80.
  plan.XLow = plan.XHigh = points.front().Sigma;
  plan.YLow = plan.YHigh = points.front().Tau;
  for (const TKChartSeriesPlan& s : plan.Series)
    for (const auto& [x, y] : s.Points)
    {
      plan.XLow = std::min(plan.XLow, x);
      plan.XHigh = std::max(plan.XHigh, x);
      plan.YLow = std::min(plan.YLow, y);
      plan.YHigh = std::max(plan.YHigh, y);
    }
  // An empty range gets a width of one.
  if (plan.XLow == plan.XHigh)
    plan.XHigh = plan.XLow + 1;
  // A constant tau of 5, drawn alone, gets a Y range of 5 to 6.
  if (plan.YLow == plan.YHigh)
    plan.YHigh = plan.YLow + 1;
  plan.RangesSet = true;
  return plan;
}
