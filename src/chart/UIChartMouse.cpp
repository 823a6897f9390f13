// The chart's mouse: panning, zooming (rectangle, drag, in and out on a point), the selection
// rectangle, the position hint and the cursor of each mouse action. Every change goes through
// the axis ranges; the painting replays the display list with the new scales. The rubber band
// is only stored here; paintEvent draws it over the cached chart.

#include "UIChart.h"

#include "KnFormatSettings.h"
#include "UIChartLabels.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>

#include <cmath>

namespace
{
// Narrower zooms leave the ranges as they are.
constexpr double ChartMinimumZoom = 1e-10;
} // namespace

// The right and bottom edges count as inside: a plot at x = 40 with width 100 accepts 40 to 140,
// which is 101 columns. This matches the plot bitmap in DrawChart, which is one pixel larger than
// the plot both ways.
bool TCustomUIChart::InPlot(int x, int y) const
{
  return x >= FPlotRect.x() && x <= FPlotRect.x() + FPlotRect.width() && y >= FPlotRect.y() &&
         y <= FPlotRect.y() + FPlotRect.height();
}

// FPlotRect lies in widget coordinates, while ScreenToWorld counts pixels from the plot's corner,
// hence the subtraction. Points outside the plot are converted too; callers that care ask InPlot.
void TCustomUIChart::PlotWorld(int x, int y, double& wx, double& wy) const
{
  ScreenToWorld(x - FPlotRect.x(), y - FPlotRect.y(), wx, wy);
}

// The axes are judged separately: one may take its new range while the other keeps the old one.
// The scale factors are recomputed in either case, but repainting is left to the caller.
void TCustomUIChart::SetZoomRanges(double x1, double y1, double x2, double y2)
{
  // An end that is not finite (an overflowing pan, a plot of no width) keeps the axis.
  auto apply = [](TChartAxisSettings& axis, double lo, double hi) {
    // Written as a negated comparison so that a NaN range also ends here.
    if (!(std::fabs(axis.RangeHi - axis.RangeLo) > ChartTinyRange))
      return;
    if (!std::isfinite(lo) || !std::isfinite(hi))
      return;
    if (axis.Scale == asLog10 && (lo < ChartTinyRange || hi < ChartTinyRange))
      return;
    // Zero is a valid end on a square-root axis, unlike on a logarithmic one.
    if (axis.Scale == asRoot && (lo < 0 || hi < 0))
      return;
    // The ends are not sorted, so lo > hi is stored as given and makes the axis run backwards.
    axis.RangeLo = lo;
    axis.RangeHi = hi;
  };
  apply(FAxisX, x1, x2);
  apply(FAxisY, y1, y2);
  CalcScaleFactors(FPlotRect.width(), FPlotRect.height());
}

// Does not look at FMouseCursorFixed; callers test it first. Actions without a case of their own,
// such as maNone and maSelectRectangle, get the cross.
void TCustomUIChart::UpdateMouseCursor()
{
  switch (FMouseAction)
  {
  case maPan:
  case maZoomDrag:
    setCursor(FCursors[0]);
    break;
  case maZoomInPoint:
    setCursor(FCursors[1]);
    break;
  case maZoomOutPoint:
    setCursor(FCursors[2]);
    break;
  case maZoomWind:
  case maZoomWindPos:
    setCursor(FCursors[3]);
    break;
  default:
    setCursor(Qt::CrossCursor);
    break;
  }
}

// Only numbers carry the prefix; times and dates come back bare. Numbers get two places more than
// the axis labels, so DecPlace = 2 asks for four, and a negative DecPlace selects the exponent
// form.
QString TCustomUIChart::PositionPart(const char* prefix, double value, const TChartAxisSettings& axis,
                                     const TDTLabel& format) const
{
  const QString name = QString::fromLatin1(prefix) + QStringLiteral(" = ");
  switch (axis.LabelType)
  {
  case ftNum:
    if (axis.DecPlace < 0)
      return name + FormatExponentText(value, 2, DecimalSeparator());
    return name + FormatFixedText(value, axis.DecPlace + 2, DecimalSeparator());
  case ftTime:
    return FormatTimeText(format.TimeSeparator(), format.TimeFormat(), value);
  case ftDateTime:
    return FormatDateText(format.MonthName(), format.YearLength(), format.DateOrder(), format.DateSeparator(), value,
                          FDateLocale);
  default:
    return QString();
  }
}

QString TCustomUIChart::BuildMousePositionText(int x, int y) const
{
  double wx = 0, wy = 0;
  PlotWorld(x, y, wx, wy);
  return PositionPart("X", wx, FAxisX, FDTXFormat) + QStringLiteral("; ") + PositionPart("Y", wy, FAxisY, FDTYFormat);
}

// The signal goes out first and for every button, and FMouseAction is read afterwards, so a
// directly connected slot that changes the action already affects this press.
void TCustomUIChart::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
  emit OnMouseDown(this, button, shift, x, y);
  if (button != Qt::LeftButton)
    return;
  if (FMouseAction == maZoomInPoint || FMouseAction == maZoomOutPoint)
  {
    // With a plot 400 pixels wide, zooming in gives hw = 100 and a click at mx = 150 shows the old
    // pixels 50 to 250; zooming out gives hw = 400 and shows -250 to 550.
    const double factor = FMouseAction == maZoomInPoint ? 0.5 : 2.0;
    int xLo = 0, yLo = 0, xHi = 0, yHi = 0;
    WorldToScreen(FAxisX.RangeLo, FAxisY.RangeLo, xLo, yLo);
    WorldToScreen(FAxisX.RangeHi, FAxisY.RangeHi, xHi, yHi);
    // The differences keep their sign. RangeHi of Y has the smaller pixel, so hh is negative and
    // my - hh lands at the RangeLo end; absolute values would turn the Y axis round.
    const int hw = ChartRoundPixels(double(xHi - xLo) * factor) / 2;
    const int hh = ChartRoundPixels(double(yHi - yLo) * factor) / 2;
    const int mx = x - FPlotRect.x(), my = y - FPlotRect.y();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ScreenToWorld(mx - hw, my - hh, x1, y1);
    ScreenToWorld(mx + hw, my + hh, x2, y2);
    // Both spans must be wide enough, otherwise neither axis changes.
    if (std::fabs(x2 - x1) >= ChartMinimumZoom && std::fabs(y2 - y1) >= ChartMinimumZoom)
      SetZoomRanges(x1, y1, x2, y2);
    repaint();
    return;
  }
  const bool band = FMouseAction == maZoomWind || FMouseAction == maZoomWindPos || FMouseAction == maSelectRectangle;
  const bool insideRims = x >= FLRim && x <= width() - FRRim - FShadowWidth && y >= FTRim &&
                          y <= height() - FBRim - FShadowWidth;
  if (band && insideRims)
  {
    FBandActive = true;
    // Start and end begin equal, so a press without a move leaves a band of no size, which MouseUp
    // takes neither as a zoom nor as a selection.
    FBandStart = FBandEnd = QPoint(x, y);
    if (FMouseAction == maSelectRectangle)
    {
      // The old selection goes at the press, so a plain click inside the rims clears it.
      FSelection = false;
      FSelX1 = FSelX2 = FSelY1 = FSelY2 = 0;
    }
  }
}

// Panning and drag zooming have no part in MouseDown: they begin with the first move made while
// the left button is held and end with the first move without it.
void TCustomUIChart::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
  emit OnMouseMove(this, shift, x, y);
  const bool visible = rect().contains(x, y);
  const bool left = buttons.testFlag(Qt::LeftButton);
  const bool inPlot = InPlot(x, y);
  switch (FMouseAction)
  {
  case maPan:
  case maZoomDrag:
    if (!left)
    {
      FPanning = false;
      break;
    }
    if (!FPanning)
    {
      // The first move only records where the drag began. Later moves compute from these saved
      // ranges and not from the current ones, so rounding does not add up and moving back to the
      // start point brings back the old view.
      FPanning = true;
      FDragStart = QPoint(x, y);
      FSavedLoX = FAxisX.RangeLo;
      FSavedHiX = FAxisX.RangeHi;
      FSavedLoY = FAxisY.RangeLo;
      FSavedHiY = FAxisY.RangeHi;
      break;
    }
    // Outside the plot the ranges rest, but the drag stays alive and goes on when the mouse
    // returns.
    if (!inPlot)
      break;
    {
      double loX = FSavedLoX, hiX = FSavedHiX, loY = FSavedLoY, hiY = FSavedHiY;
      const double w = FPlotRect.width(), h = FPlotRect.height();
      const double dxPixels = x - FDragStart.x(), dyPixels = y - FDragStart.y();
      if (FMouseAction == maPan)
      {
        auto panLinear = [](TAxisScale scale, double& lo, double& hi, double shift) {
          lo += shift;
          hi += shift;
          // A square-root axis stops at 0 and keeps its width.
          const double lowest = std::min(lo, hi);
          // For example 1..5 shifted by -3 gives -2..2 and is moved back to 0..4. Taking the
          // smaller end makes this work for a reversed axis as well.
          if (scale == asRoot && lowest < 0)
          {
            lo -= lowest;
            hi -= lowest;
          }
        };
        if (FAxisX.Scale == asLog10)
        {
          // On a logarithmic axis both ends are multiplied by one factor, which keeps their ratio.
          // For 1..100 on 200 pixels, a drag of 100 to the right gives f = 0.1 and the range
          // 0.1..10.
          const double f = std::exp(std::log(FSavedHiX / FSavedLoX) * -dxPixels / w);
          loX *= f;
          hiX *= f;
        }
        else
          panLinear(FAxisX.Scale, loX, hiX, -(FSavedHiX - FSavedLoX) * dxPixels / w);
        // The sign is opposite to X because pixels grow downwards while values grow upwards; the
        // picture follows the mouse in both directions.
        if (FAxisY.Scale == asLog10)
        {
          const double f = std::exp(std::log(FSavedHiY / FSavedLoY) * dyPixels / h);
          loY *= f;
          hiY *= f;
        }
        else
          panLinear(FAxisY.Scale, loY, hiY, (FSavedHiY - FSavedLoY) * dyPixels / h);
      }
      else
      {
        // Dragging right or up narrows the range about its centre, left or down widens it. In a
        // widget 400 wide, 100 pixels to the right give fx = 0.75 and turn 0..10 into 1.25..8.75.
        // The centre is the arithmetic one on all scales; SetZoomRanges refuses ends that the
        // scale cannot show.
        const double fx = 1 - dxPixels / width();
        const double fy = 1 + dyPixels / height();
        const double cx = (FSavedLoX + FSavedHiX) / 2, sw = FSavedHiX - FSavedLoX;
        const double cy = (FSavedLoY + FSavedHiY) / 2, sh = FSavedHiY - FSavedLoY;
        loX = cx - sw * fx / 2;
        hiX = cx + sw * fx / 2;
        loY = cy - sh * fy / 2;
        hiY = cy + sh * fy / 2;
      }
      SetZoomRanges(loX, loY, hiX, hiY);
      repaint();
    }
    break;
  case maZoomWind:
  case maZoomWindPos:
  case maSelectRectangle:
    if (FBandActive)
    {
      // The moving corner is held on the plot's edges, so the mouse may leave the plot without the
      // band following it.
      FBandEnd = QPoint(std::clamp(x, FPlotRect.x(), FPlotRect.x() + FPlotRect.width()),
                        std::clamp(y, FPlotRect.y(), FPlotRect.y() + FPlotRect.height()));
      RepaintBandOnly();
    }
    break;
  default:
    break;
  }
  if (inPlot)
  {
    // Outside the plot the last position inside it is kept.
    PlotWorld(x, y, FMousePosX, FMousePosY);
    if (!FMouseCursorFixed && visible)
      UpdateMouseCursor();
  }
  else if (!FMouseCursorFixed)
    unsetCursor();
}

void TCustomUIChart::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
  const bool band = FMouseAction == maZoomWind || FMouseAction == maZoomWindPos || FMouseAction == maSelectRectangle;
  if (FMouseAction == maNone)
  {
    // Saved only at the first click since leaveEvent last restored the tips; a second click would
    // otherwise save the position text as the chart's own tip.
    if (!FPositionHintShown)
    {
      FSavedHint = toolTip();
      FSavedStatusTip = statusTip();
    }
    FPositionHintShown = true;
    const QString text = BuildMousePositionText(x, y);
    // A hint of the form "|text": no tool tip, the text as the long hint.
    setToolTip(FIsHintMousePositionVisible ? text : QString());
    setStatusTip(FIsHintMousePositionVisible ? FSavedStatusTip : text);
  }
  else if (band && button == Qt::LeftButton && FBandActive && FBandStart.x() != FBandEnd.x() &&
           FBandStart.y() != FBandEnd.y())
  {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    PlotWorld(FBandStart.x(), FBandStart.y(), x1, y1);
    PlotWorld(FBandEnd.x(), FBandEnd.y(), x2, y2);
    // maZoomWind takes the corners in the order dragged, so the direction of the drag sets the
    // direction of the axis: from 7 to 3 gives the range 7..3. The other two actions give 3..7 on
    // a rising axis.
    if (FMouseAction != maZoomWind)
    {
      // Each pair in the direction its axis runs.
      if ((FAxisX.RangeHi > FAxisX.RangeLo) != (x1 < x2))
        std::swap(x1, x2);
      if ((FAxisY.RangeHi > FAxisY.RangeLo) != (y1 < y2))
        std::swap(y1, y2);
    }
    if (FMouseAction == maSelectRectangle)
    {
      FSelection = true;
      FSelX1 = x1;
      FSelX2 = x2;
      FSelY1 = y1;
      FSelY2 = y2;
    }
    else
    {
      if (std::fabs(x2 - x1) >= ChartMinimumZoom && std::fabs(y2 - y1) >= ChartMinimumZoom)
        SetZoomRanges(x1, y1, x2, y2);
      // Cleared before the repaint, so that the new picture comes without the band and the block
      // below is skipped.
      FBandActive = false;
      repaint();
    }
  }
  // Reached with a live band after a selection, or when the band had no width or no height.
  if (band && button == Qt::LeftButton && FBandActive)
  {
    FBandActive = false;
    RepaintBandOnly();
  }
  if (!FMouseCursorFixed)
    UpdateMouseCursor();
  // Sent last, so listeners find the new ranges or the new selection in place.
  emit OnMouseUp(this, button, shift, x, y);
}

void TCustomUIChart::RepaintBandOnly()
{
  // Only while this repaint runs: any other painting draws the whole chart again.
  FBandOnlyRepaint = true;
  // repaint() paints before it returns, so the flag is still set while Paint runs; a queued
  // update() would find it cleared.
  const auto reset = qScopeGuard([this] { FBandOnlyRepaint = false; });
  repaint();
}

void TCustomUIChart::DrawRubberBand(QPainter& painter) const
{
  if (!FBandActive)
    return;
  painter.save();
  // XOR with white inverts what lies below, which keeps the band visible on light and dark charts.
  // It is not erased by a second XOR: Paint lays down the chart first.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(FBandStart, FBandEnd).normalized());
  painter.restore();
}

void TCustomUIChart::mousePressEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TCustomUIChart::mouseMoveEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
  double wx = 0, wy = 0;
  // Converted after MouseMove, so that a pan or zoom made by this move is already in the scales.
  PlotWorld(p.x(), p.y(), wx, wy);
  emit OnMouseMoveInChart(this, InPlot(p.x(), p.y()), event->modifiers(), wx, wy);
}

void TCustomUIChart::mouseReleaseEvent(QMouseEvent* event)
{
  const QPoint p = event->position().toPoint();
  MouseUp(event->button(), event->modifiers(), p.x(), p.y());
  // A release that ends a drag inside the widget counts as a click too.
  if (event->button() == Qt::LeftButton && rect().contains(p))
    emit OnClick(this);
}

void TCustomUIChart::mouseDoubleClickEvent(QMouseEvent* event)
{
  // The base class passes the event on to mousePressEvent, so MouseDown runs for the second press
  // before OnDblClick is sent.
  QWidget::mouseDoubleClickEvent(event);
  emit OnDblClick(this);
}

void TCustomUIChart::enterEvent(QEnterEvent* event)
{
  QWidget::enterEvent(event);
  emit OnMouseEnter(this);
}

void TCustomUIChart::leaveEvent(QEvent* event)
{
  QWidget::leaveEvent(event);
  unsetCursor();
  // Puts back the tips that MouseUp replaced and clears the flag, so that the next click saves
  // them afresh.
  if (FPositionHintShown)
  {
    setToolTip(FSavedHint);
    setStatusTip(FSavedStatusTip);
    FPositionHintShown = false;
  }
  emit OnMouseLeave(this);
}
