/*
 * Checks whether an axis range can be scaled and converts between world values and pixels along
 * one axis. CalcAxisScale has to run first for the current range, size and direction, because both
 * conversions read the validity, factor and offset it stores. AxisTransform applies the logarithm
 * or root that AxisPixelToWorld undoes with exp or a square, so a change to one needs the matching
 * change in the other. Both conversions take the axis settings and the direction again, which must
 * be the ones the scale was calculated with.
 */
#include "UIChartScale.h"

#include <algorithm>
#include <cmath>

bool IsAxisValid(const TChartAxisSettings& axis)
{
  const double lo = axis.RangeLo;
  const double hi = axis.RangeHi;
  // A non-finite end or span cannot be scaled; such an axis shows its message instead.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(hi - lo))
    return false;
  switch (axis.Scale)
  {
  case asLog10:
    if (hi <= 0 || lo <= 0 || axis.LabelType == ftDateTime)
      return false;
    break;
  case asRoot:
    if (hi < 0 || lo < 0 || axis.LabelType == ftDateTime)
      return false;
    break;
  case asLinear:
    if (!axis.TickAutoDistance && !(axis.TickDistance > 0 && std::isfinite(axis.TickDistance)))
      return false;
    break;
  }
  return std::fabs(hi - lo) >= ChartTinyRange;
}

double AxisTransform(TAxisScale scale, double value)
{
  switch (scale)
  {
  case asLog10:
    return std::log(value);
  case asRoot:
    return std::sqrt(value);
  default:
    return value;
  }
}

void CalcAxisScale(TChartAxisScale& scale, const TChartAxisSettings& axis, int size, bool vertical)
{
  scale.Valid = IsAxisValid(axis);
  scale.Factor = 0.0;
  scale.Offset = size / 2.0;
  if (!scale.Valid || size <= 0)
    return;
  const double fLo = AxisTransform(axis.Scale, axis.RangeLo);
  const double fHi = AxisTransform(axis.Scale, axis.RangeHi);
  const double span = fHi - fLo;
  // Ends that differ can still share one logarithm or root.
  if (span == 0 || !std::isfinite(size / span))
    return;
  if (vertical)
  {
    // Pixels count downwards, so the factor is negative: for 0..100 on 200 pixels it is -2 with
    // offset 200, which puts 0 at pixel 200 and 100 at pixel 0.
    scale.Factor = -size / span;
    scale.Offset = size * fHi / span;
  }
  else
  {
    scale.Factor = size / span;
    scale.Offset = -size * fLo / span;
  }
}

int AxisWorldToPixel(const TChartAxisScale& scale, const TChartAxisSettings& axis, bool vertical,
                     const TChartAxisEdges& edges, double value)
{
  double pixel = scale.Offset;
  if (scale.Valid && !std::isnan(value))
  {
    const bool forward = axis.RangeHi >= axis.RangeLo;
    const bool belowLog = axis.Scale == asLog10 && value <= ChartTinyRange;
    const bool belowRoot = axis.Scale == asRoot && value < 0;
    if (belowLog || belowRoot)
    {
      const int edge = belowLog ? edges.Log : edges.Root;
      pixel = vertical ? (forward ? edge : 0) : (forward ? 0 : edge);
    }
    else
      pixel = scale.Offset + AxisTransform(axis.Scale, value) * scale.Factor;
  }
  // An infinite value times a zero factor is NaN, which std::clamp would hand on to the cast to
  // int.
  if (std::isnan(pixel))
    pixel = scale.Offset;
  pixel = std::clamp(pixel, -2147483647.0, 2147483647.0);
  return int(std::nearbyint(pixel));
}

double AxisPixelToWorld(const TChartAxisScale& scale, const TChartAxisSettings& axis, bool vertical, int pixel)
{
  if (!scale.Valid || scale.Factor == 0)
    return 0.0;
  const double t = (pixel - scale.Offset) / scale.Factor;
  switch (axis.Scale)
  {
  case asLog10:
  {
    const double value = std::exp(t);
    return std::isfinite(value) ? value : 0.0;
  }
  case asRoot:
    if (vertical ? pixel - scale.Offset >= 0 : pixel - scale.Offset != 0)
      return t * t;
    return 0.0;
  default:
    return t;
  }
}
