#pragma once
// The graph-canvas control: a world-coordinate canvas with rulers, grid, point and rubber-band
// zoom with undo, and drawing primitives in world or pixel coordinates. The owner draws in
// its OnPaint handler; the same handler draws onto any output device (drawOnDevice), at fit,
// nice or fixed scales with the chosen axes, and into a DXF file in world coordinates.
//
// Drawing outside the paint event (BeginDirect ... EndDirect) goes into an overlay painted
// over the canvas. With pen mode 6 (invert) drawing an equal shape again removes it, so
// drawing twice erases; other direct drawing lasts until the next paint.

#include "KnDeviceDrawable.h"
#include "KnGraphView.h"
#include "KnPageReference.h"
#include "KnUtils.h"

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPaintDevice;

class TUIGraphCtrl : public QWidget, public TKDeviceDrawable
{
  Q_OBJECT

public:
  using TNotifyEvent = std::function<void(TUIGraphCtrl& sender)>;
  // (sender, button, modifiers, pixel X, pixel Y)
  using TMouseEvent = std::function<void(TUIGraphCtrl& sender, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                         int x, int y)>;

  // Pen modes of the direct drawing.
  static constexpr int PenModeCopy = 13;
  static constexpr int PenModeInvert = 6;

  explicit TUIGraphCtrl(QWidget* parent = nullptr);
  ~TUIGraphCtrl() override;

  // --- World -----------------------------------------------------------------------------------
  double WLimitsLeft() const { return FView.Limits().Left; }
  double WLimitsTop() const { return FView.Limits().Top; }
  double WLimitsRight() const { return FView.Limits().Right; }
  double WLimitsBottom() const { return FView.Limits().Bottom; }
  void SetWLimitsLeft(double value) { SetLimitsEdge(&TKWorldRect::Left, value); }
  void SetWLimitsTop(double value) { SetLimitsEdge(&TKWorldRect::Top, value); }
  void SetWLimitsRight(double value) { SetLimitsEdge(&TKWorldRect::Right, value); }
  void SetWLimitsBottom(double value) { SetLimitsEdge(&TKWorldRect::Bottom, value); }
  double WViewLeft() const { return FView.View().Left; }
  double WViewTop() const { return FView.View().Top; }
  double WViewRight() const { return FView.View().Right; }
  double WViewBottom() const { return FView.View().Bottom; }
  // Each write keeps the X and Y scales equal unless IsDeformOn.
  void SetWViewLeft(double value) { SetViewEdge(&TKWorldRect::Left, value); }
  void SetWViewTop(double value) { SetViewEdge(&TKWorldRect::Top, value); }
  void SetWViewRight(double value) { SetViewEdge(&TKWorldRect::Right, value); }
  void SetWViewBottom(double value) { SetViewEdge(&TKWorldRect::Bottom, value); }
  bool IsYReversed() const { return FView.IsYReversed(); }
  void SetIsYReversed(bool value);
  bool IsDeformOn() const { return FView.IsDeformOn(); }
  void SetIsDeformOn(bool value);
  double ZoomFactor() const { return FView.ZoomFactor(); }
  void SetZoomFactor(double value) { FView.SetZoomFactor(value); }
  const TKGraphView& GraphView() const;

  // --- View options ------------------------------------------------------------------------------
  bool IsGridOn() const { return FGridOn; }
  void SetIsGridOn(bool value);
  double GridX() const { return FView.GridX(); }
  double GridY() const { return FView.GridY(); }
  void SetGridX(double value);
  void SetGridY(double value);
  bool HasHRuler() const { return FHasHRuler; }
  void SetHasHRuler(bool value);
  bool HasVRuler() const { return FHasVRuler; }
  void SetHasVRuler(bool value);
  bool IsSnapOn() const { return FView.IsSnapOn(); }
  void SetIsSnapOn(bool value) { FView.SetSnapOn(value); }
  // 0 arrow, 1 cross.
  int CursorType() const { return FCursorType; }
  void SetCursorType(int value);
  // (0, cursor): the cursor of the canvas in the owner's current mode.
  void SetModeCursor(int index, const QCursor& cursor);

  // --- Drawing attributes (colours 0x00BBGGRR) ---------------------------------------------------------
  TColor ColorCanvasBackground() const { return FColorCanvasBackground; }
  void SetColorCanvasBackground(TColor value);
  TColor ColorCanvasForeground() const { return FColorCanvasForeground; }
  void SetColorCanvasForeground(TColor value) { FColorCanvasForeground = value; }
  TColor ColorCanvasBorder() const { return FColorCanvasBorder; }
  void SetColorCanvasBorder(TColor value);
  TColor ColorGrid() const { return FColorGrid; }
  void SetColorGrid(TColor value);
  TColor ColorRulerBackground() const { return FColorRulerBackground; }
  void SetColorRulerBackground(TColor value);
  TColor ColorRulerForeground() const { return FColorRulerForeground; }
  void SetColorRulerForeground(TColor value);
  // Pixels on screen; on output in proportion to the device's resolution.
  int LineWidth() const { return FLineWidth; }
  void SetLineWidth(int value) { FLineWidth = value; }
  // 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 none.
  int LineStyle() const { return FLineStyle; }
  void SetLineStyle(int value) { FLineStyle = value; }
  // Alignment flags of DrawText: 0 left, 2 right, 6 centred; 0 top, 8 bottom, 24 baseline.
  int TextAlign() const { return FTextAlign; }
  void SetTextAlign(int value) { FTextAlign = value; }
  QFont FontDraw() const { return FFontDraw; }
  void SetFontDraw(const QFont& font) { FFontDraw = font; }
  void SetTextFontObject(const QFont& font) { FFontDraw = font; }

  // --- Events ------------------------------------------------------------------------------------------
  void SetOnPaint(TNotifyEvent handler) { FOnPaint = std::move(handler); }
  // After the control's own zooms (point, limits, undo, rubber band), not after view writes.
  void SetOnAfterZoom(TNotifyEvent handler) { FOnAfterZoom = std::move(handler); }
  // Once, when the canvas is first shown.
  void SetOnCreate(TNotifyEvent handler) { FOnCreate = std::move(handler); }
  void SetOnMouseDown(TMouseEvent handler) { FOnMouseDown = std::move(handler); }
  void SetOnMouseMove(TMouseEvent handler) { FOnMouseMove = std::move(handler); }
  void SetOnMouseUp(TMouseEvent handler) { FOnMouseUp = std::move(handler); }

  // --- Mouse and state ------------------------------------------------------------------------------------
  // The last mouse position, in world units (snapped to the grid when snapping) and pixels.
  double MouseWorldX() const { return FMouseWorld.x(); }
  double MouseWorldY() const { return FMouseWorld.y(); }
  int MousePixelX() const { return FMousePixel.x(); }
  int MousePixelY() const { return FMousePixel.y(); }
  // True while the control runs a mouse operation of its own (the rubber band).
  bool IsBusy() const { return FBandActive; }
  int ZoomUndoCount() const { return FView.ZoomUndoCount(); }
  int RulerOffsetY() const { return FView.RulerOffsetY(); }
  int RulerOffsetX() const { return FView.RulerOffsetX(); }
  bool IsZoomed() const { return FView.IsZoomed(); }
  // True while the canvas paints for an output (printer, preview, metafile, DXF).
  bool IsPrinting() const { return FPrinting; }

  // --- Conversions (through the output's geometry while printing) ---------------------------------------
  int WorldToPixelX(double x) const;
  int WorldToPixelY(double y) const;
  double PixelToWorldX(int x) const;
  double PixelToWorldY(int y) const;
  double PixelsToWorldX(int count) const;
  double PixelsToWorldY(int count) const;

  // --- Repaint and zoom ------------------------------------------------------------------------------------
  void Redraw();
  void Refresh();
  void ZoomAt(double x, double y);
  void ZoomLimits();
  void ZoomUndo();
  // The next left-button drag on the canvas zooms to the dragged rectangle.
  void StartZoomRectangle();
  void CancelZoomRectangle();
  // True once a started rubber band has zoomed or was cancelled.
  bool IsZoomRectangleDone() const { return FBandDone; }

  // --- Drawing primitives (in OnPaint, or between BeginDirect and EndDirect) ----------------------------------
  void BeginDirect();
  void EndDirect();
  int GetPenMode() const { return FPenMode; }
  void SetPenMode(int mode) { FPenMode = mode; }
  void MoveToWorld(double x, double y);
  void LineToWorld(double x, double y);
  void MoveToPixel(int x, int y);
  void LineToPixel(int x, int y);
  // A rectangle outline between two pixel corners.
  void DrawBox(int x1, int y1, int x2, int y2);
  // A picture stretched between two world corners.
  void DrawPicture(double x1, double y1, double x2, double y2, const QImage& picture);
  // Text at a world point, placed by TextAlign, in FontDraw.
  void DrawText(double x, double y, const QString& text);
  // A filled polygon of four world points.
  void DrawPolygon(const std::array<QPointF, 4>& points);
  // Shapes drawn directly with the invert pen that are shown over the canvas.
  int OverlayCount() const;

  // --- Output -------------------------------------------------------------------------------------------
  // 0 no axes, 1 top and left, 2 bottom and left, 3 left, 4 top, 5 bottom.
  void SetPrintAxes(int value) { FPrintAxes = value; }
  int PrintAxes() const { return FPrintAxes; }
  void SetPrintGrid(bool value) { FPrintGrid = value; }
  bool PrintGrid() const { return FPrintGrid; }
  // 0 fit to the page, 1 the nice scales that fit, 3 the fixed scales below.
  void SetScaleMode(int value) { FScaleMode = value; }
  int ScaleMode() const { return FScaleMode; }
  // Scales 1 : N, world units being metres.
  void SetScaleX(double value) { FScaleX = value; }
  void SetScaleY(double value) { FScaleY = value; }
  double ScaleX() const { return FScaleX; }
  double ScaleY() const { return FScaleY; }
  // The mantissas of the nice scales: 1, 2, 5.
  std::vector<double> GetNiceScales() const;
  // The area the canvas prints in on Reference's page (nullptr: the current printer's).
  void GetDrawingRect(const QPaintDevice* reference, QRect& rect) const;
  // The scale 1 : N that fits the world limits into Rect of Reference's pixels.
  double GetFitScaleX(const QPaintDevice* reference, const QRect& rect) const;
  double GetFitScaleY(const QPaintDevice* reference, const QRect& rect) const;
  // Pen scale on output (line widths grow with the device's resolution, times PenScale) and
  // the font size of printed drawings; the printed axis labels take half of it.
  void SetPrintParameters(double& penScale, int fontPoints);
  // Writes the drawing in world coordinates as DXF; 0 when written, negative when not.
  short ExportDXF(const QPaintDevice* reference, const QString& fileName);
  // Draws the canvas for output into Rect of the painter's device.
  void drawOnDevice(QPainter& painter, QRect& rect) override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  struct TKOverlayShape
  {
    enum class TKind
    {
      Line,
      Box,
      Polygon,
      Text,
      Picture
    };
    TKind Kind = TKind::Line;
    std::vector<QPointF> World; // world points (a box: its two pixel corners in world units)
    TColor Color = 0;
    int Width = 1;
    int Style = 0;
    QString Text;
    QFont Font;
    int Align = 0;
    QImage Picture;
    bool SameShapeAs(const TKOverlayShape& other) const;
  };
  // Where the primitives draw: a painter and the geometry it uses.
  struct TKDrawTarget
  {
    QPainter* Painter = nullptr;
    const TKGraphView* View = nullptr;
    double PenScale = 1; // line widths
  };
  // Which extras an output gets.
  struct TKOutputParts
  {
    bool Axes = true;
    bool Grid = true;
    bool Border = true;
  };

  const TKGraphView& ActiveView() const;
  // A hidden widget learns its size only when shown; the geometry follows it at once.
  void SyncSize() const;
  void ApplyRulerOffsets();
  void SetLimitsEdge(double TKWorldRect::*edge, double value);
  void SetViewEdge(double TKWorldRect::*edge, double value);
  void FinishZoom();
  void UpdateCursor();
  void UpdateMouse(const QPointF& pixel);
  TKGraphView OutputView(const QRectF& canvas, double pxPerMmX, double pxPerMmY) const;
  // The print geometry of the limits in Rect; Canvas becomes the area inside the axes.
  TKGraphView PaintOutput(QPainter& painter, const QRect& rect, const TKOutputParts& parts);
  void PaintGrid(QPainter& painter, const TKGraphView& view, double dotSize);
  void PaintRuler(QPainter& painter, const TKGraphView& view, const QRectF& band, Qt::Orientation orientation,
                  bool labelsBefore, const QFont& font);
  void PaintOverlay(QPainter& painter);
  void DrawShape(const TKOverlayShape& shape);
  void AddDirect(TKOverlayShape shape);
  void StrokeLine(const QPointF& from, const QPointF& to);
  QPen CurrentPen() const;
  QPointF ToPixel(const QPointF& world) const;
  QPointF ToWorld(const QPointF& pixel) const;

  mutable TKGraphView FView;
  bool FGridOn = false;
  bool FHasHRuler = false;
  bool FHasVRuler = false;
  int FCursorType = 0;
  std::optional<QCursor> FModeCursor;
  TColor FColorCanvasBackground = 0xFFFFFF;
  TColor FColorCanvasForeground = 0x000000;
  TColor FColorCanvasBorder = 0x000000;
  TColor FColorGrid = 0x808080;
  TColor FColorRulerBackground = 0xC0C0C0;
  TColor FColorRulerForeground = 0x000000;
  int FLineWidth = 1;
  int FLineStyle = 0;
  int FTextAlign = 0;
  QFont FFontDraw;

  TNotifyEvent FOnPaint;
  TNotifyEvent FOnAfterZoom;
  TNotifyEvent FOnCreate;
  TMouseEvent FOnMouseDown;
  TMouseEvent FOnMouseMove;
  TMouseEvent FOnMouseUp;
  bool FCreated = false;

  QPointF FMouseWorld;
  QPoint FMousePixel;
  bool FBandArmed = false;
  bool FBandActive = false;
  bool FBandDone = true;
  QPoint FBandStart;
  QPoint FBandEnd;

  bool FPrinting = false;
  const TKGraphView* FOutputView = nullptr;
  TKDrawTarget FTarget;
  bool FDirect = false;
  int FPenMode = PenModeCopy;
  QPointF FPenPixel;   // the current point while painting
  QPointF FDirectPen;  // the current point of direct drawing, in world units
  std::vector<TKOverlayShape> FOverlay;   // inverted shapes, until drawn again
  std::vector<TKOverlayShape> FTransient; // other direct shapes, until the next paint

  int FPrintAxes = 0;
  bool FPrintGrid = true;
  int FScaleMode = 0;
  double FScaleX = 100;
  double FScaleY = 100;
  double FPrintPenScale = 1;
  int FPrintFontPoints = 14;
};
