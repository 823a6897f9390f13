/*
 * Draws a world-coordinate graph on screen, on print devices and into DXF, with one set of drawing
 * primitives serving all of them. Paint handlers call back into the primitives, which look at
 * FTarget: with a painter set they draw at once, otherwise they store world-coordinate shapes
 * between BeginDirect and EndDirect for the next screen paint. FView maps world to widget pixels
 * and is brought up to the widget's size before use, while PaintOutput puts a temporary view in
 * its place for the length of one output. Mouse events feed the rubber band, whose release may
 * change FView and then notify the owner.
 */
#include "KnUIGraphCtrl.h"

#include "KnDrawColors.h"
#include "KnDxfWriter.h"
#include "KnFormatSettings.h"
#include "KnNumUtils.h"
#include "KnRecordingDevice.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace
{
// Screen resolution that LineWidth pixels refer to on output.
constexpr double ScreenDpi = 96.0;
// Bands of the printed axes, in mm.
constexpr double HorizontalAxisMm = 8.0;
// Wider than the horizontal band because the labels run across this band's width, while beside a
// horizontal axis they take up only their height.
constexpr double VerticalAxisMm = 18.0;
// Margin of a graph printed without a frame, in mm.
constexpr double PageMarginMm = 10.0;

// Rounds up to the next 1, 2 or 5 times a power of ten. For 0.037 the decade is 0.01, and 5 is the
// first mantissa that reaches it, so the result is 0.05; 7 has none below 10 and gives 10.
double NiceStep(double atLeast)
{
  // Written as a negated comparison so that NaN lands here too, along with zero and negative
  // values; the logarithm below needs a positive finite number.
  if (!(atLeast > 0) || !std::isfinite(atLeast))
    return 1.0;
  const double decade = std::pow(10.0, std::floor(std::log10(atLeast)));
  // The small tolerance keeps a value that rounding error has lifted just above a round number
  // from jumping to the next step, such as from 2 to 5.
  for (double mantissa : {1.0, 2.0, 5.0, 10.0})
    if (mantissa * decade >= atLeast * (1 - 1e-12))
      return mantissa * decade;
  return 10 * decade;
}

// Zero and numbers outside 1 to 5 give a solid line.
Qt::PenStyle PenStyleOf(int style)
{
  switch (style)
  {
  case 1:
    return Qt::DashLine;
  case 2:
    return Qt::DotLine;
  case 3:
    return Qt::DashDotLine;
  case 4:
    return Qt::DashDotDotLine;
  case 5:
    return Qt::NoPen;
  default:
    return Qt::SolidLine;
  }
}

// The tolerance is absolute below 1 and relative above it: 1e-9 near the origin, but 0.005 at a
// coordinate of 5000000. Points that went through a pixel conversion can therefore still match.
bool SamePoint(const QPointF& a, const QPointF& b)
{
  const auto same = [](double x, double y) { return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}); };
  return same(a.x(), b.x()) && same(a.y(), b.y());
}

QString RulerLabel(double value, double step)
{
  // Rounding up an index such as -0.3 gives negative zero, so the origin is set to a plain zero
  // before it is formatted.
  if (std::abs(value) < step * 1e-9)
    value = 0;
  return FloatToStrF(TKFloatFormat::General, 8, 0, value, DecimalSeparator());
}
} // namespace

// Decides whether a second inverted drawing cancels the first, so the pen attributes must match as
// well as the geometry. Points are compared pairwise in stored order, with the tolerance of
// SamePoint.
bool TUIGraphCtrl::TKOverlayShape::SameShapeAs(const TKOverlayShape& other) const
{
  if (Kind != other.Kind || World.size() != other.World.size() || Color != other.Color || Width != other.Width ||
      Style != other.Style || Text != other.Text)
    return false;
  for (size_t i = 0; i < World.size(); ++i)
    if (!SamePoint(World[i], other.World[i]))
      return false;
  return true;
}

TUIGraphCtrl::TUIGraphCtrl(QWidget* parent) : QWidget(parent), FFontDraw(QStringLiteral("Arial"), 10)
{
  setObjectName(QStringLiteral("UIGraphCtrl"));
  setAccessibleName(QStringLiteral("Drawing area"));
  // Without tracking, Qt sends move events only while a button is held, and the mouse position and
  // FOnMouseMove would stand still in between.
  setMouseTracking(true);
  FView.SetWidgetSize(size());
  UpdateCursor();
}

TUIGraphCtrl::~TUIGraphCtrl() = default;

// --- World --------------------------------------------------------------------------------------

void TUIGraphCtrl::SetLimitsEdge(double TKWorldRect::*edge, double value)
{
  // The member pointer lets one routine serve all four edges. Each call hands over a complete
  // rectangle, so setting several edges in turn applies the intermediate ones too. No repaint is
  // requested here.
  TKWorldRect limits = FView.Limits();
  limits.*edge = value;
  FView.SetLimits(limits);
}

void TUIGraphCtrl::SetViewEdge(double TKWorldRect::*edge, double value)
{
  SyncSize();
  TKWorldRect view = FView.View();
  view.*edge = value;
  FView.SetView(view);
  update();
}

void TUIGraphCtrl::SetIsYReversed(bool value)
{
  FView.SetYReversed(value);
  update();
}

void TUIGraphCtrl::SetIsDeformOn(bool value)
{
  SyncSize();
  FView.SetDeformOn(value);
  update();
}

// --- View options ------------------------------------------------------------------------------------

void TUIGraphCtrl::SetIsGridOn(bool value)
{
  FGridOn = value;
  update();
}

void TUIGraphCtrl::SetGridX(double value)
{
  // The grid is set as a pair, so the other spacing is read back and passed on unchanged.
  FView.SetGrid(value, FView.GridY());
  update();
}

void TUIGraphCtrl::SetGridY(double value)
{
  FView.SetGrid(FView.GridX(), value);
  update();
}

void TUIGraphCtrl::SetHasHRuler(bool value)
{
  FHasHRuler = value;
  ApplyRulerOffsets();
}

void TUIGraphCtrl::SetHasVRuler(bool value)
{
  FHasVRuler = value;
  ApplyRulerOffsets();
}

void TUIGraphCtrl::ApplyRulerOffsets()
{
  // Both offsets are worked out again on each change. The vertical ruler is as wide as a sample
  // label plus 10 pixels, the horizontal one as high as a text line plus 8; an offset of 0 gives
  // the space back to the canvas. The sample uses the widget's font, which paintEvent also uses
  // for the rulers.
  const QFontMetrics metrics = fontMetrics();
  FView.SetRulerOffsets(FHasVRuler ? metrics.horizontalAdvance(QStringLiteral("-00000.0")) + 10 : 0,
                        FHasHRuler ? metrics.height() + 8 : 0);
  update();
}

void TUIGraphCtrl::SetCursorType(int value)
{
  FCursorType = value;
  UpdateCursor();
}

void TUIGraphCtrl::SetModeCursor(int index, const QCursor& cursor)
{
  // Only index 0 has a cursor; other indexes are ignored.
  if (index != 0)
    return;
  FModeCursor = cursor;
  UpdateCursor();
}

void TUIGraphCtrl::UpdateCursor()
{
  // A mode cursor takes precedence, so once one is set, later changes of FCursorType are stored
  // but do not show.
  if (FModeCursor)
    setCursor(*FModeCursor);
  else
    setCursor(FCursorType == 1 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TUIGraphCtrl::SetColorCanvasBackground(TColor value)
{
  FColorCanvasBackground = value;
  update();
}

void TUIGraphCtrl::SetColorCanvasBorder(TColor value)
{
  FColorCanvasBorder = value;
  update();
}

void TUIGraphCtrl::SetColorGrid(TColor value)
{
  FColorGrid = value;
  update();
}

void TUIGraphCtrl::SetColorRulerBackground(TColor value)
{
  FColorRulerBackground = value;
  update();
}

void TUIGraphCtrl::SetColorRulerForeground(TColor value)
{
  FColorRulerForeground = value;
  update();
}

// --- Conversions ------------------------------------------------------------------------------------------

void TUIGraphCtrl::SyncSize() const
{
  // Qt holds back resize events for a hidden widget until it is shown, so size() can be ahead of
  // FView. Methods that depend on the scale therefore call this first, even const ones; the
  // comparison avoids setting an unchanged size.
  if (FView.WidgetSize() != size())
    FView.SetWidgetSize(size());
}

const TKGraphView& TUIGraphCtrl::GraphView() const
{
  SyncSize();
  return FView;
}

// During PaintOutput this is the view of the output, so a paint handler that uses the public pixel
// conversions gets device pixels of the page instead of widget pixels.
const TKGraphView& TUIGraphCtrl::ActiveView() const
{
  if (FOutputView)
    return *FOutputView;
  SyncSize();
  return FView;
}

int TUIGraphCtrl::WorldToPixelX(double x) const
{
  // Rounds to the nearest pixel, with halves going away from zero: 10.5 becomes 11 and -10.5
  // becomes -11. The primitives use ToPixel instead, which keeps the fraction.
  return int(std::lround(ActiveView().WorldToPixelX(x)));
}

int TUIGraphCtrl::WorldToPixelY(double y) const
{
  return int(std::lround(ActiveView().WorldToPixelY(y)));
}

double TUIGraphCtrl::PixelToWorldX(int x) const
{
  return ActiveView().PixelToWorldX(x);
}

double TUIGraphCtrl::PixelToWorldY(int y) const
{
  return ActiveView().PixelToWorldY(y);
}

double TUIGraphCtrl::PixelsToWorldX(int count) const
{
  return ActiveView().PixelsToWorldX(count);
}

double TUIGraphCtrl::PixelsToWorldY(int count) const
{
  return ActiveView().PixelsToWorldY(count);
}

QPointF TUIGraphCtrl::ToPixel(const QPointF& world) const
{
  // The view of the current target comes first, so the primitives and the painter they draw on
  // agree; ActiveView is consulted only when no target is set.
  return (FTarget.View ? *FTarget.View : ActiveView()).WorldToPixel(world);
}

QPointF TUIGraphCtrl::ToWorld(const QPointF& pixel) const
{
  return (FTarget.View ? *FTarget.View : ActiveView()).PixelToWorld(pixel);
}

// --- Repaint and zoom ---------------------------------------------------------------------------------------

void TUIGraphCtrl::Redraw()
{
  // Only schedules a paint, so several calls in a row may be merged into one.
  update();
}

void TUIGraphCtrl::Refresh()
{
  // Paints before it returns, so it must not be called from a paint handler, where it would
  // recurse.
  repaint();
}

void TUIGraphCtrl::FinishZoom()
{
  // The repaint is only queued, so the owner's handler runs before it and what it changes in the
  // view is already part of that paint.
  update();
  if (FOnAfterZoom)
    FOnAfterZoom(*this);
}

void TUIGraphCtrl::ZoomAt(double x, double y)
{
  SyncSize();
  FView.ZoomAt(x, y);
  FinishZoom();
}

void TUIGraphCtrl::ZoomLimits()
{
  SyncSize();
  FView.ZoomLimits();
  FinishZoom();
}

void TUIGraphCtrl::ZoomUndo()
{
  SyncSize();
  // With nothing to undo, neither a repaint nor the zoom notification follows.
  if (FView.ZoomUndo())
    FinishZoom();
}

void TUIGraphCtrl::StartZoomRectangle()
{
  // Only arms the band; the next left press starts it. FBandDone stays false until a usable band
  // was released or the band was cancelled.
  FBandArmed = true;
  FBandDone = false;
}

void TUIGraphCtrl::CancelZoomRectangle()
{
  FBandArmed = false;
  FBandActive = false;
  // A cancelled band counts as done too, so FBandDone means that the band has ended, not that a
  // zoom took place.
  FBandDone = true;
  update();
}

// --- Mouse --------------------------------------------------------------------------------------------------

void TUIGraphCtrl::UpdateMouse(const QPointF& pixel)
{
  SyncSize();
  FMousePixel = pixel.toPoint();
  // The world position is taken from the fractional event position rather than from the rounded
  // FMousePixel, and is then snapped.
  FMouseWorld = QPointF(FView.SnapX(FView.PixelToWorldX(pixel.x())), FView.SnapY(FView.PixelToWorldY(pixel.y())));
}

void TUIGraphCtrl::mousePressEvent(QMouseEvent* event)
{
  UpdateMouse(event->position());
  if (FBandArmed && event->button() == Qt::LeftButton)
  {
    FBandActive = true;
    // Both corners start at the press point, so the band begins as a single pixel and no corner of
    // an earlier band shows.
    FBandStart = FBandEnd = FMousePixel;
    update();
  }
  if (FOnMouseDown)
    FOnMouseDown(*this, event->button(), event->modifiers(), FMousePixel.x(), FMousePixel.y());
}

void TUIGraphCtrl::mouseMoveEvent(QMouseEvent* event)
{
  UpdateMouse(event->position());
  if (FBandActive)
  {
    FBandEnd = FMousePixel;
    update();
  }
  // For a move event Qt reports no button here, even while one is held down.
  if (FOnMouseMove)
    FOnMouseMove(*this, event->button(), event->modifiers(), FMousePixel.x(), FMousePixel.y());
}

void TUIGraphCtrl::mouseReleaseEvent(QMouseEvent* event)
{
  UpdateMouse(event->position());
  bool zoomed = false;
  if (FBandActive && event->button() == Qt::LeftButton)
  {
    FBandEnd = FMousePixel;
    const QRect band = QRect(FBandStart, FBandEnd).normalized();
    // QRect counts both corner pixels, so a drag from (10,10) to (12,12) is 3 wide and just
    // passes. A smaller band is taken as a click: no zoom happens and FBandArmed stays set, so the
    // next press can try again.
    if (band.width() >= 3 && band.height() >= 3)
    {
      // All four corners are converted with the old view before ZoomTo replaces it.
      FView.ZoomTo({FView.PixelToWorldX(band.left()), FView.PixelToWorldY(band.top()), FView.PixelToWorldX(band.right()),
                    FView.PixelToWorldY(band.bottom())});
      zoomed = true;
      FBandArmed = false;
      FBandDone = true;
    }
  }
  // The owner sees the release while the band is still busy, so it leaves it alone.
  if (FOnMouseUp)
    FOnMouseUp(*this, event->button(), event->modifiers(), FMousePixel.x(), FMousePixel.y());
  // Tested again because the owner's handler may have cancelled the band in the meantime.
  if (FBandActive)
  {
    FBandActive = false;
    update();
  }
  // Comes last so that the after-zoom handler finds the band already idle.
  if (zoomed)
    FinishZoom();
}

void TUIGraphCtrl::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  FView.SetWidgetSize(size());
}

void TUIGraphCtrl::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  if (!FCreated)
  {
    // Set before the call, so a handler that hides and shows the widget again does not trigger a
    // second creation.
    FCreated = true;
    if (FOnCreate)
      FOnCreate(*this);
  }
}

// --- Primitives ------------------------------------------------------------------------------------------------

void TUIGraphCtrl::BeginDirect()
{
  // A plain flag, so pairs do not nest: the first EndDirect ends direct drawing. It matters only
  // outside painting, since the primitives check for a painter first.
  FDirect = true;
}

void TUIGraphCtrl::EndDirect()
{
  FDirect = false;
  update();
}

QPen TUIGraphCtrl::CurrentPen() const
{
  QPen pen(ToQColor(FColorCanvasForeground));
  pen.setStyle(PenStyleOf(FLineStyle));
  // A width of at least 1 avoids Qt's zero-width pen, which stays one device pixel wide at any
  // scale. With a PenScale of 6.25, a LineWidth of 2 becomes 12.5 device pixels.
  pen.setWidthF(std::max(1, FLineWidth) * FTarget.PenScale);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

void TUIGraphCtrl::AddDirect(TKOverlayShape shape)
{
  // The attributes are fixed at the time of the call, because the shape is drawn later, when the
  // current ones may have changed.
  shape.Color = FColorCanvasForeground;
  shape.Width = FLineWidth;
  shape.Style = FLineStyle;
  if (FPenMode != PenModeInvert)
  {
    FTransient.push_back(std::move(shape));
    return;
  }
  // In invert mode shapes toggle, as inverting the same pixels twice would. Drawing a rubber line
  // at A, again at A and then at B leaves only B in FOverlay. Attributes must be the same in both
  // calls, or the second shape is added instead of removing the first.
  const auto same = std::find_if(FOverlay.begin(), FOverlay.end(),
                                 [&shape](const TKOverlayShape& drawn) { return drawn.SameShapeAs(shape); });
  if (same != FOverlay.end())
    FOverlay.erase(same);
  else
    FOverlay.push_back(std::move(shape));
}

int TUIGraphCtrl::OverlayCount() const
{
  // Counts only inverted shapes; those waiting in FTransient are left out.
  return int(FOverlay.size());
}

void TUIGraphCtrl::StrokeLine(const QPointF& from, const QPointF& to)
{
  QPainter& painter = *FTarget.Painter;
  painter.save();
  // Inverting ignores the pen colour and depends on the pixels already there, so it is kept to the
  // screen; on output the line is drawn in its own colour.
  if (FPenMode == PenModeInvert && !FPrinting)
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.setPen(CurrentPen());
  painter.drawLine(from, to);
  painter.restore();
}

void TUIGraphCtrl::MoveToWorld(double x, double y)
{
  // There are two pen positions: FPenPixel in target pixels while painting, and FDirectPen in
  // world coordinates otherwise, so that a zoom between two calls does not shift the start of the
  // next line.
  if (FTarget.Painter)
    FPenPixel = ToPixel({x, y});
  else
    FDirectPen = {x, y};
}

void TUIGraphCtrl::LineToWorld(double x, double y)
{
  // Each line ends where the next one starts. Outside both painting and direct drawing the call
  // does nothing, and the pen stays where it was.
  if (FTarget.Painter)
  {
    const QPointF to = ToPixel({x, y});
    StrokeLine(FPenPixel, to);
    FPenPixel = to;
  }
  else if (FDirect)
  {
    TKOverlayShape line;
    line.World = {FDirectPen, QPointF(x, y)};
    AddDirect(line);
    FDirectPen = {x, y};
  }
}

void TUIGraphCtrl::MoveToPixel(int x, int y)
{
  if (FTarget.Painter)
    FPenPixel = QPointF(x, y);
  else
    FDirectPen = ToWorld(QPointF(x, y));
}

void TUIGraphCtrl::LineToPixel(int x, int y)
{
  if (FTarget.Painter)
  {
    StrokeLine(FPenPixel, QPointF(x, y));
    FPenPixel = QPointF(x, y);
  }
  else if (FDirect)
  {
    TKOverlayShape line;
    // Pixels are converted with the view of this moment, so the stored line follows the drawing
    // through later zooms instead of staying at its place on screen.
    line.World = {FDirectPen, ToWorld(QPointF(x, y))};
    AddDirect(line);
    FDirectPen = line.World[1];
  }
}

void TUIGraphCtrl::DrawBox(int x1, int y1, int x2, int y2)
{
  if (FTarget.Painter)
  {
    QPainter& painter = *FTarget.Painter;
    painter.save();
    painter.setPen(CurrentPen());
    painter.setBrush(Qt::NoBrush);
    // Normalized so that the corners may come in any order.
    painter.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
    painter.restore();
  }
  else if (FDirect)
  {
    TKOverlayShape box;
    box.Kind = TKOverlayShape::TKind::Box;
    box.World = {ToWorld(QPointF(x1, y1)), ToWorld(QPointF(x2, y2))};
    AddDirect(box);
  }
}

void TUIGraphCtrl::DrawPicture(double x1, double y1, double x2, double y2, const QImage& picture)
{
  if (FTarget.Painter)
  {
    // World Y may run up or down, so the pixel corners can arrive swapped. Normalizing puts them
    // in order, and the picture is drawn upright rather than mirrored.
    FTarget.Painter->drawImage(QRectF(ToPixel({x1, y1}), ToPixel({x2, y2})).normalized(), picture);
  }
  else if (FDirect)
  {
    TKOverlayShape shape;
    shape.Kind = TKOverlayShape::TKind::Picture;
    shape.World = {QPointF(x1, y1), QPointF(x2, y2)};
    shape.Picture = picture;
    AddDirect(shape);
  }
}

void TUIGraphCtrl::DrawText(double x, double y, const QString& text)
{
  if (!FTarget.Painter)
  {
    if (FDirect)
    {
      TKOverlayShape shape;
      shape.Kind = TKOverlayShape::TKind::Text;
      shape.World = {QPointF(x, y)};
      shape.Text = text;
      shape.Font = FFontDraw;
      shape.Align = FTextAlign;
      AddDirect(shape);
    }
    return;
  }
  QPainter& painter = *FTarget.Painter;
  painter.save();
  painter.setFont(FFontDraw);
  painter.setPen(ToQColor(FColorCanvasForeground));
  // Measured for the target device, because a font given in points covers more pixels on a printer
  // than on the screen.
  const QFontMetricsF metrics(FFontDraw, painter.device());
  QPointF at = ToPixel({x, y});
  const double width = metrics.horizontalAdvance(text);
  // Under mask 6, the value 6 centres the text, 2 ends it at the point and others start it there.
  // With the point at pixel 100 and a width of 40, the text starts at 80, 60 or 100.
  if ((FTextAlign & 6) == 6)
    at.rx() -= width / 2;
  else if ((FTextAlign & 6) == 2)
    at.rx() -= width;
  // drawText expects the baseline. The full value 24 must be tested first because it contains bit
  // 8: 24 puts the baseline on the point, 8 the bottom of the text, and otherwise the top lies
  // there.
  if ((FTextAlign & 24) == 24)
    ; // on the baseline
  else if (FTextAlign & 8)
    at.ry() -= metrics.descent();
  else
    at.ry() += metrics.ascent();
  painter.drawText(at, text);
  painter.restore();
}

void TUIGraphCtrl::DrawPolygon(const std::array<QPointF, 4>& points)
{
  if (!FTarget.Painter)
  {
    if (FDirect)
    {
      TKOverlayShape shape;
      shape.Kind = TKOverlayShape::TKind::Polygon;
      shape.World.assign(points.begin(), points.end());
      AddDirect(shape);
    }
    return;
  }
  QPolygonF polygon;
  for (const QPointF& point : points)
    polygon << ToPixel(point);
  QPainter& painter = *FTarget.Painter;
  painter.save();
  painter.setPen(CurrentPen());
  // Outline and filling share the foreground colour; only the outline follows the line style and
  // width.
  painter.setBrush(ToQColor(FColorCanvasForeground));
  painter.drawPolygon(polygon);
  painter.restore();
}

// Draws a direct shape on the screen canvas in its own attributes.
void TUIGraphCtrl::DrawShape(const TKOverlayShape& shape)
{
  // The primitives read their attributes from the widget's fields, so the shape's values are put
  // there and the old ones written back at the end. FTarget.Painter must be set: lines and boxes
  // use it directly, and the other kinds would otherwise be queued again while PaintOverlay walks
  // the lists. Lines bypass StrokeLine so that the composition mode chosen by PaintOverlay stays
  // in force.
  const TColor savedColor = FColorCanvasForeground;
  const int savedWidth = FLineWidth, savedStyle = FLineStyle, savedAlign = FTextAlign;
  const QFont savedFont = FFontDraw;
  FColorCanvasForeground = shape.Color;
  FLineWidth = shape.Width;
  FLineStyle = shape.Style;
  switch (shape.Kind)
  {
  case TKOverlayShape::TKind::Line:
    FTarget.Painter->setPen(CurrentPen());
    FTarget.Painter->drawLine(ToPixel(shape.World[0]), ToPixel(shape.World[1]));
    break;
  case TKOverlayShape::TKind::Box:
    FTarget.Painter->setPen(CurrentPen());
    FTarget.Painter->setBrush(Qt::NoBrush);
    FTarget.Painter->drawRect(QRectF(ToPixel(shape.World[0]), ToPixel(shape.World[1])).normalized());
    break;
  case TKOverlayShape::TKind::Polygon:
    DrawPolygon({shape.World[0], shape.World[1], shape.World[2], shape.World[3]});
    break;
  case TKOverlayShape::TKind::Text:
    FFontDraw = shape.Font;
    FTextAlign = shape.Align;
    DrawText(shape.World[0].x(), shape.World[0].y(), shape.Text);
    break;
  case TKOverlayShape::TKind::Picture:
    DrawPicture(shape.World[0].x(), shape.World[0].y(), shape.World[1].x(), shape.World[1].y(), shape.Picture);
    break;
  }
  FColorCanvasForeground = savedColor;
  FLineWidth = savedWidth;
  FLineStyle = savedStyle;
  FTextAlign = savedAlign;
  FFontDraw = savedFont;
}

// --- Painting -------------------------------------------------------------------------------------------------

namespace
{
// Puts a value back on every path when the scope ends.
template <class T>
class TKRestoreOnExit
{
public:
  // The old value is saved before the new one is assigned. Passing the slot's own value, as done
  // for FPenMode, changes nothing now but undoes what a handler does later. The object needs a
  // name, since a temporary would restore at once.
  TKRestoreOnExit(T& slot, T value) : FSlot(slot), FSaved(slot) { slot = value; }
  ~TKRestoreOnExit() { FSlot = FSaved; }
  // A copy would write the saved value back a second time, at the end of another scope.
  TKRestoreOnExit(const TKRestoreOnExit&) = delete;
  TKRestoreOnExit& operator=(const TKRestoreOnExit&) = delete;

private:
  T& FSlot;
  T FSaved;
};
} // namespace

void TUIGraphCtrl::paintEvent(QPaintEvent*)
{
  SyncSize();
  QPainter painter(this);
  const QRectF canvas = FView.CanvasRect();
  painter.fillRect(rect(), ToQColor(FColorRulerBackground));
  painter.fillRect(canvas, ToQColor(FColorCanvasBackground));
  if (FGridOn)
    PaintGrid(painter, FView, 1.0);

  {
    // Stays in place for the overlay as well as for the handler, as DrawShape draws through
    // FTarget. When the block ends, the primitives go back to storing direct shapes.
    TKRestoreOnExit<TKDrawTarget> target(FTarget, TKDrawTarget{&painter, &FView, 1.0});
    TKRestoreOnExit<int> penMode(FPenMode, FPenMode);
    painter.save();
    painter.setClipRect(canvas);
    if (FOnPaint)
      FOnPaint(*this);
    painter.restore();
    painter.save();
    painter.setClipRect(canvas);
    PaintOverlay(painter);
    painter.restore();
  }

  painter.setPen(ToQColor(FColorCanvasBorder));
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline extends one pixel past the rectangle's width and height, so both are
  // reduced by 1 to keep the border inside the canvas: 100 columns from 0 are outlined at 0 and
  // 99.
  painter.drawRect(canvas.toRect().adjusted(0, 0, -1, -1));
  const QFont rulerFont = font();
  if (FHasHRuler)
    PaintRuler(painter, FView, QRectF(canvas.left(), 0, canvas.width(), canvas.top()), Qt::Horizontal, true, rulerFont);
  if (FHasVRuler)
    PaintRuler(painter, FView, QRectF(0, canvas.top(), canvas.left(), canvas.height()), Qt::Vertical, true, rulerFont);
  // Drawn last and without the canvas clip, so the band lies over the rulers and the border too.
  if (FBandActive)
  {
    painter.setPen(QPen(ToQColor(FColorCanvasForeground), 1, Qt::DashLine));
    painter.drawRect(QRect(FBandStart, FBandEnd).normalized());
  }
}

void TUIGraphCtrl::PaintOverlay(QPainter& painter)
{
  for (const TKOverlayShape& shape : FTransient)
    DrawShape(shape);
  // Non-inverted direct shapes last for a single paint, while those in FOverlay return in each
  // paint until drawn a second time. PaintOutput does not come through here, so neither kind
  // reaches a printout.
  FTransient.clear();
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  for (const TKOverlayShape& shape : FOverlay)
    DrawShape(shape);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TUIGraphCtrl::PaintGrid(QPainter& painter, const TKGraphView& view, double dotSize)
{
  const double gx = view.GridX(), gy = view.GridY();
  const QRectF canvas = view.CanvasRect();
  // A grid closer than five dot sizes would run together into a grey area and is left out. With a
  // spacing of 0.1 at 40 pixels per unit the dots would be 4 pixels apart, too close for a dot
  // size of 1.
  if (gx <= 0 || gy <= 0 || gx * view.ScaleX() < 5 * dotSize || gy * view.ScaleY() < 5 * dotSize)
    return;
  const double x0 = view.PixelToWorldX(canvas.left()), x1 = view.PixelToWorldX(canvas.right());
  const double y0 = view.PixelToWorldY(canvas.top()), y1 = view.PixelToWorldY(canvas.bottom());
  // Works in whole multiples of the spacing, which keeps the dots on the grid without adding up
  // rounding errors. A canvas from 12 to 47 with spacing 10 gives the indexes 2 to 4, so dots at
  // 20, 30 and 40. Taking minimum and maximum covers reversed axes.
  const double firstX = std::ceil(std::min(x0, x1) / gx), lastX = std::floor(std::max(x0, x1) / gx);
  const double firstY = std::ceil(std::min(y0, y1) / gy), lastY = std::floor(std::max(y0, y1) / gy);
  // Caps the work for one paint at 250000 dots, such as 500 by 500; above that the whole grid is
  // skipped rather than thinned out.
  if ((lastX - firstX + 1) * (lastY - firstY + 1) > 250000)
    return;
  QPolygonF dots;
  for (double i = firstX; i <= lastX; ++i)
    for (double j = firstY; j <= lastY; ++j)
      dots << QPointF(view.WorldToPixelX(i * gx), view.WorldToPixelY(j * gy));
  painter.save();
  QPen pen(ToQColor(FColorGrid));
  pen.setWidthF(dotSize);
  // A square cap turns each point into a square of dotSize.
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  painter.drawPoints(dots);
  painter.restore();
}

// Ticks and labels along a band beside the canvas. Labels lie away from the canvas: above
// or left of the ticks when LabelsBefore, else below or right.
void TUIGraphCtrl::PaintRuler(QPainter& painter, const TKGraphView& view, const QRectF& band,
                              Qt::Orientation orientation, bool labelsBefore, const QFont& font)
{
  if (band.width() <= 0 || band.height() <= 0)
    return;
  painter.save();
  // On output the paper shows through the band, and ticks and labels are black whatever the screen
  // colours are.
  if (!FPrinting)
    painter.fillRect(band, ToQColor(FColorRulerBackground));
  painter.setPen(FPrinting ? QColor(Qt::black) : ToQColor(FColorRulerForeground));
  painter.setFont(font);
  const QFontMetricsF metrics(font, painter.device());
  const QRectF canvas = view.CanvasRect();
  const bool horizontal = orientation == Qt::Horizontal;
  const double tick = metrics.height() * 0.3;
  // Labels keep about two of their own sizes apart.
  const double spacing = horizontal ? 2 * metrics.horizontalAdvance(QStringLiteral("-0000.0")) : 3 * metrics.height();
  // Turns the wanted distance between labels into world units and rounds it up. With 100 pixels of
  // spacing and 0.013 units per pixel, 1.3 is needed and the step becomes 2.
  const double step = NiceStep((horizontal ? view.PixelsToWorldX(1) : view.PixelsToWorldY(1)) * spacing);
  const double a = horizontal ? view.PixelToWorldX(canvas.left()) : view.PixelToWorldY(canvas.top());
  const double b = horizontal ? view.PixelToWorldX(canvas.right()) : view.PixelToWorldY(canvas.bottom());
  const double first = std::ceil(std::min(a, b) / step), last = std::floor(std::max(a, b) / step);
  // The count is bounded as well, so an extreme range cannot keep the loop running.
  for (double i = first; i <= last && i - first < 1000; ++i)
  {
    const double value = i * step;
    const QString label = RulerLabel(value, step);
    const double width = metrics.horizontalAdvance(label);
    if (horizontal)
    {
      const double x = view.WorldToPixelX(value);
      const double edge = labelsBefore ? band.bottom() : band.top();
      painter.drawLine(QPointF(x, edge), QPointF(x, labelsBefore ? edge - tick : edge + tick));
      const double baseline = labelsBefore ? edge - tick - metrics.descent() - 1 : edge + tick + metrics.ascent() + 1;
      // The label is centred on its tick but pushed inwards at the ends of the band. In a band
      // from 0 to 400, a label 40 wide at tick 395 starts at 360 instead of 375.
      painter.drawText(QPointF(std::clamp(x - width / 2, band.left(), band.right() - width), baseline), label);
    }
    else
    {
      const double y = view.WorldToPixelY(value);
      const double edge = labelsBefore ? band.right() : band.left();
      painter.drawLine(QPointF(edge, y), QPointF(labelsBefore ? edge - tick : edge + tick, y));
      const double x = labelsBefore ? edge - tick - width - 2 : edge + tick + 2;
      // Half the difference of ascent and descent centres the text on the tick: with 12 and 4 the
      // baseline lies 4 pixels below it. The clamp keeps labels at the ends within the band.
      const double baseline =
        std::clamp(y + (metrics.ascent() - metrics.descent()) / 2, band.top() + metrics.ascent(), band.bottom());
      painter.drawText(QPointF(x, baseline), label);
    }
  }
  painter.restore();
}

// --- Output ---------------------------------------------------------------------------------------------------

std::vector<double> TUIGraphCtrl::GetNiceScales() const
{
  // The same mantissas that NiceStep rounds up to.
  return {1, 2, 5};
}

void TUIGraphCtrl::GetDrawingRect(const QPaintDevice* reference, QRect& rect) const
{
  const TKPageReference page = PageReferenceOrPrinter(reference, 0);
  // The margin is converted separately per axis, since a device may have different resolutions
  // across and down.
  const int mx = int(std::lround(PageMarginMm * page.PixelsPerMmX()));
  const int my = int(std::lround(PageMarginMm * page.PixelsPerMmY()));
  rect = QRect(QPoint(0, 0), page.SizePx).adjusted(mx, my, -mx, -my);
}

double TUIGraphCtrl::GetFitScaleX(const QPaintDevice* reference, const QRect& rect) const
{
  const TKPageReference page = PageReferenceOrPrinter(reference, 0);
  const double widthMm = rect.width() / page.PixelsPerMmX();
  // The result is a scale denominator, with world units taken as metres: limits 50 wide on 200 mm
  // of paper give 50000 / 200 = 250, that is 1:250. An empty rectangle gives 0.
  return widthMm > 0 ? FView.Limits().Width() * 1000.0 / widthMm : 0.0;
}

double TUIGraphCtrl::GetFitScaleY(const QPaintDevice* reference, const QRect& rect) const
{
  const TKPageReference page = PageReferenceOrPrinter(reference, 0);
  const double heightMm = rect.height() / page.PixelsPerMmY();
  return heightMm > 0 ? FView.Limits().Height() * 1000.0 / heightMm : 0.0;
}

void TUIGraphCtrl::SetPrintParameters(double& penScale, int fontPoints)
{
  // The two arguments treat unusable values differently: a pen scale that is not positive resets
  // to 1, while such a font size leaves the previous one in place. The size is in half points, as
  // PaintOutput halves it.
  FPrintPenScale = penScale > 0 ? penScale : 1.0;
  if (fontPoints > 0)
    FPrintFontPoints = fontPoints;
}

TKGraphView TUIGraphCtrl::OutputView(const QRectF& canvas, double pxPerMmX, double pxPerMmY) const
{
  const TKWorldRect limits = FView.Limits();
  const double widthMm = canvas.width() / pxPerMmX, heightMm = canvas.height() / pxPerMmY;
  const double fitX = widthMm > 0 ? limits.Width() * 1000.0 / widthMm : 0.0;
  const double fitY = heightMm > 0 ? limits.Height() * 1000.0 / heightMm : 0.0;
  const auto nice = [](double fit) {
    return fit > 0 ? NiceStep(fit) : 0.0;
  };
  double scaleX = fitX, scaleY = fitY;
  // Mode 1 rounds each fitting scale up to a nice one, mode 3 takes the fixed scales and falls
  // back to the fit for one that is not set, and other modes use the exact fit.
  if (FScaleMode == 1)
  {
    scaleX = nice(fitX);
    scaleY = nice(fitY);
  }
  else if (FScaleMode == 3)
  {
    scaleX = FScaleX > 0 ? FScaleX : fitX;
    scaleY = FScaleY > 0 ? FScaleY : fitY;
  }
  // Without deformation both axes share the larger denominator, so the limits fit in both
  // directions. Fits of 180 and 230 become 200 and 500 in mode 1, and both axes then use 500.
  // Fixed scales are left as they were set.
  if (FScaleMode != 3 && !FView.IsDeformOn())
    scaleX = scaleY = std::max(scaleX, scaleY);
  // An empty canvas or empty limits yield no usable scale; 1 keeps the view computable.
  if (!(scaleX > 0))
    scaleX = 1;
  if (!(scaleY > 0))
    scaleY = 1;

  // Half the world extent that the canvas covers at the chosen scale: 200 mm at 1:500 are 100
  // units, so 50 on each side of the middle of the limits.
  const double halfWidth = canvas.width() / pxPerMmX * scaleX / 1000.0 / 2;
  const double halfHeight = canvas.height() / pxPerMmY * scaleY / 1000.0 / 2;
  const double cx = (limits.Left + limits.Right) / 2, cy = (limits.Top + limits.Bottom) / 2;
  // Keeps the vertical direction of the limits, whichever of Top and Bottom is the larger.
  const double sy = limits.Bottom >= limits.Top ? 1 : -1;
  // Works on a copy, so the view on screen and its zoom stay as they are. Deformation is switched
  // on there because the two scales are already settled and may differ.
  TKGraphView view = FView;
  view.SetDeformOn(true);
  view.SetCanvasRect(canvas);
  view.SetView({cx - halfWidth, cy - sy * halfHeight, cx + halfWidth, cy + sy * halfHeight});
  return view;
}

TKGraphView TUIGraphCtrl::PaintOutput(QPainter& painter, const QRect& rect, const TKOutputParts& parts)
{
  QPaintDevice* device = painter.device();
  const double pxPerMmX = device ? device->logicalDpiX() / 25.4 : ScreenDpi / 25.4;
  const double pxPerMmY = device ? device->logicalDpiY() / 25.4 : ScreenDpi / 25.4;
  QRectF canvas = rect;
  const double hBand = HorizontalAxisMm * pxPerMmY, vBand = VerticalAxisMm * pxPerMmX;
  const int axes = parts.Axes ? FPrintAxes : 0;
  // Axes 1 and 4 have a horizontal axis on top and 2 and 5 one at the bottom; 1 to 3 have the
  // vertical axis at the left, so 3 has only that one. Other values draw none.
  const bool top = axes == 1 || axes == 4, bottom = axes == 2 || axes == 5, left = axes >= 1 && axes <= 3;
  if (top)
    canvas.setTop(canvas.top() + hBand);
  if (bottom)
    canvas.setBottom(canvas.bottom() - hBand);
  if (left)
    canvas.setLeft(canvas.left() + vBand);
  // Computed after the axis bands were taken off, so the scale fits the space that is really left
  // for the graph.
  const TKGraphView view = OutputView(canvas, pxPerMmX, pxPerMmY);

  painter.save();
  painter.setClipRect(rect);
  {
    // The guards put the fields back when the block ends. FOutputView points at the local view, so
    // it must be reset before this method returns.
    TKRestoreOnExit<bool> printing(FPrinting, true);
    TKRestoreOnExit<const TKGraphView*> output(FOutputView, &view);
    TKRestoreOnExit<int> penMode(FPenMode, FPenMode);
    if (parts.Grid && FPrintGrid && FGridOn)
      PaintGrid(painter, view, std::max(1.0, 0.3 * pxPerMmX));
    {
      // Line widths are meant in pixels of a 96 dpi screen. At 600 dpi the factor is 6.25, times
      // the user's pen scale, which keeps lines about as thick on paper as on screen.
      const double penScale = (device ? device->logicalDpiX() / ScreenDpi : 1.0) * FPrintPenScale;
      TKRestoreOnExit<TKDrawTarget> target(FTarget, TKDrawTarget{&painter, &view, penScale});
      painter.save();
      // Replaces the clip to the whole rectangle while the handler draws; the restore below brings
      // that one back, so border and axis labels can reach outside the canvas.
      painter.setClipRect(canvas);
      if (FOnPaint)
        FOnPaint(*this);
      painter.restore();
    }
    if (parts.Border)
    {
      QPen pen(Qt::black);
      pen.setWidthF(std::max(1.0, 0.2 * pxPerMmX));
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(canvas);
    }
    QFont axisFont(FFontDraw.family());
    // The stored size is in half points, so 20 gives a 10 point font.
    axisFont.setPointSizeF(FPrintFontPoints / 2.0);
    if (top)
      PaintRuler(painter, view, QRectF(canvas.left(), canvas.top() - hBand, canvas.width(), hBand), Qt::Horizontal,
                 true, axisFont);
    if (bottom)
      PaintRuler(painter, view, QRectF(canvas.left(), canvas.bottom(), canvas.width(), hBand), Qt::Horizontal, false,
                 axisFont);
    if (left)
      PaintRuler(painter, view, QRectF(canvas.left() - vBand, canvas.top(), vBand, canvas.height()), Qt::Vertical, true,
                 axisFont);
  }
  painter.restore();
  return view;
}

void TUIGraphCtrl::drawOnDevice(QPainter& painter, QRect& rect)
{
  // The canvas never overflows: a continuation page gets the whole drawing again.
  QRect area = rect;
  // A negative left edge marks a continuation page, with its amount as the real position: -118
  // stands for 118. Only the copy is corrected; rect goes back to the caller unchanged.
  if (area.left() < 0)
    area.setLeft(-area.left());
  PaintOutput(painter, area, TKOutputParts{});
}

short TUIGraphCtrl::ExportDXF(const QPaintDevice* reference, const QString& fileName)
{
  const TKPageReference page = PageReferenceOrPrinter(reference, 0);
  // Paints onto a recorder with the page's size and resolution, so the export runs through the
  // same handler and primitives as a printout.
  TKRecordingPaintDevice device(page.SizePx, page.DpiX, page.DpiY);
  TKGraphView view;
  {
    // The inner block ends the painter before the recording is read.
    QPainter painter(&device);
    view = PaintOutput(painter, QRect(QPoint(0, 0), page.SizePx), TKOutputParts{false, false, false});
  }
  // The recorded pixels are turned back with the very view they were painted with, so the file
  // holds world coordinates rather than page positions.
  const TKPixelToWorld toWorld = [&view](const QPointF& pixel) { return view.PixelToWorld(pixel); };
  return WriteDxf(device, toWorld, fileName) ? 0 : -1;
}
