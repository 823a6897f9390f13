/*
 * Checks which drawing calls a display list turns into when it is replayed. The tests append nodes
 * to a list, replay it onto a recording canvas through a host that maps world values straight to
 * pixels, and compare the recorded calls with points worked out by hand. The replay adds the
 * corner of the plot to what the host returns, so with the usual plot at (10, 20) world (1, 1) is
 * recorded at (11, 21). The plot frame is recorded as a polyline too and has to be separated from
 * the data.
 */
#include "UIChartDisplayList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using TCanvas = TChartRecordingCanvas;

// World units are plot pixels.
class TIdentityHost : public TChartReplayHost
{
public:
  // Counted here because this host draws no grid, so a request for one leaves no trace on the
  // recording canvas.
  int GridCalls = 0;
  QPoint WorldToPlot(double x, double y) const override
  {
    // The clamp comes before the conversion because turning a double outside the int range into an
    // int is undefined. An infinity thus becomes 2147483647 or its negative, which the replay then
    // limits further.
    auto pixel = [](double v) { return int(std::nearbyint(std::clamp(v, -2147483647.0, 2147483647.0))); };
    return QPoint(pixel(x), pixel(y));
  }
  void DrawGrid(TChartCanvas&) override { ++GridCalls; }
  void DrawMarker(TChartCanvas&, int, TColor, int, int, int, int) override {}
  void DrawSelectionBox(TChartCanvas&, int, int, TColor, int, int) override {}
  TChartFont NodeFont(int) const override { return {}; }
};

// Sets kind, position and colour only. A test that needs a second corner, radii or a text sets
// them on the result before appending it.
TChartNode Command(TChartNodeKind kind, double x, double y, TColor color = 0)
{
  TChartNode node;
  node.Kind = kind;
  node.X = x;
  node.Y = y;
  node.Color = color;
  return node;
}

// The frame of this plot runs to 10 + 100 = 110 and 20 + 100 = 120, one pixel past what
// QRect::right() and bottom() return.
TChartReplayOptions Options(const QRect& plot = QRect(10, 20, 100, 100))
{
  TChartReplayOptions options;
  options.Plot = plot;
  return options;
}

// The polylines of the data: every polyline but the last, which frames the plot.
std::vector<std::vector<QPoint>> DataPolylines(const TCanvas& canvas)
{
  std::vector<std::vector<QPoint>> lines;
  for (const TCanvas::TCall& call : canvas.Of(TCanvas::ckPolyline))
    lines.push_back(call.Points);
  // Calling pop_back on an empty vector is undefined, hence the test. The helper relies on the
  // frame being drawn last; without a frame it would drop a data line.
  if (!lines.empty())
    lines.pop_back();
  return lines;
}

using TLine = std::vector<QPoint>;
} // namespace

TEST(UIChartReplay, ConsecutiveLineTosShareOnePolylineUntilTheColourChanges)
{
  TChartDisplayList list;
  list.Append(Command(nkMoveTo, 0, 0));
  list.Append(Command(nkLineTo, 1, 1));
  list.Append(Command(nkLineTo, 2, 0));
  TIdentityHost host;
  TCanvas canvas;
  ReplayDisplayList(list, canvas, Options(), host);
  EXPECT_EQ(DataPolylines(canvas), std::vector<TLine>({{QPoint(10, 20), QPoint(11, 21), QPoint(12, 20)}}));

  TChartDisplayList coloured;
  coloured.Append(Command(nkMoveTo, 0, 0));
  coloured.Append(Command(nkLineTo, 1, 1));
  coloured.Append(Command(nkLineTo, 2, 0, 0x0000FF));
  TCanvas split;
  ReplayDisplayList(coloured, split, Options(), host);
  // The second line starts at (11, 21), where the first one ended, so the curve has no gap at the
  // change of pen.
  EXPECT_EQ(DataPolylines(split), std::vector<TLine>({{QPoint(10, 20), QPoint(11, 21)}, {QPoint(11, 21), QPoint(12, 20)}}));
  EXPECT_EQ(split.Of(TCanvas::ckPen)[2].Color, 0x0000FFu); // after the plot colour and black
}

TEST(UIChartReplay, LongCurvesAreDrawnInBatchesThatShareTheirEndPoints)
{
  TChartDisplayList list;
  list.Append(Command(nkMoveTo, 0, 0));
  for (int i = 1; i <= 500; ++i)
    list.Append(Command(nkLineTo, i, i % 7));
  TIdentityHost host;
  TCanvas canvas;
  ReplayDisplayList(list, canvas, Options(), host);
  const auto lines = DataPolylines(canvas);
  // One start and 500 ends make 501 points. The batches hold 197 + 197 + 109 = 503, because the
  // two joints are stored twice.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 197u);
  EXPECT_EQ(lines[1].size(), 197u);
  EXPECT_EQ(lines[2].size(), 109u);
  EXPECT_EQ(lines[1].front(), lines[0].back());
  EXPECT_EQ(lines[2].front(), lines[1].back());
  // The remainder of 500 by 7 is 3, so the curve ends at (510, 23).
  EXPECT_EQ(lines[2].back(), QPoint(510, 20 + 500 % 7));
}

TEST(UIChartReplay, ShowOnBoundMovesEndsOntoTheTopOrBottomEdgeOnly)
{
  const QRect plot(0, 0, 100, 100); // band 1..99 inside the one-pixel frame
  TIdentityHost host;
  TChartReplayOptions options = Options(plot);
  options.ShowOnBound = true;
  TChartDisplayList list;
  list.Append(Command(nkMoveTo, 50, 50));
  list.Append(Command(nkLineTo, 60, 500));  // leaves through the bottom
  list.Append(Command(nkLineTo, 70, 600));  // both ends below
  list.Append(Command(nkMoveTo, 50, 50));
  list.Append(Command(nkLineTo, 5000, 60)); // far right: not clamped sideways
  TCanvas canvas;
  ReplayDisplayList(list, canvas, options, host);
  // The first segment meets y = 99 after 49 of its 450 rows, at x = 50 + 10 * 49 / 450, about 51.
  // Its end then keeps x = 60 and moves up to the edge, and the next end follows along the edge to
  // x = 70.
  EXPECT_EQ(DataPolylines(canvas),
            std::vector<TLine>({{QPoint(50, 50), QPoint(51, 99), QPoint(60, 99), QPoint(70, 99)},
                                {QPoint(50, 50), QPoint(5000, 60)}}));

  TChartDisplayList up;
  up.Append(Command(nkMoveTo, 20, 50));
  up.Append(Command(nkLineTo, 40, -1000)); // from inside to far above
  TCanvas upCanvas;
  ReplayDisplayList(up, upCanvas, options, host);
  // Going up, the line stops at the crossing: x = 20 + 20 * 49 / 1050 is about 21. Unlike at the
  // bottom, no further point at x = 40 follows along the edge.
  EXPECT_EQ(DataPolylines(upCanvas), std::vector<TLine>({{QPoint(20, 50), QPoint(21, 1)}}));

  TChartDisplayList down;
  down.Append(Command(nkMoveTo, 20, -100));
  down.Append(Command(nkLineTo, 40, 50)); // from above into the plot: the crossing is inserted
  TCanvas downCanvas;
  ReplayDisplayList(down, downCanvas, options, host);
  // The start stays above the plot. The line meets y = 1 after 101 of 150 rows, at x = 20 + 20 *
  // 101 / 150, about 33.
  EXPECT_EQ(DataPolylines(downCanvas), std::vector<TLine>({{QPoint(20, -100), QPoint(33, 1), QPoint(40, 50)}}));
}

TEST(UIChartReplay, PointsAreClampedAndNaNCommandsLeftOut)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  TChartDisplayList list;
  list.Append(Command(nkMoveTo, 0, 0));
  // This node yields no point, so the line runs on from the start to the next node.
  list.Append(Command(nkLineTo, nan, 5));
  list.Append(Command(nkLineTo, 1e9, -1e9));
  list.Append(Command(nkLineTo, -std::numeric_limits<double>::infinity(), 3));
  TIdentityHost host;
  TCanvas canvas;
  ReplayDisplayList(list, canvas, Options(), host);
  // Coordinates are limited to 30000 either way before the plot corner is added, which is why 10
  // and 20 still show in the sums. An infinite x is limited like a large number and not left out
  // like NaN.
  EXPECT_EQ(DataPolylines(canvas),
            std::vector<TLine>({{QPoint(10, 20), QPoint(10 + 30000, 20 - 30000), QPoint(10 - 30000, 23)}}));
}

TEST(UIChartReplay, ReplayClipsDrawsTheGridFirstAndFramesThePlot)
{
  TChartDisplayList list;
  TIdentityHost host;
  TChartReplayOptions options = Options();
  options.WithGrid = true;
  TCanvas canvas;
  ReplayDisplayList(list, canvas, options, host);
  EXPECT_EQ(host.GridCalls, 1);
  ASSERT_FALSE(canvas.Calls.empty());
  EXPECT_EQ(canvas.Calls.front().Kind, TCanvas::ckSaveClip);
  EXPECT_EQ(canvas.Calls.back().Kind, TCanvas::ckRestoreClip);
  // The clip ends at 111 and 121, one past the frame lines at 110 and 120, so that the frame
  // itself stays visible.
  EXPECT_EQ(canvas.Of(TCanvas::ckClipRect)[0].Points, TLine({QPoint(10, 20), QPoint(111, 121)}));
  // The first corner is repeated at the end to close the frame, which is drawn even though the
  // list is empty.
  EXPECT_EQ(canvas.Of(TCanvas::ckPolyline).back().Points,
            TLine({QPoint(10, 20), QPoint(110, 20), QPoint(110, 120), QPoint(10, 120), QPoint(10, 20)}));

  // With invalid axes not even the clip is saved, so the canvas stays untouched.
  options.AxesValid = false;
  TCanvas nothing;
  ReplayDisplayList(list, nothing, options, host);
  EXPECT_TRUE(nothing.Calls.empty());
}

TEST(UIChartReplay, BoxesAndSegmentsCoverBothCornerPixels)
{
  TChartDisplayList list;
  TChartNode box = Command(nkFilledBox, 5, 5, 0x00FF00);
  // The second corner lies left of the first, so the replay has to sort each pair of coordinates.
  box.X2 = 1;
  box.Y2 = 8;
  list.Append(box);
  TChartNode dot = Command(nkSegment, 3, 3);
  dot.X2 = 3;
  dot.Y2 = 3;
  list.Append(dot);
  TIdentityHost host;
  TCanvas canvas;
  ReplayDisplayList(list, canvas, Options(QRect(0, 0, 50, 50)), host);
  // Sorted, x runs from 1 to 5 and y from 5 to 8; the far corner is one further, at (6, 9).
  EXPECT_EQ(canvas.Of(TCanvas::ckRectangle)[0].Points, TLine({QPoint(1, 5), QPoint(6, 9)}));
  // Both ends coincide, and a line of no length is recorded as a single pixel.
  EXPECT_EQ(canvas.Of(TCanvas::ckPixel)[0].Points, TLine({QPoint(3, 3)}));
}

TEST(UIChartReplay, TextsAlignByTheirExtentAndBlackAndWhiteDropsColours)
{
  TChartDisplayList list;
  TChartNode text = Command(nkText, 20, 20, 0x0000FF);
  text.Text = "abcd"; // 24 x 12 on the recording canvas
  text.HAlign = 1;
  text.VAlign = 2;
  list.Append(text);
  TChartNode ellipse = Command(nkEllipse, 10, 10, 0x00FF00);
  ellipse.RX = 3;
  ellipse.RY = 2;
  list.Append(ellipse);
  TIdentityHost host;
  TChartReplayOptions options = Options(QRect(0, 0, 50, 50));
  options.BlackAndWhite = true;
  options.TextBkStyle = tbSolid;
  TCanvas canvas;
  ReplayDisplayList(list, canvas, options, host);
  ASSERT_EQ(canvas.Of(TCanvas::ckText).size(), 1u);
  // Half the width is taken off x, 20 - 12 = 8, and the full height off y, 20 - 12 = 8.
  EXPECT_EQ(canvas.Of(TCanvas::ckText)[0].Points, TLine({QPoint(8, 8)}));
  // The node asked for 0x0000FF, but black and white turns the font colour into 0.
  EXPECT_EQ(canvas.Of(TCanvas::ckFont)[0].Color, 0u);
  EXPECT_TRUE(canvas.Of(TCanvas::ckTextBackground)[0].Flag);
  // Corners (X - RX, Y + RY) and (X + RX, Y - RY), the larger of each pair one further.
  EXPECT_EQ(canvas.Of(TCanvas::ckEllipse)[0].Points, TLine({QPoint(7, 8), QPoint(14, 13)}));
}
