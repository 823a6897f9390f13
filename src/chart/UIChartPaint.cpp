// Painting of the chart: the order of the steps, the window frame and title, the plot
// background, the two axes, the grid and the markers (the legend: UIChartLegend.cpp). The same
// steps draw onto the screen and onto foreign devices (UIChartDevice.cpp); lengths that grow
// with a device's resolution are multiplied by the unit factors, which are 1 on screen.

#include "UIChart.h"

#include "KnFormatSettings.h"
#include "UIChartLabels.h"
#include "UIChartStrings.h"

#include <QPainter>
#include <QScrollArea>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace
{
// Marker shapes 1..34: seven rows of seven dots, row 1 lowest; bit 0 is the rightmost dot.
constexpr std::array<std::array<uint8_t, 7>, 34> MarkerShapes = {{
  {0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00}, {0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00},
  {0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08}, {0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00},
  {0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00}, {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41},
  {0x00, 0x00, 0x1C, 0x1C, 0x1C, 0x00, 0x00}, {0x00, 0x3E, 0x3E, 0x3E, 0x3E, 0x3E, 0x00},
  {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, {0x00, 0x00, 0x1C, 0x14, 0x1C, 0x00, 0x00},
  {0x00, 0x3E, 0x22, 0x22, 0x22, 0x3E, 0x00}, {0x7F, 0x41, 0x41, 0x41, 0x41, 0x41, 0x7F},
  {0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00}, {0x00, 0x08, 0x1C, 0x3E, 0x1C, 0x08, 0x00},
  {0x08, 0x1C, 0x3E, 0x7F, 0x3E, 0x1C, 0x08}, {0x00, 0x1C, 0x22, 0x22, 0x22, 0x1C, 0x00},
  {0x1C, 0x22, 0x41, 0x41, 0x41, 0x22, 0x1C}, {0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55},
  {0x08, 0x14, 0x22, 0x41, 0x22, 0x14, 0x08}, {0x00, 0x08, 0x14, 0x22, 0x00, 0x00, 0x00},
  {0x08, 0x14, 0x22, 0x41, 0x00, 0x00, 0x00}, {0x00, 0x22, 0x14, 0x08, 0x00, 0x00, 0x00},
  {0x41, 0x22, 0x14, 0x08, 0x00, 0x00, 0x00}, {0x1C, 0x3E, 0x7F, 0x7F, 0x7F, 0x3E, 0x1C},
  {0x63, 0x77, 0x3E, 0x1C, 0x3E, 0x77, 0x63}, {0x04, 0x0C, 0x14, 0x24, 0x14, 0x0C, 0x04},
  {0x20, 0x30, 0x28, 0x24, 0x28, 0x30, 0x20}, {0x00, 0x00, 0x08, 0x14, 0x22, 0x7F, 0x00},
  {0x00, 0x00, 0x7F, 0x22, 0x14, 0x08, 0x00}, {0x00, 0x24, 0x18, 0x7E, 0x18, 0x24, 0x00},
  {0x22, 0x36, 0x2A, 0x41, 0x77, 0x14, 0x08}, {0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00},
  {0x00, 0x00, 0x00, 0x7E, 0x7E, 0x00, 0x00}, {0x00, 0x1C, 0x3E, 0x3E, 0x3E, 0x1C, 0x00},
}};

// gkPoints makes no lines: the line helper in DrawGrid ignores it, and the points are drawn in a
// loop of their own.
enum TGridKind { gkNone, gkPoints, gkSolid, gkDotted };

// Kinds of the vertical lines (at X values) and horizontal lines (at Y values) of a style.
void GridKinds(GridStyleType style, TGridKind& vertical, TGridKind& horizontal)
{
  // Styles without a case, gsNone among them, leave both directions empty. DrawGrid replaces
  // gsMajorStyle before it calls this.
  vertical = horizontal = gkNone;
  switch (style)
  {
  case gsPoints:
    vertical = horizontal = gkPoints;
    break;
  case gsVertLines:
    vertical = gkSolid;
    break;
  case gsHorizLines:
    horizontal = gkSolid;
    break;
  case gsLines:
    vertical = horizontal = gkSolid;
    break;
  case gsHorizDotLines:
    horizontal = gkDotted;
    break;
  case gsVertDotLines:
    vertical = gkDotted;
    break;
  case gsDotLines:
    vertical = horizontal = gkDotted;
    break;
  default:
    break;
  }
}

// A label with its pixel along the axis.
struct TPlacedTick
{
  int Pixel;
  // Points into the tick list of the drawing method, which must outlive the placed labels and stay
  // unchanged while they are in use.
  const TChartTick* Tick;
};

TChartFont WithColor(TChartFont font, TColor color)
{
  font.Color = color;
  return font;
}
} // namespace

// "a@Nb" gives two lines. An empty text still gives one empty line, so callers test for emptiness
// first.
QStringList TCustomUIChart::TextLines(const QString& text)
{
  return text.split(QStringLiteral("@N"));
}

// The clamp comes before the plot's offset is added, so a value far outside the range still gives
// a bounded coordinate that can be drawn.
int TCustomUIChart::PlotPixelX(const QRect& plot, double x) const
{
  const int pixel = AxisWorldToPixel(FScaleX, FAxisX, false, EdgesX(), x);
  return plot.x() + std::clamp(pixel, -ChartReplayClamp, ChartReplayClamp);
}

// As PlotPixelX, but with the flag set that makes pixels fall as values rise.
int TCustomUIChart::PlotPixelY(const QRect& plot, double y) const
{
  const int pixel = AxisWorldToPixel(FScaleY, FAxisY, true, EdgesY(), y);
  return plot.y() + std::clamp(pixel, -ChartReplayClamp, ChartReplayClamp);
}

// --- Order of the steps --------------------------------------------------------------------

QRect TCustomUIChart::ScreenWindowRect() const
{
  QRect window = rect();
  const int offsetV = FLegendHeight + FLegendBorderOffset;
  const int offsetH = FLegendWidth + FLegendBorderOffset;
  switch (FLegend)
  {
  case lpTop:
    window.setTop(offsetV);
    break;
  case lpBottom:
    window.setHeight(window.height() - offsetV);
    break;
  case lpLeft:
    window.setLeft(offsetH);
    break;
  case lpRight:
    window.setWidth(window.width() - offsetH);
    break;
  default:
    break;
  }
  return window;
}

void TCustomUIChart::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  TChartPainterCanvas canvas(painter);
  Paint(canvas);
}

void TCustomUIChart::Paint(TChartCanvas& canvas)
{
  if (!isHidden())
  {
    const QRect window = ScreenWindowRect();
    // The cached chart serves only a repaint for the rubber band, and only while its size still
    // fits the window; otherwise the chart is drawn anew.
    if (FBandOnlyRepaint && FControlBitmap.deviceIndependentSize().toSize() == window.size())
      canvas.DrawImage(window, FControlBitmap);
    else
      DrawChart(canvas, 2);
    // The band is laid over the finished picture and does not enter FControlBitmap, so the next
    // band repaint starts from a clean chart. A canvas without a QPainter gets no band.
    if (auto* painterCanvas = dynamic_cast<TChartPainterCanvas*>(&canvas))
      DrawRubberBand(painterCanvas->Painter());
    if (FLegend == lpFloat)
      FLegendBox->update();
  }
  // Sent for a hidden chart too, although nothing is drawn then.
  emit OnPaint(this);
}

// An image that already fits is kept with its old contents, so the caller must paint over the
// whole area. A size of 300 x 200 at ratio 2 gives 600 x 400 device pixels.
void TCustomUIChart::PrepareBitmap(QImage& image, const QSize& size, qreal ratio) const
{
  if (image.deviceIndependentSize().toSize() == size && image.devicePixelRatio() == ratio)
    return;
  image = QImage(size * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  // Qt sizes point fonts by the resolution of the paint device, so the image takes the screen's:
  // 96 dots per inch become 3780 per metre.
  image.setDotsPerMeterX(ChartRoundPixels(FScreenDpiX / 0.0254));
  image.setDotsPerMeterY(ChartRoundPixels(FScreenDpiY / 0.0254));
}

// Mode 1 draws straight onto the canvas, without bitmaps. Other modes build FControlBitmap, and
// mode 2 also copies it to the canvas. FPlotRect is set on both ways, as the mouse methods depend
// on it.
void TCustomUIChart::DrawChart(TChartCanvas& canvas, int mode)
{
  if (isHidden())
    return;
  // Comes first because the frame and axis steps read the resolved positions.
  ResolveAxisPositions();
  const QRect window = ScreenWindowRect();
  TChartDevice screen;
  screen.DpiX = FScreenDpiX;
  screen.DpiY = FScreenDpiY;
  if (mode == 1)
  {
    TChartDeviceDrawGuard guard(*this, screen, canvas);
    const QRect plot = PlotRectInWindow(window);
    FPlotRect = plot;
    DrawFrame(canvas, window, plot);
    DrawBackground(canvas, plot);
    // The axes run twice. The silent pass records the ticks that a grid on tick marks needs during
    // the replay; the second pass draws, so that axis lines and labels lie above the graphs.
    DrawAxes(canvas, window, plot, true);
    ReplayOnto(canvas, plot, false);
    DrawAxes(canvas, window, plot, false);
    return;
  }
  if (window.width() <= 0 || window.height() <= 0)
    return;
  // Bitmaps in the screen's device pixels, so that a scaled screen gets sharp lines and texts.
  const qreal ratio = devicePixelRatioF();
  PrepareBitmap(FControlBitmap, window.size(), ratio);
  {
    // The inner scope ends this painter before FControlBitmap is copied to the canvas below.
    QPainter controlPainter(&FControlBitmap);
    TChartPainterCanvas target(controlPainter);
    TChartDeviceDrawGuard guard(*this, screen, target);
    const QRect local(QPoint(0, 0), window.size());
    const QRect plot = PlotRectInWindow(local);
    // The bitmap has its own origin, so the window's corner is added to get widget coordinates for
    // the mouse. With a left legend 104 wide, a local x of 50 becomes 154.
    FPlotRect = plot.translated(window.topLeft());
    DrawFrame(target, local, plot);
    // One pixel more each way, because the right and bottom edges at x = width and y = height
    // belong to the plot.
    const QSize plotSize(plot.width() + 1, plot.height() + 1);
    PrepareBitmap(FPlotBitmap, plotSize, ratio);
    {
      QPainter plotPainter(&FPlotBitmap);
      TChartPainterCanvas plotCanvas(plotPainter);
      const QRect plotLocal(0, 0, plot.width(), plot.height());
      DrawBackground(plotCanvas, plotLocal);
      // The silent pass works with the plot's place in the window, while the replay below uses
      // plotLocal with its origin at 0, 0.
      DrawAxes(target, local, plot, true);
      ReplayOnto(plotCanvas, plotLocal, false);
    }
    // Copied before the visible axes are drawn, since it would cover axis lines and ticks that lie
    // on or inside the plot. The plot's painter has ended by now.
    target.DrawImage(QRect(plot.topLeft(), plotSize), FPlotBitmap);
    DrawAxes(target, local, plot, false);
  }
  if (mode == 2)
    canvas.DrawImage(window, FControlBitmap);
}

// --- Frame, title and background -----------------------------------------------------------

void TCustomUIChart::DrawFrame(TChartCanvas& canvas, const QRect& window, const QRect& plot)
{
  FWindowRect = window;
  const int left = window.x(), top = window.y();
  const int right = left + window.width(), bottom = top + window.height();
  canvas.SetBrush(FColorWind, true);
  // Without a frame the outline takes the window's colour, so the rectangle covers the same area
  // but shows no border.
  canvas.SetPen(FWindFrame ? FColorWindFrame : FColorWind, 1, psSolid);
  canvas.Rectangle(left, top, right, bottom);

  const int sw = FShadowWidth;
  if (sw > 0)
  {
    canvas.SetPen(FShadowBakColor, 1, psSolid);
    canvas.SetBrush(FShadowBakColor, true);
    // The shadow leaves two corners free, top right and bottom left; they get the background
    // colour.
    canvas.Rectangle(right - sw, top, right, top + sw);
    canvas.Rectangle(left, bottom - sw, left + sw, bottom);
    const bool flying = FShadowStyle == ssFlying;
    // With sw = 5 a flying shadow has o = 4: its near ends start 4 pixels in and are cut straight,
    // as if the window hovered. Otherwise o = 0 slants them from the window's corner, like the
    // sides of a block.
    const int o = flying ? sw - 1 : 0;
    canvas.SetBrush(FShadowColor, true);
    canvas.SetPen(flying ? FShadowColor : 0, 1, psSolid);
    canvas.Polygon({QPoint(left + o, bottom - sw), QPoint(left + sw - 1, bottom - 1), QPoint(right - 1, bottom - 1),
                    QPoint(right - sw, bottom - sw)});
    canvas.Polygon({QPoint(right - sw, bottom - sw), QPoint(right - 1, bottom - 1), QPoint(right - 1, top + sw - 1),
                    QPoint(right - sw, top + o)});
    canvas.SetPen(0, 1, psSolid);
    // Outlines the window proper, without the shadow strip on the right and at the bottom.
    canvas.Polyline({QPoint(left, top), QPoint(left, bottom - sw), QPoint(right - sw, bottom - sw),
                     QPoint(right - sw, top), QPoint(left, top)});
  }

  canvas.SetPen(FPlotFrameColor, 1, psSolid);
  canvas.SetBrush(FColorWind, false);
  if (!FCaption.isEmpty())
  {
    canvas.SetFont(WithColor(FFontTitle, FColorTitle));
    canvas.SetTextAlign(taCenter, taBottom);
    canvas.SetTextBackground(FColorWind, false);
    const QStringList lines = TextLines(FCaption);
    const int n = int(lines.size());
    // One height serves as the step for all the title lines.
    const int h = canvas.TextExtent(FCaption).height();
    const int centre = (left + FLRim + right - FRRim - sw) / 2;
    for (int i = 1; i <= n; ++i)
    {
      // y is the bottom of a line. With top = 0, a gap of 5 and h = 16, two lines end at 21 and
      // 37. When the X axis is at the top, the title moves below the plot and is stacked so that
      // its last line keeps the gap to the bottom.
      const int y = FResolvedAxisPosX == apxTop ? bottom - sw - FTitleGapBottom - (n - i) * h : top + FTitleGapTop + i * h;
      canvas.TextOut(centre, y, lines[i - 1]);
    }
  }
  canvas.SetFont(FFontData);
  // Must precede the axes and the replay: DrawAxes tests the Valid flags of the scales, and
  // PlotPixelX and PlotPixelY compute with them.
  CalcScaleFactors(plot.width(), plot.height());
}

void TCustomUIChart::DrawBackground(TChartCanvas& canvas, const QRect& plot)
{
  const int left = plot.x(), top = plot.y();
  // A plot squeezed to a negative size by its rims counts as empty.
  const int width = std::max(plot.width(), 0), height = std::max(plot.height(), 0);
  canvas.SaveClip();
  // Pictures may be larger than the plot and tiles may overhang it; the clip cuts them at the
  // edge, including the extra pixel to the right and below.
  canvas.IntersectClipRect(left, top, left + width + 1, top + height + 1);
  canvas.SetBrush(FColorChart, true);
  canvas.SetPen(FPlotFrameColor, FPlotFrameLineWidth, psSolid);
  bool pictureDrawn = false;
  if (!FBackGroundImg.Name().isEmpty())
  {
    // The picture is read by its name at each drawing of the background.
    QImage picture(FBackGroundImg.Name());
    // A picture without pixels counts as one that did not load: tiles divide by its size.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
    {
      // Dropped for good, without the repaint its change would ask for.
      auto onChange = std::move(FBackGroundImg.OnChange);
      // A handler that was moved from need not be empty, so it is cleared explicitly before
      // SetName and put back afterwards.
      FBackGroundImg.OnChange = nullptr;
      FBackGroundImg.SetName(QString());
      FBackGroundImg.OnChange = std::move(onChange);
    }
    else
    {
      FPictureBitmap = picture;
      const int pw = picture.width(), ph = picture.height();
      switch (FBackGroundImg.FillMode())
      {
      case bfSimple:
        // The picture keeps its own size here and may be smaller than the plot, so the plot is
        // filled first.
        canvas.Rectangle(left, top, left + width, top + height);
        canvas.DrawImage(QRect(left, top, pw, ph), picture);
        break;
      case bfStretch:
        canvas.DrawImage(QRect(left, top, width, height), picture);
        break;
      case bfTile:
      {
        // Rounds up: a width of 250 with tiles of 100 gives 249 / 100 + 1 = 3 columns, and a width
        // of exactly 200 gives 2.
        const int columns = (width - 1) / pw + 1;
        const int rows = (height - 1) / ph + 1;
        for (int row = 0; row < rows; ++row)
          for (int column = 0; column < columns; ++column)
            canvas.DrawImage(QRect(left + column * pw, top + row * ph, pw, ph), picture);
        break;
      }
      }
      pictureDrawn = true;
    }
  }
  // Also the way out for a picture that could not be loaded.
  if (!pictureDrawn)
    canvas.Rectangle(left, top, left + width + 1, top + height + 1);
  canvas.SetPen(FPlotFrameColor, 1, psSolid);
  canvas.RestoreClip();
  canvas.SetTextBackground(FColorChart, false);
}

// --- Axes ----------------------------------------------------------------------------------

void TCustomUIChart::DrawAxes(TChartCanvas& canvas, const QRect& window, const QRect& plot, bool silent)
{
  // The tables are rebuilt by each pass, so the second one does not add its ticks to those of the
  // first.
  ClearTickTables();
  canvas.SaveClip();
  canvas.IntersectClipRect(window.x(), window.y(), window.x() + window.width(), window.y() + window.height());
  auto zeroWithin = [](double a, double b) { return std::min(a, b) <= 0 && std::max(a, b) >= 0; };
  // An axis at zero appears only when the other axis' range contains 0. If the other scale is not
  // valid, the axis is drawn whatever its position setting, apxNone included.
  const bool drawX = (FResolvedAxisPosX != apxNone &&
                      (FResolvedAxisPosX != apxZero || zeroWithin(FAxisY.RangeLo, FAxisY.RangeHi))) ||
                     !FScaleY.Valid;
  const bool drawY = (FResolvedAxisPosY != apyNone &&
                      (FResolvedAxisPosY != apyZero || zeroWithin(FAxisX.RangeLo, FAxisX.RangeHi))) ||
                     !FScaleX.Valid;
  if (drawX)
    DrawAxisX(canvas, window, plot, silent);
  if (drawY)
    DrawAxisY(canvas, window, plot, silent);
  canvas.RestoreClip();
}

// Finds the axis' pixel, records the ticks and, unless silent, draws line, ticks, labels and axis
// text. side is 1 when ticks and labels lie to the left of the axis and -1 when they lie to the
// right; the offsets are multiplied by it, so one piece of code serves both.
void TCustomUIChart::DrawAxisY(TChartCanvas& canvas, const QRect& window, const QRect& plot, bool silent)
{
  const double fy = FUnitFactorY;
  const int major = ChartRoundPixels(6 * fy), minor = ChartRoundPixels(4 * fy), arrow = ChartRoundPixels(15 * fy);
  const int plotRight = plot.x() + plot.width(), plotBottom = plot.y() + plot.height();
  int axis = plot.x();
  int side = 1;
  // Without a valid X scale no value can be turned into a pixel, so the axis falls back to the
  // edges of the plot.
  if (FScaleX.Valid)
  {
    if (FResolvedAxisPosY == apyLeft)
      axis = PlotPixelX(plot, FAxisX.RangeLo) - FAxisRimY;
    else if (FResolvedAxisPosY == apyRight)
    {
      axis = PlotPixelX(plot, FAxisX.RangeHi) + FAxisRimY;
      side = -1;
    }
    else
      axis = PlotPixelX(plot, 0.0);
  }
  else if (FResolvedAxisPosY == apyLeft)
    axis = plot.x() - FAxisRimY;
  else if (FResolvedAxisPosY == apyRight)
  {
    axis = plotRight + FAxisRimY;
    side = -1;
  }

  const TChartAxisTicks ticks = AxisTicks(false);
  // Before the silent return, so that the silent pass leaves the write-backs and the tick table
  // ready for the grid.
  StoreAxisWriteBacks(false, ticks);
  RecordTicks(false, ticks);
  if (silent)
    return;

  const bool horizontalLabels = FAxisYLabelOrientation == loHorizontal;
  const int yLo = PlotPixelY(plot, FAxisY.RangeLo), yHi = PlotPixelY(plot, FAxisY.RangeHi);
  canvas.SetPen(FColorAxisY, FAxisLineWidthY, psSolid);
  canvas.SetBrush(FColorAxisY, true);
  // The arrow lengthens the line past RangeHi, 15 pixels upwards on screen; its tip is at end.
  const int end = FAxisArrowY ? yHi - arrow : yHi;
  canvas.Polyline({QPoint(axis, yLo), QPoint(axis, end)});
  if (FAxisArrowY)
    canvas.Polygon({QPoint(axis, end), QPoint(axis - major / 2, end + major), QPoint(axis + major / 2, end + major)});
  canvas.SetPen(FColorAxisY, 1, psSolid);
  canvas.SetBrush(FColorWind, false);
  canvas.SetFont(FFontAxisLabelY);
  canvas.SetTextBackground(FColorWind, false);

  if (ticks.Message != TChartAxisMessage::None)
  {
    const QStringList lines = AxisMessageLines(ticks.Message, false, horizontalLabels, FLanguageOutput);
    const int middle = (yLo + yHi) / 2;
    if (horizontalLabels)
    {
      // A sample with a tall letter and a descender gives one line step for all the lines of the
      // message.
      const int h = canvas.TextExtent(QStringLiteral("Wq")).height();
      canvas.SetTextAlign(side > 0 ? taRight : taLeft, taTop);
      const int x = axis - side * (major + FLabelGapY + 2);
      // Centres the block: two lines of height 16 start 16 pixels above the middle.
      int y = middle - int(lines.size()) * h / 2;
      for (const QString& line : lines)
      {
        canvas.TextOut(x, y, line);
        y += h;
      }
    }
    else
    {
      canvas.SetTextAlign(taCenter, side > 0 ? taBottom : taTop);
      for (const QString& line : lines)
        canvas.TextOut(axis - side * (major + 2), middle, line, 90);
    }
  }
  else
  {
    std::vector<TPlacedTick> labels;
    for (const TChartTick& tick : ticks.Ticks)
    {
      const int ty = PlotPixelY(plot, tick.Value);
      // Minor ticks keep a thin pen, while major ones take the width of the axis line.
      canvas.SetPen(FColorAxisY, tick.Minor ? DevicePenWidth(1) : FAxisLineWidthY, psSolid);
      canvas.Polyline({QPoint(axis, ty), QPoint(axis - side * (tick.Minor ? minor : major), ty)});
      if (!tick.Label.isEmpty())
        labels.push_back({ty, &tick});
    }
    // Labels from the bottom of the plot upwards, whichever way the axis runs.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const TPlacedTick& a, const TPlacedTick& b) { return a.Pixel > b.Pixel; });
    // Empty until the first label is drawn. Labels and date lines are thinned out separately, so a
    // date that does not fit leaves its label standing.
    std::optional<int> limit, dateLimit;
    if (horizontalLabels)
    {
      canvas.SetTextAlign(taLeft, taBottom);
      for (const TPlacedTick& placed : labels)
      {
        const TChartTick& tick = *placed.Tick;
        const QSize extent = canvas.TextExtent(tick.Label);
        const int w = extent.width(), h = extent.height();
        const int labelRight = axis - side * (major + FLabelGapY + 2);
        const int x = side > 0 ? labelRight - w : labelRight;
        // Centres the label on its tick. If it would reach above the top rim, it moves down to
        // start at the plot's top edge; at a zero axis it is also kept above the plot's bottom
        // edge.
        int bottom = placed.Pixel + h / 2;
        if (bottom - h <= plot.y() - FTRim)
          bottom = plot.y() + h;
        else if (bottom > plotBottom && FResolvedAxisPosY == apyZero)
          bottom = plotBottom;
        // The first label is always drawn: the lowest one may reach below the plot.
        if (!(tick.Forced || !limit || bottom < *limit))
          continue;
        canvas.TextOut(x, bottom, tick.Label);
        // The 3 pixels let neighbours come close, as text boxes include some empty space. With
        // bottom = 200 and h = 14 the limit is 189, so the next label needs a bottom of 188 or
        // less. A forced label ignores the limit but still sets a new one.
        limit = bottom - h + 3;
        if (!tick.DateLine.isEmpty())
        {
          // The date stands one text height below its label and is aligned on the same side,
          // towards the axis.
          const int dateBottom = bottom + h;
          if (!dateLimit || dateBottom < *dateLimit)
          {
            const int dateWidth = canvas.TextExtent(tick.DateLine).width();
            canvas.TextOut(side > 0 ? labelRight - dateWidth : labelRight, dateBottom, tick.DateLine);
            dateLimit = dateBottom - h + 3;
          }
        }
      }
    }
    else
    {
      // Turned labels read upwards, so lower is where the text starts and lower - w where it ends.
      canvas.SetTextAlign(taLeft, side > 0 ? taBottom : taTop);
      int verticalLimit = plotBottom, dateVerticalLimit = plotBottom;
      const int x = axis - side * (major + 2);
      for (const TPlacedTick& placed : labels)
      {
        const TChartTick& tick = *placed.Tick;
        const QSize extent = canvas.TextExtent(tick.Label);
        const int w = extent.width(), h = extent.height();
        int lower = placed.Pixel + w / 2;
        if (lower - w <= plot.y() - FTRim)
          lower = plot.y() + w;
        else if (lower > plotBottom)
          lower = plotBottom;
        if (!(tick.Forced || lower <= verticalLimit))
          continue;
        canvas.TextOut(x, lower, tick.Label, 90);
        // A label 30 long at pixel 200 runs from 215 up to 185; the next may start at 185 at the
        // lowest, unless it is forced.
        verticalLimit = lower - w;
        if (!tick.DateLine.isEmpty())
        {
          const int dateWidth = canvas.TextExtent(tick.DateLine).width();
          const int dateLower = std::min(placed.Pixel + dateWidth / 2, plotBottom);
          if (dateLower <= dateVerticalLimit)
          {
            // Placed one text height further away from the axis than the label.
            canvas.TextOut(x - side * h, dateLower, tick.DateLine, 90);
            dateVerticalLimit = dateLower - dateWidth;
          }
        }
      }
    }
  }

  if (FAxisY.LabelType == ftNoFigs || FIdOrdinate.isEmpty())
    return;
  canvas.SetFont(FFontAxisIdY);
  canvas.SetTextBackground(FColorWind, false);
  const QStringList lines = TextLines(FIdOrdinate);
  const int n = int(lines.size());
  const int lh = canvas.TextExtent(FIdOrdinate).height();
  const int windowBottom = window.y() + window.height();
  if (FAxisYIdOrientation == ioHorizontal)
  {
    // Horizontal axis text stands beside the axis at its free end: below the plot when the X axis
    // is at the top, above it otherwise.
    const int x = side > 0 ? axis - 3 - major / 2 : axis + major / 2;
    if (FResolvedAxisPosX == apxTop)
    {
      canvas.SetTextAlign(side > 0 ? taRight : taLeft, taTop);
      for (int i = 1; i <= n; ++i)
        canvas.TextOut(x, windowBottom - FBRim + lh / 2 + (i - 1) * lh, lines[i - 1]);
    }
    else
    {
      canvas.SetTextAlign(side > 0 ? taRight : taLeft, taBottom);
      // The last line ends half a line above the top rim and earlier ones are stacked upwards, so
      // more lines do not run into the plot.
      for (int i = 1; i <= n; ++i)
        canvas.TextOut(x, window.y() + FTRim - lh / 2 - (n - i) * lh, lines[i - 1]);
    }
  }
  else
  {
    const int centre = window.y() + window.height() / 2;
    // The alignment decides which edge of the turned text x means: its left edge at a left or zero
    // axis, its right edge at a right axis.
    const bool fromLeft = FResolvedAxisPosY == apyZero || side > 0;
    canvas.SetTextAlign(taCenter, fromLeft ? taTop : taBottom);
    for (int i = 1; i <= n; ++i)
    {
      int x;
      // The lines follow one another to the right in all three cases. At a zero axis they start at
      // the axis, on the left at the window's edge, and on the right the last line keeps the gap
      // to the shadow.
      if (FResolvedAxisPosY == apyZero)
        x = axis + (i - 1) * lh;
      else if (side > 0)
        x = window.x() + FAxisIdGapY + (i - 1) * lh;
      else
        x = window.x() + window.width() - FShadowWidth - FAxisIdGapY - (n - i) * lh;
      canvas.TextOut(x, centre, lines[i - 1], 90);
    }
  }
}

// The counterpart of DrawAxisY, with side 1 for ticks and labels below the axis and -1 for above.
// Silent calls stop after the ticks are recorded.
void TCustomUIChart::DrawAxisX(TChartCanvas& canvas, const QRect& window, const QRect& plot, bool silent)
{
  const double fx = FUnitFactorX;
  const int major = ChartRoundPixels(7 * fx), minor = ChartRoundPixels(4 * fx), arrow = ChartRoundPixels(15 * fx);
  const int plotRight = plot.x() + plot.width(), plotBottom = plot.y() + plot.height();
  int axis = plotBottom;
  int side = 1;
  // The axis' height comes from the Y scale; when that is not valid, the edges of the plot take
  // its place.
  if (FScaleY.Valid)
  {
    if (FResolvedAxisPosX == apxTop)
    {
      axis = PlotPixelY(plot, FAxisY.RangeHi) - FAxisRimX;
      side = -1;
    }
    else if (FResolvedAxisPosX == apxBottom)
      axis = PlotPixelY(plot, FAxisY.RangeLo) + FAxisRimX;
    else
      axis = PlotPixelY(plot, 0.0);
  }
  else if (FResolvedAxisPosX == apxTop)
  {
    axis = plot.y() - FAxisRimX;
    side = -1;
  }
  else if (FResolvedAxisPosX == apxZero)
    axis = plot.y();
  else
    axis = plotBottom + FAxisRimX;

  const TChartAxisTicks ticks = AxisTicks(true);
  StoreAxisWriteBacks(true, ticks);
  RecordTicks(true, ticks);
  if (silent)
    return;

  const int xLo = PlotPixelX(plot, FAxisX.RangeLo), xHi = PlotPixelX(plot, FAxisX.RangeHi);
  canvas.SetPen(FColorAxisX, FAxisLineWidthX, psSolid);
  canvas.SetBrush(FColorAxisX, true);
  const int end = FAxisArrowX ? xHi + arrow : xHi;
  canvas.Polyline({QPoint(xLo, axis), QPoint(end, axis)});
  if (FAxisArrowX)
    canvas.Polygon({QPoint(end, axis), QPoint(end - major, axis - major / 2), QPoint(end - major, axis + major / 2)});
  canvas.SetPen(FColorAxisX, 1, psSolid);
  canvas.SetBrush(FColorWind, false);
  canvas.SetFont(FFontAxisLabelX);
  canvas.SetTextBackground(FColorWind, false);
  const TChartTextAlignV labelAlign = side > 0 ? taTop : taBottom;
  // Together with labelAlign this makes labels grow away from the axis: downwards from their top
  // edge, or upwards from their bottom edge.
  const int labelY = axis + side * (major + FLabelGapX);

  if (ticks.Message != TChartAxisMessage::None)
  {
    canvas.SetTextAlign(taCenter, labelAlign);
    const QStringList lines = AxisMessageLines(ticks.Message, true, true, FLanguageOutput);
    for (const QString& line : lines)
      canvas.TextOut((xLo + xHi) / 2, labelY, line);
  }
  else
  {
    std::vector<TPlacedTick> labels;
    for (const TChartTick& tick : ticks.Ticks)
    {
      const int tx = PlotPixelX(plot, tick.Value);
      // The pen changes with the kind of tick, so it is set again for each one.
      canvas.SetPen(FColorAxisX, tick.Minor ? DevicePenWidth(1) : FAxisLineWidthX, psSolid);
      canvas.Polyline({QPoint(tx, axis), QPoint(tx, axis + side * (tick.Minor ? minor : major))});
      if (!tick.Label.isEmpty())
        labels.push_back({tx, &tick});
    }
    // Labels from the left of the plot to the right, whichever way the axis runs.
    std::stable_sort(labels.begin(), labels.end(),
                     [](const TPlacedTick& a, const TPlacedTick& b) { return a.Pixel < b.Pixel; });
    canvas.SetTextAlign(taLeft, labelAlign);
    std::optional<int> previousRight, previousDateRight;
    for (const TPlacedTick& placed : labels)
    {
      const TChartTick& tick = *placed.Tick;
      const QSize extent = canvas.TextExtent(tick.Label);
      // Centres a text on its tick but keeps it between the outer edges of the rims. With the plot
      // at 60 and a left rim of 50, a text 40 wide at pixel 20 would start at 0 and is moved to
      // 10.
      auto placeX = [&](int width) {
        int x = placed.Pixel - width / 2;
        if (x < plot.x() - FLRim)
          x = plot.x() - FLRim;
        else if (x + width > plotRight + FRRim)
          x = plotRight + FRRim - width;
        return x;
      };
      const int x = placeX(extent.width());
      // A label must start right of the last drawn one: after one that ends at 100, the next needs
      // x = 101 or more. Forced labels skip this test, and the first label passes it.
      if (!(tick.Forced || !previousRight || x > *previousRight))
        continue;
      canvas.TextOut(x, labelY, tick.Label);
      previousRight = x + extent.width();
      if (!tick.DateLine.isEmpty())
      {
        const int dateWidth = canvas.TextExtent(tick.DateLine).width();
        const int dateX = placeX(dateWidth);
        // Dates are usually wider than the labels above or below them, so they have a limit of
        // their own.
        if (!previousDateRight || dateX > *previousDateRight)
        {
          canvas.TextOut(dateX, labelY + side * extent.height(), tick.DateLine);
          previousDateRight = dateX + dateWidth;
        }
      }
    }
  }

  if (FAxisX.LabelType == ftNoFigs || FIdAbscissa.isEmpty())
    return;
  canvas.SetFont(FFontAxisIdX);
  canvas.SetTextBackground(FColorWind, false);
  const QStringList lines = TextLines(FIdAbscissa);
  const int n = int(lines.size());
  const int lh = canvas.TextExtent(FIdAbscissa).height();
  // The middle between the rims without the shadow, the same centre as the title's.
  const int centre = (window.x() + FLRim + window.x() + window.width() - FRRim - FShadowWidth) / 2;
  const int windowBottom = window.y() + window.height();
  for (int i = 1; i <= n; ++i)
  {
    if (FResolvedAxisPosX == apxTop)
    {
      canvas.SetTextAlign(taCenter, taTop);
      canvas.TextOut(centre, window.y() + FAxisIdGapX + (i - 1) * lh, lines[i - 1]);
    }
    else
    {
      canvas.SetTextAlign(taCenter, taBottom);
      // The lower end of the last line; earlier lines are stacked above it. At a zero axis the
      // text sits directly on the axis, otherwise above the window's bottom edge.
      const int last = FResolvedAxisPosX == apxZero ? axis : windowBottom - FShadowWidth - FAxisIdGapX;
      canvas.TextOut(centre, last - (n - i) * lh, lines[i - 1]);
    }
  }
}

// --- Grid, markers, selection box ----------------------------------------------------------

std::vector<TChartGridValue> TCustomUIChart::GridValues(bool isX) const
{
  const TChartAxisSettings& axis = isX ? FAxisX : FAxisY;
  const double step = isX ? FGridDx : FGridDy;
  const bool onTicks = isX ? FGridXOnTickMarks : FGridYOnTickMarks;
  const double min = std::min(axis.RangeLo, axis.RangeHi);
  const double max = std::max(axis.RangeLo, axis.RangeHi);
  std::vector<TChartGridValue> values;
  auto add = [&](double value, bool minor) {
    // The upper end gets no line. The result false tells the loops to stop, and a NaN ends them as
    // well, because the comparison fails.
    if (!(value < max))
      return false;
    values.push_back({value, minor});
    return true;
  };

  if (onTicks)
  {
    // Filled by the axis pass, which must have run before with the same ranges.
    const TChartTickTable& table = TickTable(isX);
    std::vector<TChartGridValue> sorted;
    for (int i = 0; i < table.Count(); ++i)
      sorted.push_back({table[i].Value, table[i].Minor});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TChartGridValue& a, const TChartGridValue& b) { return a.Value < b.Value; });
    // Entries closer than a thousandth of the range merge into the earlier one; a major wins.
    const double close = 0.001 * std::fabs(axis.RangeHi - axis.RangeLo);
    std::vector<TChartGridValue> merged;
    for (const TChartGridValue& entry : sorted)
    {
      // On a range 0..100 the distance is 0.1, so 20 and 20.05 become one line at 20. It stays
      // minor only if both were minor.
      if (!merged.empty() && std::fabs(entry.Value - merged.back().Value) < close)
        merged.back().Minor = merged.back().Minor && entry.Minor;
      else
        merged.push_back(entry);
    }
    // Without ticks a single minor line at the lower end remains.
    if (merged.empty())
      add(min, true);
    // Values below the range are skipped; the first one that reaches the upper end stops the loop,
    // as the list is sorted.
    for (const TChartGridValue& entry : merged)
      if (entry.Value >= min && !add(entry.Value, entry.Minor))
        break;
    return values;
  }

  // A fixed step on a logarithmic axis would crowd the upper decades and stop short of a wide
  // range: such a grid follows the decades instead. On a square-root axis it follows the axis's
  // squares when the steps would not reach the end within the bound.
  int code = int(step);
  if (step > 0 && axis.Scale == asLog10)
    code = -3;
  else if (axis.Scale == asLinear || step > 0)
  {
    // On a linear axis the sign of the step does not matter. A step of 0 makes first NaN, which
    // fails the test for finite values below and gives no lines.
    const double distance = std::fabs(step);
    // The lines lie on multiples of the step and do not start at the range's end: a minimum of 3
    // with step 2 begins at 4, and -3 begins at -2.
    const double first = std::ceil(min / distance) * distance;
    // The number of steps up to the end, held against the bound on ticks. A linear axis goes on
    // even if the bound is exceeded; a square-root axis changes to its squares.
    const bool reachesEnd = (max - first) / distance < double(ChartMaxTicksPerAxis);
    if (std::isfinite(first) && (reachesEnd || axis.Scale == asLinear))
    {
      ForEachStep(first, distance, [&](double value) { return add(value, true); });
      return values;
    }
    if (axis.Scale == asLinear)
      return values;
    code = -4;
  }

  // Logarithmic and square-root grids by code; every loop ends when a value stops changing.
  if (code == -4)
  {
    const TChartRootTicks roots = CalcRootTicks(axis.MinTick, min, max);
    double root = roots.RLo;
    for (int i = 0; i < ChartMaxTicksPerAxis; ++i)
    {
      const double value = root * root;
      if (!add(value, true))
        break;
      // Counts in roots, not in values: from root 2 with step 1 the lines are 4, 9 and 16. trunc
      // brings a fractional first root onto whole ones.
      const double next = std::trunc(std::sqrt(value)) + roots.Step;
      if (next == root)
        break;
      root = next;
    }
    return values;
  }
  // Decades need a positive lower end.
  if (!(min > 0) || code < -3)
    return values;
  const int k = FloorLog10(min);
  const double decade = std::pow(10.0, k);
  // The lower end split into digit and power of ten: 30 gives decade 10 and mantissa 3.
  const double mantissa = min / decade;
  double value = 0;
  int digit = 0;
  double power = decade;
  // Code -1 draws the powers of ten from the first one not below the range: a minimum of 30 starts
  // at 100, then 1000.
  if (code == -1)
    value = std::pow(10.0, std::ceil(std::log10(min)));
  else if (code == -2)
  {
    const int b = int(std::nearbyint(mantissa));
    // Code -2 steps through 1, 2 and 5. A mantissa of 3 starts with digit 5, so a minimum of 30
    // gives 50, 100, 200, 500.
    digit = b <= 2 ? 2 : b <= 5 ? 5 : 10;
  }
  else
    digit = std::max(1, int(std::nearbyint(mantissa)));
  for (int i = 0; i < ChartMaxTicksPerAxis; ++i)
  {
    if (code != -1)
    {
      // After the last digit of a decade the next one begins: digit 10 at power 10 becomes digit 1
      // at power 100.
      if (digit >= 10)
      {
        digit = 1;
        power *= 10;
      }
      value = digit * power;
    }
    if (!add(value, true))
      break;
    if (code == -1)
    {
      const double next = value * 10;
      if (next == value)
        break;
      value = next;
    }
    else if (code == -2)
      digit = digit == 1 ? 2 : digit == 2 ? 5 : 10;
    else
      ++digit;
  }
  return values;
}

// Draws into FReplayPlot, so the replay must have set it. Order: lines at the grid values, then
// points at the crossings, then the reference lines.
void TCustomUIChart::DrawGrid(TChartCanvas& canvas)
{
  // Both scales are needed even for lines in one direction, as the lines run over the full range
  // of the other axis.
  if (!FScaleX.Valid || !FScaleY.Valid || FGridStyle == gsNone)
    return;
  const QRect& plot = FReplayPlot;
  const GridStyleType majorStyle = FGridStyle;
  // Resolved here, so that GridKinds and the point tests below see a real style.
  const GridStyleType minorStyle = FGridStyleMinorTickMarkers == gsMajorStyle ? majorStyle : FGridStyleMinorTickMarkers;
  TGridKind majorV, majorH, minorV, minorH;
  GridKinds(majorStyle, majorV, majorH);
  GridKinds(minorStyle, minorV, minorH);
  const std::vector<TChartGridValue> xs = GridValues(true);
  const std::vector<TChartGridValue> ys = GridValues(false);
  const int xLo = PlotPixelX(plot, FAxisX.RangeLo), xHi = PlotPixelX(plot, FAxisX.RangeHi);
  const int yLo = PlotPixelY(plot, FAxisY.RangeLo), yHi = PlotPixelY(plot, FAxisY.RangeHi);

  auto line = [&](TGridKind kind, QPoint from, QPoint to) {
    if (kind != gkSolid && kind != gkDotted)
      return;
    canvas.SetPen(FGridColor, DevicePenWidth(1), kind == gkDotted ? psDot : psSolid);
    canvas.Polyline({from, to});
  };
  for (const TChartGridValue& x : xs)
  {
    const int px = PlotPixelX(plot, x.Value);
    line(x.Minor ? minorV : majorV, QPoint(px, yLo), QPoint(px, yHi));
  }
  for (const TChartGridValue& y : ys)
  {
    const int py = PlotPixelY(plot, y.Value);
    line(y.Minor ? minorH : majorH, QPoint(xLo, py), QPoint(xHi, py));
  }

  // If both styles are points, every crossing gets one. Otherwise a crossing counts only when both
  // its values are major or both are minor and that kind has the point style; mixed crossings stay
  // empty.
  const bool bothPoints = majorStyle == gsPoints && minorStyle == gsPoints;
  if (majorStyle == gsPoints || minorStyle == gsPoints)
  {
    // The filled square has 2 * half + 1 pixels, an odd number, so it is centred on the crossing:
    // size 1 gives 1 pixel, 3 gives 3 and 4 gives 7.
    auto half = [](int size) { return size / 2 + (size % 2 == 0 ? 1 : 0); };
    const int hx = half(FMarkerWidth);
    const int hy = half(FMarkerHeight);
    for (const TChartGridValue& x : xs)
    {
      const int px = PlotPixelX(plot, x.Value);
      for (const TChartGridValue& y : ys)
      {
        const bool dot = bothPoints || (!x.Minor && !y.Minor && majorStyle == gsPoints) ||
                         (x.Minor && y.Minor && minorStyle == gsPoints);
        if (!dot)
          continue;
        const int py = PlotPixelY(plot, y.Value);
        canvas.FillRect(px - hx, py - hy, px + hx + 1, py + hy + 1, FGridColor);
      }
    }
  }

  // Reference lines of kind 2 and above follow the major grid style, so they are missing when that
  // style has no lines in their direction.
  for (int i = 0; i < FReferenceCountX; ++i)
    if (FReferenceLinesX[size_t(i)].Kind >= 2)
    {
      const int px = PlotPixelX(plot, FReferenceLinesX[size_t(i)].Value);
      line(majorV, QPoint(px, yLo), QPoint(px, yHi));
    }
  for (int i = 0; i < FReferenceCountY; ++i)
    if (FReferenceLinesY[size_t(i)].Kind >= 2)
    {
      const int py = PlotPixelY(plot, FReferenceLinesY[size_t(i)].Value);
      line(majorH, QPoint(xLo, py), QPoint(xHi, py));
    }
  canvas.SetPen(FGridColor, 1, psSolid);
}

// width and height are the size of one dot, not of the marker. A shape number outside the table
// draws nothing.
void TCustomUIChart::DrawMarker(TChartCanvas& canvas, int shape, TColor color, int width, int height, int x, int y)
{
  if (shape < 1 || shape > int(MarkerShapes.size()))
    return;
  const auto& rows = MarkerShapes[size_t(shape - 1)];
  for (int r = 1; r <= 7; ++r)
    for (int j = 1; j <= 7; ++j)
      if ((rows[size_t(r - 1)] >> (j - 1)) & 1)
      {
        // Dot 4 of 7 starts at x, and j = 1 is the rightmost. With width 2 and x = 100, j = 4
        // fills from 100 to 102 and the whole row spans 94 to 108.
        const int left = x + (4 - j) * width;
        const int top = y + (4 - r) * height;
        canvas.FillRect(left, top, left + width, top + height, color);
      }
}

// Marks the four corners of a box around the point, without joining them. width and height are dot
// sizes as in DrawMarker, and 5 dots from the centre leave a gap around a marker of the same dot
// size.
void TCustomUIChart::DrawSelectionBox(TChartCanvas& canvas, int x, int y, TColor color, int width, int height)
{
  const int left = x - 5 * width, right = x + 5 * width;
  const int top = y - 5 * height, bottom = y + 5 * height;
  const struct
  {
    // Dx and Dy point from the corner into the box, so that both arms run along its sides.
    int X, Y, Dx, Dy;
  } corners[] = {{left, top, 1, 1}, {right, top, -1, 1}, {left, bottom, 1, -1}, {right, bottom, -1, -1}};
  for (const auto& corner : corners)
  {
    // With width 2 the box reaches 10 pixels to either side and each horizontal arm has 5 pixels,
    // 0 to 4. The arms are one pixel thick whatever the dot size.
    for (int i = 0; i <= 2 * width; ++i)
      canvas.SetPixel(corner.X + corner.Dx * i, corner.Y, color);
    for (int i = 0; i <= 2 * height; ++i)
      canvas.SetPixel(corner.X, corner.Y + corner.Dy * i, color);
  }
}
