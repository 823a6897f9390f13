/*
 * Turns a recorded drawing into a Windows metafile (WMF) held in memory, and optionally writes it
 * to disk. TKMetafileBuilder first fixes the scale, then walks the shapes in drawing order and
 * collects records, and finally writes two headers followed by those records. The headers hold
 * sizes and counts known only at the end, which is why records are collected before any byte is
 * written. Pens, brushes and fonts are objects that the player numbers itself, so the builder
 * mirrors that numbering and creates a new object only when the wanted attributes change.
 */
#include "KnMetafileWriter.h"

#include "KnErrors.h"
#include "KnRecordingDevice.h"
#include "KnTextFile.h"

#include <QBuffer>
#include <QDataStream>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr quint32 PlaceableKey = 0x9AC6CDD7;
// Coordinates are signed 16-bit words, so the limit stays a little under 32767.
constexpr int MaxCoordinate = 32000;

enum TKMetaRecord : quint16
{
  META_EOF = 0x0000,
  META_SETBKMODE = 0x0102,
  META_SETTEXTALIGN = 0x012E,
  META_SELECTOBJECT = 0x012D,
  META_DELETEOBJECT = 0x01F0,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_ELLIPSE = 0x0418,
  META_EXTTEXTOUT = 0x0A32,
  META_STRETCHDIB = 0x0F43,
};

// Red goes in the lowest byte and blue in the third, the reverse of the usual RRGGBB notation: red
// 255, green 128, blue 0 gives 0x0080FF.
quint32 ColorRef(const QColor& color)
{
  return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

// One record: its words after the size and function.
class TKRecord
{
public:
  explicit TKRecord(quint16 function) : FFunction(function) {}
  TKRecord& Word(int value)
  {
    // The detour through qint16 keeps the two's complement pattern of negative values: -12 becomes
    // 0xFFF4. A value beyond 16 bits would lose its upper part, so coordinates go through Coord
    // first.
    FWords.push_back(quint16(qint16(value)));
    return *this;
  }
  TKRecord& DWord(quint32 value)
  {
    // The low word comes first, as the file is little-endian: 0x00CC0020 is stored as 0x0020,
    // 0x00CC.
    FWords.push_back(quint16(value & 0xFFFF));
    FWords.push_back(quint16(value >> 16));
    return *this;
  }
  // Bytes, padded to whole words.
  TKRecord& Bytes(const QByteArray& bytes)
  {
    for (qsizetype i = 0; i < bytes.size(); i += 2)
    {
      const quint8 low = quint8(bytes[i]);
      // An odd last byte gets a zero partner: "abc" becomes 0x6261, 0x0063.
      const quint8 high = i + 1 < bytes.size() ? quint8(bytes[i + 1]) : 0;
      FWords.push_back(quint16(low | (high << 8)));
    }
    return *this;
  }
  quint16 Function() const { return FFunction; }
  const std::vector<quint16>& Words() const { return FWords; }

private:
  quint16 FFunction;
  std::vector<quint16> FWords;
};

class TKMetafileBuilder
{
public:
  TKMetafileBuilder(const TKRecordingPaintDevice& drawing)
  {
    const int largest = std::max(drawing.SizePx().width(), drawing.SizePx().height());
    // Larger drawings are shrunk, smaller ones are left alone. A width of 64000 at 600 dpi gives
    // scale 0.5, width 32000 and 300 units per inch, so the printed size stays the same. FScale
    // must be set before Coord is used below.
    FScale = largest > MaxCoordinate ? double(MaxCoordinate) / largest : 1.0;
    FWidth = Coord(drawing.SizePx().width());
    FHeight = Coord(drawing.SizePx().height());
    FUnitsPerInch = int(std::lround(drawing.DpiX() * FScale));
  }

  QByteArray Build(const TKRecordingPaintDevice& drawing)
  {
    Add(TKRecord(META_SETWINDOWORG).Word(0).Word(0));
    // Metafile records store their parameters in reverse order, so height precedes width here and
    // y precedes x in the records below.
    Add(TKRecord(META_SETWINDOWEXT).Word(FHeight).Word(FWidth));
    Add(TKRecord(META_SETBKMODE).Word(1)); // transparent
    Add(TKRecord(META_SETTEXTALIGN).Word(24)); // baseline, left
    for (const TKRecordedShape& shape : drawing.Shapes())
      AddShape(shape);
    // Objects still alive after the last shape are deleted before the end record. Build appends to
    // FRecords without clearing it, so a builder serves for one call.
    for (int slot = 0; slot < int(FSlots.size()); ++slot)
      if (FSlots[slot])
        Add(TKRecord(META_DELETEOBJECT).Word(slot));
    Add(TKRecord(META_EOF));
    return Bytes();
  }

private:
  // Clamping comes before rounding, so a point far outside the drawing sticks to the edge of the
  // 16-bit range instead of wrapping round to the other side.
  int Coord(double value) const { return int(std::lround(std::clamp(value * FScale, -32767.0, 32767.0))); }

  void Add(const TKRecord& record)
  {
    FRecords.push_back(record);
  }

  // Objects take the lowest free slot, as the player numbers them.
  int CreateObject(const TKRecord& record)
  {
    Add(record);
    // Later records refer to an object by this number alone, so a wrong slot would select or
    // delete another object. With slots 0 and 2 in use the new object becomes 1.
    const auto free = std::find(FSlots.begin(), FSlots.end(), false);
    const int slot = int(free - FSlots.begin());
    if (free == FSlots.end())
      FSlots.push_back(true);
    else
      *free = true;
    return slot;
  }

  void Replace(int& current, const TKRecord& create)
  {
    // The new object is created and selected before the old one is deleted, because an object
    // should not be deleted while it is selected. The old slot is thus still taken: a pen in slot
    // 0 is replaced by one in slot 1 if that is free, and slot 0 is then reusable. A negative
    // current means there is no old object.
    const int created = CreateObject(create);
    Add(TKRecord(META_SELECTOBJECT).Word(created));
    if (current >= 0)
    {
      Add(TKRecord(META_DELETEOBJECT).Word(current));
      FSlots[current] = false;
    }
    current = created;
  }

  void SelectPen(const TKRecordedShape& shape)
  {
    int style = 0;
    switch (shape.PenStyle)
    {
    case Qt::NoPen:
      style = 5;
      break;
    case Qt::DashLine:
      style = 1;
      break;
    case Qt::DotLine:
      style = 2;
      break;
    case Qt::DashDotLine:
      style = 3;
      break;
    case Qt::DashDotDotLine:
      style = 4;
      break;
    default:
      break;
    }
    const int width = std::max(0, Coord(shape.PenWidth));
    // The key is compared after scaling and rounding, so pens that would give the same record
    // count as equal. A solid red pen of width 2 has the key "0/2/255".
    const QString key = QStringLiteral("%1/%2/%3").arg(style).arg(width).arg(ColorRef(shape.PenColor));
    if (key == FPenKey)
      return;
    FPenKey = key;
    // The zero after the width fills the unused y half of the pen's width, which the format stores
    // as a point.
    Replace(FPen, TKRecord(META_CREATEPENINDIRECT).Word(style).Word(width).Word(0).DWord(ColorRef(shape.PenColor)));
  }

  void SelectBrush(const QColor& color)
  {
    // An invalid colour means no filling and yields a hollow brush, style 1; a valid one yields a
    // solid brush, style 0.
    const QString key = color.isValid() ? QString::number(ColorRef(color)) : QStringLiteral("none");
    if (key == FBrushKey)
      return;
    FBrushKey = key;
    Replace(FBrush, TKRecord(META_CREATEBRUSHINDIRECT)
                      .Word(color.isValid() ? 0 : 1)
                      .DWord(color.isValid() ? ColorRef(color) : 0)
                      .Word(0));
  }

  void SelectFont(const TKRecordedShape& shape)
  {
    // A negative height asks for the character height rather than the cell height. The minimum of
    // 1 matters because zero would let the player choose a default size.
    const int height = -std::max(1, Coord(shape.TextHeight));
    // The angle is stored in tenths of a degree: 30 degrees becomes 300.
    const int escapement = int(std::lround(shape.TextAngle * 10));
    const QString key = QStringLiteral("%1/%2/%3/%4/%5")
                          .arg(shape.Font.family())
                          .arg(height)
                          .arg(escapement)
                          .arg(shape.Font.weight())
                          .arg(shape.Font.italic());
    if (key != FFontKey)
    {
      FFontKey = key;
      // The face name field holds 32 bytes, so 31 characters leave room for the closing zero.
      QByteArray face = shape.Font.family().toLatin1().left(31);
      face.append('\0');
      const int weight = shape.Font.bold() ? 700 : 400;
      TKRecord record(META_CREATEFONTINDIRECT);
      record.Word(height).Word(0).Word(escapement).Word(escapement).Word(weight);
      QByteArray flags;
      flags.append(char(shape.Font.italic() ? 1 : 0));
      flags.append(char(shape.Font.underline() ? 1 : 0));
      flags.append(char(shape.Font.strikeOut() ? 1 : 0));
      flags.append(char(0)); // ANSI character set
      flags.append(char(0)); // out precision
      flags.append(char(0)); // clip precision
      flags.append(char(0)); // quality
      flags.append(char(0)); // pitch and family
      record.Bytes(flags + face);
      Replace(FFont, record);
    }
    const quint32 color = ColorRef(shape.TextColor);
    // FTextColor starts at 0, black, which is also the player's initial text colour, so black text
    // needs no record until another colour has been used.
    if (color != FTextColor)
    {
      FTextColor = color;
      Add(TKRecord(META_SETTEXTCOLOR).DWord(color));
    }
  }

  TKRecord& Points(TKRecord& record, const QPolygonF& points) const
  {
    // The count word must equal the number of pairs that follow, so both use the capped value:
    // 10000 points are written as 8000.
    const int count = int(std::min<qsizetype>(points.size(), 8000));
    record.Word(count);
    for (int i = 0; i < count; ++i)
      record.Word(Coord(points[i].x())).Word(Coord(points[i].y()));
    return record;
  }

  void AddShape(const TKRecordedShape& shape)
  {
    switch (shape.Kind)
    {
    case TKRecordedShape::TKind::Polyline:
    {
      // A line without a pen would be invisible and is skipped. Polygons and ellipses go on with a
      // null pen, since their filling may still show.
      if (shape.PenStyle == Qt::NoPen)
        return;
      SelectPen(shape);
      TKRecord record(META_POLYLINE);
      Add(Points(record, shape.Points));
      break;
    }
    case TKRecordedShape::TKind::Polygon:
    {
      SelectPen(shape);
      SelectBrush(shape.BrushColor);
      TKRecord record(META_POLYGON);
      Add(Points(record, shape.Points));
      break;
    }
    case TKRecordedShape::TKind::Ellipse:
      SelectPen(shape);
      SelectBrush(shape.BrushColor);
      Add(TKRecord(META_ELLIPSE)
            .Word(Coord(shape.Rect.bottom()))
            .Word(Coord(shape.Rect.right()))
            .Word(Coord(shape.Rect.top()))
            .Word(Coord(shape.Rect.left())));
      break;
    case TKRecordedShape::TKind::Text:
    {
      if (shape.Text.isEmpty())
        return;
      SelectFont(shape);
      const QByteArray text = shape.Text.toLatin1();
      // Latin-1 has one byte per character, so the byte count is also the character count. Bytes
      // may add a padding byte, which the count leaves out. Points[0] must exist; it is the left
      // end of the baseline, as set by the text alignment in Build.
      Add(TKRecord(META_EXTTEXTOUT)
            .Word(Coord(shape.Points[0].y()))
            .Word(Coord(shape.Points[0].x()))
            .Word(int(text.size()))
            .Word(0)
            .Bytes(text));
      break;
    }
    case TKRecordedShape::TKind::Image:
      AddImage(shape);
      break;
    }
  }

  // A 24-bit bottom-up device-independent bitmap stretched over the rectangle.
  void AddImage(const TKRecordedShape& shape)
  {
    if (shape.Image.isNull())
      return;
    QImage image = shape.Image;
    // Keep a record well inside the format's reach.
    if (image.width() * image.height() > 1024 * 1024)
      image = image.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_RGB888);
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16.
    const int stride = (image.width() * 3 + 3) & ~3;
    QByteArray dib;
    QDataStream out(&dib, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(40) << qint32(image.width()) << qint32(image.height()) << quint16(1) << quint16(24)
        << quint32(0) << quint32(stride * image.height()) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // The positive height in the bitmap header announces the bottom row first, hence the downward
    // loop.
    for (int y = image.height() - 1; y >= 0; --y)
    {
      const uchar* line = image.constScanLine(y);
      QByteArray row(stride, '\0');
      for (int x = 0; x < image.width(); ++x)
      {
        // The image holds red, green, blue; the bitmap wants blue, green, red, so the outer two
        // bytes change places.
        row[x * 3] = char(line[x * 3 + 2]);
        row[x * 3 + 1] = char(line[x * 3 + 1]);
        row[x * 3 + 2] = char(line[x * 3]);
      }
      out.writeRawData(row.constData(), int(row.size()));
    }
    const QRectF r = shape.Rect;
    // The source size is in image pixels and unscaled, while the target rectangle goes through
    // Coord.
    Add(TKRecord(META_STRETCHDIB)
          .DWord(0x00CC0020) // copy the source
          .Word(0)           // RGB colours
          .Word(image.height())
          .Word(image.width())
          .Word(0)
          .Word(0)
          .Word(Coord(r.height()))
          .Word(Coord(r.width()))
          .Word(Coord(r.top()))
          .Word(Coord(r.left()))
          .Bytes(dib));
  }

  QByteArray Bytes() const
  {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);

    // Placeable header; its checksum is the XOR of its first ten words.
    const quint16 header[10] = {quint16(PlaceableKey & 0xFFFF), quint16(PlaceableKey >> 16), 0, 0, 0,
                                quint16(FWidth), quint16(FHeight), quint16(FUnitsPerInch), 0, 0};
    quint16 checksum = 0;
    for (quint16 word : header)
    {
      out << word;
      checksum ^= word;
    }
    out << checksum;

    // Sizes are counted in 16-bit words. The standard header takes 9, and the placeable header
    // before it is not included.
    quint32 totalWords = 9;
    quint32 largest = 0;
    for (const TKRecord& record : FRecords)
    {
      // Two words for the size and one for the function precede the parameters, so a record with
      // two parameters counts 5.
      const quint32 size = 3 + quint32(record.Words().size());
      totalWords += size;
      largest = std::max(largest, size);
    }
    // Freed slots stay in FSlots, so its size is the highest number of objects alive at once,
    // which the player uses for its object table.
    out << quint16(1) << quint16(9) << quint16(0x0300) << totalWords << quint16(std::max<size_t>(FSlots.size(), 1))
        << largest << quint16(0);
    for (const TKRecord& record : FRecords)
    {
      out << quint32(3 + record.Words().size()) << record.Function();
      for (quint16 word : record.Words())
        out << word;
    }
    return bytes;
  }

  double FScale = 1;
  int FWidth = 0;
  int FHeight = 0;
  int FUnitsPerInch = 96;
  std::vector<TKRecord> FRecords;
  // Indexed by object number; true means the object is alive.
  std::vector<bool> FSlots;
  // Slot of the selected object; -1 until the first one is made.
  int FPen = -1;
  int FBrush = -1;
  int FFont = -1;
  QString FPenKey;
  QString FBrushKey;
  QString FFontKey;
  quint32 FTextColor = 0;
};
} // namespace

QByteArray MetafileBytes(const TKRecordingPaintDevice& drawing)
{
  TKMetafileBuilder builder(drawing);
  return builder.Build(drawing);
}

bool WriteMetafile(const TKRecordingPaintDevice& drawing, const QString& fileName)
{
  try
  {
    // The bytes are complete before WriteFileBytes is called. Only EInOutError becomes false;
    // other exceptions reach the caller.
    WriteFileBytes(fileName, MetafileBytes(drawing));
  }
  catch (const EInOutError&)
  {
    return false;
  }
  return true;
}
