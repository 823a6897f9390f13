#pragma once
// World-to-pixel transforms of the chart's axes: validity of a range for its scale, the
// factor and offset of each axis, and the conversions both ways. Pixel = offset +
// f(value) x factor, with f the identity, the natural logarithm or the square root.

#include "UIChartTypes.h"

// The smallest meaningful range.
inline constexpr double ChartTinyRange = 1e-30;

struct TChartAxisScale
{
  bool Valid = true;
  double Factor = 0.0;
  double Offset = 0.0;
};

// The pixels a value below the low edge of a logarithmic (at most ChartTinyRange) or
// square-root (negative) axis maps to: on the X axis the edge of a reversed axis (forward
// ones map to 0), on the Y axis the edge of a forward axis (reversed ones map to 0).
struct TChartAxisEdges
{
  int Log = 0;
  int Root = 0;
};

// Whether the range suits the scale: ends finite and apart by at least ChartTinyRange; a
// logarithmic axis needs positive ends, a square-root axis non-negative ones, neither takes
// date-time labels; a fixed tick distance must be finite and positive.
bool IsAxisValid(const TChartAxisSettings& axis);

// f of the scale.
double AxisTransform(TAxisScale scale, double value);

// Factor and offset for a plot of Size pixels; a vertical axis runs upwards. An invalid axis,
// an empty plot or a span f cannot resolve maps every value to the middle.
void CalcAxisScale(TChartAxisScale& scale, const TChartAxisSettings& axis, int size, bool vertical);

// The pixel of a value: limited to +-2147483647 and rounded half to even. NaN gives the
// offset; on an invalid axis every value gives the offset, the middle.
int AxisWorldToPixel(const TChartAxisScale& scale, const TChartAxisSettings& axis, bool vertical,
                     const TChartAxisEdges& edges, double value);
// The world value of a pixel; 0 where the transform cannot be inverted (a zero factor, a
// logarithm that overflows).
double AxisPixelToWorld(const TChartAxisScale& scale, const TChartAxisSettings& axis, bool vertical, int pixel);
