// Drawing the chart onto a foreign device (printer page, picture, preview) and the
// preparation every drawing shares: axis extension, device factors and automatic rims.

#include "UIChart.h"

#include "KnFormatSettings.h"
#include "UIChartLabels.h"
#include "UIChartStrings.h"

#include <QPaintDevice>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace
{
// A unit factor that cannot be used counts as 1.
double UsableFactor(double factor)
{
  // NaN, infinity, zero and negative values all give 1.0, so a bad factor never collapses the
  // layout.
  return std::isfinite(factor) && factor > 0 ? factor : 1.0;
}
} // namespace

// A device that reports no physical size gets its pixels per millimetre from its resolution: 300
// dpi gives 300 / 25.4, about 11.8.
TChartDevice ChartDeviceOf(const QPaintDevice& device)
{
  TChartDevice result;
  result.Foreign = true;
  result.DpiX = device.logicalDpiX();
  result.DpiY = device.logicalDpiY();
  result.PixelsPerMmX = device.widthMM() > 0 ? double(device.width()) / device.widthMM() : result.DpiX / 25.4;
  result.PixelsPerMmY = device.heightMM() > 0 ? double(device.height()) / device.heightMM() : result.DpiY / 25.4;
  return result;
}

// Saves the layout fields, then scales them in place, so the drawing code reads the same fields
// for screen and device. EndDeviceDraw must follow before the next call, otherwise the scaled
// values would be saved as the originals.
void TCustomUIChart::BeginDeviceDraw(const TChartDevice& device, TChartCanvas& canvas)
{
  FUnitFactorX = FUnitFactorY = 1.0;
  // The values go in by position, so their order must match the members that EndDeviceDraw reads
  // by name. They are taken before anything is scaled.
  FSavedLayout = {FLRim,        FRRim,          FTRim,       FBRim,       FShadowWidth, FAxisRimX,
                  FAxisRimY,    FTitleGapTop,   FTitleGapBottom, FAxisIdGapX, FAxisIdGapY, FLabelRoomY,
                  FLabelRoomX,  FLabelGapX,     FLabelGapY,  FTitleRoom};
  FDeviceUnits = false;
  FDeviceForeign = device.Foreign;
  FDeviceDrawBegun = true;
  BeginAxisExtension();
  FMarkerWidth = FMarkerHeight = 1;
  FBarDepthFactorX = FBarDepthFactorY = 1;
  FAxisLineWidthX = FAxisLineWidthY = 1;
  FPlotFrameLineWidth = 1;
  FRatioX = FRatioY = 1;

  if (device.Foreign)
  {
    // A device coarser than the screen still draws markers and bar depths.
    FRatioX = std::max(1, device.DpiX / std::max(FScreenDpiX, 1));
    // This is a whole-number division: 600 dpi over a 96 dpi screen gives 6, while 72 over 96
    // gives 0 and is raised to 1. The inner max prevents a division by zero.
    FRatioY = std::max(1, device.DpiY / std::max(FScreenDpiY, 1));
    FMarkerWidth = FRatioX;
    FMarkerHeight = FRatioY;
    FBarDepthFactorX = FRatioX;
    FBarDepthFactorY = FRatioY;
    FAxisLineWidthX = FRatioX + 1;
    FAxisLineWidthY = FRatioY + 1;
    FPlotFrameLineWidth = FRatioX + 1;
    // With rpuPixels the distances are left as device pixels, and the unit factors stay 1.
    if (FRimPrintUnits != rpuPixels)
    {
      // Distances count as millimetres unless a custom factor stretches them: at 11.8 pixels per
      // millimetre and a factor of 10, a distance of 2 becomes 236 pixels.
      const double unit = FRimPrintUnits == rpuCustom ? UsableFactor(FRimPrintUnitsFactor) : 1.0;
      FUnitFactorX = UsableFactor(device.PixelsPerMmX) * unit;
      FUnitFactorY = UsableFactor(device.PixelsPerMmY) * unit;
      FDeviceUnits = true;
      auto scaleX = [this](int& value) { value = ChartRoundPixels(value * FUnitFactorX); };
      auto scaleY = [this](int& value) { value = ChartRoundPixels(value * FUnitFactorY); };
      // Gaps beside the Y axis run horizontally and take the X factor; those of the X axis and the
      // title run vertically and take the Y factor. This has to come before the title room and the
      // automatic rims, which add these gaps as pixels.
      scaleX(FAxisIdGapY);
      scaleX(FLabelRoomY);
      scaleX(FLabelGapY);
      scaleY(FAxisIdGapX);
      scaleY(FLabelRoomX);
      scaleY(FLabelGapX);
      scaleY(FTitleGapTop);
      scaleY(FTitleGapBottom);
    }
  }

  FTitleRoom = 0;
  if (!FCaption.isEmpty())
  {
    // The font must be set before measuring. The room is the height of one line times the number
    // of lines, plus the gaps, which are already in device pixels.
    canvas.SetFont(FFontTitle);
    FTitleRoom = FTitleGapTop + int(TextLines(FCaption).size()) * canvas.TextExtent(FCaption).height() +
                 FTitleGapBottom;
  }

  auto scaleX = [this](int& value) { value = ChartRoundPixels(value * FUnitFactorX); };
  auto scaleY = [this](int& value) { value = ChartRoundPixels(value * FUnitFactorY); };
  if (FAutoFit)
  {
    // The measured rims are already in device pixels. Only the shadow and axis rims are scaled
    // afterwards; scaling the four rims as well would apply the factor twice.
    CalcAutoFitRims(canvas, FLRim, FBRim, FTRim, FRRim);
    if (FDeviceUnits)
    {
      scaleY(FShadowWidth);
      scaleX(FAxisRimY);
      scaleY(FAxisRimX);
    }
  }
  else if (FDeviceUnits)
  {
    scaleX(FLRim);
    scaleX(FRRim);
    scaleY(FTRim);
    scaleY(FBRim);
    scaleY(FShadowWidth);
    scaleX(FAxisRimY);
    scaleY(FAxisRimX);
  }
}

// Undoes BeginDeviceDraw. After a drawing that was not foreign the saved layout is not put back,
// so the measured rims and title room stay in the fields.
void TCustomUIChart::EndDeviceDraw()
{
  // A second call returns here and so cannot write an old saved layout over newer settings.
  if (!FDeviceDrawBegun)
    return;
  FDeviceDrawBegun = false;
  EndAxisExtension();
  // After any foreign device: automatic rims measured there are no rims for the screen.
  if (FDeviceForeign)
  {
    const TSavedLayout& s = FSavedLayout;
    FLRim = s.LRim;
    FRRim = s.RRim;
    FTRim = s.TRim;
    FBRim = s.BRim;
    FShadowWidth = s.ShadowWidth;
    FAxisRimX = s.AxisRimX;
    FAxisRimY = s.AxisRimY;
    FTitleGapTop = s.TitleGapTop;
    FTitleGapBottom = s.TitleGapBottom;
    FAxisIdGapX = s.AxisIdGapX;
    FAxisIdGapY = s.AxisIdGapY;
    FLabelRoomY = s.LabelRoomY;
    FLabelRoomX = s.LabelRoomX;
    FLabelGapX = s.LabelGapX;
    FLabelGapY = s.LabelGapY;
    FTitleRoom = s.TitleRoom;
  }
  // From here on the factors are neutral again, so code running between drawings works in screen
  // pixels.
  FDeviceUnits = false;
  FDeviceForeign = false;
  FUnitFactorX = FUnitFactorY = 1.0;
  FRatioX = FRatioY = 1;
  FMarkerWidth = FMarkerHeight = 1;
  FBarDepthFactorX = FBarDepthFactorY = 1;
  FAxisLineWidthX = FAxisLineWidthY = 1;
  FPlotFrameLineWidth = 1;
}

// Measures titles and labels with their own fonts and derives the room each side needs. The gap
// fields it adds must already be in device pixels. The results go out through references, in the
// order left, bottom, top, right.
void TCustomUIChart::CalcAutoFitRims(TChartCanvas& canvas, int& left, int& bottom, int& top, int& right)
{
  const double fx = FUnitFactorX, fy = FUnitFactorY;
  // These fixed margins are scaled here because no field holds them: at a factor of 10 they become
  // 70 and 60, and the minimum rims 150.
  const int a = ChartRoundPixels(7 * fx), b = ChartRoundPixels(6 * fy);
  const int minSide = ChartRoundPixels(15 * fx), minTopBottom = ChartRoundPixels(15 * fy);

  // Measures with whatever font the canvas has at that moment, so each SetFont below must stay
  // directly before its measurements.
  auto linesHeight = [&canvas](const QString& text) {
    return text.isEmpty() ? 0 : int(TextLines(text).size()) * canvas.TextExtent(text).height();
  };
  canvas.SetFont(FFontTitle);
  int th = linesHeight(FCaption);
  if (th > 0)
    th += FTitleGapTop + FTitleGapBottom;
  canvas.SetFont(FFontAxisIdX);
  const int xt = linesHeight(FIdAbscissa);
  canvas.SetFont(FFontAxisIdY);
  const int yh = linesHeight(FIdOrdinate);
  // The widest line of the Y title matters only when the title is written horizontally.
  int yw = 0;
  if (!FIdOrdinate.isEmpty())
    for (const QString& line : TextLines(FIdOrdinate))
      yw = std::max(yw, canvas.TextExtent(line).width());
  canvas.SetFont(FFontAxisLabelX);
  const int xl = canvas.TextExtent(QStringLiteral("Wq")).height();
  canvas.SetFont(FFontAxisLabelY);
  const int yl = canvas.TextExtent(QStringLiteral("Wq")).height();

  int f = 0;
  // Runs before the validity of the Y scale and the range limits are read.
  CheckRanges();
  if (FScaleY.Valid)
  {
    switch (FAxisY.LabelType)
    {
    case ftNum:
    {
      const int decimals = FAxisY.Scale == asLog10
                             ? AutoDecimalsLog(FAxisY.DecPlace, FAxisY.DecPlaceAuto, FAxisY.RangeHi, FAxisY.RangeLo)
                             : AutoDecimals(FAxisY.DecPlace, FAxisY.DecPlaceAuto, FAxisY.RangeHi, FAxisY.RangeLo);
      // Both ends are measured because a negative low end can be wider than the high end.
      for (double value : {FAxisY.RangeLo, FAxisY.RangeHi})
      {
        const QString label =
          ApplyInscript(FormatNumberLabel(0, decimals, 10, value, DecimalSeparator()), FAxisY.ScaleInscript);
        f = std::max(f, canvas.TextExtent(label).width());
      }
      break;
    }
    case ftTime:
      // The sample includes a minus sign, so negative times fit as well.
      f = canvas.TextExtent(QStringLiteral("-00:00:00")).width();
      break;
    case ftDateTime:
      f = canvas.TextExtent(OutputText(SChartDateTimeLabelWidth)).width();
      break;
    default:
      break;
    }
    // Labels of reference lines on the Y axis widen the same column as the axis labels.
    for (int i = 0; i < FReferenceCountY; ++i)
      f = std::max(f, canvas.TextExtent(FReferenceLinesY[size_t(i)].Label).width());
  }
  else
    f = canvas.TextExtent(OutputText(SChartInvalidWidth)).width();

  const bool verticalTitle = FAxisYIdOrientation == ioVertical;
  const bool verticalLabels = FAxisYLabelOrientation == loVertical;
  const bool yLabels = FAxisY.LabelType != ftNoFigs;
  const int labelLines = FAxisY.LabelType == ftDateTime ? 2 : 1;
  const int yTitleGap = yh > 0 ? FAxisIdGapY : 0;
  int p = 0;
  // A vertical title stands beside the labels, so their widths add up; with a horizontal title
  // only the wider of the two counts. With margin 6, title height 12, title gap 4, labels 30 and
  // label gaps 5 and 3, the vertical case needs 60. A horizontal title 48 wide needs 58, since the
  // labels take only 44.
  if (verticalTitle)
  {
    p = b + yh + yTitleGap;
    if (yLabels)
      p += (verticalLabels ? yl * labelLines : f) + FLabelRoomY + FLabelGapY;
  }
  else
  {
    p = std::max(b + yw + FAxisIdGapY, b + (verticalLabels ? yl * labelLines : f) + FLabelRoomY + FLabelGapY);
    // A horizontal title also needs height, so the top room grows to one and a half times its
    // height.
    th = std::max(th, ChartRoundPixels(1.5 * yh));
  }
  int m = a + xt + (xt > 0 ? FAxisIdGapX : 0);
  // Date and time labels take two lines.
  if (FAxisX.LabelType != ftNoFigs)
    m += xl * (FAxisX.LabelType == ftDateTime ? 2 : 1) + FLabelRoomX + FLabelGapX;

  switch (FResolvedAxisPosX)
  {
  case apxNone:
    bottom = 0;
    top = th + 4;
    break;
  // With the axis on top the two rooms swap sides, and the caption's room goes to the bottom.
  case apxTop:
    bottom = th + 4;
    top = m + 4;
    break;
  // The height of the axis title is taken out again here; the vertical title of a Y axis at zero
  // is treated the same way below.
  case apxZero:
    bottom = m - xt + 4;
    top = th + 4;
    break;
  default:
    bottom = m + 4;
    top = th + 4;
    break;
  }
  left = right = 0;
  switch (FResolvedAxisPosY)
  {
  case apyLeft:
    left = p + 4;
    break;
  case apyRight:
    right = p + 4;
    break;
  case apyZero:
    left = verticalTitle ? p + 4 - yh : p + 4;
    break;
  default:
    break;
  }
  // Sides without an axis arrive here as 0 and get the minimum rim.
  left = std::max(left, minSide);
  right = std::max(right, minSide);
  top = std::max(top, minTopBottom);
  bottom = std::max(bottom, minTopBottom);
}

// --- Device drawing ------------------------------------------------------------------------

namespace
{
// The device flag and the four colours a device drawing replaces, restored on every path.
class TChartDeviceSession
{
public:
  // Holds pointers to the chart's own colour fields and copies of their values, so the chart must
  // outlive the session.
  TChartDeviceSession(bool& flag, std::array<TColor*, 4> colours) : FFlag(flag), FColours(colours)
  {
    FFlag = true;
    for (size_t i = 0; i < FColours.size(); ++i)
      FSaved[i] = *FColours[i];
  }
  ~TChartDeviceSession()
  {
    RestoreColours();
    FFlag = false;
  }
  // A copy would clear the flag at its own end while the drawing was still running.
  TChartDeviceSession(const TChartDeviceSession&) = delete;
  TChartDeviceSession& operator=(const TChartDeviceSession&) = delete;

  // May run early and again in the destructor, since it writes the same saved values each time.
  void RestoreColours()
  {
    for (size_t i = 0; i < FColours.size(); ++i)
      *FColours[i] = FSaved[i];
  }

private:
  bool& FFlag;
  std::array<TColor*, 4> FColours;
  std::array<TColor, 4> FSaved{};
};
} // namespace

void TCustomUIChart::drawOnDevice(QPainter& painter, QRect& rect)
{
  // Returns with rect untouched, which a caller cannot tell from a page without overflow.
  if (!painter.isActive() || painter.device() == nullptr)
    return;
  painter.save();
  // A clip set by the caller would cut the page; the restore below brings it back.
  painter.setClipping(false);
  FDevicePainter = &painter;
  // Runs on every way out, and also undoes the pen, font and render hint the canvas sets.
  const auto restore = qScopeGuard([this, &painter] {
    FDevicePainter = nullptr;
    painter.restore();
  });
  TChartPainterCanvas canvas(painter);
  DrawOnDeviceCanvas(canvas, ChartDeviceOf(*painter.device()), rect);
}

// rect carries data both ways: a negative left edge on entry asks for the rest of the legend, and
// a left edge of -1 on return says that entries are left over.
void TCustomUIChart::DrawOnDeviceCanvas(TChartCanvas& canvas, const TChartDevice& device, QRect& rect)
{
  // The flag stays set until this method returns, so a handler of OnPaint that starts another
  // device drawing ends here.
  if (isHidden() || FDeviceDrawing)
    return;
  TChartDeviceSession session(FDeviceDrawing, {&FColorWind, &FPlotFrameColor, &FColorChart, &FColorLegendWind});
  // The page is drawn on white with a black plot frame, whatever colours the screen uses.
  FColorWind = FColorChart = FColorLegendWind = 0xFFFFFF;
  FPlotFrameColor = 0;
  // The mouse keeps working with the scales and layout of the screen painting.
  const auto screenLayout = std::make_tuple(FScaleX, FScaleY, FPlotRect, FWindowRect, FResolvedAxisPosX,
                                            FResolvedAxisPosY);
  const auto restoreLayout = qScopeGuard([this, &screenLayout] {
    std::tie(FScaleX, FScaleY, FPlotRect, FWindowRect, FResolvedAxisPosX, FResolvedAxisPosY) = screenLayout;
  });
  // A copy is marked foreign, so that the layout is saved and restored even if the caller's device
  // was not marked.
  TChartDevice foreign = device;
  foreign.Foreign = true;
  // Read before drawing, because DrawDevicePage may set the left edge to -1.
  const bool continuation = rect.left() < 0;
  // The automatic rims depend on which sides the axes are on, so these are settled before the
  // device is prepared.
  ResolveAxisPositions();
  {
    TChartDeviceDrawGuard guard(*this, foreign, canvas);
    DrawDevicePage(canvas, rect, continuation);
  }
  // The colours go back before the signal, so handlers see the chart's own. The scales and plot
  // rectangle are still those of the device until the method ends.
  session.RestoreColours();
  emit OnPaint(this);
}

void TCustomUIChart::DrawDevicePage(TChartCanvas& canvas, QRect& rect, bool continuation)
{
  // The mark for a continuation is removed by taking the absolute value: a left edge of -1 starts
  // the page at 1.
  const int left = std::abs(rect.left());
  // QRect::right() names the last column inside, so one is added to get the excluded edge.
  const int right = rect.right() + 1;
  QRect page(left, rect.top(), std::max(right - left, 0), std::max(rect.bottom() + 1 - rect.top(), 0));
  const double fx = FUnitFactorX, fy = FUnitFactorY;

  if (FWindFrame)
  {
    canvas.SetPen(0, 1, psSolid);
    canvas.SetBrush(0xFFFFFF, true);
    canvas.Rectangle(page.x(), page.y(), page.x() + page.width(), page.y() + page.height());
  }

  // Relies on the count left in FDeviceLegendFitted by the previous page: with 12 of 20 entries
  // fitted, this page draws 13 to 20.
  if (continuation)
  {
    // The entries the first page could not hold; never reported as overflowing again.
    const int first = std::min(FDeviceLegendFitted, FLegendCount) + 1;
    QRect box = page;
    if (FLegendAutoFit)
      box.setSize(LegendNeededSize(canvas, first, FLegendCount));
    DrawLegend(canvas, box, FPrintBlackAndWhite, first, FLegendCount);
    return;
  }

  const QSize needed = LegendNeededSize(canvas, 1, FLegendCount);
  int boxWidth = ChartRoundPixels(FLegendWidth * fx), boxHeight = ChartRoundPixels(FLegendHeight * fy);
  int boxTop = page.y() + ChartRoundPixels(FLegendTop * fy), boxLeft = page.x() + ChartRoundPixels(FLegendLeft * fx);
  if (FLegendAutoFit)
  {
    boxWidth = needed.width();
    boxHeight = needed.height();
  }
  else
  {
    // A fixed legend size acts as a minimum and grows to what the entries need.
    boxWidth = std::max(boxWidth, needed.width());
    boxHeight = std::max(boxHeight, needed.height());
  }
  // Keeps the legend from crowding out the plot: on a page of 1000 by 800 the box gets at most 400
  // by 240.
  boxWidth = std::min(boxWidth, ChartRoundPixels(0.4 * page.width()));
  boxHeight = std::min(boxHeight, ChartRoundPixels(0.3 * page.height()));
  switch (FLegend)
  {
  case lpTop:
  case lpBottom:
    // With automatic rims this replaces the 40 percent limit, so the legend may run the full width
    // between the rims.
    if (FAutoFit)
      boxWidth = std::min(page.width() - FLRim - FRRim, needed.width());
    boxLeft = page.x() + FLRim;
    if (FLegend == lpTop)
    {
      boxTop = page.y();
      // setTop keeps the bottom edge, so the page loses exactly the legend's strip: 800 high with
      // a box of 240 leaves 560. The box position must be taken before this.
      page.setTop(page.y() + boxHeight);
    }
    else
    {
      boxTop = page.y() + page.height() - boxHeight;
      page.setHeight(page.height() - boxHeight);
    }
    break;
  case lpLeft:
  case lpRight:
    // As above, but here the 30 percent limit on the height is replaced.
    if (FAutoFit)
      boxHeight = std::min(page.height() - FTRim - FBRim, needed.height());
    boxTop = page.y() + FTRim;
    if (FLegend == lpLeft)
    {
      boxLeft = page.x();
      page.setLeft(page.x() + boxWidth);
    }
    else
    {
      boxLeft = page.x() + page.width() - boxWidth;
      page.setWidth(page.width() - boxWidth);
    }
    break;
  // Other positions keep the box at its own offsets and take nothing from the page.
  default:
    break;
  }
  const QRect box(boxLeft, boxTop, std::max(boxWidth, 0), std::max(boxHeight, 0));

  int fitted = FLegendCount;
  bool overflow = false;
  if (FLegend != lpNone && FLegendCount > 0)
  {
    // The room for entries is the box less a margin at top and bottom, and less the title lines
    // with their gap.
    int room = boxHeight - 2 * ChartRoundPixels(5 * fy);
    if (!FLegendTitle.isEmpty())
    {
      canvas.SetFont(FFontLegendTitle);
      for (const QString& line : TextLines(FLegendTitle))
        room -= canvas.TextExtent(line).height();
      room -= ChartRoundPixels(10 * fy);
    }
    canvas.SetFont(FFontLegendData);
    // At least 1, because it divides the room below.
    const int rowHeight = std::max(canvas.TextExtent(QStringLiteral("W9q")).height(), 1);
    const int lines = std::max(room, 0) / rowHeight;
    // A box of 240 at a factor of 1 without a title leaves 230, which holds 19 rows of 12. Two
    // columns then hold 38 entries, so 50 entries overflow.
    fitted = std::min(lines, FLegendCount) * FLegendColumns;
    overflow = fitted < FLegendCount;
    // Full rows can count more places than there are entries, so the number is brought back to the
    // real count.
    if (!overflow)
      fitted = FLegendCount;
  }
  // Kept for the next call, which starts its continuation after this entry.
  FDeviceLegendFitted = fitted;

  // Uses the page after the legend's strip was cut off, so plot and legend do not share that
  // space.
  const QRect plot = PlotRectInWindow(page);
  DrawFrame(canvas, page, plot);
  DrawBackground(canvas, plot);
  // The axes are drawn in two passes, one beneath the replayed data and one on top of it.
  DrawAxes(canvas, page, plot, true);
  ReplayOnto(canvas, plot, FPrintBlackAndWhite);
  DrawAxes(canvas, page, plot, false);
  DrawLegend(canvas, box, FPrintBlackAndWhite, 1, fitted);
  // setLeft leaves the right edge in place, so the caller can pass the same rectangle again to get
  // the remaining entries.
  if (overflow)
    rect.setLeft(-1);
}
