/*
 * Drives a real chart widget with synthetic mouse events and checks what the chosen mouse action
 * leaves behind: ranges, a selection, hint texts, a cursor or a rubber band. The tests set the
 * action first, then press, move or release at fixed pixels or at those At() derives from world
 * values, and read the outcome back from the chart. The expected numbers rest on the test chart's
 * default plot and ranges, so a fresh chart is built per test and per table row.
 */
#include "UIChartTestSupport.h"

#include "KnFormatSettings.h"

#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <limits>

namespace
{
// Plot 100 x 100 at (50, 16) over 0..10 both ways: world = (x - 50) / 10, (116 - y) / 10.
QPoint At(double x, double y)
{
  // Screen Y grows downwards, hence the subtraction. int() cuts fractions off, so the whole world
  // values used here land exactly on pixels: At(2, 8) is (70, 36).
  return QPoint(50 + int(x * 10), 116 - int(y * 10));
}

void Drag(TTestChart& chart, QPoint from, QPoint to)
{
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&chart, from);
  QTest::mouseMove(&chart, to);
  QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, to);
}

struct TRanges
{
  double LoX, HiX, LoY, HiY;
};
TRanges RangesOf(const TTestChart& chart)
{
  return {chart.RangeLoX(), chart.RangeHiX(), chart.RangeLoY(), chart.RangeHiY()};
}
} // namespace

TEST(UIChartMouse, MouseActionsChangeTheRangesAsDragged)
{
  struct Case
  {
    const char* what;
    std::function<void(TTestChart&)> act;
    TRanges expected;
  };
  // The returned lambda runs after this one has returned, so it must hold mode by copy; the same
  // goes for drag and its points.
  auto click = [](MouseActMode mode) {
    return [mode](TTestChart& c) {
      c.SetMouseAction(mode);
      QTest::mouseClick(&c, Qt::LeftButton, Qt::NoModifier, At(5, 5));
    };
  };
  auto drag = [](MouseActMode mode, QPoint from, QPoint to) {
    return [=](TTestChart& c) {
      c.SetMouseAction(mode);
      Drag(c, from, to);
    };
  };
  // Zooming at a point halves or doubles the span of 10 around it, giving 2.5..7.5 or -5..15.
  // Panning shifts the ranges against the drag: 2 to the right and 1 down turns 0..10 into -2..8
  // and 1..11.
  const Case cases[] = {
    {"zoom in on the middle", click(maZoomInPoint), {2.5, 7.5, 2.5, 7.5}},
    {"zoom out on the middle", click(maZoomOutPoint), {-5, 15, -5, 15}},
    // Top left to bottom right: the start corner gives the low ends, so Y turns round.
    {"zoom window", drag(maZoomWind, At(2, 8), At(6, 4)), {2, 6, 8, 4}},
    {"zoom window in the axes' directions", drag(maZoomWindPos, At(2, 8), At(6, 4)), {2, 6, 4, 8}},
    {"selection keeps the ranges", drag(maSelectRectangle, At(2, 8), At(6, 4)), {0, 10, 0, 10}},
    {"pan", drag(maPan, At(5, 5), At(7, 4)), {-2, 8, 1, 11}},
    {"logarithmic pan by the plot's width",
     [](TTestChart& c) {
       // 1..100 is two decades over 100 pixels, so dragging 100 pixels to the right lowers both
       // ends by two decades.
       c.SetRangeLoX(1);
       c.SetRangeHiX(100);
       c.SetAxisScaleX(asLog10);
       c.SetMouseAction(maPan);
       Drag(c, QPoint(50, 60), QPoint(150, 60));
     },
     {0.01, 1, 0, 10}},
    {"square-root pan stops at 0",
     [](TTestChart& c) {
       // Half a plot width to the right would take the low end below 0, where a square root has no
       // real value. The range stops at 0 and keeps its span of 100.
       c.SetRangeLoX(10);
       c.SetRangeHiX(110);
       c.SetAxisScaleX(asRoot);
       c.SetMouseAction(maPan);
       Drag(c, QPoint(60, 60), QPoint(110, 60));
     },
     {0, 100, 0, 10}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    TTestChart chart;
    c.act(chart);
    const TRanges r = RangesOf(chart);
    EXPECT_NEAR(r.LoX, c.expected.LoX, 1e-9);
    EXPECT_NEAR(r.HiX, c.expected.HiX, 1e-9);
    EXPECT_NEAR(r.LoY, c.expected.LoY, 1e-9);
    EXPECT_NEAR(r.HiY, c.expected.HiY, 1e-9);
    EXPECT_FALSE(chart.RubberBandActive());
  }
}

TEST(UIChartMouse, SelectionHoldsTheOrderedWorldCorners)
{
  TTestChart chart;
  chart.SetMouseAction(maSelectRectangle);
  Drag(chart, At(6, 4), At(2, 8));
  ASSERT_TRUE(chart.HasSelection());
  // The drag ran from the lower right to the upper left, yet the corners come out sorted, with the
  // smaller world Y as the rectangle's top.
  EXPECT_EQ(chart.SelectionRect(), QRectF(QPointF(2, 4), QPointF(6, 8)));
}

TEST(UIChartMouse, ClickShowsThePositionAsHintUntilTheMouseLeaves)
{
  TKDecimalSeparatorGuard separator(u',');
  TTestChart chart;
  chart.setToolTip("old");
  // Pixel (62, 61) is x = (62 - 50) / 10 = 1.2 and y = (116 - 61) / 10 = 5.5.
  QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(62, 61));
  EXPECT_EQ(chart.toolTip(), "X = 1,200; Y = 5,500");
  QEvent leave(QEvent::Leave);
  // sendEvent delivers at once, so the tooltip can be checked on the next line.
  QCoreApplication::sendEvent(&chart, &leave);
  EXPECT_EQ(chart.toolTip(), "old");

  chart.SetIsHintMousePositionVisible(false);
  chart.SetDecPlaceY(-1);
  QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(62, 61));
  EXPECT_EQ(chart.toolTip(), "");
  EXPECT_EQ(chart.statusTip(), "X = 1,200; Y = 5,50E+000");
}

TEST(UIChartMouse, EveryMoveReportsWhetherItIsInsideThePlot)
{
  TTestChart chart;
  std::vector<std::pair<bool, double>> reports;
  QObject::connect(&chart, &TCustomUIChart::OnMouseMoveInChart,
                   [&reports](QObject*, bool inChart, Qt::KeyboardModifiers, double x, double) {
                     reports.push_back({inChart, x});
                   });
  QTest::mouseMove(&chart, QPoint(10, 10));
  QTest::mouseMove(&chart, At(3, 3));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_FALSE(reports[0].first);
  EXPECT_TRUE(reports[1].first);
  EXPECT_DOUBLE_EQ(reports[1].second, 3.0);
  EXPECT_DOUBLE_EQ(chart.MousePosX(), 3.0);
}

TEST(UIChartMouse, ChangingTheMouseActionCancelsTheBand)
{
  TTestChart chart;
  chart.SetMouseAction(maZoomWind);
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, At(2, 2));
  // The press alone opens the band; no move is needed.
  EXPECT_TRUE(chart.RubberBandActive());
  chart.SetMouseAction(maPan);
  EXPECT_FALSE(chart.RubberBandActive());
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); // over the rims
  chart.SetMouseAction(maZoomWind);
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(chart.RubberBandActive());
}

TEST(UIChartMouse, ZoomRangesThatDoNotSuitAnAxisLeaveIt)
{
  const double inf = std::numeric_limits<double>::infinity();
  TTestChart chart;
  // The arguments are the low corner, then the high one. X becomes 1..2, while Y would become
  // infinity..3 and so keeps 0..10: the axes are judged separately.
  chart.SetZoomRanges(1, inf, 2, 3);
  EXPECT_EQ(RangesOf(chart).LoX, 1);
  EXPECT_EQ(RangesOf(chart).LoY, 0);
  EXPECT_EQ(RangesOf(chart).HiY, 10);
  chart.SetAxisScaleY(asLog10);
  chart.SetRangeLoY(1);
  // X takes 0..5, but -1 has no logarithm, so Y keeps its low end of 1.
  chart.SetZoomRanges(0, -1, 5, 10);
  EXPECT_EQ(RangesOf(chart).HiX, 5);
  EXPECT_EQ(RangesOf(chart).LoY, 1);
}

TEST(UIChartMouse, CursorFollowsTheMouseAction)
{
  TTestChart chart;
  chart.SetMouseAction(maSelectRectangle);
  QTest::mouseMove(&chart, At(5, 5));
  EXPECT_EQ(chart.cursor().shape(), Qt::CrossCursor);
  chart.SetMouseAction(maZoomInPoint);
  QTest::mouseMove(&chart, At(4, 4));
  EXPECT_EQ(chart.cursor().shape(), Qt::BitmapCursor);
  EXPECT_FALSE(chart.cursor().pixmap().isNull());
  QTest::mouseMove(&chart, QPoint(5, 5));
  EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
}

TEST(UIChartMouse, RubberBandIsDrawnInvertedOverTheChartWhileDragged)
{
  TTestChart chart;
  chart.SetMouseAction(maZoomWind);
  const QPoint from = At(2, 8), to = At(6, 4);
  auto invertedOnTopEdge = [&] {
    const QImage image = chart.grab().toImage();
    int count = 0;
    // The two end pixels are left out, as the vertical edges meet there. Of the 39 in between,
    // just some turn black because the band is dotted.
    for (int x = from.x() + 1; x < to.x(); ++x)
      count += image.pixelColor(x, from.y()) == QColor(Qt::black) ? 1 : 0;
    return count;
  };
  QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(&chart, to);
  EXPECT_GT(invertedOnTopEdge(), 5); // white dots turn the white plot black
  chart.SetMouseAction(maNone);
  EXPECT_EQ(invertedOnTopEdge(), 0);
}
