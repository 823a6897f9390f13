#pragma once
// The members of the graph-canvas control that the graph window's view controller uses, so
// tests can give the controller a canvas of their own; TKGraphCtrlCanvas forwards to the
// control.

#include "KnDrawUtils.h"
#include "KnUtils.h"

#include <QImage>
#include <QRect>

class TUIGraphCtrl;

class TKGraphCanvas : public TKGraphLimitsCanvas
{
public:
  virtual double WLimitsLeft() const = 0;
  virtual double WLimitsRight() const = 0;
  virtual double WLimitsTop() const = 0;
  virtual double WLimitsBottom() const = 0;
  virtual bool IsDeformOn() const = 0;
  virtual void SetIsDeformOn(bool value) = 0;
  virtual double ZoomFactor() const = 0;
  virtual void SetZoomFactor(double value) = 0;
  virtual void SetHasHRuler(bool value) = 0;
  virtual void SetHasVRuler(bool value) = 0;
  virtual void SetIsGridOn(bool value) = 0;
  virtual void SetGridX(double value) = 0;
  virtual void SetGridY(double value) = 0;
  virtual void SetIsSnapOn(bool value) = 0;
  virtual void SetCursorType(int value) = 0;
  // One of the registered cursors (-92 ... -97), or 0 for the canvas's own.
  virtual void SetModeCursor(int cursorNumber) = 0;
  // The state read when the same-scale option changes: the view differs from the limits.
  virtual bool IsZoomed() const = 0;

  virtual void ZoomAt(double x, double y) = 0;
  virtual void ZoomLimits() = 0;
  virtual void ZoomUndo() = 0;
  virtual int ZoomUndoCount() const = 0;
  virtual void StartZoomRectangle() = 0;
  virtual void CancelZoomRectangle() = 0;
  virtual bool IsZoomRectangleDone() const = 0;
  // True while the canvas runs a mouse operation of its own.
  virtual bool IsBusy() const = 0;
  virtual bool IsPrinting() const = 0;

  virtual double MouseWorldX() const = 0;
  virtual double MouseWorldY() const = 0;
  virtual int WorldToPixelX(double x) const = 0;
  virtual int WorldToPixelY(double y) const = 0;
  virtual double PixelToWorldX(int x) const = 0;
  virtual double PixelToWorldY(int y) const = 0;
  virtual int RulerOffsetX() const = 0;
  virtual int RulerOffsetY() const = 0;

  virtual void Refresh() = 0;
  // Asks for a new paint later (never paints from inside the caller).
  virtual void Invalidate() = 0;
  virtual void InvalidatePixels(const QRect& rect) = 0;
  virtual void SetCanvasVisible(bool value) = 0;
  // Lowers and raises the height by one pixel, so the layout is done again.
  virtual void Relayout() = 0;

  virtual void BeginDirect() = 0;
  virtual void EndDirect() = 0;
  virtual int LineStyle() const = 0;
  virtual void SetLineStyle(int value) = 0;
  virtual int LineWidth() const = 0;
  virtual void SetLineWidth(int value) = 0;
  virtual int GetPenMode() const = 0;
  virtual void SetPenMode(int mode) = 0;
  virtual TColor ColorCanvasForeground() const = 0;
  virtual void SetColorCanvasForeground(TColor value) = 0;
  virtual void MoveToWorld(double x, double y) = 0;
  virtual void LineToWorld(double x, double y) = 0;
  virtual void MoveToPixel(int x, int y) = 0;
  virtual void LineToPixel(int x, int y) = 0;
  virtual void DrawBox(int x1, int y1, int x2, int y2) = 0;
  virtual void DrawPicture(double x1, double y1, double x2, double y2, const QImage& picture) = 0;
};
