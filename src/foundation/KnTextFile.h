#pragma once
// The one text-file layer of the program. Every format the program reads or writes goes
// through it: reads LF, CR LF or lone CR line ends and UTF-8 (falling back to Windows-1252
// when the bytes are not valid UTF-8); writes UTF-8 with CR LF, atomically.
//
// Reading follows the Pascal text-file model the formats were designed with: whole-line
// reads, token reads of numbers that skip blanks, tabs and line ends, skipping the rest of
// a line, and an explicit end-of-file test. Reading past the end where data is required
// raises EInOutError; it never loops or yields a silent zero.

#include <QString>
#include <QStringList>

class QSaveFile;

class TKTextReader
{
public:
  // An empty reader (already at its end).
  TKTextReader();
  // Reads a whole file; raises EInOutError when it cannot be read.
  static TKTextReader FromFile(const QString& fileName);
  static TKTextReader FromText(const QString& text, const QString& sourceName = QString());
  static TKTextReader FromLines(const QStringList& lines, const QString& sourceName = QString());
  static TKTextReader FromBytes(const QByteArray& bytes, const QString& sourceName = QString());

  // True when no character is left (the rest of the last line included).
  bool Eof() const;
  // True at the end of the current line (or at the end of the input).
  bool Eoln() const;
  // Skips blanks, tabs and line ends; then Eof().
  bool SeekEof();
  // Skips blanks and tabs; then Eoln().
  bool SeekEoln();

  // The rest of the current line; the position moves to the next line. At the end of the
  // input raises EInOutError.
  QString ReadLine();
  // Moves to the start of the next line (Pascal's Readln without arguments); nothing at the end.
  void SkipLine();
  // Skips blanks, tabs and line ends and reads a token up to the next blank, tab or line end.
  // Raises EInOutError when the input ends before a token.
  QString ReadToken();
  // Token reads of numbers with '.' as decimal separator; a missing or malformed number
  // raises EInOutError naming the source and the line.
  double ReadDouble();
  int ReadInteger();

  // 1-based number of the line the next read starts on.
  int LineNumber() const { return int(FLine) + 1; }
  // Goes back or ahead to the start of line LineNumber (1-based, kept within the input), so
  // one reading of a file can serve several passes over parts of it.
  void SeekLine(int lineNumber);
  QString SourceName() const { return FSourceName; }
  // The lines not yet read (the rest of the current line first).
  QStringList RemainingLines() const;
  // The number of those lines, counted without copying them: the most lines a block can
  // still hold, asked once per block by readers of long lists.
  qsizetype RemainingLineCount() const;

  [[noreturn]] void RaiseError(const QString& what) const;

private:
  void SkipWhite(bool crossLines);

  QStringList FLines;
  qsizetype FLine = 0;
  qsizetype FColumn = 0;
  QString FSourceName;
};

class TKTextWriter
{
public:
  void Write(const QString& text);
  void WriteLine(const QString& text = QString());
  void WriteLines(const QStringList& lines);

  // Everything written, with CR LF line ends.
  QString Text() const { return FText; }
  // The lines written; a last line without its line end counts as a line.
  QStringList Lines() const;
  void Clear() { FText.clear(); }

  // Writes UTF-8 through a temporary file in the same folder, then renames it, so a failed
  // save never leaves a half-written file. Raises EInOutError.
  void SaveToFile(const QString& fileName) const;

private:
  QString FText;
};

// The whole file as it is stored; raises EInOutError.
QByteArray ReadFileBytes(const QString& fileName);
// The character a Windows-1252 byte stands for (U+FFFD for its five unused codes).
QChar Windows1252Char(unsigned char byte);
// Decodes file bytes: UTF-8 (a BOM is dropped) or, when not valid UTF-8, Windows-1252.
QString DecodeTextBytes(const QByteArray& bytes);
// Splits on CR LF, LF or lone CR. A final line end starts no further line.
QStringList SplitTextLines(const QString& text);
// Reads a whole text file into lines; raises EInOutError.
QStringList ReadTextFileLines(const QString& fileName);
// Writes lines with CR LF, atomically; raises EInOutError.
void WriteTextFileLines(const QString& fileName, const QStringList& lines);

// Completes File (opened and written by the caller) and puts it in place of FileName. Its
// buffer is flushed and checked first: QSaveFile::commit answers true even when the last
// buffer could not be written (a full disk, a quota, a file-size limit). On any failure the
// temporary file is dropped, FileName stays as it was, and EInOutError names it. The new
// file takes the mode and group of the one it replaces (TakeOverFileAccess).
void CommitSaveFile(QSaveFile& file, const QString& fileName);
// Bytes as the whole of FileName, through a temporary file beside it that replaces it only
// once every byte is written. Raises EInOutError; FileName stays as it was then.
void WriteFileBytes(const QString& fileName, const QByteArray& bytes);
// Windows-1252 bytes of Text, one per character; a character the code page lacks becomes
// Replacement.
QByteArray EncodeWindows1252(const QString& text, char replacement = '?');
// Writes lines with CR LF in Windows-1252, atomically, for exchange formats whose readers
// expect that code page; raises EInOutError.
void WriteTextFileLinesWindows1252(const QString& fileName, const QStringList& lines);
