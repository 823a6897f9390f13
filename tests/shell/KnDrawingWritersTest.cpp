/*
 * Paints with QPainter on a TKRecordingPaintDevice and checks first the recorded shapes, then what
 * the metafile and DXF writers make of them. The painter has to be finished before the recording
 * is used, so painting sits in a function or block of its own. Metafile output is parsed back into
 * records by TKParsedMetafile, whereas DXF output is compared as text or raw bytes. The file tests
 * also cover writes that fail.
 */
#include "KnDxfWriter.h"
#include "KnMetafileWriter.h"
#include "KnRecordingDevice.h"
#include "KnTestUtils.h"

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// One metafile record without its three leading words, two for the size and one for the function
// code; Words holds just the parameters.
struct TKMetaRecord
{
  quint16 Function = 0;
  std::vector<quint16> Words;
};

// Reads a placeable metafile back: header fields and every record up to the end record.
struct TKParsedMetafile
{
  quint32 Key = 0;
  quint16 Checksum = 0;
  // XOR of the ten header words before the stored checksum; the two must agree in a valid file.
  quint16 ComputedChecksum = 0;
  qint16 Right = 0;
  qint16 Bottom = 0;
  quint16 Inch = 0;
  // File length in 16-bit words as the header declares it. WordsRead is what the parser counted,
  // so comparing them exposes a wrong size field.
  quint32 SizeWords = 0;
  quint32 WordsRead = 0;
  std::vector<TKMetaRecord> Records;
  bool EndFound = false;

  explicit TKParsedMetafile(const QByteArray& bytes)
  {
    QDataStream in(bytes);
    // QDataStream reads big-endian unless told otherwise, and metafiles are little-endian.
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 header[10];
    for (quint16& word : header)
    {
      in >> word;
      ComputedChecksum ^= word;
    }
    in >> Checksum;
    // The key spans words 0 and 1, low word first. Word 2 is the handle and words 3 to 6 are left,
    // top, right and bottom, so right is word 5 and bottom word 6.
    Key = header[0] | (quint32(header[1]) << 16);
    Right = qint16(header[5]);
    Bottom = qint16(header[6]);
    Inch = header[7];
    quint16 type, headerSize, version, objects, members;
    quint32 maxRecord;
    in >> type >> headerSize >> version >> SizeWords >> objects >> maxRecord >> members;
    // The standard header just read counts towards the file size: five 16-bit fields and two
    // 32-bit ones make 5 + 4 = 9 words. The placeable header before it does not count.
    WordsRead = 9;
    while (!in.atEnd())
    {
      quint32 size;
      TKMetaRecord record;
      in >> size >> record.Function;
      // A record's size includes its own three leading words. A smaller value would wrap around in
      // the unsigned size - 3 below and ask for a huge vector.
      if (in.status() != QDataStream::Ok || size < 3)
        break;
      record.Words.resize(size - 3);
      for (quint16& word : record.Words)
        in >> word;
      WordsRead += size;
      Records.push_back(record);
      // Function 0 is the end record. It is stored like the others and counted in WordsRead before
      // the loop stops.
      if (record.Function == 0)
      {
        EndFound = true;
        break;
      }
    }
  }

  // Gives the first record with this function code, or nullptr. The pointer leads into Records, so
  // it is valid only as long as the parsed object lives.
  const TKMetaRecord* Find(quint16 function) const
  {
    for (const TKMetaRecord& record : Records)
      if (record.Function == function)
        return &record;
    return nullptr;
  }
};

// The drawing order fixes the indexes the tests use: 0 line, 1 rectangle, 2 ellipse, 3 text, 4
// image.
void PaintSample(TKRecordingPaintDevice& device)
{
  QPainter painter(&device);
  painter.setPen(QPen(Qt::red, 2));
  painter.drawLine(QPointF(10, 20), QPointF(110, 220));
  painter.setBrush(Qt::green);
  painter.drawRect(QRectF(50, 50, 40, 30));
  painter.drawEllipse(QRectF(200, 100, 60, 40));
  QFont font(QStringLiteral("Arial"));
  // A pixel size makes the expected text height 20 whatever the resolution of the device.
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(QPointF(30, 300), QStringLiteral("Clay"));
  QImage logo(4, 2, QImage::Format_RGB32);
  logo.fill(Qt::blue);
  painter.drawImage(QRectF(300, 300, 40, 20), logo);
}
} // namespace

TEST(KnRecordingDevice, KeepsWhatIsPaintedInDevicePixels)
{
  TKRecordingPaintDevice device(QSize(400, 400), 100, 100);
  PaintSample(device);
  const auto& shapes = device.Shapes();
  // An assertion, because the lines below index up to shapes[4].
  ASSERT_EQ(shapes.size(), 5u);
  EXPECT_EQ(shapes[0].Kind, TKRecordedShape::TKind::Polyline);
  EXPECT_EQ(shapes[0].Points, QPolygonF({QPointF(10, 20), QPointF(110, 220)}));
  EXPECT_EQ(shapes[0].PenColor, QColor(Qt::red));
  EXPECT_EQ(shapes[1].Kind, TKRecordedShape::TKind::Polygon);
  EXPECT_EQ(shapes[1].BrushColor, QColor(Qt::green));
  EXPECT_EQ(shapes[2].Kind, TKRecordedShape::TKind::Ellipse);
  EXPECT_EQ(shapes[2].Rect, QRectF(200, 100, 60, 40));
  EXPECT_EQ(shapes[3].Text, QStringLiteral("Clay"));
  EXPECT_EQ(shapes[3].Points[0], QPointF(30, 300));
  EXPECT_DOUBLE_EQ(shapes[3].TextHeight, 20);
  EXPECT_EQ(shapes[4].Kind, TKRecordedShape::TKind::Image);
  // 400 pixels at 100 per inch are 4 inches or 101.6 mm, rounded to 102.
  EXPECT_EQ(device.widthMM(), 102);
}

TEST(KnMetafileWriter, WritesAPlaceableMetafileWhoseRecordsParseBack)
{
  TKRecordingPaintDevice device(QSize(400, 500), 100, 100);
  PaintSample(device);
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("sample.wmf"));
  ASSERT_TRUE(WriteMetafile(device, fileName));

  const TKParsedMetafile wmf(ReadTestFile(fileName));
  EXPECT_EQ(wmf.Key, 0x9AC6CDD7u);
  EXPECT_EQ(wmf.Checksum, wmf.ComputedChecksum);
  EXPECT_EQ(wmf.Right, 400);
  EXPECT_EQ(wmf.Bottom, 500);
  EXPECT_EQ(wmf.Inch, 100);
  EXPECT_TRUE(wmf.EndFound);
  EXPECT_EQ(wmf.WordsRead, wmf.SizeWords);

  const TKMetaRecord* line = wmf.Find(0x0325);
  ASSERT_NE(line, nullptr);
  // The point count comes first, then x and y of each point.
  EXPECT_EQ(line->Words, std::vector<quint16>({2, 10, 20, 110, 220}));
  const TKMetaRecord* ellipse = wmf.Find(0x0418);
  ASSERT_NE(ellipse, nullptr);
  // The rectangle starts at (200, 100) and is 60 by 40, so right is 260 and bottom 140; the record
  // stores the values in reverse order.
  EXPECT_EQ(ellipse->Words, std::vector<quint16>({140, 260, 100, 200})); // bottom, right, top, left
  const TKMetaRecord* text = wmf.Find(0x0A32);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Words[0], 300); // y, x, length
  EXPECT_EQ(text->Words[1], 30);
  EXPECT_EQ(text->Words[2], 4);
  // Characters are packed two to a word with the first in the low byte, so this word holds "Cl".
  // Word 3, the options, is skipped.
  EXPECT_EQ(text->Words[4], quint16('C' | ('l' << 8)));
  EXPECT_NE(wmf.Find(0x0F43), nullptr); // the picture
  const TKMetaRecord* pen = wmf.Find(0x02FA);
  ASSERT_NE(pen, nullptr);
  // The pen's colour lies in words 3 and 4, low word first, after one word of style and two of
  // width.
  EXPECT_EQ(pen->Words[3] | (pen->Words[4] << 16), 0x0000FFu); // red as 0x00BBGGRR
}

TEST(KnMetafileWriter, AWriteCutShortByAFileSizeLimitFailsAndKeepsTheOldFile)
{
  TKRecordingPaintDevice device(QSize(400, 500), 100, 100);
  PaintSample(device);
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("sample.wmf"));
  WriteTestFile(fileName, "old drawing");
  {
    TKFileSizeLimitScope limit(200);
    // If the limit could not be set, the write would succeed and the next check would fail for the
    // wrong reason.
    ASSERT_TRUE(limit.Active());
    EXPECT_FALSE(WriteMetafile(device, fileName));
  }
  // Read after the limit has ended; the failed write must have left the old content untouched.
  EXPECT_EQ(ReadTestFile(fileName), QByteArray("old drawing"));
}

TEST(KnMetafileWriter, ALargeSurfaceIsScaledIntoTheSixteenBitRange)
{
  TKRecordingPaintDevice device(QSize(9922, 70160), 1200, 1200);
  {
    QPainter painter(&device);
    painter.drawLine(QPointF(0, 0), QPointF(9922, 70160));
  }
  const TKParsedMetafile wmf(MetafileBytes(device));
  // 70160 does not fit a signed 16-bit coordinate. Scaling to at most 32000 means a factor of
  // about 0.456, and the units per inch must shrink too, to roughly 547 from 1200, if the printed
  // size is to stay the same.
  EXPECT_LE(wmf.Bottom, 32000);
  EXPECT_GT(wmf.Bottom, 30000);
  EXPECT_LT(wmf.Inch, 1200);
  EXPECT_TRUE(wmf.EndFound);
}

TEST(KnDxfWriter, WritesWorldCoordinatesOfTheAutocad14Generation)
{
  // 10 pixels per world unit, world Y upwards from pixel row 100.
  const TKPixelToWorld toWorld = [](const QPointF& p) { return QPointF(p.x() / 10.0, (100.0 - p.y()) / 10.0); };
  TKRecordingPaintDevice device(QSize(200, 200), 96, 96);
  {
    QPainter painter(&device);
    // By the mapping above, (0, 100) becomes world (0, 0) and (30, 60) becomes (3, 4).
    painter.drawLine(QPointF(0, 100), QPointF(30, 60));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    painter.setFont(font);
    // The text position (10, 90) maps to world (1, 1), and the 20 pixel height becomes 2 world
    // units.
    painter.drawText(QPointF(10, 90), QStringLiteral("Sand"));
  }
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("line.dxf"));
  ASSERT_TRUE(WriteDxf(device, toWorld, fileName));
  const QString text = QString::fromUtf8(ReadTestFile(fileName));
  EXPECT_TRUE(text.contains(QStringLiteral("$ACADVER\r\n  1\r\nAC1014\r\n")));
  // Group codes are padded to three characters and lines end in CR LF. Codes 10, 20, 30 hold the
  // start point and 11, 21 the end point.
  EXPECT_TRUE(text.contains(QStringLiteral("LINE\r\n  8\r\n0\r\n 62\r\n7\r\n 10\r\n0.000000\r\n 20\r\n0.000000\r\n"
                                           " 30\r\n0.000000\r\n 11\r\n3.000000\r\n 21\r\n4.000000\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("TEXT\r\n  8\r\n0\r\n 62\r\n7\r\n 10\r\n1.000000\r\n 20\r\n1.000000\r\n"
                                           " 30\r\n0.000000\r\n 40\r\n2.000000\r\n  1\r\nSand\r\n")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("  0\r\nEOF\r\n")));

  const QString unwritable = dir.filePath(QStringLiteral("no/such/folder/line.dxf"));
  // The folders do not exist, so the write must report failure and leave no file.
  EXPECT_FALSE(WriteDxf(device, toWorld, unwritable));
  EXPECT_FALSE(QFile::exists(unwritable));
}

TEST(KnDxfWriter, TextsAreWrittenInTheDeclaredWindows1252CodePage)
{
  // The mapping changes nothing, since only the encoding of the text matters here.
  const TKPixelToWorld toWorld = [](const QPointF& p) { return p; };
  TKRecordingPaintDevice device(QSize(200, 200), 96, 96);
  {
    QPainter painter(&device);
    painter.drawText(QPointF(10, 90), QString::fromUtf8("Argile sableuse é – ½ € Ω ł fin"));
  }
  QTemporaryDir dir;
  const QString fileName = dir.filePath(QStringLiteral("text.dxf"));
  ASSERT_TRUE(WriteDxf(device, toWorld, fileName));
  // Kept as raw bytes, because decoding them would hide which code page was written.
  const QByteArray bytes = ReadTestFile(fileName);
  EXPECT_TRUE(bytes.contains("$ACADVER\r\n  1\r\nAC1014\r\n  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n"));
  // é, the en dash, ½ and € have bytes of their own; Ω and ł become '?' (the drawing may hold
  // them as texts of their own, in a fallback font).
  EXPECT_TRUE(bytes.contains("  1\r\nArgile sableuse \xE9 \x96 \xBD \x80 "));
  EXPECT_EQ(bytes.count('?'), 2);
  EXPECT_FALSE(bytes.contains("\xC3\xA9")); // no UTF-8
}
