/*
 * Draws one chart on recording canvases, images and a PDF, and checks what scales with the device
 * and what the chart must get back afterwards. Tests of pens, blocks and texts pass a hand-made
 * TChartDevice to DrawOnDeviceCanvas and read the recorded calls; tests of pixels and files go
 * through drawOnDevice with a real painter. The rectangle passed in also carries a result: a left
 * edge of -1 reports a legend that did not fit, and passing the same rectangle again draws the
 * rest.
 */
#include "UIChartTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <set>
#include <stdexcept>

namespace
{
using TCanvas = TChartRecordingCanvas;

// Resolution and pixels per millimetre are passed separately, so a test can pair 600 dpi with a
// round 23.6 and get whole pixel positions.
TChartDevice Device(int dpi, double pixelsPerMm)
{
  TChartDevice device;
  device.Foreign = true;
  device.DpiX = device.DpiY = dpi;
  device.PixelsPerMmX = device.PixelsPerMmY = pixelsPerMm;
  return device;
}

void AddLegendEntries(TTestChart& chart, int count, TColor color = 0, uint8_t marker = 0)
{
  for (int i = 1; i <= count; ++i)
  {
    TChartLegendEntry entry;
    entry.Color = color;
    entry.Marker = marker;
    // Two digits keep the texts uniform, E01 to E40, and the tests look for them as whole list
    // items.
    entry.Text = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
    chart.SetLegendEntry(i, entry);
  }
  chart.SetLegendCount(count);
  chart.SetLegend(lpRight);
}

// A white image 100 mm wide at 600 dpi (23.62 pixels per millimetre).
QImage Blank600DpiImage()
{
  QImage image(2362, 1654, QImage::Format_RGB32);
  // 600 dots per inch over 0.0254 metres gives 23622 dots per metre.
  image.setDotsPerMeterX(23622);
  image.setDotsPerMeterY(23622);
  image.fill(Qt::white);
  return image;
}

// Chart drawn over the whole of such an image.
QImage DrawnAt600Dpi(TTestChart& chart)
{
  QImage image = Blank600DpiImage();
  QPainter painter(&image);
  QRect rect(0, 0, image.width(), image.height());
  chart.drawOnDevice(painter, rect);
  // Painting must end before the image is returned; otherwise the painter would still be active on
  // it while the result is handed over.
  painter.end();
  return image;
}

// Sizes of the blocks filled in Colour.
std::set<std::pair<int, int>> BlockSizes(const TCanvas& canvas, TColor color)
{
  // A set folds equal sizes together, so comparing it with a single pair demands at least one
  // block and no block of another size.
  std::set<std::pair<int, int>> sizes;
  for (const auto& call : canvas.Of(TCanvas::ckFillRect))
    if (call.Color == color)
      sizes.insert({call.Points[1].x() - call.Points[0].x(), call.Points[1].y() - call.Points[0].y()});
  return sizes;
}
} // namespace

TEST(UIChartDevice, HighResolutionDeviceGetsBlockMarkersAndWideAxes)
{
  TTestChart chart;
  // Whole-number division: on a 96 dpi screen 600 / 96 gives 6, so marker blocks are 6 by 6 pixels
  // and the axis is 7 wide.
  const int ratio = 600 / chart.ScreenDpiX();
  chart.SetColorAxisY(0x0000FF);
  AddLegendEntries(chart, 1, 0x00FF00, 1);
  TCanvas canvas;
  QRect rect(0, 0, 2362, 1654);
  chart.DrawOnDeviceCanvas(canvas, Device(600, 23.622), rect);
  EXPECT_EQ(BlockSizes(canvas, 0x00FF00), (std::set<std::pair<int, int>>{{ratio, ratio}}));
  bool wideAxis = false;
  for (const TPenLine& line : PenLines(canvas))
    wideAxis = wideAxis || (line.Color == 0x0000FF && line.Width == ratio + 1);
  EXPECT_TRUE(wideAxis);

  const TChartDevice device = ChartDeviceOf(Blank600DpiImage());
  EXPECT_EQ(device.DpiX, 600);
  // 2362 pixels over 100 whole millimetres give 23.62, slightly less than the 23.622 that follows
  // from the resolution.
  EXPECT_DOUBLE_EQ(device.PixelsPerMmX, 23.62);
}

TEST(UIChartDevice, AxisOnA600DpiImageIsAsWideAsTheRatioPlusOne)
{
  TTestChart chart;
  const int ratio = 600 / chart.ScreenDpiX();
  const QImage image = DrawnAt600Dpi(chart);
  const int axis = 295; // round(50 x 23.62 x 0.25)
  const int row = image.height() / 2;
  // The width is counted outwards from this pixel, so the test stops here if it is not on the
  // axis; the count would mean nothing.
  ASSERT_EQ(image.pixelColor(axis, row), QColor(Qt::black));
  int left = axis, right = axis;
  while (image.pixelColor(left - 1, row) == QColor(Qt::black))
    --left;
  while (image.pixelColor(right + 1, row) == QColor(Qt::black))
    ++right;
  EXPECT_EQ(right - left + 1, ratio + 1);
  EXPECT_EQ(image.pixelColor(axis + 50, row), QColor(Qt::white)); // the plot is white on a device
}

// With a 96 dpi screen the whole-number ratio 72 / 96 is 0, yet a marker must still come out one
// pixel in size.
TEST(UIChartDevice, LowResolutionDeviceStillDrawsMarkers)
{
  TTestChart chart;
  AddLegendEntries(chart, 1, 0x00FF00, 1);
  TCanvas canvas;
  QRect rect(0, 0, 600, 400);
  chart.DrawOnDeviceCanvas(canvas, Device(72, 72 / 25.4), rect);
  EXPECT_EQ(BlockSizes(canvas, 0x00FF00), (std::set<std::pair<int, int>>{{1, 1}}));
}

TEST(UIChartDevice, RimsAreDrawnInQuarterMillimetresAndRestoredAfterwards)
{
  TTestChart chart;
  TCanvas canvas;
  QRect rect(0, 0, 2360, 1652);
  chart.DrawOnDeviceCanvas(canvas, Device(600, 23.6), rect);
  // The plot frame is the last closed outline the replay draws.
  QPoint plotTopLeft(-1, -1);
  for (const auto& call : canvas.Of(TCanvas::ckPolyline))
    if (call.Points.size() == 5 && call.Points.front() == call.Points.back())
      plotTopLeft = call.Points.front();
  EXPECT_EQ(plotTopLeft.x(), 295); // round(50 x 23.6 x 0.25)
  // The left rim lay at pixel 295 during the drawing but reads 50 again now: device values last
  // only as long as the drawing.
  EXPECT_EQ(chart.LRim(), 50);
  EXPECT_EQ(chart.BRim(), 32);
  EXPECT_EQ(chart.PlotRect(), QRect(50, 16, 100, 100));
  EXPECT_FALSE(chart.DrawingOnDevice());
}

// Automatic fitting works out rims for the device's own font and size, and those must not replace
// the rims used on the screen. ScreenPaintingAppliesAutomaticRims covers the opposite case, where
// the fitted rims stay.
TEST(UIChartDevice, AutomaticRimsOfADeviceStayOffTheScreen)
{
  TTestChart chart;
  chart.SetRimPrintUnits(rpuPixels);
  chart.SetAutoFit(true);
  chart.SetIdOrdinate("Tau [kPa]");
  TCanvas canvas;
  QRect rect(0, 0, 2360, 1652);
  chart.DrawOnDeviceCanvas(canvas, Device(600, 23.6), rect);
  EXPECT_EQ(chart.LRim(), 50);
  EXPECT_EQ(chart.TRim(), 16);
}

TEST(UIChartDevice, OverflowingLegendContinuesOnTheNextPage)
{
  TTestChart chart;
  chart.SetRimPrintUnits(rpuPixels);
  AddLegendEntries(chart, 40);
  QRect rect(0, 0, 1000, 633); // the legend box may take 190 pixels: 15 rows
  TCanvas first;
  chart.DrawOnDeviceCanvas(first, Device(96, 96 / 25.4), rect);
  const QStringList firstTexts = DrawnTexts(first);
  EXPECT_TRUE(firstTexts.contains("E15"));
  EXPECT_FALSE(firstTexts.contains("E16"));
  // Only the left edge changes, to -1, as the sign that entries are left over; the right edge
  // keeps its 999.
  EXPECT_EQ(rect.left(), -1);
  EXPECT_EQ(rect.right(), 999);

  // The rest, E16 to E40, is 25 rows and lands on one page, so the 15-row limit does not apply to
  // it. The left edge stays -1 even then, so a caller cannot use it to tell that the legend is
  // finished.
  for (int page = 0; page < 2; ++page) // asking again gives the same rest, never a further overflow
  {
    TCanvas next;
    chart.DrawOnDeviceCanvas(next, Device(96, 96 / 25.4), rect);
    const QStringList texts = DrawnTexts(next);
    EXPECT_FALSE(texts.contains("E15"));
    EXPECT_TRUE(texts.contains("E16"));
    EXPECT_TRUE(texts.contains("E40"));
    EXPECT_EQ(rect.left(), -1);
  }
}

TEST(UIChartDevice, BlackAndWhiteOnWhiteLeavesTheScreenColours)
{
  constexpr TColor data = 0x0000FF, entry = 0x00FF00, chartColour = 0x00FFFF;
  TTestChart chart;
  chart.SetColorChart(chartColour);
  chart.SetColorData(data);
  chart.MoveTo(1, 1);
  chart.LineTo(5, 5);
  AddLegendEntries(chart, 2, entry);
  chart.SetPrintBlackAndWhite(true);
  TCanvas canvas;
  QRect rect(0, 0, 800, 600);
  chart.DrawOnDeviceCanvas(canvas, Device(96, 96 / 25.4), rect);
  // The recorded settings are checked, not just the shapes, so selecting a screen colour fails the
  // test even if nothing is drawn with it.
  for (const auto& call : canvas.Calls)
  {
    if (call.Kind == TCanvas::ckPen)
    {
      EXPECT_TRUE(call.Color != data && call.Color != entry);
    }
    if (call.Kind == TCanvas::ckBrush && call.Flag)
    {
      EXPECT_TRUE(call.Color != chart.ColorWind() && call.Color != chartColour &&
                  call.Color != chart.ColorLegendWind());
    }
  }
  // The getters must return the screen colours again, since black and white applies to the device
  // drawing alone.
  EXPECT_EQ(chart.ColorChart(), chartColour);
  EXPECT_EQ(chart.ColorWind(), 0xC0C0C0u);
  EXPECT_EQ(chart.ColorData(), data);
}

TEST(UIChartDevice, HiddenAndReentrantDrawingsAreIgnored)
{
  TTestChart chart;
  int paints = 0;
  TCanvas inner;
  QRect innerRect(0, 0, 300, 200);
  QObject::connect(&chart, &TCustomUIChart::OnPaint, [&](QObject*) {
    ++paints;
    // The handler runs in the middle of a drawing and asks the same chart for another one. If that
    // were carried out, it would raise OnPaint again and recurse without end; a count of 1 and an
    // empty inner canvas show that it is ignored.
    chart.DrawOnDeviceCanvas(inner, Device(96, 96 / 25.4), innerRect);
  });
  TCanvas canvas;
  QRect rect(0, 0, 300, 200);
  chart.DrawOnDeviceCanvas(canvas, Device(96, 96 / 25.4), rect);
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(canvas.Calls.empty());
  EXPECT_TRUE(inner.Calls.empty());

  chart.hide();
  TCanvas hidden;
  // The odd left edge of -5 would reveal a hidden chart that still resets the rectangle.
  QRect hiddenRect(-5, 0, 300, 200);
  chart.DrawOnDeviceCanvas(hidden, Device(96, 96 / 25.4), hiddenRect);
  EXPECT_TRUE(hidden.Calls.empty());
  EXPECT_EQ(hiddenRect, QRect(-5, 0, 300, 200));
}

TEST(UIChartDevice, AFailingDrawingRestoresTheChart)
{
  class TFailingCanvas : public TCanvas
  {
  public:
    // The caption set below guarantees a text to draw, so the exception strikes while the chart is
    // in its device state.
    void TextOut(int, int, const QString&, int) override { throw std::runtime_error("device gone"); }
  };
  TTestChart chart;
  chart.SetCaption("Title");
  TFailingCanvas failing;
  QRect rect(0, 0, 2360, 1652);
  EXPECT_THROW(chart.DrawOnDeviceCanvas(failing, Device(600, 23.6), rect), std::runtime_error);
  EXPECT_FALSE(chart.DrawingOnDevice());
  EXPECT_EQ(chart.LRim(), 50);
  EXPECT_EQ(chart.ColorWind(), 0xC0C0C0u);
  EXPECT_EQ(chart.ColorChart(), 0xFFFFFFu);

  TCanvas canvas;
  // A chart still marked as drawing would ignore this call as a reentrant one, so finding the
  // title proves that the failure left no such mark.
  chart.DrawOnDeviceCanvas(canvas, Device(600, 23.6), rect);
  EXPECT_TRUE(DrawnTexts(canvas).contains("Title"));
}

TEST(UIChartDevice, ScreenPaintingAppliesAutomaticRims)
{
  TTestChart chart;
  chart.SetBounds(0, 0, 300, 200);
  chart.SetIdOrdinate("A rather long axis title");
  chart.SetAutoFit(true);
  // Rendering into a pixmap runs the widget's painting without a window on the screen; the picture
  // is dropped, as only the rims worked out on the way matter.
  chart.grab();
  EXPECT_NE(chart.LRim(), 50);
  EXPECT_GE(chart.LRim(), 15);
  EXPECT_EQ(chart.PlotRect().x(), chart.LRim());
}

TEST(UIChartDevice, DrawsIntoAPdf)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("chart.pdf");
  TTestChart chart;
  chart.SetCaption("Stress");
  chart.MoveTo(0, 0);
  chart.LineTo(10, 10);
  AddLegendEntries(chart, 3, 0xFF0000, 2);
  int paintsWithPainter = 0;
  QObject::connect(&chart, &TCustomUIChart::OnPaint,
                   [&](QObject*) { paintsWithPainter += chart.DevicePainter() != nullptr ? 1 : 0; });
  {
    // Writer and painter live in this inner scope because the PDF is complete only once painting
    // has ended, and its size is read afterwards.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    QRect rect(0, 0, writer.width(), writer.height());
    chart.drawOnDevice(painter, rect);
    // Three legend entries fit on the page, so the left edge must not turn into the -1 of an
    // overflow.
    EXPECT_GE(rect.left(), 0);
  }
  EXPECT_EQ(paintsWithPainter, 1);
  EXPECT_EQ(chart.DevicePainter(), nullptr);
  EXPECT_GT(QFileInfo(path).size(), 1000);
}

TEST(UIChartDevice, CurvePensAndGridScaleWithTheDeviceResolution)
{
  constexpr TColor grid = 0x808080;
  struct Curve
  {
    TColor color;
    uint8_t width;
    TPenStyle style;
  };
  // The colours identify the curves among the recorded lines. 0x000001 looks black but differs
  // from the pure black of the axes.
  const Curve curves[] = {{0x000001, 1, psSolid}, {0x0000FF, 1, psDash}, {0xFF0000, 2, psDot}};
  for (int dpi : {96, 600, 1200})
  {
    SCOPED_TRACE(dpi);
    TTestChart chart;
    // The lower limit of 1 covers screens finer than 96 dpi, where the division gives 0. On a 96
    // dpi screen the ratios are 1, 6 and 12, so the curve of width 2 must be 12 pixels wide at 600
    // dpi.
    const int ratio = std::max(1, dpi / chart.ScreenDpiX());
    chart.SetGridColor(grid);
    chart.SetGridStyle(gsLines);
    chart.SetGridDx(5);
    chart.SetGridDy(5);
    for (const Curve& curve : curves)
    {
      // The pen is set before MoveTo, and a curve must keep it when the next round of the loop
      // changes the settings.
      chart.SetColorData(curve.color);
      chart.SetLineWidth(curve.width);
      chart.SetLineStyle(curve.style);
      chart.MoveTo(0, 2);
      chart.LineTo(10, 8);
    }
    TCanvas canvas;
    // Growing the side with the ratio keeps the physical size about the same at the three
    // resolutions, so only the pen scaling differs.
    const int side = 160 * ratio;
    QRect rect(0, 0, side, side);
    chart.DrawOnDeviceCanvas(canvas, Device(dpi, dpi / 25.4), rect);
    for (const Curve& curve : curves)
    {
      bool drawn = false;
      for (const TPenLine& line : PenLines(canvas))
        if (line.Color == curve.color)
        {
          drawn = true;
          EXPECT_EQ(line.Width, curve.width * ratio);
          EXPECT_EQ(line.Style, curve.style);
        }
      EXPECT_TRUE(drawn);
    }
    for (const TPenLine& line : PenLines(canvas))
      if (line.Color == grid)
      {
        EXPECT_EQ(line.Width, ratio);
      }
  }
}

TEST(UIChartDevice, DashedCurveOnA600DpiImageIsWideAndKeepsItsDashes)
{
  TTestChart chart;
  const int ratio = 600 / chart.ScreenDpiX();
  chart.SetColorData(0x0000FF);
  chart.SetLineStyle(psDash);
  chart.MoveTo(0, 5);
  chart.LineTo(10, 5);
  const QImage image = DrawnAt600Dpi(chart);
  const QColor red(Qt::red);
  // The rows the curve covers, and along its middle row the dashes and gaps.
  int row = -1, thickness = 0;
  // A column may fall into a gap between dashes, so columns are tried from one third of the width
  // onwards until one shows red. The first red pixel from the top then gives the thickness and the
  // middle row.
  for (int x = image.width() / 3; x < image.width() / 2 && row < 0; ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) == red)
      {
        int bottom = y;
        while (bottom + 1 < image.height() && image.pixelColor(x, bottom + 1) == red)
          ++bottom;
        thickness = bottom - y + 1;
        row = (y + bottom) / 2;
        break;
      }
  ASSERT_GE(row, 0);
  EXPECT_EQ(thickness, ratio);
  int gaps = 0, shortestDash = image.width(), run = 0;
  // Only the middle third is scanned, clear of the curve's ends. A dash is measured when the gap
  // after it begins, so one still open at the right edge is left out.
  for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x)
  {
    const bool on = image.pixelColor(x, row) == red;
    if (on)
      ++run;
    else if (run > 0)
    {
      ++gaps;
      shortestDash = std::min(shortestDash, run);
      run = 0;
    }
  }
  // Without any gap shortestDash would keep its start value, the image width, and pass the next
  // check; this count rules that out.
  EXPECT_GT(gaps, 3);
  EXPECT_GE(shortestDash, 2 * ratio); // a dash of the screen's pattern, scaled
}
