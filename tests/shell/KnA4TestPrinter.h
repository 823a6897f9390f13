#pragma once
// A4 at 100 dpi with an unprintable rim of 17 pixels: minimum margins of 5 mm at the top
// and left.

#include "KnPrintTarget.h"

inline TKImagePrintMetrics A4TestMetrics()
{
  TKImagePrintMetrics metrics;
  metrics.LogPixelsX = metrics.LogPixelsY = 100;
  metrics.PhysicalOffsetX = metrics.PhysicalOffsetY = 17;
  metrics.PhysicalWidth = 827;
  metrics.PhysicalHeight = 1169;
  metrics.HorzRes = 827 - 34;
  metrics.VertRes = 1169 - 34;
  return metrics;
}
