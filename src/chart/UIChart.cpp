/*
 * Keeps the settings of a chart widget, its list of drawing commands and the geometry that links
 * world coordinates to pixels. Drawing calls store nodes in FDisplayList, and ReplayOnto() later
 * plays them onto a canvas with the scales of that moment. Layout is a chain: rims and resolved
 * axis positions give the plot rectangle, which with the axis ranges gives the scale factors for
 * WorldToScreen() and ScreenToWorld(). BeginAxisExtension() may widen the ranges in place, so
 * EndAxisExtension() has to follow and put the live ones back. Many setters end in
 * ApplyRepaintRule(), so with FAutoRedraw off a caller can change several properties and then call
 * Redraw() once.
 */
#include "UIChart.h"

#include "KnFormatSettings.h"
#include "UIChartStrings.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>

#include <algorithm>

// The paint box inside the legend scroll box; the chart paints it.
class TChartLegendPaintBox : public QWidget
{
public:
  // Keeps a reference, so the chart must outlive the box. Qt's parent chain takes care of that:
  // the box sits inside FLegendBox, which is a child of the chart.
  TChartLegendPaintBox(TCustomUIChart& chart, QWidget* parent) : QWidget(parent), FChart(chart) {}

protected:
  void paintEvent(QPaintEvent*) override
  {
    // The painter is opened on this box, so PaintLegend() draws in the box's own coordinates,
    // which scroll with it, and not in those of the chart.
    QPainter painter(this);
    FChart.PaintLegend(painter);
  }

private:
  TCustomUIChart& FChart;
};

namespace
{
void SetWidgetColor(QWidget* widget, TColor color)
{
  // Works on a copy of the palette so that the other colour roles keep their values. The fill flag
  // below is needed too: without it Qt does not paint a child widget's Window colour.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ChartQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}
} // namespace

// Q_INIT_RESOURCE declares a function, so it must be expanded outside any namespace; that is why
// this helper is a static function at file level.
static void InitChartResources()
{
  Q_INIT_RESOURCE(UIChartCursors);
}

TCustomUIChart::TCustomUIChart(QWidget* parent) : QWidget(parent)
{
  // Has to come before the cursor pixmaps are loaded below, since their ":/chart/" paths are
  // looked up in the registered resources.
  InitChartResources();
  // The widget is not shown yet, so Qt holds the resize event back and resizeEvent() does not
  // touch the legend boxes before they are created further down.
  resize(240, 160);
  // Without tracking, Qt sends move events only while a mouse button is down.
  setMouseTracking(true);
  setObjectName(QStringLiteral("UIChart"));
  setAccessibleName(QStringLiteral("Chart"));
  const char* cursorNames[] = {":/chart/CURPAN", ":/chart/CURZOOMIN", ":/chart/CURZOOMOUT", ":/chart/CURZOOMRECT"};
  // Matched by index with the names above and with FCursors; the loop runs over FCursors.size(),
  // so a new cursor needs an entry in both arrays.
  const QPoint hotSpots[] = {QPoint(7, 7), QPoint(5, 5), QPoint(5, 5), QPoint(7, 7)};
  for (size_t i = 0; i < FCursors.size(); ++i)
    FCursors[i] = QCursor(QPixmap(QString::fromLatin1(cursorNames[i]), "XPM"), hotSpots[i].x(), hotSpots[i].y());
  // Changes made inside these three objects reach the chart through the callbacks. Their setters
  // below only call Assign() and request no repaint themselves.
  FDTXFormat.OnChange = [this] { ApplyRepaintRule(); };
  FDTYFormat.OnChange = [this] { ApplyRepaintRule(); };
  FBackGroundImg.OnChange = [this] { ApplyRepaintRule(); };
  SetWidgetColor(this, FColorWind);

  const TChartFont platformFont{font(), 0};
  FFontAxisIdX = FFontAxisIdY = FFontAxisLabelX = FFontAxisLabelY = platformFont;
  FFontTitle = FFontData = FFontLegendTitle = FFontLegendData = platformFont;
  // Display list nodes refer to these fonts by the numbers 1 to SpareFontCount; see NodeFont().
  FSpareFonts.assign(SpareFontCount, FFontData);

  FScreenDpiX = logicalDpiX();
  FScreenDpiY = logicalDpiY();

  // Must precede UpdatePlotLayout(), because PlotRectInWindow() reads the resolved positions to
  // decide on which side the axis rims go.
  ResolveAxisPositions();
  UpdatePlotLayout();
  PaintPlotBitmapBackground();
  FControlBitmap = QImage(size(), QImage::Format_RGB32);
  FPictureBitmap = QImage(10, 10, QImage::Format_RGB32);

  FLegendBox = new QScrollArea(this);
  FLegendBox->setObjectName(QStringLiteral("LegendScrollBox"));
  FLegendBox->setGeometry(-100, -50, FLegendWidth, FLegendHeight);
  FLegendPaintBox = new TChartLegendPaintBox(*this, FLegendBox);
  FLegendPaintBox->setObjectName(QStringLiteral("LegendPaintBox"));
  // The scroll area takes ownership of the paint box here and moves it into its viewport, so
  // neither widget is deleted by hand.
  FLegendBox->setWidget(FLegendPaintBox);
  SetWidgetColor(FLegendBox, FColorLegendWind);
  SetWidgetColor(FLegendPaintBox, FColorLegendWind);
  FLegendBox->setFrameShape(FLegendFrame ? QFrame::Box : QFrame::NoFrame);
  // Both legend widgets must exist by now: SetLegend() moves and hides them without a null check.
  SetLegend(lpNone);
  UpdateMinimumSize();
}

TCustomUIChart::~TCustomUIChart()
{
  // Pending events are not run here: they would reach a chart half taken down.
  FDestroying = true;
}

// --- Display list --------------------------------------------------------------------------

int TCustomUIChart::AppendCommand(TChartNodeKind kind, double x, double y)
{
  // The node takes a copy of the current colour and line settings, so a later SetColorData()
  // affects commands added after it and leaves earlier ones as they were. Font index 0 means
  // FFontData.
  TChartNode node;
  node.Kind = kind;
  node.X = x;
  node.Y = y;
  node.Color = FColorData;
  node.LineWidth = FLineWidth;
  node.LineStyle = uint8_t(FLineStyle);
  node.FontIndex = 0;
  return FDisplayList.Append(node);
}

// Only records the new position; no pixel changes and no repaint is requested until the list is
// replayed.
int TCustomUIChart::MoveTo(double x, double y)
{
  return AppendCommand(nkMoveTo, x, y);
}

int TCustomUIChart::LineTo(double x, double y)
{
  return AppendCommand(nkLineTo, x, y);
}

// Empties the commands together with the reference lines and their counts, so that no count points
// at a cleared line. No repaint is requested here, so the screen keeps the old picture until the
// next paint.
void TCustomUIChart::Clear()
{
  PaintPlotBitmapBackground();
  FDisplayList.Clear();
  FReferenceCountX = 0;
  FReferenceCountY = 0;
  FReferenceLinesX.fill({});
  FReferenceLinesY.fill({});
}

void TCustomUIChart::Redraw()
{
  // Showing the widget makes Qt paint it, so a hidden chart needs no repaint of its own. For a
  // shown one, repaint() draws before it returns, unlike the queued update() of
  // ApplyRepaintRule().
  if (isHidden())
  {
    show();
    return;
  }
  repaint();
  LayoutLegend();
  FLegendPaintBox->repaint();
}

QSize TCustomUIChart::PlotBitmapSize() const
{
  // With a width of 240, side rims of 10 each, no shadow and an axis rim of 40 this gives 240 - 60
  // + 1 = 181. Rims larger than the widget give 0 and thus a null image, on which fill() does
  // nothing.
  return QSize(std::max(0, width() - FLRim - FRRim - FShadowWidth - FAxisRimY + 1),
               std::max(0, height() - FTRim - FBRim - FShadowWidth - FAxisRimX + 1));
}

void TCustomUIChart::PaintPlotBitmapBackground()
{
  const QSize size = PlotBitmapSize();
  // A new image is allocated only when the size differs; otherwise the old one is refilled.
  if (FPlotBitmap.size() != size)
    FPlotBitmap = QImage(size, QImage::Format_RGB32);
  FPlotBitmap.fill(ChartQColor(FColorChart));
}

// --- Scales --------------------------------------------------------------------------------

void TCustomUIChart::CheckRanges()
{
  // The flags reflect the ranges at the time of this call. ReplayOptions() and
  // BeginAxisExtension() read them, so a range changed afterwards needs a new check.
  FScaleX.Valid = IsAxisValid(FAxisX);
  FScaleY.Valid = IsAxisValid(FAxisY);
}

void TCustomUIChart::CalcScaleFactors(int plotWidth, int plotHeight)
{
  // The last argument tells the vertical axis from the horizontal one, here as in the conversions
  // below.
  CalcAxisScale(FScaleX, FAxisX, plotWidth, false);
  CalcAxisScale(FScaleY, FAxisY, plotHeight, true);
}

TChartAxisEdges TCustomUIChart::EdgesX() const
{
  return {width(), FWindowRect.width()};
}

TChartAxisEdges TCustomUIChart::EdgesY() const
{
  return {FWindowRect.height(), height()};
}

// Uses the factors of the last CalcScaleFactors() call, so the layout must be up to date with the
// ranges and the widget size.
void TCustomUIChart::WorldToScreen(double x, double y, int& px, int& py) const
{
  px = AxisWorldToPixel(FScaleX, FAxisX, false, EdgesX(), x);
  py = AxisWorldToPixel(FScaleY, FAxisY, true, EdgesY(), y);
}

void TCustomUIChart::ScreenToWorld(int px, int py, double& x, double& y) const
{
  x = AxisPixelToWorld(FScaleX, FAxisX, false, px);
  y = AxisPixelToWorld(FScaleY, FAxisY, true, py);
}

TChartAxisTicks TCustomUIChart::AxisTicks(bool isX) const
{
  TChartTickContext context;
  context.IsX = isX;
  // Points into the chart's own record and is set only between BeginAxisExtension() and
  // EndAxisExtension(); at other times the flags are false and the ticks follow the plain range.
  context.Extension = isX ? (FExtendedX ? &FExtensionX : nullptr) : (FExtendedY ? &FExtensionY : nullptr);
  context.DecimalSeparator = DecimalSeparator();
  context.Locale = FDateLocale;
  return GenerateAxisTicks(isX ? FAxisX : FAxisY, (isX ? FDTXFormat : FDTYFormat).Format(), context);
}

// Takes over the distance and decimals that tick generation reports. It writes the fields directly
// because SetTickDistance() and SetDecPlace() refuse values in automatic mode and would request
// another repaint.
void TCustomUIChart::StoreAxisWriteBacks(bool isX, const TChartAxisTicks& ticks)
{
  TChartAxisSettings& axis = isX ? FAxisX : FAxisY;
  if (ticks.HasTickDistance)
    axis.TickDistance = ticks.TickDistance;
  if (ticks.HasDecPlace)
    axis.DecPlace = ticks.DecPlace;
}

void TCustomUIChart::ClearTickTables()
{
  FTickTableX.Clear();
  FTickTableY.Clear();
}

void TCustomUIChart::RecordTicks(bool isX, const TChartAxisTicks& ticks)
{
  (isX ? FTickTableX : FTickTableY).AddAll(ticks);
}

void TCustomUIChart::SetBounds(int left, int top, int width, int height)
{
  const QSize minimum = minimumSize();
  // A request below the minimum is raised to it: 50 by 50 with a minimum of 80 by 70 becomes 80 by
  // 70.
  setGeometry(left, top, std::max(width, minimum.width()), std::max(height, minimum.height()));
  // A hidden control hears of its new size only when shown.
  UpdatePlotLayout();
}

void TCustomUIChart::UpdatePlotLayout()
{
  // The order matters: the plot rectangle is cut out of the window rectangle, and the scale
  // factors need the size of the plot. Axis positions are used as last resolved, not worked out
  // again here.
  FWindowRect = ScreenWindowRect();
  FPlotRect = PlotRectInWindow(FWindowRect);
  CalcScaleFactors(FPlotRect.width(), FPlotRect.height());
}

void TCustomUIChart::UpdateMinimumSize()
{
  // Leaves 20 pixels for the plot in both directions: side rims of 10 each and an axis rim of 40
  // give a minimum width of 80.
  setMinimumSize(FLRim + FRRim + 20 + FAxisRimY, FTRim + FBRim + 20 + FAxisRimX);
}

// Turns the "zero clipped" choices into real positions. The X axis is placed by the Y range and
// the Y axis by the X range, because an axis crosses the other one's scale.
void TCustomUIChart::ResolveAxisPositions()
{
  const double loX = FAxisX.RangeLo, hiX = FAxisX.RangeHi;
  const double loY = FAxisY.RangeLo, hiY = FAxisY.RangeHi;
  // Accepts reversed ranges through min and max. A limit of exactly 0 does not count as inside,
  // since the axis then lies on the edge of the plot.
  auto zeroInside = [](double lo, double hi) {
    return std::min(lo, hi) <= 0 && std::max(lo, hi) >= 0 && lo != 0 && hi != 0;
  };
  FResolvedAxisPosX = FAxisPosX;
  // For Y from -5 to 10 the axis goes to zero, for 0 to 10 to the bottom, and for -10 to 0 to the
  // top. A reversed range such as 10 to 0 also gives the top.
  if (FAxisPosX == apxZeroClipped)
    FResolvedAxisPosX = zeroInside(loY, hiY) ? apxZero : (loY < hiY && loY >= 0) ? apxBottom : apxTop;
  FResolvedAxisPosY = FAxisPosY;
  if (FAxisPosY == apyZeroClipped)
    FResolvedAxisPosY = zeroInside(loX, hiX) ? apyZero : (loX < hiX && loX >= 0) ? apyLeft : apyRight;
}

// For a width of 400, side rims of 10, no shadow and a Y axis rim of 40, a left axis gives left 50
// and width 340; a right axis keeps left at 10 with the same width. An axis at zero runs through
// the plot, so no rim is taken off for it.
QRect TCustomUIChart::PlotRectInWindow(const QRect& window) const
{
  const int w = window.width();
  const int h = window.height();
  const int sw = FShadowWidth;
  int left = FLRim;
  int plotWidth = w - FLRim - FRRim - sw;
  if (FResolvedAxisPosY == apyLeft || FResolvedAxisPosY == apyRight)
    plotWidth -= FAxisRimY;
  if (FResolvedAxisPosY == apyLeft)
    left += FAxisRimY;
  // The plot starts below the title (above it when the X axis is at the top), however
  // small the rim on the title's side is.
  const bool titleBelow = FResolvedAxisPosX == apxTop;
  // The title's side gets the larger of rim and title room: a rim of 10 with a title room of 24
  // starts the plot at 24. The other side keeps its plain rim.
  const int topRim = titleBelow ? FTRim : std::max(FTRim, FTitleRoom);
  const int bottomRim = titleBelow ? std::max(FBRim, FTitleRoom) : FBRim;
  int top = topRim;
  int plotHeight = h - topRim - bottomRim - sw;
  if (FResolvedAxisPosX == apxTop || FResolvedAxisPosX == apxBottom)
    plotHeight -= FAxisRimX;
  if (FResolvedAxisPosX == apxTop)
    top += FAxisRimX;
  // Sizes stop at 0, so a window smaller than its rims gives an empty rectangle and not a negative
  // one.
  return QRect(window.x() + left, window.y() + top, std::max(plotWidth, 0), std::max(plotHeight, 0));
}

// Saves the live ranges and then widens the axes in place. Calls must not be nested: a second one
// before EndAxisExtension() would save the widened ranges as the live ones.
void TCustomUIChart::BeginAxisExtension()
{
  CheckRanges();
  FDrawing = true;
  FLiveLoX = FAxisX.RangeLo;
  FLiveHiX = FAxisX.RangeHi;
  FLiveLoY = FAxisY.RangeLo;
  FLiveHiY = FAxisY.RangeHi;
  // Date axes, axes with an invalid range and axes without Extend are left alone. The false result
  // also tells AxisTicks() to ignore the record, which may still hold values of an earlier run.
  auto extend = [](TChartAxisSettings& axis, bool valid, TAxisExtension& record) {
    if (!axis.Extend || axis.LabelType == ftDateTime || !valid)
      return false;
    record.Distance = axis.TickDistance;
    ExtendAxis(axis.Scale, axis.RangeLo, axis.RangeHi, axis.TickAutoDistance, axis.MinTick, record);
    // The record keeps the sign of the distance, while the axis setting gets its size only.
    axis.TickDistance = std::fabs(record.Distance);
    return true;
  };
  FExtendedX = extend(FAxisX, FScaleX.Valid, FExtensionX);
  FExtendedY = extend(FAxisY, FScaleY.Valid, FExtensionY);
  // These copies stay after EndAxisExtension(); for an axis that was not extended they equal the
  // live range.
  FRangeLoXExtended = FAxisX.RangeLo;
  FRangeHiXExtended = FAxisX.RangeHi;
  FRangeLoYExtended = FAxisY.RangeLo;
  FRangeHiYExtended = FAxisY.RangeHi;
}

void TCustomUIChart::EndAxisExtension()
{
  // Without a matching begin the saved ranges would be stale, so an extra call must not write them
  // back. The tick distance set during the extension is not restored.
  if (!FDrawing)
    return;
  FDrawing = false;
  FExtendedX = FExtendedY = false;
  FAxisX.RangeLo = FLiveLoX;
  FAxisX.RangeHi = FLiveHiX;
  FAxisY.RangeLo = FLiveLoY;
  FAxisY.RangeHi = FLiveHiY;
}

// --- Painting ------------------------------------------------------------------------------

void TCustomUIChart::ApplyRepaintRule()
{
  // update() only queues a paint and Qt merges such requests, so several setters in a row lead to
  // one paint.
  if (FAutoRedraw)
    update();
}

void TCustomUIChart::ReplayOnto(TChartCanvas& canvas, const QRect& plot, bool blackAndWhite)
{
  // Set before the replay starts, because the chart itself is handed to ReplayDisplayList() and
  // can be asked for values while it runs.
  FReplayPlot = plot;
  TChartReplayOptions options = ReplayOptions(blackAndWhite);
  // Replaces the screen rectangle that ReplayOptions() filled in, so the same list can be drawn
  // into a plot area of another size.
  options.Plot = plot;
  ReplayDisplayList(FDisplayList, canvas, options, *this);
}

TChartReplayOptions TCustomUIChart::ReplayOptions(bool blackAndWhite) const
{
  TChartReplayOptions options;
  // One invalid axis is enough to mark the pair as unusable, since a point needs both scales.
  options.AxesValid = FScaleX.Valid && FScaleY.Valid;
  options.Plot = FPlotRect;
  options.BlackAndWhite = blackAndWhite;
  options.WithGrid = FGridStyle != gsNone;
  options.LineWidth = FLineWidth;
  options.LineStyle = FLineStyle;
  options.ColorChart = FColorChart;
  options.FrameColor = FPlotFrameColor;
  options.FrameLineWidth = FPlotFrameLineWidth;
  options.ShowOnBound = FShowOnBound;
  options.MarkerWidth = FMarkerWidth;
  options.MarkerHeight = FMarkerHeight;
  options.PixelRatioX = FBarDepthFactorX;
  options.PixelRatioY = FBarDepthFactorY;
  options.PenScale = DevicePenWidth(1);
  options.ColorSelectionBox = FColorSelectionBox;
  options.TextBkColor = FTextBkColor;
  options.TextBkStyle = FTextBkStyle;
  return options;
}

void TCustomUIChart::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  // Comes before the legend layout so that the legend is arranged with the new plot geometry in
  // place.
  UpdatePlotLayout();
  LayoutLegend();
}

QPoint TCustomUIChart::WorldToPlot(double x, double y) const
{
  int px = 0, py = 0;
  WorldToScreen(x, y, px, py);
  return QPoint(px, py);
}

TChartFont TCustomUIChart::NodeFont(int index) const
{
  // Fonts count from 1 while the vector counts from 0: index 1 reads element 0. Index 0 and
  // numbers past the end fall back to the data font.
  if (index >= 1 && index <= SpareFontCount)
    return FSpareFonts[size_t(index - 1)];
  return FFontData;
}

// --- Window, frame and title ---------------------------------------------------------------

void TCustomUIChart::RimsChanged()
{
  // Rims enter the bitmap size, the plot rectangle and the minimum size, so these three are
  // renewed together before the repaint.
  PaintPlotBitmapBackground();
  UpdatePlotLayout();
  UpdateMinimumSize();
  ApplyRepaintRule();
}

void TCustomUIChart::SetRim(int& rim, int value)
{
  rim = value;
  RimsChanged();
}

void TCustomUIChart::SetShadowWidth(int value)
{
  // A width of 40 is stored as 32 and a negative one as 0.
  SetRim(FShadowWidth, std::clamp(value, 0, 32));
}

void TCustomUIChart::SetAxisRimX(int value)
{
  FAxisRimX = value;
  UpdateMinimumSize();
  ApplyRepaintRule();
}

void TCustomUIChart::SetAxisRimY(int value)
{
  FAxisRimY = value;
  UpdateMinimumSize();
  ApplyRepaintRule();
}

// For properties that are stored unchecked and need nothing but a repaint. Field may be a member
// of a nested struct, such as FAxisX.Scale. A property that needs a limit or a new layout has its
// own setter instead.
#define LITHOVA_RULE_SETTER(Name, Type, Field) \
  void TCustomUIChart::Set##Name(Type value)   \
  {                                            \
    Field = value;                             \
    ApplyRepaintRule();                        \
  }

LITHOVA_RULE_SETTER(ShadowStyle, TShadowStyle, FShadowStyle)
LITHOVA_RULE_SETTER(ShadowColor, TColor, FShadowColor)
LITHOVA_RULE_SETTER(ShadowBakColor, TColor, FShadowBakColor)
LITHOVA_RULE_SETTER(WindFrame, bool, FWindFrame)
LITHOVA_RULE_SETTER(Caption, const QString&, FCaption)
LITHOVA_RULE_SETTER(ColorWindFrame, TColor, FColorWindFrame)
LITHOVA_RULE_SETTER(ColorTitle, TColor, FColorTitle)
LITHOVA_RULE_SETTER(ColorAxisX, TColor, FColorAxisX)
LITHOVA_RULE_SETTER(ColorAxisY, TColor, FColorAxisY)
LITHOVA_RULE_SETTER(ColorData, TColor, FColorData)
LITHOVA_RULE_SETTER(ColorFill, TColor, FColorFill)
LITHOVA_RULE_SETTER(GridColor, TColor, FGridColor)
LITHOVA_RULE_SETTER(TextBkColor, TColor, FTextBkColor)
LITHOVA_RULE_SETTER(TextBkStyle, TTextBkg, FTextBkStyle)
LITHOVA_RULE_SETTER(FontAxisIdX, const TChartFont&, FFontAxisIdX)
LITHOVA_RULE_SETTER(FontAxisIdY, const TChartFont&, FFontAxisIdY)
LITHOVA_RULE_SETTER(FontAxisLabelX, const TChartFont&, FFontAxisLabelX)
LITHOVA_RULE_SETTER(FontAxisLabelY, const TChartFont&, FFontAxisLabelY)
LITHOVA_RULE_SETTER(FontTitle, const TChartFont&, FFontTitle)
LITHOVA_RULE_SETTER(FontData, const TChartFont&, FFontData)
LITHOVA_RULE_SETTER(FontLegendTitle, const TChartFont&, FFontLegendTitle)
LITHOVA_RULE_SETTER(FontLegendData, const TChartFont&, FFontLegendData)
LITHOVA_RULE_SETTER(AxisScaleX, TAxisScale, FAxisX.Scale)
LITHOVA_RULE_SETTER(AxisScaleY, TAxisScale, FAxisY.Scale)
LITHOVA_RULE_SETTER(AxisPosX, TAxisPosX, FAxisPosX)
LITHOVA_RULE_SETTER(AxisPosY, TAxisPosY, FAxisPosY)
LITHOVA_RULE_SETTER(AxisArrowX, bool, FAxisArrowX)
LITHOVA_RULE_SETTER(AxisArrowY, bool, FAxisArrowY)
LITHOVA_RULE_SETTER(AxisExtendX, bool, FAxisX.Extend)
LITHOVA_RULE_SETTER(AxisExtendY, bool, FAxisY.Extend)
LITHOVA_RULE_SETTER(AxisYIdOrientation, TAxisIdOrientation, FAxisYIdOrientation)
LITHOVA_RULE_SETTER(AxisYLabelOrientation, TAxisLabelOrientation, FAxisYLabelOrientation)
LITHOVA_RULE_SETTER(XLabelType, FigType, FAxisX.LabelType)
LITHOVA_RULE_SETTER(YLabelType, FigType, FAxisY.LabelType)
LITHOVA_RULE_SETTER(TickXAutoDistance, bool, FAxisX.TickAutoDistance)
LITHOVA_RULE_SETTER(TickYAutoDistance, bool, FAxisY.TickAutoDistance)
LITHOVA_RULE_SETTER(GridStyleMinorTickMarkers, GridStyleType, FGridStyleMinorTickMarkers)
LITHOVA_RULE_SETTER(GridXOnTickMarks, bool, FGridXOnTickMarks)
LITHOVA_RULE_SETTER(GridYOnTickMarks, bool, FGridYOnTickMarks)
LITHOVA_RULE_SETTER(ShowOnBound, bool, FShowOnBound)
LITHOVA_RULE_SETTER(RimPrintUnits, TRimPrintUnits, FRimPrintUnits)
LITHOVA_RULE_SETTER(RimPrintUnitsFactor, double, FRimPrintUnitsFactor)

#undef LITHOVA_RULE_SETTER

void TCustomUIChart::SetAutoFit(bool value)
{
  FAutoFit = value;
  LayoutLegend();
  ApplyRepaintRule();
}

void TCustomUIChart::SetBackGroundImg(const TBakGndImg& value)
{
  FBackGroundImg.Assign(value);
}

// --- Colours -------------------------------------------------------------------------------

void TCustomUIChart::SetColorWind(TColor value)
{
  FColorWind = value;
  // Qt fills the widget from its palette, so the palette has to follow the stored colour.
  SetWidgetColor(this, value);
  ApplyRepaintRule();
}

void TCustomUIChart::SetColorChart(TColor value)
{
  FColorChart = value;
  ApplyRepaintRule();
}

void TCustomUIChart::SetColorLegendWind(TColor value)
{
  FColorLegendWind = value;
  // The paint box covers the scroll box's viewport only in part, so both need the colour.
  SetWidgetColor(FLegendBox, value);
  SetWidgetColor(FLegendPaintBox, value);
  ApplyRepaintRule();
}

// --- Axes ----------------------------------------------------------------------------------

void TCustomUIChart::RangeChanged()
{
  // The scale factors depend on the range; without this step the conversions would use the old
  // factors until the next layout.
  UpdatePlotLayout();
  ApplyRepaintRule();
}

void TCustomUIChart::SetDTXFormat(const TDTLabel& value)
{
  FDTXFormat.Assign(value);
}

void TCustomUIChart::SetDTYFormat(const TDTLabel& value)
{
  FDTYFormat.Assign(value);
}

void TCustomUIChart::SetIdAbscissa(const QString& value)
{
  FIdAbscissa = CutText(value, LabelStrLength);
  ApplyRepaintRule();
}

void TCustomUIChart::SetIdOrdinate(const QString& value)
{
  FIdOrdinate = CutText(value, LabelStrLength);
  ApplyRepaintRule();
}

void TCustomUIChart::SetRange(double& end, double value)
{
  end = value;
  RangeChanged();
}

void TCustomUIChart::SetScaleInscript(TChartAxisSettings& axis, const QString& value)
{
  axis.ScaleInscript = CutText(value, InscriptStrLength);
  // Paints at once, where the other text setters queue the paint through ApplyRepaintRule().
  if (FAutoRedraw)
    repaint();
}

void TCustomUIChart::SetMinTick(TChartAxisSettings& axis, int value)
{
  axis.MinTick = std::clamp(value, 2, 10);
  ApplyRepaintRule();
}

void TCustomUIChart::SetTickDistance(TChartAxisSettings& axis, double value)
{
  // In automatic mode the distance belongs to the tick calculation, so a value given here is
  // dropped; a caller has to switch automatic mode off first.
  if (axis.TickAutoDistance)
    return;
  axis.TickDistance = value;
  ApplyRepaintRule();
}

void TCustomUIChart::SetShortTicks(TChartAxisSettings& axis, bool value)
{
  if (value == axis.ShortTicks)
    return;
  axis.ShortTicks = value;
  ApplyRepaintRule();
}

void TCustomUIChart::SetGridStep(double& step, double value)
{
  // A zero step is refused and the previous one kept; negative values are stored as given.
  if (value == 0)
    return;
  step = value;
  ApplyRepaintRule();
}

void TCustomUIChart::SetDecPlace(TChartAxisSettings& axis, int value)
{
  if (axis.DecPlaceAuto)
    return;
  // Values are limited to -3 to 6, so 8 becomes 6. As with the tick distance, automatic mode must
  // be off.
  axis.DecPlace = std::clamp(value, -3, 6);
  ApplyRepaintRule();
}

void TCustomUIChart::SetDecPlaceAuto(TChartAxisSettings& axis, bool value)
{
  axis.DecPlaceAuto = value;
  // Automatic mode starts from a count that is not negative: -2 becomes 0, while 3 stays.
  if (value && axis.DecPlace < 0)
    axis.DecPlace = 0;
  ApplyRepaintRule();
}

void TCustomUIChart::SetGridStyle(GridStyleType value)
{
  // Thrown before the field is assigned, so the chart keeps its previous grid style.
  if (value == gsMajorStyle)
    throw EUIChartError(OutputText(SChartIllegalValue));
  FGridStyle = value;
  ApplyRepaintRule();
}

// --- Legend --------------------------------------------------------------------------------

void TCustomUIChart::SetLegend(TLegend value)
{
  FLegend = value;
  if (value == lpNone)
  {
    // Out of sight and hidden; the chart stays its parent.
    FLegendBox->move(-FLegendBox->width(), -FLegendBox->height());
    FLegendPaintBox->hide();
    FLegendBox->hide();
  }
  else
  {
    FLegendBox->show();
    // The box was hidden explicitly, and Qt does not show such a child along with its parent, so
    // it needs its own call.
    FLegendPaintBox->show();
  }
  LayoutLegend();
}

// With FAutoRedraw off even the legend layout waits; Redraw() makes up for it.
void TCustomUIChart::LegendPropertyChanged()
{
  if (!FAutoRedraw)
    return;
  LayoutLegend();
  update();
}

// Stored is an expression in the parameter "value", which lets a line put its lower limit there: a
// marker count of 0 is stored as 1.
#define LITHOVA_LEGEND_SETTER(Name, Type, Field, Stored) \
  void TCustomUIChart::Set##Name(Type value)                \
  {                                                         \
    Field = Stored;                                         \
    LegendPropertyChanged();                                \
  }

LITHOVA_LEGEND_SETTER(LegendTitle, const QString&, FLegendTitle, value)
LITHOVA_LEGEND_SETTER(LegendAutoFit, bool, FLegendAutoFit, value)
LITHOVA_LEGEND_SETTER(LegendMarkerCount, int, FLegendMarkerCount, std::max(value, 1))
LITHOVA_LEGEND_SETTER(LegendBorderOffset, int, FLegendBorderOffset, std::max(value, 0))
LITHOVA_LEGEND_SETTER(LegendWidth, int, FLegendWidth, value)
LITHOVA_LEGEND_SETTER(LegendHeight, int, FLegendHeight, std::max(value, 0))
LITHOVA_LEGEND_SETTER(LegendTop, int, FLegendTop, std::max(value, 0))
LITHOVA_LEGEND_SETTER(LegendLeft, int, FLegendLeft, std::max(value, 0))

#undef LITHOVA_LEGEND_SETTER

void TCustomUIChart::SetLegendFrame(bool value)
{
  FLegendFrame = value;
  FLegendBox->setFrameShape(value ? QFrame::Box : QFrame::NoFrame);
  ApplyRepaintRule();
}

void TCustomUIChart::SetLegendCount(int value)
{
  // A count out of range leaves the old one in place; the layout still runs. 0 is allowed and
  // means no entries.
  if (value >= 0 && value <= LegendEntryCount)
    FLegendCount = value;
  LayoutLegend();
}

void TCustomUIChart::SetLegendColumns(int value)
{
  // Values outside 1 to 5 are ignored, not moved to the nearest limit.
  if (value < 1 || value > 5)
    return;
  FLegendColumns = value;
  ApplyRepaintRule();
}

void TCustomUIChart::SetLegendEntry(int index, const TChartLegendEntry& entry)
{
  if (index < 1 || index > LegendEntryCount)
    return;
  // Callers count entries from 1, so entry 1 is element 0 of the array.
  FLegendEntries[size_t(index - 1)] = entry;
  LegendPropertyChanged();
}

// --- Mouse ---------------------------------------------------------------------------------

void TCustomUIChart::SetMouseAction(MouseActMode value)
{
  FMouseAction = value;
  if (FBandActive)
  {
    // Cleared before the repaint so that the paint already sees the band as gone when the mouse
    // action changes in the middle of a drag.
    FBandActive = false;
    repaint();
  }
}
