/*
 * Checks how a graph view maps world coordinates to canvas pixels, and the zooming, undo and grid
 * snapping that go with it. MakeView fixes the canvas, the rulers and the limits, so that the
 * expected numbers can be worked out by hand. The conversion, scale and zoom tests start from it;
 * the snapping test needs only a grid and uses a bare view.
 */
#include "KnGraphView.h"

#include <gtest/gtest.h>

namespace
{
// A 200 x 100 canvas beside rulers of 40 (left) and 20 (top) pixels.
TKGraphView MakeView(bool reversed, TKWorldRect view)
{
  TKGraphView graph;
  // With deforming on the two axes may have different scales, so the view is kept exactly as
  // given.
  graph.SetDeformOn(true);
  graph.SetYReversed(reversed);
  graph.SetWidgetSize(QSize(240, 120));
  graph.SetRulerOffsets(40, 20);
  graph.SetLimits(view);
  graph.SetView(view);
  return graph;
}
} // namespace

TEST(KnGraphView, ConvertsBetweenWorldAndPixelsInBothYDirections)
{
  struct Case
  {
    bool reversed;
    TKWorldRect view;
    double worldY;   // lies at pixel row...
    double pixelY;
  };
  const Case cases[] = {
    {false, {0, 0, 20, 10}, 0, 20},   // Y down: the top edge at the canvas top
    {false, {0, 0, 20, 10}, 10, 120},
    {true, {0, 10, 20, 0}, 10, 20},   // Y up: the larger value at the top
    {true, {0, 10, 20, 0}, 0, 120},
    {true, {0, 0, 20, 10}, 10, 20},   // written in the other order, the same picture
    {true, {0, 10, 20, 0}, 2.5, 95},
  };
  for (const Case& c : cases)
  {
    // 100 px show 10 units, so with Y up 2.5 lies at 120 - 2.5 * 10 = 95.
    const TKGraphView graph = MakeView(c.reversed, c.view);
    EXPECT_DOUBLE_EQ(graph.WorldToPixelY(c.worldY), c.pixelY) << c.reversed << " " << c.worldY;
    EXPECT_DOUBLE_EQ(graph.PixelToWorldY(c.pixelY), c.worldY) << c.reversed << " " << c.worldY;
    EXPECT_DOUBLE_EQ(graph.WorldToPixelX(5), 90);
    EXPECT_DOUBLE_EQ(graph.PixelToWorldX(240), 20);
    EXPECT_DOUBLE_EQ(graph.PixelsToWorldX(10), 1);
    EXPECT_DOUBLE_EQ(graph.PixelsToWorldY(10), 1);
  }
}

TEST(KnGraphView, WithoutDeformingAWrittenViewWidensToEqualScales)
{
  TKGraphView graph = MakeView(false, {0, 0, 10, 10}); // 20 px per unit across, 10 down
  EXPECT_DOUBLE_EQ(graph.ScaleX(), 20);
  // Refits at once: at 10 px per unit the 200 px need 20 units, 5 -+ 10.
  graph.SetDeformOn(false);
  EXPECT_DOUBLE_EQ(graph.ScaleX(), graph.ScaleY());
  EXPECT_DOUBLE_EQ(graph.View().Left, -5); // widened about the centre
  EXPECT_DOUBLE_EQ(graph.View().Right, 15);
  EXPECT_DOUBLE_EQ(graph.View().Top, 0);

  graph.SetView({0, 0, 40, 10}); // now the height widens
  EXPECT_DOUBLE_EQ(graph.ScaleX(), 5);
  EXPECT_DOUBLE_EQ(graph.ScaleY(), 5);
  EXPECT_DOUBLE_EQ(graph.View().Top, -5);
  EXPECT_DOUBLE_EQ(graph.View().Bottom, 15);
}

TEST(KnGraphView, PointZoomsStackUpForUndo)
{
  TKGraphView graph = MakeView(false, {0, 0, 20, 10});
  graph.SetZoomFactor(0.5);
  EXPECT_FALSE(graph.IsZoomed() && graph.ZoomUndoCount() > 0);
  graph.ZoomAt(4, 6);
  // Half of 20 x 10 about (4, 6): 4 -+ 5 across and 6 -+ 2.5 down.
  EXPECT_EQ(graph.View(), (TKWorldRect{-1, 3.5, 9, 8.5}));
  EXPECT_TRUE(graph.IsZoomed());
  graph.ZoomAt(4, 6);
  EXPECT_EQ(graph.ZoomUndoCount(), 2);
  EXPECT_TRUE(graph.ZoomUndo());
  EXPECT_EQ(graph.View(), (TKWorldRect{-1, 3.5, 9, 8.5}));
  graph.ZoomLimits();
  EXPECT_FALSE(graph.IsZoomed());
  EXPECT_EQ(graph.View(), (TKWorldRect{0, 0, 20, 10}));
  // The undo left one step, and going to the limits added another.
  EXPECT_EQ(graph.ZoomUndoCount(), 2);
  EXPECT_TRUE(graph.ZoomUndo());
  EXPECT_TRUE(graph.ZoomUndo());
  EXPECT_FALSE(graph.ZoomUndo());
  EXPECT_EQ(graph.View(), (TKWorldRect{0, 0, 20, 10}));
}

TEST(KnGraphView, SnapsToTheGridOnlyWhenAsked)
{
  TKGraphView graph;
  graph.SetGrid(0.5, 2);
  EXPECT_DOUBLE_EQ(graph.SnapX(1.3), 1.3);
  graph.SetSnapOn(true);
  EXPECT_DOUBLE_EQ(graph.SnapX(1.3), 1.5);
  // -2.9 / 2 = -1.45 rounds to -1, which is -2 on the grid.
  EXPECT_DOUBLE_EQ(graph.SnapY(-2.9), -2);
  // A zero spacing leaves the value alone, even with snapping on.
  graph.SetGrid(0, 0);
  EXPECT_DOUBLE_EQ(graph.SnapX(1.3), 1.3);
}
