#pragma once
// The chart's display list: drawing commands in world coordinates that every painting
// replays through the current scales, so zooming and panning never touch the data. The last
// node is always an empty sentinel; appending fills it in place and adds a new one.

#include "UIChartCanvas.h"
#include "UIChartTypes.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

enum TChartNodeKind : uint8_t
{
  nkSentinel = 0,
  nkPoint = 1,
  nkSegment = 2,
  nkLineTo = 3,
  nkFilledBox = 4,
  nkFramedBox = 5,
  nkBar = 6,
  nkText = 7,
  nkMoveTo = 8,
  nkEllipse = 9
};

struct TChartNode
{
  // World position: first corner of boxes and segments, centre of an ellipse.
  double X = 0.0;
  double Y = 0.0;
  TColor Color = 0;
  uint8_t LineWidth = 1;
  uint8_t LineStyle = psSolid;
  // 0 the data font, 1..255 a spare font.
  uint8_t FontIndex = 0;
  TChartNodeKind Kind = nkSentinel;
  // Point: marker shape 0..34 and the selection mark.
  uint8_t Marker = 0;
  bool Selected = false;
  // Segment and boxes: second corner; boxes, bars and ellipses: fill colour.
  double X2 = 0.0;
  double Y2 = 0.0;
  TColor FillColor = 0;
  // Framed box: frame style 0..3 and its two colours.
  uint8_t FrameStyle = 0;
  TColor FrameColor1 = 0;
  TColor FrameColor2 = 0;
  // Bar: depth in pixels and its angle in degrees.
  int Depth = 0;
  int DepthAngle = 0;
  // Text: the text, its font size and its alignment (0..2 each way).
  QString Text;
  int FontSize = 0;
  uint8_t HAlign = 0;
  uint8_t VAlign = 0;
  // Ellipse: radii in world units.
  double RX = 0.0;
  double RY = 0.0;
};

class TChartDisplayList
{
public:
  TChartDisplayList();

  // Only the sentinel remains.
  void Clear();
  // Fills the sentinel with Node and appends a new sentinel; returns its index.
  int Append(const TChartNode& node);
  // Every node, the sentinel last.
  const std::vector<TChartNode>& Nodes() const { return FNodes; }
  // Nodes before the sentinel.
  int Count() const { return int(FNodes.size()) - 1; }

private:
  std::vector<TChartNode> FNodes;
};

// What the replay asks of its chart.
class TChartReplayHost
{
public:
  virtual ~TChartReplayHost();
  // World position to pixels relative to the plot's top-left corner.
  virtual QPoint WorldToPlot(double x, double y) const = 0;
  virtual void DrawGrid(TChartCanvas& canvas) = 0;
  virtual void DrawMarker(TChartCanvas& canvas, int shape, TColor color, int width, int height, int x, int y) = 0;
  virtual void DrawSelectionBox(TChartCanvas& canvas, int x, int y, TColor color, int width, int height) = 0;
  // Font index 0 is the data font, 1..255 the spare fonts.
  virtual TChartFont NodeFont(int index) const = 0;
};

struct TChartReplayOptions
{
  bool AxesValid = true;
  // Left, top, width and height of the plot on the canvas.
  QRect Plot;
  bool BlackAndWhite = false;
  bool WithGrid = false;
  int LineWidth = 1;
  TPenStyle LineStyle = psSolid;
  TColor ColorChart = 0xFFFFFF;
  TColor FrameColor = 0;
  int FrameLineWidth = 1;
  bool ShowOnBound = false;
  int MarkerWidth = 1;
  int MarkerHeight = 1;
  TColor ColorSelectionBox = 0;
  TColor TextBkColor = 0xFFFFFF;
  TTextBkg TextBkStyle = tbClear;
  // Integer pixel ratio of the device (1 on screen), for bar depths.
  int PixelRatioX = 1;
  int PixelRatioY = 1;
  // Device pixels per screen pixel for pen widths (1 on screen).
  int PenScale = 1;
};

// Transformed points are limited to this distance from the plot's corner.
inline constexpr int ChartReplayClamp = 30000;
// Consecutive line-tos are drawn in polylines of at most this many points.
inline constexpr int ChartPolylineBatch = 197;

// Draws the list onto the canvas, clipped to the plot: the grid first, then every node, then
// the plot frame. Nothing is drawn while an axis is invalid; a node with a NaN coordinate is
// left out.
void ReplayDisplayList(const TChartDisplayList& list, TChartCanvas& canvas, const TChartReplayOptions& options,
                       TChartReplayHost& host);
