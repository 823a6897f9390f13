// The legend: its size, its place beside the chart window on screen, and its title and
// entries on the screen's legend box and on devices.

#include "UIChart.h"

#include <QPainter>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace
{
// Works on a copy, so the chart's own fonts keep their colour when a black and white legend is
// drawn.
TChartFont WithColor(TChartFont font, TColor color)
{
  font.Color = color;
  return font;
}
} // namespace

// --- Legend --------------------------------------------------------------------------------

int TCustomUIChart::LegendTextColumnWidth(TChartCanvas& canvas) const
{
  // Leaves the data font selected on the canvas. LegendNeededSize relies on that, and
  // PaintLegendContents has to set its own font afterwards.
  canvas.SetFont(FFontLegendData);
  int widest = 0;
  // Fixed strings, when given, decide the width alone, so the columns keep their width whatever
  // the entries say.
  if (!FLegendFixedWidthStrings.isEmpty())
    for (const QString& text : FLegendFixedWidthStrings)
      widest = std::max(widest, canvas.TextExtent(text).width());
  else
    for (int i = 1; i <= FLegendCount; ++i)
      widest = std::max(widest, canvas.TextExtent(FLegendEntries[size_t(i - 1)].Text).width());
  // Text, sample line and the gap between them: a widest text of 80, a line of 30 and a unit
  // factor of 1 give 120.
  return widest + ChartRoundPixels(FLegendLineLength * FUnitFactorX) + ChartRoundPixels(10 * FUnitFactorX);
}

QSize TCustomUIChart::LegendNeededSize(TChartCanvas& canvas, int first, int last) const
{
  const double fx = FUnitFactorX, fy = FUnitFactorY;
  const int count = std::max(0, last - first + 1);
  const int columns = std::min(count, FLegendColumns);
  // Rounds up, so 7 entries in 3 columns take (7 + 2) / 3 = 3 rows. An empty range has no columns
  // and must not reach the division.
  const int rows = columns > 0 ? (count + columns - 1) / columns : 0;
  int titleWidth = 0, titleHeight = 0;
  if (!FLegendTitle.isEmpty())
  {
    canvas.SetFont(FFontLegendTitle);
    for (const QString& line : TextLines(FLegendTitle))
    {
      const QSize extent = canvas.TextExtent(line);
      titleWidth = std::max(titleWidth, extent.width());
      titleHeight += extent.height();
    }
  }
  // Has to come before the row height is measured, because it selects the data font in place of
  // the title font.
  const int columnWidth = LegendTextColumnWidth(canvas);
  const int rowHeight = canvas.TextExtent(QStringLiteral("W9q")).height();
  const int gap = ChartRoundPixels(20 * fx);
  // The gap counts once for the two outer margins of half a gap each and once between neighbouring
  // columns: 3 columns of 120 with a gap of 20 need 360 + 20 + 40 = 420.
  int width = columns * columnWidth + gap + gap * std::max(columns - 1, 0);
  width = std::max(width, titleWidth + gap);
  // The margins of 5, the 10 below the title and the row height are repeated in
  // PaintLegendContents; a change in one place has to be made in the other too, or the contents no
  // longer fit the measured size.
  int height = ChartRoundPixels(5 * fy) + (FLegendTitle.isEmpty() ? 0 : titleHeight + ChartRoundPixels(10 * fy)) + rows * rowHeight +
               ChartRoundPixels(5 * fy);
  return QSize(width, height);
}

void TCustomUIChart::PaintLegendContents(TChartCanvas& canvas, int left, int top, bool blackAndWhite, int first,
                                         int last, bool textsBottomAligned)
{
  const double fx = FUnitFactorX, fy = FUnitFactorY;
  const int x0 = left + ChartRoundPixels(10 * fx);
  int y = top + ChartRoundPixels(5 * fy);
  canvas.SetTextBackground(FColorLegendWind, false);
  canvas.SetTextAlign(taLeft, textsBottomAligned ? taBottom : taTop);
  if (!FLegendTitle.isEmpty())
  {
    canvas.SetFont(blackAndWhite ? WithColor(FFontLegendTitle, 0) : FFontLegendTitle);
    for (const QString& line : TextLines(FLegendTitle))
    {
      const int h = canvas.TextExtent(line).height();
      // With bottom alignment the text hangs from its lower edge, so its height is added and it
      // lands in the same place as with top alignment.
      canvas.TextOut(x0, textsBottomAligned ? y + h : y, line);
      y += h;
    }
    y += ChartRoundPixels(10 * fy);
  }
  const int count = last - first + 1;
  if (count > 0)
  {
    // Relies on FLegendColumns being at least 1, since the next line divides by the result.
    const int columns = std::min(count, FLegendColumns);
    const int rows = (count + columns - 1) / columns;
    // Here the gap to the next column is part of the column width, unlike in LegendNeededSize,
    // which adds the gaps separately.
    const int columnWidth = LegendTextColumnWidth(canvas) + ChartRoundPixels(20 * fx);
    canvas.SetFont(blackAndWhite ? WithColor(FFontLegendData, 0) : FFontLegendData);
    const int rowHeight = canvas.TextExtent(QStringLiteral("W9q")).height();
    const int lineLength = ChartRoundPixels(FLegendLineLength * fx);
    canvas.SetTextAlign(taLeft, textsBottomAligned ? taBottom : taTop);
    for (int r = 0; r < rows; ++r)
    {
      for (int c = 0; c < columns; ++c)
      {
        // Entries run down the columns: 7 entries in 3 columns put 1, 4 and 7 in the first row and
        // 2 and 5 in the second, where 8 is past the end and skipped.
        const int index = first + c * rows + r;
        if (index > last)
          continue;
        const TChartLegendEntry& entry = FLegendEntries[size_t(index - 1)];
        const TColor color = blackAndWhite ? 0 : entry.Color;
        const int x = x0 + c * columnWidth;
        const int middle = y + rowHeight / 2;
        canvas.SetPen(color, DevicePenWidth(std::max<int>(entry.LineWidth, 1)), entry.PenStyle);
        canvas.Polyline({QPoint(x, middle), QPoint(x + lineLength, middle)});
        // One marker sits in the middle of the line. Several are spread from end to end, 3 on a
        // line of 30 at 0, 15 and 30; fewer than two must stay out of that branch, which divides
        // by the count minus one.
        if (FLegendMarkerCount < 2)
          DrawMarker(canvas, entry.Marker, color, FMarkerWidth, FMarkerHeight, x + lineLength / 2, middle);
        else
          for (int j = 0; j < FLegendMarkerCount; ++j)
            DrawMarker(canvas, entry.Marker, color, FMarkerWidth, FMarkerHeight,
                       x + j * (lineLength / (FLegendMarkerCount - 1)), middle);
        const int h = canvas.TextExtent(entry.Text).height();
        canvas.TextOut(x + lineLength + ChartRoundPixels(10 * fx), textsBottomAligned ? y + h : y, entry.Text);
      }
      y += rowHeight;
    }
  }
  canvas.SetPen(0, 1, psSolid);
}

void TCustomUIChart::LayoutLegend()
{
  if (FDestroying || FLegend == lpNone)
    return;
  // Measured on an image of the screen's resolution, as the painting measures.
  QImage scratch(1, 1, QImage::Format_RGB32);
  // Dots per inch become dots per metre: 96 / 0.0254 gives 3780.
  scratch.setDotsPerMeterX(ChartRoundPixels(FScreenDpiX / 0.0254));
  scratch.setDotsPerMeterY(ChartRoundPixels(FScreenDpiY / 0.0254));
  QPainter painter(&scratch);
  TChartPainterCanvas canvas(painter);
  int lRim = FLRim, bRim = FBRim, tRim = FTRim, rRim = FRRim;
  // With automatic fitting the stored rims are not used; they are worked out afresh on local
  // copies, after the axis positions are settled.
  if (FAutoFit)
  {
    ResolveAxisPositions();
    CalcAutoFitRims(canvas, lRim, bRim, tRim, rRim);
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FLegendBox);
  // Room for both scroll bars is part of the needed size from the start, so a bar that appears
  // does not cover entries.
  const QSize needed = LegendNeededSize(canvas, 1, FLegendCount) + QSize(scrollBar, scrollBar);
  painter.end();

  int boxWidth = FLegendAutoFit ? needed.width() : FLegendWidth;
  int boxHeight = FLegendAutoFit ? needed.height() : FLegendHeight;
  const bool horizontal = FLegend == lpTop || FLegend == lpBottom;
  // A legend above or below takes at most 30 percent of the chart's height and the width between
  // the side rims; one at the side takes at most 40 percent of the width. Other placements are not
  // limited.
  if (horizontal)
  {
    boxHeight = std::min(boxHeight, ChartRoundPixels(0.3 * height()));
    boxWidth = std::min(boxWidth, width() - lRim - rRim);
  }
  else if (FLegend == lpLeft || FLegend == lpRight)
  {
    boxWidth = std::min(boxWidth, ChartRoundPixels(0.4 * width()));
    boxHeight = std::min(boxHeight, height() - tRim - bRim);
  }
  // Rims that add up to more than the window would otherwise give a negative size.
  boxWidth = std::max(boxWidth, 0);
  boxHeight = std::max(boxHeight, 0);
  // Kept as they are for a placement without a case of its own below.
  int left = FLegendLeft, top = FLegendTop;
  switch (FLegend)
  {
  case lpTop:
    top = FLegendBorderOffset;
    left = lRim;
    break;
  case lpBottom:
    top = height() - boxHeight - FLegendBorderOffset;
    left = lRim;
    break;
  case lpLeft:
    left = FLegendBorderOffset;
    top = tRim;
    break;
  case lpRight:
    left = width() - boxWidth - FLegendBorderOffset;
    top = tRim;
    break;
  default:
    break;
  }
  FLegendBox->setGeometry(left, top, boxWidth, boxHeight);
  FLegendBox->setHorizontalScrollBarPolicy(boxWidth < needed.width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  FLegendBox->setVerticalScrollBarPolicy(boxHeight < needed.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // Read only after the geometry and the scroll bar policies are set, because both change the
  // viewport's size.
  const QSize client = FLegendBox->viewport()->size();
  // At least as large as the viewport, so PaintLegend's background fill leaves no uncovered strip.
  FLegendPaintBox->setGeometry(0, 0, std::max(needed.width(), client.width()), std::max(needed.height(), client.height()));
  ApplyRepaintRule();
  // The fields, not the setters: those would lay the legend out again.
  FLegendTop = top;
  FLegendLeft = left;
  FLegendWidth = boxWidth;
  FLegendHeight = boxHeight;
  // Comes last, when the legend's fields hold their final place and size.
  UpdatePlotLayout();
}

void TCustomUIChart::PaintLegend(QPainter& painter)
{
  if (FLegend == lpNone)
    return;
  TChartPainterCanvas canvas(painter);
  canvas.FillRect(0, 0, FLegendPaintBox->width(), FLegendPaintBox->height(), FColorLegendWind);
  PaintLegendContents(canvas, 0, 0, false, 1, FLegendCount, false);
}

void TCustomUIChart::DrawLegend(TChartCanvas& canvas, const QRect& box, bool blackAndWhite, int first, int last)
{
  if (FLegend == lpNone)
    return;
  const int right = box.x() + box.width(), bottom = box.y() + box.height();
  canvas.SaveClip();
  // One pixel wider than the box so that its outline is not cut off. The second clip below lies
  // inside the outline and keeps long texts from running over it.
  canvas.IntersectClipRect(box.x() - 1, box.y() - 1, right + 1, bottom + 1);
  canvas.SetBrush(FColorLegendWind, true);
  // Without a frame the outline is drawn in the background colour, so the box covers the same area
  // either way.
  canvas.SetPen(FLegendFrame ? 0 : FColorLegendWind, 1, psSolid);
  canvas.Rectangle(box.x(), box.y(), right, bottom);
  canvas.IntersectClipRect(box.x() + 1, box.y() + 1, right - 1, bottom - 1);
  PaintLegendContents(canvas, box.x(), box.y(), blackAndWhite, first, last, true);
  canvas.RestoreClip();
}
