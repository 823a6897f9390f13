#pragma once
// The members of the graph-canvas control that the graph window's view controller uses, so
// tests can give the controller a canvas of their own; TKGraphCtrlCanvas forwards to the
// control.

#include "KnDrawUtils.h"
#include "KnUtils.h"

#include <QCursor>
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

// The graph-canvas control behind the interface.
class TKGraphCtrlCanvas : public TKGraphCanvas
{
public:
  explicit TKGraphCtrlCanvas(TUIGraphCtrl& control) : FControl(control) {}

  double WViewLeft() const override;
  void SetWViewLeft(double value) override;
  double WViewRight() const override;
  void SetWViewRight(double value) override;
  double WViewTop() const override;
  void SetWViewTop(double value) override;
  double WViewBottom() const override;
  void SetWViewBottom(double value) override;
  void SetWLimitsLeft(double value) override;
  void SetWLimitsRight(double value) override;
  void SetWLimitsTop(double value) override;
  void SetWLimitsBottom(double value) override;
  bool IsYReversed() const override;
  void Redraw() override;
  double WLimitsLeft() const override;
  double WLimitsRight() const override;
  double WLimitsTop() const override;
  double WLimitsBottom() const override;
  bool IsDeformOn() const override;
  void SetIsDeformOn(bool value) override;
  double ZoomFactor() const override;
  void SetZoomFactor(double value) override;
  void SetHasHRuler(bool value) override;
  void SetHasVRuler(bool value) override;
  void SetIsGridOn(bool value) override;
  void SetGridX(double value) override;
  void SetGridY(double value) override;
  void SetIsSnapOn(bool value) override;
  void SetCursorType(int value) override;
  void SetModeCursor(int cursorNumber) override;
  bool IsZoomed() const override;
  void ZoomAt(double x, double y) override;
  void ZoomLimits() override;
  void ZoomUndo() override;
  int ZoomUndoCount() const override;
  void StartZoomRectangle() override;
  void CancelZoomRectangle() override;
  bool IsZoomRectangleDone() const override;
  bool IsBusy() const override;
  bool IsPrinting() const override;
  double MouseWorldX() const override;
  double MouseWorldY() const override;
  int WorldToPixelX(double x) const override;
  int WorldToPixelY(double y) const override;
  double PixelToWorldX(int x) const override;
  double PixelToWorldY(int y) const override;
  int RulerOffsetX() const override;
  int RulerOffsetY() const override;
  void Refresh() override;
  void Invalidate() override;
  void InvalidatePixels(const QRect& rect) override;
  void SetCanvasVisible(bool value) override;
  void Relayout() override;
  void BeginDirect() override;
  void EndDirect() override;
  int LineStyle() const override;
  void SetLineStyle(int value) override;
  int LineWidth() const override;
  void SetLineWidth(int value) override;
  int GetPenMode() const override;
  void SetPenMode(int mode) override;
  TColor ColorCanvasForeground() const override;
  void SetColorCanvasForeground(TColor value) override;
  void MoveToWorld(double x, double y) override;
  void LineToWorld(double x, double y) override;
  void MoveToPixel(int x, int y) override;
  void LineToPixel(int x, int y) override;
  void DrawBox(int x1, int y1, int x2, int y2) override;
  void DrawPicture(double x1, double y1, double x2, double y2, const QImage& picture) override;

private:
  TUIGraphCtrl& FControl;
};

// The graph window's registered cursors: -92 edit, -93 pan, -94 zoom in, -95 zoom out,
// -97 distance ruler; any other number gives the cross of the canvas's own rubber band.
QCursor RegisteredGraphCursor(int number);
