/*
 * Turns file bytes into lines that are read through a cursor, and turns lines back into bytes that
 * replace a file in one step. The reader's factories all end in FromLines, so the whole input sits
 * in FLines and no stored line carries a line end. The reading methods share FLine and FColumn:
 * FLine equal to FLines.size() means the input is used up, and a move to another line sets FColumn
 * to 0. Both encodings are saved through WriteFileBytes, which ends in CommitSaveFile.
 */
#include "KnTextFile.h"

#include <algorithm>

#include "KnErrors.h"
#include "KnFileUtils.h"
#include "KnUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace
{
// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t Cp1252High[32] = {
  0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
  0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
  0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool IsBlank(QChar c)
{
  return c == u' ' || c == u'\t';
}
} // namespace

QChar Windows1252Char(unsigned char byte)
{
  return QChar(byte >= 0x80 && byte <= 0x9F ? Cp1252High[byte - 0x80] : char16_t(byte));
}

QString DecodeTextBytes(const QByteArray& bytes)
{
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF"))
    view = view.sliced(3);
  // Stateless makes a sequence cut off at the end of the bytes an error at once, not something
  // held back for a further call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(view);
  if (!utf8.hasError())
    return text;
  // One invalid sequence anywhere discards the whole UTF-8 result, so a text is never a mix of
  // both encodings. The bytes 63 61 66 E9 come out as "café".
  text.clear();
  text.reserve(view.size());
  for (const char b : view)
  {
    const auto u = static_cast<unsigned char>(b);
    text.append(Windows1252Char(u));
  }
  return text;
}

QStringList SplitTextLines(const QString& text)
{
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i)
  {
    const QChar c = text.at(i);
    if (c == u'\r' || c == u'\n')
    {
      lines.append(text.mid(start, i - start));
      // CR LF is one break: without this step "a\r\nb" would give an empty line between "a" and
      // "b".
      if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
        ++i;
      start = i + 1;
    }
  }
  // After a final line end start equals n: "a\n" gives one line, "\n" one empty line and an empty
  // text none.
  if (start < n)
    lines.append(text.mid(start));
  return lines;
}

// --- Reader --------------------------------------------------------------------------------

TKTextReader::TKTextReader() = default;

QByteArray ReadFileBytes(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\" for reading: %2").arg(fileName, file.errorString()));
  const QByteArray bytes = file.readAll();
  // readAll reports a failure only through error(), so without this test a partly read file would
  // pass as complete.
  if (file.error() != QFileDevice::NoError)
    throw EInOutError(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, file.errorString()));
  return bytes;
}

TKTextReader TKTextReader::FromFile(const QString& fileName)
{
  return FromBytes(ReadFileBytes(fileName), fileName);
}

TKTextReader TKTextReader::FromText(const QString& text, const QString& sourceName)
{
  return FromLines(SplitTextLines(text), sourceName);
}

TKTextReader TKTextReader::FromLines(const QStringList& lines, const QString& sourceName)
{
  TKTextReader reader;
  // Lines handed in may still carry line ends (clipboard text split by a caller).
  for (const QString& line : lines)
  {
    // An element "a\nb" becomes two lines, which keeps LineNumber and the end-of-line tests right.
    if (line.contains(u'\r') || line.contains(u'\n'))
    {
      QStringList parts = SplitTextLines(line);
      if (parts.isEmpty())
        parts.append(QString());
      reader.FLines.append(parts);
    }
    else
      reader.FLines.append(line);
  }
  reader.FSourceName = sourceName;
  return reader;
}

TKTextReader TKTextReader::FromBytes(const QByteArray& bytes, const QString& sourceName)
{
  return FromText(DecodeTextBytes(bytes), sourceName);
}

bool TKTextReader::Eof() const
{
  if (FLine >= FLines.size())
    return true;
  // On the last line, its end is the end of the input.
  return FLine == FLines.size() - 1 && FColumn >= FLines.at(FLine).size();
}

bool TKTextReader::Eoln() const
{
  return FLine >= FLines.size() || FColumn >= FLines.at(FLine).size();
}

// Stops at the next character that is not blank. Without crossLines it stays on the current line;
// with it, blank lines are passed and FLine can reach FLines.size().
void TKTextReader::SkipWhite(bool crossLines)
{
  while (FLine < FLines.size())
  {
    const QString& line = FLines.at(FLine);
    while (FColumn < line.size() && IsBlank(line.at(FColumn)))
      ++FColumn;
    if (FColumn < line.size() || !crossLines)
      return;
    ++FLine;
    FColumn = 0;
  }
}

bool TKTextReader::SeekEof()
{
  SkipWhite(true);
  return FLine >= FLines.size();
}

bool TKTextReader::SeekEoln()
{
  SkipWhite(false);
  return Eoln();
}

QString TKTextReader::ReadLine()
{
  if (FLine >= FLines.size())
    RaiseError(QStringLiteral("Read beyond end of file"));
  // Starts at the cursor, so after ReadToken took "12" from "12 abc" this returns " abc", blank
  // included.
  const QString rest = FLines.at(FLine).mid(FColumn);
  ++FLine;
  FColumn = 0;
  return rest;
}

void TKTextReader::SkipLine()
{
  if (FLine < FLines.size())
  {
    ++FLine;
    FColumn = 0;
  }
}

QString TKTextReader::ReadToken()
{
  SkipWhite(true);
  if (FLine >= FLines.size())
    RaiseError(QStringLiteral("Read beyond end of file"));
  const QString& line = FLines.at(FLine);
  const qsizetype start = FColumn;
  // The cursor stops right behind the token and stays on its line. After the last number of a
  // line, ReadLine therefore returns an empty rest; SkipLine must come first to reach the next
  // line.
  while (FColumn < line.size() && !IsBlank(line.at(FColumn)))
    ++FColumn;
  return line.mid(start, FColumn - start);
}

double TKTextReader::ReadDouble()
{
  const QString token = ReadToken();
  double value = 0.0;
  // The token is already consumed, but FLine has not moved, so the error names the line the token
  // stands on.
  if (!TryStrToFloat(token, value, u'.'))
    RaiseError(QStringLiteral("Invalid numeric input \"%1\"").arg(token));
  return value;
}

int TKTextReader::ReadInteger()
{
  const QString token = ReadToken();
  int value = 0;
  if (!TryStrToInt(token, value))
    RaiseError(QStringLiteral("Invalid numeric input \"%1\"").arg(token));
  return value;
}

QStringList TKTextReader::RemainingLines() const
{
  QStringList rest;
  if (FLine >= FLines.size())
    return rest;
  rest.append(FLines.at(FLine).mid(FColumn));
  rest.append(FLines.mid(FLine + 1));
  return rest;
}

qsizetype TKTextReader::RemainingLineCount() const
{
  return FLine < FLines.size() ? FLines.size() - FLine : 0;
}

void TKTextReader::SeekLine(int lineNumber)
{
  // The upper bound is the size, not the last index, so a number past the end leaves the reader at
  // its end: with three lines, 10 gives FLine 3 and 0 gives FLine 0.
  FLine = std::clamp<qsizetype>(qsizetype(lineNumber) - 1, 0, FLines.size());
  FColumn = 0;
}

void TKTextReader::RaiseError(const QString& what) const
{
  const QString where = FSourceName.isEmpty() ? QStringLiteral("text") : FSourceName;
  // At the end of the input the number is one past the last line: 4 for three lines.
  throw EInOutError(QStringLiteral("%1 (%2, line %3)").arg(what, where).arg(LineNumber()));
}

// --- Writer --------------------------------------------------------------------------------

void TKTextWriter::Write(const QString& text)
{
  FText += text;
}

void TKTextWriter::WriteLine(const QString& text)
{
  FText += text;
  FText += QStringLiteral("\r\n");
}

void TKTextWriter::WriteLines(const QStringList& lines)
{
  for (const QString& line : lines)
    WriteLine(line);
}

QStringList TKTextWriter::Lines() const
{
  return SplitTextLines(FText);
}

void TKTextWriter::SaveToFile(const QString& fileName) const
{
  WriteFileBytes(fileName, FText.toUtf8());
}

void CommitSaveFile(QSaveFile& file, const QString& fileName)
{
  if (!file.flush() || file.error() != QFileDevice::NoError)
  {
    // Must be read before cancelWriting, which sets an error text of its own.
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, reason));
  }
  try
  {
    // Done while the temporary file is still open, as commit closes it, so the file has its access
    // settings before it appears under fileName.
    TakeOverFileAccess(file.handle(), fileName);
  }
  catch (const EInOutError&)
  {
    file.cancelWriting();
    throw;
  }
  if (!file.commit())
    throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, file.errorString()));
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes)
{
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\" for writing: %2").arg(fileName, file.errorString()));
  // A short count is a failure as well as -1.
  if (file.write(bytes) != bytes.size())
  {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw EInOutError(QStringLiteral("Cannot write file \"%1\": %2").arg(fileName, reason));
  }
  CommitSaveFile(file, fileName);
}

QStringList ReadTextFileLines(const QString& fileName)
{
  return TKTextReader::FromFile(fileName).RemainingLines();
}

void WriteTextFileLines(const QString& fileName, const QStringList& lines)
{
  TKTextWriter writer;
  writer.WriteLines(lines);
  writer.SaveToFile(fileName);
}

QByteArray EncodeWindows1252(const QString& text, char replacement)
{
  QByteArray bytes;
  bytes.reserve(text.size());
  // UCS-4 joins surrogate pairs, so a character beyond U+FFFF gives one replacement, not two.
  for (const char32_t c : text.toUcs4())
  {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
    {
      bytes.append(char(c));
      continue;
    }
    const auto high = std::find(std::begin(Cp1252High), std::end(Cp1252High), char16_t(c));
    // 0xFFFD marks the unused codes in the table and must not match, or U+FFFD would be written as
    // 0x81. The range test is needed because the search compares only the low 16 bits: U+120AC
    // would otherwise pass for the euro sign, U+20AC, which is entry 0 and becomes 0x80.
    if (c != 0xFFFD && c <= 0xFFFF && high != std::end(Cp1252High))
      bytes.append(char(0x80 + (high - std::begin(Cp1252High))));
    else
      bytes.append(replacement);
  }
  return bytes;
}

void WriteTextFileLinesWindows1252(const QString& fileName, const QStringList& lines)
{
  // The bytes are complete before the target is opened. Characters outside the code page become
  // '?' without an error.
  QByteArray bytes;
  for (const QString& line : lines)
    bytes += EncodeWindows1252(line) + "\r\n";
  WriteFileBytes(fileName, bytes);
}
