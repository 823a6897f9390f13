/*
 * Converts millimetres to device pixels and fits a graph canvas's view into new world limits
 * before setting them.
 */
#include "KnDrawUtils.h"

#include <QPaintDevice>
#include <cmath>

TKGraphLimitsCanvas::~TKGraphLimitsCanvas() = default;

int MmToPixelsY(const QPaintDevice* device, double mm)
{
  if (!device)
    return 0;
  // The factor is 1 / 25.4. At 96 dpi, 10 mm give 37.8 and so 38 pixels.
  return int(std::nearbyint(device->logicalDpiY() * 0.0393700787401575 * mm));
}

void SetGraphLimits(TKGraphLimitsCanvas& graph, double left, double right, double top, double bottom)
{
  // The view only shrinks: with limits 10 to 80, a view of 0 to 100 becomes 10 to 80, while 20 to
  // 50 stays.
  if (graph.WViewLeft() < left)
    graph.SetWViewLeft(left);
  if (graph.WViewRight() > right)
    graph.SetWViewRight(right);
  graph.SetWLimitsLeft(left);
  graph.SetWLimitsRight(right);
  SetGraphLimitsY(graph, top, bottom);
}

void SetGraphLimitsY(TKGraphLimitsCanvas& graph, double top, double bottom)
{
  if (!graph.IsYReversed())
  {
    if (graph.WViewTop() < top)
      graph.SetWViewTop(top);
    if (graph.WViewBottom() > bottom)
      graph.SetWViewBottom(bottom);
  }
  else
  {
    // Here top is the larger value, so the comparisons turn round: with limits 5 to -20, a view
    // top of 8 comes down to 5.
    if (graph.WViewTop() > top)
      graph.SetWViewTop(top);
    if (graph.WViewBottom() < bottom)
      graph.SetWViewBottom(bottom);
  }
  graph.SetWLimitsTop(top);
  graph.SetWLimitsBottom(bottom);
  graph.Redraw();
}
