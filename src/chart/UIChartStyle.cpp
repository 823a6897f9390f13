#include "UIChartStyle.h"

#include "UIChart.h"

#include <QPalette>

void ApplyChartStyle(TUIChart& chart)
{
  const QPalette palette = chart.palette();
  const TColor frames = ChartColorOf(palette.color(QPalette::Active, QPalette::WindowText));
  const TColor window = ChartColorOf(palette.color(QPalette::Active, QPalette::Base));
  const TColor buttonText = ChartColorOf(palette.color(QPalette::Active, QPalette::ButtonText));
  const TColor buttonFace = ChartColorOf(palette.color(QPalette::Active, QPalette::Button));
  const TColor greyText = ChartColorOf(palette.color(QPalette::Disabled, QPalette::Text));

  chart.SetColorAxisX(frames);
  chart.SetColorAxisY(frames);
  chart.SetColorData(0x000000);
  chart.SetColorFill(0xFFFFFF);
  chart.SetColorChart(window);
  chart.SetColorTitle(buttonText);
  chart.SetColorWind(buttonFace);
  chart.SetColorWindFrame(frames);
  chart.SetColorLegendWind(buttonFace);
  chart.SetGridColor(greyText);

  // One temporary font, named and made regular first, then sized per use; bold comes
  // last. Its colour is the platform's default text colour. The family is taken as given:
  // fontconfig substitutes where Arial is missing.
  TChartFont temporary{QFont(), frames};
  temporary.Font.setFamily(QStringLiteral("Arial"));
  temporary.Font.setBold(false);
  temporary.Font.setItalic(false);
  temporary.Font.setUnderline(false);
  temporary.Font.setStrikeOut(false);
  temporary.Font.setPointSize(7);
  chart.SetFontData(temporary);
  chart.SetFontLegendData(temporary);
  chart.SetFontAxisLabelX(temporary);
  chart.SetFontAxisLabelY(temporary);
  temporary.Font.setPointSize(9);
  chart.SetFontAxisIdX(temporary);
  chart.SetFontAxisIdY(temporary);
  temporary.Font.setPointSize(12);
  temporary.Font.setBold(true);
  chart.SetFontTitle(temporary);
  chart.SetFontLegendTitle(temporary);
}
