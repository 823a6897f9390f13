#pragma once
// A chart that lets the tests call its painting steps, and helpers to read a recording.

#include "UIChart.h"

#include <QString>
#include <QStringList>
#include <vector>

class TTestChart : public TUIChart
{
public:
  TTestChart()
  {
    SetBounds(0, 0, 160, 148); // plot 100 x 100 at (50, 16)
    show();
  }
  using TCustomUIChart::DrawChart;
  using TCustomUIChart::DrawLegend;
  using TCustomUIChart::DrawMarker;
  using TCustomUIChart::DrawSelectionBox;
};

// Texts drawn, in order.
inline QStringList DrawnTexts(const TChartRecordingCanvas& canvas)
{
  QStringList texts;
  for (const auto& call : canvas.Of(TChartRecordingCanvas::ckText))
    texts << call.Text;
  return texts;
}

// The position of the first drawing of Text; (-1, -1) when it was not drawn.
inline QPoint TextPosition(const TChartRecordingCanvas& canvas, const QString& text)
{
  for (const auto& call : canvas.Of(TChartRecordingCanvas::ckText))
    if (call.Text == text)
      return call.Points.front();
  return QPoint(-1, -1);
}

// Polylines with the pen they were drawn with.
struct TPenLine
{
  TColor Color;
  int Width;
  TPenStyle Style;
  std::vector<QPoint> Points;
};
inline std::vector<TPenLine> PenLines(const TChartRecordingCanvas& canvas)
{
  std::vector<TPenLine> lines;
  TChartRecordingCanvas::TCall pen{TChartRecordingCanvas::ckPen};
  for (const auto& call : canvas.Calls)
  {
    if (call.Kind == TChartRecordingCanvas::ckPen)
      pen = call;
    else if (call.Kind == TChartRecordingCanvas::ckPolyline)
      lines.push_back({pen.Color, pen.Width, pen.Style, call.Points});
  }
  return lines;
}
