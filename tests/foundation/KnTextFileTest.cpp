/*
 * Checks reading text as lines and tokens, decoding bytes, and writing files so that a failed save
 * leaves the target as it was. Readers are built from a text, a list of lines or a file, and keep
 * one position that token reads and line reads share, so the order of the calls in a test matters.
 * Writers collect text in memory until SaveToFile. The file tests work in temporary folders and
 * compare raw bytes where encoding or line ends count.
 */
#include "KnErrors.h"
#include "KnFileUtils.h"
#include "KnTestUtils.h"
#include "KnTextFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace
{
const QStringList ExpectedLines = {QStringLiteral("[SOIL]"), QStringLiteral("Name=Klei Ä"),
                                   QStringLiteral("  12.5\t-3"), QString(), QStringLiteral("end")};
} // namespace

TEST(KnTextFile, ReadsTheSameLinesFromEveryLineEndAndEncoding)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The same letter Ä in two encodings: C3 84 in UTF-8 and the single byte C4 in Windows-1252. A
  // C4 followed by a line end is not valid UTF-8, so the bytes themselves tell the two apart.
  const QByteArray utf8Name = QByteArray("Name=Klei \xC3\x84");
  const QByteArray cp1252Name = QByteArray("Name=Klei \xC4");
  const struct
  {
    const char* label;
    QByteArray name;
    QByteArray eol;
  } variants[] = {{"lf-utf8", utf8Name, "\n"},     {"crlf-utf8", utf8Name, "\r\n"}, {"cr-utf8", utf8Name, "\r"},
                  {"lf-1252", cp1252Name, "\n"}, {"crlf-1252", cp1252Name, "\r\n"}, {"cr-1252", cp1252Name, "\r"}};
  for (const auto& v : variants)
  {
    // The doubled line end produces the empty fourth line, while the one after "end" only closes
    // that line: five lines are expected, not six.
    const QByteArray bytes = "[SOIL]" + v.eol + v.name + v.eol + "  12.5\t-3" + v.eol + v.eol + "end" + v.eol;
    const QString path = dir.filePath(QString::fromUtf8(v.label) + QStringLiteral(".txt"));
    WriteTestFile(path, bytes);
    EXPECT_EQ(ReadTextFileLines(path), ExpectedLines) << v.label;
  }
}

TEST(KnTextFile, DecodesUtf8BomAndWindows1252Specials)
{
  EXPECT_EQ(DecodeTextBytes(QByteArray("\xEF\xBB\xBFm\xC2\xB3")), QStringLiteral("m³"));
  // B3 cannot start a UTF-8 sequence, so the text is taken as Windows-1252, where B3 is ³ and 80
  // is €.
  EXPECT_EQ(DecodeTextBytes(QByteArray("kN/m\xB3 \x80")), QStringLiteral("kN/m³ €"));
}

TEST(KnTextFile, TokenReadsCrossLinesAndLinesReadTheRest)
{
  TKTextReader reader = TKTextReader::FromText(QStringLiteral("  1.5  2\n\n\t-3e2 rest of line\nnext\n"));
  EXPECT_DOUBLE_EQ(reader.ReadDouble(), 1.5);
  EXPECT_EQ(reader.ReadInteger(), 2);
  // A token read skips blanks and line ends alike: after the 2 it passes the empty second line and
  // the tab to find -3e2 on line three.
  EXPECT_DOUBLE_EQ(reader.ReadDouble(), -300.0);
  // The line read starts directly behind the last token, so the blank before "rest" is kept.
  EXPECT_EQ(reader.ReadLine(), QStringLiteral(" rest of line"));
  EXPECT_FALSE(reader.Eof());
  // Line numbers count from 1. Three lines are used up, so the reader stands at "next", the
  // fourth.
  EXPECT_EQ(reader.LineNumber(), 4);
  reader.SkipLine();
  EXPECT_TRUE(reader.Eof());
  EXPECT_TRUE(reader.SeekEof());
}

TEST(KnTextFile, MissingOrMalformedNumbersFailClearly)
{
  TKTextReader reader = TKTextReader::FromText(QStringLiteral("4\n"), QStringLiteral("points.dat"));
  EXPECT_EQ(reader.ReadInteger(), 4);
  try
  {
    // Only a line end is left after the 4, so there is no token to convert. The error must carry
    // the source name passed to FromText, so that a user can tell which file is short.
    reader.ReadDouble();
    FAIL() << "reading past the end must raise";
  }
  catch (const EInOutError& e)
  {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("points.dat"))) << e.Message().toStdString();
    EXPECT_EQ(e.ClassName(), QStringLiteral("EInOutError"));
  }
  // With the only line used up, a line read raises as well instead of returning an empty text.
  EXPECT_THROW(reader.ReadLine(), EInOutError);

  TKTextReader bad = TKTextReader::FromText(QStringLiteral("1,5 nan"));
  // A decimal comma is not accepted, nor is nan as a value. The second call must therefore raise
  // whether it meets the first token again or the next one.
  EXPECT_THROW(bad.ReadDouble(), EInOutError);
  EXPECT_THROW(bad.ReadDouble(), EInOutError);
}

TEST(KnTextFile, EofAndEolnFollowTheLastLine)
{
  TKTextReader reader = TKTextReader::FromText(QStringLiteral("a\nb"));
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.ReadLine(), QStringLiteral("a"));
  EXPECT_EQ(reader.ReadToken(), QStringLiteral("b"));
  EXPECT_TRUE(reader.Eoln());
  // The last line has no line end, and reading its final token is enough to reach the end of the
  // text.
  EXPECT_TRUE(reader.Eof());

  TKTextReader empty;
  EXPECT_TRUE(empty.Eof());
  EXPECT_THROW(empty.ReadToken(), EInOutError);
}

TEST(KnTextFile, WriterUsesCrLfAndSavesAtomically)
{
  QTemporaryDir dir;
  TKTextWriter writer;
  writer.WriteLine(QStringLiteral("kN/m³"));
  writer.Write(QStringLiteral("a"));
  writer.WriteLine(QStringLiteral("b"));
  // Write leaves the line open, so "a" and "b" join into one line. Lines() gives no extra empty
  // entry for the closing line end.
  EXPECT_EQ(writer.Text(), QStringLiteral("kN/m³\r\nab\r\n"));
  EXPECT_EQ(writer.Lines(), QStringList({QStringLiteral("kN/m³"), QStringLiteral("ab")}));

  const QString path = dir.filePath(QStringLiteral("out.txt"));
  writer.SaveToFile(path);
  // The file is UTF-8 without a byte order mark: ³ becomes C2 B3 and nothing precedes the k.
  EXPECT_EQ(ReadTestFile(path), QByteArray("kN/m\xC2\xB3\r\nab\r\n"));

  // A folder that does not exist: an error, and nothing half-written.
  EXPECT_THROW(writer.SaveToFile(dir.filePath(QStringLiteral("missing/out.txt"))), EInOutError);
  EXPECT_THROW(TKTextReader::FromFile(dir.filePath(QStringLiteral("none.txt"))), EInOutError);
}

TEST(KnTextFile, AWriteCutShortByAFileSizeLimitFailsAndKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QByteArray old("old contents\r\n");
  const QString source = dir.filePath(QStringLiteral("source.bin"));
  // Every payload must exceed the 200 byte limit set below. This one has 2000 bytes, and the
  // hundred text lines come to 2390 characters before line ends.
  const QByteArray large(2000, 'x');
  WriteTestFile(source, large);
  QStringList lines;
  for (int i = 0; i < 100; ++i)
    lines.append(QStringLiteral("line %1 of a longer file").arg(i));
  TKTextWriter writer;
  writer.WriteLines(lines);

  const struct
  {
    const char* Name;
    std::function<void(const QString&)> Write;
  } writers[] = {
    {"text writer", [&](const QString& target) { writer.SaveToFile(target); }},
    {"text lines", [&](const QString& target) { WriteTextFileLines(target, lines); }},
    {"bytes", [&](const QString& target) { WriteFileBytes(target, large); }},
    {"copy", [&](const QString& target) { CopyFileReplacing(source, target); }},
  };
  for (const auto& row : writers)
  {
    // Each writer in a folder of its own, to see that nothing of a failed write stays there.
    const QString folder = dir.filePath(QLatin1String(row.Name));
    const QString target = folder + QStringLiteral("/project.txt");
    WriteTestFile(target, old);
    {
      // The limit surrounds only the write under test. The old file is put in place before it and
      // read back after it, and if the limit cannot be set the test stops, since the writes would
      // then succeed.
      TKFileSizeLimitScope limit(200);
      ASSERT_TRUE(limit.Active());
      EXPECT_THROW(row.Write(target), EInOutError) << row.Name;
    }
    EXPECT_EQ(ReadTestFile(target), old) << row.Name;
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also make
    // this fail.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("project.txt")})
      << row.Name;
  }
}

TEST(KnTextFile, RemainingLineCountMatchesTheLinesLeft)
{
  TKTextReader reader = TKTextReader::FromText(QStringLiteral("1 2\nthree\n\nfour"));
  // Compares the count with the list the reader really builds, so that the two cannot drift apart.
  const auto expectSame = [&reader](const char* where)
  { EXPECT_EQ(reader.RemainingLineCount(), reader.RemainingLines().size()) << where; };
  expectSame("start");
  EXPECT_EQ(reader.RemainingLineCount(), 4);
  reader.ReadInteger();
  expectSame("inside the first line");
  // A partly read line still counts: " 2", "three", the empty line and "four" make 4. SkipLine
  // then drops " 2" and leaves 3.
  EXPECT_EQ(reader.RemainingLineCount(), 4);
  reader.SkipLine();
  expectSame("second line");
  while (!reader.Eof())
    reader.ReadLine();
  expectSame("end");
  EXPECT_EQ(reader.RemainingLineCount(), 0);
  EXPECT_EQ(TKTextReader().RemainingLineCount(), 0);
}

TEST(KnTextFile, LinesHandedInMayCarryLineEnds)
{
  // An entry holding a line end is split, so two entries give three lines and the carriage return
  // does not stay on "a".
  TKTextReader reader = TKTextReader::FromLines({QStringLiteral("a\r\nb"), QStringLiteral("c")});
  EXPECT_EQ(reader.RemainingLines(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}
