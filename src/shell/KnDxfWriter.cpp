/*
 * Turns a recorded drawing into the lines of a DXF text file. DxfLines runs a builder through
 * header, shapes and footer in that order, because the header leaves the entities section open and
 * the footer closes it. Each shape is reduced to LINE and TEXT entities, with its points taken
 * from pixels to world coordinates by the caller's function. WriteDxf puts the lines into a file
 * and turns a program error into false.
 */
#include "KnDxfWriter.h"

#include "KnErrors.h"
#include "KnNumUtils.h"
#include "KnRecordingDevice.h"
#include "KnTextFile.h"

#include <QColor>
#include <QLineF>
#include <cmath>

namespace
{
// Each segment spans 360 / 48 = 7.5 degrees.
constexpr int EllipseSegments = 48;

QString Number(double value)
{
  return FloatToStrFDot(TKFloatFormat::Fixed, 15, 6, value);
}

// The nearest of the standard colour numbers 1 to 9 (7 is black on white paper).
int ColorNumber(const QColor& color)
{
  static const struct
  {
    int Number;
    int R, G, B;
  } palette[] = {{1, 255, 0, 0},   {2, 255, 255, 0},   {3, 0, 255, 0},     {4, 0, 255, 255}, {5, 0, 0, 255},
                 {6, 255, 0, 255}, {7, 0, 0, 0},       {8, 128, 128, 128}, {9, 192, 192, 192}};
  int best = 7;
  // -1 means no entry has been compared yet. The strict comparison below keeps the earlier entry
  // on a tie. White, for example, becomes 9: its squared distance to 192, 192, 192 is 3 × 63² =
  // 11907, less than to any other entry.
  long bestDistance = -1;
  for (const auto& entry : palette)
  {
    const long dr = color.red() - entry.R, dg = color.green() - entry.G, db = color.blue() - entry.B;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance)
    {
      bestDistance = distance;
      best = entry.Number;
    }
  }
  return best;
}

// A group value is one line of the file: a line break or other control character in a text
// would end it and garble every group after it.
QString OneLine(const QString& text)
{
  QString line = text;
  for (QChar& c : line)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      c = u' ';
  return line;
}

// Collects the file's lines in memory. It holds the conversion function by reference, so that
// function must outlive the builder.
class TKDxfBuilder
{
public:
  explicit TKDxfBuilder(const TKPixelToWorld& toWorld) : FToWorld(toWorld) {}

  void Pair(int code, const QString& value)
  {
    // A group takes two lines, the code padded to three places and then the value: code 0 with
    // LINE gives "  0" and "LINE". Writing one without the other would shift every group that
    // follows.
    FLines << QString::number(code).rightJustified(3, QLatin1Char(' ')) << value;
  }

  void Header()
  {
    Pair(0, QStringLiteral("SECTION"));
    Pair(2, QStringLiteral("HEADER"));
    Pair(9, QStringLiteral("$ACADVER"));
    Pair(1, QStringLiteral("AC1014"));
    // Files of this generation carry their texts in a code page, and say which.
    Pair(9, QStringLiteral("$DWGCODEPAGE"));
    Pair(3, QStringLiteral("ANSI_1252"));
    Pair(0, QStringLiteral("ENDSEC"));
    Pair(0, QStringLiteral("SECTION"));
    Pair(2, QStringLiteral("TABLES"));
    // The layer table defines the single layer "0", which all entities below name in their group
    // 8.
    Pair(0, QStringLiteral("TABLE"));
    Pair(2, QStringLiteral("LAYER"));
    Pair(70, QStringLiteral("1"));
    Pair(0, QStringLiteral("LAYER"));
    Pair(2, QStringLiteral("0"));
    Pair(70, QStringLiteral("0"));
    Pair(62, QStringLiteral("7"));
    Pair(6, QStringLiteral("CONTINUOUS"));
    Pair(0, QStringLiteral("ENDTAB"));
    Pair(0, QStringLiteral("ENDSEC"));
    Pair(0, QStringLiteral("SECTION"));
    Pair(2, QStringLiteral("ENTITIES"));
  }

  void Footer()
  {
    Pair(0, QStringLiteral("ENDSEC"));
    Pair(0, QStringLiteral("EOF"));
  }

  void Line(const QPointF& a, const QPointF& b, int color)
  {
    const QPointF wa = FToWorld(a), wb = FToWorld(b);
    Pair(0, QStringLiteral("LINE"));
    Pair(8, QStringLiteral("0"));
    Pair(62, QString::number(color));
    Pair(10, Number(wa.x()));
    Pair(20, Number(wa.y()));
    Pair(30, Number(0));
    Pair(11, Number(wb.x()));
    Pair(21, Number(wb.y()));
    Pair(31, Number(0));
  }

  void Points(const QPolygonF& points, bool closed, int color)
  {
    // A polygon of n points gives n lines, a polyline n - 1. Written as i + 1 < size, the test
    // also holds for an empty list, which yields nothing.
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
      Line(points[i], points[i + 1], color);
    // With two points the closing line would only repeat the first one backwards.
    if (closed && points.size() > 2)
      Line(points.last(), points.first(), color);
  }

  void Text(const TKRecordedShape& shape)
  {
    const QPointF at = FToWorld(shape.Points[0]);
    // The height is the world distance between the text's point and one TextHeight pixels below
    // it, so it follows the scale and stays positive when the Y axis is flipped. At 0.5 units per
    // pixel, 12 pixels give 6. The shape must have at least one point.
    const double height = QLineF(at, FToWorld(shape.Points[0] + QPointF(0, shape.TextHeight))).length();
    Pair(0, QStringLiteral("TEXT"));
    Pair(8, QStringLiteral("0"));
    Pair(62, QString::number(ColorNumber(shape.TextColor)));
    Pair(10, Number(at.x()));
    Pair(20, Number(at.y()));
    Pair(30, Number(0));
    Pair(40, Number(height));
    Pair(1, OneLine(shape.Text));
    // The angle group is left out for level text.
    if (shape.TextAngle != 0)
      Pair(50, Number(shape.TextAngle));
  }

  void Shape(const TKRecordedShape& shape)
  {
    const int color = ColorNumber(shape.PenColor);
    switch (shape.Kind)
    {
    case TKRecordedShape::TKind::Polyline:
    case TKRecordedShape::TKind::Polygon:
      // Only the outline is written, in the pen's colour, so a shape without a pen leaves nothing
      // in the file.
      if (shape.PenStyle != Qt::NoPen)
        Points(shape.Points, shape.Kind == TKRecordedShape::TKind::Polygon, color);
      break;
    case TKRecordedShape::TKind::Ellipse:
    {
      if (shape.PenStyle == Qt::NoPen)
        break;
      QPolygonF points;
      const QPointF centre = shape.Rect.center();
      for (int i = 0; i < EllipseSegments; ++i)
      {
        const double angle = 2 * M_PI * i / EllipseSegments;
        // Half the width and height are the semi-axes. For a 10 by 4 rectangle, i = 0 lies 5 right
        // of the centre and i = 12, a quarter turn, 2 along Y. The points are still pixels; Line
        // converts them.
        points << centre + QPointF(shape.Rect.width() / 2 * std::cos(angle), shape.Rect.height() / 2 * std::sin(angle));
      }
      Points(points, true, color);
      break;
    }
    case TKRecordedShape::TKind::Text:
      if (!shape.Text.isEmpty())
        Text(shape);
      break;
    // Images are left out of the file.
    case TKRecordedShape::TKind::Image:
      break;
    }
  }

  const QStringList& Lines() const { return FLines; }

private:
  const TKPixelToWorld& FToWorld;
  QStringList FLines;
};
} // namespace

QStringList DxfLines(const TKRecordingPaintDevice& drawing, const TKPixelToWorld& toWorld)
{
  TKDxfBuilder builder(toWorld);
  builder.Header();
  for (const TKRecordedShape& shape : drawing.Shapes())
    builder.Shape(shape);
  builder.Footer();
  return builder.Lines();
}

bool WriteDxf(const TKRecordingPaintDevice& drawing, const TKPixelToWorld& toWorld, const QString& fileName)
{
  try
  {
    // Characters outside the declared code page are written as '?'.
    WriteTextFileLinesWindows1252(fileName, DxfLines(drawing, toWorld));
    return true;
  }
  catch (const EKError&)
  {
    return false;
  }
}
