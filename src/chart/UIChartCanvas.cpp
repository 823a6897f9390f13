/*
 * Both chart surfaces are implemented here, along with the conversion between the chart's packed
 * colours and QColor. The recording surface paints nothing and appends each drawing or state call
 * to Calls, leaving out only text measuring. The painter surface turns the same calls into
 * QPainter calls. Its pen, brush, font and clip live in the painter, while text colours, alignment
 * and the stack of saved clips live in the object. State therefore has to be set before the
 * drawing call that uses it, and each RestoreClip takes back the latest SaveClip.
 */
#include "UIChartCanvas.h"

#include <QFontMetrics>
#include <QPainter>

// Red sits in the lowest byte: 0xFF8000 gives blue 255, green 128 and red 0. Bits above the lower
// 24 are ignored, so the result is opaque.
QColor ChartQColor(TColor color)
{
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The inverse of ChartQColor. Alpha is dropped, so a translucent colour comes back opaque.
TColor ChartColorOf(const QColor& color)
{
  const QColor rgb = color.toRgb();
  return TColor(rgb.red()) | (TColor(rgb.green()) << 8) | (TColor(rgb.blue()) << 16);
}

TChartCanvas::~TChartCanvas() = default;

// --- Recording canvas ----------------------------------------------------------------------

std::vector<TChartRecordingCanvas::TCall> TChartRecordingCanvas::Of(TKind kind) const
{
  // The matches are copied, so the result stays valid while more calls are recorded.
  std::vector<TCall> calls;
  for (const TCall& call : Calls)
    if (call.Kind == kind)
      calls.push_back(call);
  return calls;
}

void TChartRecordingCanvas::SetPen(TColor color, int width, TPenStyle style)
{
  // The width is kept as passed; the raising to at least 1 happens only in the painter surface.
  TCall call{ckPen};
  call.Color = color;
  call.Width = width;
  call.Style = style;
  Calls.push_back(call);
}

void TChartRecordingCanvas::SetBrush(TColor color, bool solid)
{
  TCall call{ckBrush};
  call.Color = color;
  call.Flag = solid;
  Calls.push_back(call);
}

void TChartRecordingCanvas::MoveTo(int x, int y)
{
  Calls.push_back({ckMoveTo, {QPoint(x, y)}});
}

void TChartRecordingCanvas::Polyline(const std::vector<QPoint>& points)
{
  // Empty and one-point lists are recorded too, although the painter surface draws nothing for
  // them.
  Calls.push_back({ckPolyline, points});
}

void TChartRecordingCanvas::Rectangle(int left, int top, int right, int bottom)
{
  // The second point is the excluded corner, and reversed or empty rectangles are kept as they
  // came.
  Calls.push_back({ckRectangle, {QPoint(left, top), QPoint(right, bottom)}});
}

void TChartRecordingCanvas::Polygon(const std::vector<QPoint>& points)
{
  Calls.push_back({ckPolygon, points});
}

void TChartRecordingCanvas::Ellipse(int left, int top, int right, int bottom)
{
  Calls.push_back({ckEllipse, {QPoint(left, top), QPoint(right, bottom)}});
}

void TChartRecordingCanvas::SetPixel(int x, int y, TColor color)
{
  TCall call{ckPixel, {QPoint(x, y)}};
  call.Color = color;
  Calls.push_back(call);
}

void TChartRecordingCanvas::FillRect(int left, int top, int right, int bottom, TColor color)
{
  TCall call{ckFillRect, {QPoint(left, top), QPoint(right, bottom)}};
  call.Color = color;
  Calls.push_back(call);
}

void TChartRecordingCanvas::DrawImage(const QRect& target, const QImage& image)
{
  // The far corner is computed from the size because QRect::right() is one less: x 10 and width 20
  // give 30, not 29.
  TCall call{ckImage, {target.topLeft(), QPoint(target.x() + target.width(), target.y() + target.height())}};
  // This is the width of the source image, not of the target.
  call.Width = image.width();
  Calls.push_back(call);
}

void TChartRecordingCanvas::SetFont(const TChartFont& font)
{
  TCall call{ckFont};
  call.Color = font.Color;
  call.Text = font.Font.family();
  // A font sized in pixels has a point size of -1, and that is what gets recorded.
  call.Width = font.Font.pointSize();
  Calls.push_back(call);
}

void TChartRecordingCanvas::SetTextAlign(TChartTextAlignH horizontal, TChartTextAlignV vertical)
{
  TCall call{ckTextAlign};
  // The two alignments travel as enum numbers in Width and Angle: taRight with taBaseline is
  // recorded as 2 and 2.
  call.Width = horizontal;
  call.Angle = vertical;
  Calls.push_back(call);
}

void TChartRecordingCanvas::SetTextBackground(TColor color, bool opaque)
{
  TCall call{ckTextBackground};
  call.Color = color;
  call.Flag = opaque;
  Calls.push_back(call);
}

void TChartRecordingCanvas::TextOut(int x, int y, const QString& text, int angle)
{
  TCall call{ckText, {QPoint(x, y)}};
  call.Text = text;
  call.Angle = angle;
  Calls.push_back(call);
}

QSize TChartRecordingCanvas::TextExtent(const QString& text)
{
  // The size does not depend on the font, so layouts come out the same on every machine: "abcd"
  // measures 24 by 12. A line break counts as a character and adds no height.
  return QSize(6 * int(text.size()), 12);
}

void TChartRecordingCanvas::SaveClip()
{
  Calls.push_back({ckSaveClip});
}

void TChartRecordingCanvas::IntersectClipRect(int left, int top, int right, int bottom)
{
  Calls.push_back({ckClipRect, {QPoint(left, top), QPoint(right, bottom)}});
}

void TChartRecordingCanvas::RestoreClip()
{
  Calls.push_back({ckRestoreClip});
}

// --- QPainter canvas -----------------------------------------------------------------------

namespace
{
Qt::PenStyle QtPenStyle(TPenStyle style)
{
  switch (style)
  {
  case psDash:
    return Qt::DashLine;
  case psDot:
    return Qt::DotLine;
  case psDashDot:
    return Qt::DashDotLine;
  case psDashDotDot:
    return Qt::DashDotDotLine;
  case psClear:
    return Qt::NoPen;
  // Styles not listed above are drawn solid.
  default:
    return Qt::SolidLine;
  }
}
} // namespace

TChartPainterCanvas::TChartPainterCanvas(QPainter& painter) : FPainter(painter)
{
  // Without smoothing, lines at whole coordinates cover whole pixels. The painter is only
  // referenced, so it must outlive this object.
  FPainter.setRenderHint(QPainter::Antialiasing, false);
}

// Widths below 1 are raised to 1, since a QPen of width 0 is cosmetic and ignores the painter's
// scaling.
void TChartPainterCanvas::SetPen(TColor color, int width, TPenStyle style)
{
  // A flat cap leaves the last pixel of a line out.
  QPen pen(ChartQColor(color), std::max(width, 1), QtPenStyle(style), Qt::FlatCap, Qt::MiterJoin);
  FPainter.setPen(pen);
}

void TChartPainterCanvas::SetBrush(TColor color, bool solid)
{
  FPainter.setBrush(solid ? QBrush(ChartQColor(color)) : QBrush(Qt::NoBrush));
}

void TChartPainterCanvas::MoveTo(int x, int y)
{
  FPenPos = QPoint(x, y);
}

void TChartPainterCanvas::Polyline(const std::vector<QPoint>& points)
{
  if (points.empty())
    return;
  if (points.size() > 1)
    FPainter.drawPolyline(points.data(), int(points.size()));
  FPenPos = points.back();
}

void TChartPainterCanvas::Rectangle(int left, int top, int right, int bottom)
{
  if (right <= left || bottom <= top)
    return;
  // Fill and outline are drawn separately because drawRect reaches one pixel beyond its size.
  // Rectangle(10, 10, 20, 20) fills pixels 10 to 19, and drawRect with size 9 outlines the same
  // pixels.
  if (FPainter.brush().style() != Qt::NoBrush)
    FPainter.fillRect(QRect(left, top, right - left, bottom - top), FPainter.brush());
  if (FPainter.pen().style() != Qt::NoPen)
  {
    // With the brush cleared drawRect only outlines; the brush is put back because SetBrush holds
    // for later shapes.
    const QBrush brush = FPainter.brush();
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawRect(left, top, right - left - 1, bottom - top - 1);
    FPainter.setBrush(brush);
  }
}

void TChartPainterCanvas::Polygon(const std::vector<QPoint>& points)
{
  // drawPolygon joins the last point to the first itself.
  if (points.size() > 1)
    FPainter.drawPolygon(points.data(), int(points.size()));
}

void TChartPainterCanvas::Ellipse(int left, int top, int right, int bottom)
{
  // The size is one less for the same reason as the outline in Rectangle.
  if (right > left && bottom > top)
    FPainter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TChartPainterCanvas::SetPixel(int x, int y, TColor color)
{
  // A one-pixel fill leaves the current pen alone, which drawing a point would depend on.
  FPainter.fillRect(QRect(x, y, 1, 1), ChartQColor(color));
}

void TChartPainterCanvas::FillRect(int left, int top, int right, int bottom, TColor color)
{
  if (right > left && bottom > top)
    FPainter.fillRect(QRect(left, top, right - left, bottom - top), ChartQColor(color));
}

void TChartPainterCanvas::DrawImage(const QRect& target, const QImage& image)
{
  if (!image.isNull() && target.width() > 0 && target.height() > 0)
    FPainter.drawImage(target, image);
}

void TChartPainterCanvas::SetFont(const TChartFont& font)
{
  FPainter.setFont(font.Font);
  // Kept apart from the painter's pen, which belongs to the lines; TextOut applies it only while
  // writing.
  FTextColor = font.Color;
}

void TChartPainterCanvas::SetTextAlign(TChartTextAlignH horizontal, TChartTextAlignV vertical)
{
  FAlignH = horizontal;
  FAlignV = vertical;
}

void TChartPainterCanvas::SetTextBackground(TColor color, bool opaque)
{
  FTextBackground = color;
  FOpaqueText = opaque;
}

void TChartPainterCanvas::TextOut(int x, int y, const QString& text, int angle)
{
  // The painter's metrics follow its device's resolution.
  const QFontMetrics metrics = FPainter.fontMetrics();
  const int width = metrics.horizontalAdvance(text);
  // The text's origin on its own baseline, relative to the aligned point.
  const int dx = FAlignH == taCenter ? -width / 2 : FAlignH == taRight ? -width : 0;
  // With an ascent of 12 and a descent of 3, top alignment moves the baseline down 12 and bottom
  // alignment moves it up 3.
  const int dy = FAlignV == taTop ? metrics.ascent() : FAlignV == taBottom ? -metrics.descent() : 0;
  // Undoes the translation, the rotation and the text pen below.
  FPainter.save();
  FPainter.translate(x, y);
  // QPainter turns clockwise for positive angles, so the sign is flipped to make 90 read upwards.
  if (angle != 0)
    FPainter.rotate(-angle);
  // Filled after the rotation, so the background turns with the text.
  if (FOpaqueText)
    FPainter.fillRect(QRect(dx, dy - metrics.ascent(), width, metrics.height()), ChartQColor(FTextBackground));
  FPainter.setPen(ChartQColor(FTextColor));
  FPainter.drawText(QPoint(dx, dy), text);
  FPainter.restore();
}

QSize TChartPainterCanvas::TextExtent(const QString& text)
{
  const QFontMetrics metrics = FPainter.fontMetrics();
  return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void TChartPainterCanvas::SaveClip()
{
  // The flag is saved with the region because the region alone cannot tell "no clip" from an empty
  // clip.
  FClips.push_back({FPainter.hasClipping(), FPainter.clipRegion()});
}

void TChartPainterCanvas::IntersectClipRect(int left, int top, int right, int bottom)
{
  // Reversed edges become an empty rectangle instead of one with a negative size.
  const QRect rect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
  FPainter.setClipRect(rect, FPainter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void TChartPainterCanvas::RestoreClip()
{
  // A restore without a matching save changes nothing.
  if (FClips.empty())
    return;
  const TClip clip = FClips.back();
  FClips.pop_back();
  // Setting the region also switches clipping back on.
  if (clip.Enabled)
    FPainter.setClipRegion(clip.Region);
  else
    FPainter.setClipping(false);
}
