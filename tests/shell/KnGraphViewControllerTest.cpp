/*
 * Exercises the view controller without a window. TKFakeCanvas does its coordinate arithmetic
 * through a real TKGraphView and only counts or stores the drawing, cursor and repaint calls. A
 * test places the mouse in world coordinates, sends a mouse, wheel or key event to the controller
 * and then reads the view, the texts or the counters. The controller reads the mouse position from
 * the canvas, so it must be set before the event is sent.
 */
#include "KnFormatSettings.h"
#include "KnGraphSettings.h"
#include "KnGraphViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// A canvas of 400 × 400 pixels on a pure view; it records what is drawn directly.
class TKFakeCanvas : public TKGraphCanvas
{
public:
  // With 200 world units over 400 pixels, one pixel is 0.5 units in both directions. Deforming is
  // on, so x and y may be scaled independently.
  TKFakeCanvas()
  {
    View.SetWidgetSize(QSize(400, 400));
    View.SetDeformOn(true);
    View.SetLimits({-100, -100, 100, 100});
    View.SetView({-100, -100, 100, 100});
  }

  double WViewLeft() const override { return View.View().Left; }
  double WViewRight() const override { return View.View().Right; }
  double WViewTop() const override { return View.View().Top; }
  double WViewBottom() const override { return View.View().Bottom; }
  // The interface sets one edge at a time, so a new view passes through mixed rectangles until its
  // last edge is set. Edge and LimitEdge read the current rectangle and write it back with one
  // side changed.
  void SetWViewLeft(double v) override { Edge(&TKWorldRect::Left, v); }
  void SetWViewRight(double v) override { Edge(&TKWorldRect::Right, v); }
  void SetWViewTop(double v) override { Edge(&TKWorldRect::Top, v); }
  void SetWViewBottom(double v) override { Edge(&TKWorldRect::Bottom, v); }
  double WLimitsLeft() const override { return View.Limits().Left; }
  double WLimitsRight() const override { return View.Limits().Right; }
  double WLimitsTop() const override { return View.Limits().Top; }
  double WLimitsBottom() const override { return View.Limits().Bottom; }
  void SetWLimitsLeft(double v) override { LimitEdge(&TKWorldRect::Left, v); }
  void SetWLimitsRight(double v) override { LimitEdge(&TKWorldRect::Right, v); }
  void SetWLimitsTop(double v) override { LimitEdge(&TKWorldRect::Top, v); }
  void SetWLimitsBottom(double v) override { LimitEdge(&TKWorldRect::Bottom, v); }
  bool IsYReversed() const override { return View.IsYReversed(); }
  void Redraw() override {}
  bool IsDeformOn() const override { return View.IsDeformOn(); }
  void SetIsDeformOn(bool v) override { View.SetDeformOn(v); }
  double ZoomFactor() const override { return View.ZoomFactor(); }
  void SetZoomFactor(double v) override { View.SetZoomFactor(v); }
  void SetHasHRuler(bool v) override { HRuler = v; }
  void SetHasVRuler(bool v) override { VRuler = v; }
  void SetIsGridOn(bool v) override { GridOn = v; }
  void SetGridX(double v) override { View.SetGrid(v, View.GridY()); }
  void SetGridY(double v) override { View.SetGrid(View.GridX(), v); }
  void SetIsSnapOn(bool v) override { View.SetSnapOn(v); }
  void SetCursorType(int v) override { CursorType = v; }
  void SetModeCursor(int n) override { ModeCursor = n; }
  bool IsZoomed() const override { return View.IsZoomed(); }
  void ZoomAt(double x, double y) override { View.ZoomAt(x, y); }
  void ZoomLimits() override { View.ZoomLimits(); }
  void ZoomUndo() override { View.ZoomUndo(); }
  int ZoomUndoCount() const override { return View.ZoomUndoCount(); }
  // The rubber band is reduced to a flag that shows whether the controller started it or cancelled
  // it.
  void StartZoomRectangle() override { BandStarted = true; }
  void CancelZoomRectangle() override { BandStarted = false; }
  bool IsZoomRectangleDone() const override { return BandDone; }
  bool IsBusy() const override { return Busy; }
  // The controller sees a screen canvas throughout, also during RunPreview.
  bool IsPrinting() const override { return false; }
  double MouseWorldX() const override { return Mouse.x(); }
  double MouseWorldY() const override { return Mouse.y(); }
  // Rounds to the nearest pixel, so going to pixels and back can shift a point by up to half a
  // pixel.
  int WorldToPixelX(double x) const override { return int(std::lround(View.WorldToPixelX(x))); }
  int WorldToPixelY(double y) const override { return int(std::lround(View.WorldToPixelY(y))); }
  double PixelToWorldX(int x) const override { return View.PixelToWorldX(x); }
  double PixelToWorldY(int y) const override { return View.PixelToWorldY(y); }
  int RulerOffsetX() const override { return 0; }
  int RulerOffsetY() const override { return 0; }
  void Refresh() override { ++Refreshes; }
  // Both kinds of invalidation share one counter; a test can tell that a repaint was requested,
  // but not for which area.
  void Invalidate() override { ++Invalidations; }
  void InvalidatePixels(const QRect&) override { ++Invalidations; }
  void SetCanvasVisible(bool v) override { Visible = v; }
  void Relayout() override {}
  void BeginDirect() override {}
  void EndDirect() override {}
  int LineStyle() const override { return Style; }
  void SetLineStyle(int v) override { Style = v; }
  int LineWidth() const override { return Width; }
  void SetLineWidth(int v) override { Width = v; }
  int GetPenMode() const override { return PenMode; }
  void SetPenMode(int v) override { PenMode = v; }
  TColor ColorCanvasForeground() const override { return Foreground; }
  void SetColorCanvasForeground(TColor v) override { Foreground = v; }
  void MoveToWorld(double, double) override {}
  // Erasing a ruler line is a second draw of the same line, so it counts here too and the total is
  // even once nothing is left on screen.
  void LineToWorld(double, double) override { ++WorldLines; }
  void MoveToPixel(int, int) override {}
  void LineToPixel(int, int) override {}
  void DrawBox(int, int, int, int) override { ++Boxes; }
  void DrawPicture(double, double, double, double, const QImage&) override {}

  double ViewWidth() const { return View.View().Right - View.View().Left; }

  TKGraphView View;
  QPointF Mouse;
  bool Busy = false, BandStarted = false, BandDone = false, Visible = false;
  bool HRuler = false, VRuler = false, GridOn = false;
  // The pen values are plain storage, letting the controller read back what it set and restore
  // what it found.
  int CursorType = 0, ModeCursor = 0, Style = 0, Width = 1, PenMode = 13;
  TColor Foreground = 0;
  int Refreshes = 0, Invalidations = 0, WorldLines = 0, Boxes = 0;

private:
  // The pointer to member picks the side, so one function serves the four setters.
  void Edge(double TKWorldRect::*edge, double v)
  {
    TKWorldRect r = View.View();
    r.*edge = v;
    View.SetView(r);
  }
  void LimitEdge(double TKWorldRect::*edge, double v)
  {
    TKWorldRect r = View.Limits();
    r.*edge = v;
    View.SetLimits(r);
  }
};

class KnGraphViewControllerTest : public testing::Test
{
protected:
  KnGraphViewControllerTest() { Controller.SetViewSettings(&Settings); }

  // Press and release at the same world point, with the position set first because the events
  // carry none.
  void Click(double x, double y, Qt::KeyboardModifiers modifiers, Qt::MouseButton button = Qt::LeftButton)
  {
    Canvas.Mouse = {x, y};
    Controller.MouseDown(button, modifiers);
    Controller.MouseUp(button, modifiers);
  }

  // Controller refers to Canvas and gets the address of Settings, so both are declared before it
  // and outlive it.
  TKGraphSettings Settings;
  TKFakeCanvas Canvas;
  TKGraphViewController Controller{Canvas};
};

TEST_F(KnGraphViewControllerTest, ZoomsByTheSettingsFactorAroundThePointUnderTheMouse)
{
  struct TCase
  {
    const char* Name;
    bool Wheel;
    int Delta;
    Qt::KeyboardModifiers Modifiers;
    // Ratio of the new view width to the old one. A Ctrl-click halves the view. A wheel notch of
    // 120 does half a step, the square root of 0.5, so two notches equal one click.
    double Factor;
  };
  for (const TCase& c : {TCase{"Ctrl-click", false, 0, Qt::ControlModifier, 0.5},
                         TCase{"Ctrl+Shift-click", false, 0, Qt::ControlModifier | Qt::ShiftModifier, 2.0},
                         TCase{"wheel away", true, 120, Qt::ControlModifier, std::sqrt(0.5)},
                         TCase{"wheel towards", true, -120, Qt::ControlModifier, std::sqrt(2.0)}})
  {
    SCOPED_TRACE(c.Name);
    Canvas.View.SetView({-100, -100, 100, 100});
    // Remembers the pixels under the point before zooming: x = 20 lies at (20 + 100) × 2 = 240.
    // Afterwards the same pixel must still show 20.
    const int px = Canvas.WorldToPixelX(20), py = Canvas.WorldToPixelY(40);
    if (c.Wheel)
    {
      Canvas.Mouse = {20, 40};
      Controller.Wheel(c.Delta, c.Modifiers);
    }
    else
      Click(20, 40, c.Modifiers);
    EXPECT_NEAR(Canvas.ViewWidth(), 200 * c.Factor, 1e-9);
    // The tolerance is one pixel of the zoomed view, for example 100 / 400 = 0.25 after halving,
    // because the pixel was rounded.
    EXPECT_NEAR(Canvas.PixelToWorldX(px), 20, 200 * c.Factor / 400);
    EXPECT_NEAR(Canvas.PixelToWorldY(py), 40, 200 * c.Factor / 400);
  }
}

TEST_F(KnGraphViewControllerTest, TheWheelPansATenthOfTheViewPerNotch)
{
  struct TCase
  {
    // The view is 300 wide and 200 high, so a tenth is 30 or 20. A delta of -60 is half a notch
    // and moves it by 10 the other way.
    TKWorldRect View;
    bool YReversed;
    int Delta;
    Qt::KeyboardModifiers Modifiers;
    double Dx, Dy;
  };
  for (const TCase& c : {TCase{{0, 0, 300, 200}, false, 120, Qt::NoModifier, 0, -20},
                         TCase{{0, 0, 300, 200}, true, 120, Qt::NoModifier, 0, 20},
                         TCase{{0, 0, 300, 200}, false, -60, Qt::NoModifier, 0, 10},
                         TCase{{0, 0, 300, 200}, false, 120, Qt::ShiftModifier, 30, 0},
                         TCase{{0, 0, 300, 200}, false, -120, Qt::ShiftModifier, -30, 0}})
  {
    // A reversed y axis flips the sign of the vertical move, so the same wheel turn pans by 20
    // instead of -20. Shift moves the view sideways.
    Canvas.View.SetYReversed(c.YReversed);
    Canvas.View.SetView(c.View);
    Controller.Wheel(c.Delta, c.Modifiers);
    EXPECT_NEAR(Canvas.WViewLeft(), c.View.Left + c.Dx, 1e-9);
    EXPECT_NEAR(Canvas.WViewTop(), c.View.Top + c.Dy, 1e-9);
    // The width must stay the same: without Ctrl the wheel pans and does not zoom.
    EXPECT_NEAR(Canvas.ViewWidth(), 300, 1e-9);
  }
}

TEST_F(KnGraphViewControllerTest, TheRulerShowsDistanceAndSlopeWithTheProgramsSeparator)
{
  // The guard makes the comma the decimal separator for this test, and the texts below must follow
  // it.
  TKDecimalSeparatorGuard comma(u',');
  Controller.SetShowSlope(true);
  Controller.SetInputMode(GraphModeDistanceRuler);
  // The click fixes the start of the ruler; moving the mouse afterwards measures from there.
  Click(0, 0, Qt::NoModifier);
  Canvas.Mouse = {3, 4};
  Controller.MouseMove(Qt::NoModifier);
  EXPECT_EQ(Controller.PanelText(3), "Distance = 5,00 m");
  // From (0, 0) to (3, 4) the distance is 5 and the slope 4 / 3, or 133.3 %. The number is padded
  // to a fixed width, and a carriage return separates the two lines of the hint.
  EXPECT_EQ(Controller.HintText(), "Distance = 5,00 m\rSlope =    133,3 %");
  EXPECT_EQ(Canvas.WorldLines, 1);

  // A new click restarts the measurement at (1, 0). With no horizontal distance to (1, 5) the
  // slope has no finite value, so a text takes its place.
  Click(1, 0, Qt::NoModifier);
  Canvas.Mouse = {1, 5};
  Controller.MouseMove(Qt::NoModifier);
  EXPECT_EQ(Controller.HintText(), "Distance = 5,00 m\rVertical Slope");
  EXPECT_EQ(Controller.PanelText(1), "X: 1,000");

  Controller.SetInputMode(GraphModeEdit);
  EXPECT_FALSE(Controller.RulerActive());
  EXPECT_TRUE(Controller.HintText().isEmpty());
  EXPECT_EQ(Canvas.WorldLines % 2, 0) << "every ruler line drawn is erased again";
}

TEST_F(KnGraphViewControllerTest, AGridDistanceBelowTheSmallestCountsAsTheSmallest)
{
  Controller.AreaExpansionX = Controller.AreaExpansionY = 0;
  // Zero, NaN, a negative number and a value that is too small are treated alike. The area reaches
  // five grid steps to either side, and the result of 0.05 corresponds to a smallest distance of
  // 0.01.
  for (double grid : {0.0, std::numeric_limits<double>::quiet_NaN(), -1.0, 0.001})
  {
    const TKWorldRect area = Controller.ComputeInitialAreaFor(2, 3, grid, grid);
    EXPECT_NEAR(area.Left, 1.95, 1e-12);
    EXPECT_NEAR(area.Right, 2.05, 1e-12);
    EXPECT_NEAR(area.Top, 2.95, 1e-12);
    EXPECT_NEAR(area.Bottom, 3.05, 1e-12);
  }
  Controller.AreaExpansionX = 10;
  // An expansion of 10 percent widens the five steps to 5.5.
  EXPECT_NEAR(Controller.ComputeInitialAreaFor(0, 0, 1, 1).Right, 5.5, 1e-12);
}

TEST_F(KnGraphViewControllerTest, EscapeLeavesTheModeWhileTheCanvasRunsItsRubberBand)
{
  Controller.SetInputMode(GraphModeZoomRectangle);
  EXPECT_TRUE(Canvas.BandStarted);
  // A busy canvas handles Escape for its own rubber band. The controller reports the key as not
  // handled and keeps its mode; only the next Escape, with the canvas idle, returns to edit mode.
  Canvas.Busy = true;
  EXPECT_FALSE(Controller.KeyDown(Qt::Key_Escape));
  EXPECT_EQ(Controller.InputMode(), GraphModeZoomRectangle);
  Canvas.Busy = false;
  EXPECT_TRUE(Controller.KeyDown(Qt::Key_Escape));
  EXPECT_EQ(Controller.InputMode(), GraphModeEdit);
  EXPECT_FALSE(Canvas.BandStarted);
}

TEST_F(KnGraphViewControllerTest, EachModeHasItsCursorAndStatusText)
{
  struct TCase
  {
    int Mode;
    // The number passed to SetModeCursor; the zoom rectangle is the one mode that expects 0.
    int Cursor;
    const char* Text;
  };
  for (const TCase& c : {TCase{GraphModeEdit, -92, "Edit"}, TCase{GraphModePan, -93, "Pan"},
                         TCase{GraphModeZoomIn, -94, "Zoom in"}, TCase{GraphModeZoomOut, -95, "Zoom out"},
                         TCase{GraphModeZoomRectangle, 0, "Zoom rectangle"},
                         TCase{GraphModeDistanceRuler, -97, "Measure distance"}})
  {
    Controller.SetInputMode(c.Mode);
    EXPECT_EQ(Controller.InputMode(), c.Mode);
    EXPECT_EQ(Canvas.ModeCursor, c.Cursor);
    EXPECT_EQ(Controller.PanelText(3), c.Text);
    // The popup menu belongs to edit mode alone, and entering another mode must detach it.
    EXPECT_EQ(Controller.PopupMenuAttached(), c.Mode == GraphModeEdit);
  }
}

TEST_F(KnGraphViewControllerTest, AShiftDragPansAndReturnsToEditMode)
{
  // Deforming starts switched off, so the test can see that panning turns it on for the drag and
  // the release turns it off again.
  Canvas.View.SetDeformOn(false);
  Canvas.Mouse = {10, 10};
  Controller.MouseDown(Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Controller.InputMode(), GraphModePan);
  EXPECT_TRUE(Canvas.IsDeformOn());
  // Dragging the mouse from (10, 10) to (0, 5) moves the view the opposite way, by 10 and 5: left
  // goes from -100 to -90 and top from -100 to -95.
  Canvas.Mouse = {0, 5};
  Controller.MouseMove(Qt::ShiftModifier);
  EXPECT_NEAR(Canvas.WViewLeft(), -90, 1e-9);
  EXPECT_NEAR(Canvas.WViewTop(), -95, 1e-9);
  Controller.MouseUp(Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(Controller.InputMode(), GraphModeEdit);
  EXPECT_FALSE(Canvas.IsDeformOn());
}

TEST_F(KnGraphViewControllerTest, ZoomingOutNeverLeavesTheMaximumArea)
{
  Controller.MaximumArea = {-1000, -1000, 1000, 1000};
  // Forty doublings would multiply the width by about 10 to the power 12. The point at 900 lies
  // near the right border, so the view runs into that side before the others.
  for (int i = 0; i < 40; ++i)
    Click(900, 0, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_GE(Canvas.WViewLeft(), -1000);
  EXPECT_LE(Canvas.WViewRight(), 1000);
  EXPECT_GE(Canvas.WViewTop(), -1000);
  EXPECT_LE(Canvas.WViewBottom(), 1000);
  EXPECT_GE(Canvas.WLimitsLeft(), -1000);
  EXPECT_LE(Canvas.WLimitsRight(), 1000);
  EXPECT_TRUE(std::isfinite(Canvas.ViewWidth()));
}

TEST_F(KnGraphViewControllerTest, AZoomFactorThatIsNoPositiveNumberZoomsByAHalf)
{
  for (double factor : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()})
  {
    // ExtraValue holds the zoom factor. These four values cannot scale a view, and a half is used
    // in their place: 200 units become 100.
    Settings.ExtraValue = factor;
    // Restores the full view, since the click of the previous round has halved it.
    Canvas.View.SetView({-100, -100, 100, 100});
    Controller.SetInputMode(GraphModeZoomIn);
    Click(0, 0, Qt::NoModifier);
    EXPECT_NEAR(Canvas.ViewWidth(), 100, 1e-9);
  }
}

TEST_F(KnGraphViewControllerTest, CanvasSettingsComeFromTheViewSettings)
{
  Settings.Grid = false;
  Settings.Snap = true;
  Settings.GridDistance = 2.5;
  Settings.Cursor = true;
  Settings.HorizontalRuler = false;
  // Pressing the button stores the choice as Deform = false and then applies the settings as a
  // whole. The grid, snap, cursor and ruler values assigned above reach the canvas through this
  // call.
  Controller.SameScaleXYButtonClick(true);
  EXPECT_FALSE(Settings.Deform);
  EXPECT_TRUE(Controller.SameScaleXYDown());
  EXPECT_FALSE(Canvas.IsDeformOn());
  EXPECT_FALSE(Canvas.GridOn);
  EXPECT_TRUE(Canvas.View.IsSnapOn());
  EXPECT_EQ(Canvas.View.GridX(), 2.5);
  EXPECT_EQ(Canvas.CursorType, 1);
  EXPECT_FALSE(Canvas.HRuler);
  // The vertical ruler was not changed here and stays on by default.
  EXPECT_TRUE(Canvas.VRuler);
  EXPECT_TRUE(Canvas.Visible);
}

TEST_F(KnGraphViewControllerTest, LimitsComeBackWhenTheOutputActionFails)
{
  Canvas.View.SetView({-10, -10, 10, 10});
  EXPECT_THROW(Controller.RunPreview(
                 [&]
                 {
                   EXPECT_TRUE(Controller.InPreview());
                   // During the preview the limits shrink to the view, from -100 to -10, so the
                   // output shows what is on screen.
                   EXPECT_EQ(Canvas.WLimitsLeft(), -10);
                   throw std::runtime_error("No printer attached");
                 }),
               std::runtime_error);
  EXPECT_FALSE(Controller.InPreview());
  // The exception leaves RunPreview, yet the limits are back at ±100 and the preview flag is
  // cleared.
  EXPECT_EQ(Canvas.WLimitsLeft(), -100);
  EXPECT_EQ(Canvas.WLimitsBottom(), 100);
}

TEST_F(KnGraphViewControllerTest, TheDxfAreaIsTheViewCutToTheInitialAreaOrTheViewWhenApart)
{
  Controller.AreaExpansionX = Controller.AreaExpansionY = 0;
  Controller.InitLimitsAndView();  // initial area ±5
  // The overlap of x from 0 to 20 and y from -20 to 2 with the initial area ±5 is x from 0 to 5
  // and y from -5 to 2.
  Canvas.View.SetView({0, -20, 20, 2});
  const TKWorldRect cut = Controller.DxfLimits();
  EXPECT_EQ(cut, (TKWorldRect{0, -5, 5, 2}));
  // This view shares no point with the initial area. An overlap would be empty, so the view itself
  // is used.
  Canvas.View.SetView({50, 50, 60, 60});
  EXPECT_EQ(Controller.DxfLimits(), (TKWorldRect{50, 50, 60, 60}));
}

TEST_F(KnGraphViewControllerTest, OverlaysArePaintedOnEverySecondPaint)
{
  // The first paint draws the overlay and the second one skips it; the pair requests a single
  // repaint between them.
  Controller.Paint();
  EXPECT_EQ(Canvas.Boxes, 1) << "the origin marker";
  Controller.Paint();
  EXPECT_EQ(Canvas.Boxes, 1);
  EXPECT_EQ(Canvas.Invalidations, 1);
  // Without alternation both of the next paints draw the marker, which brings the count from 1 to
  // 3.
  Controller.SetPaintAlternation(false);
  Controller.Paint();
  Controller.Paint();
  EXPECT_EQ(Canvas.Boxes, 3);
}
} // namespace
