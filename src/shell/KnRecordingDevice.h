#pragma once
// A paint device that keeps what is painted on it as a list of simple shapes in device
// pixels (lines, filled or open polygons, ellipses, texts, images) with their pens and
// brushes. It feeds the drawing writers (Windows metafile, DXF), so every drawing that can
// paint on a QPainter can be exported.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPaintDevice>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

struct TKRecordedShape
{
  enum class TKind
  {
    Polyline, // open: Points in order
    Polygon,  // closed: Points without repeating the first
    Ellipse,  // in Rect
    Text,     // Text with its baseline starting at Points[0]
    Image,    // Image stretched over Rect
  };
  TKind Kind = TKind::Polyline;
  QPolygonF Points;
  QRectF Rect;

  // The outline; Qt::NoPen draws none.
  Qt::PenStyle PenStyle = Qt::SolidLine;
  QColor PenColor = Qt::black;
  double PenWidth = 0; // device pixels; 0 is the thinnest line
  // The fill of polygons and ellipses; invalid colour: not filled.
  QColor BrushColor;

  QString Text;
  QFont Font;
  double TextHeight = 0; // em height in device pixels
  double TextAngle = 0;  // degrees, counter-clockwise
  QColor TextColor = Qt::black;

  QImage Image;
};

class TKRecordingPaintDevice : public QPaintDevice
{
public:
  // A surface of SizePx pixels at Dpi.
  TKRecordingPaintDevice(const QSize& sizePx, double dpiX, double dpiY);
  ~TKRecordingPaintDevice() override;

  QPaintEngine* paintEngine() const override;
  const std::vector<TKRecordedShape>& Shapes() const { return FShapes; }
  std::vector<TKRecordedShape>& Shapes() { return FShapes; }
  QSize SizePx() const { return FSize; }
  double DpiX() const { return FDpiX; }
  double DpiY() const { return FDpiY; }

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  QSize FSize;
  double FDpiX;
  double FDpiY;
  std::vector<TKRecordedShape> FShapes;
  std::unique_ptr<QPaintEngine> FEngine;
};
