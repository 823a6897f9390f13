/*
 * Checks the chart widget through its public interface: defaults, how setters treat values out of
 * range, when it repaints, its minimum size, scales, ticks, legend, style and the label and
 * picture settings it copies. The tests make their own charts, so nothing carries over between
 * them. Painting is observed through the OnPaint signal, which needs a visible chart and a run of
 * the event loop before the count means anything.
 */
#include "UIChart.h"
#include "UIChartStyle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <functional>

namespace
{
// Counts the paintings a chart gets once pending events have run.
class TPaintCounter
{
public:
  // The connection keeps a bare pointer to this counter and is not undone with it, so the chart
  // must not paint once the counter is gone.
  explicit TPaintCounter(TUIChart& chart)
  {
    QObject::connect(&chart, &TCustomUIChart::OnPaint, [this](QObject*) { ++FCount; });
  }
  // Returns the paintings since the previous call and starts again at zero. A call whose result is
  // dropped therefore discards earlier paintings.
  int PaintsAfterEvents()
  {
    QCoreApplication::processEvents();
    const int count = FCount;
    FCount = 0;
    return count;
  }

private:
  int FCount = 0;
};
} // namespace

TEST(UIChart, NewChartHasTheDocumentedDefaults)
{
  TUIChart chart;
  EXPECT_EQ(chart.size(), QSize(240, 160));
  EXPECT_EQ(chart.Version(), "1.3.3.1");
  EXPECT_EQ(chart.LanguageOutput(), 1);
  // Only the sum of the four rims is compared, 108; the plot rectangle in a later test depends on
  // the single values.
  EXPECT_EQ(chart.LRim() + chart.RRim() + chart.TRim() + chart.BRim(), 50 + 10 + 16 + 32);
  EXPECT_EQ(chart.ColorWind(), 0xC0C0C0u);
  EXPECT_EQ(chart.ShadowColor(), 0x808080u);
  EXPECT_EQ(chart.GridStyleMinorTickMarkers(), gsMajorStyle);
  EXPECT_EQ(chart.MinTickX(), 3);
  EXPECT_EQ(chart.RimPrintUnitsFactor(), 0.25);
  EXPECT_EQ(chart.DTXFormat().DateSeparator(), u'-');
  EXPECT_EQ(chart.DTYFormat().DateForTime(), dtOnePerDay);
  EXPECT_EQ(chart.BackGroundImg().FillMode(), bfStretch);
  EXPECT_EQ(chart.LegendEntry(200).LineWidth, 1);
  EXPECT_EQ(chart.DisplayList().Count(), 0);
  EXPECT_TRUE(chart.AxisValidX());
  EXPECT_EQ(chart.ScreenDpiX(), chart.logicalDpiX());
  // The legend box waits out of sight with the chart as its parent.
  EXPECT_EQ(chart.LegendBox()->parentWidget(), &chart);
  EXPECT_TRUE(chart.LegendBox()->isHidden());
  EXPECT_LT(chart.LegendBox()->x(), 0);
}

// Each row sets a value on a fresh chart and reads it back. Some setters clamp (9 decimals become
// 6), some ignore the value (201 legend entries), and some store it even though it is negative (a
// legend width of -5).
TEST(UIChart, SettersClampIgnoreOrStoreValues)
{
  struct Case
  {
    const char* what;
    std::function<void(TUIChart&)> set;
    std::function<double(const TUIChart&)> get;
    double expected;
  };
  const Case cases[] = {
    {"DecPlaceX 9", [](TUIChart& c) { c.SetDecPlaceX(9); }, [](const TUIChart& c) { return c.DecPlaceX(); }, 6},
    {"DecPlaceX -7", [](TUIChart& c) { c.SetDecPlaceX(-7); }, [](const TUIChart& c) { return c.DecPlaceX(); }, -3},
    {"DecPlaceX while automatic",
     [](TUIChart& c) {
       // The order matters: automatic decimals have to be on before the 4 arrives, which is then
       // ignored and leaves 1.
       c.SetDecPlaceAutoX(true);
       c.SetDecPlaceX(4);
     },
     [](const TUIChart& c) { return c.DecPlaceX(); }, 1},
    {"DecPlaceAutoY turns -2 into 0",
     [](TUIChart& c) {
       // Here the -2 has to be stored first, because it is the switch to automatic that raises it
       // to 0.
       c.SetDecPlaceY(-2);
       c.SetDecPlaceAutoY(true);
     },
     [](const TUIChart& c) { return c.DecPlaceY(); }, 0},
    {"MinTickY 1", [](TUIChart& c) { c.SetMinTickY(1); }, [](const TUIChart& c) { return c.MinTickY(); }, 2},
    {"MinTickY 50", [](TUIChart& c) { c.SetMinTickY(50); }, [](const TUIChart& c) { return c.MinTickY(); }, 10},
    {"LegendCount 201",
     [](TUIChart& c) {
       // Storing 12 first tells the two outcomes apart: a clamped 201 would no longer read 12.
       c.SetLegendCount(12);
       c.SetLegendCount(201);
     },
     [](const TUIChart& c) { return c.LegendCount(); }, 12},
    {"LegendColumns 0", [](TUIChart& c) { c.SetLegendColumns(0); }, [](const TUIChart& c) { return c.LegendColumns(); }, 1},
    {"LegendColumns 6", [](TUIChart& c) { c.SetLegendColumns(6); }, [](const TUIChart& c) { return c.LegendColumns(); }, 1},
    {"ShadowWidth 40", [](TUIChart& c) { c.SetShadowWidth(40); }, [](const TUIChart& c) { return c.ShadowWidth(); }, 32},
    {"LegendMarkerCount 0", [](TUIChart& c) { c.SetLegendMarkerCount(0); }, [](const TUIChart& c) { return c.LegendMarkerCount(); }, 1},
    {"LegendTop -5", [](TUIChart& c) { c.SetLegendTop(-5); }, [](const TUIChart& c) { return c.LegendTop(); }, 0},
    {"LegendWidth -5", [](TUIChart& c) { c.SetLegendWidth(-5); }, [](const TUIChart& c) { return c.LegendWidth(); }, -5},
    {"GridDx 0", [](TUIChart& c) { c.SetGridDx(0); }, [](const TUIChart& c) { return c.GridDx(); }, 1},
    {"GridDy -2", [](TUIChart& c) { c.SetGridDy(-2); }, [](const TUIChart& c) { return c.GridDy(); }, -2},
    {"TickXDistance while automatic", [](TUIChart& c) { c.SetTickXDistance(5); }, [](const TUIChart& c) { return c.TickXDistance(); }, 1},
    {"TickXDistance fixed",
     [](TUIChart& c) {
       // A distance is accepted only once the automatic one is off; the row above shows the same 5
       // being ignored.
       c.SetTickXAutoDistance(false);
       c.SetTickXDistance(5);
     },
     [](const TUIChart& c) { return c.TickXDistance(); }, 5},
    {"IdAbscissa", [](TUIChart& c) { c.SetIdAbscissa(QString(150, u'x')); }, [](const TUIChart& c) { return c.IdAbscissa().size(); }, 100},
    {"ScaleInscriptY", [](TUIChart& c) { c.SetScaleInscriptY(QString(20, u'x')); }, [](const TUIChart& c) { return c.ScaleInscriptY().size(); }, 15},
  };
  for (const Case& c : cases)
  {
    // A new chart for each row keeps one setting from influencing the next.
    TUIChart chart;
    c.set(chart);
    EXPECT_EQ(c.get(chart), c.expected) << c.what;
  }
}

TEST(UIChart, RefusedGridStyleKeepsTheOldStyleAndSpeaksTheOutputLanguage)
{
  struct Case
  {
    int language;
    const char* message;
  };
  const Case cases[] = {{0, "Illegale waarde"}, {1, "Illegal value"}, {3, "Illegal value"}, {7, "Illegal value"}};
  for (const Case& c : cases)
  {
    TUIChart chart;
    // Sets a known style first, so that the check after the exception can tell a kept style from a
    // changed one.
    chart.SetGridStyle(gsLines);
    chart.SetLanguageOutput(c.language);
    try
    {
      chart.SetGridStyle(gsMajorStyle);
      // Reached only if the setter accepts the value; without this line a missing exception would
      // go unnoticed.
      ADD_FAILURE() << "no error for language " << c.language;
    }
    catch (const EUIChartError& e)
    {
      EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
      EXPECT_EQ(e.ClassName(), "EUIChartError");
    }
    // The refused value must not have been stored before the exception was thrown.
    EXPECT_EQ(chart.GridStyle(), gsLines);
  }
}

TEST(UIChart, CommandSettingsApplyToLaterCommandsAndNeverRepaint)
{
  TUIChart chart;
  // Qt sends no paint events to a hidden widget, so every count would be zero without this.
  chart.show();
  TPaintCounter paints(chart);
  // Discards the paintings caused by showing the chart.
  paints.PaintsAfterEvents();

  chart.MoveTo(0, 0);
  chart.SetLineWidth(3);
  chart.SetLineStyle(psDot);
  EXPECT_EQ(paints.PaintsAfterEvents(), 0);
  chart.SetColorData(0x0000FF);
  // Discards what the new data colour may have painted, so that the later count of zero speaks for
  // LineTo alone.
  paints.PaintsAfterEvents();
  chart.LineTo(1, 1);
  const auto& nodes = chart.DisplayList().Nodes();
  // The two commands are followed by a closing sentinel node, which makes three.
  ASSERT_EQ(nodes.size(), 3u);
  // A node keeps the pen that was set when it was appended: the width of 3 came after MoveTo and
  // leaves its 1 alone.
  EXPECT_EQ(nodes[0].LineWidth, 1);
  EXPECT_EQ(nodes[0].Kind, nkMoveTo);
  EXPECT_EQ(nodes[1].LineWidth, 3);
  EXPECT_EQ(nodes[1].LineStyle, psDot);
  EXPECT_EQ(nodes[1].Color, 0x0000FFu);
  EXPECT_EQ(nodes[2].Kind, nkSentinel);
  EXPECT_EQ(paints.PaintsAfterEvents(), 0);

  chart.SetCaption("Stress");
  // At least one, because the window system may ask for more paintings than the chart does.
  EXPECT_GE(paints.PaintsAfterEvents(), 1);
  chart.SetAutoRedraw(false);
  chart.SetCaption("Strain");
  // Without automatic redrawing the caption is changed silently until Redraw is called.
  EXPECT_EQ(paints.PaintsAfterEvents(), 0);
  chart.Redraw();
  EXPECT_GE(paints.PaintsAfterEvents(), 1);

  chart.Clear();
  EXPECT_EQ(chart.DisplayList().Count(), 0);
}

TEST(UIChart, MinimumSizeFollowsTheRims)
{
  TUIChart chart;
  chart.SetBounds(5, 6, 10, 10);
  // The minimum is the rims plus 20 pixels each way: 50 + 10 + 20 = 80 and 16 + 32 + 20 = 68. The
  // requested 10 x 10 is raised to it while the position is kept.
  EXPECT_EQ(chart.geometry(), QRect(5, 6, 80, 68));
  chart.SetAxisRimY(7);
  chart.SetTRim(30);
  // The axis rim adds 7 to the width, 80 + 7 = 87, and the top rim of 30 gives 30 + 32 + 20 = 82.
  EXPECT_EQ(chart.minimumSize(), QSize(87, 82));
  chart.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(chart.size(), QSize(300, 200));
}

TEST(UIChart, ScalesFollowRangesAndThePlot)
{
  TUIChart chart;
  chart.SetBounds(0, 0, 160, 148); // plot 100 x 100
  ASSERT_EQ(chart.PlotRect(), QRect(50, 16, 100, 100));
  chart.SetRangeHiY(20);
  int px = 0, py = 0;
  chart.WorldToScreen(5, 5, px, py);
  // Screen positions count from the corner of the plot, not of the widget. The value 5 is a
  // quarter of the way up 0..20, so y is 100 - 25 = 75.
  EXPECT_EQ(QPoint(px, py), QPoint(50, 75));
  double x = 0, y = 0;
  chart.ScreenToWorld(20, 0, x, y);
  EXPECT_DOUBLE_EQ(x, 2.0);
  EXPECT_DOUBLE_EQ(y, 20.0);
  chart.SetAxisScaleX(asLog10);
  chart.CheckRanges();
  EXPECT_FALSE(chart.AxisValidX()); // 0..10 has no logarithm
}

TEST(UIChart, ExtendedAxisIsDrawnWiderWhileItsPropertiesStay)
{
  TUIChart chart;
  chart.SetRangeLoX(0.3);
  chart.SetRangeHiX(9.7);
  chart.SetAxisExtendX(true);
  chart.BeginAxisExtension();
  EXPECT_EQ(chart.RangeLoXExtended(), 0.0);
  EXPECT_EQ(chart.RangeHiXExtended(), 10.0);
  EXPECT_EQ(chart.TickXDistance(), 2.0);
  // Has to be asked for between the begin and the end of the extension: with steps of 2, the range
  // 0.3..9.7 itself has no tick at 0.
  const TChartAxisTicks ticks = chart.AxisTicks(true);
  EXPECT_EQ(ticks.Ticks.front().Value, 0.0);
  EXPECT_EQ(ticks.Ticks.front().Label, "0.0");
  chart.EndAxisExtension();
  EXPECT_EQ(chart.RangeLoX(), 0.3);
  EXPECT_EQ(chart.RangeHiX(), 9.7);
  // The extended ends remain readable after the range has been restored.
  EXPECT_EQ(chart.RangeLoXExtended(), 0.0);

  chart.grab(); // a painting extends and restores the same way
  EXPECT_EQ(chart.RangeLoX(), 0.3);
  EXPECT_EQ(chart.RangeHiXExtended(), 10.0);
}

TEST(UIChart, TicksWriteBackTheirDistanceAndDecimals)
{
  TUIChart chart;
  chart.SetRangeHiY(100);
  chart.SetDecPlaceAutoY(true);
  // The distance and decimals found while making the ticks reach the properties through this
  // separate step.
  chart.StoreAxisWriteBacks(false, chart.AxisTicks(false));
  EXPECT_EQ(chart.TickYDistance(), 20.0);
  EXPECT_EQ(chart.DecPlaceY(), 0);

  chart.RecordTicks(false, chart.AxisTicks(false));
  // The 6 majors leave 5 gaps with 3 minors each.
  EXPECT_EQ(chart.TickTable(false).Count(), 6 + 15); // majors every 20, minors every 5 between
  EXPECT_EQ(chart.TickTable(true).Count(), 0);
  chart.ClearTickTables();
  EXPECT_EQ(chart.TickTable(false).Count(), 0);
}

TEST(UIChart, LegendNoneHidesTheBoxOutOfSight)
{
  TUIChart chart;
  chart.SetLegend(lpFloat);
  EXPECT_FALSE(chart.LegendBox()->isHidden());
  chart.SetLegend(lpNone);
  EXPECT_TRUE(chart.LegendBox()->isHidden());
  // The box is moved up and left by its own size, so no part of it would lie inside the chart.
  EXPECT_EQ(chart.LegendBox()->pos(), QPoint(-chart.LegendBox()->width(), -chart.LegendBox()->height()));
  EXPECT_EQ(chart.LegendBox()->parentWidget(), &chart);
}

TEST(UIChart, DestroyingAChartRunsNoPendingEvents)
{
  bool ran = false;
  auto* chart = new TUIChart;
  // The call waits in the event queue of the application, so it would run early if the destructor
  // processed events. The flag is captured by reference and the queue is emptied before the test
  // returns.
  QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
  delete chart;
  EXPECT_FALSE(ran);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ran);
}

TEST(UIChart, HouseStyleSetsPaletteColoursAndArialFonts)
{
  TUIChart chart;
  ApplyChartStyle(chart);
  const QPalette palette = chart.palette();
  // QColor compares the colour model as well as the value, so the palette colours are converted to
  // RGB first.
  EXPECT_EQ(ChartQColor(chart.ColorAxisY()), palette.color(QPalette::WindowText).toRgb());
  EXPECT_EQ(ChartQColor(chart.ColorChart()), palette.color(QPalette::Base).toRgb());
  EXPECT_EQ(ChartQColor(chart.GridColor()), palette.color(QPalette::Disabled, QPalette::Text).toRgb());
  // Data and fill colours are fixed at black and white and don't follow the palette.
  EXPECT_EQ(chart.ColorData(), 0u);
  EXPECT_EQ(chart.ColorFill(), 0xFFFFFFu);

  struct Case
  {
    TChartFont font;
    int size;
    bool bold;
  };
  const Case cases[] = {
    {chart.FontTitle(), 12, true},       {chart.FontLegendTitle(), 12, true}, {chart.FontAxisIdY(), 9, false},
    {chart.FontAxisIdX(), 9, false},     {chart.FontData(), 7, false},        {chart.FontAxisLabelX(), 7, false},
    {chart.FontLegendData(), 7, false},  {chart.FontAxisLabelY(), 7, false},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.font.Font.family(), "Arial");
    EXPECT_EQ(c.font.Font.pointSize(), c.size);
    EXPECT_EQ(c.font.Font.bold(), c.bold);
  }
}

TEST(UIChart, LabelFormatsReportChangesAndCopyOnlyTheirFields)
{
  TDTLabel format;
  int changes = 0;
  format.OnChange = [&changes] { ++changes; };
  format.SetDateSeparator(u'-'); // unchanged: no report
  format.SetTimeFormat(tfHHMMSS); // reported even when unchanged
  format.SetMonthName(false);
  // The time format and the month name count, the unchanged separator doesn't.
  EXPECT_EQ(changes, 2);

  TUIChart chart;
  chart.SetDTXFormat(format);
  EXPECT_FALSE(chart.DTXFormat().MonthName());
  format.SetYearLength(ylYY);
  // The chart holds its own copy: this later change is reported once to the original and leaves
  // the year length of the chart as it was.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(chart.DTXFormat().YearLength(), ylYYYY);
}

TEST(UIChart, BackgroundPictureKeepsItsPathOnlyWhenAsked)
{
  TBakGndImg picture;
  picture.SetName("/data/pictures/sand.png");
  EXPECT_EQ(picture.Name(), "sand.png");
  picture.SetIncludePath(true);
  picture.SetName("/data/pictures/clay.png");
  EXPECT_EQ(picture.Name(), "/data/pictures/clay.png");
  // Switching the path off also shortens the name that is already stored, not just later ones.
  picture.SetIncludePath(false);
  EXPECT_EQ(picture.Name(), "clay.png");

  TUIChart chart;
  picture.SetFillMode(bfTile);
  chart.SetBackGroundImg(picture);
  EXPECT_EQ(chart.BackGroundImg().Name(), "clay.png");
  EXPECT_EQ(chart.BackGroundImg().FillMode(), bfTile);
}
