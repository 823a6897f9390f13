#pragma once
// The world-to-pixel geometry of a graph canvas, without any widget: the world limits, the
// visible world rectangle (view), the canvas rectangle in pixels (the widget less its
// rulers, or the area of a printed page), the direction of world Y, equal X and Y scales
// unless deforming is allowed, point zoom, zoom to the limits with an undo stack, and grid
// snapping.
//
// World Y grows downwards unless IsYReversed; the canvas top shows the smaller of the two
// vertical view edges, or the larger one when reversed, whatever order they were written in.

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <vector>

struct TKWorldRect
{
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;

  double Width() const;
  double Height() const;
  bool operator==(const TKWorldRect& other) const = default;
};

class TKGraphView
{
public:
  TKGraphView();

  const TKWorldRect& Limits() const { return FLimits; }
  void SetLimits(const TKWorldRect& limits) { FLimits = limits; }
  const TKWorldRect& View() const { return FView; }
  // Writes the view; without deforming it widens so that the X and Y scales stay equal.
  void SetView(const TKWorldRect& view);

  bool IsYReversed() const { return FYReversed; }
  void SetYReversed(bool value) { FYReversed = value; }
  bool IsDeformOn() const { return FDeformOn; }
  // Switching deforming off makes the scales equal at once.
  void SetDeformOn(bool value);
  double ZoomFactor() const { return FZoomFactor; }
  void SetZoomFactor(double value) { FZoomFactor = value; }

  // The widget and its ruler sizes give the canvas: the widget less RulerOffsetX at the left
  // and RulerOffsetY at the top.
  void SetWidgetSize(const QSize& size);
  void SetRulerOffsets(int offsetX, int offsetY);
  int RulerOffsetX() const { return FOffsetX; }
  int RulerOffsetY() const { return FOffsetY; }
  QSize WidgetSize() const { return FWidgetSize; }
  // Or the canvas directly (a printed area).
  void SetCanvasRect(const QRectF& canvas);
  QRectF CanvasRect() const { return FCanvas; }

  // Pixels per world unit.
  double ScaleX() const;
  double ScaleY() const;
  double WorldToPixelX(double x) const;
  double WorldToPixelY(double y) const;
  double PixelToWorldX(double x) const;
  double PixelToWorldY(double y) const;
  // A distance of Count pixels in world units.
  double PixelsToWorldX(double count) const;
  double PixelsToWorldY(double count) const;
  QPointF WorldToPixel(const QPointF& world) const { return {WorldToPixelX(world.x()), WorldToPixelY(world.y())}; }
  QPointF PixelToWorld(const QPointF& pixel) const { return {PixelToWorldX(pixel.x()), PixelToWorldY(pixel.y())}; }

  // The view times ZoomFactor, centred on the world point.
  void ZoomAt(double x, double y);
  // The view becomes the world rectangle (a rubber band).
  void ZoomTo(const TKWorldRect& view);
  // The view becomes the limits.
  void ZoomLimits();
  // Back one zoom step; False when there is none.
  bool ZoomUndo();
  int ZoomUndoCount() const { return int(FUndo.size()); }
  // True when the view moved since the last ZoomLimits.
  bool IsZoomed() const { return FZoomed; }

  // Grid snapping.
  bool IsSnapOn() const { return FSnapOn; }
  void SetSnapOn(bool value) { FSnapOn = value; }
  double GridX() const { return FGridX; }
  double GridY() const { return FGridY; }
  void SetGrid(double gridX, double gridY);
  // The nearest grid line when snapping is on and the grid distance is positive.
  double SnapX(double x) const;
  double SnapY(double y) const;

private:
  void EqualizeScales();
  void RecomputeCanvas();
  void PushUndo();
  double TopEdge() const;
  double BottomEdge() const;

  TKWorldRect FLimits;
  TKWorldRect FView;
  bool FYReversed = false;
  bool FDeformOn = false;
  double FZoomFactor = 0.5;
  QSize FWidgetSize;
  int FOffsetX = 0;
  int FOffsetY = 0;
  QRectF FCanvas;
  std::vector<TKWorldRect> FUndo;
  bool FZoomed = false;
  bool FSnapOn = false;
  double FGridX = 1;
  double FGridY = 1;
};
