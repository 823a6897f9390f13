#pragma once
// The small drawing surface the chart paints on, with the semantics of the platform the
// chart's drawing rules were made for: a rectangle leaves out its right and bottom edge, a
// line leaves out its last pixel, texts align to a point by their top, bottom or baseline.
// Two surfaces: one that records the calls (tests read them back) and one over a QPainter.

#include "UIChartTypes.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;

// Colours are 0x00BBGGRR in the chart; QColor is made only where painting.
QColor ChartQColor(TColor color);
TColor ChartColorOf(const QColor& color);

enum TChartTextAlignH { taLeft, taCenter, taRight };
enum TChartTextAlignV { taTop, taBottom, taBaseline };

class TChartCanvas
{
public:
  virtual ~TChartCanvas();

  virtual void SetPen(TColor color, int width, TPenStyle style) = 0;
  // A clear brush fills nothing.
  virtual void SetBrush(TColor color, bool solid) = 0;
  virtual void MoveTo(int x, int y) = 0;
  // Segments through the points, the last point left out; the pen ends on the last point.
  virtual void Polyline(const std::vector<QPoint>& points) = 0;
  // Filled with the brush and outlined with the pen, from (left, top) up to but not including
  // (right, bottom).
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  virtual void Polygon(const std::vector<QPoint>& points) = 0;
  // The ellipse inside the rectangle of Rectangle.
  virtual void Ellipse(int left, int top, int right, int bottom) = 0;
  virtual void SetPixel(int x, int y, TColor color) = 0;
  // Fills (left, top) up to but not including (right, bottom); pen and brush stay.
  virtual void FillRect(int left, int top, int right, int bottom, TColor color) = 0;
  // The image stretched over the target rectangle.
  virtual void DrawImage(const QRect& target, const QImage& image) = 0;

  virtual void SetFont(const TChartFont& font) = 0;
  virtual void SetTextAlign(TChartTextAlignH horizontal, TChartTextAlignV vertical) = 0;
  // Opaque texts first fill their extent with the colour.
  virtual void SetTextBackground(TColor color, bool opaque) = 0;
  // Text at (x, y) by the alignment; an angle of 90 writes it reading upwards.
  virtual void TextOut(int x, int y, const QString& text, int angle = 0) = 0;
  virtual QSize TextExtent(const QString& text) = 0;

  // Clipping: save the current clip, narrow it to a rectangle (right and bottom excluded),
  // and restore the saved one.
  virtual void SaveClip() = 0;
  virtual void IntersectClipRect(int left, int top, int right, int bottom) = 0;
  virtual void RestoreClip() = 0;
};

// Records every call for tests. Texts measure 6 pixels per character and 12 pixels high.
class TChartRecordingCanvas : public TChartCanvas
{
public:
  enum TKind
  {
    ckPen,
    ckBrush,
    ckMoveTo,
    ckPolyline,
    ckRectangle,
    ckPolygon,
    ckEllipse,
    ckPixel,
    ckFillRect,
    ckImage,
    ckFont,
    ckTextAlign,
    ckTextBackground,
    ckText,
    ckSaveClip,
    ckClipRect,
    ckRestoreClip
  };
  struct TCall
  {
    TCall(TKind kind, std::vector<QPoint> points = {}) : Kind(kind), Points(std::move(points)) {}
    TKind Kind;
    std::vector<QPoint> Points;
    TColor Color = 0;
    int Width = 0;
    TPenStyle Style = psSolid;
    bool Flag = false;
    QString Text;
    int Angle = 0;
  };

  std::vector<TCall> Calls;
  // Calls of one kind, in order.
  std::vector<TCall> Of(TKind kind) const;

  void SetPen(TColor color, int width, TPenStyle style) override;
  void SetBrush(TColor color, bool solid) override;
  void MoveTo(int x, int y) override;
  void Polyline(const std::vector<QPoint>& points) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Polygon(const std::vector<QPoint>& points) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void SetPixel(int x, int y, TColor color) override;
  void FillRect(int left, int top, int right, int bottom, TColor color) override;
  void DrawImage(const QRect& target, const QImage& image) override;
  void SetFont(const TChartFont& font) override;
  void SetTextAlign(TChartTextAlignH horizontal, TChartTextAlignV vertical) override;
  void SetTextBackground(TColor color, bool opaque) override;
  void TextOut(int x, int y, const QString& text, int angle = 0) override;
  QSize TextExtent(const QString& text) override;
  void SaveClip() override;
  void IntersectClipRect(int left, int top, int right, int bottom) override;
  void RestoreClip() override;
};

// Paints through a QPainter with the rules above.
class TChartPainterCanvas : public TChartCanvas
{
public:
  explicit TChartPainterCanvas(QPainter& painter);
  QPainter& Painter() const { return FPainter; }

  void SetPen(TColor color, int width, TPenStyle style) override;
  void SetBrush(TColor color, bool solid) override;
  void MoveTo(int x, int y) override;
  void Polyline(const std::vector<QPoint>& points) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void Polygon(const std::vector<QPoint>& points) override;
  void Ellipse(int left, int top, int right, int bottom) override;
  void SetPixel(int x, int y, TColor color) override;
  void FillRect(int left, int top, int right, int bottom, TColor color) override;
  void DrawImage(const QRect& target, const QImage& image) override;
  void SetFont(const TChartFont& font) override;
  void SetTextAlign(TChartTextAlignH horizontal, TChartTextAlignV vertical) override;
  void SetTextBackground(TColor color, bool opaque) override;
  void TextOut(int x, int y, const QString& text, int angle = 0) override;
  QSize TextExtent(const QString& text) override;
  void SaveClip() override;
  void IntersectClipRect(int left, int top, int right, int bottom) override;
  void RestoreClip() override;

private:
  struct TClip
  {
    bool Enabled;
    QRegion Region;
  };
  QPainter& FPainter;
  QPoint FPenPos;
  TColor FTextColor = 0;
  TChartTextAlignH FAlignH = taLeft;
  TChartTextAlignV FAlignV = taTop;
  TColor FTextBackground = 0xFFFFFF;
  bool FOpaqueText = false;
  std::vector<TClip> FClips;
};
