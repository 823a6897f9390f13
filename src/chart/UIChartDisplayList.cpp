/*
 * Keeps drawing nodes in a vector that ends in a sentinel, and replays them onto a canvas. A
 * replay clips to the plot, lets the host draw the grid, passes each node before the sentinel to
 * one dispatching method, and draws the plot frame last. The host turns world positions into
 * pixels. Line-to nodes are not drawn at once: they gather in a buffer that is drawn with whatever
 * pen the canvas holds at that moment. For that reason the buffer has to be flushed before the pen
 * changes or another kind of node draws.
 */
#include "UIChartDisplayList.h"

#include <algorithm>
#include <cmath>
#include <numbers>

TChartDisplayList::TChartDisplayList()
{
  // Append writes into the last element, so the sentinel has to exist before the first call.
  Clear();
}

void TChartDisplayList::Clear()
{
  FNodes.assign(1, TChartNode());
}

int TChartDisplayList::Append(const TChartNode& node)
{
  // The node is copied before the vector grows, so it may even refer to an element of this same
  // list. After the first Append the vector holds two nodes and Count() is 1, the index of the new
  // sentinel.
  FNodes.back() = node;
  FNodes.emplace_back();
  return Count();
}

TChartReplayHost::~TChartReplayHost() = default;

namespace
{
// Looks only at the fields the node's kind draws with, so a stray NaN in the radii of a box does
// not suppress it.
bool HasNaN(const TChartNode& node)
{
  if (std::isnan(node.X) || std::isnan(node.Y))
    return true;
  switch (node.Kind)
  {
  case nkSegment:
  case nkFilledBox:
  case nkFramedBox:
  case nkBar:
    return std::isnan(node.X2) || std::isnan(node.Y2);
  case nkEllipse:
    return std::isnan(node.RX) || std::isnan(node.RY);
  default:
    return false;
  }
}

// Lives for a single replay and holds references only, so canvas, options and host must outlive
// it.
class TReplay
{
public:
  TReplay(TChartCanvas& canvas, const TChartReplayOptions& options, TChartReplayHost& host)
    : FCanvas(canvas), FOptions(options), FHost(host)
  {
    // LineTo finds at most 196 points in the buffer and adds at most two to a non-empty one, so
    // 198 is the most it holds and it does not reallocate.
    FBuffer.reserve(ChartPolylineBatch + 3);
  }

  void Run(const TChartDisplayList& list)
  {
    const QRect& plot = FOptions.Plot;
    FCanvas.SaveClip();
    // The extra pixel keeps the frame's right and bottom lines inside the clip: with x 10 and
    // width 100 the right line is at 110 and the clip ends at 111.
    FCanvas.IntersectClipRect(plot.x(), plot.y(), plot.x() + plot.width() + 1, plot.y() + plot.height() + 1);
    if (FOptions.WithGrid)
      FHost.DrawGrid(FCanvas);

    // A list that begins with a line-to draws from the plot's top-left corner.
    FCurrent = plot.topLeft();
    FCanvas.MoveTo(FCurrent.x(), FCurrent.y());
    FPenColor = FOptions.ColorChart;
    FPenWidth = FOptions.LineWidth;
    FPenStyle = FOptions.LineStyle;
    // Comes after the grid, which gets the same canvas. LineTo and Node compare only with the pen
    // fields, so the canvas must agree with them from here on.
    ApplyPen();
    FCanvas.SetBrush(FOptions.ColorChart, true);

    const std::vector<TChartNode>& nodes = list.Nodes();
    // Leaves out the sentinel; written as i + 1 because size() - 1 would wrap around on an empty
    // vector.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
      Node(nodes[i]);
    // The last run of line-tos must be drawn with its own pen, before the frame sets another.
    Flush();

    FCanvas.SetPen(FOptions.FrameColor, Scaled(1), psSolid);
    const int right = plot.x() + plot.width();
    const int bottom = plot.y() + plot.height();
    FCanvas.Polyline({plot.topLeft(), QPoint(right, plot.y()), QPoint(right, bottom), QPoint(plot.x(), bottom),
                      plot.topLeft()});
    FCanvas.RestoreClip();
  }

private:
  // A method that sets the canvas pen directly has to end with this call, as FramedBox and Bar do,
  // or later line-tos would be drawn with the wrong pen.
  void ApplyPen() { FCanvas.SetPen(FPenColor, Scaled(FPenWidth), FPenStyle); }
  // Widths in screen pixels become device pixels; a width of 0 draws as 1 on screen.
  int Scaled(int width) const { return std::max(width, 1) * std::max(FOptions.PenScale, 1); }

  void SetPenColor(TColor color)
  {
    FPenColor = color;
    ApplyPen();
  }

  void Flush()
  {
    // A single point is only the start of a run and draws nothing. FCurrent survives the clearing,
    // so the next LineTo can pick up from it.
    if (FBuffer.size() > 1)
      FCanvas.Polyline(FBuffer);
    FBuffer.clear();
  }

  QPoint Transform(double x, double y) const
  {
    const QPoint p = FHost.WorldToPlot(x, y);
    // The limit applies to each axis before the plot's origin is added: with the plot at x 50, a
    // pixel position of 100000 becomes 30050.
    return QPoint(FOptions.Plot.x() + std::clamp(p.x(), -ChartReplayClamp, ChartReplayClamp),
                  FOptions.Plot.y() + std::clamp(p.y(), -ChartReplayClamp, ChartReplayClamp));
  }

  // Moves the ends of a segment that lie beyond the plot's top or bottom onto that edge.
  void ClipVertically(QPoint& start, QPoint& end) const
  {
    const int top = FOptions.Plot.y() + FOptions.FrameLineWidth;
    const int bottom = FOptions.Plot.y() + FOptions.Plot.height() - FOptions.FrameLineWidth;
    // These are references into the caller's points, so moving l or r changes start or end
    // directly.
    QPoint& l = end.x() < start.x() ? end : start;
    QPoint& r = end.x() < start.x() ? start : end;
    auto above = [&](const QPoint& p) { return p.y() < top; };
    auto below = [&](const QPoint& p) { return p.y() > bottom; };
    // A segment wholly beyond an edge is not dropped but runs flat along that edge.
    if (above(l) && above(r))
    {
      l.setY(top);
      r.setY(top);
      return;
    }
    if (below(l) && below(r))
    {
      l.setY(bottom);
      r.setY(bottom);
      return;
    }
    auto crossing = [&](int edge) {
      // With top 10, a line from (0, -10) to (100, 30) gives t = 20 / 40 = 0.5 and crosses at (50,
      // 10). The conditions below call this only when the two ends lie on different sides of the
      // edge, so the divisor is not zero.
      const double t = double(edge - l.y()) / double(r.y() - l.y());
      return QPoint(l.x() + int(std::nearbyint((r.x() - l.x()) * t)), edge);
    };
    if (above(l) && r.y() > top)
      l = crossing(top);
    else if (below(l) && r.y() < bottom)
      l = crossing(bottom);
    else if (above(r) && l.y() > top)
      r = crossing(top);
    else if (below(r) && l.y() < bottom)
      r = crossing(bottom);
  }

  void LineTo(const TChartNode& node, TColor color)
  {
    if (color != FPenColor)
    {
      // The points gathered so far belong to the old colour. The new run starts again at FCurrent,
      // so the line stays connected.
      Flush();
      SetPenColor(color);
    }
    const QPoint target = Transform(node.X, node.Y);
    QPoint start = FCurrent;
    QPoint end = target;
    if (FOptions.ShowOnBound)
      ClipVertically(start, end);
    // A start moved onto an edge becomes a vertex of its own after the current position.
    if (FBuffer.empty())
      FBuffer.push_back(FCurrent);
    if (FBuffer.back() != start)
      FBuffer.push_back(start);
    FBuffer.push_back(end);
    if (int(FBuffer.size()) >= ChartPolylineBatch)
    {
      Flush();
      // The last point also opens the next batch; without it there would be a gap between two
      // polylines.
      FBuffer.push_back(end);
    }
    // Keeps the unclipped target, so that the next segment's crossing is computed from the real
    // position and not from the edge.
    FCurrent = target;
  }

  // Two corners as left, top, right, bottom, the larger of each pair one further so that
  // both corner pixels belong to the box.
  static void SpanCorners(const QPoint& a, const QPoint& b, int& l, int& t, int& r, int& bt)
  {
    // Corners (10, 20) and (30, 5) give left 10, top 5, right 31 and bottom 21.
    l = std::min(a.x(), b.x());
    r = std::max(a.x(), b.x()) + 1;
    t = std::min(a.y(), b.y());
    bt = std::max(a.y(), b.y()) + 1;
  }

  void FramedBox(const TChartNode& node)
  {
    const QPoint a = Transform(node.X, node.Y);
    const QPoint b = Transform(node.X2, node.Y2);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    FCanvas.SetPen(node.FillColor, Scaled(1), psSolid);
    FCanvas.SetBrush(node.FillColor, true);
    FCanvas.Rectangle(l, t, r, bt);
    // Styles 1 and 3 exchange the two frame colours; styles 2 and 3 draw a second frame one pixel
    // further in.
    const bool swapped = node.FrameStyle == 1 || node.FrameStyle == 3;
    const TColor leftTop = swapped ? node.FrameColor2 : node.FrameColor1;
    const TColor rightBottom = swapped ? node.FrameColor1 : node.FrameColor2;
    const int lines = node.FrameStyle >= 2 ? 2 : 1;
    for (int i = 0; i < lines; ++i)
    {
      FCanvas.SetPen(leftTop, Scaled(1), psSolid);
      FCanvas.Polyline({QPoint(l + i, bt - i), QPoint(l + i, t + i), QPoint(r - i, t + i)});
      FCanvas.SetPen(rightBottom, Scaled(1), psSolid);
      FCanvas.Polyline({QPoint(r - i, t + i), QPoint(r - i, bt - i), QPoint(l + i, bt - i)});
    }
    ApplyPen();
  }

  void Bar(const TChartNode& node, TColor color)
  {
    const QPoint a = Transform(node.X, node.Y);
    const QPoint b = Transform(node.X2, node.Y2);
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), bt = std::max(a.y(), b.y());
    const double angle = node.DepthAngle * std::numbers::pi / 180.0;
    // Rounded first and scaled afterwards, so device offsets are whole multiples of the screen's:
    // depth 10 at 45 degrees gives 7, and 70 at a pixel ratio of 10. The vertical offset is
    // negative because y grows downwards.
    const int dx = int(std::nearbyint(std::cos(angle) * node.Depth)) * FOptions.PixelRatioX;
    const int dy = -int(std::nearbyint(std::sin(angle) * node.Depth)) * FOptions.PixelRatioY;
    FCanvas.SetPen(color, Scaled(1), psSolid);
    FCanvas.SetBrush(node.FillColor, true);
    FCanvas.Polygon({QPoint(l, t), QPoint(l + dx, t + dy), QPoint(r + dx, t + dy), QPoint(r, t)});
    // Beyond 90 degrees the depth leans to the left, so the left side face is the one that shows.
    const int side = node.DepthAngle > 90 ? l : r;
    FCanvas.Polygon({QPoint(side, t), QPoint(side + dx, t + dy), QPoint(side + dx, bt + dy), QPoint(side, bt)});
    // The front comes last and covers the edges it shares with the top and side faces.
    FCanvas.Rectangle(l, t, r, bt);
    ApplyPen();
  }

  void Text(const TChartNode& node, TColor color)
  {
    TChartFont font = FHost.NodeFont(node.FontIndex);
    if (node.FontSize > 0)
      font.Font.setPointSize(node.FontSize);
    font.Color = color;
    FCanvas.SetFont(font);
    FCanvas.SetTextAlign(taLeft, taTop);
    FCanvas.SetTextBackground(FOptions.TextBkColor, FOptions.TextBkStyle == tbSolid);
    // Measured after SetFont, since the alignment below depends on the extent in this font. At x
    // 100 a text 40 wide starts at 80 when centred and at 60 when right-aligned.
    const QSize extent = FCanvas.TextExtent(node.Text);
    const QPoint p = Transform(node.X, node.Y);
    const int x = node.HAlign == 1 ? p.x() - extent.width() / 2 : node.HAlign == 2 ? p.x() - extent.width() : p.x();
    const int y = node.VAlign == 1 ? p.y() - extent.height() / 2 : node.VAlign == 2 ? p.y() - extent.height() : p.y();
    FCanvas.TextOut(x, y, node.Text);
  }

  void Node(const TChartNode& node)
  {
    // A skipped line-to leaves FCurrent alone, so the next valid one draws straight from the last
    // valid position.
    if (HasNaN(node))
      return;
    const TColor color = FOptions.BlackAndWhite ? 0 : node.Color;
    // Only width and style are handled here; each kind sets its colour itself. Line-tos with an
    // unchanged pen therefore stay in one batch.
    if (node.LineWidth != FPenWidth || TPenStyle(node.LineStyle) != FPenStyle)
    {
      Flush();
      FPenWidth = node.LineWidth;
      FPenStyle = TPenStyle(node.LineStyle);
      ApplyPen();
    }
    switch (node.Kind)
    {
    case nkMoveTo:
      Flush();
      FCurrent = Transform(node.X, node.Y);
      FCanvas.MoveTo(FCurrent.x(), FCurrent.y());
      break;
    case nkLineTo:
      LineTo(node, color);
      break;
    case nkPoint:
    {
      Flush();
      SetPenColor(color);
      const QPoint p = Transform(node.X, node.Y);
      if (node.Marker >= 1 && node.Marker <= 34)
        FHost.DrawMarker(FCanvas, node.Marker, color, FOptions.MarkerWidth, FOptions.MarkerHeight, p.x(), p.y());
      else
        FCanvas.SetPixel(p.x(), p.y(), color);
      if (node.Selected)
        FHost.DrawSelectionBox(FCanvas, p.x(), p.y(), FOptions.ColorSelectionBox, FOptions.MarkerWidth,
                               FOptions.MarkerHeight);
      break;
    }
    case nkSegment:
    {
      Flush();
      SetPenColor(color);
      FCanvas.SetBrush(FOptions.ColorChart, true);
      const QPoint a = Transform(node.X, node.Y);
      const QPoint b = Transform(node.X2, node.Y2);
      // Both ends can fall on the same pixel at small scales; the segment then still shows as a
      // dot.
      if (a == b)
        FCanvas.SetPixel(a.x(), a.y(), color);
      else
        FCanvas.Polyline({a, b});
      break;
    }
    case nkFilledBox:
    case nkEllipse:
    {
      Flush();
      SetPenColor(color);
      FCanvas.SetBrush(node.FillColor, true);
      const bool box = node.Kind == nkFilledBox;
      // An ellipse is turned into the corners of its bounding box: centre (5, 5) with radii 2 and
      // 1 gives (3, 6) and (7, 4).
      const QPoint a = box ? Transform(node.X, node.Y) : Transform(node.X - node.RX, node.Y + node.RY);
      const QPoint b = box ? Transform(node.X2, node.Y2) : Transform(node.X + node.RX, node.Y - node.RY);
      if (a == b)
      {
        FCanvas.SetPixel(a.x(), a.y(), color);
        break;
      }
      int l, t, r, bt;
      SpanCorners(a, b, l, t, r, bt);
      if (box)
        FCanvas.Rectangle(l, t, r, bt);
      else
        FCanvas.Ellipse(l, t, r, bt);
      break;
    }
    case nkFramedBox:
      Flush();
      FramedBox(node);
      break;
    case nkBar:
      Flush();
      Bar(node, color);
      break;
    case nkText:
      Flush();
      Text(node, color);
      break;
    default:
      break;
    }
  }

  TChartCanvas& FCanvas;
  const TChartReplayOptions& FOptions;
  TChartReplayHost& FHost;
  std::vector<QPoint> FBuffer;
  // Unclipped canvas position. Only move-to and line-to nodes change it, so a marker between two
  // line-tos does not break the line.
  QPoint FCurrent;
  TColor FPenColor = 0;
  int FPenWidth = 1;
  TPenStyle FPenStyle = psSolid;
};
} // namespace

void ReplayDisplayList(const TChartDisplayList& list, TChartCanvas& canvas, const TChartReplayOptions& options,
                       TChartReplayHost& host)
{
  if (!options.AxesValid)
    return;
  TReplay(canvas, options, host).Run(list);
}
