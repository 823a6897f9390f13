/*
 * Works out where world points land on the canvas and which part of the world is visible. Widget
 * size and ruler offsets pass through RecomputeCanvas into SetCanvasRect, while zooms and undo
 * steps pass through SetView; both paths make the scales equal unless deforming is on. Scales are
 * not stored but derived from the current view and canvas at each conversion, so they follow a
 * change at once. Zooms save the old view on the undo stack before they replace it.
 */
#include "KnGraphView.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t MaxUndoSteps = 100;

// A grid of zero or less leaves the value as it is and avoids a division by zero. With grid 0.5,
// 1.3 becomes round(2.6) * 0.5 = 1.5.
double SnapTo(double value, double grid)
{
  return grid > 0 ? std::round(value / grid) * grid : value;
}
} // namespace

double TKWorldRect::Width() const
{
  return std::abs(Right - Left);
}

double TKWorldRect::Height() const
{
  return std::abs(Bottom - Top);
}

TKGraphView::TKGraphView()
{
  FLimits = {0, 0, 10, 10};
  FView = FLimits;
}

void TKGraphView::SetView(const TKWorldRect& view)
{
  FView = view;
  FZoomed = true;
  if (!FDeformOn)
    EqualizeScales();
}

void TKGraphView::SetDeformOn(bool value)
{
  FDeformOn = value;
  if (!FDeformOn)
    EqualizeScales();
}

void TKGraphView::SetWidgetSize(const QSize& size)
{
  FWidgetSize = size;
  RecomputeCanvas();
}

void TKGraphView::SetRulerOffsets(int offsetX, int offsetY)
{
  FOffsetX = offsetX;
  FOffsetY = offsetY;
  RecomputeCanvas();
}

void TKGraphView::SetCanvasRect(const QRectF& canvas)
{
  FCanvas = canvas;
  if (!FDeformOn)
    EqualizeScales();
}

void TKGraphView::RecomputeCanvas()
{
  // Rulers larger than the widget give an empty canvas instead of a negative size.
  SetCanvasRect(QRectF(FOffsetX, FOffsetY, std::max(0, FWidgetSize.width() - FOffsetX),
                       std::max(0, FWidgetSize.height() - FOffsetY)));
}

// Widens the narrower direction of the view about its centre.
void TKGraphView::EqualizeScales()
{
  const double w = FView.Width(), h = FView.Height();
  if (FCanvas.width() <= 0 || FCanvas.height() <= 0 || w <= 0 || h <= 0)
    return;
  const double sx = FCanvas.width() / w, sy = FCanvas.height() / h;
  // The tolerance is relative to the larger scale, so rounding left by an earlier widening does
  // not start another.
  if (std::abs(sx - sy) <= 1e-12 * std::max(sx, sy))
    return;
  if (sx > sy)
  {
    // A 10 by 10 view on 200 by 100 pixels has sx 20 and sy 10, so its width grows to 200 / 10 =
    // 20. The sign keeps the order in which the edges were written.
    const double half = FCanvas.width() / sy / 2, centre = (FView.Left + FView.Right) / 2;
    const double sign = FView.Right >= FView.Left ? 1 : -1;
    FView.Left = centre - sign * half;
    FView.Right = centre + sign * half;
  }
  else
  {
    const double half = FCanvas.height() / sx / 2, centre = (FView.Top + FView.Bottom) / 2;
    const double sign = FView.Bottom >= FView.Top ? 1 : -1;
    FView.Top = centre - sign * half;
    FView.Bottom = centre + sign * half;
  }
}

double TKGraphView::TopEdge() const
{
  return FYReversed ? std::max(FView.Top, FView.Bottom) : std::min(FView.Top, FView.Bottom);
}

double TKGraphView::BottomEdge() const
{
  return FYReversed ? std::min(FView.Top, FView.Bottom) : std::max(FView.Top, FView.Bottom);
}

double TKGraphView::ScaleX() const
{
  const double w = FView.Width();
  // An empty view or canvas gives 1, so PixelToWorldX has no zero to divide by.
  return w > 0 && FCanvas.width() > 0 ? FCanvas.width() / w : 1.0;
}

double TKGraphView::ScaleY() const
{
  const double h = FView.Height();
  return h > 0 && FCanvas.height() > 0 ? FCanvas.height() / h : 1.0;
}

double TKGraphView::WorldToPixelX(double x) const
{
  return FCanvas.left() + (x - std::min(FView.Left, FView.Right)) * ScaleX();
}

double TKGraphView::WorldToPixelY(double y) const
{
  // With Y reversed, a view of 0 to 10 on 100 pixels has its top edge at 10; y = 8 gives an offset
  // of -20, negated to 20 pixels down.
  const double offset = (y - TopEdge()) * ScaleY();
  return FCanvas.top() + (FYReversed ? -offset : offset);
}

double TKGraphView::PixelToWorldX(double x) const
{
  return std::min(FView.Left, FView.Right) + (x - FCanvas.left()) / ScaleX();
}

double TKGraphView::PixelToWorldY(double y) const
{
  const double offset = (y - FCanvas.top()) / ScaleY();
  return TopEdge() + (FYReversed ? -offset : offset);
}

double TKGraphView::PixelsToWorldX(double count) const
{
  return count / ScaleX();
}

double TKGraphView::PixelsToWorldY(double count) const
{
  return count / ScaleY();
}

void TKGraphView::PushUndo()
{
  FUndo.push_back(FView);
  // Beyond 100 steps the oldest view is dropped.
  if (FUndo.size() > MaxUndoSteps)
    FUndo.erase(FUndo.begin());
}

void TKGraphView::ZoomAt(double x, double y)
{
  PushUndo();
  // The signed width, not Width(), keeps reversed edges reversed.
  const double halfW = (FView.Right - FView.Left) * FZoomFactor / 2;
  const double halfH = (FView.Bottom - FView.Top) * FZoomFactor / 2;
  SetView({x - halfW, y - halfH, x + halfW, y + halfH});
}

void TKGraphView::ZoomTo(const TKWorldRect& view)
{
  PushUndo();
  SetView(view);
}

void TKGraphView::ZoomLimits()
{
  PushUndo();
  SetView(FLimits);
  // SetView has just marked the view as zoomed, so the flag is cleared after it.
  FZoomed = false;
}

bool TKGraphView::ZoomUndo()
{
  if (FUndo.empty())
    return false;
  const TKWorldRect previous = FUndo.back();
  FUndo.pop_back();
  SetView(previous);
  return true;
}

void TKGraphView::SetGrid(double gridX, double gridY)
{
  FGridX = gridX;
  FGridY = gridY;
}

double TKGraphView::SnapX(double x) const
{
  return FSnapOn ? SnapTo(x, FGridX) : x;
}

double TKGraphView::SnapY(double y) const
{
  return FSnapOn ? SnapTo(y, FGridY) : y;
}
