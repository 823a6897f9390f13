/*
 * Checks what the chart paints, mainly by letting it draw into a recording canvas and reading the
 * calls back, and for shadows by sampling a grabbed image. A test sets up a fresh chart, draws it,
 * then filters the calls by kind, colour or place, because axes, grid and texts arrive in one
 * mixed record. Lines are told apart by colour, so the colour looked for has to be set before
 * drawing. Expected positions rest on a default plot of 100 x 100 pixels at (50, 16), which grows
 * and shrinks with SetBounds by as much as the widget does.
 */
#include "UIChartTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <set>

namespace
{
using TCanvas = TChartRecordingCanvas;

TCanvas Record(TTestChart& chart)
{
  TCanvas canvas;
  chart.DrawChart(canvas, 1);
  return canvas;
}

// X of the vertical line drawn in Colour from the plot's bottom to its top; -1 without one.
int VerticalAxisX(const TCanvas& canvas, TColor color, int bottom, int top)
{
  // The size test must come before Points[1] is read. A line recorded from top to bottom does not
  // match, since the first point has to be the bottom one.
  for (const TPenLine& line : PenLines(canvas))
    if (line.Color == color && line.Points.size() == 2 && line.Points[0].y() == bottom && line.Points[1].y() == top &&
        line.Points[0].x() == line.Points[1].x())
      return line.Points[0].x();
  return -1;
}

bool DrewWithColor(const TCanvas& canvas, TColor color)
{
  for (const TPenLine& line : PenLines(canvas))
    if (line.Color == color)
      return true;
  return false;
}
} // namespace

TEST(UIChartPaint, LayoutFollowsAxisPositionsAndTitleLines)
{
  constexpr TColor yColor = 0x0000FF, xColor = 0x00FF00;
  struct Case
  {
    const char* what;
    std::function<void(TTestChart&)> setup;
    std::function<void(const TCanvas&)> check;
  };
  auto clippedY = [](double lo, double hi) {
    return [lo, hi](TTestChart& chart) {
      chart.SetRangeLoX(lo);
      chart.SetRangeHiX(hi);
      chart.SetAxisPosY(apyZeroClipped);
    };
  };
  auto yAxisAt = [](int x) { return [x](const TCanvas& c) { EXPECT_EQ(VerticalAxisX(c, yColor, 116, 16), x); }; };
  // A clipped Y axis stands at X = 0 while that is in range, otherwise at the nearer plot edge:
  // -5..5 puts it at 100, 2..8 at 50 and -8..-2 at 150. The apxZero X axis is not moved to an
  // edge; with Y 1..5 it is left out.
  const Case cases[] = {
    {"title at the top", [](TTestChart& c) { c.SetCaption("Title"); },
     [](const TCanvas& c) { EXPECT_LT(TextPosition(c, "Title").y(), 16); }},
    {"apxTop puts the title at the bottom",
     [](TTestChart& c) {
       c.SetCaption("Title");
       c.SetAxisPosX(apxTop);
     },
     [](const TCanvas& c) { EXPECT_GT(TextPosition(c, "Title").y(), 116); }},
    {"apyZeroClipped -5..5", clippedY(-5, 5), yAxisAt(100)},
    {"apyZeroClipped 2..8", clippedY(2, 8), yAxisAt(50)},
    {"apyZeroClipped -8..-2", clippedY(-8, -2), yAxisAt(150)},
    {"apyZeroClipped 0..5", clippedY(0, 5), yAxisAt(50)},
    {"apxZero with Y 1..5 draws no X axis",
     [](TTestChart& c) {
       c.SetRangeLoY(1);
       c.SetRangeHiY(5);
       c.SetAxisPosX(apxZero);
     },
     [](const TCanvas& c) { EXPECT_FALSE(DrewWithColor(c, xColor)); }},
    {"apxZero with Y -5..5 draws it", [](TTestChart& c) { c.SetRangeLoY(-5), c.SetAxisPosX(apxZero); },
     [](const TCanvas& c) { EXPECT_TRUE(DrewWithColor(c, xColor)); }},
    {"two @N give three centred lines", [](TTestChart& c) { c.SetCaption("A@NBB@NC"); },
     [](const TCanvas& c) {
       const QPoint a = TextPosition(c, "A"), b = TextPosition(c, "BB"), cc = TextPosition(c, "C");
       EXPECT_LT(a.y(), b.y());
       EXPECT_LT(b.y(), cc.y());
       // Equal x for texts of different width shows that the recorded point is the centre of the
       // line.
       EXPECT_EQ(a.x(), b.x());
       EXPECT_EQ(b.x(), cc.x());
     }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TTestChart chart;
    chart.SetColorAxisY(yColor);
    chart.SetColorAxisX(xColor);
    c.setup(chart);
    c.check(Record(chart));
  }
}

TEST(UIChartPaint, ShadowStylesFillTheirCornersDifferently)
{
  constexpr TColor shadow = 0x0000FF, background = 0x00FF00;
  struct Case
  {
    TShadowStyle style;
    TColor nearTopRight, nearBottomLeft;
  };
  const Case cases[] = {{ssFlying, background, background}, {ssBox, shadow, shadow}};
  for (const Case& c : cases)
  {
    TTestChart chart; // 160 x 148
    chart.SetShadowWidth(8);
    chart.SetShadowStyle(c.style);
    chart.SetShadowColor(shadow);
    chart.SetShadowBakColor(background);
    const QImage image = chart.grab().toImage();
    // With a shadow 8 pixels wide, (155, 6) and (3, 141) lie near the ends of the right and bottom
    // strips, where the styles differ. The middle of both strips is shadow in either style.
    EXPECT_EQ(ChartColorOf(image.pixelColor(155, 6)), c.nearTopRight) << c.style;
    EXPECT_EQ(ChartColorOf(image.pixelColor(3, 141)), c.nearBottomLeft) << c.style;
    EXPECT_EQ(ChartColorOf(image.pixelColor(156, 80)), shadow) << c.style;
    EXPECT_EQ(ChartColorOf(image.pixelColor(80, 144)), shadow) << c.style;
  }
}

TEST(UIChartPaint, OverlappingYLabelsAreSkippedButTheLowestIsDrawn)
{
  TTestChart chart;
  chart.SetBounds(0, 0, 160, 88); // plot 40 pixels high
  chart.SetTickYAutoDistance(false);
  // Ticks 1 apart are 4 pixels apart here and a label is 12 pixels high, so counting from the
  // lowest, the next label that fits is three ticks on. 10 lies one tick above 9 and is dropped.
  chart.SetTickYDistance(1);
  const TCanvas canvas = Record(chart);
  QStringList yLabels;
  for (const auto& call : canvas.Of(TCanvas::ckText))
    if (call.Points.front().x() < 40) // left of the X axis's first label
      yLabels << call.Text;
  EXPECT_EQ(yLabels, QStringList({"0.0", "3.0", "6.0", "9.0"}));
}

TEST(UIChartPaint, RightmostXLabelEndsAtThePlotEdgePlusTheRim)
{
  TTestChart chart;
  chart.SetBounds(0, 0, 260, 148); // plot 200 wide: the labels do not overlap
  const TCanvas canvas = Record(chart);
  std::map<QString, int> below; // X labels hang from the tick length plus the gap below the axis
  for (const auto& call : canvas.Of(TCanvas::ckText))
    if (call.Points.front().y() == 116 + 7 + 2)
      below[call.Text] = call.Points.front().x();
  // The text is 24 pixels wide, while "0.0" is 18 wide and stays centred on its tick at 50.
  // Reading an absent label through [] yields 0, which fails the comparison.
  EXPECT_EQ(below["10.0"], 250 + chart.RRim() - 24);
  EXPECT_EQ(below["0.0"], 50 - 9);
}

TEST(UIChartPaint, DottedGridOnTickMarksHasALineAtEveryTickMinorOnesIncluded)
{
  constexpr TColor grid = 0x123456;
  TTestChart chart;
  chart.SetGridColor(grid);
  chart.SetGridStyle(gsDotLines);
  chart.SetGridXOnTickMarks(true);
  const TCanvas canvas = Record(chart);

  std::set<int> expected;
  bool minorSeen = false;
  const TChartTickTable& table = chart.TickTable(true);
  for (int i = 0; i < table.Count(); ++i)
    if (table[i].Value < chart.RangeHiX())
    {
      // WorldToScreen measures from the plot's own edge, so the plot's left side is added to match
      // canvas pixels.
      int px = 0, py = 0;
      chart.WorldToScreen(table[i].Value, 0, px, py);
      expected.insert(chart.PlotRect().x() + px);
      minorSeen = minorSeen || table[i].Minor;
    }
  std::set<int> drawn;
  for (const TPenLine& line : PenLines(canvas))
    if (line.Color == grid && line.Style == psDot && line.Points[0].x() == line.Points[1].x())
      drawn.insert(line.Points[0].x());
  // If the table held no minor ticks, the comparison below would pass without having tested them.
  EXPECT_TRUE(minorSeen);
  EXPECT_EQ(drawn, expected);
}

TEST(UIChartPaint, PointGridSetsOnePixelAtEveryCrossing)
{
  constexpr TColor grid = 0x123456;
  TTestChart chart;
  chart.SetGridColor(grid);
  chart.SetGridStyle(gsPoints);
  chart.SetGridDx(2);
  chart.SetGridDy(2);
  int pixels = 0;
  for (const auto& call : Record(chart).Of(TCanvas::ckFillRect))
    if (call.Color == grid && call.Points[1] - call.Points[0] == QPoint(1, 1))
      ++pixels;
  EXPECT_EQ(pixels, 5 * 5); // 0, 2, 4, 6, 8 each way; 10 is the range's end
}

TEST(UIChartPaint, TinyGridStepEndsInsteadOfHanging)
{
  TTestChart chart;
  chart.SetGridStyle(gsLines);
  // Adding 1e-300 to a double such as 1 leaves it unchanged, so a loop stepping by addition would
  // not end. The bound below is the tick limit plus 100 for the other polylines.
  chart.SetGridDx(1e-300);
  const TCanvas canvas = Record(chart);
  EXPECT_LE(canvas.Of(TCanvas::ckPolyline).size(), size_t(ChartMaxTicksPerAxis + 100));
}

TEST(UIChartPaint, TiledBackgroundCoversThePlotAndABadPictureIsDropped)
{
  QTemporaryDir dir;
  const QString picture = dir.filePath("tile.png");
  QImage(30, 20, QImage::Format_RGB32).save(picture);
  const QString broken = dir.filePath("broken.png");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  file.close();

  TTestChart chart;
  chart.SetBounds(0, 0, 160, 98); // plot 100 x 50
  chart.BackGroundImg().SetIncludePath(true);
  chart.BackGroundImg().SetFillMode(bfTile);
  chart.BackGroundImg().SetName(picture);
  // Tiles of 30 x 20 need 4 columns for a width of 100 and 3 rows for a height of 50; the
  // picture's size matters here, not its pixels.
  EXPECT_EQ(Record(chart).Of(TCanvas::ckImage).size(), size_t(4 * 3));

  chart.BackGroundImg().SetName(broken);
  const TCanvas canvas = Record(chart);
  EXPECT_TRUE(canvas.Of(TCanvas::ckImage).empty());
  EXPECT_TRUE(chart.BackGroundImg().Name().isEmpty());
}

TEST(UIChartPaint, LegendRunsDownTheFirstColumnFirst)
{
  TTestChart chart;
  for (int i = 1; i <= 12; ++i)
  {
    TChartLegendEntry entry;
    entry.Text = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
    chart.SetLegendEntry(i, entry);
  }
  chart.SetLegendCount(12);
  chart.SetLegendColumns(2);
  chart.SetLegendAutoFit(true);
  chart.SetLegend(lpRight);
  EXPECT_EQ(chart.LegendLeft() + chart.LegendWidth() + chart.LegendBorderOffset(), chart.width());

  TCanvas canvas;
  // Twelve entries in two columns make six rows, so E07 heads the second column level with E01,
  // and E06 lies five rows of 12 pixels below E01.
  chart.DrawLegend(canvas, QRect(0, 0, 400, 200), false, 1, 12);
  const QPoint e1 = TextPosition(canvas, "E01"), e6 = TextPosition(canvas, "E06");
  const QPoint e7 = TextPosition(canvas, "E07"), e12 = TextPosition(canvas, "E12");
  EXPECT_EQ(e7.y(), e1.y());
  EXPECT_GT(e7.x(), e1.x());
  EXPECT_EQ(e6.y(), e1.y() + 5 * 12);
  EXPECT_EQ(e12.y(), e6.y());
}

TEST(UIChartPaint, MarkerRowsRunFromTheBottomAndBitsFromTheRight)
{
  TTestChart chart;
  TCanvas canvas;
  chart.DrawMarker(canvas, 28, 0xFF, 1, 1, 20, 20); // a triangle with its point downwards
  std::set<std::pair<int, int>> dots;
  for (const auto& call : canvas.Of(TCanvas::ckFillRect))
    dots.insert({call.Points[0].x() - 20, call.Points[0].y() - 20});
  // The outline narrows downwards: seven dots in row -2, two each in rows -1 and 0, and the tip in
  // row 1. Taking the rows in the opposite order would put the tip on top.
  const std::set<std::pair<int, int>> expected = {{-3, -2}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2},
                                                  {3, -2},  {-2, -1}, {2, -1},  {-1, 0}, {1, 0},  {0, 1}};
  EXPECT_EQ(dots, expected);

  TCanvas none;
  chart.DrawMarker(none, 35, 0xFF, 1, 1, 20, 20);
  EXPECT_TRUE(none.Calls.empty());
}

TEST(UIChartPaint, SelectionBoxMarksItsFourCornersInward)
{
  TTestChart chart;
  TCanvas canvas;
  chart.DrawSelectionBox(canvas, 20, 20, 0xFF, 1, 1);
  std::set<std::pair<int, int>> pixels;
  for (const auto& call : canvas.Of(TCanvas::ckPixel))
    pixels.insert({call.Points[0].x() - 20, call.Points[0].y() - 20});
  // Each corner is an L of five pixels: the corner itself, 5 away from the centre both ways, and
  // two steps inward along both axes.
  const std::set<std::pair<int, int>> expected = {
    {-5, -5}, {-4, -5}, {-3, -5}, {-5, -4}, {-5, -3}, {5, -5}, {4, -5}, {3, -5}, {5, -4}, {5, -3},
    {-5, 5},  {-4, 5},  {-3, 5},  {-5, 4},  {-5, 3},  {5, 5},  {4, 5},  {3, 5},  {5, 4},  {5, 3}};
  EXPECT_EQ(pixels, expected);
}

TEST(UIChartPaint, HiddenChartPaintsNothingButReportsThePainting)
{
  TTestChart chart;
  chart.hide();
  int paints = 0;
  QObject::connect(&chart, &TCustomUIChart::OnPaint, [&paints](QObject*) { ++paints; });
  TCanvas canvas;
  chart.DrawChart(canvas, 1);
  EXPECT_TRUE(canvas.Calls.empty());
  chart.repaint();
  // Qt ignores repaint() on a hidden widget, but grab() renders it all the same, so at least one
  // paint is expected.
  chart.grab();
  EXPECT_GE(paints, 1);
}

TEST(UIChartPaint, ReversedAxesAreLabelledLikeForwardOnes)
{
  auto labels = [](bool reversed) {
    TTestChart chart;
    chart.SetBounds(0, 0, 260, 248); // room for every label
    if (reversed)
    {
      chart.SetRangeLoX(10);
      chart.SetRangeHiX(0);
      chart.SetRangeLoY(10);
      chart.SetRangeHiY(0);
    }
    QStringList texts = DrawnTexts(Record(chart));
    // A reversed axis may draw its labels in another order; sorting leaves just the texts to
    // compare.
    texts.sort();
    return texts;
  };
  const QStringList forward = labels(false);
  EXPECT_EQ(forward.size(), 12);
  EXPECT_EQ(labels(true), forward);
}

TEST(UIChartPaint, ATwoLineTitleEndsAboveThePlotWhateverTheRim)
{
  struct Case
  {
    const char* what;
    TAxisPosX position;
    bool onDevice;
  };
  const Case cases[] = {
    {"title at the top of the screen", apxBottom, false},
    {"title at the bottom of the screen", apxTop, false},
    {"title at the top of a page", apxBottom, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TTestChart chart;
    chart.SetCaption("Stress table@N(Table 0)");
    chart.SetAxisPosX(c.position);
    chart.SetTRim(10);
    chart.SetBRim(10);
    TCanvas canvas;
    QRect page(0, 0, 160, 148);
    if (c.onDevice)
      chart.DrawOnDeviceCanvas(canvas, TChartDevice{true, 96, 96, 96 / 25.4, 96 / 25.4}, page);
    else
      chart.DrawChart(canvas, 1);
    // The plot's clip comes first; texts are aligned to their bottom, 12 pixels high.
    const auto clips = canvas.Of(TCanvas::ckClipRect);
    ASSERT_FALSE(clips.empty());
    const int plotTop = clips.front().Points[0].y();
    // The clip's second corner lies one past the last row, hence the - 1.
    const int plotBottom = clips.front().Points[1].y() - 1;
    const QPoint first = TextPosition(canvas, "Stress table"), second = TextPosition(canvas, "(Table 0)");
    // Below the plot the first line is the nearer one, and its top, 12 pixels above its recorded
    // y, must clear the plot. Above the plot the second line is nearer, and its bottom counts.
    if (c.position == apxTop)
      EXPECT_GE(first.y() - 12, plotBottom);
    else
      EXPECT_LE(second.y(), plotTop);
  }
}

TEST(UIChartPaint, GridWithAStepFollowsTheWholeLogarithmicOrRootAxis)
{
  constexpr TColor grid = 0x123456;
  struct Case
  {
    const char* what;
    TAxisScale scale;
    double low, high;
    size_t lines;      // vertical grid lines; 0: not counted
    double beyond;     // a line lies beyond this value
  };
  // On a logarithmic axis a step of 1 gives 1 to 9 times the start of each decade, without the
  // range's end: 6 x 9 = 54 and 2 x 9 = 18. On the linear axis it gives 0 to 9, ten lines.
  const Case cases[] = {
    {"log 1..1e6: 1..9 in each of six decades", asLog10, 1, 1e6, 54, 8e5},
    {"log 1..100: no crowded upper decade", asLog10, 1, 100, 18, 80},
    {"root 0..1e6 past the 10,000 steps", asRoot, 0, 1e6, 0, 5e5},
    {"linear keeps its steps", asLinear, 0, 10, 10, 8},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TTestChart chart;
    chart.SetAxisScaleX(c.scale);
    chart.SetRangeLoX(c.low);
    chart.SetRangeHiX(c.high);
    chart.SetGridColor(grid);
    chart.SetGridStyle(gsVertLines);
    chart.SetGridDx(1);
    const TCanvas canvas = Record(chart);
    // A multiset keeps lines that share a pixel. With six decades in 100 pixels, 8 and 9 are less
    // than a pixel apart, so a set could count too few.
    std::multiset<int> xs;
    for (const TPenLine& line : PenLines(canvas))
      if (line.Color == grid && line.Points[0].x() == line.Points[1].x())
        xs.insert(line.Points[0].x());
    ASSERT_FALSE(xs.empty());
    if (c.lines > 0)
    {
      EXPECT_EQ(xs.size(), c.lines);
    }
    int px = 0, py = 0;
    chart.WorldToScreen(c.beyond, 0, px, py);
    // The rightmost line must pass the given value, so a grid cut short fails: on 0..1e6, 10,000
    // steps of 1 would end at a hundredth of the range.
    EXPECT_GT(*xs.rbegin(), chart.PlotRect().x() + px);
  }
}
