/*
 * Turns QPainter calls into a list of shapes, kept in painting order. The painter asks the device
 * for its engine, and each draw function of the engine maps its coordinates to device pixels and
 * appends to the vector owned by the device. Styled stamps every shape with the pen and brush in
 * force at that call, and paths, polygons and rectangles all pass through AddPolygon.
 */
#include "KnRecordingDevice.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <cmath>

namespace
{
class TKRecordingEngine : public QPaintEngine
{
public:
  // AllFeatures tells QPainter to emulate nothing, so coordinates arrive untransformed and each
  // draw function must apply the combined transform itself.
  explicit TKRecordingEngine(std::vector<TKRecordedShape>& shapes) : QPaintEngine(AllFeatures), FShapes(shapes) {}

  bool begin(QPaintDevice* device) override
  {
    FDevice = device;
    return true;
  }
  bool end() override { return true; }
  // Nothing is cached here, because pen, brush and transform are read from the painter at each
  // draw call.
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return User; }

  void drawPath(const QPainterPath& path) override
  {
    // Curves are flattened into points, and each subpath becomes a shape of its own. It counts as
    // closed when its last point equals its first.
    const QTransform transform = painter()->combinedTransform();
    for (const QPolygonF& polygon : path.toSubpathPolygons(transform))
      AddPolygon(polygon, polygon.isClosed());
  }

  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
  {
    const QTransform transform = painter()->combinedTransform();
    QPolygonF polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i)
      polygon.append(transform.map(points[i]));
    AddPolygon(polygon, mode != PolylineMode);
  }

  void drawLines(const QLineF* lines, int count) override
  {
    const QTransform transform = painter()->combinedTransform();
    for (int i = 0; i < count; ++i)
    {
      TKRecordedShape shape = Styled(TKRecordedShape::TKind::Polyline);
      shape.Points << transform.map(lines[i].p1()) << transform.map(lines[i].p2());
      // Styled may have copied a brush, but a line has no area to fill.
      shape.BrushColor = QColor();
      FShapes.push_back(std::move(shape));
    }
  }

  void drawRects(const QRectF* rects, int count) override
  {
    // Mapping the corners rather than the rectangle keeps rotation and shear. The polygon of a
    // rectangle has five points, the last repeating the first, and AddPolygon leaves four.
    const QTransform transform = painter()->combinedTransform();
    for (int i = 0; i < count; ++i)
      AddPolygon(transform.map(QPolygonF(rects[i])), true);
  }

  void drawEllipse(const QRectF& rect) override
  {
    const QTransform transform = painter()->combinedTransform();
    // An upright rectangle cannot describe a rotated or sheared ellipse, so it is recorded as a
    // flattened path instead.
    if (transform.isRotating())
    {
      QPainterPath path;
      path.addEllipse(rect);
      drawPath(path);
      return;
    }
    TKRecordedShape shape = Styled(TKRecordedShape::TKind::Ellipse);
    shape.Rect = transform.mapRect(rect);
    FShapes.push_back(std::move(shape));
  }

  void drawTextItem(const QPointF& p, const QTextItem& item) override
  {
    const QTransform transform = painter()->combinedTransform();
    TKRecordedShape shape = Styled(TKRecordedShape::TKind::Text);
    shape.Points << transform.map(p);
    shape.Text = item.text();
    shape.Font = item.font();
    // A font sized in points reports no pixel size, so it is converted at 72 points to the inch:
    // 12 points at 96 dpi give 16 pixels, and a painter scaled by 2 makes the text height 32.
    const double pixelSize = item.font().pixelSize() > 0
                               ? item.font().pixelSize()
                               : item.font().pointSizeF() * FDevice->logicalDpiY() / 72.0;
    shape.TextHeight = pixelSize * std::sqrt(std::abs(transform.determinant()));
    // The y axis points down, so a painter rotated by 90 turns clockwise and gives -90 here.
    shape.TextAngle = -std::atan2(transform.m12(), transform.m11()) * 180.0 / M_PI;
    // QPainter draws text with the pen, not the brush.
    shape.TextColor = painter()->pen().color();
    shape.BrushColor = QColor();
    FShapes.push_back(std::move(shape));
  }

  void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
  {
    drawImage(r, pixmap.toImage(), source, Qt::AutoColor);
  }

  void drawImage(const QRectF& r, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override
  {
    TKRecordedShape shape = Styled(TKRecordedShape::TKind::Image);
    shape.Rect = painter()->combinedTransform().mapRect(r);
    // The source is widened to whole pixels: 10 wide starting at 0.5 becomes 11 wide starting at
    // 0. The copy does not share pixels with the caller's image.
    shape.Image = image.copy(source.toAlignedRect());
    FShapes.push_back(std::move(shape));
  }

private:
  TKRecordedShape Styled(TKRecordedShape::TKind kind) const
  {
    TKRecordedShape shape;
    shape.Kind = kind;
    const QPen pen = painter()->pen();
    shape.PenStyle = pen.style();
    shape.PenColor = pen.color();
    // The square root of the determinant is the mean scale: 4 across and 1 down give 2, so a pen
    // of 3 becomes 6. Cosmetic pens keep their width under any transform.
    const double scale = std::sqrt(std::abs(painter()->combinedTransform().determinant()));
    shape.PenWidth = pen.isCosmetic() ? pen.widthF() : pen.widthF() * scale;
    const QBrush brush = painter()->brush();
    if (brush.style() != Qt::NoBrush)
      shape.BrushColor = brush.color();
    return shape;
  }

  // Fewer than two points record nothing. A closed outline loses its repeated end point, so A B C
  // A is stored as A B C, and an open one loses its fill.
  void AddPolygon(QPolygonF polygon, bool closed)
  {
    if (polygon.size() < 2)
      return;
    TKRecordedShape shape = Styled(closed ? TKRecordedShape::TKind::Polygon : TKRecordedShape::TKind::Polyline);
    if (closed && polygon.size() > 2 && polygon.isClosed())
      polygon.removeLast();
    if (!closed)
      shape.BrushColor = QColor();
    shape.Points = polygon;
    FShapes.push_back(std::move(shape));
  }

  std::vector<TKRecordedShape>& FShapes;
  QPaintDevice* FDevice = nullptr;
};
} // namespace

// The engine keeps a reference to FShapes, so FShapes must stay declared before FEngine: it is
// then built first and destroyed last.
TKRecordingPaintDevice::TKRecordingPaintDevice(const QSize& sizePx, double dpiX, double dpiY)
  : FSize(sizePx), FDpiX(dpiX), FDpiY(dpiY), FEngine(std::make_unique<TKRecordingEngine>(FShapes))
{
}

TKRecordingPaintDevice::~TKRecordingPaintDevice() = default;

QPaintEngine* TKRecordingPaintDevice::paintEngine() const
{
  return FEngine.get();
}

// Sizes in millimetres follow from the resolution: 960 pixels at 96 dpi are 254 mm. The resolution
// is rounded to whole dpi here, while DpiX and DpiY return it exactly.
int TKRecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
  switch (metric)
  {
  case PdmWidth:
    return FSize.width();
  case PdmHeight:
    return FSize.height();
  case PdmWidthMM:
    return int(std::lround(FSize.width() * 25.4 / FDpiX));
  case PdmHeightMM:
    return int(std::lround(FSize.height() * 25.4 / FDpiY));
  case PdmNumColors:
    return INT_MAX;
  case PdmDepth:
    return 32;
  case PdmDpiX:
  case PdmPhysicalDpiX:
    return int(std::lround(FDpiX));
  case PdmDpiY:
  case PdmPhysicalDpiY:
    return int(std::lround(FDpiY));
  case PdmDevicePixelRatio:
    return 1;
  case PdmDevicePixelRatioScaled:
    return int(devicePixelRatioFScale());
  default:
    return QPaintDevice::metric(metric);
  }
}
